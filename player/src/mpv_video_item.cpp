/*
 * Ties a Qt Quick item to a playback engine in both directions. Settings and transport calls go
 * out to the engine without being waited for, and its snapshots come back through applySnapshot(),
 * which signals only the fields that changed. Drawing is separate: updatePaintNode() passes the
 * player's handle to a scene graph node. The engine sits in a QPointer because it may be deleted
 * elsewhere, so it is tested before use.
 */
#include "mpv_video_item.h"

#include "display_keep_awake.h"
#include "media_kit_engine.h"
#include "mpv_video_controller.h"
#include "support/fire_and_forget.h"
#include "video_node.h"

#include <QQuickWindow>

namespace lv {

MpvVideoItem::MpvVideoItem(QQuickItem *parent)
    : QQuickItem(parent),
      m_relay(std::make_shared<RenderRelay>()),
      m_keepAwake(new DisplayKeepAwake(this))
{
    m_relay->item = this;
    setFlag(ItemHasContents, true);
    connect(this, &QQuickItem::visibleChanged, this, &MpvVideoItem::updateKeepAwake);
}

MpvVideoItem::~MpvVideoItem()
{
    // The paint node shares the relay and can outlive the item, so the link is cut before anything
    // else goes.
    m_relay->detach();
    // The node keeps the player alive until its render context is freed.
    if (m_ownEngine)
        delete m_ownEngine;
}

QSGNode *MpvVideoItem::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    // The GUI thread waits here, so the item may be read.
    auto *node = old ? static_cast<VideoNode *>(old) : new VideoNode(m_relay);
    MpvHandle handle;
    if (m_engine && m_engine->videoController())
        handle = m_engine->videoController()->handle();
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    node->synchronize(std::move(handle), boundingRect(), ratio);
    // Marked on every pass, so the node is drawn again even when its geometry is unchanged.
    node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

void MpvVideoItem::setEngine(MediaKitEngine *engine)
{
    if (engine == m_engine)
        return;
    // Without this the previous engine's snapshots would go on overwriting m_state. On the first
    // call the connection is empty and nothing happens.
    disconnect(m_snapshotConnection);
    m_engine = engine;
    m_frameSeen = false;
    // playingKnown has no signal of its own; the old value is kept so that playingChanged can
    // announce its fall to false below.
    const bool wasKnown = std::exchange(m_playingKnown, false);
    if (m_engine) {
        m_snapshotConnection = connect(m_engine, &PlayerEngine::snapshots, this, [this](const PlaybackSnapshot &s) {
            const bool first = !std::exchange(m_playingKnown, true);
            const bool wasPlaying = m_state.playing;
            applySnapshot(s);
            // The first report turns playingKnown true, which needs a signal even if playing stays
            // the same. Where playing did change, applySnapshot() has already sent it.
            if (first && wasPlaying == s.playing)
                Q_EMIT playingChanged();
        });
        applySnapshot(m_engine->current());
        applyOutputSettings();
    } else {
        applySnapshot({});
    }
    if (wasKnown)
        Q_EMIT playingChanged();
    Q_EMIT engineChanged();
    update();
}

void MpvVideoItem::setSource(const QUrl &source)
{
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    // The engine made here is kept for later sources, and one set from outside is not replaced.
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
    // Clamped before the comparison: 130 at volume 100 becomes 100 and signals nothing.
    volume = qBound(0, volume, 100);
    if (volume == m_volume)
        return;
    m_volume = volume;
    applyOutputSettings();
    Q_EMIT volumeChanged();
}

void MpvVideoItem::applyOutputSettings()
{
    if (!m_engine)
        return;
    // Cover crops the picture to fill the item; contain shows it whole.
    m_engine->setPlayerProperty("panscan", m_fillMode == FillMode::Cover ? "1.0" : "0.0");
    m_engine->setPlayerProperty("mute", m_muted ? "yes" : "no");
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
    // A draw while the width is still 0 comes before any picture size is known and does not count.
    // The flag then holds the signal back until a new engine or source clears it.
    if (m_frameSeen || !m_engine || m_state.width == 0)
        return;
    m_frameSeen = true;
    Q_EMIT firstFrameDrawn();
}

void MpvVideoItem::applySnapshot(const PlaybackSnapshot &snapshot)
{
    // The whole state is replaced before the first signal, so a handler that reads another
    // property never sees a mix of old and new.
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
    // errorCode() already reads the new state here. Two errors with the same code count as no
    // change.
    if ((before.error ? before.error->code() : QString()) != errorCode())
        Q_EMIT errorCodeChanged();
}

void MpvVideoItem::updateKeepAwake()
{
    m_keepAwake->setActive(m_state.playing && isVisible());
}

} // namespace lv
