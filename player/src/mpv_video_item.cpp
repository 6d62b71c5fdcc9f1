#include "mpv_video_item.h"

#include "display_keep_awake.h"
#include "media_kit_engine.h"
#include "mpv_video_controller.h"
#include "support/fire_and_forget.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include <mpv/client.h>
#include <mpv/render_gl.h>

#include <mutex>

namespace lv {

// Lets libmpv's threads and the render thread reach the item safely: the
// item detaches itself on destruction, and posts go through the event loop.
struct RenderRelay
{
    std::mutex mutex;
    MpvVideoItem *item = nullptr;

    void post(const char *method)
    {
        std::lock_guard lock(mutex);
        if (item)
            QMetaObject::invokeMethod(item, method, Qt::QueuedConnection);
    }
    void detach()
    {
        std::lock_guard lock(mutex);
        item = nullptr;
    }
};

// Lives on the render thread. It owns the render context, which must be
// freed with the GL context current and before the player goes.
class MpvRenderer : public QQuickFramebufferObject::Renderer
{
public:
    explicit MpvRenderer(std::shared_ptr<RenderRelay> relay) : m_relay(std::move(relay)) {}

    ~MpvRenderer() override { freeContext(); }

    void synchronize(QQuickFramebufferObject *item) override
    {
        // The GUI thread waits here, so the item may be read.
        auto *video = static_cast<MpvVideoItem *>(item);
        MpvHandle handle;
        if (video->m_engine && video->m_engine->videoController())
            handle = video->m_engine->videoController()->handle();
        if (handle != m_handle) {
            freeContext();
            m_handle = std::move(handle);
        }
    }

    // Colour only: libmpv's renderer draws flat passes and uses neither depth
    // nor stencil, which would cost a second buffer of the frame's size.
    QOpenGLFramebufferObject *createFramebufferObject(const QSize &size) override
    {
        return new QOpenGLFramebufferObject(size, QOpenGLFramebufferObjectFormat());
    }

    void render() override
    {
        if (m_handle && !m_context)
            createContext();
        QOpenGLFramebufferObject *fbo = framebufferObject();
        if (!m_context) {
            QOpenGLFunctions *gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
            return;
        }
        const bool newFrame = mpv_render_context_update(m_context) & MPV_RENDER_UPDATE_FRAME;
        mpv_opengl_fbo target{int(fbo->handle()), fbo->width(), fbo->height(), 0};
        int flipY = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &target},
            {MPV_RENDER_PARAM_FLIP_Y, &flipY},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(m_context, params);
        QQuickOpenGLUtils::resetOpenGLState();
        if (newFrame)
            m_relay->post("onFrameDrawn");
    }

private:
    static void *procAddress(void *, const char *name)
    {
        QOpenGLContext *context = QOpenGLContext::currentContext();
        return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
    }

    static void onUpdate(void *relay)
    {
        // libmpv's thread: only ask for a new frame.
        static_cast<RenderRelay *>(relay)->post("update");
    }

    void createContext()
    {
        mpv_opengl_init_params gl{&MpvRenderer::procAddress, nullptr};
        int advanced = 1;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&m_context, m_handle.get(), params) < 0) {
            m_context = nullptr;
            m_handle.reset();
            return;
        }
        mpv_render_context_set_update_callback(m_context, &MpvRenderer::onUpdate, m_relay.get());
        m_relay->post("onRenderContextReady");
    }

    void freeContext()
    {
        if (m_context) {
            mpv_render_context_free(m_context); // the GL context is current on this thread
            m_context = nullptr;
        }
        m_handle.reset();
    }

    std::shared_ptr<RenderRelay> m_relay;
    MpvHandle m_handle;
    mpv_render_context *m_context = nullptr;
};

MpvVideoItem::MpvVideoItem(QQuickItem *parent)
    : QQuickFramebufferObject(parent),
      m_relay(std::make_shared<RenderRelay>()),
      m_keepAwake(new DisplayKeepAwake(this))
{
    m_relay->item = this;
    setMirrorVertically(false);
    connect(this, &QQuickItem::visibleChanged, this, &MpvVideoItem::updateKeepAwake);
}

MpvVideoItem::~MpvVideoItem()
{
    m_relay->detach();
    // The renderer keeps the player alive until its render context is freed.
    if (m_ownEngine)
        delete m_ownEngine;
}

QQuickFramebufferObject::Renderer *MpvVideoItem::createRenderer() const
{
    return new MpvRenderer(m_relay);
}

