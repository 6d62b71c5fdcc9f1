// The carousels' index rules (auto-advance, pauses, arrows, clamping after a
// refresh with fewer slides), the continue-watching provider (pages,
// generations, removal, reload when a player closes) and the topic feed.
#include "features/home/carousel_state.h"
#include "features/home/continue_watching_item_model.h"
#include "features/home/continue_watching_provider.h"
#include "features/home/topic_provider.h"
#include "api/failure_text.h"
#include "playback_events.h"

#include "scripted_answers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace lv;
using namespace lv::test;

namespace {

// "1 2 3": entries by content id; "s5" is a series.
QList<ContinueItem> entries(const QString &spec)
{
    QList<ContinueItem> out;
    // SkipEmptyParts turns an empty spec into an empty list, not into one entry with id 0;
    // history("", true) relies on this to build a page without items.
    for (const QString &token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        ContinueItem item;
        item.content.type = token.startsWith(QLatin1Char('s')) ? ContentType::series : ContentType::movie;
        // The prefix is cut before parsing, so "s5" gives series 5 and "5" gives movie 5: the same
        // number under two types. The title keeps the whole token, prefix included.
        item.content.id = token.mid(token.startsWith(QLatin1Char('s')) ? 1 : 0).toLongLong();
        item.content.title = QStringLiteral("عنوان ") + token;
        out.append(item);
    }
    return out;
}

// Writes the ids back in list order with duplicates kept, so a result compares directly with a
// spec of plain numbers. The type is not written: a series 5 and a movie 5 both read "5".
QString ids(const QList<ContinueWatchingItemModel> &list)
{
    QStringList out;
    for (const ContinueWatchingItemModel &i : list)
        out << QString::number(i.contentId);
    return out.join(QLatin1Char(' '));
}

// The hasMore flag is passed on as given, whatever the spec holds, so a test can script an empty
// page that still claims more.
ApiResult<Paged<ContinueItem>> history(const QString &spec, bool hasMore)
{
    return ApiSuccess<Paged<ContinueItem>>{{entries(spec), hasMore}, {}};
}

// Builds an equal failure on each call, so a test can answer with one and compare the shown text
// with FailureText::of(another). Its text has to differ from that of unreachable() for the failed
// reload test to tell which failure is shown.
ApiFailure refused()
{
    return ServerFailure{500, QStringLiteral("boom"), QStringLiteral("خطای سرور"), {}, {}};
}

// A provider over scripted history pages and removals.
struct Shelf
{
    // The scripts are declared before the provider, so they are destroyed after it: the provider's
    // service calls reach them through this. For the same reason a Shelf must stay at the address
    // where it was built.
    ScriptedAnswers<Paged<ContinueItem>> pages;
    ScriptedAnswers<std::monostate, qint64> removals;
    std::unique_ptr<ContinueWatchingProvider> provider;
    std::unique_ptr<QAbstractItemModelTester> tester;

    Shelf()
    {
        provider = std::make_unique<ContinueWatchingProvider>(ContinueWatchingProvider::Service{
            [this](int page) { return pages.next(page); },
            [this](qint64 id) { return removals.next(id); }});
        // Checks the model's signals and indexes on each change while the shelf lives, and reports
        // a broken rule as a failure of the running test. Declared last, it goes before the model
        // it watches.
        tester = std::make_unique<QAbstractItemModelTester>(provider->itemsModel(),
                                                             QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    // Loads page 1 (and more) to a given state.
    void loaded(const QString &spec, bool hasMore)
    {
        // refresh() has to make its request before it returns, since the next line answers the
        // newest one. The answer resumes the provider at once, so the list is filled when this
        // method returns, with no event loop needed.
        provider->refresh();
        pages.answer(pages.count() - 1, history(spec, hasMore));
    }
};

TopicPage topicPage(const QString &title, bool archive, int rows, bool hasMore)
{
    // Rows are titled by the page title and their index, so rows of different pages differ. With
    // archive false the topic's archive stays unset, which lets a later page show whether it
    // overwrote the header.
    TopicPage page;
    page.topic.title = title;
    if (archive)
        page.topic.archive = ArchiveLink{QStringLiteral("topic:x"), title, {}, {}, false};
    for (int i = 0; i < rows; ++i)
        page.rows.append(HomeWidget(ContentRowWidget{title + QString::number(i), {}, {}, RowStyle::poster, {}, false}));
    page.hasMore = hasMore;
    return page;
}

} // namespace

// Each test builds its own state, provider and scripts, so the slots can run alone or in any
// order. A slot ending in _data fills the rows for the slot of the same name, which then runs once
// per row.
class CarouselAndListsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void tickAdvancesUnlessPaused_data();
    void tickAdvancesUnlessPaused();
    void arrowsStayWithinThePagesAndRestartThePeriod_data();
    void arrowsStayWithinThePagesAndRestartThePeriod();
    void performanceModeStartsNoTimer();
    void theRunningTimerAdvancesAndKeepsRunningWhileHovered();
    void fewerSlidesClampTheIndex_data();
    void fewerSlidesClampTheIndex();

