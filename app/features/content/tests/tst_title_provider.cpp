// The title page's state against the local test service: the four requests of
// a load go out together, the id already shown is not loaded again, purchases
// and closing players refresh it, and nothing happens after the page is gone.
#include "../../archive/tests/row_signals.h"
#include "auth/auth_session.h"
#include "auth/token_pair.h"
#include "content_endpoints.h"
#include "features/content/content_detail_provider.h"
#include "features/profile/payment_controller.h"
#include "playback_events.h"

#include "ui/app_rig.h"

#include <QSignalSpy>
#include <QTest>

#include <algorithm>

using namespace lv;
using namespace lv::test;
using namespace lv::testservice;

namespace {


// The detail answer the tests release by hand for a held request. Its message is compared word for
// word with errorText() in loadsInParallel(), so change both together.
testservice::Reply notFoundReply()
{
    return Reply::failure(404, "content_not_found", "عنوان مورد نظر پیدا نشد.", "NONE");
}

} // namespace

// Each test function and each data row runs between init() and cleanup(), so it begins signed out,
// with an empty watchlist, an empty request log and the service's own routes. The tests build
// their own provider, mostly after setting up session and routes, and then judge it by its state,
// its signals and the requests the service logged.
class TitleProviderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void loadsInParallel_data();
    void loadsInParallel();
    void theTitleShownIsNotLoadedAgain();
    void failedAnswers_data();
    void failedAnswers();
    void closingPlayerRefreshesTheState_data();
    void closingPlayerRefreshesTheState();
    void completedPurchaseReloads();
    void lateAnswersAfterDisposeChangeNothing();

private:
    void signIn();
    void signOut();
    // Loads a title and lets its first comment page, which notifies too, come.
    static bool load(ContentDetailProvider &provider, qint64 id);
    QStringList pathsSeen() const;
    int seen(const QString &suffix) const;

    // Replaced after every test, and by loadsInParallel() halfway through, so do not keep a
    // reference to its service across cleanup().
    std::unique_ptr<AppRig> m_rig;
};

// init() already uses the rig, so the first one has to exist before it; cleanup() builds the later
// ones.
void TitleProviderTest::initTestCase()
{
    m_rig = std::make_unique<AppRig>();
}

// The log is cleared last, so that a request made while signing out is not counted as the test's
// own.
void TitleProviderTest::init()
{
    signOut();
    contentState(m_rig->service).setWatchlist(kUser, {});
    m_rig->service.clearLog();
}

void TitleProviderTest::cleanup()
{
    // Routes a test replaced come back for the next one.
    m_rig.reset();
    // The old rig is destroyed before this line on purpose: with the assignment alone, the new rig
    // would be built while the old one still existed.
    m_rig = std::make_unique<AppRig>();
}

// Takes tokens the service itself issued and passes them through the JSON form that TokenPair
// parses, then starts the session with them. A check that fails in here marks the test as failed
// but returns only from this helper, not from the test that called it.
void TitleProviderTest::signIn()
{
    const auto issued = m_rig->service.issueTokens(kUser);
    QString error;
    const auto pair = lv::TokenPair::fromJson(QJsonObject{{"access_token", issued.accessToken},
                                           {"refresh_token", issued.refreshToken},
                                           {"expires_at", issued.expiresAt},
                                           {"refresh_expires_at", issued.refreshExpiresAt}},
                                          &error);
    QVERIFY2(pair, qPrintable(error));
    await(Lv::services().session().start(*pair, kUser));
    QVERIFY(Lv::services().session().state().isSignedIn());
}

void TitleProviderTest::signOut()
{
    if (Lv::services().session().state().isSignedIn())
        await(Lv::services().session().end());
}

bool TitleProviderTest::load(ContentDetailProvider &provider, qint64 id)
{
    QCoro::waitFor(provider.fetchDetail(id));
    // False when the comments are still loading after five seconds, so callers wrap the call in
    // QVERIFY. Tests that count `changed` afterwards depend on this wait: a comment page coming
    // late would add a notification to their count.
    return QTest::qWaitFor([&] { return !provider.isLoadingComments(); }, 5000);
}

// Gives the logged requests as method and path below the API root: the root followed by
// "/content/7" becomes "GET /content/7".
QStringList TitleProviderTest::pathsSeen() const
{
    QStringList out;
    for (const LoggedRequest &r : m_rig->service.requests())
        out << QString::fromLatin1(r.method) + ' ' + r.path.section(QLatin1String(TestService::kApiPath), 1);
    // Requests sent together arrive in no fixed order, so the list is sorted, and the lists it is
    // compared with have to be written in sorted order too.
    out.sort();
    return out;
}

