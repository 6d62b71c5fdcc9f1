#include "frame_pacer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>

#include <atomic>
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
    };
    auto state = std::make_shared<State>();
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
            QObject::connect(
                window, &QQuickWindow::frameSwapped, window,
                [state] {
                    if (state->sinceSwap.isValid()) {
                        const nanoseconds wait = waitAfterSwap(nanoseconds(state->sinceSwap.nsecsElapsed()),
                                                               nanoseconds(state->intervalNs.load()));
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
