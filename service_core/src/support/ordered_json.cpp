/*
 * Builds, converts and serialises JSON values whose object members stay in insertion order. A
 * value is a variant; arrays and objects sit behind shared pointers to const data, so copies share
 * their contents cheaply. Writing is recursive: a value writes scalars and arrays itself and hands
 * objects to OrderedJsonObject, which calls back for each member, all appending to one buffer. A
 * round trip through QJsonObject gives up the insertion order.
 */
#include "support/ordered_json.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <cmath>

namespace lv {

namespace {

// Escapes byte by byte. Each byte of a multi-byte UTF-8 sequence is 0x80 or higher, so it matches
// no case and is copied as it is.
void writeString(QByteArray &out, const QString &s)
{
    out += '"';
    const QByteArray utf8 = s.toUtf8();
    for (const char c : utf8) {
        // Plain char may be signed; without the cast, bytes from 0x80 up would be negative and be
        // escaped as control characters.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (u < 0x20) {
                out += "\\u00";
                out += QByteArray::number(u, 16).rightJustified(2, '0');
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

void writeDouble(QByteArray &out, double d)
{
    // JSON has no NaN or infinity; like QJsonDocument, write null for them.
    if (!std::isfinite(d)) {
        out += "null";
        return;
    }
    // The shortest text that reads back as the same double, so 0.1 stays 0.1. A whole 2.0 is
    // written as 2, like the integer.
    out += QByteArray::number(d, 'g', QLocale::FloatingPointShortest);
}

} // namespace

// Copies the list once into shared const storage, so later changes to the caller's list do not
// reach this value.
OrderedJson::OrderedJson(const QList<OrderedJson> &array)
    : m_value(std::make_shared<const QList<OrderedJson>>(array))
{
}

OrderedJson::OrderedJson(const OrderedJsonObject &object)
    : m_value(std::make_shared<const OrderedJsonObject>(object))
{
}

OrderedJson OrderedJson::fromQJson(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool: return value.toBool();
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers below 2^53 become integers and are written with all their digits instead
        // of possibly an exponent. From 2^53 on a double no longer holds every integer, so larger
        // values stay doubles.
        if (std::trunc(d) == d && std::fabs(d) < 9007199254740992.0)
            return qint64(d);
        return d;
    }
    case QJsonValue::String: return value.toString();
    case QJsonValue::Array: {
        QList<OrderedJson> items;
        for (const QJsonValue &item : value.toArray())
            items.append(fromQJson(item));
        return items;
    }
    case QJsonValue::Object: return OrderedJsonObject::fromQJson(value.toObject());
    // Null and undefined both end up as null.
    default: return {};
    }
}

bool OrderedJson::isObject() const
{
    return std::holds_alternative<Object>(m_value);
}

// Returns null for anything but an object. The pointer is borrowed and lasts only while some value
// still shares that object.
const OrderedJsonObject *OrderedJson::object() const
{
    const auto *o = std::get_if<Object>(&m_value);
    return o ? o->get() : nullptr;
}

QJsonValue OrderedJson::toQJson() const
{
    return std::visit(
        [](const auto &v) -> QJsonValue {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return QJsonValue::Null;
            } else if constexpr (std::is_same_v<T, Array>) {
                QJsonArray a;
                for (const OrderedJson &item : *v)
                    a.append(item.toQJson());
                return a;
            } else if constexpr (std::is_same_v<T, Object>) {
                return v->toQJson();
            } else {
                return QJsonValue(v);
            }
        },
        m_value);
}

void OrderedJson::writeTo(QByteArray &out) const
{
    std::visit(
        [&out](const auto &v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                out += "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                out += v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, qint64>) {
                out += QByteArray::number(v);
            } else if constexpr (std::is_same_v<T, double>) {
                writeDouble(out, v);
            } else if constexpr (std::is_same_v<T, QString>) {
                writeString(out, v);
            } else if constexpr (std::is_same_v<T, Array>) {
                out += '[';
                bool first = true;
                for (const OrderedJson &item : *v) {
                    if (!first)
                        out += ',';
                    first = false;
                    item.writeTo(out);
                }
                out += ']';
            } else {
                v->writeTo(out);
            }
        },
        m_value);
}

QByteArray OrderedJson::toJson() const
{
    QByteArray out;
    writeTo(out);
    return out;
}

bool OrderedJson::operator==(const OrderedJson &other) const
{
    // The stored kinds must match, so integer 1 and double 1.0 are unequal although both are
    // written as 1.
    if (m_value.index() != other.m_value.index())
        return false;
    // Arrays and objects are compared by content; the variant's own comparison would only compare
    // the shared pointers.
    if (const auto *a = std::get_if<Array>(&m_value))
        return **a == **std::get_if<Array>(&other.m_value);
    if (const auto *o = std::get_if<Object>(&m_value))
        return **o == **std::get_if<Object>(&other.m_value);
    return m_value == other.m_value;
}

OrderedJsonObject::OrderedJsonObject(std::initializer_list<std::pair<QString, OrderedJson>> members)
{
    // Going through insert keeps keys unique: a repeated key keeps its first place and takes its
    // last value.
    for (const auto &[key, value] : members)
        insert(key, value);
}

void OrderedJsonObject::insert(const QString &key, const OrderedJson &value)
{
    // A linear search, so building an object of n members takes on the order of n² key
    // comparisons.
    for (auto &member : m_members) {
        if (member.first == key) {
            member.second = value;
            return;
        }
    }
    m_members.append({key, value});
}

bool OrderedJsonObject::contains(const QString &key) const
{
    for (const auto &member : m_members)
        if (member.first == key)
            return true;
    return false;
}

// An absent key gives null, just like a stored null; contains tells the two apart.
OrderedJson OrderedJsonObject::value(const QString &key) const
{
    for (const auto &member : m_members)
        if (member.first == key)
            return member.second;
    return {};
}

QJsonObject OrderedJsonObject::toQJson() const
{
    QJsonObject o;
    for (const auto &[key, value] : m_members)
        o.insert(key, value.toQJson());
    return o;
}

OrderedJsonObject OrderedJsonObject::fromQJson(const QJsonObject &object)
{
    OrderedJsonObject o;
    // Appended directly, since the keys of a QJsonObject are already unique and need no search.
    for (auto it = object.begin(); it != object.end(); ++it)
        o.m_members.append({it.key(), OrderedJson::fromQJson(it.value())});
    return o;
}

void OrderedJsonObject::writeTo(QByteArray &out) const
{
    out += '{';
    bool first = true;
    for (const auto &[key, value] : m_members) {
        if (!first)
            out += ',';
        first = false;
        writeString(out, key);
        out += ':';
        value.writeTo(out);
    }
    out += '}';
}

QByteArray OrderedJsonObject::toJson() const
{
    QByteArray out;
    writeTo(out);
    return out;
}

} // namespace lv
