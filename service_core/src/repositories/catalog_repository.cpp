/*
 * Turns catalogue calls into GET requests and the answers into models. Each coroutine builds a
 * request and gives it to the shared client together with one of the static readers, which turns
 * the answer's data into the result type or throws ParseError. The paged list alone goes through
 * _paged after the answer; the other three calls return the client's result as it came.
 */
#include "repositories/catalog_repository.h"

#include "api/api_client.h"
#include "repositories/list_readers.h"
#include "repositories/required_list.h"

namespace lv {

QList<ContentCard> CatalogRepository::catalogData(const QJsonValue &data)
{
    return _list(data, &ContentCard::fromJson);
}

CatalogFilters CatalogRepository::filtersData(const QJsonValue &data)
{
    return CatalogFilters::fromJson(_map(data));
}

SearchResults CatalogRepository::searchData(const QJsonValue &data)
{
    return SearchResults::fromJson(_map(data));
}

// Unlike _list, null data fails here.
QStringList CatalogRepository::trendingData(const QJsonValue &data)
{
    QStringList texts;
    // The lambda hands every entry back unchanged: requiredList deals with the list itself, and
    // the one text wanted from an entry is read in the loop, with no default to fall back on.
    for (const QJsonObject &entry : requiredList(data, [](const QJsonObject &o) { return o; }))
        texts << StrictReader(entry, "TrendingSearch").text("query");
    return texts;
}

QCoro::Task<ApiResult<Paged<ContentCard>>> CatalogRepository::catalog(CatalogQuery query, int page)
{
    QVariantMap params = query.params();
    // The map holds one value per key, so these two inserts win over a page or per_page already
    // among the query's parameters.
    params.insert(QStringLiteral("page"), page);
    params.insert(QStringLiteral("per_page"), kPageSize);
    ApiRequest r = ApiRequest::get(QStringLiteral("/catalog"), std::move(params));
    ApiClient::Reader<QList<ContentCard>> reader = &catalogData;
    co_return _paged(co_await m_api.send<QList<ContentCard>>(std::move(r), std::move(reader)));
}

QCoro::Task<ApiResult<CatalogFilters>> CatalogRepository::filters(CatalogQuery query)
{
    ApiRequest r = ApiRequest::get(QStringLiteral("/catalog/filters"), query.filterParams());
    co_return co_await m_api.send<CatalogFilters>(std::move(r), &filtersData);
}

QCoro::Task<ApiResult<SearchResults>> CatalogRepository::search(QString text, bool track)
{
    QVariantMap params{{QStringLiteral("q"), text}};
    // An untracked search leaves the parameter out rather than sending it as false.
    if (track)
        params.insert(QStringLiteral("track"), QStringLiteral("true"));
    ApiRequest r = ApiRequest::get(QStringLiteral("/search"), std::move(params));
    co_return co_await m_api.send<SearchResults>(std::move(r), &searchData);
}

QCoro::Task<ApiResult<QStringList>> CatalogRepository::trending()
{
    ApiRequest r = ApiRequest::get(QStringLiteral("/search/trending"));
    co_return co_await m_api.send<QStringList>(std::move(r), &trendingData);
}

} // namespace lv
