#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <memory>
#include <utility>
#include <variant>

namespace lv {

class OrderedJsonObject;

// A JSON value that keeps its object members in insertion order. QJsonObject sorts
// its keys, which would change bytes that are signed, digested or stored.
class OrderedJson
{
public:
    OrderedJson() = default; // null
    OrderedJson(std::nullptr_t) { }
    OrderedJson(bool b) : m_value(b) { }
    OrderedJson(int i) : m_value(qint64(i)) { }
    OrderedJson(qint64 i) : m_value(i) { }
    OrderedJson(double d) : m_value(d) { }
    OrderedJson(const QString &s) : m_value(s) { }
    OrderedJson(const char *s) : m_value(QString::fromUtf8(s)) { }
    OrderedJson(const QList<OrderedJson> &array);
    OrderedJson(const OrderedJsonObject &object);

    // Objects read from a QJsonValue take its (sorted) member order.
    static OrderedJson fromQJson(const QJsonValue &value);

    bool isNull() const { return std::holds_alternative<std::monostate>(m_value); }
    bool isObject() const;
    const OrderedJsonObject *object() const;
    QJsonValue toQJson() const;
    void writeTo(QByteArray &out) const;
    QByteArray toJson() const;

    bool operator==(const OrderedJson &other) const;

private:
    using Array = std::shared_ptr<const QList<OrderedJson>>;
    using Object = std::shared_ptr<const OrderedJsonObject>;
    std::variant<std::monostate, bool, qint64, double, QString, Array, Object> m_value;
};

class OrderedJsonObject
{
public:
    OrderedJsonObject() = default;
    OrderedJsonObject(std::initializer_list<std::pair<QString, OrderedJson>> members);

    // An existing member keeps its place and takes the new value; a new one is appended.
    void insert(const QString &key, const OrderedJson &value);
    bool contains(const QString &key) const;
    OrderedJson value(const QString &key) const;
    qsizetype size() const { return m_members.size(); }
    bool isEmpty() const { return m_members.isEmpty(); }
    const QList<std::pair<QString, OrderedJson>> &members() const { return m_members; }

    QJsonObject toQJson() const;
    static OrderedJsonObject fromQJson(const QJsonObject &object);
    // Compact UTF-8 JSON text, members in insertion order.
    QByteArray toJson() const;
    void writeTo(QByteArray &out) const;

    bool operator==(const OrderedJsonObject &other) const { return m_members == other.m_members; }

private:
    QList<std::pair<QString, OrderedJson>> m_members;
};

} // namespace lv
