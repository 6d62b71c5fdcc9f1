#pragma once

#include "mpv_handle.h"

#include <QMatrix4x4>
#include <QRectF>
#include <QSGRenderNode>
#include <QSize>

#include <memory>
#include <mutex>

struct mpv_render_context;
class QOpenGLFramebufferObject;
class QOpenGLShaderProgram;

namespace lv {

// Lets libmpv's threads and the render thread reach the item safely: the
// item detaches itself on destruction, and posts go through the event loop.
struct RenderRelay
{
    std::mutex mutex;
    QObject *item = nullptr;

    void post(const char *method);
    void detach();
};

// Where a rectangle of the scene lands in the render target, in its pixels
// (y up, as OpenGL counts them).
struct TargetPlacement
{
    QPointF topLeft, topRight, bottomLeft, bottomRight;

    // Edges along the target's axes (mirrored or not): a plain copy can place it.
    bool axisAligned() const;
    // The copy's destination as pixel edges, the rectangle's top-left corner
    // first, so that a mirrored placement mirrors the copy.
    struct Edges
    {
        int x0, y0, x1, y1;
    };
    Edges copyTarget() const;
};

// `mvp` is the scene's projection times the node's matrix; `viewport` the
// target's viewport in its pixels.
TargetPlacement placeInTarget(const QMatrix4x4 &mvp, const QRectF &rect, const QRect &viewport);

// Lives on the render thread and draws the video where the item sits.
// Where the item fills the scene's target (a full-window player), libmpv
// draws straight into it. Elsewhere it draws each new frame into a
// framebuffer of the node's own, which each scene frame copies into place
// with one blit, needing neither a texture pass nor blending; faded or
// turned, the picture is drawn as a textured quad instead. The node owns the
// render context, which must be freed with the GL context current and before
// the player goes.
class VideoNode : public QSGRenderNode
{
public:
    explicit VideoNode(std::shared_ptr<RenderRelay> relay);
    ~VideoNode() override;

    // While the GUI thread waits (the item's updatePaintNode).
    void synchronize(MpvHandle handle, const QRectF &rect, qreal devicePixelRatio);

    void prepare() override;
    void render(const RenderState *state) override;
    void releaseResources() override;
    StateFlags changedStates() const override;
    RenderingFlags flags() const override;
    QRectF rect() const override { return m_rect; }

private:
    void createContext();
    void freeContext();
    void drawPicture(unsigned framebuffer, QSize size, bool flipY);
    void copyPicture(const RenderState *state, const TargetPlacement::Edges &to);
    void drawTextured(const RenderState *state, const QMatrix4x4 &mvp);
    QRect targetViewport(const QMatrix4x4 &projection, unsigned target) const;

    std::shared_ptr<RenderRelay> m_relay;
    MpvHandle m_handle;
    mpv_render_context *m_context = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> m_fbo;
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    QRectF m_rect;
    QSize m_pixelSize;
    qreal m_devicePixelRatio = 1.0;
    // The node's matrix, taken while it is valid: before the pass.
    QMatrix4x4 m_matrix;
    // Frames libmpv has given, and the one the framebuffer holds (-1: none).
    qint64 m_frame = 0;
    qint64 m_fboFrame = -1;
    int m_scenesWithoutCopy = 0;
};

} // namespace lv
