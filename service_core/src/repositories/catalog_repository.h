#pragma once

#include "api/api_result.h"
#include "models/catalog_models.h"
#include "models/catalog_query.h"
#include "models/paged.h"
#include "models/title_card_models.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

namespace lv {

class ApiClient;

// The catalogue: the filtered, sorted, paged titles, the filter panel with its
// counts, the search by text and the trending search texts. Stateless; no
// request carries the auth flag.
class CatalogRepository
{
public:
    static constexpr int kPageSize = 24;

    explicit CatalogRepository(ApiClient &api) : m_api(api) { }

    [[nodiscard]] QCoro::Task<ApiResult<Paged<ContentCard>>> catalog(CatalogQuery query, int page = 1);
    // The panel for the query's filters only: counts do not depend on the sort.
    [[nodiscard]] QCoro::Task<ApiResult<CatalogFilters>> filters(CatalogQuery query);
    // The text is sent unchanged; track marks a search the user committed to.
    [[nodiscard]] QCoro::Task<ApiResult<SearchResults>> search(QString text, bool track);
    [[nodiscard]] QCoro::Task<ApiResult<QStringList>> trending();

    // The readers of the answers' data; they throw ParseError.
    static QList<ContentCard> catalogData(const QJsonValue &data);
    static CatalogFilters filtersData(const QJsonValue &data);
    static SearchResults searchData(const QJsonValue &data);
    static QStringList trendingData(const QJsonValue &data);

private:
    ApiClient &m_api;
};

} // namespace lv
