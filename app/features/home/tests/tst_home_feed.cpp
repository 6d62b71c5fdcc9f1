// The row feed and the home feed: loads, the id merges, generations that drop
// stale answers, the 10-minute rule, dismissing a continue-watching title and
// answers arriving after disposal.
#include "features/home/home_provider.h"
#include "features/home/widget_feed.h"
#include "api/failure_text.h"
#include "playback_events.h"

#include "scripted_answers.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace lv;
using namespace lv::test;
using FeedPage = WidgetFeed::FeedPage;

namespace {

// Rows by id: "A B C"; "cw:A" is a continue-watching row, with its titles as "cw:A=1,2".
QList<HomeWidget> rows(const QString &spec)
{
    QList<HomeWidget> out;
    for (const QString &token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token.startsWith(QLatin1String("cw:"))) {
            // The text after "cw:" splits at '=' into the row id and its titles: "cw:A=1,2" gives
            // "A" and "1,2".
            const QStringList parts = token.mid(3).split(QLatin1Char('='));
            ContinueWatchingWidget w{parts.at(0), {}, {}};
            // value(1) gives an empty string when the token has no '=', so "cw:A" makes a
            // continue-watching row without titles, where at(1) would be out of range.
            for (const QString &id : parts.value(1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                ContinueItem item;
                item.content.id = id.toLongLong();
                w.items.append(item);
            }
            out.append(HomeWidget(w));
        } else {
            out.append(HomeWidget(ContentRowWidget{token, token, {}, RowStyle::poster, {}, false}));
        }
    }
    return out;
}

// The reverse of rows(): a list is turned back into the same notation, so a test compares two
// short strings and a failure prints both. Order and repeated ids survive. A continue-watching row
// without titles comes out as "cw:A=", with the '=' kept.
QString ids(const QList<HomeWidget> &list)
{
    QStringList out;
    for (const HomeWidget &w : list) {
        QString id = w.id();
        if (const auto *cw = w.as<ContinueWatchingWidget>()) {
            QStringList items;
            for (const ContinueItem &i : cw->items)
                items << QString::number(i.content.id);
            id = QStringLiteral("cw:%1=%2").arg(id, items.join(QLatin1Char(',')));
        }
        out << id;
    }
    return out.join(QLatin1Char(' '));
}

// hasMore is true unless a test says otherwise, so that a feed filled with page() still accepts a
// loadMore().
ApiResult<FeedPage> page(const QString &spec, bool hasMore = true)
{
    return ApiSuccess<FeedPage>{{hasMore, rows(spec)}, {}};
}

// A feed whose pages answer when the test says.
class ScriptedFeed : public WidgetFeed
{
public:
    // The counter is connected during construction and therefore also counts the notifications of
    // the loads that set a test up. Tests that measure one step set it back to 0 first.
    explicit ScriptedFeed(Now now = {}) : WidgetFeed(nullptr, std::move(now))
    {
        connect(this, &WidgetFeed::changed, this, [this] { ++notifications; });
    }
    ScriptedAnswers<FeedPage> pages;
    int notifications = 0;

protected:
    // Each request is recorded with its page number and stays open until the test answers it.
    // pages.arg(n) is thus the page asked for by call n, counted from 0.
    QCoro::Task<ApiResult<FeedPage>> fetchPage(int p) override { return pages.next(p); }
};

// Loads a first page and then later pages so that the feed holds `first`
// from page 1 and `later` from page 2.
void load(ScriptedFeed &feed, const QString &first, const QString &later = {})
{
    // Uses call 0 of a new feed, and call 1 as well when `later` is given, so the next request of
    // the test is call 1 or 2. The ids in `later` must not occur in `first`: a later page skips
    // ids that are already listed, and the check at the end would fail.
    feed.refresh();
    // count() - 1 is the request just made, which keeps this right on a feed that has made calls
    // before.
    feed.pages.answer(feed.pages.count() - 1, page(first));
    if (!later.isEmpty()) {
        feed.loadMore();
        feed.pages.answer(feed.pages.count() - 1, page(later));
    }
    // trimmed() drops the blank left behind `first` when there is no later page.
    QCOMPARE(ids(feed.widgets()), (first + QLatin1Char(' ') + later).trimmed());
}

// What a model announced, in order: "c1" a changed row, "r2" a removed one,
// "i0" an inserted one, "n" a new count.
class ChangeLog
{
public:
    // The model is the context object of these connections, so they end with the model and not
    // with the log. The log must still exist whenever the model announces something. Moved rows
    // are not recorded.
    explicit ChangeLog(QAbstractItemModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::dataChanged, model, [this](const QModelIndex &from, const QModelIndex &to) {
            for (int row = from.row(); row <= to.row(); ++row)
                entries << QStringLiteral("c%1").arg(row);
        });
        // Each removed row is logged with the first index of the block, because the rows behind it
        // move up. Removing rows 1 to 2 reads "r1 r1", the same as removing row 1 twice, so the
        // text does not depend on how the model groups its removals.
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, [this](const QModelIndex &, int from, int to) {
            for (int row = from; row <= to; ++row)
                entries << QStringLiteral("r%1").arg(from);
        });
        // Inserted rows are logged with their own index: a block at 2 to 3 reads "i2 i3", like two
        // single inserts in rising order.
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [this](const QModelIndex &, int from, int to) {
            for (int row = from; row <= to; ++row)
                entries << QStringLiteral("i%1").arg(row);
        });
        // No expected text contains "reset", so a model that answers a change with a reset fails
        // the comparison.
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [this] { entries << QStringLiteral("reset"); });
    }
    QString text() const { return entries.join(QLatin1Char(' ')); }
    QStringList entries;
};

