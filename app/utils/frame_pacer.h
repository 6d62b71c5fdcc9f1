#pragma once

#include <QByteArray>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <atomic>
#include <chrono>

class QQuickWindow;

namespace lv {

// Under a software OpenGL renderer a swap returns at once instead of waiting
// for the display, and the threaded render loop then draws as fast as it can:
// every update an animation or a live layer asks for becomes a frame of its
// own, about twice the display's rate while anything moves. Holding each
// frame to the screen's refresh interval, as a display's vertical sync does,
// draws what can be seen and no more.
namespace FramePacer {

// Whether a window on `platform` drawn by the OpenGL `renderer` needs pacing:
// software rasterisers on a platform that shows windows.
bool needsPacing(const QString &platform, const QByteArray &renderer);

// How long to wait after a swap `sinceLastSwap` after the one before, for
// `interval` between frames: never longer than the interval itself.
std::chrono::nanoseconds waitAfterSwap(std::chrono::nanoseconds sinceLastSwap, std::chrono::nanoseconds interval);

// The interval between frames for a display interval of `display`: twice it
// while only ambient motion is on screen (a carousel moving by itself) and
// the user has not touched a key, the mouse or a pad for `sinceInput` of at
// least `kInputQuiet`. Software renderers spend a large share of a core on
// each frame, and nobody follows a slide that moves by itself frame by frame.
inline constexpr std::chrono::milliseconds kInputQuiet{1000};
std::chrono::nanoseconds frameInterval(std::chrono::nanoseconds display, bool ambient,
                                       std::chrono::nanoseconds sinceInput);

// Paces `window` from its first frame on, when its renderer turns out to need it.
void attach(QQuickWindow *window);

} // namespace FramePacer

// What moves on screen: ambient motion alone (set by what moves by itself,
// for as long as it moves), paced by FramePacer.
class FrameRate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool ambient READ ambient WRITE setAmbient NOTIFY ambientChanged)

public:
    static FrameRate &instance();
    static FrameRate *create(QQmlEngine *, QJSEngine *);

    bool ambient() const { return m_ambient.load(); }
    void setAmbient(bool ambient);

Q_SIGNALS:
    void ambientChanged();

private:
    FrameRate() = default;
    // Read on the render thread.
    std::atomic_bool m_ambient{false};
};

} // namespace lv
