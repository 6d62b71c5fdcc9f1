/*
 * Implements typed access, deep equality and a matching hash for channel values. Everything
 * branches on kind(), which is the variant's index cast to Kind, so the enum and the variant's
 * alternatives must keep the same order. Once the kind is known, the matching accessor is
 * dereferenced without a further check. Equality and hash must change together: whatever compares
 * equal here, such as two not-a-number reals, both zeros or reordered maps, has to hash the same.
 */
#include "channel_value.h"
#include "channel_message.h"

#include <QHashFunctions>

#include <cmath>
#include <cstring>

namespace lv {

namespace {

// Plain == makes a not-a-number real differ from itself, so a value holding one could not be found
// again as a hash key.
bool sameReal(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

template<typename T>
bool sameReals(const QList<T> &a, const QList<T> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameReal(double(a.at(i)), double(b.at(i))))
            return false;
    }
    return true;
}

// Same entries whatever their order.
bool sameMaps(const ChannelMap &a, const ChannelMap &b)
{
    // With the sizes equal, looking up the entries of one side in the other is enough when keys do
    // not repeat.
    if (a.size() != b.size())
        return false;
    for (const auto &[key, value] : a) {
        // Keys are matched by deep equality with a linear scan, so any value can be a key, at a
        // cost that grows with the product of the sizes.
        const auto found = std::find_if(b.cbegin(), b.cend(), [&key](const auto &entry) { return entry.first == key; });
        // The search result is tested first, so a missing key differs from a key whose value is
        // null.
        if (found == b.cend() || !(found->second == value))
            return false;
    }
    return true;
}

size_t combine(size_t hash, size_t next)
{
    return hash * 31 + next;
}

template<typename T>
size_t sequenceHash(const QList<T> &values, size_t (*element)(const T &))
{
    // The nonzero start keeps length visible when elements hash to 0: an empty list gives 17, a
    // list of one null 17 * 31 + 0 = 527, and one of two nulls 16337.
    size_t hash = 17;
    for (const T &value : values)
        hash = combine(hash, element(value));
    return hash;
}

// Declared ahead because the two functions call each other: deepHash hands valueHashOf to
// sequenceHash for the elements of a list.
size_t deepHash(const ChannelValue &value);

size_t valueHashOf(const ChannelValue &value)
{
    return deepHash(value);
}

size_t floatHash(const float &value)
{
    return realHash(double(value));
}

size_t doubleHash(const double &value)
{
    return realHash(value);
}

size_t int32Hash(const qint32 &value)
{
    return ::qHash(qint64(value));
}

size_t int64Hash(const qint64 &value)
{
    return ::qHash(value);
}

size_t deepHash(const ChannelValue &value)
{
    using Kind = ChannelValue::Kind;
    switch (value.kind()) {
    case Kind::Null: return 0;
    case Kind::Bool: return *value.toBool() ? 1231 : 1237;
    case Kind::Int: return ::qHash(*value.toInt());
    case Kind::Real: return realHash(*value.toReal());
    case Kind::Text: return ::qHash(*value.toText());
    case Kind::Bytes: return ::qHash(*value.bytes());
    case Kind::Int32List: return sequenceHash(*value.int32List(), &int32Hash);
    case Kind::Int64List: return sequenceHash(*value.int64List(), &int64Hash);
    case Kind::Float32List: return sequenceHash(*value.float32List(), &floatHash);
    case Kind::Float64List: return sequenceHash(*value.float64List(), &doubleHash);
    case Kind::List: return sequenceHash(*value.list(), &valueHashOf);
    case Kind::Map: {
        size_t hash = 0;
        // Adding makes the order of entries irrelevant, as equality requires, and the factor 31
        // tells key from value: null to true gives 0 ^ 1231 = 1231, true to null gives 38161 ^ 0 =
        // 38161.
        for (const auto &[key, entry] : *value.map())
            hash += (deepHash(key) * 31) ^ deepHash(entry);
        return hash;
    }
    case Kind::Message: return value.message()->hash();
    }
    return 0;
}

} // namespace