void MpvVideoItem::setEngine(MediaKitEngine *engine)
{
    if (engine == m_engine)
        return;
    disconnect(m_snapshotConnection);
    m_engine = engine;
    m_frameSeen = false;
    if (m_engine) {
        m_snapshotConnection = connect(m_engine, &PlayerEngine::snapshots, this, &MpvVideoItem::applySnapshot);
        applySnapshot(m_engine->current());
        applyOutputSettings();
    } else {
        applySnapshot({});
    }
    Q_EMIT engineChanged();
    update();
}

void MpvVideoItem::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    if (!m_engine && !m_source.isEmpty()) {
        m_ownEngine = new MediaKitEngine(MediaKitEngineOptions::standard());
        setEngine(m_ownEngine);
    }
    openSource();
}

void MpvVideoItem::openSource()
{
    if (!m_engine || m_source.isEmpty())
        return;
    m_frameSeen = false;
    const QString url = m_source.isLocalFile() ? m_source.toLocalFile() : m_source.toString();
    fireAndForget(m_engine->open(url, {}, std::nullopt, std::nullopt), QStringLiteral("video item: open"));
}

void MpvVideoItem::setFillMode(FillMode mode)
{
    if (mode == m_fillMode)
        return;
    m_fillMode = mode;
    applyOutputSettings();
    Q_EMIT fillModeChanged();
}

void MpvVideoItem::setMuted(bool muted)
{
    if (muted == m_muted)
        return;
    m_muted = muted;
    applyOutputSettings();
    Q_EMIT mutedChanged();
}

void MpvVideoItem::setVolume(int volume)
{
    volume = qBound(0, volume, 100);
    if (volume == m_volume)
        return;
    m_volume = volume;
    applyOutputSettings();
    Q_EMIT volumeChanged();
}

void MpvVideoItem::applyOutputSettings()
{
    if (!m_engine || !m_engine->videoController() || !m_engine->videoController()->handle())
        return;
    mpv_handle *h = m_engine->videoController()->handle().get();
    // Cover crops the picture to fill the item; contain shows it whole.
    mpv_set_property_string(h, "panscan", m_fillMode == FillMode::Cover ? "1.0" : "0.0");
    mpv_set_property_string(h, "mute", m_muted ? "yes" : "no");
    fireAndForget(m_engine->setVolume(m_volume), QStringLiteral("video item: volume"));
}

void MpvVideoItem::play()
{
    if (m_engine)
        fireAndForget(m_engine->play(), QStringLiteral("video item: play"));
}

void MpvVideoItem::pause()
{
    if (m_engine)
        fireAndForget(m_engine->pause(), QStringLiteral("video item: pause"));
}

void MpvVideoItem::seek(qint64 positionMs)
{
    if (m_engine)
        fireAndForget(m_engine->seekTo(std::chrono::milliseconds(qMax<qint64>(0, positionMs))),
                      QStringLiteral("video item: seek"));
}

void MpvVideoItem::onRenderContextReady()
{
    if (m_engine && m_engine->videoController())
        m_engine->videoController()->markRenderReady();
}

void MpvVideoItem::onFrameDrawn()
{
    if (m_frameSeen || !m_engine || m_state.width == 0)
        return;
    m_frameSeen = true;
    Q_EMIT firstFrameDrawn();
}

void MpvVideoItem::applySnapshot(const PlaybackSnapshot &snapshot)
{
    const PlaybackSnapshot before = std::exchange(m_state, snapshot);
    if (before.position != snapshot.position)
        Q_EMIT positionChanged();
    if (before.duration != snapshot.duration)
        Q_EMIT durationChanged();
    if (before.buffered != snapshot.buffered)
        Q_EMIT bufferedChanged();
    if (before.playing != snapshot.playing) {
        Q_EMIT playingChanged();
        updateKeepAwake();
    }
    if (before.buffering != snapshot.buffering)
        Q_EMIT bufferingChanged();
    if (before.completed != snapshot.completed)
        Q_EMIT completedChanged();
    if (before.width != snapshot.width)
        Q_EMIT videoWidthChanged();
    if (before.height != snapshot.height)
        Q_EMIT videoHeightChanged();
    if ((before.error ? before.error->code() : QString()) != errorCode())
        Q_EMIT errorCodeChanged();
}

void MpvVideoItem::updateKeepAwake()
{
    m_keepAwake->setActive(m_state.playing && isVisible());
}

} // namespace lv
