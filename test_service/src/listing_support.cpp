/*
 * Turns query and body values into checked numbers and builds the replies that list endpoints
 * share. The number readers return no value for absent and for malformed input alike, so a caller
 * that treats the two differently has to test for presence itself, as pageArgsOf() does. A page is
 * cut from the complete array, and its pagination is computed from that array's size. BearerUsers
 * keeps a token-to-user map that learn() fills and userOf() reads.
 */
#include "listing_support.h"

#include "service_texts.h"

#include <cmath>

namespace lv::testservice {

std::optional<qint64> queryInteger(const Call &call, const char *name)
{
    const QueryValue value = call.query.value(name);
    if (value.isList || value.text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const qint64 n = value.text.toLongLong(&ok);
    // The conversion fails on trailing characters, fractions and overflow, so "12x" and "1.5" both
    // give none.
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

std::optional<double> queryNumber(const Call &call, const char *name)
{
    const QueryValue value = call.query.value(name);
    if (value.isList || value.text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double n = value.text.toDouble(&ok);
    return ok && std::isfinite(n) ? std::optional<double>(n) : std::nullopt;
}

QString queryText(const Call &call, const char *name)
{
    const QueryValue value = call.query.value(name);
    return value.isList ? QString() : QString::fromUtf8(value.text);
}

std::optional<qint64> bodyInteger(const Call &call, const char *key)
{
    const QJsonValue v = call.body.value(QLatin1String(key));
    // Comparing with the floor lets 3.0 through as 3 and refuses 3.5. A quoted "3" is a string and
    // is refused too.
    if (!v.isDouble() || v.toDouble() != std::floor(v.toDouble()))
        return std::nullopt;
    return qint64(v.toDouble());
}

std::optional<PageArgs> pageArgsOf(const Call &call, qint64 defaultPerPage)
{
    PageArgs args{1, defaultPerPage};
    // An absent parameter keeps the default, while one that is present but malformed fails the
    // whole call.
    if (call.query.contains("page")) {
        const auto page = queryInteger(call, "page");
        if (!page || *page < 1)
            return std::nullopt;
        args.page = *page;
    }
    if (call.query.contains("per_page")) {
        const auto perPage = queryInteger(call, "per_page");
        if (!perPage || *perPage < 1 || *perPage > 50)
            return std::nullopt;
        args.perPage = *perPage;
    }
    return args;
}

QJsonObject paginationOf(qint64 total, const PageArgs &args)
{
    // Division rounded up: 30 items at 10 per page give 39 / 10 = 3 pages, 31 give 4, and none
    // give 0, with has_more false. perPage must be at least 1, or this divides by zero.
    const qint64 pages = (total + args.perPage - 1) / args.perPage;
    return {{QStringLiteral("page"), args.page},
            {QStringLiteral("per_page"), args.perPage},
            {QStringLiteral("total"), total},
            {QStringLiteral("total_pages"), pages},
            {QStringLiteral("has_more"), args.page < pages}};
}

QJsonArray sliceOf(const QJsonArray &all, const PageArgs &args)
{
    QJsonArray items;
    // Page 3 at 10 per page starts at index 20. A page past the end gives an empty array, not an
    // error.
    const qint64 first = (args.page - 1) * args.perPage;
    for (qint64 i = first; i < all.size() && i < first + args.perPage; ++i)
        items.append(all.at(i));
    return items;
}

Reply pageReply(const QJsonArray &all, const PageArgs &args)
{
    return Reply::ok(sliceOf(all, args), {{QStringLiteral("pagination"), paginationOf(all.size(), args)}});
}

Reply invalidParams(const char *name)
{
    return Reply::failure(400, QStringLiteral("lv_api_invalid_params"), texts::badRequest(), QStringLiteral("FIX_INPUT"),
                          {{QStringLiteral("param"), QLatin1String(name)}});
}

Reply notFound(const char *code, const QString &message)
{
    return Reply::failure(404, QLatin1String(code), message, QStringLiteral("NOT_FOUND"));
}

Reply fixInput(int status, const char *code, const QString &message)
{
    return Reply::failure(status, QLatin1String(code), message, QStringLiteral("FIX_INPUT"));
}

void BearerUsers::learn(const Call &call)
{
    const QByteArray authorization = call.request.header("Authorization");
    // A user id of 0 means nobody is signed in, so nothing is stored. mid(7) drops "Bearer " and
    // leaves the bare token as the key.
    if (call.userId && authorization.startsWith("Bearer "))
        m_users.insert(authorization.mid(7), call.userId);
}

qint64 BearerUsers::userOf(const Call &call) const
{
    const QByteArray authorization = call.request.header("Authorization");
    if (!authorization.startsWith("Bearer "))
        return 0;
    return m_users.value(authorization.mid(7), sampleViewer);
}

} // namespace lv::testservice
