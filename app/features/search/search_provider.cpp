/*
 * Holds the state of a search page that has two modes: a live text search with content and people
 * results, and a filter mode whose results come from a CatalogFeed. Typed text goes through a
 * debounce to search() or to the feed, depending on m_filterMode; submitting skips the wait and
 * records the text as a recent search. A generation counter drops outdated answers. Recent
 * searches can be edited before the stored list is loaded, and such edits are merged with it.
 * Coroutines check that the page still exists and is not disposed before they change it.
 */
#include "search_provider.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "repositories/catalog_repository.h"
#include "services/plain_preferences.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"
#include "utils/ui_format.h"

namespace lv {

namespace {

// The counted re-send: its answer is not used.
QCoro::Task<> sendCounted(std::function<QCoro::Task<ApiResult<SearchResults>>(QString, bool)> search, QString text)
{
    // The function and the text are parameters by value, so the coroutine's frame owns them and
    // the request does not depend on the page staying alive.
    const ApiResult<SearchResults> ignored = co_await search(std::move(text), true);
    Q_UNUSED(ignored);
}

std::optional<QString> textOf(const QVariantMap &map, const QString &key)
{
    // A missing key and a null value both give nullopt, while an empty string is kept as a value.
    const auto it = map.constFind(key);
    if (it == map.cend() || it->isNull())
        return std::nullopt;
    return it->toString();
}

bool isList(const QVariant &value)
{
    const int type = value.typeId();
    return type == QMetaType::QVariantList || type == QMetaType::QStringList;
}

} // namespace

QtOneShotTimer::QtOneShotTimer()
{
    m_timer.setSingleShot(true);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
        // The callback is taken out of m_fire before it runs, so it may call start() again without
        // its new callback being cleared.
        if (auto fire = std::exchange(m_fire, {}))
            fire();
    });
}

void QtOneShotTimer::start(int ms, std::function<void()> fire)
{
    // A start while the timer runs replaces the pending callback and begins the wait anew.
    m_fire = std::move(fire);
    m_timer.start(ms);
}

void QtOneShotTimer::cancel()
{
    m_timer.stop();
    m_fire = {};
}

QVariant PersonCardModel::data(const QModelIndex &index, int role) const
{
    const PersonCard *person = itemAt(index);
    if (!person)
        return {};
    switch (role) {
    case PersonIdRole: return person->id;
    case NameRole: return person->name;
    // Missing optional fields become empty strings, so a delegate binds to a string and not to
    // undefined.
    case SubtitleRole: return person->nameFa.value_or(QString());
    case ImageUrlRole: return person->imageUrl.value_or(QString());
    default: return {};
    }
}

QVariant SuggestionModel::data(const QModelIndex &index, int role) const
{
    // A chip shows one line, and a chosen one searches for what it shows.
    const QString *text = itemAt(index);
    return text && role == TextRole ? QVariant(cutText(*text, kLineTextMax)) : QVariant();
}

QHash<int, QByteArray> PersonCardModel::roleNames() const
{
    return {{PersonIdRole, "personId"}, {NameRole, "name"}, {SubtitleRole, "subtitle"}, {ImageUrlRole, "imageUrl"}};
}

// The repositories live as long as the container.
SearchSource SearchSource::fromRepositories()
{
    // The entries fill SearchSource by position, so their order has to follow the order of its
    // fields.
    return {
        [](QString text, bool track) { return Lv::read(catalogRepositoryProvider)->search(std::move(text), track); },
        [] { return Lv::read(catalogRepositoryProvider)->trending(); },
        CatalogSource::fromRepositories(),
        [] { return PlainPreferences::instance().readTextList(QString::fromLatin1(SearchProvider::kRecentKey)); },
        [](const QStringList &recent) {
            PlainPreferences::instance().writeTextList(QString::fromLatin1(SearchProvider::kRecentKey), recent);
        },
    };
}

SearchProvider::SearchProvider(QObject *parent)
    : SearchProvider(SearchSource::fromRepositories(), std::make_unique<QtOneShotTimer>(), parent)
{
}

SearchProvider::SearchProvider(SearchSource source, std::unique_ptr<OneShotTimer> debounce, QObject *parent)
    : PageScopedHolder(parent), m_source(std::move(source)), m_debounce(std::move(debounce))
{
    // The models are members: their destructors run before QObject deletes its children and take
    // them off this parent, so they are not deleted twice.
    m_results.setParent(this);
    m_people.setParent(this);
    m_trendingRows.setParent(this);
    m_recentRows.setParent(this);
    m_feed = new CatalogFeed(m_source.catalog, this);
    // The feed's changes are the page's changes until dispose().
    connect(m_feed, &CatalogFeed::changed, this, &SearchProvider::changed);
}

