#pragma once

#include <QByteArray>
#include <QString>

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

// Paces `window` from its first frame on, when its renderer turns out to need it.
void attach(QQuickWindow *window);

} // namespace FramePacer
} // namespace lv