    void cardModelFromAnEntry_data();
    void cardModelFromAnEntry();
    void pagesAreMergedAndTheGenerationDropsStaleAnswers();
    void laterPageRules_data();
    void laterPageRules();
    void reloadKeepsTheListAndAFailedReloadKeepsItToo();
    void removal_data();
    void removal();
    void aClosedPlayerReloadsPageOneUntilDisposed();

    void topicFeedKeepsItsHeader();
    void topicHeaderOfALateAnswerAfterDisposal();
};

// ---- carousel

void CarouselAndListsTest::tickAdvancesUnlessPaused_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("perPage");
    // Both "at" and "expected" are page indexes, not slide indexes; the two are the same only with
    // one slide per page.
    QTest::addColumn<int>("at");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("routeCurrent");
    QTest::addColumn<int>("expected"); // -1: no movement

    QTest::newRow("hero: next slide") << 5 << 1 << 0 << false << true << 1;
    QTest::newRow("hero: last back to first") << 5 << 1 << 4 << false << true << 0;
    QTest::newRow("hero: hovered") << 5 << 1 << 1 << true << true << -1;
    QTest::newRow("hero: page covered") << 5 << 1 << 1 << false << false << -1;
    QTest::newRow("hero: one item") << 1 << 1 << 0 << false << true << -1;
    QTest::newRow("hero: no items") << 0 << 1 << 0 << false << true << -1;
    // Pages are rounded up: 3 slides at 2 per page make 2 pages, so page 1 is the last and the
    // tick wraps to 0. In the next row 5 slides make 3 pages, so page 1 still has page 2 after it.
    QTest::newRow("slider: 3 slides, last page to first") << 3 << 2 << 1 << false << true << 0;
    QTest::newRow("slider: 5 slides, next page") << 5 << 2 << 1 << false << true << 2;
    QTest::newRow("slider: 2 slides, one page") << 2 << 2 << 0 << false << true << -1;
    QTest::newRow("slider: 1 slide") << 1 << 2 << 0 << false << true << -1;
}

void CarouselAndListsTest::tickAdvancesUnlessPaused()
{
    QFETCH(int, items);
    QFETCH(int, perPage);
    QFETCH(int, at);
    QFETCH(bool, hovered);
    QFETCH(bool, routeCurrent);
    QFETCH(int, expected);

    CarouselState state;
    state.setPerPage(perPage);
    // The page size and the count go in before the index, because the index is held within the
    // existing pages: with no items yet, an index of 4 would become 0.
    state.setItemCount(items);
    state.setCurrentIndex(at);
    QCOMPARE(state.currentIndex(), at);
    state.setHovered(hovered);
    state.setRouteCurrent(routeCurrent);
    // Attached after the setup, so that it counts only what tick() emits. The tick is called
    // directly and no timer is started, which keeps the rows free of timing.
    QSignalSpy moves(&state, &CarouselState::advanceRequested);
    state.tick();
    if (expected < 0) {
        QCOMPARE(moves.count(), 0);
    } else {
        QCOMPARE(moves.count(), 1);
        // The signal carries the wanted page, then a flag that is true for a tick and false for an
        // arrow press.
        QCOMPARE(moves.at(0).at(0).toInt(), expected);
        QCOMPARE(moves.at(0).at(1).toBool(), true);
    }
    // The pager settles: the index follows it, and the tick never moves it itself.
    QCOMPARE(state.currentIndex(), at);
}

