// The subscription screen's and the purchase history's state against the
// local test service: plan selection and coupons, the reloads on coming into
// view and after a completed purchase, the history's pages with repeats and
// superseded answers, and the shell's handling of finished purchases.
#include "features/profile/payment_controller.h"
#include "features/profile/payment_results.h"
#include "features/profile/profile_dashboard_state.h"
#include "features/profile/purchase_view.h"
#include "features/profile/purchases_provider.h"
#include "features/profile/subscription_provider.h"
#include "features/profile/profile_provider.h"
#include "features/shell/shell_page_scope.h"
#include "features/shell/shell_provider.h"
#include "utils/toast_utils.h"

#include "listing_support.h"
#include "ui/app_rig.h"
#include "ui/test_support.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace lv;
using namespace lv::test;
using testservice::Call;
using testservice::Reply;

namespace {

// `final` is the amount to pay and `price` the amount before the plan's own reduction, so
// planJson(2, 900, 700, true) is a featured plan that should come out as payable 700.
QJsonObject planJson(qint64 id, qint64 price, qint64 final, bool featured = false)
{
    return {{"id", id}, {"title", QString("plan %1").arg(id)}, {"price_toman", price}, {"final_toman", final},
            {"duration_days", 30}, {"is_featured", featured}};
}

// Purchases stay enabled in each reply built here; only the payment flag varies, which lets a test
// tell "no page yet" from "a page that says payment is unavailable".
Reply plansReply(const QJsonArray &items, bool paymentAvailable = true)
{
    return Reply::ok(QJsonObject{{"purchase_enabled", true}, {"payment_available", paymentAvailable}, {"items", items}});
}

// The status is fixed to "completed", and the checks of the models' StatusRole rely on that.
QJsonObject purchaseJson(qint64 id)
{
    return {{"id", id}, {"order_code", QString("LV-%1").arg(id)}, {"status", "completed"}, {"status_label", "ok"}};
}

// One page of the history with the envelope's has-more.
Reply historyPage(const QList<qint64> &ids, bool hasMore)
{
    QJsonArray items;
    for (qint64 id : ids)
        items.append(purchaseJson(id));
    return Reply::ok(items, {{"pagination", QJsonObject{{"has_more", hasMore}}}});
}

// Keeps row order and repeated ids, so comparing the result checks both the order of the rows and
// which repeats were let through.
QList<qint64> idsOf(const PurchaseHistoryModel &history)
{
    QList<qint64> ids;
    for (const Purchase &p : history.items())
        ids << p.id;
    return ids;
}

// Waits for the load under way to answer.
bool answered(const PagedListModel &list)
{
    // The condition holds at once when nothing is loading, so the call that starts a load has to
    // come first and set loading() before it returns. After five seconds without an answer the
    // result is false, which fails the surrounding QVERIFY.
    return QTest::qWaitFor([&list] { return !list.loading(); }, 5000);
}

} // namespace

// QTest runs init() and cleanup() around each test function and each of its data rows, so every
// case starts with its own service, an empty request log and reset singletons. A slot ending in
// _data supplies the rows for the slot of the same name.
class ProfileSubscriptionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstSelection_data();
    void firstSelection();
    void reloadKeepsAnOfferedSelectionAndItsQuote();
    void couponRules();
    void couponAnswerForALeftPlanIsDropped();
    void failedPlansKeepTheLastPage();
    void purchaseDuringALoadReloadsAfterIt();
    void loadsOncePerTurnIntoView();
    void answersAfterDisposalChangeNothing();

    void historyPagesSkipRepeats();
    void emptyFirstPageAsksForNoMore();
    void refreshSupersedesAFurtherPage();
    void historyFailures();
    void scrollingNearTheEndLoadsOnce();
    void finishedPurchaseRefreshesTheHistory();
    void recentPurchasesAreTheFirstFive_data();
    void recentPurchasesAreTheFirstFive();

    void shellShowsEveryResult_data();
    void shellShowsEveryResult();

private:
    // Counts the requests the service has received so far, including those it still holds
    // unanswered. Tests use it to prove that something was not asked for, which the provider's
    // state alone cannot show.
    int asked(const QByteArray &method, const QString &endpoint) const;
    void openProfileTab(int index);

    // Held by pointer so that init() can build a new rig for each case and cleanup() can destroy
    // it at a chosen moment.
    std::unique_ptr<AppRig> m_rig;
};

