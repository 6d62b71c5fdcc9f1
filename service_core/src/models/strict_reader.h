#pragma once

#include "api/parse_error.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace lv {

// The members of an enumeration with their wire texts, in declaration order.
template<typename E>
struct EnumTable
{
    QList<std::pair<E, QString>> members;

    std::optional<E> find(const QString &wire) const
    {
        for (const auto &[member, text] : members)
            if (text == wire)
                return member;
        return std::nullopt;
    }
    QString wireList() const
    {
        QStringList texts;
        for (const auto &member : members)
            texts << member.second;
        return texts.join(QStringLiteral(", "));
    }
    QString wireOf(E value) const
    {
        for (const auto &[member, text] : members)
            if (member == value)
                return text;
        return {};
    }
};

// Strict reading of one model's JSON object: each call converts one key, in the
// order the model's reader asks for them; the first failing conversion throws a
// ParseError naming the innermost model and key. An absent key reads like null.
class StrictReader
{
public:
    StrictReader(const QJsonObject &object, const char *model) : m_object(object), m_model(model) { }

    // The four-line error of a failed read.
    [[noreturn]] static void fail(const char *model, const QString &key, const QString &description);
    [[noreturn]] void fail(const char *key, const QString &description) const;
    static QString typeName(const QJsonValue &value);

    QJsonValue value(const char *key) const { return m_object.value(QLatin1String(key)); }
    bool isNothing(const char *key) const
    {
        const QJsonValue v = value(key);
        return v.isNull() || v.isUndefined();
    }

    // Required: absent or null fails.
    qint64 integer(const char *key) const;
    double real(const char *key) const;
    QString text(const char *key) const;
    bool boolean(const char *key) const;

    // Optional: absent or null gives none.
    std::optional<qint64> optInteger(const char *key) const;
    std::optional<double> optReal(const char *key) const;
    std::optional<QString> optText(const char *key) const;
    std::optional<bool> optBoolean(const char *key) const;
    // ISO-8601 date-time texts; a text that does not parse fails like a wrong type.
    QDateTime dateTime(const char *key) const;
    std::optional<QDateTime> optDateTime(const char *key) const;

    // Defaulted: absent or null gives the fallback.
    qint64 integer(const char *key, qint64 fallback) const { return optInteger(key).value_or(fallback); }
    double real(const char *key, double fallback) const { return optReal(key).value_or(fallback); }
    QString text(const char *key, const QString &fallback) const { return optText(key).value_or(fallback); }
    bool boolean(const char *key, bool fallback) const { return optBoolean(key).value_or(fallback); }

    // Nested models, read by M::fromJson(const QJsonObject &).
    template<typename M>
    M object(const char *key) const
    {
        return M::fromJson(objectValue(key));
    }
    template<typename M>
    std::optional<M> optObject(const char *key) const
    {
        if (isNothing(key))
            return std::nullopt;
        return M::fromJson(objectValue(key));
    }
    // Absent or null gives the model with its defaults.
    template<typename M>
    M objectOr(const char *key) const
    {
        return isNothing(key) ? M{} : M::fromJson(objectValue(key));
    }

    // Arrays whose every element converts; a null element fails too.
    template<typename M>
    QList<M> objects(const char *key) const
    {
        return mapArray<M>(requiredArray(key), key, [this, key](const QJsonValue &e) {
            if (!e.isObject())
                fail(key, expected("an object", e));
            return M::fromJson(e.toObject());
        });
    }
    template<typename M>
    QList<M> objectsOr(const char *key) const
    {
        return isNothing(key) ? QList<M>{} : objects<M>(key);
    }
    QList<qint64> integers(const char *key) const;
    QList<qint64> integersOr(const char *key) const { return isNothing(key) ? QList<qint64>{} : integers(key); }
    QStringList texts(const char *key) const;
    QStringList textsOr(const char *key) const { return isNothing(key) ? QStringList{} : texts(key); }

    // Enumerations. Required: absent, null or another value fails with the two
    // enumeration messages. Defaulted: absent and other values give the fallbacks.
    template<typename E>
    E enumeration(const char *key, const EnumTable<E> &table) const
    {
        const QJsonValue v = value(key);
        if (v.isNull() || v.isUndefined())
            fail(key, missingEnumMessage(table.wireList()));
        if (const auto member = v.isString() ? table.find(v.toString()) : std::nullopt)
            return *member;
        fail(key, unknownEnumMessage(display(v), table.wireList()));
    }
    template<typename E>
    E enumeration(const char *key, const EnumTable<E> &table, E absent, E other) const
    {
        const QJsonValue v = value(key);
        if (v.isNull() || v.isUndefined())
            return absent;
        return (v.isString() ? table.find(v.toString()) : std::nullopt).value_or(other);
    }
    template<typename E>
    std::optional<E> optEnumeration(const char *key, const EnumTable<E> &table, E other) const
    {
        if (isNothing(key))
            return std::nullopt;
        return enumeration(key, table, other, other);
    }
    // An array of members: another value gives `other`, a null element fails.
    template<typename E>
    QList<E> enumerations(const char *key, const EnumTable<E> &table, E other) const
    {
        if (isNothing(key))
            return {};
        return mapArray<E>(requiredArray(key), key, [this, key, &table, other](const QJsonValue &e) {
            if (e.isNull())
                fail(key, missingEnumMessage(table.wireList()));
            return (e.isString() ? table.find(e.toString()) : std::nullopt).value_or(other);
        });
    }

    static QString missingEnumMessage(const QString &wireList);
    static QString unknownEnumMessage(const QString &value, const QString &wireList);

private:
    static QString expected(const char *what, const QJsonValue &got);
    static QString display(const QJsonValue &value);
    QJsonObject objectValue(const char *key) const;
    QJsonArray requiredArray(const char *key) const;

    template<typename T, typename Convert>
    static QList<T> mapArray(const QJsonArray &array, const char *, Convert convert)
    {
        QList<T> out;
        out.reserve(array.size());
        for (const QJsonValue &element : array)
            out.append(convert(element));
        return out;
    }

    const QJsonObject &m_object;
    const char *m_model;
};

// The data of an answer must be an object for a model's reader.
QJsonObject requireObject(const QJsonValue &data, const char *model);

// The whole part (toward zero) of a finite JSON number. An integer written without
// a fraction keeps all its digits; values beyond the 64-bit range saturate.
qint64 truncatedInteger(const QJsonValue &number);

} // namespace lv