void CarouselAndListsTest::arrowsStayWithinThePagesAndRestartThePeriod_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("delta");
    // The target is what step() returns, also when nothing moves: at either end it is the page
    // already shown.
    QTest::addColumn<int>("target");
    QTest::addColumn<bool>("moves");

    QTest::newRow("next") << 5 << 1 << 2 << 1 << 3 << true;
    QTest::newRow("previous") << 5 << 1 << 2 << -1 << 1 << true;
    QTest::newRow("next on the last page") << 5 << 1 << 4 << 1 << 4 << false;
    QTest::newRow("previous on the first page") << 3 << 2 << 0 << -1 << 0 << false;
    QTest::newRow("one item") << 1 << 1 << 0 << 1 << 0 << false;
}

void CarouselAndListsTest::arrowsStayWithinThePagesAndRestartThePeriod()
{
    QFETCH(int, items);
    QFETCH(int, perPage);
    QFETCH(int, at);
    QFETCH(int, delta);
    QFETCH(int, target);
    QFETCH(bool, moves);

    CarouselState state;
    state.setIntervalMs(400);
    state.setPerPage(perPage);
    state.setItemCount(items);
    state.setCurrentIndex(at);
    state.startAutoPlay();
    // After 250 of the 400 ms about 150 remain. Being below 200 here and above 300 after the press
    // can then only come from a restarted period.
    QTest::qWait(250);
    QVERIFY(state.remainingMs() < 200);
    QCOMPARE(state.atFirst(), at == 0);
    // With 5 slides at 1 per page the last page is 4; with 3 slides at 2 per page it is 1.
    QCOMPARE(state.atLast(), at == CarouselState::pagesFor(items, perPage) - 1);

    QSignalSpy requested(&state, &CarouselState::advanceRequested);
    // A press only requests the move through the signal. One that would leave the pages requests
    // nothing, yet it still restarts the period, as the checks below hold for those rows too.
    QCOMPARE(state.step(delta), target);
    QCOMPARE(requested.count(), moves ? 1 : 0);
    if (moves)
        QCOMPARE(requested.at(0).at(1).toBool(), false);
    // A press restarts the period: the next tick is a full period away.
    QVERIFY(state.autoPlaying());
    // The margin of 100 ms allows for a slow machine; without the restart only about 150 ms would
    // be left.
    QVERIFY(state.remainingMs() > 300);
}

void CarouselAndListsTest::performanceModeStartsNoTimer()
{
    CarouselState state;
    state.setItemCount(3);
    state.setPerformanceMode(true);
    state.startAutoPlay();
    QVERIFY(!state.autoPlaying());
    // Read only when the timer would start: switching it off later changes
    // nothing until the next start (an arrow press).
    state.setPerformanceMode(false);
    QVERIFY(!state.autoPlaying());
    // A press goes through the timer start again, and there the mode is read anew. It is off by
    // now, so the timer runs.
    state.step(1);
    QVERIFY(state.autoPlaying());
    // No interval was set in this test, so this is the default period.
    QCOMPARE(state.intervalMs(), 8000);
    state.setPerformanceMode(true);
    // Switching the mode on does not stop a timer that already runs, the mirror of the case above.
    QVERIFY(state.autoPlaying());
}

void CarouselAndListsTest::theRunningTimerAdvancesAndKeepsRunningWhileHovered()
{
    CarouselState state;
    // A short period keeps the test quick: the 150 ms wait below spans three ticks, so a hover
    // that failed to pause would be seen.
    state.setIntervalMs(40);
    state.setItemCount(3);
    state.setRouteCurrent(true);
    QSignalSpy moves(&state, &CarouselState::advanceRequested);
    state.startAutoPlay();
    QTRY_VERIFY(moves.count() >= 1);
    state.setHovered(true);
    // Cleared after the hover is set, so that moves made before it do not count against the pause.
    moves.clear();
    QTest::qWait(150);
    QCOMPARE(moves.count(), 0);
    QVERIFY(state.autoPlaying());
    // Leaving: the next tick of the same timer moves on.
    state.setHovered(false);
    // The limit is five periods. The timer was never stopped, so no new start is needed for this
    // move.
    QTRY_VERIFY_WITH_TIMEOUT(moves.count() >= 1, 200);
}

