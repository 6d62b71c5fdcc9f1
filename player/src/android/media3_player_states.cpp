/*
 * Turns the events of one host channel into typed signals. The constructor connects the channel
 * before anything is started, start() opens the stream, and shared() does both once and keeps the
 * result. A value that holds a PlayerStateMessage leaves as state and any other value as a
 * "decode-error", while the channel's own errors are passed on unchanged.
 */
#include "media3_player_states.h"
#include "media3_codec.h"
#include "media3_host_api.h"
#include "support/fire_and_forget.h"

#include <QDebug>

namespace lv {

Media3PlayerStates::Media3PlayerStates(BinaryMessenger *messenger, QObject *parent)
    : QObject(parent),
      m_channel(Media3HostApi::playerStatesChannelName(), messenger ? messenger : BinaryMessenger::defaultMessenger(),
                Media3MessageCodec::instance())
{
    connect(&m_channel, &EventChannel::event, this, [this](const ChannelValue &value) {
        if (const auto *message = value.message<PlayerStateMessage>()) {
            Q_EMIT state(*message);
            return;
        }
        Q_EMIT error(PlatformError{QStringLiteral("decode-error"),
                                   QStringLiteral("Expected a PlayerStateMessage, got %1.")
                                       .arg(ChannelValue::kindName(value.kind())),
                                   {}});
    });
    connect(&m_channel, &EventChannel::error, this, &Media3PlayerStates::error);
}

QCoro::Task<std::optional<PlatformError>> Media3PlayerStates::start()
{
    return m_channel.listen();
}

Media3PlayerStates &Media3PlayerStates::shared()
{
    static Media3PlayerStates *states = [] {
        auto *created = new Media3PlayerStates; // for the life of the process
        // The pointer is a parameter and not a capture: a coroutine copies its parameters into its
        // frame, while captures would die with this temporary lambda at the first suspension. A
        // failed start is just logged, and later calls return the same object.
        fireAndForget([](Media3PlayerStates *states) -> QCoro::Task<> {
            if (const std::optional<PlatformError> error = co_await states->start())
                qDebug().noquote() << "Media3 player states could not start:" << error->toString();
        }(created), QStringLiteral("Media3PlayerStates.start"));
        return created;
    }();
    return *states;
}

} // namespace lv