void ProfileSubscriptionTest::init()
{
    m_rig = std::make_unique<AppRig>();
    // The session is started against the new rig's service, so the rig has to exist first. A
    // failure here keeps QTest from running the test function itself.
    QVERIFY(startSessionAs(m_rig->service, 7));
    // The shell and the toasts are process-wide singletons that outlive the rig; without a reset,
    // a route left by one case would leak into the next.
    ShellProvider::instance().resetToInitialState();
    ToastUtils::instance().hide();
}

void ProfileSubscriptionTest::cleanup()
{
    // The singletons are put back while the rig still exists; the rig goes last.
    ShellProvider::instance().resetToInitialState();
    ToastUtils::instance().reset();
    m_rig.reset();
}

int ProfileSubscriptionTest::asked(const QByteArray &method, const QString &endpoint) const
{
    int n = 0;
    // The comparison adds 0 or 1 per request. Matching the API path together with the endpoint at
    // the end of the path keeps a longer path that merely ends in the same word from being
    // counted.
    for (const auto &r : m_rig->service.requests())
        n += r.method == method && r.path.endsWith(QString(testservice::TestService::kApiPath) + endpoint);
    return n;
}

void ProfileSubscriptionTest::openProfileTab(int index)
{
    ShellProvider &shell = ShellProvider::instance();
    if (shell.sidebarMode() != SidebarMode::Profile)
        shell.switchToProfileMenu();
    shell.setTabIndex(index);
}

void ProfileSubscriptionTest::firstSelection_data()
{
    QTest::addColumn<QJsonArray>("plans");
    QTest::addColumn<qint64>("selected"); // 0: nothing
    QTest::addColumn<qint64>("payable");
    // The featured plan wins although it is second in the list, and the payable amount is its
    // final 700, not its price of 900.
    QTest::newRow("featured") << QJsonArray{planJson(1, 500, 500), planJson(2, 900, 700, true)} << qint64(2) << qint64(700);
    // Without a featured plan the first in the list is taken: plan 4, payable 400.
    QTest::newRow("none featured") << QJsonArray{planJson(4, 500, 400), planJson(5, 900, 900)} << qint64(4) << qint64(400);
    QTest::newRow("no plans") << QJsonArray{} << qint64(0) << qint64(0);
}

void ProfileSubscriptionTest::firstSelection()
{
    QFETCH(QJsonArray, plans);
    QFETCH(qint64, selected);
    QFETCH(qint64, payable);
    // The plans are captured by value, so the handler stored in the service does not depend on
    // this function's locals.
    m_rig->service.route("GET", "/plans", [plans](const Call &) { return plansReply(plans); });
    SubscriptionProvider provider;
    // waitFor runs the event loop until the coroutine has finished, so the checks below see the
    // state after the answer.
    QCoro::waitFor(provider.load());
    // An empty list is still a loaded page: this holds for the "no plans" row too, where only the
    // selection is missing.
    QVERIFY(provider.hasPlansPage());
    QCOMPARE(provider.plansModel()->count(), plans.size());
    QCOMPARE(provider.selectedPlanIdOrZero(), selected);
    QCOMPARE(provider.hasSelection(), selected != 0);
    QCOMPARE(provider.payable(), payable);
    // Nothing selected: no coupon check goes out.
    if (!selected) {
        // An empty optional means there is no error to show, which is also the result of an
        // accepted code. Only the request count below proves that nothing was sent.
        QCOMPARE(await(provider.applyCoupon("WELCOME")), std::optional<QString>());
        QCOMPARE(asked("POST", "/coupons/validate"), 0);
    }
}