void CarouselAndListsTest::fewerSlidesClampTheIndex_data()
{
    QTest::addColumn<int>("perPage");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("at");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("expected");
    QTest::addColumn<bool>("clamped");

    // The index moves only if it lies past the new last page: from 4 it drops to 1 when 2 pages
    // remain, while an index of 0 stays and nothing is signalled.
    QTest::newRow("hero 5 to 2 at the last") << 1 << 5 << 4 << 2 << 1 << true;
    QTest::newRow("hero 5 to 3 at the first") << 1 << 5 << 0 << 3 << 0 << false;
    // With no slides there is no valid page, and the index rests at 0. Coming from 3, this counts
    // as a clamp.
    QTest::newRow("hero to none") << 1 << 5 << 3 << 0 << 0 << true;
    // 3 slides at 2 per page leave pages 0 and 1, so page 2 falls back to 1. In the next row 5
    // slides still fill 3 pages, so page 2 survives the loss of a slide.
    QTest::newRow("slider 5 slides to 3 on page 2") << 2 << 5 << 2 << 3 << 1 << true;
    QTest::newRow("slider 6 slides to 5 on page 2") << 2 << 6 << 2 << 5 << 2 << false;
}

void CarouselAndListsTest::fewerSlidesClampTheIndex()
{
    QFETCH(int, perPage);
    QFETCH(int, before);
    QFETCH(int, at);
    QFETCH(int, after);
    QFETCH(int, expected);
    QFETCH(bool, clamped);

    CarouselState state;
    state.setPerPage(perPage);
    state.setItemCount(before);
    state.setCurrentIndex(at);
    // Attached after the first count and index are set, so only the refresh to fewer slides can be
    // counted.
    QSignalSpy jumps(&state, &CarouselState::clamped);
    state.setItemCount(after);
    QCOMPARE(state.currentIndex(), expected);
    QCOMPARE(jumps.count(), clamped ? 1 : 0);
    // A pager that reports a page past the end is held at the last one.
    state.setCurrentIndex(after + 3);
    // after + 3 is past the end in each row; with 5 slides at 2 per page, 8 is held at 2. The max
    // keeps the expected index at 0 when there are no pages, where the subtraction alone would
    // give -1.
    QCOMPARE(state.currentIndex(), std::max(0, CarouselState::pagesFor(after, perPage) - 1));
    state.setCurrentIndex(-2);
    QCOMPARE(state.currentIndex(), 0);
}

// ---- continue watching

void CarouselAndListsTest::cardModelFromAnEntry_data()
{
    QTest::addColumn<bool>("series");
    QTest::addColumn<qint64>("position");
    QTest::addColumn<qint64>("percent");
    // An invalid QVariant stands for a number the entry lacks; the test then leaves the optional
    // field unset instead of storing 0.
    QTest::addColumn<QVariant>("season");
    QTest::addColumn<QVariant>("episode");
    QTest::addColumn<qint64>("minutes");
    QTest::addColumn<double>("progress");
    QTest::addColumn<QString>("chip");

    // Minutes are cut, not rounded: 59 s gives 0 and 119 s gives 1. Progress is the percent over
    // 100, held between 0 and 1, so 130 gives 1.0 and -5 gives 0.0.
    QTest::newRow("59 s") << false << qint64(59) << qint64(2) << QVariant() << QVariant() << qint64(0) << 0.02 << "";
    QTest::newRow("119 s") << false << qint64(119) << qint64(50) << QVariant() << QVariant() << qint64(1) << 0.5 << "";
    QTest::newRow("over 100 %") << false << qint64(600) << qint64(130) << QVariant() << QVariant() << qint64(10) << 1.0 << "";
    QTest::newRow("negative %") << false << qint64(0) << qint64(-5) << QVariant() << QVariant() << qint64(0) << 0.0 << "";
    // The chip needs a series with both numbers. A series lacking its episode, or a film that
    // carries numbers, gets an empty chip.
    QTest::newRow("series with both numbers") << true << qint64(1260) << qint64(46) << QVariant(2) << QVariant(5)
                                               << qint64(21) << 0.46 << "فصل 2 • قسمت 5";
    QTest::newRow("series without an episode") << true << qint64(60) << qint64(0) << QVariant(2) << QVariant()
                                                << qint64(1) << 0.0 << "";
    QTest::newRow("film with numbers") << false << qint64(60) << qint64(0) << QVariant(1) << QVariant(1) << qint64(1)
                                        << 0.0 << "";
}

