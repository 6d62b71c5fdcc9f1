#pragma once

#include "media_kit_engine.h"
#include "playback_snapshot.h"

#include <QPointer>
#include <QQuickItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace lv {

class DisplayKeepAwake;
struct RenderRelay;

// Draws a MediaKitEngine's video through libmpv's render API, and shows the
// engine's state as typed properties, each with its own change signal, so a
// position tick re-evaluates only what shows the position. Given a source and
// no engine, it makes an engine of its own.
//
// Filling the window, libmpv draws straight into it; placed elsewhere, its
// frames are copied into place (video_node.h): no textured pass over the
// picture unless the item is faded or turned.
class MpvVideoItem : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lv::MediaKitEngine *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(bool muted READ muted WRITE setMuted NOTIFY mutedChanged)
    Q_PROPERTY(int volume READ volume WRITE setVolume NOTIFY volumeChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)
    Q_PROPERTY(qint64 duration READ duration NOTIFY durationChanged)
    Q_PROPERTY(qint64 buffered READ buffered NOTIFY bufferedChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    // The engine has reported its state since the item took it: until then
    // `playing` is a default, not the engine's word.
    Q_PROPERTY(bool playingKnown READ playingKnown NOTIFY playingChanged)
    Q_PROPERTY(bool buffering READ buffering NOTIFY bufferingChanged)
    Q_PROPERTY(bool completed READ completed NOTIFY completedChanged)
    Q_PROPERTY(int videoWidth READ videoWidth NOTIFY videoWidthChanged)
    Q_PROPERTY(int videoHeight READ videoHeight NOTIFY videoHeightChanged)
    Q_PROPERTY(QString errorCode READ errorCode NOTIFY errorCodeChanged)

public:
    enum class FillMode { Contain, Cover };
    Q_ENUM(FillMode)

    explicit MpvVideoItem(QQuickItem *parent = nullptr);
    ~MpvVideoItem() override;

    MediaKitEngine *engine() const { return m_engine; }
    void setEngine(MediaKitEngine *engine);
    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    bool muted() const { return m_muted; }
    void setMuted(bool muted);
    int volume() const { return m_volume; }
    void setVolume(int volume);

    qint64 position() const { return m_state.positionMs(); }
    qint64 duration() const { return m_state.durationMs(); }
    qint64 buffered() const { return m_state.bufferedMs(); }
    bool playing() const { return m_state.playing; }
    bool playingKnown() const { return m_playingKnown; }
    bool buffering() const { return m_state.buffering; }
    bool completed() const { return m_state.completed; }
    int videoWidth() const { return m_state.width; }
    int videoHeight() const { return m_state.height; }
    QString errorCode() const { return m_state.error ? m_state.error->code() : QString(); }

    Q_INVOKABLE void play();
    Q_INVOKABLE void pause();
    Q_INVOKABLE void seek(qint64 positionMs);

Q_SIGNALS:
    void engineChanged();
    void sourceChanged();
    void fillModeChanged();
    void mutedChanged();
    void volumeChanged();
    void positionChanged();
    void durationChanged();
    void bufferedChanged();
    void playingChanged();
    void bufferingChanged();
    void completedChanged();
    void videoWidthChanged();
    void videoHeightChanged();
    void errorCodeChanged();
    // The first picture of the current media has been drawn.
    void firstFrameDrawn();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private Q_SLOTS:
    void onRenderContextReady();
    void onFrameDrawn();

private:
    void applySnapshot(const PlaybackSnapshot &snapshot);
    void applyOutputSettings();
    void openSource();
    void updateKeepAwake();

    QPointer<MediaKitEngine> m_engine;
    MediaKitEngine *m_ownEngine = nullptr;
    QMetaObject::Connection m_snapshotConnection;
    QUrl m_source;
    FillMode m_fillMode = FillMode::Contain;
    bool m_muted = false;
    int m_volume = 100;
    bool m_frameSeen = false;
    bool m_playingKnown = false;
    PlaybackSnapshot m_state;
    std::shared_ptr<RenderRelay> m_relay;
    DisplayKeepAwake *m_keepAwake = nullptr;
};

} // namespace lv
