/*
 * Drives the application's root stack view from C++ and keeps a parallel list of the screens put
 * on it. attach names the stack; replaceAll and push look up a screen's QML file, call a function
 * of the stack by name through invoke, and update the list only when that gave an item. pop takes
 * the top screen off both. Without a stack these three do nothing and answer false.
 */
#include "services/root_navigator.h"

#include <QDebug>
#include <QHash>

namespace lv {

namespace {

// The one table of root screens and their QML files.
QHash<RootNavigator::Screen, QUrl> builtInScreens()
{
    using S = RootNavigator::Screen;
    return {
        {S::SplashScreen, QUrl(QStringLiteral("qrc:/Lumivor/features/splash/SplashScreen.qml"))},
        {S::CinematicAuthScreen, QUrl(QStringLiteral("qrc:/Lumivor/Account/auth/CinematicAuthScreen.qml"))},
        {S::MainShell, QUrl(QStringLiteral("qrc:/Lumivor/features/shell/MainShell.qml"))},
        {S::VideoPlayerScreenDesktop, QUrl(QStringLiteral("qrc:/Lumivor/PlayerScreen/player/VideoPlayerScreenDesktop.qml"))},
    };
}

QHash<RootNavigator::Screen, QUrl> &screenTable()
{
    // Filled from the built-in table on first use and changeable after that: setScreenUrl replaces
    // an entry for the rest of the process.
    static QHash<RootNavigator::Screen, QUrl> table = builtInScreens();
    return table;
}

} // namespace

RootNavigator &RootNavigator::instance()
{
    static RootNavigator *navigator = new RootNavigator;
    return *navigator;
}

RootNavigator *RootNavigator::create(QQmlEngine *, QJSEngine *)
{
    RootNavigator *navigator = &instance();
    // The engine would otherwise delete the instance that C++ code still uses.
    QJSEngine::setObjectOwnership(navigator, QJSEngine::CppOwnership);
    return navigator;
}

QUrl RootNavigator::screenUrl(Screen screen)
{
    // A screen without an entry gives an empty URL, which replaceAll and push refuse.
    return screenTable().value(screen);
}

void RootNavigator::setScreenUrl(Screen screen, const QUrl &url)
{
    screenTable()[screen] = url;
}

void RootNavigator::attach(QQuickItem *stack)
{
    // Attaching the same stack again keeps the list of screens; another stack starts with an empty
    // one.
    if (m_stack == stack)
        return;
    m_stack = stack;
    m_screens.clear();
    Q_EMIT attachedChanged();
    Q_EMIT screensChanged();
}

void RootNavigator::detach(QQuickItem *stack)
{
    // A stack that has already been replaced may detach late, and must not clear the state of its
    // successor.
    if (!m_stack || m_stack != stack)
        return;
    m_stack = nullptr;
    m_screens.clear();
    Q_EMIT attachedChanged();
    Q_EMIT screensChanged();
}

QQmlEngine *RootNavigator::engine() const
{
    return m_stack ? qmlEngine(m_stack) : nullptr;
}

QQuickItem *RootNavigator::currentItem() const
{
    return m_stack ? m_stack->property("currentItem").value<QQuickItem *>() : nullptr;
}

QQuickItem *RootNavigator::invoke(const char *method, const QVariantList &args)
{
    if (!m_stack)
        return nullptr;
    QVariant result;
    const QVariant a = args.value(0), b = args.value(1), c = args.value(2);
    bool called = false;
    // invokeMethod matches a function by its name and arguments, so each argument count needs its
    // own call: pop passes none, push two and replaceAll three.
    switch (args.size()) {
    case 0: called = QMetaObject::invokeMethod(m_stack, method, Q_RETURN_ARG(QVariant, result)); break;
    case 1: called = QMetaObject::invokeMethod(m_stack, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a)); break;
    case 2:
        called = QMetaObject::invokeMethod(m_stack, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                           Q_ARG(QVariant, b));
        break;
    default:
        called = QMetaObject::invokeMethod(m_stack, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, a),
                                           Q_ARG(QVariant, b), Q_ARG(QVariant, c));
        break;
    }
    // Null when the function could not be called or did not return an item; replaceAll and push
    // take that as a failed load.
    return called ? result.value<QQuickItem *>() : nullptr;
}

bool RootNavigator::replaceAll(Screen screen, int fadeMs, const QVariantMap &properties)
{
    const QUrl url = screenUrl(screen);
    if (!m_stack || url.isEmpty())
        return false;
    if (!invoke("lvReplaceAll", {url, fadeMs, properties})) {
        qDebug().noquote() << QStringLiteral("Root screen failed to load: ") + url.toString();
        return false;
    }
    // Set only after the load has worked, so a failed one leaves the list as it was.
    m_screens = {screen};
    Q_EMIT screensChanged();
    return true;
}

bool RootNavigator::push(Screen screen, const QVariantMap &properties)
{
    const QUrl url = screenUrl(screen);
    if (!m_stack || url.isEmpty())
        return false;
    if (!invoke("lvPush", {url, properties})) {
        qDebug().noquote() << QStringLiteral("Root screen failed to load: ") + url.toString();
        return false;
    }
    m_screens.append(screen);
    Q_EMIT screensChanged();
    return true;
}

bool RootNavigator::pop()
{
    // The last screen cannot be popped: MainShell with VideoPlayerScreenDesktop on top becomes
    // MainShell alone, and the next pop answers false.
    if (!m_stack || m_screens.size() < 2)
        return false;
    invoke("lvPop");
    m_screens.removeLast();
    Q_EMIT screensChanged();
    return true;
}

} // namespace lv