void CarouselAndListsTest::cardModelFromAnEntry()
{
    QFETCH(bool, series);
    QFETCH(qint64, position);
    QFETCH(qint64, percent);
    QFETCH(QVariant, season);
    QFETCH(QVariant, episode);
    QFETCH(qint64, minutes);
    QFETCH(double, progress);
    QFETCH(QString, chip);

    ContinueItem entry;
    entry.content.id = 77;
    entry.content.type = series ? ContentType::series : ContentType::movie;
    entry.content.title = QStringLiteral("عنوان");
    entry.resume.positionSeconds = position;
    entry.resume.progressPercent = percent;
    if (season.isValid())
        entry.resume.season = season.toLongLong();
    if (episode.isValid())
        entry.resume.episode = episode.toLongLong();
    // The poster is left unset in the entry, and the model has to turn that into an empty string.
    const ContinueWatchingItemModel model = ContinueWatchingItemModel::fromV3(entry);
    QCOMPARE(model.type, series ? QStringLiteral("series") : QStringLiteral("movie"));
    QCOMPARE(model.contentId, qint64(77));
    QCOMPARE(model.posterUrl, QString());
    QCOMPARE(model.watchedMinutes, minutes);
    QCOMPARE(model.progress(), progress);
    QCOMPARE(model.episodeChip(), chip);
}

void CarouselAndListsTest::pagesAreMergedAndTheGenerationDropsStaleAnswers()
{
    Shelf shelf;
    ContinueWatchingProvider &p = *shelf.provider;
    ContinueItemsModel &m = *p.itemsModel();
    QVERIFY(!m.loaded());

    // The first load shows the full-page spinner (loading with nothing listed).
    p.refresh();
    // The argument recorded for a history request is its page number, counted from 1; the index is
    // the order of the request.
    QCOMPARE(shelf.pages.arg(0), 1);
    QVERIFY(m.loading() && !m.loadingMore());
    const quint64 first = m.generation();
    // A second refresh before the first answers: the first answer is dropped.
    p.refresh();
    QVERIFY(m.generation() > first);
    // Request 0 belongs to the older generation, so its three entries must not appear, and it must
    // not end the loading state that request 1 still owns.
    shelf.pages.answer(0, history("9 9 9", true));
    QCOMPARE(m.count(), 0);
    QVERIFY(m.loading());
    // Page 1 keeps the service's order and its duplicates.
    shelf.pages.answer(1, history("1 2 2 3", true));
    // Duplicates are dropped only when a later page is merged in, so the repeated 2 within page 1
    // stays.
    QCOMPARE(ids(p.items()), QStringLiteral("1 2 2 3"));
    QVERIFY(!m.loading());
    QVERIFY(m.loaded());
    QVERIFY(m.hasMore());

    // A later page keeps the generation; one refresh started meanwhile drops it.
    const quint64 loaded = m.generation();
    p.loadMore();
    // Page 2 extends the same list and so shares its generation; only refresh() raises the number.
    QCOMPARE(shelf.pages.arg(2), 2);
    QVERIFY(m.loadingMore());
    QCOMPARE(m.generation(), loaded);
    p.loadMore(); // refused while loading
    QCOMPARE(shelf.pages.count(), 3);
    p.refresh();
    QCOMPARE(shelf.pages.arg(3), 1);
    QCOMPARE(m.count(), 4); // a filled list stays while it reloads
    QVERIFY(!m.loadingMore());
    // The reload has taken over, so this page is dropped even though the list it was meant for is
    // still shown.
    shelf.pages.answer(2, history("4 5", true));
    QCOMPARE(ids(p.items()), QStringLiteral("1 2 2 3"));
    // A reloaded page 1 replaces the list instead of merging into it: 2 disappears and the new
    // order is kept.
    shelf.pages.answer(3, history("3 1", false));
    QCOMPARE(ids(p.items()), QStringLiteral("3 1"));
    QVERIFY(!m.hasMore());
    QVERIFY(!m.loading());
    // No more pages: loadMore asks for nothing.
    p.loadMore();
    QCOMPARE(shelf.pages.count(), 4);
}

