/*
 * Turns a ChannelValue into bytes and back by recursion. Writing appends to one growing buffer;
 * reading moves one position through the input and keeps the first failure in the reader, so
 * callers can chain reads and test failed() at the end. Padding counts from the first byte of the
 * buffer, so a whole message has to pass through a single writer or reader. List and map sizes
 * from the input are checked against the bytes left before any entry is read.
 */
#include "standard_message_codec.h"
#include "channel_message.h"

#include <QtEndian>

#include <cstring>

namespace lv {

namespace {

// Deeper nesting than any message of ours is refused rather than recursed into.
constexpr int kMaxDepth = 64;

// The lowest byte goes first whatever the host's byte order: putUint32(300) appends 44, 1, 0, 0.
template<typename T>
void putLittleEndian(QByteArray &bytes, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian(value, raw);
    bytes.append(raw, sizeof(T));
}

// The padding stands after the size, right before the first number. An Int64List that opens a
// message has its type byte at offset 0, a one-byte size at 1, six bytes of padding and its first
// number at 8.
template<typename T>
void writeNumbers(ChannelWriter &writer, const QList<T> &values, int alignment, void (ChannelWriter::*put)(T))
{
    writer.putSize(quint32(values.size()));
    writer.alignTo(alignment);
    for (const T value : values)
        (writer.*put)(value);
}

template<typename T>
std::optional<ChannelValue> readNumbers(ChannelReader &reader, int alignment, std::optional<T> (ChannelReader::*get)())
{
    const auto size = reader.getSize();
    if (!size || !reader.alignTo(alignment))
        return std::nullopt;
    // A size of 3 with 20 bytes left is refused for 8-byte numbers, since 20 / 8 is 2. Past this
    // check the reserve is bounded by the input and each get in the loop has its bytes, which is
    // why the results are dereferenced without a test.
    if (qsizetype(*size) > reader.remaining() / qsizetype(sizeof(T))) {
        reader.fail(QStringLiteral("Message ends inside a list of %1 numbers.").arg(*size));
        return std::nullopt;
    }
    QList<T> values;
    values.reserve(*size);
    for (quint32 i = 0; i < *size; ++i)
        values.append(*(reader.*get)());
    return ChannelValue(std::move(values));
}

} // namespace

void ChannelWriter::putUint16(quint16 value) { putLittleEndian(m_bytes, value); }
void ChannelWriter::putUint32(quint32 value) { putLittleEndian(m_bytes, value); }
void ChannelWriter::putInt32(qint32 value) { putLittleEndian(m_bytes, value); }
void ChannelWriter::putInt64(qint64 value) { putLittleEndian(m_bytes, value); }

void ChannelWriter::putFloat32(float value)
{
    // The bit pattern itself is sent, not a converted number; memcpy reads it without breaking the
    // aliasing rules.
    quint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putUint32(bits);
}

void ChannelWriter::putFloat64(double value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    putLittleEndian(m_bytes, bits);
}

void ChannelWriter::alignTo(int alignment)
{
    // With 5 bytes written and an alignment of 8, three zero bytes follow; on a boundary nothing
    // is added.
    const qsizetype mod = m_bytes.size() % alignment;
    if (mod != 0)
        m_bytes.append(alignment - mod, '\0');
}

void ChannelWriter::putSize(quint32 size)
{
    // 254 and 255 are markers, so a size of 254 already needs the longer form: 253 is the single
    // byte 253, 254 becomes 254, 254, 0 and 300 becomes 254, 44, 1.
    if (size < 254) {
        putByte(quint8(size));
    } else if (size <= 0xffff) {
        putByte(254);
        putUint16(quint16(size));
    } else {
        putByte(255);
        putUint32(size);
    }
}

void ChannelReader::fail(const QString &error)
{
    // The text must not be empty: failed() tests nothing else, so an empty one would leave the
    // reader in its good state.
    if (m_error.isEmpty())
        m_error = error;
}

template<typename T>
std::optional<T> ChannelReader::getLittleEndian()
{
    if (failed())
        return std::nullopt;
    // Checked before the bytes are touched; a read that fails leaves the position where it was.
    if (remaining() < qsizetype(sizeof(T))) {
        fail(QStringLiteral("Message ends after %1 bytes.").arg(m_bytes.size()));
        return std::nullopt;
    }
    const T value = qFromLittleEndian<T>(m_bytes.constData() + m_position);
    m_position += sizeof(T);
    return value;
}

std::optional<quint8> ChannelReader::getByte() { return getLittleEndian<quint8>(); }
std::optional<qint32> ChannelReader::getInt32() { return getLittleEndian<qint32>(); }
std::optional<qint64> ChannelReader::getInt64() { return getLittleEndian<qint64>(); }

std::optional<float> ChannelReader::getFloat32()
{
    const auto bits = getLittleEndian<quint32>();
    if (!bits)
        return std::nullopt;
    float value = 0;
    std::memcpy(&value, &*bits, sizeof value);
    return value;
}

std::optional<double> ChannelReader::getFloat64()
{
    const auto bits = getLittleEndian<quint64>();
    if (!bits)
        return std::nullopt;
    double value = 0;
    std::memcpy(&value, &*bits, sizeof value);
    return value;
}

std::optional<QByteArray> ChannelReader::getBytes(qsizetype count)
{
    if (failed())
        return std::nullopt;
    if (remaining() < count) {
        fail(QStringLiteral("Message ends after %1 bytes.").arg(m_bytes.size()));
        return std::nullopt;
    }
    QByteArray bytes = m_bytes.mid(m_position, count);
    m_position += count;
    return bytes;
}

bool ChannelReader::alignTo(int alignment)
{
    // Steps over the padding the writer's alignTo added: at position 2 with an alignment of 8 it
    // skips six bytes. Their content is not checked.
    const qsizetype mod = m_position % alignment;
    return mod == 0 || getBytes(alignment - mod).has_value();
}

std::optional<quint32> ChannelReader::getSize()
{
    const auto first = getByte();
    if (!first)
        return std::nullopt;
    // The longer forms are accepted for small sizes too: 254, 5, 0 reads as 5.
    if (*first < 254)
        return *first;
    if (*first == 254) {
        const auto size = getLittleEndian<quint16>();
        return size ? std::optional<quint32>(*size) : std::nullopt;
    }
    return getLittleEndian<quint32>();
}

QByteArray StandardMessageCodec::encodeMessage(const ChannelValue &message) const
{
    // This holds for a top-level null alone; inside a list or map, or in a direct writeValue call,
    // null is the type byte 0.
    if (message.isNull())
        return QByteArray();
    ChannelWriter writer;
    writeValue(writer, message);
    return writer.bytes();
}

std::optional<ChannelValue> StandardMessageCodec::decodeMessage(const QByteArray &bytes, QString *error) const
{
    if (bytes.isEmpty())
        return ChannelValue();
    ChannelReader reader(bytes);
    std::optional<ChannelValue> value = readValue(reader);
    // The bytes 1, 1 are a complete true and one stray byte, so the message is refused as a whole.
    if (value && reader.hasRemaining())
        reader.fail(QStringLiteral("Message has %1 bytes after its value.").arg(reader.remaining()));
    if (reader.failed()) {
        if (error)
            *error = reader.error();
        return std::nullopt;
    }
    return value;
}

void StandardMessageCodec::writeValue(ChannelWriter &writer, const ChannelValue &value) const
{
    using Kind = ChannelValue::Kind;
    switch (value.kind()) {
    case Kind::Null:
        writer.putByte(Null);
        return;
    case Kind::Bool:
        writer.putByte(*value.toBool() ? True : False);
        return;
    case Kind::Int:
        writer.putByte(Int64);
        writer.putInt64(*value.toInt());
        return;
    case Kind::Real:
        writer.putByte(Float64);
        // The type byte goes before the padding: a double on its own takes 1 + 7 + 8 = 16 bytes.
        writer.alignTo(8);
        writer.putFloat64(*value.toReal());
        return;
    case Kind::Text: {
        const QByteArray utf8 = value.toText()->toUtf8();
        writer.putByte(String);
        writer.putSize(quint32(utf8.size()));
        writer.putBytes(utf8);
        return;
    }
    case Kind::Bytes:
        writer.putByte(Uint8List);
        writer.putSize(quint32(value.bytes()->size()));
        writer.putBytes(*value.bytes());
        return;
    case Kind::Int32List:
        writer.putByte(Int32List);
        writeNumbers(writer, *value.int32List(), 4, &ChannelWriter::putInt32);
        return;
    case Kind::Int64List:
        writer.putByte(Int64List);
        writeNumbers(writer, *value.int64List(), 8, &ChannelWriter::putInt64);
        return;
    case Kind::Float32List:
        writer.putByte(Float32List);
        writeNumbers(writer, *value.float32List(), 4, &ChannelWriter::putFloat32);
        return;
    case Kind::Float64List:
        writer.putByte(Float64List);
        writeNumbers(writer, *value.float64List(), 8, &ChannelWriter::putFloat64);
        return;
    case Kind::List:
        writer.putByte(List);
        writer.putSize(quint32(value.list()->size()));
        for (const ChannelValue &element : *value.list())
            writeValue(writer, element);
        return;
    case Kind::Map:
        writer.putByte(Map);
        writer.putSize(quint32(value.map()->size()));
        for (const auto &[key, entry] : *value.map()) {
            writeValue(writer, key);
            writeValue(writer, entry);
        }
        return;
    case Kind::Message:
        // The fields go out as an ordinary list value with its own List byte and size, so an
        // override that meets this type byte can fetch them with one readValue call.
        writer.putByte(value.message()->typeByte());
        writeValue(writer, ChannelValue(value.message()->fields()));
        return;
    }
}

std::optional<ChannelValue> StandardMessageCodec::readValue(ChannelReader &reader) const
{
    const auto type = reader.getByte();
    if (!type)
        return std::nullopt;
    return readValueOfType(*type, reader);
}

// Returning none has to go along with a failure recorded in the reader, in overrides too. The list
// loop below stops at a none but drops the partial list only if the reader has failed, and
// decodeMessage takes its error text from there.
std::optional<ChannelValue> StandardMessageCodec::readValueOfType(quint8 type, ChannelReader &reader) const
{
    switch (type) {
    case Null: return ChannelValue();
    case True: return ChannelValue(true);
    case False: return ChannelValue(false);
    case Int32: {
        // Widened to 64 bits, so writing the value again gives an Int64: five bytes become nine.
        const auto value = reader.getInt32();
        return value ? std::optional(ChannelValue(qint64(*value))) : std::nullopt;
    }
    case Int64: {
        const auto value = reader.getInt64();
        return value ? std::optional(ChannelValue(*value)) : std::nullopt;
    }
    case Float64: {
        if (!reader.alignTo(8))
            return std::nullopt;
        const auto value = reader.getFloat64();
        return value ? std::optional(ChannelValue(*value)) : std::nullopt;
    }
    // Text and raw bytes share one layout and differ only in the last step. Invalid UTF-8 does not
    // fail; fromUtf8 puts replacement characters in its place.
    case String:
    case Uint8List: {
        const auto size = reader.getSize();
        const auto bytes = size ? reader.getBytes(*size) : std::nullopt;
        if (!bytes)
            return std::nullopt;
        if (type == Uint8List)
            return ChannelValue(*bytes);
        return ChannelValue(QString::fromUtf8(*bytes));
    }
    case Int32List: return readNumbers(reader, 4, &ChannelReader::getInt32);
    case Int64List: return readNumbers(reader, 8, &ChannelReader::getInt64);
    case Float32List: return readNumbers(reader, 4, &ChannelReader::getFloat32);
    case Float64List: return readNumbers(reader, 8, &ChannelReader::getFloat64);
    case List:
    case Map: {
        const auto size = reader.getSize();
        if (!size)
            return std::nullopt;
        // Every value takes at least one byte: a size beyond the rest is a lie.
        if (qsizetype(*size) > reader.remaining()) {
            reader.fail(QStringLiteral("Message ends inside a %1 of %2 entries.")
                            .arg(type == List ? QStringLiteral("list") : QStringLiteral("map"))
                            .arg(*size));
            return std::nullopt;
        }
        // Tested before this level is counted, so 64 nested containers are read and the 65th is
        // refused. This bounds the recursion through readValue, and with it the stack.
        if (reader.depth >= kMaxDepth) {
            reader.fail(QStringLiteral("Message nests deeper than %1 levels.").arg(kMaxDepth));
            return std::nullopt;
        }
        ++reader.depth;
        ChannelList list;
        ChannelMap map;
        // A failed entry breaks out instead of returning, so that the depth is lowered again after
        // the loop; what was read so far is then dropped.
        for (quint32 i = 0; i < *size && !reader.failed(); ++i) {
            std::optional<ChannelValue> first = readValue(reader);
            if (!first)
                break;
            if (type == List) {
                list.append(std::move(*first));
                continue;
            }
            std::optional<ChannelValue> second = readValue(reader);
            if (!second)
                break;
            map.append({std::move(*first), std::move(*second)});
        }
        --reader.depth;
        if (reader.failed())
            return std::nullopt;
        return type == List ? ChannelValue(std::move(list)) : ChannelValue(std::move(map));
    }
    default:
        reader.fail(QStringLiteral("Message has an unknown type byte %1.").arg(type));
        return std::nullopt;
    }
}

} // namespace lv
