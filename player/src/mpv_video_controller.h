#pragma once

#include "mpv_handle.h"

#include <QObject>

namespace lv {

// The engine's side of the video item: the player the item renders, and
// whether a render context exists yet (libmpv refuses to load media before).
class MpvVideoController : public QObject
{
    Q_OBJECT

public:
    explicit MpvVideoController(MpvHandle handle, QObject *parent = nullptr);

    MpvHandle handle() const { return m_handle; }
    bool isRenderReady() const { return m_renderReady; }
    // The engine lets go of the player; a renderer still holding it keeps it alive.
    void release();

public Q_SLOTS:
    void markRenderReady();

Q_SIGNALS:
    void renderReady();

private:
    MpvHandle m_handle;
    bool m_renderReady = false;
};

} // namespace lv
