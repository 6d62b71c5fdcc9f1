/*
 * Registers a public "/home" route that answers any page with one empty slider row. The requested
 * page shows only in the row's id and in the pagination block.
 */
#include "sample_endpoints.h"

#include "test_service.h"

#include <QJsonArray>

namespace lv::testservice {

void addSampleEndpoints(TestService &service)
{
    service.route("GET", QStringLiteral("/home"), [](const Call &call) {
        // Text that is not a number converts to 0, and qMax lifts 0 and negatives to 1: "abc" and
        // "-3" give "sample-1", "4" gives "sample-4".
        const int page = qMax(1, call.query.value("page").text.toInt());
        const QJsonArray widgets{
            QJsonObject{{QStringLiteral("id"), QStringLiteral("sample-%1").arg(page)},
                        {QStringLiteral("type"), QStringLiteral("slider")},
                        {QStringLiteral("title"), QStringLiteral("پیشنهاد ویژه")},
                        {QStringLiteral("items"), QJsonArray{}}}};
        // The totals are fixed, so has_more stays false even for page 4.
        const QJsonObject pagination{{QStringLiteral("page"), page},
                                     {QStringLiteral("per_page"), 10},
                                     {QStringLiteral("total"), 1},
                                     {QStringLiteral("total_pages"), 1},
                                     {QStringLiteral("has_more"), false}};
        return Reply::ok(QJsonObject{{QStringLiteral("widgets"), widgets}},
                         {{QStringLiteral("pagination"), pagination}});
    });
}

} // namespace lv::testservice
