/*
 * Holds the engine's share of the player and signals just once that a render context exists,
 * however often it is told.
 */
#include "mpv_video_controller.h"

namespace lv {

MpvVideoController::MpvVideoController(MpvHandle handle, QObject *parent)
    : QObject(parent), m_handle(std::move(handle))
{
}

void MpvVideoController::release()
{
    m_handle.reset();
}

void MpvVideoController::markRenderReady()
{
    if (m_renderReady)
        return;
    m_renderReady = true;
    Q_EMIT renderReady();
}

} // namespace lv