// Counts by the end of the path and ignores the method. "/content/7" therefore does not count
// "/content/7/credits", while "/me" counts the state request of whichever title.
int TitleProviderTest::seen(const QString &suffix) const
{
    int n = 0;
    for (const LoggedRequest &r : m_rig->service.requests())
        n += r.path.endsWith(suffix);
    return n;
}

void TitleProviderTest::loadsInParallel_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QStringList>("requests");
    const QString id = QString::number(sampleTitles::film);
    QTest::newRow("signed out: no title state")
        << false << QStringList{"GET /content/" + id, "GET /content/" + id + "/credits", "GET /content/" + id + "/related"};
    QTest::newRow("signed in: four requests")
        << true << QStringList{"GET /content/" + id, "GET /content/" + id + "/credits", "GET /content/" + id + "/me",
                               "GET /content/" + id + "/related"};
}

// Runs in two halves: first with the detail request held and then refused, to see what is sent and
// notified when; then on a new rig with the real answers, to see what reaches the model.
void TitleProviderTest::loadsInParallel()
{
    QFETCH(bool, signedIn);
    QFETCH(QStringList, requests);
    if (signedIn) {
        signIn();
        contentState(m_rig->service).setWatchlist(kUser, {sampleTitles::film});
    }
    m_rig->service.clearLog();

    // The detail is held back: the others must be under way before it answers.
    m_rig->service.route("GET", "/content/{id}", [](const Call &) { return Reply::hold(); });
    ContentDetailProvider provider;
    // A provider counts as loading from its construction, before a fetch is asked for.
    QVERIFY(provider.isLoading());
    QSignalSpy changed(&provider, &ContentDetailProvider::changed);
    bool done = false;
    // The provider and the flag are parameters, not captures: parameters live in the coroutine's
    // frame, while captures would go with the temporary lambda at the end of this statement. The
    // task runs at once up to its first wait, which is why the next check needs no event loop.
    auto run = [](ContentDetailProvider &p, bool &flag) -> QCoro::Task<> {
        co_await p.fetchDetail(sampleTitles::film);
        flag = true;
    }(provider, done);
    QCOMPARE(changed.size(), 1); // the skeleton at once
    // The held detail request is in the log as well, since it has arrived and only its answer is
    // missing.
    QTRY_COMPARE(pathsSeen(), requests);
    QVERIFY(!done);
    // The result is the number of requests answered; 1 shows that nothing but the detail was held.
    QCOMPARE(m_rig->service.answerHeld(notFoundReply()), 1);
    QTRY_VERIFY(done);
    QVERIFY(!provider.isLoading());
    QCOMPARE(provider.errorText(), QStringLiteral("عنوان مورد نظر پیدا نشد."));
    QVERIFY(!provider.hasDetail());
    // One notification for the skeleton and one for the end of the load. The answers of the other
    // requests, which came earlier, do not notify by themselves.
    QCOMPARE(changed.size(), 2);

    // The real answers: the model, and the watchlist flag only for the signed-in user.
    cleanup();
    // The rig is new, so the sign-in and the watchlist entry are set up once more on its service.
    if (signedIn) {
        signIn();
        contentState(m_rig->service).setWatchlist(kUser, {sampleTitles::film});
    }
    ContentDetailProvider loaded;
    QCoro::waitFor(loaded.fetchDetail(sampleTitles::film));
    QVERIFY(loaded.hasDetail());
    QVERIFY(!loaded.hasError());
    QCOMPARE(loaded.detail()->id, sampleTitles::film);
    QVERIFY(!loaded.detail()->cast.isEmpty());
    QVERIFY(!loaded.detail()->related.isEmpty());
    QCOMPARE(loaded.detail()->inWatchlist, signedIn);
}

void TitleProviderTest::theTitleShownIsNotLoadedAgain()
{
    ContentDetailProvider provider;
    // load() rather than a bare fetch, so that the comment page is in before notifications are
    // recorded below.
    QVERIFY(load(provider, sampleTitles::series));
    QVERIFY(provider.hasDetail());
    m_rig->service.clearLog();
    QList<bool> loadingSeen; // isLoading at each notification
    // Records the loading flag at the moment of each signal, which shows the order of skeleton and
    // content; a signal count alone would not.
    connect(&provider, &ContentDetailProvider::changed, this, [&] { loadingSeen << provider.isLoading(); });
    QCoro::waitFor(provider.fetchDetail(sampleTitles::series));
    QVERIFY(loadingSeen.isEmpty());
    QVERIFY(m_rig->service.requests().isEmpty());

    // Another id loads, through the skeleton.
    QVERIFY(load(provider, sampleTitles::film));
    // Skeleton and content make two; the comment page may add more, so the number is only a lower
    // bound.
    QVERIFY(loadingSeen.size() >= 2);
    QVERIFY(loadingSeen.first());
    QVERIFY(!loadingSeen.last());
    QCOMPARE(provider.detail()->id, sampleTitles::film);
    QCOMPARE(seen("/content/" + QString::number(sampleTitles::film)), 1);

    // A failed load leaves no model, so the retry of the same id loads again.
    QCoro::waitFor(provider.fetchDetail(sampleTitles::missing));
    QVERIFY(provider.hasError());
    // Drops the request of the first attempt, so the one counted below can only be the retry's.
    m_rig->service.clearLog();
    QCoro::waitFor(provider.fetchDetail(sampleTitles::missing));
    QCOMPARE(seen("/content/" + QString::number(sampleTitles::missing)), 1);
}

