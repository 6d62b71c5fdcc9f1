// The search page's state against held answers and a debounce timer fired by
// hand: which requests go out (and with "track"), which answers count, the
// recent searches on disk, and the filter map read into a catalogue query.
#include "../../archive/tests/held_answers.h"
#include "features/search/search_provider.h"
#include "features/shell/shell_page_scope.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace lv;

namespace {

// Keeps the delay and the callback instead of counting time, so a test decides when the debounce
// ends and can first check that nothing was sent.
struct ManualTimer : OneShotTimer
{
    // Lives apart from the timer because the provider takes ownership of the timer itself; the
    // fixture keeps reaching the pending callback through this shared part.
    struct State
    {
        int ms = 0;
        std::function<void()> fire;
    };
    std::shared_ptr<State> state = std::make_shared<State>();

    void start(int ms, std::function<void()> fire) override
    {
        // Overwriting both fields drops the callback of an earlier start, which is the replacement
        // that OneShotTimer promises.
        state->ms = ms;
        state->fire = std::move(fire);
    }
    // An empty function is the "nothing pending" state. The delay is left as it was, so it means
    // something only while a callback is held.
    void cancel() override { state->fire = {}; }
};

// One live or submitted search request as the provider sent it. Its answer stays held until a test
// releases it, so answers can arrive in another order than the requests.
struct SearchCall
{
    QString text;
    bool track = false;
    HeldCall<ApiResult<SearchResults>> held;
};

// A provider wired to recorded requests and an in-memory store. The callbacks capture this, so a
// fixture must stay where it was built. The provider is the last member and is therefore destroyed
// first, while the lists its callbacks write to still exist.
struct Fixture
{
    QList<SearchCall> searches;
    HeldCall<ApiResult<QStringList>> trending;
    QList<CatalogQuery> catalogQueries;
    QList<HeldCall<ApiResult<CatalogFilters>>> facetCalls;
    // No value means nothing was ever stored; an empty list means an empty list was written.
    // clearRecent() has to leave the second, and recentEdits checks for it.
    std::optional<QStringList> stored;
    QList<QStringList> writes;
    std::shared_ptr<ManualTimer::State> timer;
    std::unique_ptr<SearchProvider> provider;

