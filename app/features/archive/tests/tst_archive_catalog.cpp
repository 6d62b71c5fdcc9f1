// The catalogue feed, the archive's topic selection and the filter dialog's
// draft, against held answers released in the order each case needs.
#include "features/archive/archive_provider.h"
#include "features/archive/catalog_feed.h"
#include "features/archive/filter_chip.h"
#include "features/archive/filter_dialog_state.h"
#include "held_answers.h"
#include "row_signals.h"
#include "features/archive/range_rules.h"
#include "repositories/catalog_repository.h"
#include "repositories/discover_repository.h"
#include "support/clock.h"
#include "support/service_rig.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace lv;

namespace {

using CardsAnswer = ApiResult<Paged<ContentCard>>;
using FacetsAnswer = ApiResult<CatalogFilters>;

// One request for a page of cards, with the query and page recorded at the moment of asking. A
// test can therefore check what was sent without answering it.
struct CatalogCall
{
    CatalogQuery query;
    int page = 0;
    // Copies of this handle share one state, so an answer reaches the waiting call whichever copy
    // releases it.
    HeldCall<CardsAnswer> held;
};
// One request for facets. The feed sends it with each refresh, the filter dialog sends it to count
// the results of its draft.
struct FiltersCall
{
    CatalogQuery query;
    HeldCall<FacetsAnswer> held;
};
struct TopicCall
{
    QString slug;
    HeldCall<ApiResult<TopicPage>> held;
};

// The service behind a feed: every call is held until the test answers it.
struct FakeCatalog
{
    // Calls stay in the order they were made and are not taken out when answered, so a test can
    // address an older one by its position, as in catalogCalls[1].
    QList<CatalogCall> catalogCalls;
    QList<FiltersCall> filtersCalls;
    QList<TopicCall> topicCalls;
    QList<HeldCall<ApiResult<QList<TopicGroup>>>> groupCalls;

    // The lambdas keep `this`, so the fake must outlive whatever holds the source. The tests
    // declare it before the feed, archive or dialog for that reason.
    CatalogSource source()
    {
        return {[this](CatalogQuery q, int page) {
                    catalogCalls.append({q, page, {}});
                    // A QCoro task runs at once up to its first wait, so wait() has its own
                    // pointer to the state before this returns. A later append may then move the
                    // list's elements without harm to it.
                    return catalogCalls.last().held.wait();
                },
                [this](CatalogQuery q) {
                    filtersCalls.append({q, {}});
                    return filtersCalls.last().held.wait();
                }};
    }
    // The same scheme for topics: the first function asks for the groups behind the tabs, the
    // second for one topic by its slug.
    TopicSource topics()
    {
        return {[this] {
                    groupCalls.append(HeldCall<ApiResult<QList<TopicGroup>>>{});
                    return groupCalls.last().wait();
                },
                [this](QString slug) {
                    topicCalls.append({slug, {}});
                    return topicCalls.last().held.wait();
                }};
    }
    // Answers the last refresh: its cards and facets.
    void answerRefresh(CardsAnswer cards, FacetsAnswer facets = success(CatalogFilters{}))
    {
        // Takes the last entry of both lists, so a refresh must have been started before. Each
        // release runs the event loop, so the feed has seen the cards by the time the facets go
        // out.
        catalogCalls.last().held.release(std::move(cards));
        filtersCalls.last().held.release(std::move(facets));
    }
};

// Builds a facet group from string lists of value, label and, if there is a third string, count.
// {"drama", "درام"} gives an option with count 0; a list shorter than two strings is not allowed.
FilterGroup group(const QString &key, const QString &label, FilterKind kind, const QList<QStringList> &options = {})
{
    FilterGroup g{key, label, kind, {}, std::nullopt};
    for (const QStringList &o : options)
        g.options.append({o.at(0), o.at(1), o.size() > 2 ? o.at(2).toLongLong() : 0});
    return g;
}

// The facets that most cases share. Their order matters: tests reach options by position, such as
// groups[1].options[0] for "ir" and row 1 of "genres" for "comedy", and compare the total with 42.
CatalogFilters sampleFacets()
{
    CatalogFilters f;
    f.total = 42;
    // Each sort brings its own order, which changeSort() sends along once the facets are known:
    // "title" goes out with asc, "newest" with desc.
    f.sorts = {{"newest", "جدیدترین", "desc"}, {"title", "عنوان", "asc"}};
    f.defaultSort = "newest";
    f.groups = {group("genres", "ژانر", FilterKind::multiExclude, {{"drama", "درام"}, {"comedy", "کمدی"}}),
                group("countries", "کشور", FilterKind::multi, {{"ir", "ایران"}}),
                group("type", "نوع", FilterKind::single, {{"movie", "فیلم"}, {"series", "سریال"}}),
                group("features", "ویژگی‌ها", FilterKind::toggles, {{"free", "رایگان"}, {"dubbed", "دوبله"}})};
    FilterGroup year = group("year", "سال ساخت", FilterKind::range);
    // 1990 to 2024 in whole years, for a slider with two thumbs. The "imdb_min" group below has a
    // key ending in "_min" and so gets a single minimum slider with half steps.
    year.range = FilterRange{1990, 2024, 1};
    FilterGroup imdb = group("imdb_min", "حداقل امتیاز", FilterKind::range);
    imdb.range = FilterRange{0, 10, 0.5};
    f.groups << year << imdb;
    return f;
}

// Titles are the slugs in upper case, so "drama" is shown as "DRAMA" and a test can tell a title
// from a slug.
TopicGroup topicGroup(const QString &slug, const QStringList &children)
{
    TopicGroup g{slug, slug.toUpper(), {}};
    for (const QString &c : children)
        g.children.append({0, c, c.toUpper(), std::nullopt});
    return g;
}

// A topic's answer with its archive link, which carries the scope, sort, order and free-only flag
// of the listing. Without a value the topic has no link, which is a success and not a failure.
ApiResult<TopicPage> topicAnswer(std::optional<ArchiveLink> link)
{
    TopicPage page;
    page.topic.title = "T";
    page.topic.archive = std::move(link);
    return success(page);
}

// Writes a query as one string for comparison. QVariantMap iterates in key order, so the result
// does not depend on the order in which filters were set: sort "title" with order "desc" gives
// "order=desc&sort=title". Tests with a column named `params` call it as ::params, since the
// column hides it.
QString params(const CatalogQuery &q)
{
    QStringList parts;
    const QVariantMap map = q.params();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + "=" + it.value().toString();
    return parts.join('&');
}

// The ids of the cards in list order, so that one comparison checks the content, the order and the
// absence of duplicates.
QList<qint64> ids(const CatalogFeed &feed)
{
    QList<qint64> out;
    for (const ContentCard &c : feed.cards())
        out << c.id;
    return out;
}

} // namespace

// Qt Test runs the private slots as test functions; one ending in _data only supplies the rows for
// its namesake. The class has no fields: each case builds what it needs as locals, so the cases do
// not depend on each other's order.
class ArchiveCatalogTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void chips_data();
    void chips();
    void removeFilter_data();
    void removeFilter();
    void refreshAndPages();
    void staleAnswersAreDropped();
    void loadMoreGuards();
    void failures();
    void sortAndFreeOnly();
    void selectionRaces();
    void selectionKeepsTheUserSort();
    void topicFailureAndRetry();
    void feedRowsChangeInPlace();
    void archiveRowsChangeInPlace();
    void dialogRowsChangeInPlace();
    void dialogEdits_data();
    void dialogEdits();
    void dialogCountDebounce();
    void dialogRanges_data();
    void dialogRanges();
    void dialogAnswer();
    void dialogOptionSearch_data();
    void dialogOptionSearch();
    void againstTheService();
};

