#pragma once

#include "catalog_card_model.h"
#include "catalog_source.h"
#include "filter_chip.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantList>

#include <optional>

namespace lv {

// One sort choice as the sort menu shows it.
struct SortChoice
{
    Q_GADGET
    QML_VALUE_TYPE(sortChoice)
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString label MEMBER label)

public:
    QString key;
    QString label;
};

// One filtered, sorted, paged listing of the catalogue with its filter facets.
// Every first-page load moves the generation on; answers of a superseded load
// are dropped, as is everything after dispose().
class CatalogFeed : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the archive and the search page")
    Q_PROPERTY(lv::CatalogCardModel *items READ items CONSTANT)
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
    Q_PROPERTY(QVariantList activeFilters READ activeFiltersList NOTIFY changed)
    Q_PROPERTY(int activeFilterCount READ activeFilterCount NOTIFY changed)
    Q_PROPERTY(QVariantList sortChoices READ sortChoices NOTIFY changed)
    Q_PROPERTY(QString currentSortKey READ currentSortKey NOTIFY changed)
    Q_PROPERTY(QString currentSortLabel READ currentSortLabel NOTIFY changed)
    // Which feed the grid draws: an archive has topic states of its own.
    Q_PROPERTY(bool blocking READ blocking NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)

public:
    explicit CatalogFeed(CatalogSource source, QObject *parent = nullptr);

    const CatalogQuery &query() const { return m_query; }
    bool scopeFreeOnly() const { return m_scopeFreeOnly; }
    const std::optional<CatalogFilters> &facets() const { return m_facets; }
    CatalogCardModel *items() { return &m_items; }
    const QList<ContentCard> &cards() const { return m_items.cards(); }
    bool loading() const { return m_loading; }
    bool loadingMore() const { return m_loadingMore; }
    bool hasMore() const { return m_hasMore; }
    int page() const { return m_page; }
    int generation() const { return m_generation; }
    const std::optional<QString> &error() const { return m_error; }
    const std::optional<QString> &loadMoreError() const { return m_loadMoreError; }
    bool disposed() const { return m_disposed; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    QString loadMoreErrorText() const { return m_loadMoreError.value_or(QString()); }
    bool hasLoadMoreError() const { return m_loadMoreError.has_value(); }
    bool hasFacets() const { return m_facets.has_value(); }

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
    Q_INVOKABLE void requestRefresh();
    Q_INVOKABLE void requestLoadMore();
    Q_INVOKABLE void removeFilterAt(int index);
    void applyLater(CatalogQuery query);

    QVariantList activeFiltersList() const;
    int activeFilterCount() const { return int(activeFilters().size()); }
    QVariantList sortChoices() const;
    // The facets' option for the query's sort, else the default sort's, else the first.
    std::optional<SortOption> currentSort() const;
    QString currentSortKey() const;
    QString currentSortLabel() const;
    virtual bool blocking() const { return m_loading; }
    virtual QString failureText() const { return errorText(); }

Q_SIGNALS:
    void changed();

protected:
    // Notifies unless disposed.
    void notify();

private:
    CatalogSource m_source;
    CatalogQuery m_query;
    bool m_scopeFreeOnly = false;
    std::optional<CatalogFilters> m_facets;
    CatalogCardModel m_items;
    bool m_loading = false;
    bool m_loadingMore = false;
    bool m_hasMore = false;
    int m_page = 0;
    int m_generation = 0;
    std::optional<QString> m_error;
    std::optional<QString> m_loadMoreError;
    bool m_disposed = false;
};

} // namespace lv

Q_DECLARE_METATYPE(lv::SortChoice)