QVariantList letters(const QString &spec)
{
    QVariantList out;
    for (const QString &token : spec.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        out << token;
    return out;
}

} // namespace

class HomeFeedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs slots by name: X_data() fills a table, and X() runs once for each of its rows.
    // Renaming one of a pair means renaming the other.
    void firstLoad_data();
    void firstLoad();
    void refreshKeepsRowsWhileLoading();
    void silentFirstPageMerge_data();
    void silentFirstPageMerge();
    void silentReloadFailsQuietly();
    void silentReloadOnlyAfterALoad();
    void laterPageMerge_data();
    void laterPageMerge();
    void laterPageFailure();
    void staleAnswersAreDropped_data();
    void staleAnswersAreDropped();
    void updateWidgetsCountsRemovedRowsAsFirstPage_data();
    void updateWidgetsCountsRemovedRowsAsFirstPage();
    void disposedFeedAppliesButDoesNotNotify();
    void rowModelFollowsEveryChange();
    void cardsChangeOnlyWhereTheyDiffer_data();
    void cardsChangeOnlyWhereTheyDiffer();
    void silentReloadChangesOnlyChangedCards_data();
    void silentReloadChangesOnlyChangedCards();

    void ensureLoadedRules_data();
    void ensureLoadedRules();
    void playerClosingReloadsFirstPage();
    void dismissContinue_data();
    void dismissContinue();
};

void HomeFeedTest::firstLoad_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("answerHasMore");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<int>("pageNumber");

    QTest::newRow("rows and more") << false << "A B C" << true << "A B C" << true << 1;
    QTest::newRow("last page") << false << "A" << false << "A" << false << 1;
    // An answer that claims more pages but brings no rows ends the paging, which keeps a feed from
    // asking for page after page without getting anything.
    QTest::newRow("has more but no rows: no more") << false << "" << true << "" << false << 1;
    QTest::newRow("repeated ids inside one answer stay") << false << "A A B" << true << "A A B" << true << 1;
    // Page 0 means that no page has been loaded yet. A failed first load leaves it there.
    QTest::newRow("failure keeps page 0") << true << "" << true << "" << false << 0;
}

void HomeFeedTest::firstLoad()
{
    QFETCH(bool, fails);
    QFETCH(QString, answer);
    QFETCH(bool, answerHasMore);
    QFETCH(QString, rows);
    QFETCH(bool, hasMore);
    QFETCH(int, pageNumber);

    qint64 nowUs = 5'000'000;
    ScriptedFeed feed([&] { return nowUs; });
    feed.refresh();
    QVERIFY(feed.loading());
    // A full load raises the generation as it starts, before there is an answer. That number is
    // what marks the answers to older requests as stale.
    QCOMPARE(feed.generation(), quint64(1));
    QCOMPARE(feed.pages.arg(0), 1);
    feed.pages.answer(0, fails ? ApiResult<FeedPage>(unreachable()) : page(answer, answerHasMore));

    QVERIFY(!feed.loading());
    QCOMPARE(ids(feed.widgets()), rows);
    QCOMPARE(feed.hasMore(), hasMore);
    QCOMPARE(feed.page(), pageNumber);
    // After a first load every row belongs to the first page. The silent reload later uses this
    // count to know how many rows to replace.
    QCOMPARE(feed.firstPageCount(), int(feed.widgets().size()));
    QCOMPARE(feed.errorText(), fails ? FailureText::of(unreachable()) : QString());
    // A failed load sets no refresh time, so it is not taken for fresh data.
    QCOMPARE(feed.lastRefreshUs().has_value(), !fails);
    QCOMPARE(feed.notifications, 2); // loading, then the answer
}

