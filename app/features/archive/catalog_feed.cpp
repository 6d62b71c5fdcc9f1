#include "catalog_feed.h"

#include "api/failure_text.h"
#include "models/variant_list.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

#include <QSet>

namespace lv {

CatalogFeed::CatalogFeed(CatalogSource source, QObject *parent) : QObject(parent), m_source(std::move(source))
{
    m_items.setParent(this);
}

void CatalogFeed::notify()
{
    if (m_disposed)
        return;
    m_items.setHideFree(freeOnly());
    Q_EMIT changed();
}

QCoro::Task<> CatalogFeed::refresh()
{
    const int generation = ++m_generation;
    m_loading = true;
    m_loadingMore = false;
    m_error.reset();
    m_loadMoreError.reset();
    notify();

    const auto self = guardThis(this);
    const CatalogQuery query = m_query;
    // Both start here; awaiting them one after the other waits for both.
    QCoro::Task<ApiResult<Paged<ContentCard>>> cardsTask = m_source.catalog(query, 1);
    QCoro::Task<ApiResult<CatalogFilters>> facetsTask = m_source.filters(query);
    const ApiResult<Paged<ContentCard>> cards = co_await std::move(cardsTask);
    const ApiResult<CatalogFilters> facets = co_await std::move(facetsTask);
    if (!self || m_disposed || generation != m_generation)
        co_return;

    if (const auto *success = facets.success())
        m_facets = success->data;
    if (const auto *success = cards.success()) {
        m_items.replace(success->data.items);
        m_page = 1;
        m_hasMore = !success->data.items.isEmpty() && success->data.hasMore;
    } else {
        m_items.clear();
        m_error = FailureText::of(*cards.failure());
    }
    m_loading = false;
    notify();
}

QCoro::Task<> CatalogFeed::loadMore()
{
    if (!m_hasMore || m_loading || m_loadingMore || m_page == 0)
        co_return;
    const int generation = m_generation;
    m_loadingMore = true;
    m_loadMoreError.reset();
    notify();

    const auto self = guardThis(this);
    const ApiResult<Paged<ContentCard>> result = co_await m_source.catalog(m_query, m_page + 1);
    if (!self || m_disposed || generation != m_generation)
        co_return;
    if (const auto *success = result.success()) {
        QSet<qint64> listed;
        for (const ContentCard &card : m_items.cards())
            listed.insert(card.id);
        QList<ContentCard> fresh;
        for (const ContentCard &card : success->data.items) {
            if (!listed.contains(card.id)) {
                listed.insert(card.id);
                fresh.append(card);
            }
        }
        m_items.append(fresh);
        ++m_page;
        m_hasMore = !success->data.items.isEmpty() && success->data.hasMore;
    } else {
        m_loadMoreError = FailureText::of(*result.failure());
    }
    m_loadingMore = false;
    notify();
}

QCoro::Task<> CatalogFeed::apply(CatalogQuery query, std::optional<bool> scopeFreeOnly)
{
    m_query = std::move(query);
    if (scopeFreeOnly)
        m_scopeFreeOnly = *scopeFreeOnly;
    co_await refresh();
}

void CatalogFeed::applyLater(CatalogQuery query)
{
    fireAndForget(apply(std::move(query)), QStringLiteral("catalogue: apply"));
}

void CatalogFeed::changeSort(const QString &key)
{
    std::optional<QString> order = m_query.order;
    if (m_facets) {
        for (const SortOption &option : m_facets->sorts) {
            if (option.key == key) {
                order = option.defaultOrder;
                break;
            }
        }
    }
    CatalogQuery sorted = m_query;
    sorted.sort = key;
    sorted.order = order;
    applyLater(std::move(sorted));
}

void CatalogFeed::clearFilters()
{
    applyLater(m_query.cleared());
}

void CatalogFeed::removeFilter(const FilterChip &chip)
{
    applyLater(withoutChip(m_query, chip));
}

void CatalogFeed::removeFilterAt(int index)
{
    const QList<FilterChip> chips = activeFilters();
    if (index >= 0 && index < chips.size())
        removeFilter(chips.at(index));
}

void CatalogFeed::dispose()
{
    m_disposed = true;
}

bool CatalogFeed::freeOnly() const
{
    if (m_scopeFreeOnly)
        return true;
    const ValueSet *features = m_query.selected.find(QStringLiteral("features"));
    return features && features->contains(QStringLiteral("free"));
}

void CatalogFeed::requestRefresh()
{
    fireAndForget(refresh(), QStringLiteral("catalogue: refresh"));
}

void CatalogFeed::requestLoadMore()
{
    fireAndForget(loadMore(), QStringLiteral("catalogue: load more"));
}

QVariantList CatalogFeed::activeFiltersList() const
{
    return variantListOf(activeFilters());
}

QVariantList CatalogFeed::sortChoices() const
{
    QVariantList out;
    if (m_facets) {
        for (const SortOption &option : m_facets->sorts)
            out.append(QVariant::fromValue(SortChoice{option.key, option.label}));
    }
    return out;
}

std::optional<SortOption> CatalogFeed::currentSort() const
{
    if (!m_facets || m_facets->sorts.isEmpty())
        return std::nullopt;
    const std::optional<QString> wanted = m_query.sort ? m_query.sort : m_facets->defaultSort;
    for (const SortOption &option : m_facets->sorts)
        if (wanted && option.key == *wanted)
            return option;
    return m_facets->sorts.first();
}

QString CatalogFeed::currentSortKey() const
{
    const auto sort = currentSort();
    return sort ? sort->key : QString();
}

QString CatalogFeed::currentSortLabel() const
{
    const auto sort = currentSort();
    return sort ? sort->label : QString();
}

} // namespace lv
