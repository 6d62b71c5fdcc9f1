#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QUrl>
#include <QVariantMap>

namespace lv {

// The one owner of the root navigator (the application's navigator key): every
// swap of the root screens, every page pushed above them and every question
// about what is showing goes through it. The root stack view (RootStack.qml)
// attaches itself and only carries out what this asks; it holds the screens
// this lists, in the same order.
class RootNavigator : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool attached READ isAttached NOTIFY attachedChanged)
    Q_PROPERTY(lv::RootNavigator::Screen topScreen READ topScreen NOTIFY screensChanged)

public:
    // The root screens. Their QML files are listed once, in root_navigator.cpp.
    enum class Screen {
        None,
        SplashScreen,
        CinematicAuthScreen,
        MainShell,
        VideoPlayerScreenDesktop,
    };
    Q_ENUM(Screen)

    static RootNavigator &instance();
    static RootNavigator *create(QQmlEngine *, QJSEngine *);

    // The QML file of a screen; tests point screens at scenes of their own.
    static QUrl screenUrl(Screen screen);
    static void setScreenUrl(Screen screen, const QUrl &url);

    // Called by the root stack view when it is ready and when it goes. The stack
    // starts empty; the first replaceAll gives it its home screen.
    Q_INVOKABLE void attach(QQuickItem *stack);
    Q_INVOKABLE void detach(QQuickItem *stack);
    bool isAttached() const { return m_stack; }
    QQuickItem *stack() const { return m_stack; }
    // The engine of the root stack view; null while none is attached.
    QQmlEngine *engine() const;
    // The screen item on top, or null.
    QQuickItem *currentItem() const;

    // Every screen gives way to `screen`, faded over `fadeMs`. False (and nothing
    // done) without an attached stack or when the screen cannot be built.
    Q_INVOKABLE bool replaceAll(lv::RootNavigator::Screen screen, int fadeMs, const QVariantMap &properties = {});
    // A screen above the current ones (the player page); popped by pop().
    Q_INVOKABLE bool push(lv::RootNavigator::Screen screen, const QVariantMap &properties = {});
    // Drops the top screen; never the last one.
    Q_INVOKABLE bool pop();

    Screen topScreen() const { return m_screens.isEmpty() ? Screen::None : m_screens.last(); }
    bool showsSplash() const { return topScreen() == Screen::SplashScreen; }

Q_SIGNALS:
    void attachedChanged();
    void screensChanged();

private:
    RootNavigator() = default;
    // Calls one of the stack view's functions, which QML finds by name and
    // number of arguments.
    QQuickItem *invoke(const char *method, const QVariantList &args = {});

    QPointer<QQuickItem> m_stack;
    QList<Screen> m_screens;
};

} // namespace lv