void HomeFeedTest::refreshKeepsRowsWhileLoading()
{
    ScriptedFeed feed;
    load(feed, "A B", "C");
    feed.refresh();
    // A retry shows what was there until the answer comes.
    QVERIFY(feed.loading());
    QCOMPARE(ids(feed.widgets()), "A B C");
    feed.pages.answer(feed.pages.count() - 1, unreachable());
    QCOMPARE(ids(feed.widgets()), "A B C");
    // The page number and the first-page count must survive a failed refresh along with the rows
    // they describe. Otherwise the next loadMore() would ask for the wrong page.
    QCOMPARE(feed.page(), 2);
    QCOMPARE(feed.firstPageCount(), 2);
    QVERIFY(feed.hasError());
    feed.refresh();
    QVERIFY(!feed.hasError()); // cleared when the retry starts
}

void HomeFeedTest::silentFirstPageMerge_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("later");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("firstPageCount");

    // The merge goes by position first, then by id. The old first page, 2 rows here, is cut off,
    // which leaves "C"; the answer "B D" goes in front, giving "B D C" with a first page of 2.
    QTest::newRow("new first page in front of later rows") << "A B" << "C" << "B D" << "B D C" << 2;
    // "C" is left once "A B" is cut off, but the answer lists it too. The later copy is dropped,
    // so the id is not shown twice.
    QTest::newRow("later row listed again moves to the front") << "A B" << "C" << "C" << "C" << 1;
    // "A" and "B" go although the answer "X" names neither of them: being among the first 2 rows
    // is enough.
    QTest::newRow("old first page dropped whatever its ids") << "A B" << "C E" << "X" << "X C E" << 1;
    // An empty answer still counts as an answer. It removes the old first page and leaves a
    // first-page count of 0, with the later rows in place.
    QTest::newRow("empty first page") << "A B" << "C" << "" << "C" << 0;
    QTest::newRow("only a first page") << "A B" << "" << "B A" << "B A" << 2;
}

void HomeFeedTest::silentFirstPageMerge()
{
    QFETCH(QString, first);
    QFETCH(QString, later);
    QFETCH(QString, answer);
    QFETCH(QString, rows);
    QFETCH(int, firstPageCount);

    qint64 nowUs = 1'000;
    ScriptedFeed feed([&] { return nowUs; });
    load(feed, first, later);
    const int pageBefore = feed.page();
    const bool moreBefore = feed.hasMore();
    const quint64 generation = feed.generation();
    // The clock moves on between the load and the reload, so that the refresh time checked below
    // can only come from the reload.
    nowUs = 2'000;
    feed.notifications = 0;

    feed.refreshFirstPage();
    QVERIFY(!feed.loading()); // silent
    QCOMPARE(feed.pages.arg(feed.pages.count() - 1), 1);
    // The answer says there is no more, while the feed had more before. The check below expects
    // the old value to stay, since the end of the list is known from the last page loaded and not
    // from page 1.
    feed.pages.answer(feed.pages.count() - 1, page(answer, false));

    QCOMPARE(ids(feed.widgets()), rows);
    QCOMPARE(feed.firstPageCount(), firstPageCount);
    QCOMPARE(feed.page(), pageBefore);
    QCOMPARE(feed.hasMore(), moreBefore);
    // A silent reload keeps the generation. Raising it would throw away the answer to a later page
    // that is under way at the same time.
    QCOMPARE(feed.generation(), generation);
    QCOMPARE(*feed.lastRefreshUs(), qint64(2000));
    // One notification, for the answer. The start of a silent reload announces nothing, as no
    // visible state changes.
    QCOMPARE(feed.notifications, 1);
}

void HomeFeedTest::silentReloadFailsQuietly()
{
    ScriptedFeed feed;
    load(feed, "A B", "C");
    const qint64 last = *feed.lastRefreshUs();
    feed.notifications = 0;
    feed.refreshFirstPage();
    feed.pages.answer(feed.pages.count() - 1, unreachable());
    QCOMPARE(ids(feed.widgets()), "A B C");
    QVERIFY(!feed.hasError() && !feed.hasLoadMoreError());
    // The time of the last good load stays, so the failed reload does not make the rows count as
    // fresh.
    QCOMPARE(*feed.lastRefreshUs(), last);
    QCOMPARE(feed.notifications, 0);
}