// ---- chips

void ArchiveCatalogTest::chips_data()
{
    QTest::addColumn<CatalogQuery>("query");
    QTest::addColumn<bool>("withFacets");
    QTest::addColumn<QStringList>("chips"); // group|label|value

    // Chips follow the query's order, selected values first and excluded ones after them. An
    // excluded chip has "!" after its group key. A toggle is labelled by its option alone, without
    // the group's name.
    QTest::newRow("labels from the facets")
        << CatalogQuery{.selected = {{"genres", {"drama"}}, {"features", {"free"}}, {"type", {"movie"}}},
                        .excluded = {{"genres", {"comedy"}}}}
        << true
        << QStringList{"genres|ژانر: درام|drama", "features|رایگان|free", "type|نوع: فیلم|movie",
                       "genres!|به\u200Cجز ژانر: کمدی|comedy"};
    // The two fallbacks are separate: "genres" is known, so only "noir" stays raw, while "mood" is
    // unknown and gives both its key and its value.
    QTest::newRow("unknown group and option fall back to the key and value")
        << CatalogQuery{.selected = {{"genres", {"noir"}}, {"mood", {"calm"}}}} << true
        << QStringList{"genres|ژانر: noir|noir", "mood|mood: calm|calm"};
    // The facets are what mark "features" as toggles. Without them the chip is labelled like one
    // of an ordinary group, with the key in front.
    QTest::newRow("without facets every label is its key and value")
        << CatalogQuery{.selected = {{"features", {"free"}}}} << false << QStringList{"features|features: free|free"};
    // Covers both bounds, a lower one, an upper one, two equal ones and none. Integer 7 and real
    // 7.0 count as equal and give a single "7". The text after the last bar is empty because a
    // range chip carries no value.
    QTest::newRow("ranges")
        << CatalogQuery{.ranges = {{"year", {qint64(1990), qint64(2000)}},
                                   {"imdb_min", {7.5, std::nullopt}},
                                   {"runtime", {std::nullopt, qint64(90)}},
                                   {"votes", {qint64(7), 7.0}},
                                   {"empty", {}}}}
        << true
        << QStringList{"year|سال ساخت: 1990 تا 2000|", "imdb_min|حداقل امتیاز: از 7.5|", "runtime|runtime: تا 90|",
                       "votes|votes: 7|", "empty|empty: |"};
    // A bound held as a double is written with one decimal even when it is whole, unlike the
    // integer years above.
    QTest::newRow("a whole real keeps its fraction")
        << CatalogQuery{.ranges = {{"imdb_min", {8.0, std::nullopt}}}} << true
        << QStringList{"imdb_min|حداقل امتیاز: از 8.0|"};
}

void ArchiveCatalogTest::chips()
{
    QFETCH(CatalogQuery, query);
    QFETCH(bool, withFacets);
    QFETCH(QStringList, chips);
    QStringList got;
    // Joins group, label and value with bars, so that one list comparison covers the texts, the
    // number of chips and their order.
    for (const FilterChip &c : activeFilterChips(query, withFacets ? std::optional(sampleFacets()) : std::nullopt))
        got << c.group + "|" + c.label + "|" + c.value.value_or(QString());
    QCOMPARE(got, chips);
}

void ArchiveCatalogTest::removeFilter_data()
{
    // The column is a position among the chips: selected values come first, then excluded ones,
    // then ranges. That makes drama 0, comedy 1, ir 2, noir 3 and the year range 4.
    QTest::addColumn<int>("chip");
    QTest::addColumn<QString>("params");

    // genres {drama, comedy}, countries {ir}, genres! {noir}, year range.
    QTest::newRow("a selected value") << 0 << "countries=ir&genres=comedy&genres_not=noir&year_from=1990";
    // Position 2 is "ir", the only country, so no empty "countries=" may remain in the query.
    QTest::newRow("the last value drops its key") << 2 << "genres=drama,comedy&genres_not=noir&year_from=1990";
    // "genres" is both a selected and an excluded key here. Removing "noir" must touch the
    // excluded set alone and leave drama and comedy selected.
    QTest::newRow("an excluded value leaves the selected set") << 3 << "countries=ir&genres=drama,comedy&year_from=1990";
    QTest::newRow("a range") << 4 << "countries=ir&genres=drama,comedy&genres_not=noir";
}

void ArchiveCatalogTest::removeFilter()
{
    QFETCH(int, chip);
    QFETCH(QString, params);
    FakeCatalog fake;
    CatalogFeed feed(fake.source());
    QCoro::Task<> applying =
        feed.apply(CatalogQuery{.selected = {{"genres", {"drama", "comedy"}}, {"countries", {"ir"}}},
                                .excluded = {{"genres", {"noir"}}},
                                .ranges = {{"year", {qint64(1990), std::nullopt}}},
                                .sort = "title"});
    // The feed needs an answer before the removal, so that the case starts from a settled listing
    // with known facets.
    fake.answerRefresh(cardsPage({1}, false), success(sampleFacets()));
    QCoro::waitFor(std::move(applying));
    // Two genres, one country, one excluded genre and one range: values are counted singly, not by
    // group.
    QCOMPARE(feed.activeFilterCount(), 5);

    // The removal asks for the new listing at once. Its query is already recorded, so this request
    // stays unanswered.
    feed.removeFilterAt(chip);
    const CatalogQuery sent = fake.catalogCalls.last().query;
    QCOMPARE(sent.sort, std::optional<QString>("title"));
    // Compares the filters alone: the query is rebuilt from its selected and excluded values and
    // its ranges, so the expected strings need no "sort=title". The sort has its own check above.
    QCOMPARE(::params(sent.copyWith({}).cleared() == sent.cleared() ? CatalogQuery{.selected = sent.selected,
                                                                             .excluded = sent.excluded,
                                                                             .ranges = sent.ranges}
                                                                  : sent),
             params);
}

// ---- feed

