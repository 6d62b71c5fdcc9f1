/*
 * Draws mpv's picture inside a Qt Quick scene through OpenGL. synchronize() and prepare() store
 * the handle, geometry and matrix; render() then works out where the item lands in the current
 * target. If the picture fills the target, mpv draws straight into it; otherwise mpv draws into
 * the node's own framebuffer, which is blitted or, when turned, faded or stencil-clipped, drawn as
 * a textured quad. The mpv render context is made in render(), where a GL context is current.
 * RenderRelay passes calls from here and from mpv's thread to the item under a mutex.
 */
#include "video_node.h"

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <QOpenGLShaderProgram>
#include <QQuickOpenGLUtils>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <cmath>

namespace lv {

// The lock is held over the call so that the item cannot be detached between the test and the use.
// Queued: the method runs later in the item's own thread, not in the caller's.
void RenderRelay::post(const char *method)
{
    std::lock_guard lock(mutex);
    if (item)
        QMetaObject::invokeMethod(item, method, Qt::QueuedConnection);
}

void RenderRelay::detach()
{
    std::lock_guard lock(mutex);
    item = nullptr;
}

namespace {

constexpr double kAlignedWithin = 0.01; // of a pixel
// Scene frames drawn straight into the target before the copy's framebuffer goes.
constexpr int kKeepCopyFor = 120;

// Maps a point of the item to target pixels as GL does: clip -1 to 1 spans the viewport, so x = 0
// in an 800 wide viewport at 0 gives 400. A zero w is taken as 1 to avoid dividing by it.
QPointF toTarget(const QMatrix4x4 &mvp, QPointF point, const QRect &viewport)
{
    const QVector4D clip = mvp * QVector4D(float(point.x()), float(point.y()), 0.0f, 1.0f);
    const double w = clip.w() != 0.0f ? clip.w() : 1.0;
    return {viewport.x() + (clip.x() / w + 1.0) * 0.5 * viewport.width(),
            viewport.y() + (clip.y() / w + 1.0) * 0.5 * viewport.height()};
}

const char *const kVertexShader = R"(
attribute highp vec2 position;
attribute highp vec2 texCoord;
uniform highp mat4 matrix;
varying highp vec2 coord;
void main()
{
    coord = texCoord;
    gl_Position = matrix * vec4(position, 0.0, 1.0);
}
)";

const char *const kFragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D picture;
uniform float opacity;
varying highp vec2 coord;
void main()
{
    gl_FragColor = texture2D(picture, coord) * opacity;
}
)";

// The scene's rectangular clip; its other clips are in the stencil buffer.
void clipAsTheScene(QOpenGLFunctions *gl, const QSGRenderNode::RenderState *state)
{
    if (state->scissorEnabled()) {
        const QRect clip = state->scissorRect();
        gl->glEnable(GL_SCISSOR_TEST);
        gl->glScissor(clip.x(), clip.y(), clip.width(), clip.height());
    } else {
        gl->glDisable(GL_SCISSOR_TEST);
    }
}

} // namespace

// True for a quad with level and upright edges, mirrored ones included. A quarter turn fails, as
// the top corners then differ in y; the last two tests refuse a quad without width or height.
bool TargetPlacement::axisAligned() const
{
    return std::abs(topLeft.y() - topRight.y()) < kAlignedWithin && std::abs(topLeft.x() - bottomLeft.x()) < kAlignedWithin
        && std::abs(topLeft.x() - topRight.x()) >= kAlignedWithin && std::abs(topLeft.y() - bottomLeft.y()) >= kAlignedWithin;
}

// Two opposite corners are enough for an axis-aligned quad. y0 may be greater than y1: where rows
// count from the bottom, the item's top has the larger y.
TargetPlacement::Edges TargetPlacement::copyTarget() const
{
    // Each corner rounded to a pixel edge, as the scene rasterises a quad.
    return {int(std::lround(topLeft.x())), int(std::lround(topLeft.y())), int(std::lround(bottomRight.x())),
            int(std::lround(bottomRight.y()))};
}

TargetPlacement placeInTarget(const QMatrix4x4 &mvp, const QRectF &rect, const QRect &viewport)
{
    return {toTarget(mvp, rect.topLeft(), viewport), toTarget(mvp, rect.topRight(), viewport),
            toTarget(mvp, rect.bottomLeft(), viewport), toTarget(mvp, rect.bottomRight(), viewport)};
}