// A value cannot contain itself directly, so lists and maps sit behind a shared pointer; copies of
// the value share one constant list instead of duplicating it.
ChannelValue::ChannelValue(ChannelList list) : m_value(std::make_shared<const ChannelList>(std::move(list))) { }

ChannelValue::ChannelValue(ChannelMap map) : m_value(std::make_shared<const ChannelMap>(std::move(map))) { }

std::optional<bool> ChannelValue::toBool() const
{
    const bool *value = std::get_if<bool>(&m_value);
    return value ? std::optional(*value) : std::nullopt;
}

std::optional<qint64> ChannelValue::toInt() const
{
    const qint64 *value = std::get_if<qint64>(&m_value);
    return value ? std::optional(*value) : std::nullopt;
}

std::optional<double> ChannelValue::toReal() const
{
    const double *value = std::get_if<double>(&m_value);
    return value ? std::optional(*value) : std::nullopt;
}

std::optional<QString> ChannelValue::toText() const
{
    const QString *value = std::get_if<QString>(&m_value);
    return value ? std::optional(*value) : std::nullopt;
}

// Null for any other kind. The pointer stays valid only while some value still shares the list.
const ChannelList *ChannelValue::list() const
{
    const auto *value = std::get_if<std::shared_ptr<const ChannelList>>(&m_value);
    return value ? value->get() : nullptr;
}

const ChannelMap *ChannelValue::map() const
{
    const auto *value = std::get_if<std::shared_ptr<const ChannelMap>>(&m_value);
    return value ? value->get() : nullptr;
}

const ChannelMessage *ChannelValue::message() const
{
    const auto *value = std::get_if<std::shared_ptr<const ChannelMessage>>(&m_value);
    return value ? value->get() : nullptr;
}

QString ChannelValue::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Null: return QStringLiteral("none");
    case Kind::Bool: return QStringLiteral("bool");
    case Kind::Int: return QStringLiteral("integer");
    case Kind::Real: return QStringLiteral("real");
    case Kind::Text: return QStringLiteral("text");
    case Kind::Bytes: return QStringLiteral("byte list");
    case Kind::Int32List: return QStringLiteral("int32 list");
    case Kind::Int64List: return QStringLiteral("int64 list");
    case Kind::Float32List: return QStringLiteral("float32 list");
    case Kind::Float64List: return QStringLiteral("float64 list");
    case Kind::List: return QStringLiteral("list");
    case Kind::Map: return QStringLiteral("map");
    case Kind::Message: return QStringLiteral("message");
    }
    return QString();
}

bool operator==(const ChannelValue &a, const ChannelValue &b)
{
    using Kind = ChannelValue::Kind;
    // Kinds never mix: integer 1 and real 1.0 are unequal, as are an int32 list and an int64 list
    // of the same numbers.
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case Kind::Real: return sameReal(*a.toReal(), *b.toReal());
    case Kind::Float32List: return sameReals(*a.float32List(), *b.float32List());
    case Kind::Float64List: return sameReals(*a.float64List(), *b.float64List());
    // Compares the lists themselves, element by element through this operator; the default branch
    // would compare the shared pointers, making equal lists held apart unequal. Maps and messages
    // have their own cases for the same reason.
    case Kind::List: return *a.list() == *b.list();
    case Kind::Map: return sameMaps(*a.map(), *b.map());
    case Kind::Message: return a.message()->sameAs(*b.message());
    default: return a.m_value == b.m_value;
    }
}

size_t realHash(double value)
{
    // Not-a-number reals can differ in their bits, so all get one constant, cut to the width of
    // size_t.
    if (std::isnan(value))
        return 0x7ff8000000000000ULL & std::numeric_limits<size_t>::max();
    // 0.0 and -0.0 compare equal but differ in the sign bit, so hashing the bits would separate
    // them.
    if (value == 0.0)
        return 0;
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return ::qHash(bits);
}

size_t qHash(const ChannelValue &value, size_t seed)
{
    return deepHash(value) ^ seed;
}

} // namespace lv