void HomeFeedTest::silentReloadOnlyAfterALoad()
{
    // Call numbers in this test: 0 is the full load, 1 the later page, 2 the silent reload. The
    // two early refreshFirstPage() calls must not use up a number.
    ScriptedFeed feed;
    feed.refreshFirstPage(); // never loaded
    QCOMPARE(feed.pages.count(), 0);
    feed.refresh();
    feed.refreshFirstPage(); // a full load is under way
    QCOMPARE(feed.pages.count(), 1);
    feed.pages.answer(0, page("A"));
    feed.loadMore();
    feed.refreshFirstPage(); // beside a later page it runs
    QCOMPARE(feed.pages.count(), 3);
    // Both apply in the order they arrive.
    feed.pages.answer(2, page("B"));
    // "B" has already replaced "A" when page 2 arrives, so "C" is appended to "B". The later page
    // is still accepted because the silent reload did not raise the generation.
    feed.pages.answer(1, page("C"));
    QCOMPARE(ids(feed.widgets()), "B C");
    QCOMPARE(feed.page(), 2);
}

void HomeFeedTest::laterPageMerge_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("answerHasMore");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("hasMore");

    // "C" is listed already and skipped, "E" is appended: "A B C" becomes "A B C E".
    QTest::newRow("ids already listed are skipped") << "C E" << true << "A B C E" << true;
    // The page number moves to 2 although no row was added; otherwise the next loadMore() would
    // fetch the same repeats again. Whether there is more follows from the rows in the answer, not
    // from the rows that were new.
    QTest::newRow("a page of repeats still counts") << "C" << true << "A B C" << true;
    // Ids are compared with the rows listed before the page arrived, not with each other, so both
    // "E" stay.
    QTest::newRow("repeats within the page are kept") << "E E" << false << "A B C E E" << false;
    QTest::newRow("has more without rows: no more") << "" << true << "A B C" << false;
}

void HomeFeedTest::laterPageMerge()
{
    QFETCH(QString, answer);
    QFETCH(bool, answerHasMore);
    QFETCH(QString, rows);
    QFETCH(bool, hasMore);

    ScriptedFeed feed;
    load(feed, "A B C");
    feed.loadMore();
    QVERIFY(feed.loadingMore());
    feed.loadMore(); // one at a time
    QCOMPARE(feed.pages.count(), 2);
    QCOMPARE(feed.pages.arg(1), 2);
    feed.pages.answer(1, page(answer, answerHasMore));
    QVERIFY(!feed.loadingMore());
    QCOMPARE(ids(feed.widgets()), rows);
    QCOMPARE(feed.page(), 2);
    QCOMPARE(feed.hasMore(), hasMore);
    // Later pages leave the first-page count alone. If it grew with them, a silent reload would
    // cut off their rows as well.
    QCOMPARE(feed.firstPageCount(), 3);
}

void HomeFeedTest::laterPageFailure()
{
    ScriptedFeed feed;
    load(feed, "A B");
    feed.loadMore();
    feed.pages.answer(1, unreachable());
    QCOMPARE(feed.loadMoreErrorText(), FailureText::of(unreachable()));
    QVERIFY(!feed.hasError());
    QVERIFY(feed.hasMore()); // scrolling tries again
    // The page number stays at 1, which is why the retry below asks for page 2 again and does not
    // skip it.
    QCOMPARE(feed.page(), 1);
    feed.loadMore(); // the footer's retry
    QVERIFY(!feed.hasLoadMoreError());
    QCOMPARE(feed.pages.arg(2), 2);
    feed.pages.answer(2, page("C", false));
    QCOMPARE(ids(feed.widgets()), "A B C");
    // The last answer said that there is no more, so this call makes no request and the count
    // stays at 3.
    feed.loadMore();
    QCOMPARE(feed.pages.count(), 3); // nothing more is due
}