SearchProvider::~SearchProvider()
{
    // Made outside a page (a test's view), it goes without its scope's disposal.
    dispose();
}

void SearchProvider::start(const QVariantMap &filters)
{
    // A second call does nothing, even with other filters. Suggestions are loaded with or without
    // filters.
    if (m_started)
        return;
    m_started = true;
    if (!filters.isEmpty())
        openFilters(filters);
    fireAndForget(loadSuggestions(), QStringLiteral("search: suggestions"));
}

void SearchProvider::notify()
{
    if (isDisposed())
        return;
    // A removed search is a removed chip: the chips after it keep their views.
    changeRows(m_trendingRows, m_trending);
    changeRows(m_recentRows, m_recent);
    Q_EMIT changed();
}

// True only while the trimmed box text equals the last text that was answered with success. After
// results for "abc", typing "abcd" makes it false at once, and "abc " keeps it true.
bool SearchProvider::hasSearched() const
{
    return m_lastQuery && *m_lastQuery == m_query.trimmed();
}

QString SearchProvider::pageTitle() const
{
    if (!m_filterMode || !m_feed->query().scope || !m_feed->facets())
        return {};
    return m_feed->facets()->title.value_or(QString());
}

// Each change cancels the pending wait, so only the last text of a burst is sent. In filter mode
// an empty text is passed on too, which takes the text out of the feed's query and leaves its
// filters alone.
void SearchProvider::onQueryChanged(const QString &text)
{
    m_query = text;
    m_debounce->cancel();
    const QString trimmed = text.trimmed();
    if (m_filterMode) {
        m_debounce->start(kDebounceMs, [this, trimmed] { applyToFeed(trimmed); });
        return;
    }
    if (trimmed.isEmpty()) {
        // Clearing the box takes effect without a wait. Raising the generation makes an answer
        // still under way count as outdated, so it cannot fill the emptied page.
        ++m_generation;
        m_results.replace({});
        m_people.replace({});
        m_isLoading = false;
        m_error.reset();
        m_lastQuery.reset();
        notify();
        return;
    }
    m_debounce->start(kDebounceMs, [this, trimmed] { searchLater(trimmed, false); });
}

void SearchProvider::applyToFeed(const QString &text)
{
    // Only q is replaced; the rest of the feed's current query is carried over.
    m_feed->applyLater(m_feed->query().copyWith({.q = text}));
}

void SearchProvider::searchLater(QString text, bool track)
{
    fireAndForget(search(std::move(text), track), QStringLiteral("search: live"));
}

QCoro::Task<> SearchProvider::search(QString text, bool track)
{
    if (text.isEmpty())
        co_return;
    // If "ab" runs as generation 4 and "abc" as 5, a late answer to "ab" finds 4 != 5 and is
    // dropped, whatever order the answers come in.
    const int generation = ++m_generation;
    m_isLoading = true;
    m_error.reset();
    notify();

    const auto self = guardThis(this);
    const ApiResult<SearchResults> answer = co_await m_source.search(text, track);
    // self is tested first, since the members may be read only if the object still exists. An
    // outdated run leaves m_isLoading alone because it now belongs to the newer one.
    if (!self || isDisposed() || generation != m_generation)
        co_return;
    if (const auto *success = answer.success()) {
        m_results.replace(success->data.content);
        m_people.replace(success->data.people);
        m_lastQuery = text;
        m_lastTracked = track;
    } else {
        // A failure keeps the earlier results and m_lastQuery, so hasSearched() does not turn true
        // for the failed text.
        m_error = FailureText::of(*answer.failure());
    }
    m_isLoading = false;
    notify();
}

void SearchProvider::submit()
{
    const QString text = m_query.trimmed();
    if (text.isEmpty())
        return;
    // Without this, the pending live search would go out as well as the submitted one.
    m_debounce->cancel();
    remember(text);
    if (m_filterMode)
        applyToFeed(text);
    else
        searchLater(text, true);
}

void SearchProvider::searchFor(const QString &text)
{
    // Set first, because submit() reads its text from m_query.
    m_query = text;
    submit();
}

