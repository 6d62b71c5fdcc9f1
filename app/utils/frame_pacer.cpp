#include "frame_pacer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>

#include <atomic>
#include <limits>
#include <memory>

namespace lv::FramePacer {

using namespace std::chrono;

bool needsPacing(const QString &platform, const QByteArray &renderer)
{
    // Off-screen platforms show nothing, so there is no display rate to keep.
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal"))
        return false;
    const QByteArray name = renderer.toLower();
    for (const char *software : {"llvmpipe", "softpipe", "software rasterizer", "swrast"})
        if (name.contains(software))
            return true;
    return false;
}

nanoseconds waitAfterSwap(nanoseconds sinceLastSwap, nanoseconds interval)
{
    if (sinceLastSwap < nanoseconds::zero() || sinceLastSwap >= interval)
        return nanoseconds::zero();
    return interval - sinceLastSwap;
}

nanoseconds frameInterval(nanoseconds display, bool ambient, nanoseconds sinceInput)
{
    return ambient && sinceInput >= kInputQuiet ? 2 * display : display;
}

namespace {

// Notes when the user last pressed, moved or scrolled anything in the window.
class InputWatch : public QObject
{
public:
    explicit InputWatch(QObject *parent) : QObject(parent) { m_clock.start(); }
    qint64 sinceInputNs() const { return m_clock.nsecsElapsed() - m_lastInputNs.load(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
            m_lastInputNs = m_clock.nsecsElapsed();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer m_clock;
    // Set on the GUI thread, read on the render thread.
    std::atomic<qint64> m_lastInputNs{std::numeric_limits<qint64>::min() / 2};
};

} // namespace

void attach(QQuickWindow *window)
{
    if (!window)
        return;
    struct State
    {
        QMetaObject::Connection detection;
        QElapsedTimer sinceSwap;
        // Set on the GUI thread, read on the render thread.
        std::atomic<qint64> intervalNs{0};
        InputWatch *input = nullptr;
    };
    auto state = std::make_shared<State>();
    // Watches the window's events only once pacing turns out to be needed.
    // Game pad presses arrive as key events too.
    state->input = new InputWatch(window);
    const auto keepRate = [state](QScreen *screen) {
        const qreal hz = screen && screen->refreshRate() >= 1 ? screen->refreshRate() : 60.0;
        state->intervalNs = duration_cast<nanoseconds>(duration<double>(1.0 / hz)).count();
    };
    keepRate(window->screen());
    QObject::connect(window, &QWindow::screenChanged, window, keepRate);
    // Both on the render thread (the GUI thread under the basic loop): the
    // context is current while a frame is drawn, and a display's sync would
    // block there. The renderer is asked once; a window that needs no pacing
    // keeps nothing on its frames.
    state->detection = QObject::connect(
        window, &QQuickWindow::beforeRendering, window,
        [state, window] {
            QObject::disconnect(state->detection);
            QOpenGLContext *context = QOpenGLContext::currentContext();
            const auto *renderer = context ? context->functions()->glGetString(GL_RENDERER) : nullptr;
            if (!renderer
                || !needsPacing(QGuiApplication::platformName(), QByteArray(reinterpret_cast<const char *>(renderer))))
                return;
            QMetaObject::invokeMethod(
                state->input, [state, window] { window->installEventFilter(state->input); }, Qt::QueuedConnection);
            QObject::connect(
                window, &QQuickWindow::frameSwapped, window,
                [state] {
                    if (state->sinceSwap.isValid()) {
                        const nanoseconds interval =
                            frameInterval(nanoseconds(state->intervalNs.load()), FrameRate::instance().ambient(),
                                          nanoseconds(state->input->sinceInputNs()));
                        const nanoseconds wait = waitAfterSwap(nanoseconds(state->sinceSwap.nsecsElapsed()), interval);
                        if (wait > nanoseconds::zero())
                            QThread::usleep(duration_cast<microseconds>(wait).count());
                    }
                    state->sinceSwap.start();
                },
                Qt::DirectConnection);
        },
        Qt::DirectConnection);
}

} // namespace lv::FramePacer

namespace lv {

FrameRate &FrameRate::instance()
{
    static auto *rate = new FrameRate;
    return *rate;
}

FrameRate *FrameRate::create(QQmlEngine *, QJSEngine *)
{
    QJSEngine::setObjectOwnership(&instance(), QJSEngine::CppOwnership);
    return &instance();
}

void FrameRate::setAmbient(bool ambient)
{
    if (m_ambient.exchange(ambient) != ambient)
        Q_EMIT ambientChanged();
}

} // namespace lv