void HomeFeedTest::staleAnswersAreDropped_data()
{
    QTest::addColumn<QString>("interleaving");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("loadingMore");
    // The steps run from left to right, and "answerN" answers call N. This line starts with
    // "refresh", so its call 0 is that refresh; the lines that start with "load" or "silent" have
    // used call 0 for the setup.
    QTest::newRow("reset during a refresh") << "refresh reset answer0" << "" << false << false;
    QTest::newRow("refresh during a later page") << "load refresh answer1 answer2" << "X" << false << false;
    QTest::newRow("refresh during a later page, late answer last") << "load refresh answer2 answer1" << "X" << false << false;
    // A silent reload does not raise the generation itself, but it is bound to the one it started
    // under. The reset ends that one, so answer 1 must not bring rows back into an emptied feed.
    QTest::newRow("reset during a silent reload") << "silent reset answer1" << "" << false << false;
    QTest::newRow("second refresh wins") << "refresh refresh answer1 answer0" << "X" << false << false;
}

void HomeFeedTest::staleAnswersAreDropped()
{
    QFETCH(QString, interleaving);
    QFETCH(QString, rows);
    QFETCH(bool, loading);
    QFETCH(bool, loadingMore);

    ScriptedFeed feed;
    const QStringList steps = interleaving.split(QLatin1Char(' '));
    if (steps.first() != QLatin1String("refresh"))
        load(feed, "A"); // call 0
    // "load" stands for loadMore() and "silent" for refreshFirstPage(). The number of an answer
    // step is what follows the six letters of "answer": "answer2" answers call 2.
    for (const QString &step : steps) {
        if (step == QLatin1String("refresh"))
            feed.refresh();
        else if (step == QLatin1String("reset"))
            feed.reset();
        else if (step == QLatin1String("load")) {
            feed.loadMore();
            QVERIFY(feed.loadingMore());
        } else if (step == QLatin1String("silent"))
            feed.refreshFirstPage();
        else if (step.startsWith(QLatin1String("answer")))
            feed.pages.answer(step.mid(6).toInt(), page(QStringLiteral("X"), true));
        // A refresh has to end the later page's loading state itself, because the answer to that
        // page will be dropped and cannot do it.
        if (step == QLatin1String("refresh"))
            QVERIFY(!feed.loadingMore()); // at once
    }
    QCOMPARE(ids(feed.widgets()), rows);
    QCOMPARE(feed.loading(), loading);
    QCOMPARE(feed.loadingMore(), loadingMore);
    // The lines that expect no rows all contain a reset, which puts the feed back to its unloaded
    // state: page 0 and no refresh time, even if a load had set both.
    if (rows.isEmpty()) {
        QCOMPARE(feed.page(), 0);
        QVERIFY(!feed.lastRefreshUs());
    }
}

void HomeFeedTest::updateWidgetsCountsRemovedRowsAsFirstPage_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("later");
    QTest::addColumn<qint64>("contentId");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("firstPageCount");
    // The first page has 5 rows. The continue-watching row loses its one title and goes, leaving 6
    // of 7 rows and a first-page count of 5 - 1 = 4.
    QTest::newRow("only item of a row: the row goes")
        << "A cw:K=9 B C D" << "E F" << qint64(9) << "A B C D E F" << 4;
    // One title is left, so the row stays; no row was removed and the count stays at 2.
    QTest::newRow("one of two items") << "A cw:K=9,4" << "E" << qint64(9) << "A cw:K=4 E" << 2;
    // The removed row came from page 2, yet it is taken off the first-page count: 1 - 1 = 0. The
    // feed compares the number of rows before and after the edit and does not look at where a row
    // stood.
    QTest::newRow("a later row counted as first-page rows") << "A" << "cw:K=9 E" << qint64(9) << "A E" << 0;
    QTest::newRow("another title: nothing changes") << "cw:K=9 A" << "E" << qint64(5) << "cw:K=9 A E" << 2;
}

void HomeFeedTest::updateWidgetsCountsRemovedRowsAsFirstPage()
{
    QFETCH(QString, first);
    QFETCH(QString, later);
    QFETCH(qint64, contentId);
    QFETCH(QString, rows);
    QFETCH(int, firstPageCount);
    ScriptedFeed feed;
    load(feed, first, later);
    feed.notifications = 0;
    // The edit is a function from the current rows to the new ones, so the feed supplies the list
    // as it is at that moment.
    feed.updateWidgets([&](const QList<HomeWidget> &current) { return withoutContinueItem(current, contentId); });
    QCOMPARE(ids(feed.widgets()), rows);
    QCOMPARE(feed.firstPageCount(), firstPageCount);
    QCOMPARE(feed.notifications, 1); // also when nothing changed
}

