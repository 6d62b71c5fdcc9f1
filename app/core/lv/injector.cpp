#include "core/lv/injector.h"

#include "core/input/focus_navigator.h"
#include "mpv_library.h"
#include "telemetry/app_telemetry.h"
#include "utils/frame_pacer.h"

#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QScreen>
#include <QTimer>

#include <memory>

namespace lv {

namespace {
// How long a window manager gets to maximise the window.
constexpr int kMaximiseWaitMs = 500;
} // namespace

QQuickWindow *Injector::window(QQmlApplicationEngine &engine, QString *error)
{
    if (s_window)
        return s_window;
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Lumivor/main/AppWindow.qml")));
    QObject *object = component.create();
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window) {
        if (error)
            *error = QStringLiteral("the window could not be created: ") + component.errorString();
        delete object;
        return nullptr;
    }
    // The application draws its own title bar.
    window->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowMinMaxButtonsHint);
    window->setTitle(QStringLiteral("Lumivor"));
    window->setMinimumSize(QSize(kMinimumWidth, kMinimumHeight));
    window->setColor(QColor(0xFF0F0F0F));
    // Centred at its minimum size for when it leaves the maximised state (and
    // where nothing maximises it: a window of size 0 is never drawn).
    window->resize(kMinimumWidth, kMinimumHeight);
    if (QScreen *screen = window->screen())
        window->setPosition(screen->availableGeometry().center() - QPoint(kMinimumWidth / 2, kMinimumHeight / 2));
    // Arrow keys, activation, Escape and the back button on every screen.
    FocusNavigator::instance().attach(window);
    FramePacer::attach(window);
    s_window = window;
    return window;
}

bool Injector::init(QQmlApplicationEngine &engine, QString *error)
{
    QQuickWindow *w = window(engine, error);
    if (!w)
        return false;
    // The media engine opens on a thread of its own once the first frame is
    // drawn: none of the first screens plays before that, and a player that
    // comes sooner waits for it.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        w, &QQuickWindow::frameSwapped, w,
        [connection] {
            QObject::disconnect(*connection);
            preloadMpvLibrary();
        },
        Qt::QueuedConnection);
    w->showMaximized();
    w->requestActivate();
    // Without a window manager nobody maximises it: the window takes the
    // screen itself. (Qt reports the state it asked for, so the size tells.)
    QTimer::singleShot(kMaximiseWaitMs, w, [w] {
        const QScreen *screen = w->screen();
        if (screen && w->windowStates().testFlag(Qt::WindowMaximized)
            && w->frameGeometry().size() != screen->availableGeometry().size()) {
            w->setGeometry(screen->availableGeometry());
            qCDebug(lvStartup) << "window fitted to the screen";
        }
    });
    return true;
}

} // namespace lv