void ProfileSubscriptionTest::reloadKeepsAnOfferedSelectionAndItsQuote()
{
    SubscriptionProvider provider;
    QCoro::waitFor(provider.load());
    QCOMPARE(provider.selectedPlanIdOrZero(), qint64(2)); // the sample's featured plan
    provider.select(3);
    // The code is trimmed and put in upper case on its way: "  yearly " comes back as "YEARLY".
    QCOMPARE(await(provider.applyCoupon("  yearly ")), std::optional<QString>());
    QVERIFY(provider.hasQuote());
    QCOMPARE(provider.quoteCode(), QString("YEARLY"));
    // The coupon comes off the plan's final amount: 1290000 - 300000 = 990000.
    QCOMPARE(provider.payable(), qint64(1290000 - 300000));
    // The saving is counted from 1788000, not from the 1290000 the coupon was taken off, so it
    // covers the plan's own reduction and the coupon together: 498000 + 300000 = 798000.
    QCOMPARE(provider.saving(), qint64(1788000 - 990000));

    // The sample still offers plan 3, so the user's choice survives the reload even though another
    // plan is featured.
    QCoro::waitFor(provider.load());
    QCOMPARE(provider.selectedPlanIdOrZero(), qint64(3));
    QVERIFY(provider.hasQuote());

    // The plan is no longer offered: back to the featured one, without the quote.
    m_rig->service.route("GET", "/plans", [](const Call &) {
        return plansReply({planJson(1, 500, 500), planJson(2, 900, 700, true)});
    });
    QCoro::waitFor(provider.load());
    QCOMPARE(provider.selectedPlanIdOrZero(), qint64(2));
    // A quote is worth something only for the plan it was checked against, so it must not outlive
    // that plan's selection.
    QVERIFY(!provider.hasQuote());

    // Choosing another plan drops the quote; choosing the same one changes nothing.
    QVERIFY(!await(provider.applyCoupon("WELCOME")));
    QVERIFY(provider.hasQuote());
    // The spy is attached after the coupon was applied, so the notifications of that step are not
    // counted and the zero below speaks for select(2) alone.
    QSignalSpy changed(&provider, &SubscriptionProvider::changed);
    provider.select(2);
    QCOMPARE(changed.size(), 0);
    QVERIFY(provider.hasQuote());
    provider.select(1);
    QVERIFY(!provider.hasQuote());
}

void ProfileSubscriptionTest::couponRules()
{
    SubscriptionProvider provider;
    QCoro::waitFor(provider.load());
    // Blank codes ask nothing.
    QCOMPARE(await(provider.applyCoupon("   ")), std::optional<QString>());
    QCOMPARE(asked("POST", "/coupons/validate"), 0);
    // A refused code answers the service's text; a quote held before stays.
    QVERIFY(!await(provider.applyCoupon("WELCOME")));
    // Taken with the WELCOME quote in force, to show below that a refused code does not alter the
    // amount.
    const qint64 payable = provider.payable();
    const std::optional<QString> refused = await(provider.applyCoupon("NOPE"));
    // Here the optional holds a value, the text to show the user; an accepted code leaves it
    // empty.
    QVERIFY(refused && !refused->isEmpty());
    QVERIFY(provider.hasQuote());
    QCOMPARE(provider.payable(), payable);
    QVERIFY(!provider.couponChecking());
    provider.removeCoupon();
    QVERIFY(!provider.hasQuote());
    // Without the quote the amount falls back to the final amount of the selected plan, the
    // sample's featured one.
    QCOMPARE(provider.payable(), qint64(399000));
}

void ProfileSubscriptionTest::couponAnswerForALeftPlanIsDropped()
{
    SubscriptionProvider provider;
    QCoro::waitFor(provider.load());
    m_rig->service.route("POST", "/coupons/validate", [](const Call &) { return Reply::hold(); },
                         testservice::Access::SignedIn);
    // The outer optional tells whether the coroutine has finished, the inner one is what
    // applyCoupon answered. One level could not tell "still waiting" from "finished without an
    // error".
    std::optional<std::optional<QString>> answer;
    // The lambda captures nothing and takes pointers as parameters on purpose: parameters are
    // copied into the coroutine frame, whereas captures live in the temporary closure, which is
    // gone by the time the coroutine resumes.
    auto checking = [](SubscriptionProvider *p, std::optional<std::optional<QString>> *out) -> QCoro::Task<> {
        *out = co_await p->applyCoupon("WELCOME");
    }(&provider, &answer);
    // Makes sure the check has reached the service before the plan is changed; otherwise the test
    // would not cover an answer that arrives late.
    QTRY_COMPARE(m_rig->service.heldCount(), 1);
    QVERIFY(provider.couponChecking());
    // A second check while one runs asks nothing.
    QCOMPARE(await(provider.applyCoupon("WELCOME")), std::optional<QString>());
    // The check under way was made for plan 2, so from here its answer belongs to a plan that is
    // no longer selected.
    provider.select(1);
    // The service accepts the code with a final amount of 1. Taken over, it would give plan 1 a
    // quote that was worked out for plan 2.
    m_rig->service.answerHeld(Reply::ok(QJsonObject{{"code", "WELCOME"}, {"discount_toman", 100}, {"final_toman", 1}}));
    QTRY_VERIFY(answer.has_value());
    // A dropped answer is not reported as an error: the user has moved on and there is nothing to
    // tell.
    QCOMPARE(*answer, std::optional<QString>());
    QVERIFY(!provider.hasQuote());
    QVERIFY(!provider.couponChecking());
    Q_UNUSED(checking)
}