void CarouselAndListsTest::laterPageRules_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<bool>("failed");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("secondHasMore");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("next"); // the page the next scroll asks for, 0 for none
    QTest::addColumn<bool>("hasMore");

    // 2 and 1 are already listed, so only 3 and 4 are appended, in their order on the page. The
    // next request is for page 3.
    QTest::newRow("adds only new titles") << "1 2" << false << "2 3 1 4" << true << "1 2 3 4" << 3 << true;
    // An empty page ends the paging whatever it claims. Otherwise a view that is not filled would
    // go on asking for page after page.
    QTest::newRow("has more with no items stops") << "1 2" << false << "" << true << "1 2" << 0 << false;
    QTest::newRow("last page") << "1 2" << false << "3" << false << "1 2 3" << 0 << false;
    // A failure leaves the page counter and hasMore as they were, so the next scroll asks for page
    // 2 again and not for page 3.
    QTest::newRow("failed later page asks for it again") << "1 2" << true << "" << false << "1 2" << 2 << true;
}

void CarouselAndListsTest::laterPageRules()
{
    QFETCH(QString, first);
    QFETCH(bool, failed);
    QFETCH(QString, second);
    QFETCH(bool, secondHasMore);
    QFETCH(QString, expected);
    QFETCH(int, next);
    QFETCH(bool, hasMore);

    Shelf shelf;
    ContinueWatchingProvider &p = *shelf.provider;
    ContinueItemsModel &m = *p.itemsModel();
    // Page 1 takes request 0 and claims more, so the loadMore() below is allowed and becomes
    // request 1.
    shelf.loaded(first, true);
    p.loadMore();
    shelf.pages.answer(1, failed ? ApiResult<Paged<ContinueItem>>(refused()) : history(second, secondHasMore));
    QCOMPARE(ids(p.items()), expected);
    QCOMPARE(m.hasMore(), hasMore);
    QVERIFY(!m.loading());
    // The unfilled view asks by itself, but never for a page that failed.
    m.setViewportFilled(false);
    // Two requests have been made so far. After a failure the view must not ask by itself, or it
    // would repeat the failing request without end; only a scroll retries it.
    if (failed || !hasMore)
        QCOMPARE(shelf.pages.count(), 2);
    else
        QCOMPARE(shelf.pages.arg(2), next);
    // A scroll to the end asks again.
    const int asked = shelf.pages.count();
    p.loadMore();
    if (failed) {
        QCOMPARE(shelf.pages.count(), asked + 1);
        QCOMPARE(shelf.pages.arg(asked), next);
    } else if (!hasMore) {
        QCOMPARE(shelf.pages.count(), asked);
    }
}

void CarouselAndListsTest::reloadKeepsTheListAndAFailedReloadKeepsItToo()
{
    Shelf shelf;
    ContinueWatchingProvider &p = *shelf.provider;
    ContinueItemsModel &m = *p.itemsModel();
    // A failed first load: the error text, no items.
    p.refresh();
    shelf.pages.answer(0, refused());
    QCOMPARE(m.errorText(), FailureText::of(refused()));
    QCOMPARE(m.count(), 0);
    // A failed first load does not count as loaded, which sets it apart from a list that was
    // answered and is empty.
    QVERIFY(!m.loaded());
    // Retry clears the error while it runs.
    p.refresh();
    QVERIFY(!m.hasError());
    QVERIFY(m.loading());
    shelf.pages.answer(1, history("1 2", false));
    QCOMPARE(m.count(), 2);
    // A failed reload over the list: the items stay, the text is kept for the page to decide.
    QSignalSpy removed(&m, &QAbstractItemModel::rowsRemoved);
    p.refresh();
    QCOMPARE(m.count(), 2);
    // A different failure from the first one, so that the text checked below cannot be a leftover
    // of it.
    shelf.pages.answer(2, unreachable());
    QCOMPARE(ids(p.items()), QStringLiteral("1 2"));
    QCOMPARE(m.errorText(), FailureText::of(unreachable()));
    // A reload that answers the same titles changes no row.
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    p.refresh();
    shelf.pages.answer(3, history("1 2", false));
    // The rows are compared with the answer rather than reset, so an unchanged list gives the view
    // no reason to rebuild its cards.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(removed.count(), 0);
    QVERIFY(!m.hasError());
}