    // The provider is started here, so the trending request is already waiting when a test body
    // begins. With a filter map the page starts in filter mode instead of live mode.
    explicit Fixture(std::optional<QStringList> storedRecent = std::nullopt, const QVariantMap &filters = {})
        : stored(std::move(storedRecent))
    {
        SearchSource source;
        // The position in the list is the order of sending, and answer() takes that position as
        // its call number.
        source.search = [this](QString text, bool track) {
            searches.append({text, track, {}});
            return searches.last().held.wait();
        };
        source.trending = [this] { return trending.wait(); };
        // Answers without being held, with one page holding card 1. Tests of filter mode therefore
        // check the recorded queries and not the cards; the page number is ignored.
        source.catalog.catalog = [this](CatalogQuery query, int) -> QCoro::Task<ApiResult<Paged<ContentCard>>> {
            catalogQueries.append(query);
            co_return cardsPage({1}, false);
        };
        // Each facets request gets a hold of its own, since the feed and the filter dialog can
        // both ask. The query it was made for is not recorded.
        source.catalog.filters = [this](CatalogQuery) {
            facetCalls.append(HeldCall<ApiResult<CatalogFilters>>{});
            return facetCalls.last().wait();
        };
        // Reads the store at the time of the call, so a late load also sees what was saved in the
        // meantime.
        source.readRecent = [this] { return stored; };
        source.writeRecent = [this](const QStringList &list) {
            // The store holds the newest list for later reads, while writes keeps every save, so a
            // test can also show that none took place.
            stored = list;
            writes.append(list);
        };
        auto manual = std::make_unique<ManualTimer>();
        // The shared state has to be taken before the timer is moved into the provider; afterwards
        // manual is null.
        timer = manual->state;
        provider = std::make_unique<SearchProvider>(std::move(source), std::move(manual));
        provider->start(filters);
    }
    void type(const QString &text) { provider->onQueryChanged(text); }
    // True from a start until the callback is fired or cancelled.
    bool pending() const { return bool(timer->fire); }
    // Ends the debounce as if its time had passed. A failed check returns from this helper only,
    // which still keeps an empty callback from being called.
    void fire()
    {
        QVERIFY(pending());
        // The delay is written out and not taken from kDebounceMs, so changing the constant fails
        // here.
        QCOMPARE(timer->ms, 400);
        // The slot is emptied before the callback runs. A start made from inside the callback then
        // stays pending instead of being wiped afterwards.
        std::exchange(timer->fire, {})();
    }
    // Releases the held answer of one request, with a card for each id and a person for each name.
    // Tests look at the provider directly afterwards, without running the event loop.
    void answer(int call, const QList<qint64> &titles, const QStringList &people = {})
    {
        SearchResults results;
        for (qint64 id : titles)
            results.content.append(card(id));
        for (const QString &name : people) {
            PersonCard person;
            // Numbers the people from 1 in the order given: for {"P"} the list is still empty, so
            // P gets id 1.
            person.id = results.people.size() + 1;
            person.name = name;
            results.people.append(person);
        }
        searches[call].held.release(success(results));
    }
    QList<qint64> titleIds() const
    {
        QList<qint64> ids;
        for (const ContentCard &c : provider->results())
            ids.append(c.id);
        return ids;
    }
};

} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot of the same name ending
// in _data. Tests that need a provider build their own Fixture, so no state passes from one row to
// the next.
class TestSearchProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row gives the texts typed one after another before the timer fires, and the searches
    // expected from them. Text that is blank after trimming must send nothing, even when "a" was
    // typed just before.
    void debounceSendsTheLastTrimmedText_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("two letters within 400 ms") << QStringList{"a", "ab"} << QStringList{"ab"};
        QTest::newRow("blanks around") << QStringList{"  ab "} << QStringList{"ab"};
        QTest::newRow("blanks only") << QStringList{"a", "   "} << QStringList{};
        QTest::newRow("emptied") << QStringList{"ab", ""} << QStringList{};
    }
    void debounceSendsTheLastTrimmedText()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, sent);
        Fixture f;
        for (const QString &text : typed)
            f.type(text);
        // However many texts were typed, no request may go out before the debounce ends.
        QVERIFY(f.searches.isEmpty());
        // Blank or emptied text may leave no timer pending, and fire() would fail then. Either way
        // the list of sent texts decides the outcome.
        if (f.pending())
            f.fire();
        QStringList texts;
        for (const SearchCall &call : f.searches) {
            texts.append(call.text);
            // A search that comes from typing alone is sent without "track".
            QVERIFY(!call.track);
        }
        QCOMPARE(texts, sent);
        // Only the request is trimmed. For "  ab " the search is "ab", while query() keeps the
        // blanks the user typed.
        QCOMPARE(f.provider->query(), typed.last());
    }

    // Only the newest live search's answer counts; an emptied text drops the one under way.
    void supersededAnswersAreDropped()
    {
        Fixture f;
        f.type("ab");
        f.fire();
        f.type("abc");
        f.fire();
        // The newer request is answered first and the older one after it, so an answer applied
        // merely because it came last would put card 1 in place of card 2.
        f.answer(1, {2});
        f.answer(0, {1});
        QCOMPARE(f.titleIds(), QList<qint64>{2});
        QCOMPARE(f.provider->lastQuery(), QStringLiteral("abc"));

        f.type("abcd");
        f.fire();
        QVERIFY(f.provider->isLoading());
        // Blank text takes effect at once, with no fire(): loading ends and the results are
        // emptied while request 2 is still unanswered.
        f.type(" ");
        QVERIFY(!f.provider->isLoading());
        QVERIFY(f.provider->results().isEmpty());
        // The answer to the abandoned "abcd" arrives now and must bring back neither titles nor
        // people, nor set lastQuery().
        f.answer(2, {3}, {"P"});
        QVERIFY(f.provider->results().isEmpty());
        QVERIFY(f.provider->people().isEmpty());
        QVERIFY(!f.provider->lastQuery());
        QVERIFY(!f.provider->hasSearched());
    }

    // A failed live search keeps the lists shown; its retry keeps the track flag.
    void failedSearchKeepsTheListsAndRetries()
    {
        Fixture f;
        // searchFor() sends immediately, so its request can be answered without firing the timer.
        f.provider->searchFor(" ab ");
        f.answer(0, {1}, {"P"});
        f.type("abc");
        f.fire();
        f.searches[1].held.release(serverFailure("down"));
        QVERIFY(f.provider->hasError());
        QCOMPARE(f.titleIds(), QList<qint64>{1});
        QCOMPARE(f.provider->people().size(), 1);
        // The lists of "ab" are still shown, yet hasSearched() is false: the current text "abc"
        // has no successful search.
        QVERIFY(!f.provider->hasSearched());

        f.provider->requestRetry();
        // The retry is sent without a debounce, which makes three requests: "ab", the failed "abc"
        // and "abc" again.
        QCOMPARE(f.searches.size(), 3);
        QCOMPARE(f.searches[2].text, QStringLiteral("abc"));
        QCOMPARE(f.searches[2].track, true); // the list shown came from a submitted search
        QVERIFY(!f.provider->hasError());
    }

    // Steps: "live"/"submit" a text and answer it, "open" a result, "type" without answer.
    void trackAndTheOneCountedResend_data()
    {
        // The tracks column is the "track" flag of each request in the order sent, so its length
        // also fixes how many requests the steps may cause.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QList<bool>>("tracks");
        // The live search goes out untracked, the first opened result sends the same search again
        // with "track", and the second opening sends nothing. A submitted search was tracked
        // already, so opening its results adds no request.
        QTest::newRow("live list opened twice") << QStringList{"live:ab", "open", "open"} << QList<bool>{false, true};
        QTest::newRow("submitted list opened") << QStringList{"submit:ab", "open", "open"} << QList<bool>{true};
        // While "abc" is unanswered the list on screen still belongs to "ab", and opening from it
        // sends nothing. Once the answer is in, the first opening sends the tracked request and
        // the next one does not: false, false, true.
        QTest::newRow("older list shown, then the newer answer")
            << QStringList{"live:ab", "type:abc", "open", "answer", "open", "open"}
            << QList<bool>{false, false, true};
        QTest::newRow("nothing typed") << QStringList{"open"} << QList<bool>{};
    }
    void trackAndTheOneCountedResend()
    {
        QFETCH(QStringList, steps);
        QFETCH(QList<bool>, tracks);
        Fixture f;
        for (const QString &step : steps) {
            // Takes what follows the first colon: "live:ab" gives "ab", and a step without a colon
            // gives an empty text.
            const QString arg = step.section(':', 1);
            if (step.startsWith("live:")) {
                f.type(arg);
                f.fire();
                f.answer(f.searches.size() - 1, {1});
            } else if (step.startsWith("submit:")) {
                f.type(arg);
                f.provider->submit();
                // Submitting has to cancel the debounce that typing started, or the same text
                // would go out a second time as a live search.
                QVERIFY(!f.pending());
                f.answer(f.searches.size() - 1, {1});
            } else if (step.startsWith("type:")) {
                f.type(arg);
                // The request is sent but left unanswered, so the list of the search before it
                // stays on screen for the next step.
                f.fire();
            } else if (step == "answer") {
                f.answer(f.searches.size() - 1, {2});
            } else if (step == "open") {
                f.provider->onResultOpened();
            }
        }
        QList<bool> sent;
        for (const SearchCall &call : f.searches)
            sent.append(call.track);
        QCOMPARE(sent, tracks);
    }

    void submitOfBlanksDoesNothing()
    {
        Fixture f;
        // Loading is finished first, so the empty lists below show that neither the load nor the
        // blank submit stored anything.
        f.trending.release(success(QStringList{}));
        f.type("   ");
        f.provider->submit();
        QVERIFY(f.searches.isEmpty());
        QVERIFY(f.provider->recent().isEmpty());
        QVERIFY(f.writes.isEmpty());
    }

    // Remembered texts go first, without repeats, ten at most; the stored list
    // is read late and what was remembered before is merged, never lost.
    void recentSearches_data()
    {
        // The expected list is compared with both the shown list and the store. The newest search
        // comes first, so the one dropped at the limit is the last.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("before"); // remembered before the stored list is read
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("expected");
        const QStringList ten{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
        QTest::newRow("moved to the front") << QStringList{"a", "b", "c"} << QStringList{} << QStringList{"c"}
                                            << QStringList{"c", "a", "b"};
        QTest::newRow("eleventh drops the oldest") << ten << QStringList{} << QStringList{"x"}
                                                   << QStringList{"x", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        // Searching "c" and then "a" gives a, c. The stored a, b are put after them, and the
        // second "a" is dropped as a repeat: a, c, b.
        QTest::newRow("remembered before the load") << QStringList{"a", "b"} << QStringList{"c", "a"}
                                                    << QStringList{} << QStringList{"a", "c", "b"};
        // Two remembered entries leave room for eight of the ten stored ones, so "9" and "10" fall
        // off.
        QTest::newRow("early merge is capped") << ten << QStringList{"x", "y"} << QStringList{}
                                               << QStringList{"y", "x", "1", "2", "3", "4", "5", "6", "7", "8"};
        QTest::newRow("nothing stored") << QStringList{} << QStringList{"a"} << QStringList{"b"}
                                        << QStringList{"b", "a"};
    }
    void recentSearches()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, expected);
        // An empty column stands for nothing stored at all, not for a stored empty list.
        Fixture f(stored.isEmpty() ? std::nullopt : std::optional<QStringList>(stored));
        for (const QString &text : before)
            f.provider->searchFor(text);
        // Saved before the stored list is shown: its entries stay on the disk.
        f.trending.release(serverFailure("no trending"));
        // A failed trending request still completes the loading, because the stored searches must
        // appear without it. The trending list just stays empty.
        QVERIFY(f.provider->suggestionsLoaded());
        QVERIFY(f.provider->trending().isEmpty());
        for (const QString &text : after)
            f.provider->searchFor(text);
        QCOMPARE(f.provider->recent(), expected);
        if (!before.isEmpty() || !after.isEmpty())
            QCOMPARE(f.stored, std::optional<QStringList>(expected));
    }

    // The chips' lists are models changed row by row: a removed search is
    // one removed row (the chips after it keep their views), a search made
    // again moves to the front.
    void recentEdits()
    {
        Fixture f(QStringList{"a", "b", "c"});
        SuggestionModel *recent = f.provider->recentModel();
        SuggestionModel *trending = f.provider->trendingModel();
        // The testers check the models' signals against their contents at every change. They are
        // attached before the answer arrives so that the first filling is checked too.
        QAbstractItemModelTester recentTester(recent, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester trendingTester(trending, QAbstractItemModelTester::FailureReportingMode::QtTest);
        f.trending.release(success(QStringList{"t1", "t2"}));
        QCOMPARE(f.provider->trending(), (QStringList{"t1", "t2"}));
        QCOMPARE(trending->count(), 2);
        QCOMPARE(trending->index(1).data(SuggestionModel::TextRole).toString(), QStringLiteral("t2"));
        QCOMPARE(recent->count(), 3);

        // The spies are created after the first filling, so they count only the signals caused by
        // the edits below.
        QSignalSpy removed(recent, &QAbstractItemModel::rowsRemoved);
        QSignalSpy changed(recent, &QAbstractItemModel::dataChanged);
        QSignalSpy trendingChanged(trending, &QAbstractItemModel::dataChanged);
        f.provider->removeRecent("b");
        QCOMPARE(f.stored, std::optional<QStringList>({"a", "c"}));
        QCOMPARE(removed.count(), 1);
        // Argument 1 of rowsRemoved is the first removed row. "b" stood at row 1 of a, b, c, so a
        // model that was reset or refilled would not pass.
        QCOMPARE(removed.at(0).at(1).toInt(), 1);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(trendingChanged.count(), 0);
        QCOMPARE(recent->index(1).data(SuggestionModel::TextRole).toString(), QStringLiteral("c"));

        f.provider->searchFor("c");
        QCOMPARE(f.provider->recent(), (QStringList{"c", "a"}));
        QCOMPARE(recent->index(0).data(SuggestionModel::TextRole).toString(), QStringLiteral("c"));

        f.provider->clearRecent();
        // Clearing writes an empty list; the store does not go back to having no value.
        QCOMPARE(f.stored, std::optional<QStringList>(QStringList{}));
        QVERIFY(f.provider->recent().isEmpty());
        QCOMPARE(recent->count(), 0);
    }

    // Declared inside a page, the search state is disposed by the page's
    // scope before the page's views go: a late answer then changes nothing.
    void disposedWithItsPage()
    {
        // Created on the heap because the test deletes it halfway through, while the page and the
        // provider live on.
        auto *scope = new ShellPageScope;
        scope->setPageVisible(true);
        QQuickItem page;
        // This sets the visual parent only. The scope does not own the page as a QObject, so
        // deleting the scope leaves the page on the stack intact.
        page.setParentItem(scope);
        Fixture f;
        f.provider->setParent(&page);
        // The QML engine makes these two calls on a declared object. No engine runs here, so they
        // are made by hand, once the parent is set.
        f.provider->classBegin();
        f.provider->componentComplete();
        QVERIFY(f.provider->pageVisible());
        QSignalSpy notified(f.provider.get(), &SearchProvider::changed);
        delete scope;
        QVERIFY(f.provider->isDisposed());
        // The trending request dates from the fixture's start and is answered only after disposal,
        // as a slow network would do.
        f.trending.release(success(QStringList{"late"}));
        // Runs the event loop briefly, so that a queued notification would also be counted.
        QTest::qWait(1);
        QCOMPARE(notified.count(), 0);
        QCOMPARE(f.provider->trendingModel()->count(), 0);
        // The fixture's unique_ptr owns the provider; this takes it out of the page's children
        // again.
        f.provider->setParent(nullptr);
    }

    // Each row pairs a page's filter map with the parameters the resulting query must send. An
    // empty result means the entry was dropped without an error.
    void queryFromPayload_data()
    {
        QTest::addColumn<QVariantMap>("map");
        QTest::addColumn<QVariantMap>("params");
        QTest::newRow("one number as a set") << QVariantMap{{"genres", 12}} << QVariantMap{{"genres", "12"}};
        QTest::newRow("empty list and empty text")
            << QVariantMap{{"genres", QVariantList{}}, {"country", QVariantList{""}}} << QVariantMap{};
        // Entries become text, empty ones are left out and the rest are joined with commas: "1", 2
        // and "" give "1,2".
        QTest::newRow("list joined") << QVariantMap{{"genres", QVariantList{"1", 2, ""}}}
                                     << QVariantMap{{"genres", "1,2"}};
        // A single year becomes a range with equal ends, 1399 to 1399. Text is trimmed and read as
        // a number, and "soon" sets neither end.
        QTest::newRow("year as number") << QVariantMap{{"year", 1399}}
                                        << QVariantMap{{"year_from", 1399}, {"year_to", 1399}};
        QTest::newRow("year as text") << QVariantMap{{"year", " 1399 "}}
                                      << QVariantMap{{"year_from", 1399}, {"year_to", 1399}};
        QTest::newRow("year not a number") << QVariantMap{{"year", "soon"}} << QVariantMap{};
        QTest::newRow("scope, sort, order; title and free_only not read")
            << QVariantMap{{"scope", "dubbed"}, {"sort", "imdb"}, {"order", "asc"}, {"title", "T"}, {"free_only", true}}
            << QVariantMap{{"scope", "dubbed"}, {"sort", "imdb"}, {"order", "asc"}};
    }
    void queryFromPayload()
    {
        QFETCH(QVariantMap, map);
        QFETCH(QVariantMap, params);
        const CatalogQuery query = SearchProvider::queryFromPayload(map);
        QVERIFY(!query.q);
        QVERIFY(query.excluded.isEmpty());
        QVERIFY(CatalogQuery::mapEquals(query.params(), params));
    }

    // Only a real boolean limits the scope to free titles. The text "true" leaves scopeFreeOnly()
    // false but does not prevent filter mode.
    void filterMode_data()
    {
        QTest::addColumn<QVariant>("freeOnly");
        QTest::addColumn<bool>("scopeFreeOnly");
        QTest::newRow("boolean true") << QVariant(true) << true;
        QTest::newRow("text true") << QVariant("true") << false;
    }
    void filterMode()
    {
        QFETCH(QVariant, freeOnly);
        QFETCH(bool, scopeFreeOnly);
        Fixture f(std::nullopt, {{"genres", "1"}, {"free_only", freeOnly}});
        QTest::qWait(1);
        QVERIFY(f.provider->filterMode());
        QCOMPARE(f.provider->feed()->scopeFreeOnly(), scopeFreeOnly);
        // Starting with filters loads the catalogue exactly once; the typing below is measured
        // against this count.
        QCOMPARE(f.catalogQueries.size(), 1);

        // Typing in filter mode applies the text to the catalogue after the debounce.
        f.type(" war ");
        QCOMPARE(f.catalogQueries.size(), 1);
        f.fire();
        QTest::qWait(1);
        // The trimmed text joins the filters already set instead of replacing them, so the query
        // carries both "war" and genre 1.
        QCOMPARE(f.catalogQueries.last().params().value("q"), QVariant("war"));
        QCOMPARE(f.catalogQueries.last().params().value("genres"), QVariant("1"));
        // In filter mode the text goes to the catalogue feed, and the live search service is not
        // asked.
        QVERIFY(f.searches.isEmpty());

        // A query without filters or scope leaves filter mode and searches the text again.
        f.provider->applyFilters(CatalogQuery{});
        QVERIFY(!f.provider->filterMode());
        // Leaving filter mode does not search at once. The text "war" waits for the debounce, so a
        // request appears only after fire().
        QVERIFY(f.searches.isEmpty());
        f.fire();
        QCOMPARE(f.searches.size(), 1);
        QCOMPARE(f.searches[0].text, QStringLiteral("war"));

        // The dialog in live mode starts from the typed text alone.
        QCOMPARE(f.provider->filterQuery().params(), (QVariantMap{{"q", "war"}}));
        f.provider->reset();
        QVERIFY(f.provider->query().isEmpty());
        QVERIFY(!f.pending());
    }

    // The sort bar's chips are the facets' options; the selected one is the
    // query's sort, else the facets' default, and never any other option.
    void sortBarChoice_data()
    {
        QTest::addColumn<QString>("querySort"); // empty: none
        QTest::addColumn<QString>("defaultSort"); // empty: none
        QTest::addColumn<QString>("chosen");
        QTest::newRow("the query's sort") << "imdb" << "newest" << "imdb";
        QTest::newRow("the default without one") << "" << "newest" << "newest";
        // A default missing from the options is still reported as the chosen key, but no chip
        // carries it.
        QTest::newRow("a default that is no option") << "" << "rating" << "rating";
        QTest::newRow("no default: none chosen") << "" << "" << "";
    }
    void sortBarChoice()
    {
        QFETCH(QString, querySort);
        QFETCH(QString, defaultSort);
        QFETCH(QString, chosen);
        QVariantMap filters{{"genres", "1"}};
        // The key is left out entirely when there is no sort, so the facets' default can apply.
        if (!querySort.isEmpty())
            filters.insert("sort", querySort);
        Fixture f(std::nullopt, filters);
        // The feed asks for its facets from the event loop, so this waits for the request before
        // answering it.
        QTRY_COMPARE(f.facetCalls.size(), 1);
        CatalogFilters facets;
        facets.sorts = {SortOption{"newest", "Newest"}, SortOption{"imdb", "IMDb"}};
        if (!defaultSort.isEmpty())
            facets.defaultSort = defaultSort;
        f.facetCalls.last().release(success(facets));
        SortChoiceModel *sorts = f.provider->feed()->sorts();
        QTRY_COMPARE(sorts->count(), 2);
        QCOMPARE(sorts->index(1).data(SortChoiceModel::KeyRole).toString(), QStringLiteral("imdb"));
        QCOMPARE(sorts->index(1).data(SortChoiceModel::LabelRole).toString(), QStringLiteral("IMDb"));
        QCOMPARE(f.provider->feed()->chosenSortKey(), chosen);
        // No chip stands for a key that is no option.
        int selected = 0;
        // Each comparison adds 0 or 1. With "imdb" chosen, the "newest" row adds 0 and the "imdb"
        // row 1, so one chip is selected.
        for (int row = 0; row < sorts->count(); ++row)
            selected += sorts->index(row).data(SortChoiceModel::KeyRole).toString() == chosen;
        QCOMPARE(selected, chosen == "rating" || chosen.isEmpty() ? 0 : 1);
    }

    // The dialog's answer goes through the search: the typed text is kept, and
    // an answer without filters returns to live mode; a dismissed dialog changes nothing.
    void dialogAnswer()
    {
        Fixture f(std::nullopt, {{"genres", "1"}});
        QTest::qWait(1);
        f.provider->onQueryChanged("war");
        FilterDialogState dismissed;
        dismissed.start(CatalogFilters{}, f.provider->filterQuery());
        dismissed.dismiss();
        f.provider->applyAnswer(&dismissed);
        QVERIFY(f.provider->filterMode());
        QVERIFY(f.pending()); // the text's own debounce is still due

        FilterDialogState chosen;
        // The answer holds genre 2 and no text, so the "war" found in the query further down can
        // only have been added by the provider.
        chosen.start(CatalogFilters{}, CatalogQuery{.selected = {{"genres", {"2"}}}});
        chosen.apply();
        f.provider->applyAnswer(&chosen);
        // The typed text goes out with the new filters, so its own debounce is cancelled;
        // otherwise the catalogue would be queried again for the same text.
        QVERIFY(!f.pending());
        QTest::qWait(1);
        QVERIFY(f.provider->filterMode());
        QCOMPARE(f.catalogQueries.last().params().value("genres"), QVariant("2"));
        QCOMPARE(f.catalogQueries.last().params().value("q"), QVariant("war"));

        FilterDialogState cleared;
        cleared.start(CatalogFilters{}, CatalogQuery{});
        cleared.apply();
        f.provider->applyAnswer(&cleared);
        QVERIFY(!f.provider->filterMode());
        // Back in live mode the kept text is searched after the debounce. The single request also
        // shows that no live search ran while filters were set.
        f.fire();
        QCOMPARE(f.searches.size(), 1);
        QCOMPARE(f.searches[0].text, QStringLiteral("war"));
    }

    // The advanced filter button: the facets are fetched once at a time, for
    // the dialog's starting query; a failure gives its text and no dialog.
    void filterDialogOpening_data()
    {
        // The requests column counts the facets requests made by pressing the button, without the
        // feed's own. In filter mode it is 0, because the facets the feed has loaded are used.
        QTest::addColumn<bool>("filtered");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<int>("requests");
        QTest::newRow("live, facets fail") << false << true << 1;
        QTest::newRow("live, facets arrive") << false << false << 1;
        QTest::newRow("filter mode with facets") << true << false << 0;
    }
    void filterDialogOpening()
    {
        QFETCH(bool, filtered);
        QFETCH(bool, fails);
        QFETCH(int, requests);
        Fixture f(std::nullopt, filtered ? QVariantMap{{"genres", "1"}} : QVariantMap{});
        QTest::qWait(1);
        if (filtered) {
            QCOMPARE(f.facetCalls.size(), 1); // the feed's own first load
            f.facetCalls[0].release(success(CatalogFilters{}));
            QVERIFY(f.provider->feed()->hasFacets());
        }
        // The timer is never fired here, so the dialog's query must come from the text as typed,
        // trimmed, and not from a finished search.
        f.type(" war ");
        QSignalSpy ready(f.provider.get(), &SearchProvider::filterDialogReady);
        QSignalSpy failed(f.provider.get(), &SearchProvider::filterOptionsFailed);
        // The feed's first load already counts as one request in filter mode; the difference from
        // here on belongs to the button.
        const int before = f.facetCalls.size();

        const bool first = f.provider->openFilterDialog();
        QVERIFY(first);
        // While the first fetch waits, a second press is refused. With facets at hand the first
        // press has already finished, so the second is accepted and signals again.
        const bool second = f.provider->openFilterDialog();
        QCOMPARE(second, requests == 0); // answered at once, so nothing is under way
        QCOMPARE(f.facetCalls.size() - before, requests);
        if (requests) {
            QVERIFY(f.provider->openingFilters());
            CatalogFilters facets;
            // A total that default facets would not be expected to carry, so the check at the end
            // shows that this answer reached the dialog.
            facets.total = 7;
            if (fails)
                f.facetCalls.last().release(serverFailure("down"));
            else
                f.facetCalls.last().release(success(facets));
        }
        // The flag has to fall after a failure as well as after success, or the button would stay
        // refused from then on.
        QVERIFY(!f.provider->openingFilters());
        QCOMPARE(failed.size(), fails ? 1 : 0);
        if (fails) {
            QVERIFY(ready.isEmpty());
            // Only the presence of a message is required; its wording is left open.
            QVERIFY(!failed[0][0].toString().isEmpty());
            return;
        }
        // In filter mode both presses were accepted, so there can be more than one signal; the
        // first is examined.
        QVERIFY(ready.size() >= 1);
        const auto start = ready[0][0].value<FilterDialogStart>();
        if (filtered) {
            QCOMPARE(start.query.params().value("genres"), QVariant("1"));
        } else {
            // Live mode: the typed text alone; the answer's total is what the dialog shows.
            QCOMPARE(start.query.params(), (QVariantMap{{"q", "war"}}));
            QCOMPARE(start.filters.total, 7);
        }
    }

    // Disposal happens while the facets are being fetched. The late answer must raise neither
    // signal, and a disposed provider refuses to start another fetch.
    void filterDialogAfterDisposal()
    {
        Fixture f;
        QSignalSpy ready(f.provider.get(), &SearchProvider::filterDialogReady);
        QSignalSpy failed(f.provider.get(), &SearchProvider::filterOptionsFailed);
        QVERIFY(f.provider->openFilterDialog());
        f.provider->dispose();
        f.facetCalls.last().release(serverFailure("down"));
        QVERIFY(ready.isEmpty());
        QVERIFY(failed.isEmpty());
        QVERIFY(!f.provider->openFilterDialog());
    }

    void filterOptionsFailure()
    {
        Fixture f;
        // The coroutine runs up to its first wait as soon as it is called, so the request is
        // recorded before the task is awaited.
        auto task = f.provider->filterOptions();
        QCOMPARE(f.facetCalls.size(), 1);
        // Released before waitFor(), which blocks until the task is done and would otherwise wait
        // for an answer that nobody gives.
        f.facetCalls[0].release(serverFailure("down"));
        const SearchProvider::FilterOptions options = QCoro::waitFor(std::move(task));
        QVERIFY(options.error);
        // A failure fills the error and leaves the filters without a value, so a caller can tell
        // it from facets that are merely empty.
        QVERIFY(!options.filters);
    }
};

// Supplies main() with an application object, which the waits and the QQuickItem above need. The
// .moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestSearchProvider)
#include "tst_search_provider.moc"