void ProfileSubscriptionTest::failedPlansKeepTheLastPage()
{
    SubscriptionProvider provider;
    m_rig->service.route("GET", "/plans", [](const Call &) {
        return Reply::failure(500, "lv_internal", "خطای سرور", "RETRY");
    });
    QCoro::waitFor(provider.load());
    // With no page ever loaded, a failure leaves only the error text, and payment counts as
    // unavailable.
    QVERIFY(!provider.hasPlansPage());
    QVERIFY(!provider.errorText().isEmpty());
    QVERIFY(!provider.paymentAvailable());

    m_rig->service.route("GET", "/plans", [](const Call &) { return plansReply({planJson(1, 500, 400)}, false); });
    QCoro::waitFor(provider.load());
    QVERIFY(provider.errorText().isEmpty());
    // This time the value comes from a loaded page that says so, not from the lack of one.
    QVERIFY(!provider.paymentAvailable());
    m_rig->service.route("GET", "/plans", [](const Call &) {
        return Reply::failure(500, "lv_internal", "خطای سرور", "RETRY");
    });
    QCoro::waitFor(provider.load());
    // The second failure must not wipe what the first good answer brought: plan 1 stays listed and
    // selected.
    QVERIFY(provider.hasPlansPage());
    QCOMPARE(provider.plansModel()->count(), 1);
    QCOMPARE(provider.selectedPlanIdOrZero(), qint64(1));
}

void ProfileSubscriptionTest::purchaseDuringALoadReloadsAfterIt()
{
    // The load under way may have read the plans before the purchase counted.
    m_rig->service.route("GET", "/me/subscription", [](const Call &) { return Reply::hold(); },
                         testservice::Access::SignedIn);
    SubscriptionProvider provider;
    // reload() starts the load without handing back anything to wait for, so the test follows it
    // through the held request and loading().
    provider.reload();
    QTRY_COMPARE(m_rig->service.heldCount(), 1);
    QVERIFY(provider.loading());
    // Arrives while the subscription answer is still held, so the provider has to remember that
    // another load is due.
    PaymentEvents::notifyCompleted(Purchase{});
    m_rig->service.answerHeld(Reply::ok(QJsonObject{{"is_active", false}}));
    // The first load asked for the plans once; the second request shows that the purchase brought
    // on a full new load after the first one ended.
    QTRY_COMPARE(asked("GET", "/plans"), 2);
    QTRY_COMPARE(m_rig->service.heldCount(), 1);
    m_rig->service.answerHeld(Reply::ok(QJsonObject{{"is_active", true}, {"remaining_days", 30}}));
    QTRY_VERIFY(!provider.loading());
    // Active with 30 days is the second answer's state; the first said inactive, so the later load
    // has the last word.
    QVERIFY(provider.subscriptionActive());
    QCOMPARE(provider.remainingDays(), qint64(30));
    // Not under way: the purchase reloads at once.
    PaymentEvents::notifyCompleted(Purchase{});
    // This load's subscription request is held as well and stays unanswered, so only the plans
    // requests are counted here.
    QTRY_COMPARE(asked("GET", "/plans"), 3);
}