void CarouselAndListsTest::removal_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("expected");

    // The list is "1 2 3 2" and title 2 is removed: both of its entries go, not just the first.
    QTest::newRow("success drops every entry of the title") << false << "1 3";
    QTest::newRow("failure leaves the list") << true << "1 2 3 2";
}

void CarouselAndListsTest::removal()
{
    QFETCH(bool, fails);
    QFETCH(QString, expected);

    Shelf shelf;
    ContinueWatchingProvider &p = *shelf.provider;
    shelf.loaded("1 2 3 2", true);
    // The outer optional tells whether the removal has finished; the inner one holds the failure
    // text and is empty on success.
    std::optional<std::optional<QString>> answer;
    // The pointers are parameters, not captures: a coroutine copies its parameters into its own
    // frame, while captures would live in the lambda object.
    auto run = [](ContinueWatchingProvider *p, std::optional<std::optional<QString>> *out) -> QCoro::Task<> {
        *out = co_await p->remove(2);
    };
    // The task starts at once and runs up to the service call, so the removal is already requested
    // on the next line. It then waits until that is answered.
    auto task = run(&p, &answer);
    QCOMPARE(shelf.removals.arg(0), qint64(2));
    // Nothing leaves the list before the service answers.
    QCOMPARE(p.itemsModel()->count(), 4);
    shelf.removals.answer(0, fails ? ApiResult<std::monostate>(refused()) : ApiResult<std::monostate>(
                                                                                 ApiSuccess<std::monostate>{{}, {}}));
    QVERIFY(answer.has_value());
    QCOMPARE(answer->has_value(), fails);
    if (fails)
        QCOMPARE(**answer, FailureText::of(refused()));
    // The answer has resumed both the provider and the lambda above, so the list is final here
    // without waiting.
    QCOMPARE(ids(p.items()), expected);
    // Paging goes on from where it was.
    QVERIFY(p.itemsModel()->hasMore());
    // The next page follows from the pages loaded, not from the entries left: page 2 is asked for
    // although the list may have shrunk.
    p.loadMore();
    QCOMPARE(shelf.pages.arg(1), 2);

    // The view's form reports a failure as a signal.
    QSignalSpy failed(&p, &ContinueWatchingProvider::removeFailed);
    // This form returns no result to wait for, so the text has to arrive as the signal's first
    // argument.
    p.requestRemove(1);
    shelf.removals.answer(1, refused());
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), FailureText::of(refused()));
}

