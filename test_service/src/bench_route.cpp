/*
 * Serves a single benchmark path with a JSON page built in advance, and returns nothing for other
 * paths so that the caller can go on with its usual handling. The path and the body are statics
 * inside benchAnswer, built on first use and shared by later calls, so a repeated request costs
 * little more than a string comparison.
 */
#include "bench_route.h"

#include "test_service.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace lv::testservice {

namespace {

// A list page of about a kilobyte, like the service's own, made once: the
// server time stays that of the first call.
QByteArray fixedEnvelope()
{
    QJsonArray items;
    // Six items, with ids 1001 to 1006 and years 2021 to 2026.
    for (int i = 1; i <= 6; ++i) {
        items.append(QJsonObject{{QStringLiteral("id"), 1000 + i},
                                 {QStringLiteral("title"), QStringLiteral("Sample title %1").arg(i)},
                                 {QStringLiteral("type"), QStringLiteral("movie")},
                                 {QStringLiteral("poster"),
                                  QStringLiteral("https://127.0.0.1/images/poster-%1.jpg").arg(i)},
                                 {QStringLiteral("year"), 2020 + i}});
    }
    const QJsonObject meta{{QStringLiteral("request_id"), QStringLiteral("bench")},
                           {QStringLiteral("server_time"), QDateTime::currentSecsSinceEpoch()},
                           {QStringLiteral("api_version"), QStringLiteral("v3")}};
    const QJsonObject data{{QStringLiteral("items"), items}, {QStringLiteral("page"), 1}};
    const QJsonObject envelope{{QStringLiteral("success"), true},
                               {QStringLiteral("meta"), meta},
                               {QStringLiteral("data"), data}};
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

} // namespace

std::optional<HttpAnswer> benchAnswer(const LoggedRequest &request)
{
    static const QString path = QLatin1String(TestService::kApiPath) + QLatin1String(kBenchPath);
    // The match is exact: a trailing slash or a longer path is not the bench route.
    if (request.path != path)
        return std::nullopt;
    // Reached only after the path matched, so the first bench request pays for building the JSON
    // and other requests never do.
    static const QByteArray body = fixedEnvelope();
    return HttpAnswer{200, "application/json; charset=utf-8", body, false};
}

} // namespace lv::testservice
