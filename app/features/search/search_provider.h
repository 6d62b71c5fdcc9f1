#pragma once

#include "features/archive/catalog_card_model.h"
#include "features/archive/catalog_feed.h"
#include "features/archive/catalog_source.h"
#include "features/archive/filter_dialog_state.h"
#include "features/shell/shell_page_scope.h"
#include "models/catalog_models.h"
#include "models/catalog_query.h"
#include "models/item_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace lv {

// The debounce's single-shot timer; tests fire it by hand.
class OneShotTimer
{
public:
    virtual ~OneShotTimer() = default;
    // Replaces a pending start.
    virtual void start(int ms, std::function<void()> fire) = 0;
    virtual void cancel() = 0;
};

class QtOneShotTimer : public OneShotTimer
{
public:
    QtOneShotTimer();
    void start(int ms, std::function<void()> fire) override;
    void cancel() override;

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

// The people of a live search as the person rows draw them.
class PersonCardModel : public ItemListModel<PersonCard>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the search page")

public:
    enum Role {
        PersonIdRole = Qt::UserRole + 1,
        NameRole,
        SubtitleRole, // the Persian name, empty when none
        ImageUrlRole, // empty when none
    };

    using ItemListModel::ItemListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// The recent or the trending searches as their chips show them.
class SuggestionModel : public ItemListModel<QString>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the search page")

public:
    enum Role { TextRole = Qt::UserRole + 1 };
    using ItemListModel::ItemListModel;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{TextRole, "text"}}; }
};

// The service and the disk behind a search page, replaceable in tests.
struct SearchSource
{
    std::function<QCoro::Task<ApiResult<SearchResults>>(QString, bool)> search;
    std::function<QCoro::Task<ApiResult<QStringList>>()> trending;
    CatalogSource catalog;
    // The stored recent searches (none when nothing is stored) and their writer.
    std::function<std::optional<QStringList>()> readRecent;
    std::function<void(const QStringList &)> writeRecent;

    static SearchSource fromRepositories();
};

// The state of one search page: live search with a debounce, or a filtered
// catalogue; the recent and trending searches. Declared by its page and
// disposed with it; "notify" is one changed(), none once disposed.
class SearchProvider : public PageScopedHolder
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lv::CatalogFeed *feed READ feed CONSTANT)
    Q_PROPERTY(lv::CardListModel *results READ resultsModel CONSTANT)
    Q_PROPERTY(lv::PersonCardModel *people READ peopleModel CONSTANT)
    Q_PROPERTY(QString query READ query NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool hasSearched READ hasSearched NOTIFY changed)
    Q_PROPERTY(bool filterMode READ filterMode NOTIFY changed)
    Q_PROPERTY(lv::SuggestionModel *trending READ trendingModel CONSTANT)
    Q_PROPERTY(lv::SuggestionModel *recent READ recentModel CONSTANT)
    // The facets' title while a scoped catalogue is shown, else empty.
    Q_PROPERTY(QString pageTitle READ pageTitle NOTIFY changed)
    // The facets' number of matching titles, 0 without facets.
    Q_PROPERTY(int filterTotal READ filterTotal NOTIFY changed)
    // The facets for the advanced filter dialog are being fetched.
    Q_PROPERTY(bool openingFilters READ openingFilters NOTIFY changed)

