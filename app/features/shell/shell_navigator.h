#pragma once

#include "features/shell/shell_snapshot.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

namespace lv {

class ShellProvider;

// The shell's page navigator beyond ShellProvider's pages: plain routes pushed
// above the page on top (the person's works grid), and going back, which
// closes the top plain route before it asks ShellProvider. A plain route
// belongs to the page it was pushed on and goes with it.
class ShellNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The header's back button: ShellProvider's rule, or a plain route on top.
    Q_PROPERTY(bool showsBackButton READ showsBackButton NOTIFY changed)
    // Whether back() changes anything: not on the home tab's lone root.
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)

public:
    struct Plain
    {
        qint64 key; // negative, unique for the application's life
        qint64 pageId;
        PlainRoute route;
        QVariantMap properties;
        // It took the place of its page: there is nothing under it to go back to.
        bool replacesPage = false;
    };

    static ShellNavigator &instance();
    static ShellNavigator *create(QQmlEngine *, QJSEngine *);

    // Pushes `route` above the top page.
    Q_INVOKABLE void push(lv::Shell::PlainRoute route, const QVariantMap &properties = {});
    // Puts `route` in the place of the top route: the top plain route, or
    // the top page itself when it has none.
    Q_INVOKABLE void replace(lv::Shell::PlainRoute route, const QVariantMap &properties = {});
    // Closes the top plain route; false when the top page has none, or when
    // the one on top took the page's place.
    Q_INVOKABLE bool pop();
    // The one way back: the mouse's back button, the header and the Back key.
    Q_INVOKABLE void back();

    const QList<Plain> &plainRoutes() const { return m_plain; }
    bool hasPlainRouteOnTop() const;
    bool showsBackButton() const;
    bool canGoBack() const;

Q_SIGNALS:
    void changed();

private:
    explicit ShellNavigator(ShellProvider &shell);
    void dropOrphans();

    ShellProvider &m_shell;
    QList<Plain> m_plain;
    qint64 m_nextKey = -1;
};

} // namespace lv