void ArchiveCatalogTest::refreshAndPages()
{
    FakeCatalog fake;
    CatalogFeed feed(fake.source());
    QAbstractItemModelTester tester(feed.items(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy changes(&feed, &CatalogFeed::changed);
    // The task runs up to its first wait inside this call, so the loading state and both requests
    // can be checked before an answer is released.
    QCoro::Task<> refreshing = feed.refresh();
    QVERIFY(feed.loading());
    QVERIFY(!changes.isEmpty()); // the start is told
    changes.clear();
    // Refreshes advance the generation, later pages do not, as the check after loadMore() shows.
    // An answer can thus be matched to the refresh it belongs to.
    QCOMPARE(feed.generation(), 1);
    QCOMPARE(fake.catalogCalls.size(), 1);
    QCOMPARE(fake.filtersCalls.size(), 1); // both asked at once
    QCOMPARE(fake.catalogCalls.last().page, 1);

    fake.catalogCalls.last().held.release(cardsPage({1, 2, 3}, true));
    QVERIFY(feed.loading()); // the facets are still out
    fake.filtersCalls.last().held.release(success(sampleFacets()));
    QCoro::waitFor(std::move(refreshing));
    QVERIFY(!feed.loading());
    QCOMPARE(ids(feed), (QList<qint64>{1, 2, 3}));
    QCOMPARE(feed.page(), 1);
    QVERIFY(feed.hasMore());
    QVERIFY(feed.hasFacets());
    // The spy was cleared after the start was told, so this counts what came from the answers. Had
    // the cards been announced on their own, a view would have drawn them once with the old
    // facets.
    QCOMPARE(changes.size(), 1); // the cards and the facets, told together

    // A later page that repeats cards appends only the new ones.
    QCoro::Task<> more = feed.loadMore();
    QVERIFY(feed.loadingMore());
    QCOMPARE(fake.catalogCalls.last().page, 2);
    QCOMPARE(feed.generation(), 1);
    // Card 3 is already listed, so the page adds just card 4 and the list becomes 1, 2, 3, 4.
    fake.catalogCalls.last().held.release(cardsPage({3, 4}, true));
    QCoro::waitFor(std::move(more));
    QCOMPARE(ids(feed), (QList<qint64>{1, 2, 3, 4}));
    QCOMPARE(feed.page(), 2);

    // All repeats: the page still counts and has-more follows the page.
    more = feed.loadMore();
    fake.catalogCalls.last().held.release(cardsPage({1, 2}, true));
    QCoro::waitFor(std::move(more));
    QCOMPARE(ids(feed), (QList<qint64>{1, 2, 3, 4}));
    // The page number moves on although no card was added. Otherwise the next loadMore() would ask
    // for the same repeats again.
    QCOMPARE(feed.page(), 3);
    QVERIFY(feed.hasMore());

    // An empty page ends the listing whatever the service says.
    more = feed.loadMore();
    fake.catalogCalls.last().held.release(cardsPage({}, true));
    QCoro::waitFor(std::move(more));
    // The answer claimed that more would follow. Taken at its word, it would let a view ask for
    // page after page without getting a card.
    QVERIFY(!feed.hasMore());

    // Also an empty first page.
    refreshing = feed.refresh();
    fake.answerRefresh(cardsPage({}, true));
    QCoro::waitFor(std::move(refreshing));
    QVERIFY(!feed.hasMore());
    QCOMPARE(feed.items()->count(), 0);
}

void ArchiveCatalogTest::staleAnswersAreDropped()
{
    FakeCatalog fake;
    CatalogFeed feed(fake.source());
    QCoro::Task<> first = feed.refresh();
    fake.answerRefresh(cardsPage({1}, true));
    QCoro::waitFor(std::move(first));

    // A later page in flight, then a refresh: loadingMore clears at once and
    // the later page is dropped when it comes.
    QCoro::Task<> more = feed.loadMore();
    // Starts while page 2 is still out. The task of the abandoned loadMore() is kept and awaited
    // below, because it must still finish when its answer comes.
    QCoro::Task<> second = feed.refresh();
    QVERIFY(!feed.loadingMore());
    QCoro::Task<> third = feed.apply(CatalogQuery{.q = "x"});
    // Three refreshes so far: the first one, the second and the one apply() started. The later
    // page in between did not count.
    QCOMPARE(feed.generation(), 3);

    // catalogCalls now holds the first refresh at 0, the later page at 1, the second refresh at 2
    // and apply() at 3. A later page asks for no facets, so the second refresh is at 1 in
    // filtersCalls.
    fake.catalogCalls[1].held.release(cardsPage({9}, false));
    QCoro::waitFor(std::move(more));
    fake.catalogCalls.last().held.release(cardsPage({30}, false));
    fake.filtersCalls.last().held.release(success(sampleFacets()));
    QCoro::waitFor(std::move(third));
    // The second refresh answers last and is dropped.
    fake.catalogCalls[2].held.release(cardsPage({20}, true));
    // Cards and facets of the outdated refresh differ in kind on purpose: one succeeds, the other
    // fails. Neither the card 20 nor the failure may show up afterwards.
    fake.filtersCalls[1].held.release(serverFailure("x"));
    QCoro::waitFor(std::move(second));
    QCOMPARE(ids(feed), (QList<qint64>{30}));
    QVERIFY(!feed.loading());
    QVERIFY(feed.hasFacets());

    // After dispose nothing changes and nothing is notified.
    QCoro::Task<> late = feed.refresh();
    // Read after the refresh has begun, so it holds what the feed shows while loading. The spy is
    // also created after the start, whose signal would otherwise be counted.
    const QList<qint64> shown = ids(feed);
    QSignalSpy changes(&feed, &CatalogFeed::changed);
    feed.dispose();
    fake.answerRefresh(cardsPage({40}, false), success(CatalogFilters{}));
    // The task still has to end after dispose(); only its effect on the feed is dropped.
    QCoro::waitFor(std::move(late));
    QCOMPARE(ids(feed), shown);
    QCOMPARE(feed.facets()->total, sampleFacets().total);
    QCOMPARE(changes.size(), 0);
}

void ArchiveCatalogTest::loadMoreGuards()
{
    FakeCatalog fake;
    CatalogFeed feed(fake.source());
    // A guarded loadMore() finishes without asking, so waitFor() returns at once. If the guard let
    // it through, it would wait here for an answer that nobody releases.
    QCoro::waitFor(feed.loadMore()); // page 0
    QCOMPARE(fake.catalogCalls.size(), 0);

    QCoro::Task<> refreshing = feed.refresh();
    QCoro::waitFor(feed.loadMore()); // while loading
    // The one call is the refresh itself; loadMore() added none while the first page was out.
    QCOMPARE(fake.catalogCalls.size(), 1);
    fake.answerRefresh(cardsPage({1}, false));
    QCoro::waitFor(std::move(refreshing));
    // The first page said that nothing follows, so the feed must not ask for page 2.
    QCoro::waitFor(feed.loadMore()); // no more
    QCOMPARE(fake.catalogCalls.size(), 1);
}

void ArchiveCatalogTest::failures()
{
    FakeCatalog fake;
    CatalogFeed feed(fake.source());
    QCoro::Task<> refreshing = feed.refresh();
    fake.answerRefresh(cardsPage({1, 2}, true), success(sampleFacets()));
    QCoro::waitFor(std::move(refreshing));

    // A failed later page keeps the cards and says why.
    QCoro::Task<> more = feed.loadMore();
    fake.catalogCalls.last().held.release(serverFailure("صفحه بعد نیامد"));
    QCoro::waitFor(std::move(more));
    // The text is the message of the server's failure, passed on unchanged.
    QCOMPARE(feed.loadMoreErrorText(), QStringLiteral("صفحه بعد نیامد"));
    QCOMPARE(feed.items()->count(), 2);
    // The page stays at the last one that arrived. That is why the retry asks for page 2 and not
    // for page 3.
    QCOMPARE(feed.page(), 1);

    // The footer's retry asks for that page again.
    more = feed.loadMore();
    QCOMPARE(fake.catalogCalls.last().page, 2);
    // The old failure goes when the retry starts, not when it is answered, so the error and the
    // loading state do not show together.
    QVERIFY(!feed.hasLoadMoreError());
    fake.catalogCalls.last().held.release(serverFailure("صفحه بعد نیامد"));
    QCoro::waitFor(std::move(more));

    // A failed first page empties the list and is no later page's failure;
    // failed facets keep the last ones. Nothing follows it but a refresh.
    refreshing = feed.refresh();
    QVERIFY(!feed.hasLoadMoreError());
    fake.answerRefresh(serverFailure("فهرست نیامد"), serverFailure("x"));
    QCoro::waitFor(std::move(refreshing));
    QCOMPARE(feed.errorText(), QStringLiteral("فهرست نیامد"));
    QVERIFY(!feed.hasLoadMoreError());
    QCOMPARE(feed.items()->count(), 0);
    // Back to 0, as before the first refresh, which is the state in which loadMore() does nothing.
    QCOMPARE(feed.page(), 0);
    // The 42 comes from the first refresh's facets. The filters stay usable although the latest
    // facets request failed.
    QCOMPARE(feed.facets()->total, 42);
    const qsizetype asked = fake.catalogCalls.size();
    QCoro::waitFor(feed.loadMore());
    // The model's own report that the viewport has room must not ask for a page either: there is
    // no first page to continue.
    feed.items()->setViewportFilled(false);
    QCOMPARE(fake.catalogCalls.size(), asked);
}

void ArchiveCatalogTest::sortAndFreeOnly()
{
    FakeCatalog fake;
    CatalogFeed feed(fake.source());
    // No facets: the order stays the query's.
    QCoro::Task<> applying = feed.apply(CatalogQuery{.order = "desc"}, true);
    // The second argument of apply() says that the scope is free-only. It takes effect at once,
    // before an answer.
    QVERIFY(feed.freeOnly());
    fake.answerRefresh(cardsPage({1}, false), serverFailure("x"));
    QCoro::waitFor(std::move(applying));
    QCOMPARE(feed.currentSortKey(), QString()); // no facets: no menu
    feed.changeSort("title");
    // Without facets the feed does not know the order that belongs to "title", so it sends the new
    // key with the "desc" the query already had.
    QCOMPARE(::params(fake.catalogCalls.last().query), "order=desc&sort=title");
    fake.answerRefresh(cardsPage({1}, false), success(sampleFacets()));
    // changeSort() hands back no task to wait for, so the test polls the loading state while the
    // event loop runs.
    QTRY_VERIFY(!feed.loading());
    QVERIFY(feed.freeOnly()); // the scope flag stays

    feed.changeSort("newest");
    QCOMPARE(::params(fake.catalogCalls.last().query), "order=desc&sort=newest");
    fake.answerRefresh(cardsPage({1}, false), success(sampleFacets()));
    feed.changeSort("title");
    // Now the facets are known, and the order switches to the one "title" has there, asc. With
    // "newest" before it, the query's "desc" and the facets' order were the same.
    QCOMPARE(::params(fake.catalogCalls.last().query), "order=asc&sort=title");
    fake.answerRefresh(cardsPage({1}, false), success(sampleFacets()));
    QTRY_VERIFY(!feed.loading());
    QCOMPARE(feed.currentSortLabel(), QStringLiteral("عنوان"));

    // The free feature makes the listing free-only whatever the scope says.
    applying = feed.apply(CatalogQuery{.selected = {{"features", {"free"}}}}, false);
    // The scope flag is false here, so the selected "free" feature alone decides.
    QVERIFY(feed.freeOnly());
    fake.answerRefresh(cardsPage({1}, false), success(sampleFacets()));
    QCoro::waitFor(std::move(applying));
    // The applied query names no sort, so the current key falls back to the facets' defaultSort.
    QCOMPARE(feed.currentSortKey(), QStringLiteral("newest")); // the facets' default
    // Free-only describes the listing and is not written into the cards: this one still has the
    // false that card() gave it.
    QCOMPARE(feed.items()->data(feed.items()->index(0), CatalogCardModel::IsFreeRole), QVariant(false));
}

// ---- archive

void ArchiveCatalogTest::selectionRaces()
{
    FakeCatalog fake;
    ArchiveProvider archive(fake.source(), fake.topics(), nullptr);
    QCoro::Task<> loading = archive.ensureLoaded();
    QVERIFY(archive.topicLoading());
    // The first load is still waiting for the groups, yet the second call ends at once and sends
    // nothing.
    QCoro::waitFor(archive.ensureLoaded()); // once
    QCOMPARE(fake.groupCalls.size(), 1);
    fake.groupCalls.last().release(success(QList<TopicGroup>{topicGroup("movies", {"action", "drama"}),
                                                             topicGroup("series", {})}));
    // The groups' answer ends the topic loading, and by now the catalogue has been asked once. Its
    // cards are still out.
    QVERIFY(!archive.topicLoading());
    QCOMPARE(fake.catalogCalls.size(), 1);
    fake.answerRefresh(cardsPage({1}, false), success(sampleFacets()));
    QCoro::waitFor(std::move(loading));
    // "All" comes first, followed by one tab for each of the two groups.
    QCOMPARE(archive.tabs().size(), 3);
    QCOMPARE(archive.tabs().first().title, QStringLiteral("همه"));

    // A tab, then "all" before the tab's answer: the late answer is dropped.
    archive.onTabSelected("movies");
    QVERIFY(archive.topicLoading());
    QCOMPARE(archive.subtopics().size(), 2);
    archive.onTabSelected("all");
    QVERIFY(!archive.topicLoading());
    // One request from the first load and one from going back to "all". Choosing "movies" sent
    // none, because its listing has to wait for the topic's link.
    QCOMPARE(fake.catalogCalls.size(), 2);
    fake.topicCalls.last().held.release(topicAnswer(ArchiveLink{"genre:x", "X", {}, {}, false}));
    QVERIFY(!archive.topicLoading());
    QCOMPARE(fake.catalogCalls.size(), 2);
    // A dropped answer is not kept in the cache either, so the next choice of "movies" has to ask
    // again.
    QVERIFY(!archive.isCached("movies"));

    // Two topics in a row: only the later one lands and is cached.
    archive.onTabSelected("movies");
    archive.onSubtopicSelected("drama");
    // The dropped "movies" is at 0, the new "movies" at 1 and "drama" at 2.
    QCOMPARE(fake.topicCalls.size(), 3);
    // Answered in reverse: "drama" lands first, then the outdated "movies" arrives and must not
    // replace its scope.
    fake.topicCalls[2].held.release(topicAnswer(ArchiveLink{"genre:drama", "D", "imdb", "desc", true}));
    fake.topicCalls[1].held.release(topicAnswer(ArchiveLink{"movies", "M", {}, {}, false}));
    QVERIFY(!archive.topicLoading());
    // Scope, sort and order come from the link of "drama". The query is recorded when the
    // catalogue is asked, so these listings need no answer.
    QCOMPARE(::params(fake.catalogCalls.last().query), "order=desc&scope=genre:drama&sort=imdb");
    QVERIFY(archive.scopeFreeOnly());
    QVERIFY(archive.isCached("drama"));
    QVERIFY(!archive.isCached("movies"));

    // The same tab with no subtopic does nothing; with a subtopic it reloads the tab.
    const qsizetype calls = fake.topicCalls.size();
    // Choosing the current subtopic again is no change, so neither the topic nor its listing is
    // asked for.
    archive.onSubtopicSelected("drama");
    QCOMPARE(fake.topicCalls.size(), calls);
    archive.onTabSelected("movies");
    QCOMPARE(archive.selectedSubtopic(), std::nullopt);
    // "movies" was never cached, as both of its earlier answers were dropped, so going back to the
    // tab costs a request.
    QCOMPARE(fake.topicCalls.size(), calls + 1);
    QCOMPARE(fake.topicCalls.last().slug, QStringLiteral("movies"));
    // A topic without a link is cached as absent and lists the unscoped catalogue.
    fake.topicCalls.last().held.release(topicAnswer(std::nullopt));
    // Empty means that the scope, sort and order from the link of "drama" are gone too, not only
    // the scope.
    QCOMPARE(::params(fake.catalogCalls.last().query), QString());
    QVERIFY(!archive.scopeFreeOnly());
    QVERIFY(archive.isCached("movies"));
    archive.onSubtopicSelected("drama"); // cached: no request
    QCOMPARE(fake.topicCalls.size(), calls + 1);
    // The cached link brings back the whole listing of "drama", including the imdb sort and its
    // order.
    QCOMPARE(::params(fake.catalogCalls.last().query), "order=desc&scope=genre:drama&sort=imdb");
}

void ArchiveCatalogTest::selectionKeepsTheUserSort()
{
    FakeCatalog fake;
    ArchiveProvider archive(fake.source(), fake.topics(), nullptr);
    QCoro::Task<> loading = archive.ensureLoaded();
    fake.groupCalls.last().release(success(QList<TopicGroup>{topicGroup("movies", {"drama"})}));
    fake.answerRefresh(cardsPage({1}, false), success(sampleFacets()));
    QCoro::waitFor(std::move(loading));

    // Filters chosen under one tab do not follow to another.
    archive.applyLater(CatalogQuery{.selected = {{"countries", {"ir"}}}});
    // Called while the listing from applyLater() is still out. The sort must build on the query
    // just applied, so the country stays in it.
    archive.changeSort("title");
    QVERIFY(archive.userSorted());
    QCOMPARE(::params(fake.catalogCalls.last().query), "countries=ir&order=asc&sort=title");
    archive.onTabSelected("movies");
    fake.topicCalls.last().held.release(topicAnswer(ArchiveLink{"movies", "M", "imdb", "desc", false}));
    // The link asks for imdb and desc, but a sort chosen by the user goes before it. The country
    // filter is gone, while the scope is the new topic's.
    QCOMPARE(::params(fake.catalogCalls.last().query), "order=asc&scope=movies&sort=title");
    archive.onTabSelected("all");
    // Leaving the topic drops its scope; the user's sort stays for the unscoped listing as well.
    QCOMPARE(::params(fake.catalogCalls.last().query), "order=asc&sort=title");
}

void ArchiveCatalogTest::topicFailureAndRetry()
{
    FakeCatalog fake;
    ArchiveProvider archive(fake.source(), fake.topics(), nullptr);
    // A failed group list: asked once, only "all", the catalogue loads unscoped.
    QCoro::Task<> loading = archive.ensureLoaded();
    // A failure here must not hold up the archive: the catalogue is asked all the same, which is
    // why a refresh can be answered on the next line.
    fake.groupCalls.last().release(serverFailure("x"));
    fake.answerRefresh(cardsPage({1, 2}, false), success(sampleFacets()));
    QCoro::waitFor(std::move(loading));
    QCOMPARE(archive.tabs().size(), 1);
    // A failed group list counts as loaded. Without that, the ensureLoaded() below would ask for
    // the groups once more.
    QVERIFY(archive.topicsLoaded());
    QCoro::waitFor(archive.ensureLoaded());
    QCOMPARE(fake.groupCalls.size(), 1);

    // A failed topic shows its text over the earlier cards; retry asks again.
    archive.onTabSelected("movies");
    // The groups failed, so "movies" is not among the tabs, yet its topic is asked for. blocking()
    // holds while that request is out, although cards are listed.
    QVERIFY(archive.blocking());
    fake.topicCalls.last().held.release(serverFailure("موضوع نیامد"));
    QCOMPARE(archive.failureText(), QStringLiteral("موضوع نیامد"));
    QCOMPARE(archive.items()->count(), 2);
    // Taken before the retry to show the order of steps: retry() repeats the topic request first,
    // and the catalogue is asked only once the topic has answered.
    const qsizetype catalogCalls = fake.catalogCalls.size();
    archive.retry();
    QCOMPARE(fake.topicCalls.size(), 2);
    // The text goes as soon as the retry starts.
    QCOMPARE(archive.failureText(), QString());
    fake.topicCalls.last().held.release(topicAnswer(std::nullopt));
    QCOMPARE(fake.catalogCalls.size(), catalogCalls + 1);
    fake.answerRefresh(serverFailure("فهرست نیامد"));
    // The refresh was started by the topic's answer, so the test holds no task for it and polls
    // instead.
    QTRY_VERIFY(!archive.loading());
    // No topic failure now: retry refreshes the catalogue.
    archive.retry();
    // retry() picks its request by what failed last: the topic before, the catalogue now, so the
    // number of topic calls stays at 2.
    QCOMPARE(fake.catalogCalls.size(), catalogCalls + 2);
    QCOMPARE(fake.topicCalls.size(), 2);
}

// ---- the rows the views draw: changed in place, quiet when nothing changed

void ArchiveCatalogTest::feedRowsChangeInPlace()
{
    FakeCatalog fake;
    CatalogFeed feed(fake.source());
    // Attached before the first query, so the counters see the rows from an empty model on.
    RowSignals chips(feed.chips());
    RowSignals sorts(feed.sorts());
    const CatalogQuery query{.selected = {{"genres", {"drama"}}, {"countries", {"ir"}}},
                             .ranges = {{"year", {qint64(1990), std::nullopt}}}};
    feed.applyLater(query);
    // One chip each for the genre, the country and the year range. They appear before an answer
    // does, with labels such as "genres: drama".
    QCOMPARE(chips.inserted, 3); // labelled by their keys until the facets come
    fake.answerRefresh(cardsPage({1}, false), success(sampleFacets()));
    // Each of the three labels changes once the facets name its group. The rows are rewritten
    // where they are, so nothing is removed or inserted.
    QCOMPARE(chips.changed, 3); // now by the facets' labels
    QCOMPARE(sorts.inserted, 2);
    QCOMPARE(feed.chips()->items().at(0).label, QStringLiteral("ژانر: درام"));
    QCOMPARE(feed.sorts()->data(feed.sorts()->index(1), SortChoiceModel::LabelRole), QVariant(QStringLiteral("عنوان")));

    // The same listing again: nothing to tell.
    chips.clear();
    sorts.clear();
    // The rows are built anew from equal facets. Since equal rows are left alone, the views hear
    // nothing and keep their delegates.
    feed.requestRefresh();
    fake.answerRefresh(cardsPage({1}, false), success(sampleFacets()));
    QVERIFY(chips.quiet());
    QVERIFY(sorts.quiet());

    // A chip removed: the rows after it move up in place, the last goes.
    feed.removeFilterAt(0);
    fake.answerRefresh(cardsPage({1}, false), success(sampleFacets()));
    // Drama, ir and year become ir and year. Rows 0 and 1 differ from before and are set anew, and
    // row 2 is removed: two changed, one removed.
    QCOMPARE(chips.removed, 1);
    QCOMPARE(chips.changed, 2);
    QCOMPARE(feed.activeFilterCount(), 2);
    QCOMPARE(chips.resets + sorts.resets, 0);
    QVERIFY(sorts.quiet());
}

void ArchiveCatalogTest::archiveRowsChangeInPlace()
{
    FakeCatalog fake;
    ArchiveProvider archive(fake.source(), fake.topics(), nullptr);
    // "All" is in the model from construction, before this counter exists, so it does not appear
    // among the inserted rows.
    RowSignals tabs(archive.tabModel());
    RowSignals subtopics(archive.subtopicModel());
    QCOMPARE(archive.tabModel()->count(), 1); // "all" before the groups come
    QCoro::Task<> loading = archive.ensureLoaded();
    fake.groupCalls.last().release(success(QList<TopicGroup>{topicGroup("movies", {"action", "drama"}),
                                                             topicGroup("series", {})}));
    fake.answerRefresh(cardsPage({1}, false), success(sampleFacets()));
    QCoro::waitFor(std::move(loading));
    // The two groups are added after "all", whose row is not touched.
    QCOMPARE(tabs.inserted, 2);
    QCOMPARE(archive.tabModel()->data(archive.tabModel()->index(1), ArchiveTabModel::TabIdRole), QVariant("movies"));
    QCOMPARE(archive.selectedTabIndex(), 0);
    QVERIFY(subtopics.quiet()); // "all" has no subtopics

    // A group with subtopics: "all" first, then each of them.
    tabs.clear();
    archive.onTabSelected("movies");
    QCOMPARE(archive.selectedTabIndex(), 1);
    // Action and drama, plus the "all" chip in front of them. They come with the choice of the
    // tab, before its topic has answered.
    QCOMPARE(subtopics.inserted, 3);
    // The "all" chip has an empty slug, as no subtopic is chosen with it.
    QCOMPARE(archive.subtopicModel()->data(archive.subtopicModel()->index(0), SubtopicChipModel::SlugRole), QVariant(""));
    QCOMPARE(archive.subtopicModel()->data(archive.subtopicModel()->index(2), SubtopicChipModel::TitleRole),
             QVariant("DRAMA"));

    // A subtopic chosen, the listing refreshed: the rows stay as they are.
    subtopics.clear();
    // Replaces the topic request of "movies", which is still out. The last topic call is therefore
    // that of "drama".
    archive.onSubtopicSelected("drama");
    fake.topicCalls.last().held.release(topicAnswer(std::nullopt));
    archive.requestRefresh();
    fake.answerRefresh(cardsPage({1}, false), success(sampleFacets()));
    // These counters were cleared before the tab was chosen, so the choice itself changed no tab
    // row: it is told by selectedTabIndex() and not by the rows.
    QVERIFY(tabs.quiet());
    QVERIFY(subtopics.quiet());

    // A group without subtopics: the chips go, "all" with them.
    archive.onTabSelected("series");
    // Action, drama and "all" are removed together; an "all" chip on its own would offer no
    // choice.
    QCOMPARE(subtopics.removed, 3);
    QCOMPARE(tabs.resets + subtopics.resets, 0);
}

void ArchiveCatalogTest::dialogRowsChangeInPlace()
{
    FakeCatalog fake;
    ManualClock clock;
    FilterDialogState state;
    state.setSource(fake.source());
    state.setClock(&clock);
    RowSignals groups(state.groupModel());
    // The option model can be had before start(), so the rows that start() adds are counted. The
    // check of OptionsRole below shows that the views get this same object.
    RowSignals genres(state.groupModel()->optionsOf("genres"));
    RowSignals countries(state.groupModel()->optionsOf("countries"));
    state.start(sampleFacets(), CatalogQuery{});
    QCOMPARE(groups.inserted, sampleFacets().groups.size());
    QCOMPARE(genres.inserted, 2);
    QCOMPARE(countries.inserted, 1);
    // Row 0 is "genres", the first group of sampleFacets().
    const QModelIndex first = state.groupModel()->index(0);
    QCOMPARE(state.groupModel()->data(first, FilterGroupModel::OptionsRole).value<FilterOptionModel *>(),
             state.groupModel()->optionsOf("genres"));
    groups.clear();
    genres.clear();
    countries.clear();

    // One option tapped: its group's row (its badge) and that option alone.
    state.tapOption("genres", "comedy");
    QCOMPARE(groups.changed, 1);
    QCOMPARE(genres.changed, 1);
    // Row 1 of "genres" is "comedy". One tap on an option of a multi-exclude group includes it.
    QCOMPARE(state.groupModel()->optionsOf("genres")->items().at(1).state, int(FilterOptionRow::Included));
    QVERIFY(countries.quiet());

    // The counts answer with the same facets: nothing to tell.
    groups.clear();
    genres.clear();
    // The clock moves only when the test moves it, so the delay passes without real waiting. The
    // request itself starts from the event loop, hence the polling on the next line.
    clock.advanceMs(FilterDialogState::kCountDelayMs);
    QTRY_COMPARE(fake.filtersCalls.size(), 1);
    fake.filtersCalls.last().held.release(success(sampleFacets()));
    // Gives the dialog one more turn of the event loop, so that a late change would be seen by the
    // checks that follow.
    QTest::qWait(0);
    QVERIFY(groups.quiet());
    QVERIFY(genres.quiet());

    // New counts change the options that have them.
    CatalogFilters counted = sampleFacets();
    // Option 0 of group 1 is "ir", whose count goes from 0 to 5. The rest equals the earlier
    // facets, so one row of one option model may change.
    counted.groups[1].options[0].count = 5;
    state.tapOption("type", "movie");
    // Cleared after the tap, because the tap itself changes the row of "type". What is counted
    // from here on comes from the new counts.
    groups.clear();
    clock.advanceMs(FilterDialogState::kCountDelayMs);
    QTRY_COMPARE(fake.filtersCalls.size(), 2);
    fake.filtersCalls.last().held.release(success(counted));
    QTest::qWait(0);
    QCOMPARE(countries.changed, 1);
    // A group's row does not hold the counts of its options, so a new count is told by the option
    // model alone.
    QVERIFY(groups.quiet());
    QVERIFY(genres.quiet());
    QCOMPARE(groups.resets + genres.resets + countries.resets, 0);
}

// ---- filter dialog

void ArchiveCatalogTest::dialogEdits_data()
{
    QTest::addColumn<QStringList>("taps"); // key=value
    QTest::addColumn<QString>("params");
    QTest::addColumn<int>("genresBadge");

    // The last column is the badge of "genres" after the taps. It stays 0 where only other groups
    // were tapped.
    QTest::newRow("single replaces") << QStringList{"type=movie", "type=series"} << "type=series" << 0;
    QTest::newRow("single tapped again clears") << QStringList{"type=movie", "type=movie"} << "" << 0;
    // The second tap on "ir" takes it out again, which leaves drama and a badge of 1.
    QTest::newRow("multi adds and removes")
        << QStringList{"countries=ir", "genres=drama", "countries=ir"} << "genres=drama" << 1;
    // Taps lead from unset to included to excluded and back. Drama gets two and ends excluded,
    // comedy gets one and ends included; the badge counts both.
    QTest::newRow("multi_exclude cycles")
        << QStringList{"genres=drama", "genres=comedy", "genres=drama"} << "genres=comedy&genres_not=drama" << 2;
    QTest::newRow("multi_exclude third tap clears")
        << QStringList{"genres=drama", "genres=drama", "genres=drama"} << "" << 0;
    // "free" is switched on and off again, "dubbed" stays on. A toggle is sent under its own name,
    // as "dubbed=true", and not as a value of "features".
    QTest::newRow("toggles") << QStringList{"features=free", "features=dubbed", "features=free"} << "dubbed=true"
                             << 0;
}

void ArchiveCatalogTest::dialogEdits()
{
    QFETCH(QStringList, taps);
    QFETCH(QString, params);
    QFETCH(int, genresBadge);
    FakeCatalog fake;
    ManualClock clock;
    FilterDialogState state;
    state.setSource(fake.source());
    state.setClock(&clock);
    // Starts with a sort and an order so that clearAll() has something to keep.
    state.start(sampleFacets(), CatalogQuery{.sort = "title", .order = "asc"});
    // The text before the first "=" is the group key, the rest is the option's value.
    for (const QString &tap : taps)
        state.tapOption(tap.section('=', 0, 0), tap.section('=', 1));
    // Rebuilt from the filters alone, which leaves the sort and order of the start out of the
    // comparison.
    QCOMPARE(::params(CatalogQuery{.selected = state.draft().selected,
                                   .excluded = state.draft().excluded,
                                   .ranges = state.draft().ranges}),
             params);
    QCOMPARE(state.draft().activeCount("genres"), genresBadge);
    // Taps that cancel each other must leave no trace, such as a key with an empty set, or the
    // dialog would still claim to have filters.
    QCOMPARE(state.hasFilters(), !params.isEmpty());

    // Clear all keeps scope, text, sort and order.
    state.clearAll();
    QCOMPARE(::params(state.draft()), "order=asc&sort=title");
    QVERIFY(!state.hasFilters());
}

void ArchiveCatalogTest::dialogCountDebounce()
{
    FakeCatalog fake;
    ManualClock clock;
    FilterDialogState state;
    state.setSource(fake.source());
    state.setClock(&clock);
    state.start(sampleFacets(), CatalogQuery{});
    // Three quick edits: one request, for the last draft.
    state.tapOption("countries", "ir");
    // The edits fall at 0, 200 and 500 ms. Each restarts the delay of 350 ms, so the request is
    // due at 850. If they did not, the first edit would send one at 350 and the second at 550.
    clock.advanceMs(200);
    state.tapOption("type", "movie");
    clock.advanceMs(300);
    state.tapOption("genres", "drama");
    clock.advanceMs(349);
    // Lets the event loop run, so that a request sent too early, here at 849 ms, would have been
    // recorded.
    QTest::qWait(0);
    QCOMPARE(fake.filtersCalls.size(), 0);
    clock.advanceMs(1);
    QTRY_COMPARE(fake.filtersCalls.size(), 1);
    QCOMPARE(::params(fake.filtersCalls.last().query), "countries=ir&genres=drama&type=movie");
    // Three edits made one count: the generation follows the requests and not the edits. It is
    // already 1 while the answer is still out.
    QCOMPARE(state.countGeneration(), 1);

    // A newer count wins over an older one that answers later.
    state.tapOption("genres", "comedy");
    clock.advanceMs(350);
    QTRY_COMPARE(fake.filtersCalls.size(), 2);
    CatalogFilters newer = sampleFacets();
    newer.total = 7;
    CatalogFilters older = sampleFacets();
    older.total = 99;
    // The second request answers first with 7. The older one then brings 99, which must not
    // replace it.
    fake.filtersCalls[1].held.release(success(newer));
    fake.filtersCalls[0].held.release(success(older));
    QTest::qWait(0);
    QCOMPARE(state.total(), 7);

    // A failed count changes nothing; a count after the closing is dropped.
    state.tapOption("genres", "comedy");
    // Repeated taps on "comedy" include it, exclude it and clear it. Each changes the draft and so
    // sets off another count.
    clock.advanceMs(350);
    QTRY_COMPARE(fake.filtersCalls.size(), 3);
    fake.filtersCalls.last().held.release(serverFailure("x"));
    QTest::qWait(0);
    QCOMPARE(state.total(), 7);
    state.tapOption("genres", "comedy");
    clock.advanceMs(350);
    QTRY_COMPARE(fake.filtersCalls.size(), 4);
    // Closes the dialog with the fourth request out. Its answer carries 99, so a total of 7 shows
    // that it was dropped.
    state.dismiss();
    fake.filtersCalls.last().held.release(success(older));
    QTest::qWait(0);
    QCOMPARE(state.total(), 7);
    // And an edit waiting for its delay when the dialog closes sends nothing.
    FilterDialogState other;
    // Shares the fake and the clock with the first dialog, so the number of calls goes on from 4
    // and another one would show.
    other.setSource(fake.source());
    other.setClock(&clock);
    other.start(sampleFacets(), CatalogQuery{});
    other.tapOption("type", "movie");
    other.apply();
    // 400 ms is past the delay of 350, so the pending count would have been sent by now.
    clock.advanceMs(400);
    QTest::qWait(0);
    QCOMPARE(fake.filtersCalls.size(), 4);
}

void ArchiveCatalogTest::dialogRanges_data()
{
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");
    QTest::addColumn<double>("step");
    QTest::addColumn<int>("divisions");
    QTest::addColumn<int>("decimals");

    // (2024 - 1990) / 1 gives 34 divisions.
    QTest::newRow("whole steps") << 1990.0 << 2024.0 << 1.0 << 34 << 0;
    QTest::newRow("half steps") << 0.0 << 10.0 << 0.5 << 20 << 1;
    // 10 / 0.001 would be 10000 and is cut to 1000. The label has one decimal even for so small a
    // step.
    QTest::newRow("at most 1000") << 0.0 << 10.0 << 0.001 << 1000 << 1;
    // 1 / 5 is 0.2, which rounds to 0, and a slider needs at least one division.
    QTest::newRow("at least 1") << 0.0 << 1.0 << 5.0 << 1 << 0;
    // Taken as 1, the step gives 10 / 1 = 10 divisions. decimals() treats 0 separately and gives
    // none.
    QTest::newRow("a step of 0 counts as 1") << 0.0 << 10.0 << 0.0 << 10 << 0;
}

void ArchiveCatalogTest::dialogRanges()
{
    QFETCH(double, min);
    QFETCH(double, max);
    QFETCH(double, step);
    QFETCH(int, divisions);
    QFETCH(int, decimals);
    QCOMPARE(RangeRules::divisions(min, max, step), divisions);
    QCOMPARE(RangeRules::decimals(step), decimals);

    // Two thumbs report whole numbers (halves away from zero); a minimum slider its value.
    QCOMPARE(RangeRules::wholeBound(1995.5), 1996);
    // The half goes away from zero: -0.5 becomes -1, not 0.
    QCOMPARE(RangeRules::wholeBound(-0.5), -1);
    FakeCatalog fake;
    ManualClock clock;
    FilterDialogState state;
    state.setSource(fake.source());
    state.setClock(&clock);
    state.start(sampleFacets(), CatalogQuery{});
    // Looks the row up anew on each call and returns a copy, since the edits replace the rows. An
    // unknown key gives an empty row, which fails the comparison that uses it.
    const auto row = [&state](const QString &key) {
        for (const FilterGroupRow &g : state.groupModel()->items())
            if (g.key == key)
                return g;
        return FilterGroupRow{};
    };
    // A range that is not set is labelled "all" rather than with its full span.
    QCOMPARE(row("year").rangeLabel, QStringLiteral("همه"));
    state.setBounds("year", 1995.5, 2010.2);
    // 1995.5 rounds up to 1996 and 2010.2 down to 2010. The bounds go out as two keys, with _from
    // and _to.
    QCOMPARE(::params(state.draft()), "year_from=1996&year_to=2010");
    QCOMPARE(row("year").rangeLabel, QStringLiteral("1996 تا 2010"));
    state.setMinimum("imdb_min", 7.5);
    // The single slider keeps its half step: 7.5 is not rounded, and the label shows one decimal
    // because the step is below 1.
    QCOMPARE(row("imdb_min").rangeLabel, QStringLiteral("از 7.5"));
    QVERIFY(row("imdb_min").minimumOnly);
    // The upper end stays at the facet's maximum, as this slider sets only a minimum.
    QCOMPARE(row("imdb_min").upper, 10.0);
    // Back to the full span: still set until removed.
    state.setBounds("year", 1990, 2024);
    // Choosing the full span is not the same as having no range: the badge still counts it, and
    // only removeRange() takes it out.
    QCOMPARE(state.draft().activeCount("year"), 1);
    state.removeRange("year");
    QCOMPARE(::params(state.draft()), "imdb_min=7.5");
}

void ArchiveCatalogTest::dialogAnswer()
{
    FakeCatalog fake;
    ManualClock clock;
    // Has a scope and a sort besides the filter, to show that the answer is the whole query and
    // not just what the dialog edits.
    const CatalogQuery start{.scope = "movies", .selected = {{"genres", {"drama"}}}, .sort = "title"};
    {
        FilterDialogState state;
        state.setClock(&clock);
        state.start(sampleFacets(), start);
        // Asked for before the dialog ends, as a caller would do; the task waits until apply() or
        // dismiss() settles it.
        QCoro::Task<std::optional<CatalogQuery>> answer = state.result();
        state.apply();
        const std::optional<CatalogQuery> got = QCoro::waitFor(std::move(answer));
        QVERIFY(got);
        QCOMPARE(*got, start); // unchanged, still answered
    }
    {
        FilterDialogState state;
        state.setClock(&clock);
        state.start(sampleFacets(), start);
        state.toggleGroup("genres");
        // The search text belongs to the open group, so a group has to be opened first.
        state.setOptionFilter("DR");
        QCOMPARE(state.expandedKey(), std::optional<QString>("genres"));
        state.toggleGroup("countries"); // one open group; its search starts empty
        QCOMPARE(state.optionFilter(), QString());
        // A second tap on the open group closes it, which leaves none open.
        state.toggleGroup("countries");
        QCOMPARE(state.expandedKey(), std::nullopt);
        QCoro::Task<std::optional<CatalogQuery>> answer = state.result();
        // Makes the draft differ from the start, so that the empty answer shows the edit being
        // given up. The clock does not move, so no count falls due and the dialog needs no source.
        state.tapOption("type", "movie");
        state.dismiss();
        // Comes after the dismissal and must not turn the empty answer into a query.
        state.apply(); // the first ending counts
        QCOMPARE(QCoro::waitFor(std::move(answer)), std::nullopt);
    }
}

void ArchiveCatalogTest::dialogOptionSearch_data()
{
    QTest::addColumn<int>("options");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<bool>("searchable");
    QTest::addColumn<int>("shown");

    // The search field starts at seven options, so six is the last number without it.
    QTest::newRow("six options: no search field") << 6 << "dr" << false << 6;
    QTest::newRow("seven options: the search field") << 7 << "" << true << 7;
    // The labels run from "Drama 1" to "Drama 7", so one of them matches. From ten options on,
    // "Drama 10" would match as well.
    QTest::newRow("labels match without regard to case") << 7 << "DRAMA 1" << true << 1;
    QTest::newRow("nothing matches") << 7 << "x" << true << 0;
}

void ArchiveCatalogTest::dialogOptionSearch()
{
    QFETCH(int, options);
    QFETCH(QString, filter);
    QFETCH(bool, searchable);
    QFETCH(int, shown);
    CatalogFilters facets;
    // A group of its own, because the number of options differs from row to row. The labels differ
    // only in their number.
    FilterGroup genres{"genres", "G", FilterKind::multi, {}, std::nullopt};
    for (int i = 1; i <= options; ++i)
        genres.options.append({QString::number(i), QStringLiteral("Drama %1").arg(i), i});
    facets.groups = {genres};
    FilterDialogState state;
    // Attached while the model is empty, so the tester also follows the filling by start() and the
    // filtering.
    QAbstractItemModelTester tester(state.groupModel()->optionsOf("genres"),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    state.start(facets, CatalogQuery{});
    state.toggleGroup("genres");
    state.setOptionFilter(filter);
    const FilterGroupRow row = state.groupModel()->items().first();
    // Depends on the number of options in the facets, not on those left by the filter: with seven
    // options and no match the field stays, so the text can be changed.
    QCOMPARE(row.searchable, searchable);
    // The model given to the views holds just the matching options.
    QCOMPARE(state.groupModel()->optionsOf("genres")->count(), shown);
}

// The sample catalogue filtered for real: the feed's query reaches the service
// and the cards and counts follow it.
void ArchiveCatalogTest::againstTheService()
{
    test::ServiceRig rig({testservice::BaseMode::Normal});
    // The repositories are declared before the archive and so outlive it.
    CatalogRepository catalog(*rig.api);
    DiscoverRepository discover(*rig.api);
    ArchiveProvider archive(CatalogSource::from(catalog), TopicSource::from(discover), nullptr);
    QCoro::waitFor(archive.ensureLoaded());
    QVERIFY(archive.tabs().size() > 1);
    // One full page, matching the per_page=24 in the raw query below.
    QCOMPARE(archive.items()->count(), 24);
    QVERIFY(archive.hasMore());
    // The unfiltered total, kept for comparison before the filters replace the facets.
    const qint64 everything = archive.facets()->total;

    const CatalogQuery query{.excluded = {{"genres", {"comedy"}}},
                             .ranges = {{"year", {qint64(1990), qint64(2024)}}, {"runtime", {qint64(80), qint64(150)}}},
                             .sort = "title",
                             .order = "asc"};
    QCoro::waitFor(archive.apply(query));
    QVERIFY2(!archive.hasError(), qPrintable(archive.errorText()));
    QVERIFY(archive.items()->count() > 0);
    // Holds because the filtered listing fits on one page. It ties the facets' total to the cards
    // really listed.
    QCOMPARE(archive.facets()->total, archive.items()->count());
    QVERIFY(archive.facets()->total < everything);
    QString last;
    for (const ContentCard &c : archive.cards()) {
        QVERIFY(*c.year >= 1990 && *c.year <= 2024);
        // Each title is compared with the one before it; the first meets an empty string, before
        // which nothing sorts.
        QVERIFY(c.title >= last);
        last = c.title;
    }
    // Checks the exact text the service received, with its keys in alphabetical order. The year
    // range goes out as two keys, while of the runtime range the lower bound 80 is expected here.
    QCOMPARE(rig.seen("/catalog").last().rawQuery,
             QByteArray("genres_not=comedy&order=asc&page=1&per_page=24&runtime=80&"
                        "sort=title&year_from=1990&year_to=2024"));

    // The dialog's counts follow its draft.
    FilterDialogState dialog;
    ManualClock clock;
    dialog.setSource(CatalogSource::from(catalog));
    dialog.setClock(&clock);
    // Takes the facets and the query from the archive, so the draft already has its filters. The
    // tap on "series" narrows them further.
    dialog.startFrom(&archive);
    dialog.tapOption("type", "series");
    clock.advanceMs(FilterDialogState::kCountDelayMs);
    // The generation shows that the request went out; the total changes later, when the real
    // service answers, and so has its own polling.
    QTRY_COMPARE(dialog.countGeneration(), 1);
    QTRY_VERIFY(dialog.total() < archive.facets()->total);
}

// Sets up a QCoreApplication without a GUI. The event loop is needed by the held answers, whose
// gates are timers.
QTEST_GUILESS_MAIN(ArchiveCatalogTest)
#include "tst_archive_catalog.moc"
