/*
 * Holds one catalogue listing: the query, its paged cards, the facets that came with them, and the
 * chip and sort rows derived from both. Every change of query goes through applyLater(), which
 * stores it and reloads the cards; the list then calls back into fetchCards(). Each change of the
 * list runs notify(), which refreshes the derived rows and emits changed, and then releases the
 * coroutines waiting in settled(). After dispose() the feed stays silent.
 */
#include "catalog_feed.h"

#include "support/this_guard.h"

#include <QCoroSignal>
#include <QTimer>

namespace lv {

QVariant SortChoiceModel::data(const QModelIndex &index, int role) const
{
    const SortChoice *choice = itemAt(index);
    if (!choice)
        return {};
    switch (role) {
    case KeyRole: return choice->key;
    case LabelRole: return choice->label;
    default: return {};
    }
}

QVariant FilterChipModel::data(const QModelIndex &index, int role) const
{
    const FilterChip *chip = itemAt(index);
    if (!chip)
        return {};
    switch (role) {
    case GroupRole: return chip->group;
    case LabelRole: return chip->label;
    case ValueRole: return chip->valueText();
    case IsRangeRole: return chip->isRange();
    default: return {};
    }
}

QHash<int, QByteArray> FilterChipModel::roleNames() const
{
    return {{GroupRole, "group"}, {LabelRole, "label"}, {ValueRole, "value"}, {IsRangeRole, "isRange"}};
}

CatalogFeed::CatalogFeed(CatalogSource source, QObject *parent)
    : QObject(parent), m_source(std::move(source)), m_items([this](int page) { return fetchCards(page); })
{
    m_items.setParent(this);
    m_chips.setParent(this);
    m_sorts.setParent(this);
    connect(&m_items, &PagedListModel::changed, this, &CatalogFeed::notify);
    // Connected after notify(), so the derived rows are up to date before a waiter is released.
    connect(&m_items, &PagedListModel::changed, this, [this] { releaseWaiters(); });
}

CatalogFeed::~CatalogFeed()
{
    releaseWaiters(true);
}

void CatalogFeed::releaseWaiters(bool all)
{
    // Runs backwards because entries are removed on the way. The zero timer fires from the event
    // loop, so a waiter resumes after the current signal handlers have returned; its own frame
    // shares the gate and keeps it alive once the entry is gone.
    for (qsizetype i = m_waiters.size() - 1; i >= 0; --i) {
        const Waiter &waiter = m_waiters.at(i);
        if (all || m_disposed || waiter.generation != m_items.generation() || !m_items.loading()) {
            waiter.gate->start(0);
            m_waiters.removeAt(i);
        }
    }
}

void CatalogFeed::notify()
{
    if (m_disposed)
        return;
    m_items.setHideFree(freeOnly());
    updateRows(m_chips, activeFilters());
    QList<SortChoice> sorts;
    if (m_facets)
        for (const SortOption &option : m_facets->sorts)
            sorts.append({option.key, option.label});
    updateRows(m_sorts, sorts);
    Q_EMIT changed();
}

std::optional<QString> CatalogFeed::error() const
{
    // A failed first page is the listing's; a failed later page is the footer's.
    if (m_items.firstPageFailed())
        return m_items.errorText();
    return std::nullopt;
}

std::optional<QString> CatalogFeed::loadMoreError() const
{
    if (m_items.laterPageFailed())
        return m_items.errorText();
    return std::nullopt;
}

QCoro::Task<ApiResult<Paged<ContentCard>>> CatalogFeed::fetchCards(int page)
{
    // Copied, since m_query may be replaced while the answer is awaited.
    const CatalogQuery query = m_query;
    // Later pages keep the facets fetched with the first.
    if (page > 1)
        co_return co_await m_source.catalog(query, page);
    const quint64 generation = m_items.generation();
    const auto self = guardThis(this);
    // Both start here; awaiting them one after the other waits for both.
    QCoro::Task<ApiResult<Paged<ContentCard>>> cardsTask = m_source.catalog(query, 1);
    QCoro::Task<ApiResult<CatalogFilters>> facetsTask = m_source.filters(query);
    ApiResult<Paged<ContentCard>> cards = co_await std::move(cardsTask);
    const ApiResult<CatalogFilters> facets = co_await std::move(facetsTask);
    // Failed facets keep the last ones, and say nothing.
    if (self && !m_disposed && m_items.takes(generation))
        if (const auto *success = facets.success())
            m_facets = success->data;
    co_return cards;
}

// Waits until the listing of this generation stops loading, whether it succeeded or failed, or
// until a newer one replaces it or the feed is disposed. Callers read the outcome from the feed's
// state.
QCoro::Task<> CatalogFeed::settled(quint64 generation)
{
    if (m_disposed || m_items.generation() != generation || !m_items.loading())
        co_return;
    // A signal that may fire again before the awaiting frame resumes is no
    // safe thing to await; a gate of its own fires once.
    auto gate = std::make_shared<QTimer>();
    gate->setSingleShot(true);
    m_waiters.append({generation, gate});
    co_await qCoro(gate.get(), &QTimer::timeout);
}

QCoro::Task<> CatalogFeed::refresh()
{
    m_items.reload();
    // The generation is read after reload(), because settled() returns at once for one that is no
    // longer current.
    co_await settled(m_items.generation());
}

QCoro::Task<> CatalogFeed::loadMore()
{
    if (m_items.loading())
        co_return;
    m_items.loadMore();
    co_await settled(m_items.generation());
}

// Without scopeFreeOnly the current setting stays, so sorting or removing a filter keeps a
// free-only scope.
void CatalogFeed::applyLater(CatalogQuery query, std::optional<bool> scopeFreeOnly)
{
    m_query = std::move(query);
    if (scopeFreeOnly)
        m_scopeFreeOnly = *scopeFreeOnly;
    m_items.reload();
}

QCoro::Task<> CatalogFeed::apply(CatalogQuery query, std::optional<bool> scopeFreeOnly)
{
    applyLater(std::move(query), scopeFreeOnly);
    co_await settled(m_items.generation());
}

void CatalogFeed::changeSort(const QString &key)
{
    // A listed key brings its own default order; with no facets yet, or an unknown key, the
    // present order is kept.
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
    // The index comes from the view's rows; one outside the current chips is ignored.
    if (index >= 0 && index < m_chips.count())
        removeFilter(m_chips.items().at(index));
}

void CatalogFeed::dispose()
{
    // Set before abandon(), so that a change signalled from there no longer reaches the view
    // through notify().
    m_disposed = true;
    m_items.abandon();
    releaseWaiters(true);
}

// True for either of two reasons: the scope itself is free-only, or the user's filters include
// "free" under "features".
bool CatalogFeed::freeOnly() const
{
    if (m_scopeFreeOnly)
        return true;
    const ValueSet *features = m_query.selected.find(QStringLiteral("features"));
    return features && features->contains(QStringLiteral("free"));
}

// The query's sort comes first, then the facets' default, then the first option. If the query asks
// for a key the facets do not list, the first option is shown as current, though the query keeps
// its key.
std::optional<SortOption> CatalogFeed::currentSort() const
{
    if (!m_facets || m_facets->sorts.isEmpty())
        return std::nullopt;
    const QString wanted = chosenSortKey();
    for (const SortOption &option : m_facets->sorts)
        if (option.key == wanted)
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

QString CatalogFeed::chosenSortKey() const
{
    if (m_query.sort)
        return *m_query.sort;
    return m_facets ? m_facets->defaultSort.value_or(QString()) : QString();
}

} // namespace lv
