/*
 * Turns each player operation into one message on a channel named after the method and its reply
 * into a value or a PlatformError. Operations without a result go through callWithoutValue(),
 * create() goes straight to call(), and both paths end in extractReplyValue(), where the reply
 * format is interpreted. The coroutines copy what they need before waiting, so a request already
 * sent does not depend on the API object staying alive.
 */
#include "media3_host_api.h"
#include "media3_codec.h"

namespace lv {

// m_useDefault is settled here because a QPointer is null both when no messenger was given and
// when the given one has been destroyed; later the two could not be told apart.
Media3HostApi::Media3HostApi(BinaryMessenger *messenger, QString suffix)
    : m_messenger(messenger), m_useDefault(messenger == nullptr), m_suffix(std::move(suffix))
{
}

// A given messenger that has since been destroyed yields null rather than the default one, and
// call() then answers "channel-error".
BinaryMessenger *Media3HostApi::messenger() const
{
    return m_useDefault ? BinaryMessenger::defaultMessenger() : m_messenger.data();
}

// Method "play" with suffix "2" gives "lumivor.channel.lv_player.Media3HostApi.play.2"; an empty
// suffix adds no trailing dot.
QString Media3HostApi::channelName(const QString &method, const QString &suffix)
{
    QString name = QLatin1String(kChannelPrefix) + QLatin1String(".lv_player.Media3HostApi.") + method;
    if (!suffix.isEmpty())
        name += QLatin1Char('.') + suffix;
    return name;
}

QString Media3HostApi::channelName(const QString &method) const
{
    return channelName(method, m_suffix);
}

// Takes no suffix, so API objects with different suffixes share this one stream name.
QString Media3HostApi::playerStatesChannelName()
{
    return QLatin1String(kChannelPrefix) + QLatin1String(".lv_player.Media3Events.playerStates");
}

// The length of the list tells the outcome: [] or [value] is a success, [code, message, details]
// an error. The checks run from the outside in, since the list can be examined only after decoding
// and the type test have passed.
HostResult<ChannelValue> Media3HostApi::extractReplyValue(const std::optional<QByteArray> &reply,
                                                          const QString &channel, bool noneIsValid)
{
    QString decodeError;
    // A missing reply is replaced by a null value, so that it and a reply that decodes to null
    // meet in the same "channel-error" branch below.
    const std::optional<ChannelValue> decoded =
        reply ? Media3MessageCodec::instance().decodeMessage(*reply, &decodeError) : std::optional(ChannelValue());
    if (!decoded)
        return PlatformError{QStringLiteral("decode-error"), decodeError, {}};
    if (decoded->isNull()) {
        return PlatformError{QStringLiteral("channel-error"),
                             QStringLiteral("Unable to establish connection on channel: \"%1\".").arg(channel), {}};
    }
    const ChannelList *list = decoded->list();
    if (!list) {
        return PlatformError{QStringLiteral("decode-error"),
                             QStringLiteral("Reply on \"%1\" is a %2, not a list.")
                                 .arg(channel, ChannelValue::kindName(decoded->kind())),
                             {}};
    }
    if (list->size() > 1) {
        const std::optional<QString> code = list->at(0).toText();
        const ChannelValue &message = list->at(1);
        // The message may be null but not of another type: ["code", null] is a valid host error,
        // ["code", 5] is a "decode-error".
        if (!code || (!message.isNull() && !message.toText())) {
            return PlatformError{QStringLiteral("decode-error"),
                                 QStringLiteral("Error reply on \"%1\" without a text code and message.")
                                     .arg(channel),
                                 {}};
        }
        // value(2) rather than at(2), because a two-element error has no details and at() must not
        // be asked for an index past the end.
        return PlatformError{*code, message.toText(), list->value(2)};
    }
    // With noneIsValid false, both [] and [null] end here; with it true, both pass as a null
    // value.
    if (!noneIsValid && (list->isEmpty() || list->at(0).isNull())) {
        return PlatformError{QStringLiteral("null-error"),
                             QStringLiteral("Host platform returned null value for non-null return value."), {}};
    }
    return list->value(0);
}

QCoro::Task<HostResult<ChannelValue>> Media3HostApi::call(QString method, ChannelValue arguments, bool noneIsValid)
{
    const QPointer<BinaryMessenger> messenger = this->messenger();
    const QString channel = channelName(method);
    // A missing messenger is treated as a missing reply, which gives callers the same error for
    // both.
    if (!messenger)
        co_return extractReplyValue(std::nullopt, channel, noneIsValid);
    const std::optional<QByteArray> reply =
        co_await messenger->send(channel, Media3MessageCodec::instance().encodeMessage(arguments));
    // Only locals from here on: the API object may be gone.
    co_return extractReplyValue(reply, channel, noneIsValid);
}

QCoro::Task<HostResult<void>> Media3HostApi::callWithoutValue(QString method, ChannelList arguments)
{
    // Passes true for noneIsValid because these methods have no result to check; whatever value a
    // success carries is discarded.
    const HostResult<ChannelValue> result = co_await call(std::move(method), ChannelValue(std::move(arguments)), true);
    if (const PlatformError *error = result.error())
        co_return *error;
    co_return HostResult<void>();
}

QCoro::Task<HostResult<qint64>> Media3HostApi::create()
{
    // The one call that requires a value, so a null result fails as "null-error" before the
    // integer check below.
    const HostResult<ChannelValue> result = co_await call(QStringLiteral("create"), ChannelValue(), false);
    if (const PlatformError *error = result.error())
        co_return *error;
    if (const std::optional<qint64> id = result.value()->toInt())
        co_return *id;
    co_return PlatformError{QStringLiteral("decode-error"),
                            QStringLiteral("create: expected an integer player id, got %1.")
                                .arg(ChannelValue::kindName(result.value()->kind())),
                            {}};
}

QCoro::Task<HostResult<void>> Media3HostApi::open(qint64 playerId, MediaSourceMessage source)
{
    // Arguments are matched by position, with the player id first in each of these lists. The
    // source travels as one nested message, not as separate arguments.
    return callWithoutValue(QStringLiteral("open"), {playerId, source});
}

QCoro::Task<HostResult<void>> Media3HostApi::play(qint64 playerId)
{
    return callWithoutValue(QStringLiteral("play"), {playerId});
}

QCoro::Task<HostResult<void>> Media3HostApi::pause(qint64 playerId)
{
    return callWithoutValue(QStringLiteral("pause"), {playerId});
}

QCoro::Task<HostResult<void>> Media3HostApi::seekTo(qint64 playerId, qint64 positionMs)
{
    return callWithoutValue(QStringLiteral("seekTo"), {playerId, positionMs});
}

QCoro::Task<HostResult<void>> Media3HostApi::setSpeed(qint64 playerId, double rate)
{
    return callWithoutValue(QStringLiteral("setSpeed"), {playerId, rate});
}

QCoro::Task<HostResult<void>> Media3HostApi::selectTextTrack(qint64 playerId, std::optional<QString> trackId)
{
    // The track id keeps its place when it is absent, so the host gets two arguments either way.
    return callWithoutValue(QStringLiteral("selectTextTrack"), {playerId, trackId});
}

QCoro::Task<HostResult<void>> Media3HostApi::dispose(qint64 playerId)
{
    return callWithoutValue(QStringLiteral("dispose"), {playerId});
}

} // namespace lv
