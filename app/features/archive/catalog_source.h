#pragma once

#include "api/api_result.h"
#include "models/catalog_models.h"
#include "models/catalog_query.h"
#include "models/paged.h"
#include "models/title_card_models.h"
#include "models/topic_models.h"

#include <QCoroTask>
#include <QList>

#include <functional>

namespace lv {

class CatalogRepository;
class DiscoverRepository;

// The catalogue calls a feed makes, as functions so that tests can hold
// answers back and release them in any order. fromRepositories() reads the
// shared repositories through Lv.
struct CatalogSource
{
    std::function<QCoro::Task<ApiResult<Paged<ContentCard>>>(CatalogQuery, int)> catalog;
    std::function<QCoro::Task<ApiResult<CatalogFilters>>(CatalogQuery)> filters;

    static CatalogSource fromRepositories();
    // Calls through one repository (tests against the local service).
    static CatalogSource from(CatalogRepository &repository);
};

// The topic calls of the archive tab.
struct TopicSource
{
    std::function<QCoro::Task<ApiResult<QList<TopicGroup>>>()> topics;
    std::function<QCoro::Task<ApiResult<TopicPage>>(QString)> topic;

    static TopicSource fromRepositories();
    static TopicSource from(DiscoverRepository &repository);
};

} // namespace lv
