/*
 * Pairs each title, progress, watchlist and history endpoint with a reader that checks and
 * converts its data. Two templates supply nearly all of the readers, one for answers holding a
 * single object and one for lists, while the watchlist ids have a reader of their own. Most
 * methods are plain functions returning the client's task; the two paged lists are coroutines,
 * because _paged needs the finished result.
 */
#include "repositories/content_repository.h"

#include "api/api_client.h"
#include "repositories/list_readers.h"

#include <QJsonArray>

namespace lv {

namespace {

// The tail brings its own leading slash: id 42 with "/related" gives /content/42/related, and
// without a tail /content/42.
QString contentPath(qint64 id, const char *tail = "")
{
    return QStringLiteral("/content/") + QString::number(id) + QLatin1String(tail);
}

// The reader of a one-object answer: absent or null data fails too.
template<typename M>
ApiClient::Reader<M> objectReader()
{
    // Works for a model with a static fromJson that takes a JSON object. The lambda captures
    // nothing, so the reader can be kept until the answer comes, long after the calling method has
    // returned.
    return [](const QJsonValue &data) { return M::fromJson(_map(data)); };
}

// The counterpart for lists, converting entry by entry with M::fromJson. Null data is no failure
// for _list, as it is for the object reader.
template<typename M>
ApiClient::Reader<QList<M>> listReader()
{
    return [](const QJsonValue &data) { return _list(data, &M::fromJson); };
}

// Collects the ids into a set, so duplicates collapse and the order is lost. One bad entry fails
// the whole answer: [7, 7.0, 9] gives 7 and 9, while [7, "9"] throws. An empty list gives an empty
// set.
QSet<qint64> readIds(const QJsonValue &data)
{
    const QJsonValue ids = _map(data).value(QLatin1String("ids"));
    // A missing member reads as an undefined value, which is no array, so it ends here as well
    // instead of passing for an empty watchlist.
    if (!ids.isArray())
        throw ParseError(QStringLiteral("ids: expected a list, got %1.").arg(StrictReader::typeName(ids)));
    QSet<qint64> out;
    for (const QJsonValue &id : ids.toArray()) {
        // Qt reports every JSON number as a double, whole numbers included, so this lets integers
        // through and stops strings, booleans and null.
        if (!id.isDouble())
            throw ParseError(QStringLiteral("ids: expected a number, got %1.").arg(StrictReader::typeName(id)));
        out.insert(truncatedInteger(id)); // 7 and 7.0 are one id
    }
    return out;
}

} // namespace

// The one-object operations hand the client's task straight back: nothing of
// the repository is touched after the answer comes.

QCoro::Task<ApiResult<ContentDetail>> ContentRepository::detail(qint64 id)
{
    return m_api.send<ContentDetail>(ApiRequest::get(contentPath(id)), objectReader<ContentDetail>());
}

QCoro::Task<ApiResult<RelatedContent>> ContentRepository::related(qint64 id)
{
    return m_api.send<RelatedContent>(ApiRequest::get(contentPath(id, "/related")), objectReader<RelatedContent>());
}

QCoro::Task<ApiResult<Credits>> ContentRepository::credits(qint64 id)
{
    return m_api.send<Credits>(ApiRequest::get(contentPath(id, "/credits")), objectReader<Credits>());
}

QCoro::Task<ApiResult<EpisodeList>> ContentRepository::episodes(qint64 seriesId)
{
    return m_api.send<EpisodeList>(ApiRequest::get(contentPath(seriesId, "/episodes")), objectReader<EpisodeList>());
}

QCoro::Task<ApiResult<TitleState>> ContentRepository::titleState(qint64 id)
{
    // The empty braces stand for no query parameters; they are needed only to reach the auth flag
    // after them.
    return m_api.send<TitleState>(ApiRequest::get(contentPath(id, "/me"), {}, true), objectReader<TitleState>());
}

QCoro::Task<ApiResult<StreamOptions>> ContentRepository::streams(qint64 id)
{
    return m_api.send<StreamOptions>(ApiRequest::get(contentPath(id, "/streams"), {}, true),
                                     objectReader<StreamOptions>());
}

QCoro::Task<ApiResult<DownloadOptions>> ContentRepository::downloadOptions(qint64 id)
{
    return m_api.send<DownloadOptions>(ApiRequest::get(contentPath(id, "/downloads"), {}, true),
                                       objectReader<DownloadOptions>());
}

QCoro::Task<ApiResult<ProgressSaved>> ContentRepository::saveProgress(qint64 id, qint64 positionSeconds,
                                                                      qint64 durationSeconds,
                                                                      std::optional<qint64> season,
                                                                      std::optional<qint64> episode)
{
    // Season and episode are independent: each is sent exactly when given.
    OrderedJsonObject body;
    // For season 2, episode 5, at 600 of 2700 seconds, the body holds season 2, episode 5,
    // position_seconds 600 and duration_seconds 2700. A film's body starts at position_seconds,
    // with no null members in front.
    if (season)
        body.insert(QStringLiteral("season"), *season);
    if (episode)
        body.insert(QStringLiteral("episode"), *episode);
    body.insert(QStringLiteral("position_seconds"), positionSeconds);
    body.insert(QStringLiteral("duration_seconds"), durationSeconds);
    return m_api.send<ProgressSaved>(
        ApiRequest::withBody(QStringLiteral("PUT"), contentPath(id, "/progress"), std::move(body), true),
        objectReader<ProgressSaved>());
}

QCoro::Task<ApiResult<std::monostate>> ContentRepository::dismissProgress(qint64 id)
{
    // Same path as saving progress; the method alone tells the two apart, so it has to be changed
    // before sending.
    ApiRequest request = ApiRequest::get(contentPath(id, "/progress"), {}, true);
    request.method = QStringLiteral("DELETE");
    // The reader accepts whatever data it is given and never throws, so the shape of the data
    // cannot turn a successful dismissal into an error.
    return m_api.send<std::monostate>(std::move(request), [](const QJsonValue &) { return std::monostate{}; });
}

QCoro::Task<ApiResult<Paged<ContentCard>>> ContentRepository::watchlist(qint64 page)
{
    const ApiRequest request =
        ApiRequest::get(QStringLiteral("/me/watchlist"),
                        {{QStringLiteral("page"), page}, {QStringLiteral("per_page"), kWatchlistPageSize}}, true);
    ApiClient::Reader<QList<ContentCard>> reader = listReader<ContentCard>();
    // The item type of send is deduced from the reader here, which is why no template argument is
    // written.
    const ApiResult<QList<ContentCard>> result = co_await m_api.send(request, std::move(reader));
    co_return _paged(result);
}

QCoro::Task<ApiResult<QSet<qint64>>> ContentRepository::watchlistIds()
{
    return m_api.send<QSet<qint64>>(ApiRequest::get(QStringLiteral("/me/watchlist/ids"), {}, true), readIds);
}

QCoro::Task<ApiResult<WatchlistChange>> ContentRepository::addToWatchlist(qint64 id)
{
    // Adding names the title in the body, whereas removing puts the id into the path and sends no
    // body.
    OrderedJsonObject body{{QStringLiteral("content_id"), id}};
    return m_api.send<WatchlistChange>(
        ApiRequest::withBody(QStringLiteral("POST"), QStringLiteral("/me/watchlist"), std::move(body), true),
        objectReader<WatchlistChange>());
}

QCoro::Task<ApiResult<WatchlistChange>> ContentRepository::removeFromWatchlist(qint64 id)
{
    ApiRequest request = ApiRequest::get(QStringLiteral("/me/watchlist/") + QString::number(id), {}, true);
    request.method = QStringLiteral("DELETE");
    return m_api.send<WatchlistChange>(std::move(request), objectReader<WatchlistChange>());
}

QCoro::Task<ApiResult<Paged<ContinueItem>>> ContentRepository::history(qint64 page)
{
    // The state is fixed to in_progress, so callers can choose the page but no other part of the
    // history.
    const ApiRequest request = ApiRequest::get(QStringLiteral("/me/history"),
                                               {{QStringLiteral("state"), QStringLiteral("in_progress")},
                                                {QStringLiteral("page"), page},
                                                {QStringLiteral("per_page"), kHistoryPageSize}},
                                               true);
    ApiClient::Reader<QList<ContinueItem>> reader = listReader<ContinueItem>();
    const ApiResult<QList<ContinueItem>> result = co_await m_api.send(request, std::move(reader));
    co_return _paged(result);
}

} // namespace lv