void HomeFeedTest::disposedFeedAppliesButDoesNotNotify()
{
    ScriptedFeed feed;
    load(feed, "A");
    feed.loadMore();
    feed.dispose();
    feed.notifications = 0;
    // Disposal stops the notifications but not the bookkeeping: the open answer is still merged
    // into the rows.
    feed.pages.answer(1, page("B"));
    QCOMPARE(ids(feed.widgets()), "A B");
    QCOMPARE(feed.notifications, 0);

    // A feed deleted with an answer in flight: the answer finds nobody.
    auto *gone = new ScriptedFeed;
    gone->refresh();
    // The open answers are moved out of the feed before it is deleted, since as a member they
    // would go with it. That way call 0 can be answered when the feed no longer exists, and the
    // answer must then touch nothing of it.
    auto *answers = new ScriptedAnswers<FeedPage>(std::move(gone->pages));
    delete gone;
    answers->answer(0, page("A"));
    delete answers;
}

void HomeFeedTest::rowModelFollowsEveryChange()
{
    ScriptedFeed feed;
    // The tester checks the model's own rules at every signal, such as row counts that match the
    // announced inserts and removals, and reports a breach as a test failure.
    QAbstractItemModelTester tester(feed.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(feed.rows(), &QAbstractItemModel::modelReset);
    QSignalSpy moves(feed.rows(), &QAbstractItemModel::rowsMoved);
    load(feed, "A B C", "D E");
    feed.refreshFirstPage();
    // One answer that covers three kinds of change: "B" is removed, "C" moves ahead of "A", and
    // "X" is inserted before the later rows "D E".
    feed.pages.answer(2, page("C A X"));
    QCOMPARE(ids(feed.rows()->rows()), "C A X D E");
    QVERIFY(moves.count() > 0);
    feed.refresh();
    // Here an id occurs twice, so the model cannot rely on one row per id when it works out the
    // steps from the old list to the new one.
    feed.pages.answer(3, page("E E D"));
    QCOMPARE(ids(feed.rows()->rows()), "E E D");
    QCOMPARE(feed.rows()->rowCount(), 3);
    QCOMPARE(feed.rows()->data(feed.rows()->index(0), HomeRowsModel::RowIdRole).toString(), "E");
    // Emptying the feed is also announced as removed rows, as the reset count below covers this
    // step too.
    feed.reset();
    QCOMPARE(feed.rows()->rowCount(), 0);
    QCOMPARE(resets.count(), 0); // never one reset for a whole change
}

void HomeFeedTest::cardsChangeOnlyWhereTheyDiffer_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("changes");
    // The expected texts follow one pattern. Equal cards at the start and at the end stay silent;
    // what lies between is changed position by position, and a surplus is then removed or inserted
    // behind it. For "a b c d" to "a x c d", "a" and "c d" are equal, which leaves "c1".
    QTest::newRow("same cards") << "a b c d" << "a b c d" << "";
    QTest::newRow("one card changed") << "a b c d" << "a x c d" << "c1";
    QTest::newRow("a middle card removed") << "a b c d" << "a c d" << "r1";
    QTest::newRow("the first card removed") << "a b c d" << "b c d" << "r0";
    QTest::newRow("the last card removed") << "a b c d" << "a b c" << "r3";
    QTest::newRow("a card inserted") << "a b c" << "a x b c" << "i1";
    QTest::newRow("cards appended") << "a b" << "a b c d" << "i2 i3";
    // The first two cards match, so it is the last one that goes, even though all three are alike.
    QTest::newRow("a repeated card removed") << "a a a" << "a a" << "r2";
    QTest::newRow("all new, longer") << "a b" << "x y z" << "c0 c1 i2";
    // Row 0 is changed to "x", then rows 1 and 2 are removed, which the log writes as "r1 r1".
    QTest::newRow("all new, shorter") << "a b c" << "x" << "c0 r1 r1";
    QTest::newRow("emptied") << "a b" << "" << "r0 r0";
    QTest::newRow("filled") << "" << "a b" << "i0 i1";
}

void HomeFeedTest::cardsChangeOnlyWhereTheyDiffer()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, changes);
    RowCardsModel cards;
    QAbstractItemModelTester tester(&cards, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The starting cards are set before the log is attached, so it holds just the changes of the
    // second update.
    cards.update(letters(from));
    ChangeLog log(&cards);
    cards.update(letters(to));
    QCOMPARE(log.text(), changes);
    QCOMPARE(cards.items(), letters(to));
    // For an empty list both sides are an invalid QVariant: asking for card 0 of an empty model is
    // allowed. The next check asks the same of the index one past the end.
    QCOMPARE(cards.get(0), letters(to).value(0));
    QVERIFY(!cards.get(cards.count()).isValid());
}