void ProfileSubscriptionTest::loadsOncePerTurnIntoView()
{
    ShellPageScope page;
    // The page is the provider's parent: it owns it and deletes it at the end of the test.
    auto *provider = new SubscriptionProvider(&page);
    // Called by hand because no QML engine creates the object here.
    provider->componentComplete();
    // Turns the event loop for a moment, so that a request sent too early would show up in the
    // count.
    QTest::qWait(30);
    QVERIFY(!provider->shown());
    QCOMPARE(asked("GET", "/plans"), 0);
    page.setPageVisible(true);
    QVERIFY(provider->shown());
    QTRY_COMPARE(asked("GET", "/plans"), 1);
    // The first load has to end before the page is hidden, so that the second request can only
    // stem from the new turn into view.
    QTRY_VERIFY(!provider->loading());
    page.setPageVisible(false);
    QVERIFY(!provider->shown());
    page.setPageVisible(true);
    QTRY_COMPARE(asked("GET", "/plans"), 2);
    QTest::qWait(50);
    QCOMPARE(asked("GET", "/plans"), 2);

    // Disposed with its page: neither coming into view nor a purchase loads.
    QTRY_VERIFY(!provider->loading());
    // The object still exists after dispose(), which is what lets the test show that it no longer
    // reacts to its page or to purchases.
    provider->dispose();
    page.setPageVisible(false);
    page.setPageVisible(true);
    PaymentEvents::notifyCompleted(Purchase{});
    QTest::qWait(50);
    QCOMPARE(asked("GET", "/plans"), 2);
}

void ProfileSubscriptionTest::answersAfterDisposalChangeNothing()
{
    m_rig->service.route("GET", "/plans", [](const Call &) { return Reply::hold(); });
    SubscriptionProvider provider;
    provider.reload();
    QTRY_COMPARE(m_rig->service.heldCount(), 1);
    QVERIFY(provider.loading());
    // Attached once the load has started, so its own notification is not counted and any signal
    // seen must come from the answer.
    QSignalSpy changed(&provider, &SubscriptionProvider::changed);
    QSignalSpy rows(provider.plansModel(), &QAbstractItemModel::rowsInserted);
    // A model can be filled by inserting rows or by a reset; both are watched so that neither way
    // goes unnoticed.
    QSignalSpy reset(provider.plansModel(), &QAbstractItemModel::modelReset);
    provider.dispose();
    m_rig->service.answerHeld(plansReply({planJson(1, 500, 400)}));
    // The answer arrives and is dropped: no plan, no selection, no notification.
    QTRY_COMPARE(m_rig->service.heldCount(), 0);
    // The held count tells only that the service has let go of the answer; the client needs some
    // time to receive it and, if it did react, to notify.
    QTest::qWait(100);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(rows.count() + reset.count(), 0);
    QVERIFY(!provider.hasPlansPage());
    QCOMPARE(provider.plansModel()->count(), 0);
    QVERIFY(!provider.hasSelection());
}

void ProfileSubscriptionTest::historyPagesSkipRepeats()
{
    m_rig->service.route("GET", "/me/purchases", [](const Call &call) {
        const QString page = testservice::queryText(call, "page");
        if (page == "1")
            return historyPage({9, 8, 7}, true);
        if (page == "2")
            return historyPage({7, 6, 6}, true); // 7 again (a purchase moved down), 6 twice within the page
        // Page 3 and beyond are empty yet still claim that more follows.
        return historyPage({}, true);
    }, testservice::Access::SignedIn);
    PurchasesProvider provider;
    PurchaseHistoryModel &history = *provider.rows();
    // The tester checks the model's row signals and indexes on every change and reports a breach
    // as a test failure.
    QAbstractItemModelTester tester(&history, QAbstractItemModelTester::FailureReportingMode::QtTest);
    provider.refresh();
    QVERIFY(answered(history));
    QCOMPARE(idsOf(history), (QList<qint64>{9, 8, 7}));
    QCOMPARE(history.pagesLoaded(), 1);
    history.loadMore();
    QVERIFY(answered(history));
    // The 7 is skipped because an earlier page already brought it, while both 6s stay: repeats are
    // looked for against the rows held before the page, not within it. That makes 3 + 2 = 5 rows.
    QCOMPARE(idsOf(history), (QList<qint64>{9, 8, 7, 6, 6}));
    QCOMPARE(history.pagesLoaded(), 2);
    QVERIFY(history.hasMore());
    // A later page without purchases ends the list, whatever the service says of more.
    history.loadMore();
    QVERIFY(answered(history));
    // The empty page counts as loaded although it adds no row.
    QCOMPARE(history.pagesLoaded(), 3);
    QCOMPARE(history.count(), 5);
    QVERIFY(!history.hasMore());
    // The status reaches the views as its enum.
    QCOMPARE(history.data(history.index(0), PurchaseHistoryModel::StatusRole).metaType(),
             QMetaType::fromType<PurchaseState::Value>());
    // The type is compared separately above because value() may also convert a plain integer to
    // the enum and so hide a wrong type.
    QCOMPARE(history.data(history.index(0), PurchaseHistoryModel::StatusRole).value<PurchaseState::Value>(),
             PurchaseState::Completed);
}