// Only a failed detail makes the whole load fail. The other three failures leave the page standing
// and empty just their own part, as the columns say: without the title state, for example, the
// film counts as not in the watchlist although the service has it there.
void TitleProviderTest::failedAnswers_data()
{
    QTest::addColumn<QString>("failing");
    QTest::addColumn<bool>("hasDetail");
    QTest::addColumn<bool>("hasCast");
    QTest::addColumn<bool>("hasRelated");
    QTest::addColumn<bool>("inWatchlist");
    QTest::newRow("credits") << "/content/{id}/credits" << true << false << true << true;
    QTest::newRow("related") << "/content/{id}/related" << true << true << false << true;
    QTest::newRow("title state") << "/content/{id}/me" << true << true << true << false;
    QTest::newRow("detail") << "/content/{id}" << false << false << false << false;
}

void TitleProviderTest::failedAnswers()
{
    QFETCH(QString, failing);
    QFETCH(bool, hasDetail);
    signIn();
    contentState(m_rig->service).setWatchlist(kUser, {sampleTitles::film});
    // The failing route takes the place of the service's own before the provider sends anything.
    // The title state is registered for signed-in users, the other paths for everyone.
    m_rig->service.route("GET", failing, [](const Call &) {
        return Reply::failure(500, "lv_internal", "خطای داخلی سرور", "RETRY");
    }, failing.endsWith("/me") ? Access::SignedIn : Access::Public);
    ContentDetailProvider provider;
    QCoro::waitFor(provider.fetchDetail(sampleTitles::film));
    QVERIFY(!provider.isLoading());
    QCOMPARE(provider.hasDetail(), hasDetail);
    QCOMPARE(provider.hasError(), !hasDetail);
    // Without a detail there is no model to look into, so the remaining columns are not read for
    // that row.
    if (!hasDetail)
        return;
    QFETCH(bool, hasCast);
    QCOMPARE(!provider.detail()->cast.isEmpty(), hasCast);
    // Dubbing studios come with the cast in the credits answer, so they are there or missing
    // together.
    QCOMPARE(!provider.detail()->dubStudios.isEmpty(), hasCast);
    QFETCH(bool, hasRelated);
    QCOMPARE(!provider.detail()->related.isEmpty(), hasRelated);
    // Collections share the related titles' answer in the same way.
    QCOMPARE(!provider.detail()->collections.isEmpty(), hasRelated);
    QFETCH(bool, inWatchlist);
    QCOMPARE(provider.detail()->inWatchlist, inWatchlist);
}

// One request is expected only when all three conditions hold: signed in, the closed title is the
// one shown, and a load has succeeded. Each of the other rows breaks exactly one of them.
void TitleProviderTest::closingPlayerRefreshesTheState_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("sameTitle");
    QTest::addColumn<bool>("loadedFirst");
    QTest::addColumn<int>("stateRequests");
    QTest::newRow("this title") << true << true << true << 1;
    QTest::newRow("another title") << true << false << true << 0;
    QTest::newRow("signed out") << false << true << true << 0;
    QTest::newRow("before the first load") << true << true << false << 0;
}

