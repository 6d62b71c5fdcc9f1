/*
 * Gives message classes their shared equality, hash and text form, and reads decoded fields back
 * by position with type checks. The first three work from what a subclass returns for its type
 * byte, class name, field names and fields, and recurse into nested values and messages. The
 * reader's typed getters go through field(), which keeps the first error and makes later reads
 * return defaults, so a caller reads its fields and then checks ok() before using them.
 */
#include "channel_message.h"

#include <QHashFunctions>

#include <cmath>

namespace lv {

namespace {

QString realText(double value)
{
    // Handled before the formatting below: nan and inf hold neither a point nor an e and would
    // gain a ".0".
    if (std::isnan(value))
        return QStringLiteral("NaN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // Keeps a whole real apart from an integer in the text: 3.0 formats as 3 and becomes 3.0,
    // while 0.5 and 1e+20 stay as they are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QLatin1String(".0");
    return text;
}

template<typename T>
QString numbersText(const QList<T> &values, QString (*element)(T))
{
    QStringList parts;
    for (const T &value : values)
        parts << element(value);
    return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
}

QString int32Text(qint32 value) { return QString::number(value); }
QString int64Text(qint64 value) { return QString::number(value); }
// The text is that of the widened double, so 0.1f reads 0.10000000149011612.
QString floatText(float value) { return realText(double(value)); }
QString doubleText(double value) { return realText(value); }

} // namespace

bool ChannelMessage::sameAs(const ChannelMessage &other) const
{
    return typeByte() == other.typeByte() && fields() == other.fields();
}

size_t ChannelMessage::hash() const
{
    // Equality compares type bytes while the hash starts from the class name, so classes that
    // share a type byte must share a name for equal messages to hash alike.
    size_t hash = ::qHash(className());
    for (const ChannelValue &field : fields())
        hash = hash * 31 + qHash(field);
    return hash;
}

QString ChannelMessage::toString() const
{
    const QStringList names = fieldNames();
    const ChannelList values = fields();
    QStringList parts;
    // Stops at the shorter list: a name without a value, or a value without a name, is left out.
    for (qsizetype i = 0; i < names.size() && i < values.size(); ++i)
        parts << names.at(i) + QLatin1String(": ") + channelValueText(values.at(i));
    return className() + QLatin1Char('(') + parts.join(QLatin1String(", ")) + QLatin1Char(')');
}

QString channelValueText(const ChannelValue &value)
{
    using Kind = ChannelValue::Kind;
    switch (value.kind()) {
    case Kind::Null: return QStringLiteral("null");
    case Kind::Bool: return *value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::Int: return QString::number(*value.toInt());
    case Kind::Real: return realText(*value.toReal());
    case Kind::Text: return *value.toText();
    case Kind::Bytes: {
        QList<qint32> bytes;
        // The step through quint8 makes byte 0xFF print as 255, not as -1 where char is signed.
        for (const char byte : *value.bytes())
            bytes << qint32(quint8(byte));
        return numbersText(bytes, &int32Text);
    }
    case Kind::Int32List: return numbersText(*value.int32List(), &int32Text);
    case Kind::Int64List: return numbersText(*value.int64List(), &int64Text);
    case Kind::Float32List: return numbersText(*value.float32List(), &floatText);
    case Kind::Float64List: return numbersText(*value.float64List(), &doubleText);
    case Kind::List: {
        QStringList parts;
        for (const ChannelValue &element : *value.list())
            parts << channelValueText(element);
        return QLatin1Char('[') + parts.join(QLatin1String(", ")) + QLatin1Char(']');
    }
    case Kind::Map: {
        QStringList parts;
        for (const auto &[key, entry] : *value.map())
            parts << channelValueText(key) + QLatin1String(": ") + channelValueText(entry);
        return QLatin1Char('{') + parts.join(QLatin1String(", ")) + QLatin1Char('}');
    }
    case Kind::Message: return value.message()->toString();
    }
    return QString();
}

// The result points into the caller's list, which the reader holds only by reference, so that list
// must outlive it.
const ChannelValue *ChannelFieldReader::field(int index, ChannelValue::Kind kind, bool optional)
{
    if (!m_error.isEmpty())
        return nullptr;
    // A list that ends early counts as having null fields there: index 2 of a two-field list is
    // absent, so an optional read gives nothing and a required one fails with "got none".
    const bool absent = index >= m_fields.size() || m_fields.at(index).isNull();
    if (absent && optional)
        return nullptr;
    const ChannelValue::Kind got = absent ? ChannelValue::Kind::Null : m_fields.at(index).kind();
    if (got != kind) {
        // An optional field that is present with the wrong kind ends here too. value() yields an
        // empty name when the index has none.
        m_error = QStringLiteral("%1.%2: expected %3, got %4.")
                      .arg(m_className, m_names.value(index), ChannelValue::kindName(kind),
                           ChannelValue::kindName(got));
        return nullptr;
    }
    return &m_fields.at(index);
}

QString ChannelFieldReader::text(int index)
{
    const ChannelValue *value = field(index, ChannelValue::Kind::Text, false);
    return value ? *value->toText() : QString();
}

// No value means either an absent field or a failed read; ok() tells the two apart.
std::optional<QString> ChannelFieldReader::optionalText(int index)
{
    const ChannelValue *value = field(index, ChannelValue::Kind::Text, true);
    return value ? value->toText() : std::nullopt;
}

qint64 ChannelFieldReader::integer(int index)
{
    const ChannelValue *value = field(index, ChannelValue::Kind::Int, false);
    return value ? *value->toInt() : 0;
}

std::optional<qint64> ChannelFieldReader::optionalInteger(int index)
{
    const ChannelValue *value = field(index, ChannelValue::Kind::Int, true);
    return value ? value->toInt() : std::nullopt;
}

bool ChannelFieldReader::flag(int index)
{
    const ChannelValue *value = field(index, ChannelValue::Kind::Bool, false);
    return value && *value->toBool();
}

double ChannelFieldReader::real(int index)
{
    const ChannelValue *value = field(index, ChannelValue::Kind::Real, false);
    return value ? *value->toReal() : 0.0;
}

} // namespace lv