void ProfileSubscriptionTest::emptyFirstPageAsksForNoMore()
{
    m_rig->service.route("GET", "/me/purchases", [](const Call &) { return historyPage({}, true); },
                         testservice::Access::SignedIn);
    PurchasesProvider provider;
    PurchaseHistoryModel &history = *provider.rows();
    provider.refresh();
    QVERIFY(answered(history));
    QCOMPARE(history.count(), 0);
    QVERIFY(history.loaded());
    // The service claims more, but an empty first page settles it; otherwise an empty view, which
    // is always near its end, would keep asking.
    QVERIFY(!history.hasMore());
    // Both triggers are tried at distance 0, the case in which each would ask for a further page
    // if one were expected.
    provider.scrolledTo(0);
    provider.laidOut(0);
    QTest::qWait(50);
    QCOMPARE(asked("GET", "/me/purchases"), 1);
}

void ProfileSubscriptionTest::refreshSupersedesAFurtherPage()
{
    m_rig->service.route("GET", "/me/purchases", [](const Call &call) {
        // Only page 2 is held, so the refresh of page 1 can finish while the further page is still
        // open.
        return testservice::queryText(call, "page") == "2" ? Reply::hold() : historyPage({3, 2}, true);
    }, testservice::Access::SignedIn);
    PurchasesProvider provider;
    PurchaseHistoryModel &history = *provider.rows();
    QAbstractItemModelTester tester(&history, QAbstractItemModelTester::FailureReportingMode::QtTest);
    provider.refresh();
    QVERIFY(answered(history));
    history.loadMore();
    QTRY_COMPARE(m_rig->service.heldCount(), 1);
    QVERIFY(history.loadingMore());
    provider.refresh();
    // Checked without waiting: the further page is given up as soon as the refresh starts, not
    // when page 1 answers.
    QVERIFY(!history.loadingMore());
    QVERIFY(answered(history));
    // Had this late answer been taken, the rows would be 3, 2, 1 with two pages loaded and no more
    // to come; each of the three checks below would catch it.
    m_rig->service.answerHeld(historyPage({1}, false));
    QTest::qWait(50);
    QCOMPARE(idsOf(history), (QList<qint64>{3, 2}));
    QCOMPARE(history.pagesLoaded(), 1);
    QVERIFY(history.hasMore());
}

