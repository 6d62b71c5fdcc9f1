#pragma once

#include "media3_host_api.h"
#include "media3_messages.h"
#include "platform_error.h"
#include "player_engine.h"

#include <QMetaObject>

#include <memory>

namespace lv {

class Media3PlayerStates;

// The television engine: a media player owned by the Android host, driven over
// the host's message channels. Its snapshots are the shared player-state stream
// filtered to this engine's player id.
//
// A call the host fails (no connection, its own error) throws an EngineFailure
// with the host's code and message from the operation; an error the host sends
// on the shared state stream is published on hostError().
class Media3Engine : public PlayerEngine
{
    Q_OBJECT

public:
    // Asks the shared host for a new player and answers an engine bound to it.
    [[nodiscard]] static QCoro::Task<HostResult<std::unique_ptr<Media3Engine>>> create();

    ~Media3Engine() override;

    qint64 playerId() const { return m_playerId; }
    bool isDisposed() const { return m_disposed; }

    [[nodiscard]] QCoro::Task<> open(QString url, std::chrono::milliseconds start, std::optional<QString> caption,
                                     std::optional<QString> title) override;
    [[nodiscard]] QCoro::Task<> play() override;
    [[nodiscard]] QCoro::Task<> pause() override;
    [[nodiscard]] QCoro::Task<> seekTo(std::chrono::milliseconds position) override;
    [[nodiscard]] QCoro::Task<> setSpeed(double rate) override;
    [[nodiscard]] QCoro::Task<> selectTextTrack(std::optional<QString> id) override;
    [[nodiscard]] QCoro::Task<> dispose() override;

    // What open sends: an "lv-download:" url names a downloaded item by the rest.
    static MediaSourceMessage sourceOf(const QString &url, std::chrono::milliseconds start,
                                       const std::optional<QString> &caption, const std::optional<QString> &title);
    static PlaybackSnapshot snapshotOf(const PlayerStateMessage &state);

    // The host API all engines share, made on first use with an empty suffix.
    static Media3HostApi &sharedHost();

Q_SIGNALS:
    void hostError(const lv::PlatformError &error);

private:
    Media3Engine(qint64 playerId, Media3HostApi &host, Media3PlayerStates &states);
    QCoro::Task<> run(QString operation, QCoro::Task<HostResult<void>> call);

    qint64 m_playerId;
    Media3HostApi &m_host;
    QMetaObject::Connection m_states;
    QMetaObject::Connection m_stateErrors;
    bool m_disposed = false;
};

} // namespace lv
