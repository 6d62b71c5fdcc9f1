/*
 * Reads and writes the JSON form of a token pair and decides when the pair is due for a refresh.
 * fromJson runs one reader per key and stops at the first that fails, so the error text names that
 * key alone and the partly filled pair is dropped. The readers share one helper that fills the
 * optional error text and returns false.
 */
#include "auth/token_pair.h"

#include "support/iso_date_time.h"

#include <QJsonObject>

namespace lv {

namespace {

constexpr qint64 refreshMarginMs = 60'000;

bool fail(QString *error, const QString &key, const QString &why)
{
    if (error)
        *error = QStringLiteral("TokenPair.%1: %2").arg(key, why);
    return false;
}

bool readText(const QJsonObject &object, const QString &key, QString *out, QString *error)
{
    const QJsonValue value = object.value(key);
    // A JSON null counts as missing, just like an absent key. An empty string is still a string
    // and passes.
    if (value.isUndefined() || value.isNull())
        return fail(error, key, QStringLiteral("missing"));
    if (!value.isString())
        return fail(error, key, QStringLiteral("expected a string"));
    *out = value.toString();
    return true;
}

bool readTime(const QJsonObject &object, const QString &key, QDateTime *out, QString *error)
{
    QString text;
    if (!readText(object, key, &text, error))
        return false;
    const std::optional<QDateTime> time = parseIsoDateTime(text);
    if (!time)
        return fail(error, key, QStringLiteral("not an ISO-8601 date-time: ") + text);
    *out = *time;
    return true;
}

// Milliseconds are kept. A time of 12:00 at offset +03:30 goes out as 08:30:00.000Z, which is the
// same instant, so reading it back does not move the expiry.
QString writeTime(const QDateTime &time)
{
    // A time without a zone designator stays as read; any zoned time goes out as UTC "Z".
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(Qt::ISODateWithMs);
    return time.toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

std::optional<TokenPair> TokenPair::fromJson(const QJsonValue &value, QString *error)
{
    if (!value.isObject()) {
        if (error)
            *error = QStringLiteral("TokenPair: expected an object");
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    TokenPair pair;
    if (!readText(object, QStringLiteral("access_token"), &pair.accessToken, error)
        || !readText(object, QStringLiteral("refresh_token"), &pair.refreshToken, error)
        || !readTime(object, QStringLiteral("expires_at"), &pair.expiresAt, error)
        || !readTime(object, QStringLiteral("refresh_expires_at"), &pair.refreshExpiresAt, error))
        return std::nullopt;
    return pair;
}

OrderedJsonObject TokenPair::toJson() const
{
    return {
        {QStringLiteral("access_token"), accessToken},
        {QStringLiteral("refresh_token"), refreshToken},
        {QStringLiteral("expires_at"), writeTime(expiresAt)},
        {QStringLiteral("refresh_expires_at"), writeTime(refreshExpiresAt)},
    };
}

bool TokenPair::needsRefresh(const QDateTime &now) const
{
    // With an expiry of 12:00:00 this turns true at 11:59:00.000 exactly. Both sides are compared
    // as milliseconds since the epoch, so the two values may be in different time zones.
    return now.toMSecsSinceEpoch() >= expiresAt.toMSecsSinceEpoch() - refreshMarginMs;
}

} // namespace lv