void ProfileSubscriptionTest::historyFailures()
{
    // Captured by reference, so that flipping it changes the service's answers in the middle of
    // the test.
    bool fail = false;
    m_rig->service.route("GET", "/me/purchases", [&fail](const Call &call) {
        if (fail)
            return Reply::failure(500, "lv_internal", "خطای سرور", "RETRY");
        // The id tells the page: page 1 gives 10, page 2 gives 20.
        return historyPage({testservice::queryText(call, "page").toLongLong() * 10}, true);
    }, testservice::Access::SignedIn);
    PurchasesProvider provider;
    PurchaseHistoryModel &history = *provider.rows();
    fail = true;
    provider.refresh();
    QVERIFY(answered(history));
    // With no page loaded yet, the failure concerns the whole list, so it is not flagged as one of
    // a later page.
    QVERIFY(history.hasError() && !history.laterPageFailed());
    QVERIFY(!history.errorText().isEmpty());
    QCOMPARE(history.pagesLoaded(), 0);
    fail = false;
    // After a failed first page a retry asks for page 1 again, which the id 10 confirms.
    history.retry();
    QVERIFY(answered(history));
    QVERIFY(!history.hasError());
    QCOMPARE(idsOf(history), (QList<qint64>{10}));

    // A failed later page keeps the rows and says why under them; a view
    // that is still not filled asks for it no more on its own.
    fail = true;
    // Distance 0 after layout means the rows do not fill the view, so page 2 is asked for without
    // any scrolling.
    provider.laidOut(0);
    QVERIFY(answered(history));
    QVERIFY(history.laterPageFailed());
    QCOMPARE(history.pagesLoaded(), 1);
    // The count is taken after the failed page 2, so any further automatic request would raise it.
    const int before = asked("GET", "/me/purchases");
    provider.laidOut(0);
    provider.laidOut(10);
    QTest::qWait(50);
    QCOMPARE(asked("GET", "/me/purchases"), before);

    // A failed refresh leaves the list as it was, and is no later-page error.
    provider.refresh();
    QVERIFY(answered(history));
    QCOMPARE(idsOf(history), (QList<qint64>{10}));
    // The refresh failed on page 1, so its error replaces the later-page one even though rows are
    // still shown.
    QVERIFY(history.hasError() && !history.laterPageFailed());

    // The next scroll near the end asks again.
    fail = false;
    // Page 1 still counts as the last one loaded after the failed refresh, so this asks for page 2
    // and appends 20 to 10.
    provider.scrolledTo(0);
    QVERIFY(answered(history));
    QCOMPARE(idsOf(history), (QList<qint64>{10, 20}));
    QVERIFY(!history.hasError());
}

void ProfileSubscriptionTest::scrollingNearTheEndLoadsOnce()
{
    m_rig->service.route("GET", "/me/purchases", [](const Call &call) {
        if (testservice::queryText(call, "page") == "2")
            return Reply::hold();
        return historyPage({5, 4}, true);
    }, testservice::Access::SignedIn);
    PurchasesProvider provider;
    PurchaseHistoryModel &history = *provider.rows();
    provider.refresh();
    QVERIFY(answered(history));
    provider.scrolledTo(300); // not yet near
    QTest::qWait(30);
    QCOMPARE(asked("GET", "/me/purchases"), 1);
    // The limit itself is excluded: 300 asks for nothing, 299 does.
    provider.scrolledTo(299);
    QTRY_COMPARE(m_rig->service.heldCount(), 1);
    provider.scrolledTo(10);
    // A negative distance, as when a view is pulled past its end, counts as near too; it asks
    // nothing here because page 2 is still under way.
    provider.scrolledTo(-5);
    QTest::qWait(30);
    // Page 1 and one request for page 2, despite three calls within the limit.
    QCOMPARE(asked("GET", "/me/purchases"), 2);
    m_rig->service.answerHeld(historyPage({3}, false));
    QTRY_COMPARE(history.count(), 3);
}

void ProfileSubscriptionTest::finishedPurchaseRefreshesTheHistory()
{
    ShellPageScope page;
    auto *provider = new PurchasesProvider(&page);
    provider->componentComplete();
    QTest::qWait(30);
    QCOMPARE(asked("GET", "/me/purchases"), 0); // not in view
    page.setPageVisible(true);
    QTRY_COMPARE(asked("GET", "/me/purchases"), 1);
    // Each load is awaited before the next trigger, so every rise of the count belongs to exactly
    // one cause.
    QVERIFY(answered(*provider->rows()));
    // The signal is emitted on the singleton directly, which stands for a finished purchase
    // without going through a payment.
    Q_EMIT PaymentController::instance().results(Purchase{});
    QTRY_COMPARE(asked("GET", "/me/purchases"), 2);
    QVERIFY(answered(*provider->rows()));
    // Back into view after another tab: page 1 again.
    page.setPageVisible(false);
    page.setPageVisible(true);
    QTRY_COMPARE(asked("GET", "/me/purchases"), 3);
    QVERIFY(answered(*provider->rows()));
    // Disposed with its page: nothing more is asked for.
    provider->dispose();
    Q_EMIT PaymentController::instance().results(Purchase{});
    page.setPageVisible(false);
    page.setPageVisible(true);
    QTest::qWait(50);
    QCOMPARE(asked("GET", "/me/purchases"), 3);
}