VideoNode::VideoNode(std::shared_ptr<RenderRelay> relay) : m_relay(std::move(relay)) {}

// The scene graph deletes its nodes with the GL context current.
VideoNode::~VideoNode()
{
    releaseResources();
}

void VideoNode::synchronize(MpvHandle handle, const QRectF &rect, qreal devicePixelRatio)
{
    // The render context belongs to the old handle, so it is freed before that handle is replaced;
    // render() makes the new one.
    if (handle != m_handle) {
        freeContext();
        m_handle = std::move(handle);
    }
    m_rect = rect;
    m_devicePixelRatio = devicePixelRatio;
    m_pixelSize = (rect.size() * devicePixelRatio).toSize();
}

// Qt 6.4 leaves matrix() pointing at a value gone by the time render() runs.
void VideoNode::prepare()
{
    m_matrix = matrix() ? *matrix() : QMatrix4x4();
}

// The scene draws over the whole of its target. A window's size follows
// from its projection (logical units) and pixel ratio; a layer's is read from
// its framebuffer, which may be smaller than its logical size.
QRect VideoNode::targetViewport(const QMatrix4x4 &projection, unsigned target) const
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (target == context->defaultFramebufferObject()) {
        // An orthographic projection holds 2 / width here: 0.0025 gives 800 units, and at ratio
        // 1.5 that is 1200 pixels. abs() because an entry is negative when its axis is flipped.
        const double width = projection(0, 0) != 0.0f ? 2.0 / std::abs(projection(0, 0)) : 0.0;
        const double height = projection(1, 1) != 0.0f ? 2.0 / std::abs(projection(1, 1)) : 0.0;
        return QRect(0, 0, int(std::lround(width * m_devicePixelRatio)), int(std::lround(height * m_devicePixelRatio)));
    }
    QOpenGLExtraFunctions *gl = context->extraFunctions();
    GLint type = GL_NONE, name = 0;
    gl->glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    gl->glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                              GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
    GLint width = 0, height = 0;
    if (type == GL_RENDERBUFFER) {
        gl->glBindRenderbuffer(GL_RENDERBUFFER, GLuint(name));
        gl->glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
        gl->glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &height);
    } else if (type == GL_TEXTURE) {
        using TexLevelParameter = void (*)(GLenum, GLint, GLenum, GLint *);
        static const auto texLevelParameter =
            reinterpret_cast<TexLevelParameter>(context->getProcAddress("glGetTexLevelParameteriv"));
        GLint level = 0;
        gl->glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                  GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
        if (texLevelParameter) {
            gl->glBindTexture(GL_TEXTURE_2D, GLuint(name));
            texLevelParameter(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
            texLevelParameter(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        }
    }
    return QRect(0, 0, width, height);
}

// The framebuffer and program are built again on demand, but the video returns only once
// synchronize() gives a handle, since freeContext() drops it.
void VideoNode::releaseResources()
{
    freeContext();
    m_fbo.reset();
    m_program.reset();
}

QSGRenderNode::StateFlags VideoNode::changedStates() const
{
    return DepthState | StencilState | ScissorState | ColorState | BlendState | CullState | ViewportState
        | RenderTargetState;
}

// Not depth aware: the copy writes no depth, so the scene draws what lies
// above the video after it, in stacking order.
QSGRenderNode::RenderingFlags VideoNode::flags() const
{
    return BoundedRectRendering;
}

void VideoNode::render(const RenderState *state)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context || m_pixelSize.isEmpty())
        return;
    // Made here because it needs a current GL context. A failure drops the handle, so it is not
    // tried again on each scene.
    if (m_handle && !m_context)
        createContext();
    QOpenGLExtraFunctions *gl = context->extraFunctions();
    GLint bound = 0;
    gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    const GLuint target = GLuint(bound);
    // Where the scene's pass draws: its viewport may not have reached GL yet
    // when nothing was drawn before this node.
    const QRect viewport = targetViewport(*state->projectionMatrix(), target);
    const QMatrix4x4 mvp = *state->projectionMatrix() * m_matrix;
    const TargetPlacement placement = placeInTarget(mvp, m_rect, viewport);
    const TargetPlacement::Edges to = placement.copyTarget();

    // The scene may be drawn again without a new video frame; m_frame counts the new ones, and
    // comparing it with m_fboFrame shows whether the copy is out of date.
    const bool newFrame = m_context && (mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME);
    if (newFrame)
        ++m_frame;
    // The limits of a blit: it cannot rotate, blend or test the stencil.
    const bool plain = placement.axisAligned() && inheritedOpacity() >= 0.999 && !state->stencilEnabled();
    // QRect::right() is the last pixel, not the edge: for a width of 800 from 0 it is 799, hence
    // the + 1. A scissor smaller than the target rules out direct drawing, as drawPicture resets
    // the clip.
    const bool fillsTarget = to.x0 == viewport.left() && to.x1 == viewport.right() + 1
        && std::min(to.y0, to.y1) == viewport.top() && std::max(to.y0, to.y1) == viewport.bottom() + 1
        && (!state->scissorEnabled() || state->scissorRect().contains(viewport));
    if (m_context && plain && fillsTarget) {
        // The whole target is the picture: libmpv draws straight into it,
        // upright whichever way the target counts its rows.
        drawPicture(target, viewport.size(), to.y0 > to.y1);
        // The counter starts again at each copied scene, so a short spell of direct drawing does
        // not free and rebuild the framebuffer; it goes at the 121st direct scene in a row.
        if (m_fbo && ++m_scenesWithoutCopy > kKeepCopyFor)
            m_fbo.reset();
    } else {
        m_scenesWithoutCopy = 0;
        if (!m_fbo || m_fbo->size() != m_pixelSize) {
            // Colour only: libmpv's renderer draws flat passes and uses
            // neither depth nor stencil.
            m_fbo = std::make_unique<QOpenGLFramebufferObject>(m_pixelSize, QOpenGLFramebufferObjectFormat());
            // Marks the new framebuffer as unfilled, so it is drawn below even when mpv has no new
            // frame.
            m_fboFrame = -1;
        }
        if (m_fboFrame != m_frame || !m_context) {
            if (m_context) {
                drawPicture(m_fbo->handle(), m_fbo->size(), false);
            } else {
                m_fbo->bind();
                gl->glViewport(0, 0, m_fbo->width(), m_fbo->height());
                gl->glDisable(GL_SCISSOR_TEST);
                gl->glClearColor(0, 0, 0, 1);
                gl->glClear(GL_COLOR_BUFFER_BIT);
            }
            m_fboFrame = m_frame;
        }
        gl->glBindFramebuffer(GL_FRAMEBUFFER, target);
        gl->glViewport(viewport.x(), viewport.y(), viewport.width(), viewport.height());
        if (plain)
            copyPicture(state, to);
        else
            drawTextured(state, mvp);
    }
    if (newFrame)
        m_relay->post("onFrameDrawn");
    QQuickOpenGLUtils::resetOpenGLState();
    // The reset can leave the default framebuffer bound, while the nodes after this one draw into
    // the same target.
    gl->glBindFramebuffer(GL_FRAMEBUFFER, target);
    gl->glViewport(viewport.x(), viewport.y(), viewport.width(), viewport.height());
}

