/*
 * Frames method calls and their results as message values written one after another, with no list
 * around them. One writer or reader spans the whole frame, so the leading 0 or 1 of an envelope
 * counts for the alignment of the values behind it. Decoding collects failures in the reader and
 * passes through finish(), which decides whether the values may be used.
 */
#include "standard_method_codec.h"

namespace lv {

namespace {

// Accepts only input that was read without failure and to its last byte. After a true result the
// callers dereference their optionals, since each value they asked for was then read.
bool finish(ChannelReader &reader, QString *error)
{
    if (!reader.failed() && reader.hasRemaining())
        reader.fail(QStringLiteral("Envelope has %1 bytes after its values.").arg(reader.remaining()));
    if (reader.failed() && error)
        *error = reader.error();
    return !reader.failed();
}

} // namespace

QByteArray StandardMethodCodec::encodeMethodCall(const ChannelMethodCall &call) const
{
    ChannelWriter writer;
    // Uses writeValue and not encodeMessage, so null arguments still take their one type byte and
    // the decoder finds a second value.
    m_codec.writeValue(writer, call.method);
    m_codec.writeValue(writer, call.arguments);
    return writer.bytes();
}

std::optional<ChannelMethodCall> StandardMethodCodec::decodeMethodCall(const QByteArray &bytes, QString *error) const
{
    ChannelReader reader(bytes);
    const std::optional<ChannelValue> method = m_codec.readValue(reader);
    // Failing here also keeps the arguments from being read.
    if (method && !method->toText())
        reader.fail(QStringLiteral("Method call: expected a method name, got %1.")
                        .arg(ChannelValue::kindName(method->kind())));
    std::optional<ChannelValue> arguments = reader.failed() ? std::nullopt : m_codec.readValue(reader);
    if (!finish(reader, error))
        return std::nullopt;
    return ChannelMethodCall{*method->toText(), std::move(*arguments)};
}

QByteArray StandardMethodCodec::encodeSuccessEnvelope(const ChannelValue &result) const
{
    ChannelWriter writer;
    writer.putByte(0);
    m_codec.writeValue(writer, result);
    return writer.bytes();
}

QByteArray StandardMethodCodec::encodeErrorEnvelope(const QString &code, const std::optional<QString> &message,
                                                    const ChannelValue &details) const
{
    ChannelWriter writer;
    writer.putByte(1);
    m_codec.writeValue(writer, code);
    m_codec.writeValue(writer, message);
    m_codec.writeValue(writer, details);
    return writer.bytes();
}

std::optional<StandardMethodCodec::Envelope> StandardMethodCodec::decodeEnvelope(const QByteArray &bytes,
                                                                                 QString *error) const
{
    ChannelReader reader(bytes);
    const std::optional<quint8> kind = reader.getByte();
    // On empty input kind is none, which equals neither 0 nor 1; the failure from getByte is then
    // kept at the end, and kind is not dereferenced.
    if (kind == 0) {
        std::optional<ChannelValue> value = m_codec.readValue(reader);
        if (!finish(reader, error))
            return std::nullopt;
        return Envelope(std::move(*value));
    }
    if (kind == 1) {
        const std::optional<ChannelValue> code = m_codec.readValue(reader);
        const std::optional<ChannelValue> message = reader.failed() ? std::nullopt : m_codec.readValue(reader);
        std::optional<ChannelValue> details = reader.failed() ? std::nullopt : m_codec.readValue(reader);
        // A stack trace may follow; it is not kept.
        if (!reader.failed() && reader.hasRemaining()) {
            // Read only to move past it, as finish() would otherwise count it as leftover bytes.
            // Null or text is accepted.
            const std::optional<ChannelValue> trace = m_codec.readValue(reader);
            if (trace && !trace->isNull() && !trace->toText())
                reader.fail(QStringLiteral("Error envelope: the stack trace is no text."));
        }
        // The types are tested after all the reading: a reader that has not failed guarantees that
        // code and message hold values. A null message is allowed and an absent code text is not.
        if (!reader.failed() && (!code->toText() || (!message->isNull() && !message->toText())))
            reader.fail(QStringLiteral("Error envelope: expected a text code and a text or no message."));
        if (!finish(reader, error))
            return std::nullopt;
        return Envelope(PlatformError{*code->toText(), message->toText(), std::move(*details)});
    }
    if (!reader.failed())
        reader.fail(QStringLiteral("Envelope starts with %1, neither 0 nor 1.").arg(*kind));
    // Called for the error text alone; the reader has failed on every way here.
    finish(reader, error);
    return std::nullopt;
}

} // namespace lv