void SearchProvider::onResultOpened()
{
    const QString text = m_query.trimmed();
    if (text.isEmpty())
        return;
    remember(text);
    // A live search is sent untracked, so opening a result from it sends the same text once more
    // as tracked. The flag set below stops a second opening from repeating that; a submitted
    // search already has it set.
    if (!m_lastTracked && m_lastQuery == text)
        fireAndForget(sendCounted(m_source.search, text), QStringLiteral("search: counted"));
    m_lastTracked = true;
}

QCoro::Task<> SearchProvider::retry()
{
    if (m_filterMode)
        co_await m_feed->refresh();
    else
        co_await search(m_query.trimmed(), m_lastTracked);
}

void SearchProvider::requestRetry()
{
    if (m_filterMode)
        m_feed->requestRefresh();
    else
        searchLater(m_query.trimmed(), m_lastTracked);
}

void SearchProvider::openFilters(const QVariantMap &map)
{
    m_debounce->cancel();
    m_filterMode = true;
    const QVariant freeOnly = map.value(QStringLiteral("free_only"));
    // Only a real bool counts, so the text "true" does not. The flag goes to the feed separately
    // because queryFromPayload() skips this key.
    const bool scopeFreeOnly = freeOnly.typeId() == QMetaType::Bool && freeOnly.toBool();
    m_feed->applyLater(queryFromPayload(map), scopeFreeOnly);
    notify();
}

// Turns a loose map into a query: scope, sort and order have their own fields, title and free_only
// are left out, year becomes a range, and every other key becomes a set of selected values.
CatalogQuery SearchProvider::queryFromPayload(const QVariantMap &map)
{
    CatalogQuery query;
    query.scope = textOf(map, QStringLiteral("scope"));
    query.sort = textOf(map, QStringLiteral("sort"));
    query.order = textOf(map, QStringLiteral("order"));
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const QString &key = it.key();
        if (key == QLatin1String("scope") || key == QLatin1String("sort") || key == QLatin1String("order")
            || key == QLatin1String("title") || key == QLatin1String("free_only"))
            continue;
        // A single year is a range with equal ends: "1399" gives 1399 to 1399. Text that is not a
        // whole number is tried as a real one, and text that is neither adds no range.
        if (key == QLatin1String("year")) {
            const QString text = it->toString().trimmed();
            bool ok = false;
            const qint64 whole = text.toLongLong(&ok);
            if (ok) {
                query.ranges.insert(key, {whole, whole});
                continue;
            }
            const double real = text.toDouble(&ok);
            if (ok)
                query.ranges.insert(key, {real, real});
            continue;
        }
        // A single value is treated as a list of one. Empty texts are skipped, and a key left
        // without values is not added, so ["a", ""] selects just "a".
        const QVariantList values = isList(*it) ? it->toList() : QVariantList{*it};
        ValueSet set;
        for (const QVariant &value : values) {
            const QString text = value.toString();
            if (!text.isEmpty())
                set.add(text);
        }
        if (!set.isEmpty())
            query.selected.insert(key, set);
    }
    return query;
}

void SearchProvider::applyFilters(CatalogQuery query)
{
    m_debounce->cancel();
    // The page's own text wins over whatever q the given query carried.
    query = query.copyWith({.q = m_query.trimmed()});
    if (query.hasFilters() || query.scope) {
        m_filterMode = true;
        m_feed->applyLater(std::move(query));
        notify();
    } else {
        resetFilters();
    }
}

void SearchProvider::applyAnswer(FilterDialogState *state)
{
    // A null state or one without an answer leaves the current filters as they are.
    if (state && state->answer())
        applyFilters(*state->answer());
}

void SearchProvider::resetFilters()
{
    // The mode has to change before onQueryChanged(), which would otherwise send the text to the
    // feed. The kept text is then searched again after the debounce, or the results are cleared if
    // it is empty.
    m_filterMode = false;
    notify();
    onQueryChanged(m_query);
}

void SearchProvider::reset()
{
    m_filterMode = false;
    // The empty text takes the immediate clearing path, which also notifies.
    onQueryChanged(QString());
}

CatalogQuery SearchProvider::filterQuery() const
{
    if (m_filterMode)
        return m_feed->query();
    CatalogQuery query;
    query.q = m_query.trimmed();
    return query;
}

