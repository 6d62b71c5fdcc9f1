// The watchlist's state: the first load at creation, overlapping loads (the
// newest first page wins, a reset drops everything under way), the ids handed
// to the profile, later pages (a failed one asked again only when asked for),
// removal with restore and its toasts, a failed first page.
#include "features/profile/profile_provider.h"
#include "features/watchlist/watchlist_provider.h"
#include "utils/toast_utils.h"

#include "../../home/tests/scripted_answers.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QTest>

using namespace lv;
using namespace lv::test;

namespace {

ContentCard card(qint64 id)
{
    ContentCard c;
    c.id = id;
    c.title = QStringLiteral("T%1").arg(id);
    c.type = id % 2 ? ContentType::series : ContentType::movie;
    c.year = 2000 + id;
    c.posterUrl = QStringLiteral("https://img.test/%1.jpg").arg(id);
    c.ratings.imdb = 7.5;
    return c;
}

ApiResult<Paged<ContentCard>> page(const QList<qint64> &ids, bool hasMore)
{
    QList<ContentCard> cards;
    for (qint64 id : ids)
        cards.append(card(id));
    return ApiSuccess<Paged<ContentCard>>{{cards, hasMore}, {}};
}

ApiResult<QSet<qint64>> ids(const QSet<qint64> &set)
{
    return ApiSuccess<QSet<qint64>>{set, {}};
}

ApiResult<WatchlistChange> change(const QString &message)
{
    return ApiSuccess<WatchlistChange>{{message, false}, {}};
}

ApiFailure refused()
{
    return ServerFailure{.status = 422, .code = QStringLiteral("lv_refused"), .message = QStringLiteral("نشد")};
}

QList<qint64> idsOf(const QList<WatchlistItem> &items)
{
    QList<qint64> out;
    for (const WatchlistItem &item : items)
        out.append(item.id);
    return out;
}

// A watchlist over scripted calls; its first load is under way once made.
struct Rig
{
    ScriptedAnswers<Paged<ContentCard>> pages;
    ScriptedAnswers<QSet<qint64>> idCalls;
    ScriptedAnswers<WatchlistChange, qint64> removals;
    ProfileProvider profile{nullptr};
    std::unique_ptr<WatchlistProvider> watchlist;
    std::unique_ptr<QAbstractItemModelTester> rows;

    Rig()
    {
        watchlist = std::make_unique<WatchlistProvider>(
            profile,
            WatchlistRepository({[this](int p) { return pages.next(p); }, [this] { return idCalls.next(0); },
                                 [this](qint64 id) { return removals.next(id); }}),
            nullptr);
        rows = std::make_unique<QAbstractItemModelTester>(watchlist->itemsModel(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
        QTest::qWait(1); // the first load starts after the current event
    }
    WatchlistItemsModel &cards() { return *watchlist->itemsModel(); }
    // Loads the first page (the creation's load) with `listed` and the ids.
    void loaded(const QList<qint64> &listed, bool hasMore = false)
    {
        pages.answer(0, page(listed, hasMore));
        idCalls.answer(idCalls.count() - 1, ids(QSet<qint64>(listed.begin(), listed.end())));
    }
};

} // namespace

class WatchlistProviderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init() { ToastUtils::instance().hide(); }

