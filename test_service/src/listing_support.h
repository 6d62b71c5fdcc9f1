#pragma once

#include "service_types.h"

#include <QJsonArray>
#include <QHash>
#include <QJsonObject>

#include <optional>

namespace lv::testservice {

// Paging and parameter checks shared by the list endpoints of the sample
// catalogue, feed, comments, notifications and finance.

struct PageArgs
{
    qint64 page = 1;
    qint64 perPage = 20;
};

// "page" (default 1) and "per_page" (the endpoint's default, at most 50); none
// when either is present but not a whole number in range.
std::optional<PageArgs> pageArgsOf(const Call &call, qint64 defaultPerPage);

// The answer of one page: the slice of `all` and the envelope's pagination.
Reply pageReply(const QJsonArray &all, const PageArgs &args);
QJsonObject paginationOf(qint64 total, const PageArgs &args);
QJsonArray sliceOf(const QJsonArray &all, const PageArgs &args);

// A whole number of the query; none when absent or not a number.
std::optional<qint64> queryInteger(const Call &call, const char *name);
std::optional<double> queryNumber(const Call &call, const char *name);
QString queryText(const Call &call, const char *name);
// A whole JSON number of the body.
std::optional<qint64> bodyInteger(const Call &call, const char *key);

Reply invalidParams(const char *name);
Reply fixInput(int status, const char *code, const QString &message);
Reply notFound(const char *code, const QString &message);

// Who a bearer token belongs to on public routes, which the service framework
// does not authenticate: tokens seen on signed-in routes are learnt; any other
// bearer counts as the sample viewer, the user whose data the samples hold.
class BearerUsers
{
public:
    static constexpr qint64 sampleViewer = 7;

    void learn(const Call &call);
    // 0 for a guest.
    qint64 userOf(const Call &call) const;

private:
    QHash<QByteArray, qint64> m_users;
};

} // namespace lv::testservice