void TitleProviderTest::closingPlayerRefreshesTheState()
{
    QFETCH(bool, signedIn);
    QFETCH(bool, sameTitle);
    QFETCH(bool, loadedFirst);
    if (signedIn)
        signIn();
    ContentDetailProvider provider;
    if (loadedFirst)
        QVERIFY(load(provider, sampleTitles::film));
    // The flag has to start out false, or finding it true later would prove nothing. The first
    // half covers the row without a load, where there is no detail to read.
    QVERIFY(!provider.hasDetail() || !provider.detail()->inWatchlist);
    // Set only after the load, so the provider can learn of it through the refresh alone.
    if (signedIn)
        contentState(m_rig->service).setWatchlist(kUser, {sampleTitles::film});
    m_rig->service.clearLog();
    QSignalSpy changed(&provider, &ContentDetailProvider::changed);
    QSignalSpy detailChanged(&provider, &ContentDetailProvider::detailChanged);
    // Built after the load and before the event, so they record just what the refresh does to the
    // four lists.
    const RowSignals lists[] = {RowSignals(provider.castModel()), RowSignals(provider.relatedModel()),
                                RowSignals(provider.collectionModel()), RowSignals(provider.dubStudioModel())};

    PlaybackEvents::notifyClosed(sameTitle ? sampleTitles::film : sampleTitles::series);
    QFETCH(int, stateRequests);
    const int expected = stateRequests;
    if (expected) {
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(provider.detail()->inWatchlist); // the new state is in the model
        QCOMPARE(detailChanged.size(), 1);
        QVERIFY(std::ranges::all_of(lists, &RowSignals::quiet)); // the page's lists did not change
    } else {
        // That nothing happens cannot be waited for, so an unwanted request gets 300 ms to show up
        // before the counts are checked.
        QTest::qWait(300);
        QCOMPARE(changed.size(), 0);
    }
    QCOMPARE(seen("/me"), expected);
    // Together with the line above: the state request is the only one, and the detail, credits and
    // related titles are not asked for again.
    QCOMPARE(m_rig->service.requests().size(), expected);
}

void TitleProviderTest::completedPurchaseReloads()
{
    ContentDetailProvider provider;
    // Before a load has succeeded: nothing.
    PaymentEvents::notifyCompleted(Purchase{});
    // No load has been made, so the log, empty since init(), must still be empty after the wait.
    QTest::qWait(200);
    QVERIFY(m_rig->service.requests().isEmpty());

    QVERIFY(load(provider, sampleTitles::series));
    m_rig->service.clearLog();
    QSignalSpy changed(&provider, &ContentDetailProvider::changed);
    QSignalSpy detailChanged(&provider, &ContentDetailProvider::detailChanged);
    const RowSignals lists[] = {RowSignals(provider.castModel()), RowSignals(provider.relatedModel()),
                                RowSignals(provider.collectionModel()), RowSignals(provider.dubStudioModel())};
    // A default-built Purchase is enough to start the reload; the test names no title in it.
    PaymentEvents::notifyCompleted(Purchase{});
    // Detail and title state, also for a guest; the page stays on its content.
    QTRY_COMPARE(changed.size(), 1);
    // The same title again: neither the view model nor its lists change.
    QCOMPARE(detailChanged.size(), 0);
    QVERIFY(std::ranges::all_of(lists, &RowSignals::quiet));
    const QString id = QString::number(sampleTitles::series);
    // The comparison is exact, so it also shows that credits and related titles are not requested
    // again.
    QCOMPARE(pathsSeen(), QStringList({"GET /content/" + id, "GET /content/" + id + "/me"}));
    QVERIFY(!provider.isLoading());
    QVERIFY(provider.hasDetail());
    // The guest's title state was refused: the cast and related of the full load stay.
    QVERIFY(!provider.detail()->cast.isEmpty());
    QVERIFY(!provider.detail()->inWatchlist);
}

// Disposes a provider between its request and the answer. The object itself stays alive to the end
// of the test, because the coroutine still refers to it and its state is read afterwards.
void TitleProviderTest::lateAnswersAfterDisposeChangeNothing()
{
    m_rig->service.route("GET", "/content/{id}", [](const Call &) { return Reply::hold(); });
    auto provider = std::make_unique<ContentDetailProvider>();
    QSignalSpy changed(provider.get(), &ContentDetailProvider::changed);
    bool done = false;
    auto run = [](ContentDetailProvider &p, bool &flag) -> QCoro::Task<> {
        co_await p.fetchDetail(sampleTitles::film);
        flag = true;
    }(*provider, done);
    // The request has to have reached the service before dispose(); otherwise there would be no
    // late answer to test.
    QTRY_COMPARE(m_rig->service.heldCount(), 1);
    provider->dispose();
    QCOMPARE(m_rig->service.answerHeld(notFoundReply()), 1);
    // The fetch still runs to its end after dispose(), so whoever awaits it is not left hanging.
    QTRY_VERIFY(done);
    QCOMPARE(changed.size(), 1); // the skeleton only
    // The state stays as dispose() found it: still loading, with neither the error nor a second
    // notification from the late answer.
    QVERIFY(provider->isLoading());
    QVERIFY(!provider->hasError());

    // Events after dispose are not heard.
    m_rig->service.clearLog();
    PaymentEvents::notifyCompleted(Purchase{});
    PlaybackEvents::notifyClosed(sampleTitles::film);
    QTest::qWait(200);
    QVERIFY(m_rig->service.requests().isEmpty());
}

// Runs the tests under QCoreApplication, without a GUI. The moc include after it is needed because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TitleProviderTest)
#include "tst_title_provider.moc"