// flipY puts the picture's top in the highest row, for a target that counts rows from the bottom.
// The parameter list ends at MPV_RENDER_PARAM_INVALID and points to locals, which last through the
// call.
void VideoNode::drawPicture(unsigned framebuffer, QSize size, bool flipY)
{
    mpv_opengl_fbo fbo{int(framebuffer), size.width(), size.height(), 0};
    int flip = flipY ? 1 : 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
        {MPV_RENDER_PARAM_FLIP_Y, &flip},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    // libmpv expects GL's defaults: a scene's pass may have left depth
    // testing, culling or blending on (a layer's does).
    QQuickOpenGLUtils::resetOpenGLState();
    mpv_render_context_render(m_context, params);
}

// One blit, clipped as the scene clips; the framebuffer's first row is the
// picture's top, and the destination starts at the item's top-left corner.
void VideoNode::copyPicture(const RenderState *state, const TargetPlacement::Edges &to)
{
    QOpenGLExtraFunctions *gl = QOpenGLContext::currentContext()->extraFunctions();
    clipAsTheScene(gl, state);
    // At equal size each pixel maps to one pixel and GL_NEAREST copies it exactly; edges 10 to 650
    // match a width of 640. abs() because an axis may run backwards, which makes the blit mirror
    // it.
    const bool sameSize = std::abs(to.x1 - to.x0) == m_fbo->width() && std::abs(to.y1 - to.y0) == m_fbo->height();
    gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, m_fbo->handle());
    gl->glBlitFramebuffer(0, 0, m_fbo->width(), m_fbo->height(), to.x0, to.y0, to.x1, to.y1, GL_COLOR_BUFFER_BIT,
                          sameSize ? GL_NEAREST : GL_LINEAR);
}

