#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

namespace lv {

struct Pagination
{
    qint64 page = 0;
    qint64 total = 0;
    bool hasMore = false;

    // None when the member is not an object.
    static std::optional<Pagination> fromJson(const QJsonValue &value);
    bool operator==(const Pagination &) const = default;
};

// The envelope's "meta". A member of an unexpected JSON type reads as absent.
struct ApiMeta
{
    QString requestId;
    std::optional<qint64> serverTime;
    std::optional<Pagination> pagination;
    qint64 configVersion = 0;

    static ApiMeta fromJson(const QJsonValue &value, const QString &fallbackRequestId);
};

} // namespace lv
