#pragma once

#include "platform_error.h"
#include "standard_message_codec.h"

#include <variant>

namespace lv {

// A method call on a channel: its name and arguments.
struct ChannelMethodCall
{
    QString method;
    ChannelValue arguments;
};

// The standard method codec over a message codec: a call is the method name
// and its arguments; a result is a success envelope (0, value) or an error
// envelope (1, code, message, details).
class StandardMethodCodec
{
public:
    explicit StandardMethodCodec(const StandardMessageCodec &messageCodec) : m_codec(messageCodec) { }

    QByteArray encodeMethodCall(const ChannelMethodCall &call) const;
    std::optional<ChannelMethodCall> decodeMethodCall(const QByteArray &bytes, QString *error = nullptr) const;

    QByteArray encodeSuccessEnvelope(const ChannelValue &result) const;
    QByteArray encodeErrorEnvelope(const QString &code, const std::optional<QString> &message,
                                   const ChannelValue &details) const;
    // The value or the error of an envelope; none and the error text when the
    // bytes are no envelope.
    using Envelope = std::variant<ChannelValue, PlatformError>;
    std::optional<Envelope> decodeEnvelope(const QByteArray &bytes, QString *error = nullptr) const;

private:
    const StandardMessageCodec &m_codec;
};

} // namespace lv