    void itemsFromCards();
    void firstLoadAtCreationSyncsTheIds();
    void overlappingLoads_data();
    void overlappingLoads();
    void laterPages_data();
    void laterPages();
    void resetDropsWhatIsUnderWay_data();
    void resetDropsWhatIsUnderWay();
    void removeAndRestore_data();
    void removeAndRestore();
    void failedFirstPage();

private:
    std::unique_ptr<QQuickItem> m_toastHost;
};

void WatchlistProviderTest::initTestCase()
{
    // Toasts are kept only while a host exists.
    m_toastHost = std::make_unique<QQuickItem>();
    ToastUtils::instance().registerHost(m_toastHost.get());
}

void WatchlistProviderTest::itemsFromCards()
{
    ContentCard series = card(3);
    ContentCard film = card(4);
    film.posterUrl.reset();
    film.year.reset();
    film.ratings.imdb.reset();
    const WatchlistItem a = WatchlistItem::fromCard(series);
    QCOMPARE(a.type, QString("series"));
    QCOMPARE(a.year, std::optional<QString>("2003"));
    QCOMPARE(a.poster, QString("https://img.test/3.jpg"));
    QCOMPARE(a.imdbRating, std::optional<double>(7.5));
    const WatchlistItem b = WatchlistItem::fromCard(film);
    QCOMPARE(b.type, QString("movies"));
    QCOMPARE(b.poster, QString());
    QVERIFY(!b.year && !b.imdbRating);
    const PostItem post = a.toPostItem();
    QCOMPARE(post.id, 3);
    QCOMPARE(post.year, std::optional<QString>("2003"));
    QCOMPARE(post.imdb, std::optional<double>(7.5));
    QVERIFY(!post.isFree && !post.subtitle && !post.updateReason && !post.rottenTomatoes);
}

void WatchlistProviderTest::firstLoadAtCreationSyncsTheIds()
{
    Rig rig;
    QCOMPARE(rig.pages.count(), 1);
    QCOMPARE(rig.pages.arg(0), 1);
    QVERIFY(rig.cards().loading());
    rig.profile.addToWatchlistLocal(99); // gone from the service's list
    rig.pages.answer(0, page({5, 6, 7}, true));
    // The cards show at once; the ids follow.
    QCOMPARE(idsOf(rig.watchlist->items()), (QList<qint64>{5, 6, 7}));
    QCOMPARE(rig.cards().pagesLoaded(), 1);
    QVERIFY(rig.cards().hasMore());
    QCOMPARE(rig.idCalls.count(), 1);
    QVERIFY(rig.profile.isInWatchlist(99));
    rig.idCalls.answer(0, ids({5, 6, 7, 8}));
    QCOMPARE(rig.profile.watchlistedIds(), (QSet<qint64>{5, 6, 7, 8}));
    QVERIFY(!rig.cards().loading());
}

// Two first-page loads at once, answered in either order: the newer one's
// answer and ids stand, the older one's never land.
void WatchlistProviderTest::overlappingLoads_data()
{
    QTest::addColumn<bool>("olderAnswersFirst");
    QTest::addColumn<bool>("newerSilent");
    QTest::newRow("older answers first, tab refresh") << true << true;
    QTest::newRow("newer answers first, tab refresh") << false << true;
    QTest::newRow("older answers first, loud refresh") << true << false;
}

void WatchlistProviderTest::overlappingLoads()
{
    QFETCH(bool, olderAnswersFirst);
    QFETCH(bool, newerSilent);
    Rig rig;
    rig.watchlist->requestFetch(true, newerSilent);
    QCOMPARE(rig.pages.count(), 2);
    QVERIFY(rig.cards().loading()); // the older load's loading view stays until the newer answers
    if (olderAnswersFirst) {
        rig.pages.answer(0, page({1, 2}, true));
        QVERIFY(rig.watchlist->items().isEmpty());
        QVERIFY(rig.cards().loading());
        rig.pages.answer(1, page({3, 4}, false));
    } else {
        rig.pages.answer(1, page({3, 4}, false));
        rig.pages.answer(0, page({1, 2}, true));
    }
    QCOMPARE(rig.idCalls.count(), 1); // only the newer load asks for the ids
    rig.idCalls.answer(0, ids({3, 4}));
    QCOMPARE(idsOf(rig.watchlist->items()), (QList<qint64>{3, 4}));
    QVERIFY(!rig.cards().hasMore());
    QCOMPARE(rig.profile.watchlistedIds(), (QSet<qint64>{3, 4}));
    QVERIFY(!rig.cards().loading());
    QVERIFY(!rig.cards().loadingMore());
}

// Later pages: appended in order, one at a time,
// none after the service said there is no more; a refresh drops one under way;
// a failed one keeps the list and is asked for again only when asked for.
void WatchlistProviderTest::laterPages_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("appended") << "append";
    QTest::newRow("second ask while one loads") << "twice";
    QTest::newRow("no more") << "end";
    QTest::newRow("refresh while a later page loads") << "refresh";
    QTest::newRow("failed") << "failed";
}

