#pragma once

#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>

namespace lv {

// The root navigator, reached without a view context: the RootNavigator
// singleton of the application's QML engine and the stack view LumivorApp gives
// it. Both are missing until the root application is built.
class NavigatorKey
{
public:
    // The engine whose RootNavigator counts. Without one set, the engine of the
    // first QML-made top-level window is used (the application window).
    static void attach(QQmlEngine *engine) { s_engine = engine; }
    static QQmlEngine *engine();
    static QObject *navigator();
    static QQuickItem *stack();

    // Whether the top screen of the root stack is the splash screen.
    static bool showsSplash();
    // Replaces every route by `screen`, faded in over `fadeMs`. False without a stack.
    static bool replaceAll(const QUrl &screen, int fadeMs);

private:
    static inline QPointer<QQmlEngine> s_engine;
    static inline QPointer<QObject> s_probe;
};

} // namespace lv
