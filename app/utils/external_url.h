#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#include <functional>

namespace lv {

// The one way a URL from the service leaves the application: only http and
// https URLs with a host are handed to the external browser; anything else is
// ignored with a debug-log line.
class ExternalUrl : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static ExternalUrl &instance();
    static ExternalUrl *create(QQmlEngine *, QJSEngine *);

    static bool isAllowed(const QUrl &url);
    // True when the URL was handed to the browser.
    static bool open(const QString &url);

    // Tests catch what would reach the browser.
    using Opener = std::function<void(const QUrl &)>;
    static void setOpener(Opener opener);

    // From QML (social links and the like).
    Q_INVOKABLE bool openUrl(const QString &url) const { return open(url); }

private:
    ExternalUrl() = default;
};

} // namespace lv