// The dashboard's recent purchases: the first five of page 1; a failed load
// keeps them and says so.
void ProfileSubscriptionTest::recentPurchasesAreTheFirstFive_data()
{
    QTest::addColumn<int>("listed");
    QTest::addColumn<int>("shown");
    QTest::newRow("fewer than five") << 3 << 3;
    QTest::newRow("more than five") << 7 << 5;
}

void ProfileSubscriptionTest::recentPurchasesAreTheFirstFive()
{
    QFETCH(int, listed);
    QFETCH(int, shown);
    bool fail = false;
    m_rig->service.route("GET", "/me/purchases", [listed, &fail](const Call &) {
        if (fail)
            return Reply::failure(500, "lv_internal", "خطای سرور", "RETRY");
        QList<qint64> ids;
        // Ids run downwards, so with seven listed the first five are 7, 6, 5, 4 and 3.
        for (int i = listed; i >= 1; --i)
            ids << i;
        return historyPage(ids, true);
    }, testservice::Access::SignedIn);
    RecentPurchasesModel recent;
    QAbstractItemModelTester tester(&recent, QAbstractItemModelTester::FailureReportingMode::QtTest);
    recent.reload();
    QVERIFY(answered(recent));
    QCOMPARE(recent.count(), shown);
    QCOMPARE(recent.data(recent.index(0), RecentPurchasesModel::StatusRole).value<PurchaseState::Value>(),
             PurchaseState::Completed);
    // The service reports more and two of the seven may have been cut off, yet this short list
    // never offers a further page.
    QVERIFY(!recent.hasMore());
    fail = true;
    recent.reload();
    QVERIFY(answered(recent));
    QCOMPARE(recent.count(), shown);
    QVERIFY(recent.hasError());
    fail = false;
    recent.retry();
    QVERIFY(answered(recent));
    QVERIFY(!recent.hasError());
    QCOMPARE(recent.count(), shown);
    // One request each for the first load, the failed reload and the retry.
    QCOMPARE(asked("GET", "/me/purchases"), 3);
}

void ProfileSubscriptionTest::shellShowsEveryResult_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("completed");
    QTest::newRow("completed") << "completed" << true;
    QTest::newRow("failed") << "failed" << false;
    QTest::newRow("refunded") << "refunded" << false;
}

void ProfileSubscriptionTest::shellShowsEveryResult()
{
    QFETCH(QString, status);
    QFETCH(bool, completed);
    ShellProvider &shell = ShellProvider::instance();
    shell.openSubscription();
    QCOMPARE(shell.currentRoute(), AppRoute::Subscription);
    // Has to exist before the result is emitted, since a signal reaches only the receivers
    // connected at that moment.
    PaymentResultRelay relay;
    QSignalSpy shown(&relay, &PaymentResultRelay::showResult);
    // Opening the screen may already have asked for the dashboard, so the checks below count from
    // here and not from zero.
    const int profileBefore = asked("GET", "/me/dashboard");
    Purchase purchase = Purchase::fromJson(QJsonObject{{"id", 5}, {"status", status}, {"order_code", "LV-5"}});
    Q_EMIT PaymentController::instance().results(purchase);
    // Checked without waiting: the result is passed on within the emit itself.
    QCOMPARE(shown.size(), 1);
    const auto view = shown.first().first().value<PurchaseView>();
    QCOMPARE(view.completed(), completed);
    QCOMPARE(view.orderCode, QString("LV-5"));
    // Only a completed purchase reloads the profile, and leaves the page once its dialog closed.
    if (completed)
        QTRY_COMPARE(asked("GET", "/me/dashboard"), profileBefore + 1);
    // The route must not change while the dialog is open, even for a completed purchase.
    QCOMPARE(shell.currentRoute(), AppRoute::Subscription);
    relay.dialogClosed(view);
    // Closing the dialog is what leads away, and only after a completed purchase; after a failed
    // or refunded one the user stays on the plans.
    QCOMPARE(shell.currentRoute(), completed ? AppRoute::Home : AppRoute::Subscription);
    QTest::qWait(30);
    if (!completed)
        QCOMPARE(asked("GET", "/me/dashboard"), profileBefore);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so its moc file has
// to be included here, after the definition.
QTEST_MAIN(ProfileSubscriptionTest)
#include "tst_profile_subscription.moc"
