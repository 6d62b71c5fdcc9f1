/*
 * Holds the shared rules for reading JSON values whose keys may be missing. The number, text and
 * array readers throw a ParseError on a wrong type, while the date, map and flag readers fall back
 * quietly and so take no label.
 */
#include "models/lenient_reader.h"

#include "models/strict_reader.h"

#include <cmath>

namespace lv {

qint64 Lenient::integer(const QJsonValue &value, const QString &what)
{
    if (value.isNull() || value.isUndefined())
        return 0;
    // The finite check comes before truncation because a NaN or infinity has no whole-number value
    // to convert to.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        throw ParseError(what + QStringLiteral(": expected a number"));
    return truncatedInteger(value);
}

qint64 Lenient::requiredInteger(const QJsonValue &value, const QString &what)
{
    // Null and undefined are not doubles either, so this one test also rejects absence.
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        throw ParseError(what + QStringLiteral(": expected a number"));
    return truncatedInteger(value);
}

QJsonArray Lenient::array(const QJsonValue &value, const QString &what)
{
    if (value.isNull() || value.isUndefined())
        return {};
    if (!value.isArray())
        throw ParseError(what + QStringLiteral(": expected a list"));
    return value.toArray();
}

std::optional<QDateTime> Lenient::date(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    const QString text = value.toString();
    QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!moment.isValid()) {
        // A bare date is a moment too: its midnight.
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (!day.isValid())
            return std::nullopt;
        moment = day.startOfDay();
    }
    // A text with a zone or offset keeps its instant and only its representation changes to local
    // time.
    return moment.toLocalTime();
}

QJsonObject Lenient::map(const QJsonValue &value)
{
    return value.toObject();
}

std::optional<QString> Lenient::optText(const QJsonValue &value, const QString &what)
{
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    if (!value.isString())
        throw ParseError(what + QStringLiteral(": expected a text"));
    return value.toString();
}

QString Lenient::text(const QJsonValue &value, const QString &what, const QString &fallback)
{
    // The fallback replaces absence only; an empty text is returned as it is.
    return optText(value, what).value_or(fallback);
}

bool Lenient::flagOnlyTrue(const QJsonValue &value)
{
    return value.isBool() && value.toBool();
}

bool Lenient::flagUnlessFalse(const QJsonValue &value)
{
    // Absent, null, 0 and the text "false" all give true, since none of them is the JSON value
    // false.
    return !(value.isBool() && !value.toBool());
}

} // namespace lv
