#pragma once

#include "features/shell/shell_snapshot.h"

#include <QUrl>
#include <QVariantMap>

#include <optional>

namespace lv {

class ShellProvider;

// The one table of shell page views: which QML file shows a page of each
// route, a plain route of each kind, and the arguments it is given.
class ShellRoutes
{
public:
    // A page's view: its file, its arguments by property name, and the title
    // the page publishes for the header (empty for none).
    struct View
    {
        QUrl url;
        QVariantMap properties;
        QString title;
    };

    // The view of a pushed page, or nothing for an empty view (a route whose
    // required field is absent).
    static std::optional<View> viewOf(const ShellSnapshot &page, const ShellProvider &shell);

    // Tests point routes at pages of their own.
    static QUrl routeUrl(AppRoute route);
    static void setRouteUrl(AppRoute route, const QUrl &url);

    static QUrl plainUrl(PlainRoute route);
    static void setPlainUrl(PlainRoute route, const QUrl &url);

    static void restoreDefaults();
};

} // namespace lv
