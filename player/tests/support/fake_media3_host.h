/*
 * Plays the host side of the Media3 channels against client code in the same process. The
 * constructor puts one handler per method, and one for the state channel, on the loopback
 * messenger. A method's handler decodes and records the request, then replies as answer() set for
 * that method. On a normal answer the script may first queue player states. A test can also push
 * states or errors itself at a time of its choosing.
 */
#pragma once

#include "loopback_messenger.h"

#include "android/media3_codec.h"
#include "android/media3_host_api.h"
#include "android/standard_method_codec.h"

#include <QList>
#include <QStringList>

namespace lv::test {

// One request the fake host received, decoded with the channel's codec.
struct HostCall
{
    QString method;
    ChannelList arguments;

    // The player id travels as the first argument; -1 means that argument is absent or is no
    // integer.
    qint64 playerId() const { return arguments.value(0).toInt().value_or(-1); }
};

// A scripted Android host on a loopback messenger: hands out player ids from 1,
// records every call, answers as told per method, and pushes player states.
class FakeMedia3Host
{
public:
    enum class Answer { Normally, Silent, Null, Error };

    static QStringList methods()
    {
        return {QStringLiteral("create"), QStringLiteral("open"), QStringLiteral("play"), QStringLiteral("pause"),
                QStringLiteral("seekTo"), QStringLiteral("setSpeed"), QStringLiteral("selectTextTrack"),
                QStringLiteral("dispose")};
    }

    explicit FakeMedia3Host(LoopbackMessenger &messenger, QString suffix = {})
        : m_messenger(messenger), m_suffix(std::move(suffix))
    {
        for (const QString &method : methods()) {
            m_messenger.setHostHandler(Media3HostApi::channelName(method, m_suffix),
                                       [this, method](const QByteArray &message) { return receive(method, message); });
        }
        // The state channel's name takes no suffix, unlike the method channels. Both requests on
        // it succeed, and one that cannot be decoded is noted as "?".
        m_messenger.setHostHandler(Media3HostApi::playerStatesChannelName(), [this](const QByteArray &message) {
            const std::optional<ChannelMethodCall> call = methodCodec().decodeMethodCall(message);
            streamCalls << (call ? call->method : QStringLiteral("?"));
            return std::optional(methodCodec().encodeSuccessEnvelope({}));
        });
    }

    ~FakeMedia3Host()
    {
        // The handlers capture this host, so they must be off the messenger before it goes; an
        // empty handler removes the entry. The messenger has to outlive the host.
        for (const QString &method : methods())
            m_messenger.setHostHandler(Media3HostApi::channelName(method, m_suffix), {});
        m_messenger.setHostHandler(Media3HostApi::playerStatesChannelName(), {});
    }

    FakeMedia3Host(const FakeMedia3Host &) = delete;
    FakeMedia3Host &operator=(const FakeMedia3Host &) = delete;

    void answer(const QString &method, Answer answer) { m_answers.insert(method, answer); }

    // The states to push after answering a call (a host's player reacting to it).
    std::function<QList<PlayerStateMessage>(const HostCall &call)> script;

    void pushState(const PlayerStateMessage &state)
    {
        m_messenger.sendToClient(Media3HostApi::playerStatesChannelName(), methodCodec().encodeSuccessEnvelope(state));
    }
    void pushError(const QString &code, const std::optional<QString> &message, const ChannelValue &details = {})
    {
        m_messenger.sendToClient(Media3HostApi::playerStatesChannelName(),
                                 methodCodec().encodeErrorEnvelope(code, message, details));
    }

    QList<HostCall> callsOf(const QString &method) const
    {
        QList<HostCall> found;
        for (const HostCall &call : calls) {
            if (call.method == method)
                found << call;
        }
        return found;
    }

    QList<HostCall> calls;
    QStringList streamCalls; // "listen" and "cancel" on the state channel
    qint64 nextPlayerId = 1;
    PlatformError error{QStringLiteral("ERROR_HOST"), QStringLiteral("The host refused."),
                        ChannelValue(ChannelList{QStringLiteral("detail"), qint64(7)})};

    static StandardMethodCodec methodCodec() { return StandardMethodCodec(Media3MessageCodec::instance()); }

private:
    std::optional<QByteArray> receive(const QString &method, const QByteArray &message)
    {
        const Media3MessageCodec &codec = Media3MessageCodec::instance();
        const std::optional<ChannelValue> decoded = codec.decodeMessage(message);
        // A message that does not decode to a list is still recorded, with no arguments, so the
        // number of calls stays right.
        HostCall call{method, decoded && decoded->list() ? *decoded->list() : ChannelList()};
        calls << call;
        // Silent, Null and Error return here without running the script or using up a player id.
        switch (m_answers.value(method, Answer::Normally)) {
        case Answer::Silent: return std::nullopt;
        // A list holding one null is a reply that arrived without a value, unlike Silent, where no
        // reply comes.
        case Answer::Null: return codec.encodeMessage(ChannelList{ChannelValue()});
        case Answer::Error:
            return codec.encodeMessage(ChannelList{error.code, error.message, error.details});
        case Answer::Normally: break;
        }
        if (script) {
            // The messenger queues these, so none is delivered before this function has returned
            // its reply. For "create" the script runs before the id is taken: nextPlayerId is
            // still the one about to be handed out.
            for (const PlayerStateMessage &state : script(call))
                pushState(state);
        }
        if (method == QLatin1String("create"))
            return codec.encodeMessage(ChannelList{nextPlayerId++});
        return codec.encodeMessage(ChannelList{});
    }

    LoopbackMessenger &m_messenger;
    QString m_suffix;
    QHash<QString, Answer> m_answers;
};

} // namespace lv::test
