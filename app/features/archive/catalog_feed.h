#pragma once

#include "catalog_card_model.h"
#include "catalog_source.h"
#include "filter_chip.h"
#include "models/item_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <memory>
#include <optional>

class QTimer;

namespace lv {

// One sort choice as the sort menu and the sort bar show it.
struct SortChoice
{
    QString key;
    QString label;
    bool operator==(const SortChoice &) const = default;
};

// The facets' sort options, in their order.
class SortChoiceModel : public ItemListModel<SortChoice>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its feed")

public:
    enum Role { KeyRole = Qt::UserRole + 1, LabelRole };
    using ItemListModel::ItemListModel;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{KeyRole, "key"}, {LabelRole, "label"}}; }
};

// The chips of the active filters, in the order the feed builds them.
class FilterChipModel : public ItemListModel<FilterChip>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by its feed")

public:
    enum Role { GroupRole = Qt::UserRole + 1, LabelRole, ValueRole, IsRangeRole };
    using ItemListModel::ItemListModel;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// One filtered, sorted, paged listing of the catalogue with its filter facets.
// The cards page through the shared paged-list base: every first-page load
// moves its generation on, and answers of a superseded load are dropped, as is
// everything after dispose(). The first page and the facets are asked for
// together and taken together.
class CatalogFeed : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the archive and the search page")
    Q_PROPERTY(lv::CatalogCardModel *items READ items CONSTANT)
    Q_PROPERTY(lv::FilterChipModel *chips READ chips CONSTANT)
    Q_PROPERTY(lv::SortChoiceModel *sorts READ sorts CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool loadingMore READ loadingMore NOTIFY changed)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY changed)
    Q_PROPERTY(int page READ page NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(QString loadMoreError READ loadMoreErrorText NOTIFY changed)
    Q_PROPERTY(bool hasLoadMoreError READ hasLoadMoreError NOTIFY changed)
    Q_PROPERTY(bool hasFacets READ hasFacets NOTIFY changed)
    Q_PROPERTY(bool freeOnly READ freeOnly NOTIFY changed)
    Q_PROPERTY(int activeFilterCount READ activeFilterCount NOTIFY changed)
    // The archive's sort button: the query's sort, else the facets' default, else the first option.
    Q_PROPERTY(QString currentSortKey READ currentSortKey NOTIFY changed)
    Q_PROPERTY(QString currentSortLabel READ currentSortLabel NOTIFY changed)
    // The search page's sort bar: the query's sort, else the facets' default; no other.
    Q_PROPERTY(QString chosenSortKey READ chosenSortKey NOTIFY changed)
    // Which feed the grid draws: an archive has topic states of its own.
    Q_PROPERTY(bool blocking READ blocking NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)

public:
    explicit CatalogFeed(CatalogSource source, QObject *parent = nullptr);
    ~CatalogFeed() override;

    const CatalogQuery &query() const { return m_query; }
    bool scopeFreeOnly() const { return m_scopeFreeOnly; }
    const std::optional<CatalogFilters> &facets() const { return m_facets; }
    CatalogCardModel *items() { return &m_items; }
    FilterChipModel *chips() { return &m_chips; }
    SortChoiceModel *sorts() { return &m_sorts; }
    const QList<ContentCard> &cards() const { return m_items.cards(); }
    // A first page (with the facets) is under way.
    bool loading() const { return m_items.loading() && !m_items.loadingMore(); }
    bool loadingMore() const { return m_items.loadingMore(); }
    bool hasMore() const { return m_items.hasMore(); }
    // The pages listed; 0 before the first arrives.
    int page() const { return m_items.pagesLoaded(); }
    int generation() const { return int(m_items.generation()); }
    std::optional<QString> error() const;
    std::optional<QString> loadMoreError() const;
    bool disposed() const { return m_disposed; }
    QString errorText() const { return error().value_or(QString()); }
    bool hasError() const { return error().has_value(); }
    QString loadMoreErrorText() const { return loadMoreError().value_or(QString()); }
    bool hasLoadMoreError() const { return loadMoreError().has_value(); }
    bool hasFacets() const { return m_facets.has_value(); }

    // Awaited: each completes when its answers are applied or dropped.
    [[nodiscard]] QCoro::Task<> refresh();
    [[nodiscard]] QCoro::Task<> loadMore();
    [[nodiscard]] QCoro::Task<> apply(CatalogQuery query, std::optional<bool> scopeFreeOnly = std::nullopt);
    Q_INVOKABLE virtual void changeSort(const QString &key);
    Q_INVOKABLE void clearFilters();
    void removeFilter(const FilterChip &chip);
    void dispose();

    QList<FilterChip> activeFilters() const { return activeFilterChips(m_query, m_facets); }
    bool freeOnly() const;

    // The views' entry points: the same operations, not awaited.
    Q_INVOKABLE void requestRefresh() { m_items.refresh(); }
    Q_INVOKABLE void requestLoadMore() { m_items.loadMore(); }
    Q_INVOKABLE void removeFilterAt(int index);
    void applyLater(CatalogQuery query, std::optional<bool> scopeFreeOnly = std::nullopt);

    int activeFilterCount() const { return m_chips.count(); }
    // The facets' option for the query's sort, else the default sort's, else the first.
    std::optional<SortOption> currentSort() const;
    QString currentSortKey() const;
    QString currentSortLabel() const;
    QString chosenSortKey() const;
    virtual bool blocking() const { return loading(); }
    virtual QString failureText() const { return errorText(); }

Q_SIGNALS:
    void changed();

protected:
    // Notifies unless disposed.
    void notify();

private:
    [[nodiscard]] QCoro::Task<ApiResult<Paged<ContentCard>>> fetchCards(int page);
    // Until the load of `generation` has answered or was superseded.
    [[nodiscard]] QCoro::Task<> settled(quint64 generation);
    // Opens the gates of the loads that are over.
    void releaseWaiters(bool all = false);

    CatalogSource m_source;
    CatalogQuery m_query;
    bool m_scopeFreeOnly = false;
    std::optional<CatalogFilters> m_facets;
    CatalogCardModel m_items;
    FilterChipModel m_chips;
    SortChoiceModel m_sorts;
    bool m_disposed = false;
    // One single-shot gate per awaited load: it fires once, also when the
    // feed goes first.
    struct Waiter
    {
        quint64 generation = 0;
        std::shared_ptr<QTimer> gate;
    };
    QList<Waiter> m_waiters;
};

} // namespace lv
