/*
 * Fills the function slots of CatalogSource and TopicSource with calls to the repositories. The
 * fromRepositories() builders look the repository up through Lv inside each call, while the from()
 * builders bind the one they are given. Either way the repository's task goes straight back to the
 * caller.
 */
#include "catalog_source.h"

#include "core/lv/lv.h"
#include "repositories/catalog_repository.h"
#include "repositories/discover_repository.h"

namespace lv {

// The repositories live as long as the container, so a task may outlive the
// shared pointer that found it.
CatalogSource CatalogSource::fromRepositories()
{
    return {
        [](CatalogQuery query, int page) { return Lv::read(catalogRepositoryProvider)->catalog(std::move(query), page); },
        [](CatalogQuery query) { return Lv::read(catalogRepositoryProvider)->filters(std::move(query)); },
    };
}

CatalogSource CatalogSource::from(CatalogRepository &repository)
{
    // Captured by reference, so the repository must outlive this source and its copies.
    return {
        [&repository](CatalogQuery query, int page) { return repository.catalog(std::move(query), page); },
        [&repository](CatalogQuery query) { return repository.filters(std::move(query)); },
    };
}

TopicSource TopicSource::from(DiscoverRepository &repository)
{
    // The topic slot takes only a slug: the page is fixed at 1 here.
    return {
        [&repository] { return repository.topics(); },
        [&repository](QString slug) { return repository.topic(std::move(slug), 1); },
    };
}

TopicSource TopicSource::fromRepositories()
{
    return {
        [] { return Lv::read(discoverRepositoryProvider)->topics(); },
        [](QString slug) { return Lv::read(discoverRepositoryProvider)->topic(std::move(slug), 1); },
    };
}

} // namespace lv