void WatchlistProviderTest::laterPages()
{
    QFETCH(QString, step);
    Rig rig;
    rig.loaded({1, 2}, step != "end");
    QCOMPARE(rig.cards().pagesLoaded(), 1);
    QCOMPARE(rig.cards().hasMore(), step != "end");

    if (step == "end") {
        rig.watchlist->requestFetch(false, true);
        QCOMPARE(rig.pages.count(), 1);
        return;
    }
    rig.watchlist->requestFetch(false, true);
    QCOMPARE(rig.pages.count(), 2);
    QCOMPARE(rig.pages.arg(1), 2);
    QVERIFY(rig.cards().loadingMore());
    if (step == "twice") {
        rig.watchlist->requestFetch(false, true);
        QCOMPARE(rig.pages.count(), 2);
        return;
    }
    if (step == "refresh") {
        rig.watchlist->requestFetch(true, true);
        QVERIFY(!rig.cards().loadingMore());
        rig.pages.answer(2, page({1, 2, 3}, true));
        rig.idCalls.answer(1, ids({1, 2, 3}));
        rig.pages.answer(1, page({50, 51}, true)); // the dropped later page
        QCOMPARE(idsOf(rig.watchlist->items()), (QList<qint64>{1, 2, 3}));
        QCOMPARE(rig.cards().pagesLoaded(), 1);
        QVERIFY(!rig.cards().loadingMore());
        return;
    }
    if (step == "failed") {
        rig.pages.answer(1, unreachable());
        QCOMPARE(idsOf(rig.watchlist->items()), (QList<qint64>{1, 2}));
        QVERIFY(rig.cards().laterPageFailed());
        QVERIFY(rig.cards().hasMore());
        // A view that is still not filled asks for nothing by itself.
        rig.cards().setViewportFilled(false);
        rig.cards().setViewportFilled(false);
        QCOMPARE(rig.pages.count(), 2);
        // The next scroll near the end asks for the same page again.
        rig.watchlist->requestFetch(false, true);
        QCOMPARE(rig.pages.count(), 3);
        QCOMPARE(rig.pages.arg(2), 2);
        rig.pages.answer(2, page({3}, false));
        QCOMPARE(idsOf(rig.watchlist->items()), (QList<qint64>{1, 2, 3}));
        QVERIFY(!rig.cards().hasError());
        return;
    }
    rig.pages.answer(1, page({3, 4}, false));
    QCOMPARE(idsOf(rig.watchlist->items()), (QList<qint64>{1, 2, 3, 4}));
    QCOMPARE(rig.idCalls.count(), 1); // a later page asks for no ids
    QVERIFY(!rig.cards().hasMore());
    QVERIFY(!rig.cards().loadingMore());
}

// The per-user reset: items gone at once, and the answers of the user before
// land nowhere.
void WatchlistProviderTest::resetDropsWhatIsUnderWay_data()
{
    QTest::addColumn<bool>("pageAnswered");
    QTest::newRow("page under way") << false;
    QTest::newRow("ids under way") << true;
}

void WatchlistProviderTest::resetDropsWhatIsUnderWay()
{
    QFETCH(bool, pageAnswered);
    Rig rig;
    rig.loaded({1, 2}, true);
    rig.watchlist->requestFetch(true, true);
    if (pageAnswered)
        rig.pages.answer(1, page({1, 2, 3}, false));
    rig.watchlist->clearItems();
    QVERIFY(rig.watchlist->items().isEmpty());
    QCOMPARE(rig.cards().count(), 0);
    rig.profile.reset();
    if (pageAnswered) {
        rig.idCalls.answer(1, ids({1, 2, 3}));
    } else {
        rig.pages.answer(1, page({1, 2, 3}, false));
        QCOMPARE(rig.idCalls.count(), 1);
    }
    QVERIFY(rig.watchlist->items().isEmpty());
    QVERIFY(rig.profile.watchlistedIds().isEmpty());
    QVERIFY(!rig.cards().loading()); // nothing left waiting
}

