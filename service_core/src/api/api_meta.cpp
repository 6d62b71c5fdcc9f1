#include "api/api_meta.h"

#include <QJsonObject>

#include <cmath>

namespace lv {

namespace {

// JSON numbers are doubles; whole values are what the service means.
std::optional<qint64> truncatedNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Beyond the 64-bit range the conversion would be undefined; no service sends that.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(d));
}

} // namespace

std::optional<Pagination> Pagination::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject o = value.toObject();
    Pagination p;
    p.page = truncatedNumber(o.value(QLatin1String("page"))).value_or(0);
    p.total = truncatedNumber(o.value(QLatin1String("total"))).value_or(0);
    const QJsonValue more = o.value(QLatin1String("has_more"));
    p.hasMore = more.isBool() && more.toBool();
    return p;
}

ApiMeta ApiMeta::fromJson(const QJsonValue &value, const QString &fallbackRequestId)
{
    const QJsonObject o = value.toObject(); // not an object: empty
    ApiMeta meta;
    const QJsonValue id = o.value(QLatin1String("request_id"));
    meta.requestId = id.isString() ? id.toString() : fallbackRequestId;
    meta.serverTime = truncatedNumber(o.value(QLatin1String("server_time")));
    meta.pagination = Pagination::fromJson(o.value(QLatin1String("pagination")));
    meta.configVersion = truncatedNumber(o.value(QLatin1String("config_version"))).value_or(0);
    return meta;
}

} // namespace lv