void VideoNode::drawTextured(const RenderState *state, const QMatrix4x4 &mvp)
{
    QOpenGLExtraFunctions *gl = QOpenGLContext::currentContext()->extraFunctions();
    // Built on first use and kept even when linking fails, so the warning comes once and later
    // calls return below without drawing.
    if (!m_program) {
        m_program = std::make_unique<QOpenGLShaderProgram>();
        m_program->addCacheableShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader);
        m_program->addCacheableShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader);
        m_program->bindAttributeLocation("position", 0);
        m_program->bindAttributeLocation("texCoord", 1);
        if (!m_program->link())
            qWarning("video node: %s", qPrintable(m_program->log()));
    }
    if (!m_program->isLinked() || !m_program->bind())
        return;
    const float x0 = float(m_rect.left()), y0 = float(m_rect.top());
    const float x1 = float(m_rect.right()), y1 = float(m_rect.bottom());
    // The texture's first row is the picture's top.
    const GLfloat positions[] = {x0, y0, x1, y0, x0, y1, x1, y1};
    const GLfloat coords[] = {0, 0, 1, 0, 0, 1, 1, 1};
    m_program->setUniformValue("matrix", mvp);
    m_program->setUniformValue("opacity", float(inheritedOpacity()));
    m_program->setUniformValue("picture", 0);

    // The two arrays lie in client memory: with a buffer bound, their pointers would be taken as
    // offsets into it. They must last until glDrawArrays has read them.
    gl->glBindVertexArray(0);
    gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
    m_program->enableAttributeArray(0);
    m_program->enableAttributeArray(1);
    m_program->setAttributeArray(0, GL_FLOAT, positions, 2);
    m_program->setAttributeArray(1, GL_FLOAT, coords, 2);
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glBindTexture(GL_TEXTURE_2D, m_fbo->texture());
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    gl->glDisable(GL_DEPTH_TEST);
    gl->glDisable(GL_CULL_FACE);
    gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA); // premultiplied, as the scene blends
    clipAsTheScene(gl, state);
    // Pixels pass where the stencil holds the scene's current clip value. Nothing is written to
    // it, as later nodes may clip by it too.
    if (state->stencilEnabled()) {
        gl->glEnable(GL_STENCIL_TEST);
        gl->glStencilFunc(GL_EQUAL, state->stencilValue(), 0xff);
        gl->glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        gl->glStencilMask(0);
    } else {
        gl->glDisable(GL_STENCIL_TEST);
    }
    gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    m_program->disableAttributeArray(0);
    m_program->disableAttributeArray(1);
    m_program->release();
}

void VideoNode::createContext()
{
    static const auto procAddress = [](void *, const char *name) -> void * {
        QOpenGLContext *context = QOpenGLContext::currentContext();
        return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
    };
    mpv_opengl_init_params gl{procAddress, nullptr};
    // With this on, mpv requires mpv_render_context_update() after its update callback; render()
    // calls it before drawing.
    int advanced = 1;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
        {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
        {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    // Without the handle render() does not try again on every scene; the next synchronize() given
    // one sets it anew and allows another try.
    if (mpv_render_context_create(&m_context, m_handle.get(), params) < 0) {
        m_context = nullptr;
        m_handle.reset();
        return;
    }
    // libmpv's thread: only ask for a new frame.
    mpv_render_context_set_update_callback(
        m_context, [](void *relay) { static_cast<RenderRelay *>(relay)->post("update"); }, m_relay.get());
    m_fboFrame = -1;
    m_relay->post("onRenderContextReady");
}

void VideoNode::freeContext()
{
    if (m_context) {
        // Goes before the handle, which the context depends on. It also ends the callbacks, which
        // hold a bare pointer to the relay.
        mpv_render_context_free(m_context); // the GL context is current on this thread
        m_context = nullptr;
        m_fboFrame = -1;
    }
    m_handle.reset();
}

} // namespace lv