QCoro::Task<SearchProvider::FilterOptions> SearchProvider::filterOptions()
{
    // Facets the feed already holds save a request. Otherwise the result carries either an error
    // or the filters, never both.
    if (m_filterMode && m_feed->facets())
        co_return FilterOptions{std::nullopt, m_feed->facets()};
    const ApiResult<CatalogFilters> answer = co_await m_source.catalog.filters(filterQuery());
    if (const auto *success = answer.success())
        co_return FilterOptions{std::nullopt, success->data};
    co_return FilterOptions{FailureText::of(*answer.failure()), std::nullopt};
}

bool SearchProvider::openFilterDialog()
{
    if (m_openingFilters || isDisposed())
        return false;
    fireAndForget(fetchFilterDialog(), QStringLiteral("search: filter options"));
    return true;
}

// The flag is set before the first await, so openFilterDialog() refuses another call while this
// one waits. It ends in one of two signals unless the page has gone.
QCoro::Task<> SearchProvider::fetchFilterDialog()
{
    m_openingFilters = true;
    notify();
    const auto self = guardThis(this);
    FilterOptions options = co_await filterOptions();
    if (!self || isDisposed())
        co_return;
    m_openingFilters = false;
    notify();
    if (!options.filters) {
        Q_EMIT filterOptionsFailed(options.error.value_or(QStringLiteral("گزینه\u200Cهای فیلتر دریافت نشد")));
        co_return;
    }
    // filterQuery() is read after the await, so the dialog starts from the text and filters as
    // they are now.
    Q_EMIT filterDialogReady(FilterDialogStart{std::move(*options.filters), filterQuery()});
}

void SearchProvider::remember(const QString &text)
{
    // Puts the text first and drops its older copy: with a, b, c stored, remembering b gives b, a,
    // c. Entries beyond kRecentLimit fall off the end.
    QStringList next{text};
    for (const QString &entry : std::as_const(m_recent))
        if (entry != text && next.size() < kRecentLimit)
            next.append(entry);
    m_recent = next;
    m_removedBeforeLoad.removeAll(text);
    notify();
    saveRecent();
}

void SearchProvider::removeRecent(const QString &text)
{
    m_recent.removeAll(text);
    // The stored list may still hold this entry, so the removal is noted for mergedWithStored(),
    // which would otherwise bring it back.
    if (!m_recentLoaded)
        m_removedBeforeLoad.append(text);
    notify();
    saveRecent();
}

void SearchProvider::clearRecent()
{
    m_recent.clear();
    if (!m_recentLoaded)
        m_clearedBeforeLoad = true;
    notify();
    saveRecent();
}

// Entries of this session come first, then stored ones up to the limit, without duplicates or
// removed entries. With x in m_recent, stored a, b, x and a removed, the result is x, b. After an
// early clear no stored entry is added.
QStringList SearchProvider::mergedWithStored(const QStringList &stored) const
{
    QStringList merged = m_recent;
    if (!m_clearedBeforeLoad)
        for (const QString &entry : stored)
            if (merged.size() < kRecentLimit && !merged.contains(entry) && !m_removedBeforeLoad.contains(entry))
                merged.append(entry);
    return merged;
}

void SearchProvider::saveRecent()
{
    if (m_recentLoaded) {
        m_source.writeRecent(m_recent);
        return;
    }
    // Before the stored list is shown, a save keeps its entries behind the new ones.
    m_recentEdited = true;
    // The merged list is only written, not shown; m_recentEdited tells loadSuggestions() to merge
    // in its turn.
    m_source.writeRecent(mergedWithStored(m_source.readRecent().value_or(QStringList())));
}

QCoro::Task<> SearchProvider::loadSuggestions()
{
    const auto self = guardThis(this);
    const ApiResult<QStringList> answer = co_await m_source.trending();
    if (!self || isDisposed())
        co_return;
    // A failed trending request leaves m_trending as it was, and the recent searches are still
    // loaded.
    if (const auto *success = answer.success())
        m_trending = success->data;
    const QStringList stored = m_source.readRecent().value_or(QStringList());
    // Early saves may already have written a merged list; merging again is harmless because
    // entries already present are skipped. From here on m_recent is complete, and saveRecent()
    // writes it as it stands.
    m_recent = m_recentEdited ? mergedWithStored(stored) : stored;
    m_recentLoaded = true;
    notify();
}

void SearchProvider::disposed()
{
    // The debounce callback holds a bare this, so it must not fire after disposal. The feed is
    // disconnected before its own disposal, so changes it makes then do not reach the page.
    m_debounce->cancel();
    disconnect(m_feed, nullptr, this, nullptr);
    m_feed->dispose();
}

} // namespace lv
