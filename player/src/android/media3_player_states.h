#pragma once

#include "event_channel.h"
#include "media3_messages.h"

#include <QObject>

namespace lv {

// The host's player-state event stream as one broadcast stream of
// PlayerStateMessage; every engine listens to the same one and keeps the
// states of its own player.
class Media3PlayerStates : public QObject
{
    Q_OBJECT

public:
    // None: the default messenger.
    explicit Media3PlayerStates(BinaryMessenger *messenger = nullptr, QObject *parent = nullptr);

    // Asks the host to start sending; the stream stays open for the life of this object.
    [[nodiscard]] QCoro::Task<std::optional<PlatformError>> start();

    // The one instance all engines share, made and started on first use.
    static Media3PlayerStates &shared();

Q_SIGNALS:
    void state(const lv::PlayerStateMessage &state);
    // An error envelope of the host, or an event that is not a player state.
    void error(const lv::PlatformError &error);

private:
    EventChannel m_channel;
};

} // namespace lv