void CarouselAndListsTest::aClosedPlayerReloadsPageOneUntilDisposed()
{
    Shelf shelf;
    ContinueWatchingProvider &p = *shelf.provider;
    ContinueItemsModel &m = *p.itemsModel();
    // Loads nothing by itself.
    QCOMPARE(shelf.pages.count(), 0);
    shelf.loaded("1 2", true);
    p.loadMore();
    // Any title, also one not in the list: page 1 again, the later page dropped.
    PlaybackEvents::notifyClosed(999);
    // The three requests are page 1, the page 2 still waiting, and page 1 again because of the
    // closed player.
    QCOMPARE(shelf.pages.count(), 3);
    QCOMPARE(shelf.pages.arg(2), 1);
    shelf.pages.answer(1, history("7", true));
    QCOMPARE(ids(p.items()), QStringLiteral("1 2"));
    shelf.pages.answer(2, history("2 5", true));
    QCOMPARE(ids(p.items()), QStringLiteral("2 5"));

    // Disposed: no more reloads, and a late answer lands nowhere.
    p.refresh();
    // Disposed while the fourth request is still open, so that its late answer can be tried below.
    p.dispose();
    QSignalSpy inserted(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
    PlaybackEvents::notifyClosed(2);
    p.refresh();
    // The fourth request is the refresh made before disposal; neither the closed player nor the
    // refresh after it added a fifth.
    QCOMPARE(shelf.pages.count(), 4);
    shelf.pages.answer(3, history("8", false));
    QCOMPARE(inserted.count(), 0);
    QCOMPARE(changed.count(), 0);
    QVERIFY(!m.loading());
}

// ---- topic feed

void CarouselAndListsTest::topicFeedKeepsItsHeader()
{
    // Declared before the provider, whose service call holds references to both locals, so they
    // outlive it.
    ScriptedAnswers<TopicPage> answers;
    QStringList slugs;
    TopicProvider topic(QStringLiteral("سینمای ایران"), [&](QString slug, int page) {
        slugs << slug;
        return answers.next(page);
    });
    QVERIFY(!topic.hasTopic());
    topic.refresh();
    QCOMPARE(slugs, QStringList{QStringLiteral("سینمای ایران")});
    // A failed first load has no page to take a header from, so the topic stays unset.
    answers.answer(0, refused());
    QVERIFY(!topic.hasTopic());
    QVERIFY(topic.hasError());

    topic.refresh();
    answers.answer(1, ApiSuccess<TopicPage>{topicPage(QStringLiteral("سینما"), true, 2, true), {}});
    QVERIFY(topic.hasTopic());
    QCOMPARE(topic.topicTitle(), QStringLiteral("سینما"));
    QCOMPARE(topic.count(), 2);
    QVERIFY(topic.hasArchive());
    // The archive link's scope is passed on as the search filter of that name.
    QCOMPARE(topic.archiveFilters().value(QStringLiteral("scope")).toString(), QStringLiteral("topic:x"));
    QVERIFY(topic.hasMore());

    // A later page does not replace the header; a failed reload does not clear it.
    topic.loadMore();
    QCOMPARE(answers.arg(2), 2);
    // This page has another title and no archive, so a header taken from it would show. Its single
    // row joins the two already there.
    answers.answer(2, ApiSuccess<TopicPage>{topicPage(QStringLiteral("دیگر"), false, 1, false), {}});
    QCOMPARE(topic.topicTitle(), QStringLiteral("سینما"));
    QCOMPARE(topic.count(), 3);
    QVERIFY(!topic.hasMore());
    topic.refresh();
    answers.answer(3, unreachable());
    QCOMPARE(topic.topicTitle(), QStringLiteral("سینما"));

    // An empty first page: no rows, nothing more to load, the header set.
    TopicProvider empty(QStringLiteral("x"), [&](QString, int page) { return answers.next(page); });
    empty.refresh();
    answers.answer(4, ApiSuccess<TopicPage>{topicPage(QStringLiteral("خالی"), true, 0, true), {}});
    QVERIFY(empty.hasTopic());
    QCOMPARE(empty.count(), 0);
    // The page claims more but brings no rows, so paging stops, as it does in the
    // continue-watching list.
    QVERIFY(!empty.hasMore());
    QVERIFY(!empty.loading());
}

void CarouselAndListsTest::topicHeaderOfALateAnswerAfterDisposal()
{
    ScriptedAnswers<TopicPage> answers;
    auto topic = std::make_unique<TopicProvider>(QStringLiteral("x"), [&](QString, int page) { return answers.next(page); });
    // Watches the feed's general change signal, the one that would tell a page to redraw.
    QSignalSpy notified(topic.get(), &WidgetFeed::changed);
    topic->refresh();
    // Drops what the refresh itself signalled, so that only the late answer can be counted.
    notified.clear();
    topic->dispose();
    answers.answer(0, ApiSuccess<TopicPage>{topicPage(QStringLiteral("دیر"), false, 1, false), {}});
    QCOMPARE(notified.count(), 0);
    // The page is gone too: the answer reaches nothing.
    topic->refresh();
    // The provider is destroyed with its request still open. The answer below then resumes a call
    // whose owner is gone, and it must end without touching it.
    topic.reset();
    answers.answer(1, ApiSuccess<TopicPage>{topicPage(QStringLiteral("دیر"), false, 1, false), {}});
}

// Runs under a core application without a display: the carousel's timers and the waits need an
// event loop, but nothing here draws.
QTEST_GUILESS_MAIN(CarouselAndListsTest)
#include "tst_home_carousel_and_lists.moc"