public:
    static constexpr int kDebounceMs = 400;
    static constexpr int kRecentLimit = 10;
    static constexpr auto kRecentKey = "search_recent";

    explicit SearchProvider(QObject *parent = nullptr);
    SearchProvider(SearchSource source, std::unique_ptr<OneShotTimer> debounce, QObject *parent = nullptr);
    ~SearchProvider() override;

    // Once, after construction: the page's filter map (empty for none).
    Q_INVOKABLE void start(const QVariantMap &filters = {});

    CatalogFeed *feed() { return m_feed; }
    CardListModel *resultsModel() { return &m_results; }
    PersonCardModel *peopleModel() { return &m_people; }
    SuggestionModel *trendingModel() { return &m_trendingRows; }
    SuggestionModel *recentModel() { return &m_recentRows; }
    const QList<ContentCard> &results() const { return m_results.cards(); }
    const QList<PersonCard> &people() const { return m_people.items(); }
    const QString &query() const { return m_query; }
    bool isLoading() const { return m_isLoading; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool hasError() const { return m_error.has_value(); }
    const std::optional<QString> &lastQuery() const { return m_lastQuery; }
    bool lastTracked() const { return m_lastTracked; }
    bool filterMode() const { return m_filterMode; }
    const QStringList &trending() const { return m_trending; }
    const QStringList &recent() const { return m_recent; }
    bool hasSearched() const;
    QString pageTitle() const;
    int filterTotal() const { return m_feed->facets() ? int(m_feed->facets()->total) : 0; }

    Q_INVOKABLE void onQueryChanged(const QString &text);
    Q_INVOKABLE void submit();
    Q_INVOKABLE void searchFor(const QString &text);
    Q_INVOKABLE void onResultOpened();
    [[nodiscard]] QCoro::Task<> retry();
    Q_INVOKABLE void requestRetry();
    void openFilters(const QVariantMap &map);
    static CatalogQuery queryFromPayload(const QVariantMap &map);
    void applyFilters(CatalogQuery query);
    // The advanced filter dialog's answer; nothing when it was closed without one.
    Q_INVOKABLE void applyAnswer(lv::FilterDialogState *state);
    Q_INVOKABLE void resetFilters();
    Q_INVOKABLE void reset();
    CatalogQuery filterQuery() const;

    struct FilterOptions
    {
        std::optional<QString> error;
        std::optional<CatalogFilters> filters;
    };
    [[nodiscard]] QCoro::Task<FilterOptions> filterOptions();

    // The advanced filter button: fetches the facets, then filterDialogReady
    // with them and filterQuery, or filterOptionsFailed with the failure text.
    // Does nothing while a fetch is under way (false), so one dialog opens.
    Q_INVOKABLE bool openFilterDialog();
    bool openingFilters() const { return m_openingFilters; }

    Q_INVOKABLE void removeRecent(const QString &text);
    Q_INVOKABLE void clearRecent();

    // Done once the trending request has answered and the stored list is read.
    bool suggestionsLoaded() const { return m_recentLoaded; }
    [[nodiscard]] QCoro::Task<> loadSuggestions();

Q_SIGNALS:
    void changed();
    void filterDialogReady(const lv::FilterDialogStart &start);
    void filterOptionsFailed(const QString &message);

protected:
    void disposed() override;

private:
    [[nodiscard]] QCoro::Task<> search(QString text, bool track);
    [[nodiscard]] QCoro::Task<> fetchFilterDialog();
    void searchLater(QString text, bool track);
    void applyToFeed(const QString &text);
    void remember(const QString &text);
    void saveRecent();
    // The remembered entries before the stored ones they replace, capped.
    QStringList mergedWithStored(const QStringList &stored) const;
    void notify();

    SearchSource m_source;
    std::unique_ptr<OneShotTimer> m_debounce;
    CatalogFeed *m_feed = nullptr;
    QString m_query;
    CardListModel m_results;
    PersonCardModel m_people;
    SuggestionModel m_trendingRows;
    SuggestionModel m_recentRows;
    bool m_isLoading = false;
    std::optional<QString> m_error;
    std::optional<QString> m_lastQuery;
    bool m_lastTracked = false;
    bool m_filterMode = false;
    QStringList m_trending;
    QStringList m_recent;
    int m_generation = 0;
    bool m_started = false;
    bool m_openingFilters = false;
    // Until the stored list is read, edits are kept apart so that a save never
    // drops the stored entries.
    bool m_recentLoaded = false;
    bool m_recentEdited = false;
    bool m_clearedBeforeLoad = false;
    QStringList m_removedBeforeLoad;
};

} // namespace lv
