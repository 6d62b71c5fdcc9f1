#pragma once

#include "channel_value.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace lv {

// Little-endian bytes with alignment counted from the start of the message.
class ChannelWriter
{
public:
    void putByte(quint8 value) { m_bytes.append(char(value)); }
    void putUint16(quint16 value);
    void putUint32(quint32 value);
    void putInt32(qint32 value);
    void putInt64(qint64 value);
    void putFloat32(float value);
    void putFloat64(double value);
    void putBytes(const QByteArray &bytes) { m_bytes.append(bytes); }
    void alignTo(int alignment);
    // Below 254 one byte; up to 0xffff the byte 254 and two bytes; else 255 and four.
    void putSize(quint32 size);

    const QByteArray &bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// Reads what ChannelWriter writes; the first failure sticks and every later read fails.
class ChannelReader
{
public:
    explicit ChannelReader(const QByteArray &bytes) : m_bytes(bytes) { }

    std::optional<quint8> getByte();
    std::optional<qint32> getInt32();
    std::optional<qint64> getInt64();
    std::optional<float> getFloat32();
    std::optional<double> getFloat64();
    std::optional<QByteArray> getBytes(qsizetype count);
    bool alignTo(int alignment);
    std::optional<quint32> getSize();

    bool hasRemaining() const { return m_position < m_bytes.size(); }
    qsizetype remaining() const { return m_bytes.size() - m_position; }
    bool failed() const { return !m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    // Records the first failure.
    void fail(const QString &error);

    int depth = 0; // of nested lists and maps being read

private:
    template<typename T>
    std::optional<T> getLittleEndian();

    const QByteArray &m_bytes;
    qsizetype m_position = 0;
    QString m_error;
};

// The platform channel's standard message codec: each value is a type byte and
// its encoding. Integers are always written as 64-bit (type 4). A codec with
// types of its own reads them by overriding readValueOfType; writing a
// ChannelMessage is its type byte and its fields as one list.
class StandardMessageCodec
{
public:
    virtual ~StandardMessageCodec() = default;

    // None is no message at all (empty bytes).
    QByteArray encodeMessage(const ChannelValue &message) const;
    // Empty bytes are none. Malformed bytes give none and the error text.
    std::optional<ChannelValue> decodeMessage(const QByteArray &bytes, QString *error = nullptr) const;

    void writeValue(ChannelWriter &writer, const ChannelValue &value) const;
    std::optional<ChannelValue> readValue(ChannelReader &reader) const;

    enum Type : quint8 {
        Null = 0, True = 1, False = 2, Int32 = 3, Int64 = 4, LargeInt = 5, Float64 = 6, String = 7,
        Uint8List = 8, Int32List = 9, Int64List = 10, Float64List = 11, List = 12, Map = 13, Float32List = 14,
    };

protected:
    virtual std::optional<ChannelValue> readValueOfType(quint8 type, ChannelReader &reader) const;
};

} // namespace lv
