#pragma once

#include "binary_messenger.h"
#include "media3_messages.h"
#include "platform_error.h"

#include <QCoroTask>
#include <QPointer>

namespace lv {

// The Android host's media player, one message channel per method. Every call
// answers a value or a platform error: "channel-error" when nothing answered,
// "null-error" when a required value is none, or the host's own error.
class Media3HostApi
{
public:
    // The generated channel prefix the host registers its handlers under.
    static constexpr const char *kChannelPrefix = "lumivor.channel";

    // None: the default messenger at each call.
    explicit Media3HostApi(BinaryMessenger *messenger = nullptr, QString suffix = {});

    [[nodiscard]] QCoro::Task<HostResult<qint64>> create();
    [[nodiscard]] QCoro::Task<HostResult<void>> open(qint64 playerId, MediaSourceMessage source);
    [[nodiscard]] QCoro::Task<HostResult<void>> play(qint64 playerId);
    [[nodiscard]] QCoro::Task<HostResult<void>> pause(qint64 playerId);
    [[nodiscard]] QCoro::Task<HostResult<void>> seekTo(qint64 playerId, qint64 positionMs);
    [[nodiscard]] QCoro::Task<HostResult<void>> setSpeed(qint64 playerId, double rate);
    [[nodiscard]] QCoro::Task<HostResult<void>> selectTextTrack(qint64 playerId, std::optional<QString> trackId);
    [[nodiscard]] QCoro::Task<HostResult<void>> dispose(qint64 playerId);

    BinaryMessenger *messenger() const;
    QString channelName(const QString &method) const;
    static QString channelName(const QString &method, const QString &suffix);
    static QString playerStatesChannelName();

    // The value of a reply: none is "channel-error"; a list of more than one
    // element is the host's error (code, message, details); a none first
    // element where a value is required is "null-error"; an empty list is none.
    static HostResult<ChannelValue> extractReplyValue(const std::optional<QByteArray> &reply, const QString &channel,
                                                      bool noneIsValid);

private:
    QCoro::Task<HostResult<ChannelValue>> call(QString method, ChannelValue arguments, bool noneIsValid);
    QCoro::Task<HostResult<void>> callWithoutValue(QString method, ChannelList arguments);

    QPointer<BinaryMessenger> m_messenger;
    bool m_useDefault = true;
    QString m_suffix;
};

} // namespace lv