void WatchlistProviderTest::removeAndRestore_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QList<qint64>>("listedAfter");
    QTest::addColumn<bool>("stillWatchlisted");
    QTest::addColumn<QString>("toast");
    QTest::addColumn<bool>("toastIsError");
    QTest::newRow("removed, with a message") << "message" << QList<qint64>{1, 3} << false << "حذف شد" << false;
    QTest::newRow("removed, no message") << "silent" << QList<qint64>{1, 3} << false << "" << false;
    QTest::newRow("refused: back at its place") << "refused" << QList<qint64>{1, 2, 3} << true << "نشد" << true;
    QTest::newRow("refused after a reset: nothing restored") << "refusedAfterReset" << QList<qint64>{} << false << ""
                                                             << false;
}

void WatchlistProviderTest::removeAndRestore()
{
    QFETCH(QString, answer);
    QFETCH(QList<qint64>, listedAfter);
    QFETCH(bool, stillWatchlisted);
    QFETCH(QString, toast);
    QFETCH(bool, toastIsError);
    Rig rig;
    rig.loaded({1, 2, 3});
    rig.watchlist->requestRemove(2);
    // At once: the card and the id are gone.
    QCOMPARE(idsOf(rig.watchlist->items()), (QList<qint64>{1, 3}));
    QVERIFY(!rig.profile.isInWatchlist(2));
    QCOMPARE(rig.removals.count(), 1);
    QCOMPARE(rig.removals.arg(0), 2);
    if (answer == "message")
        rig.removals.answer(0, change(QStringLiteral("حذف شد")));
    else if (answer == "silent")
        rig.removals.answer(0, change(QString()));
    else {
        if (answer == "refusedAfterReset") {
            rig.watchlist->clearItems();
            rig.profile.reset();
        }
        rig.removals.answer(0, refused());
    }
    QCOMPARE(idsOf(rig.watchlist->items()), listedAfter);
    QCOMPARE(rig.profile.isInWatchlist(2), stillWatchlisted);
    QCOMPARE(ToastUtils::instance().isVisible(), !toast.isEmpty());
    if (!toast.isEmpty()) {
        QVERIFY(ToastUtils::instance().message().contains(toast));
        QCOMPARE(ToastUtils::instance().isError(), toastIsError);
    }
    // An id not listed removes nothing.
    rig.watchlist->requestRemove(77);
    QCOMPARE(rig.removals.count(), 1);
}

// A failed first page with nothing listed is an error with retry; a failed
// silent reload of a shown list keeps its cards, and the next trigger tries again.
void WatchlistProviderTest::failedFirstPage()
{
    Rig rig;
    rig.pages.answer(0, unreachable());
    QVERIFY(rig.watchlist->items().isEmpty());
    QVERIFY(rig.cards().hasError());
    QVERIFY(!rig.cards().errorText().isEmpty());
    QVERIFY(!rig.cards().laterPageFailed());
    QVERIFY(!rig.cards().loading());
    QCOMPARE(rig.idCalls.count(), 0);

    rig.cards().retry();
    QCOMPARE(rig.pages.count(), 2);
    QCOMPARE(rig.pages.arg(1), 1);
    rig.pages.answer(1, page({4}, false));
    rig.idCalls.answer(0, ids({4}));
    QVERIFY(!rig.cards().hasError());
    rig.watchlist->requestFetch(true, true);
    rig.pages.answer(2, unreachable());
    QCOMPARE(idsOf(rig.watchlist->items()), (QList<qint64>{4}));
    QCOMPARE(rig.profile.watchlistedIds(), (QSet<qint64>{4}));
    rig.watchlist->requestFetch(true, true); // the tab shown again
    QCOMPARE(rig.pages.count(), 4);
    rig.pages.answer(3, page({4, 5}, false));
    QCOMPARE(idsOf(rig.watchlist->items()), (QList<qint64>{4, 5}));
    QVERIFY(!rig.cards().hasError());
}

QTEST_MAIN(WatchlistProviderTest)
#include "tst_watchlist_provider.moc"
