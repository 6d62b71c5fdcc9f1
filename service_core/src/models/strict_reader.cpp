/*
 * Converts single values of a JSON object to C++ types without coercing one JSON type into
 * another, and reports a mismatch as a ParseError. The optional readers hold the type checks; the
 * required ones call them and fail when nothing comes back. Arrays are converted element by
 * element, and one bad element fails the whole list. Integers pass through truncatedInteger, which
 * keeps large values exact. A reader refers to the object and model name it was given, so both
 * must outlive it.
 */
#include "models/strict_reader.h"

#include "support/iso_date_time.h"

#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace lv {

namespace {

// Guards truncatedInteger: NaN would slip past its range checks and reach a cast to qint64, which
// is undefined for it.
bool isFiniteNumber(double d)
{
    return std::isfinite(d);
}

} // namespace

void StrictReader::fail(const char *model, const QString &key, const QString &description)
{
    // One arg() call with all three texts fills the places in a single pass, so a "%1" inside a
    // key or a quoted value is not replaced in turn.
    throw ParseError(QStringLiteral("ModelReadError\nCould not create `%1`.\nThere is a problem with \"%2\".\n%3")
                         .arg(QString::fromLatin1(model), key, description));
}

void StrictReader::fail(const char *key, const QString &description) const
{
    fail(m_model, QString::fromLatin1(key), description);
}

QString StrictReader::typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Null: return QStringLiteral("null");
    case QJsonValue::Bool: return QStringLiteral("a boolean");
    case QJsonValue::Double: return QStringLiteral("a number");
    case QJsonValue::String: return QStringLiteral("a string");
    case QJsonValue::Array: return QStringLiteral("an array");
    case QJsonValue::Object: return QStringLiteral("an object");
    // An absent key arrives as Undefined and lands here, so messages tell "got nothing" from "got
    // null".
    default: return QStringLiteral("nothing");
    }
}

QString StrictReader::expected(const char *what, const QJsonValue &got)
{
    return QStringLiteral("Expected %1, got %2.").arg(QString::fromLatin1(what), typeName(got));
}

// Renders a rejected enumeration value for the error text. The caller has already handled null and
// absent values, so what reaches the last line is an object.
QString StrictReader::display(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble())
        return QString::number(value.toDouble());
    if (value.isBool())
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

QString StrictReader::missingEnumMessage(const QString &wireList)
{
    return QStringLiteral("A value must be provided. Supported values: ") + wireList;
}

QString StrictReader::unknownEnumMessage(const QString &value, const QString &wireList)
{
    return QStringLiteral("`%1` is not one of the supported values: %2").arg(value, wireList);
}

// The text "5" is not converted but fails; the number 5.8 is accepted and gives 5.
std::optional<qint64> StrictReader::optInteger(const char *key) const
{
    const QJsonValue v = value(key);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isDouble() || !isFiniteNumber(v.toDouble()))
        fail(key, expected("an integer", v));
    return truncatedInteger(v);
}

std::optional<double> StrictReader::optReal(const char *key) const
{
    const QJsonValue v = value(key);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isDouble())
        fail(key, expected("a number", v));
    return v.toDouble();
}

std::optional<QString> StrictReader::optText(const char *key) const
{
    const QJsonValue v = value(key);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isString())
        fail(key, expected("a string", v));
    return v.toString();
}

std::optional<bool> StrictReader::optBoolean(const char *key) const
{
    const QJsonValue v = value(key);
    if (v.isNull() || v.isUndefined())
        return std::nullopt;
    if (!v.isBool())
        fail(key, expected("a boolean", v));
    return v.toBool();
}

// Reading through optText makes a number fail as "Expected a string", while a text that does not
// parse is quoted in the error.
std::optional<QDateTime> StrictReader::optDateTime(const char *key) const
{
    const std::optional<QString> text = optText(key);
    if (!text)
        return std::nullopt;
    const std::optional<QDateTime> moment = parseIsoDateTime(*text);
    if (!moment)
        fail(key, QStringLiteral("Expected an ISO-8601 date-time, got \"%1\".").arg(*text));
    return *moment;
}

QDateTime StrictReader::dateTime(const char *key) const
{
    if (auto v = optDateTime(key))
        return *v;
    // A wrong type has already thrown inside the optional reader, so the value here is null or
    // absent. No return follows because fail() is declared noreturn; the other required readers
    // rely on the same.
    fail(key, expected("a string", value(key)));
}

qint64 StrictReader::integer(const char *key) const
{
    if (const auto v = optInteger(key))
        return *v;
    fail(key, expected("an integer", value(key)));
}

double StrictReader::real(const char *key) const
{
    if (const auto v = optReal(key))
        return *v;
    fail(key, expected("a number", value(key)));
}

QString StrictReader::text(const char *key) const
{
    if (const auto v = optText(key))
        return *v;
    fail(key, expected("a string", value(key)));
}

bool StrictReader::boolean(const char *key) const
{
    if (const auto v = optBoolean(key))
        return *v;
    fail(key, expected("a boolean", value(key)));
}

// Serves the nested models of object(), optObject() and objectOr(). The error raised here names
// the outer model, while a bad key inside the nested object names the inner one.
QJsonObject StrictReader::objectValue(const char *key) const
{
    const QJsonValue v = value(key);
    if (!v.isObject())
        fail(key, expected("an object", v));
    return v.toObject();
}

QJsonArray StrictReader::requiredArray(const char *key) const
{
    const QJsonValue v = value(key);
    if (!v.isArray())
        fail(key, expected("an array", v));
    return v.toArray();
}

QList<qint64> StrictReader::integers(const char *key) const
{
    return mapArray<qint64>(requiredArray(key), key, [this, key](const QJsonValue &e) {
        // The same test as in optInteger, but a null element fails here instead of giving none.
        if (!e.isDouble() || !isFiniteNumber(e.toDouble()))
            fail(key, expected("an integer", e));
        return truncatedInteger(e);
    });
}

QStringList StrictReader::texts(const char *key) const
{
    QStringList out;
    for (const QJsonValue &e : requiredArray(key)) {
        if (!e.isString())
            fail(key, expected("a string", e));
        out << e.toString();
    }
    return out;
}

qint64 truncatedInteger(const QJsonValue &number)
{
    // The parser keeps integers exactly; toDouble() would round those beyond 2^53.
    constexpr qint64 notWhole = std::numeric_limits<qint64>::min();
    // The smallest qint64 doubles as the "not whole" mark. If the number really is -2^63, it falls
    // through and the lower bound check below returns the same value. 2.7 also falls through and
    // is truncated to 2, -2.7 to -2.
    if (const qint64 exact = number.toInteger(notWhole); exact != notWhole)
        return exact;
    const double whole = std::trunc(number.toDouble());
    // The largest qint64, 2^63 - 1, has no exact double, so the bound is 2^63 itself. Casting that
    // or more would be undefined, hence the check before the cast.
    if (whole >= 0x1p63)
        return std::numeric_limits<qint64>::max();
    if (whole <= -0x1p63)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(whole);
}

// Checks the outermost value, which has no key, so the message leaves out the line naming one.
QJsonObject requireObject(const QJsonValue &data, const char *model)
{
    if (!data.isObject())
        throw ParseError(QStringLiteral("ModelReadError\nCould not create `%1`.\nExpected an object, got %2.")
                             .arg(QString::fromLatin1(model), StrictReader::typeName(data)));
    return data.toObject();
}

} // namespace lv