// A silent reload over the same rows: each row keeps its cards model, and
// only what the service changed is announced, on the model that shows it.
void HomeFeedTest::silentReloadChangesOnlyChangedCards_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("cardChanges"); // of the continue-watching row's cards
    QTest::addColumn<QString>("rowChanges");
    QTest::newRow("same rows and cards") << "cw:A=1,2,3 B" << "" << "";
    // The cards model announces the removal, and the row announces a change too, because the
    // number of cards is part of the row's own data.
    QTest::newRow("a card removed") << "cw:A=1,3 B" << "r1" << "c0";
    // The count stays at 3, so the row has nothing to announce and the change shows on the cards
    // model alone.
    QTest::newRow("a card changed") << "cw:A=1,9,3 B" << "c1" << "";
    // The move itself does not appear, as the log does not listen for it. What this line rules out
    // is a move made by removing and inserting the row, or by changing both rows.
    QTest::newRow("rows moved") << "B cw:A=1,2,3" << "" << "";
}

void HomeFeedTest::silentReloadChangesOnlyChangedCards()
{
    QFETCH(QString, answer);
    QFETCH(QString, cardChanges);
    QFETCH(QString, rowChanges);
    ScriptedFeed feed;
    QAbstractItemModelTester rowsTester(feed.rows(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    load(feed, "cw:A=1,2,3 B");
    // A QPointer becomes null when its object is deleted, so a reload that replaced the cards
    // model would be noticed at the end of the test.
    const QPointer<RowCardsModel> cards = feed.rows()->cardsAt(0);
    QVERIFY(cards);
    QCOMPARE(feed.rows()->data(feed.rows()->index(0), HomeRowsModel::CardsRole).value<RowCardsModel *>(), cards.data());
    QAbstractItemModelTester cardsTester(cards, QAbstractItemModelTester::FailureReportingMode::QtTest);
    ChangeLog cardLog(cards);
    ChangeLog rowLog(feed.rows());

    feed.refreshFirstPage();
    feed.pages.answer(feed.pages.count() - 1, page(answer, false));
    QCOMPARE(ids(feed.widgets()), answer);
    QCOMPARE(cardLog.text(), cardChanges);
    QCOMPARE(rowLog.text(), rowChanges);
    // In the line where the rows move, the continue-watching row ends up at index 1. Its cards
    // model has to move with it.
    const int at = answer.startsWith(QLatin1String("cw:")) ? 0 : 1;
    QCOMPARE(feed.rows()->cardsAt(at), cards.data());
    QCOMPARE(cards->count(), feed.rows()->data(feed.rows()->index(at), HomeRowsModel::ItemCountRole).toInt());
}

// --- HomeProvider -----------------------------------------------------------

namespace {

// The provider is declared last and so destroyed first, while the answers and the clock that its
// callbacks use still exist. The callbacks hold the address of the rig, so a rig must stay where
// it was built.
struct HomeRig
{
    ScriptedAnswers<FeedPage> home;
    ScriptedAnswers<bool, qint64> dismiss;
    qint64 nowUs = 1'700'000'000'000'000;
    std::unique_ptr<HomeProvider> provider;

    QCoro::Task<ApiResult<FeedPage>> homeCall(int p) { return home.next(p); }
    QCoro::Task<ApiResult<bool>> dismissCall(qint64 id) { return dismiss.next(id); }

    HomeRig()
    {
        HomeProvider::Service service{[this](int p) { return homeCall(p); },
                                      [this](qint64 id) { return dismissCall(id); }};
        // The clock reads nowUs at every call; a test lets time pass by adding to that field.
        provider = std::make_unique<HomeProvider>(nullptr, service, [this] { return nowUs; });
    }
};

} // namespace

void HomeFeedTest::ensureLoadedRules_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<qint64>("ageUs");
    QTest::addColumn<QString>("request"); // "", "full" or "silent"

    QTest::newRow("empty and idle: full load") << "empty" << qint64(0) << "full";
    QTest::newRow("loading: nothing, however old") << "loading" << qint64(3'600'000'000) << "";
    // Ages are in microseconds: 10 minutes are 10 * 60 * 1,000,000 = 600,000,000. One microsecond
    // less asks for nothing, and the limit itself already counts as old.
    QTest::newRow("9 min 59.999999 s: nothing") << "loaded" << qint64(599'999'999) << "";
    QTest::newRow("exactly 10 min: silent reload") << "loaded" << qint64(600'000'000) << "silent";
    QTest::newRow("an hour: silent reload") << "loaded" << qint64(3'600'000'000) << "silent";
    // After 1 microsecond the answer is as fresh as can be, but without rows the age does not
    // matter.
    QTest::newRow("loaded without rows: full load again") << "loaded-empty" << qint64(1) << "full";
}

void HomeFeedTest::ensureLoadedRules()
{
    QFETCH(QString, state);
    QFETCH(qint64, ageUs);
    QFETCH(QString, request);

    HomeRig rig;
    HomeProvider &home = *rig.provider;
    // Call 0 is left open here, so the provider is still loading when ensureLoaded() runs.
    if (state == QLatin1String("loading")) {
        home.refresh();
        // A second call in the same frame.
    } else if (state.startsWith(QLatin1String("loaded"))) {
        home.refresh();
        rig.home.answer(0, page(state == QLatin1String("loaded") ? QStringLiteral("A B") : QString()));
    }
    // Taken after the setup, because that has used a call in all states but "empty".
    const int before = rig.home.count();
    const quint64 generation = home.generation();
    rig.nowUs += ageUs;
    home.ensureLoaded();

    if (request.isEmpty()) {
        QCOMPARE(rig.home.count(), before);
        return;
    }
    QCOMPARE(rig.home.count(), before + 1);
    // Both kinds of reload ask for page 1, so the request does not tell them apart. The loading
    // state and the raised generation do: a full load has both, a silent one neither.
    QCOMPARE(rig.home.arg(before), 1);
    QCOMPARE(home.loading(), request == QLatin1String("full"));
    QCOMPARE(home.generation(), request == QLatin1String("full") ? generation + 1 : generation);
}

void HomeFeedTest::playerClosingReloadsFirstPage()
{
    HomeRig rig;
    PlaybackEvents::notifyClosed(1001); // never loaded: no request
    QCOMPARE(rig.home.count(), 0);

    rig.provider->refresh();
    rig.home.answer(0, page("A B"));
    PlaybackEvents::notifyClosed(4242); // whatever title
    QCOMPARE(rig.home.count(), 2);
    // The reload after playback is the silent kind, so the rows stay on screen without a loading
    // state.
    QVERIFY(!rig.provider->loading());
    rig.home.answer(1, page("B C"));
    QCOMPARE(ids(rig.provider->widgets()), "B C");

    // The provider still exists after this, but it must no longer react to playback events: the
    // count stays at 2.
    rig.provider->dispose();
    PlaybackEvents::notifyClosed(1001);
    QCOMPARE(rig.home.count(), 2);
}

void HomeFeedTest::dismissContinue_data()
{
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("failure");
    QTest::newRow("removed from every continue row") << false << "A cw:K=4 B" << "";
    QTest::newRow("refused: the title stays") << true << "A cw:K=9,4 B" << FailureText::of(unreachable());
}

void HomeFeedTest::dismissContinue()
{
    QFETCH(bool, fails);
    QFETCH(QString, rows);
    QFETCH(QString, failure);

    // Order matters here: the removal is sent first, then a reload brings title 9 in again, and
    // the service answers the removal last. An edit prepared when the removal was sent would miss
    // the reloaded row.
    HomeRig rig;
    HomeProvider &home = *rig.provider;
    home.refresh();
    rig.home.answer(0, page("A cw:K=9,4 B"));

    QSignalSpy failed(&home, &HomeProvider::continueRemovalFailed);
    home.removeContinue(9);
    QCOMPARE(rig.dismiss.count(), 1);
    QCOMPARE(rig.dismiss.arg(0), qint64(9));
    // The rows present when the service answers are edited, whatever came meanwhile.
    home.refreshFirstPage();
    rig.home.answer(1, page("A cw:K=9,4 B"));
    rig.dismiss.answer(0, fails ? ApiResult<bool>(unreachable()) : ApiResult<bool>(ApiSuccess<bool>{true, {}}));
    QCOMPARE(ids(home.widgets()), rows);
    // The signal is the one report of a refused removal, and its first argument is the text for
    // the user. A removal that worked sends none.
    QCOMPARE(failed.count(), fails ? 1 : 0);
    if (fails)
        QCOMPARE(failed.at(0).at(0).toString(), failure);
}

// This main runs with a QCoreApplication and needs no display. The .moc include after it is
// required because a Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(HomeFeedTest)
#include "tst_home_feed.moc"
