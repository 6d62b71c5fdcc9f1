// The payment controller against the local test service with a driven clock:
// start, polling to a final state, the 180 s limit, restore, dismiss, the
// pending id's store, refusals of pages that are not web pages.
#include "features/profile/payment_controller.h"
#include "features/profile/subscription_math.h"

#include "repositories/finance_repository.h"
#include "support/clock.h"
#include "ui/app_rig.h"
#include "ui/test_support.h"
#include "utils/external_url.h"

#include <QGuiApplication>

#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

using namespace lv;
using namespace lv::test;
using testservice::Call;
using testservice::Reply;

namespace {

// Everything but the id stays at Plan's defaults; payableAndSaving fills in the prices itself.
Plan plan(qint64 id)
{
    Plan p;
    p.id = id;
    return p;
}

// One text serves as both status and status label, and the order code follows from the id: 77
// gives "LV-77".
QJsonObject purchaseJson(qint64 id, const QString &status)
{
    return {{"id", id}, {"order_code", QString("LV-%1").arg(id)}, {"status", status}, {"status_label", status},
            {"amount_toman", 100000}};
}

} // namespace

// Each test drives a fresh PaymentController against a fresh AppRig, while the opener records the
// pages instead of opening them. Two kinds of waiting go on side by side: requests to the service
// take real time, which the QTRY macros and settle() allow for, and the pause between two polls
// ends when a test moves m_clock. A step of the clock is therefore preceded by a wait for a
// sleeper. Results are read from three places: the controller's state, its signals, and the id
// kept in the preferences.
class ProfilePaymentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keysAreFreshHex();
    void payableAndSaving_data();
    void payableAndSaving();
    void startPollsToCompletion();
    void finalAtOnceOpensNothing();
    void refusedPages_data();
    void refusedPages();
    void startWithoutAnIdIsAFailure();
    void startFailure();
    void givesUpAfter180Seconds();
    void restoreAfterRestart_data();
    void restoreAfterRestart();
    void dismissStopsWithinOneTurn();
    void resumesWhenTheAppIsActiveAgain();
    void notFoundClearsSilently();
    void idempotentReplay();
    void resetClearsTheStoredId();
    void answersAfterAResetAreDropped_data();
    void answersAfterAResetAreDropped();

private:
    // Waits for the asynchronous read of the controller's key. A missing entry comes back as an
    // empty string, so comparing with QString() means that no id is kept.
    QString stored();
    // For checks that something does not happen, where there is no condition to wait for. The
    // event loop runs for 50 ms of real time; m_clock does not move.
    void settle() { QTest::qWait(50); }

    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<PaymentController> m_payment;
    // Not renewed by init(), so its time carries over from test to test; the tests work with steps
    // and sleepers, not with absolute times. It is destroyed before m_payment, which cleanup() has
    // emptied by then.
    ManualClock m_clock;
    // The addresses handed to the opener, in order, including those it then reports as not opened.
    QList<QUrl> m_opened;
    // The opener's answer; false plays a browser that could not be started.
    bool m_opens = true;
};

// Qt Test runs all tests on one object, so what a test changed in the members has to be put back
// here.
void ProfilePaymentTest::init()
{
    m_rig = std::make_unique<AppRig>();
    QVERIFY(startSessionAs(m_rig->service, 7));
    m_opened.clear();
    m_opens = true;
    m_payment = std::make_unique<PaymentController>(nullptr);
    // From here on the pause between polls ends when a test calls advanceMs(), so 180 s pass
    // without waiting for them.
    m_payment->setClock(&m_clock);
    // The opener is global and the lambda holds this object, hence the empty opener set in
    // cleanup().
    ExternalUrl::setOpener([this](const QUrl &url) {
        m_opened << url;
        return m_opens;
    });
}

// Undoes init() in reverse: the controller goes while the service it talks to is still there.
void ProfilePaymentTest::cleanup()
{
    ExternalUrl::setOpener({});
    m_payment.reset();
    m_rig.reset();
}

QString ProfilePaymentTest::stored()
{
    const StoreRead read = await(Lv::services().preferences().read(PaymentController::kStoreKey));
    return read.value.value_or(QString());
}

// 32 lowercase hex digits are 128 bits. Two calls must differ, because the service answers a
// repeated key with the earlier purchase, as idempotentReplay shows.
void ProfilePaymentTest::keysAreFreshHex()
{
    const QString a = PaymentController::idempotencyKey();
    const QString b = PaymentController::idempotencyKey();
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(a).hasMatch());
    QVERIFY(QRegularExpression("^[0-9a-f]{32}$").match(b).hasMatch());
    QVERIFY(a != b);
}

void ProfilePaymentTest::payableAndSaving_data()
{
    QTest::addColumn<qint64>("price"); // -1: no plan selected
    QTest::addColumn<qint64>("final");
    QTest::addColumn<qint64>("quote"); // -1: no coupon
    QTest::addColumn<qint64>("payable");
    QTest::addColumn<qint64>("saving");
    QTest::newRow("plan on sale") << qint64(500) << qint64(400) << qint64(-1) << qint64(400) << qint64(100);
    // The saving counts from the full price, not from the sale price: 500 - 350 = 150, where 400 -
    // 350 would give 50.
    QTest::newRow("with a coupon") << qint64(500) << qint64(400) << qint64(350) << qint64(350) << qint64(150);
    // A quote of 0 is a real quote and must not be taken for a missing one: the payable sum is 0,
    // not the plan's 400.
    QTest::newRow("free by coupon") << qint64(500) << qint64(400) << qint64(0) << qint64(0) << qint64(500);
    QTest::newRow("full price") << qint64(500) << qint64(500) << qint64(-1) << qint64(500) << qint64(0);
    // The saving stops at zero: 500 - 600 would be -100. The payable sum still follows the final
    // price, 600.
    QTest::newRow("final above the price") << qint64(500) << qint64(600) << qint64(-1) << qint64(600) << qint64(0);
    QTest::newRow("no plan") << qint64(-1) << qint64(0) << qint64(-1) << qint64(0) << qint64(0);
}

// Turns the -1 of the table into an empty optional. For "with a coupon" both are set, and the
// quote's 350 takes the place of the plan's 400.
void ProfilePaymentTest::payableAndSaving()
{
    QFETCH(qint64, price);
    QFETCH(qint64, final);
    QFETCH(qint64, quote);
    QFETCH(qint64, payable);
    QFETCH(qint64, saving);
    std::optional<Plan> selected;
    if (price >= 0) {
        selected = plan(1);
        selected->priceToman = price;
        selected->finalToman = final;
    }
    std::optional<CouponQuote> coupon;
    if (quote >= 0) {
        // The optional must hold a quote before its field can be written.
        coupon = CouponQuote{};
        coupon->finalToman = quote;
    }
    QCOMPARE(SubscriptionMath::payable(selected, coupon), payable);
    QCOMPARE(SubscriptionMath::saving(selected, coupon), saving);
}

// The whole course with the service's own routes: start, page opened, id stored, one pending
// answer, one poll, completion, id removed.
void ProfilePaymentTest::startPollsToCompletion()
{
    QSignalSpy results(m_payment.get(), &PaymentController::results);
    // PaymentEvents is shared by the whole process, so the spy is made before the start and counts
    // what this test causes.
    QSignalSpy completed(&PaymentEvents::instance(), &PaymentEvents::completed);
    // start() answers nothing when all went well and a message for the user otherwise.
    const std::optional<QString> answer = await(m_payment->start(plan(2), std::nullopt));
    QVERIFY2(!answer, qPrintable(answer.value_or(QString())));
    QCOMPARE(m_opened.size(), 1);
    QVERIFY(m_opened.first().toString().startsWith("https://"));
    QVERIFY(m_payment->hasPending());
    QCOMPARE(stored(), QString::number(*m_payment->pendingId()));
    QVERIFY(!m_payment->isStarting());

    // The first status answer says pending; the next, 3 s later, completed.
    QTRY_VERIFY(m_payment->isChecking());
    // The sleeper shows that the first answer has been handled. Moving the clock earlier would be
    // lost on a pause that has not begun, and the poll would then wait for a step that does not
    // come.
    QTRY_COMPARE(m_clock.sleepers(), qsizetype(1));
    QVERIFY(results.isEmpty());
    m_clock.advanceMs(PaymentController::kPollMs);
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(completed.size(), 1);
    QCOMPARE(results.first().first().value<Purchase>().status, PurchaseStatus::completed);
    QVERIFY(!m_payment->hasPending());
    QVERIFY(!m_payment->isChecking());
    QCOMPARE(stored(), QString());
}

// A purchase that is final in the answer to the start itself, with no payment page: the result is
// announced once, and nothing is opened, stored or polled.
void ProfilePaymentTest::finalAtOnceOpensNothing()
{
    m_rig->service.route("POST", "/purchases", [](const Call &) {
        return Reply::ok(QJsonObject{{"status", "completed"}, {"purchase", purchaseJson(77, "completed")}});
    }, testservice::Access::SignedIn);
    QSignalSpy results(m_payment.get(), &PaymentController::results);
    QSignalSpy completed(&PaymentEvents::instance(), &PaymentEvents::completed);
    // The negation checks for the empty optional, that is, a start without a message.
    QVERIFY(!await(m_payment->start(plan(1), QString("WELCOME"))));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(!m_payment->hasPending());
    QCOMPARE(stored(), QString());
    QCOMPARE(results.size(), 1);
    QCOMPARE(completed.size(), 1);
}

// openerCalls tells the two refusals apart: 1 when the browser was asked and failed, 0 when the
// address was turned down before that. The rows with 0 have a willing opener, so the refusal
// cannot come from it.
void ProfilePaymentTest::refusedPages_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<int>("openerCalls");
    QTest::newRow("browser fails") << "https://pay.example/x" << false << 1;
    QTest::newRow("no address") << "" << true << 0;
    // The space in the host makes this no valid address, although it begins like one.
    QTest::newRow("not an address") << "https://exa mple.com/%zz" << true << 0;
    // Only web pages leave the application.
    QTest::newRow("script") << "javascript:alert(1)" << true << 0;
    QTest::newRow("local file") << "file:///etc/passwd" << true << 0;
    QTest::newRow("app scheme") << "intent://pay#Intent;end" << true << 0;
    // A web scheme is not enough; the host must be there too.
    QTest::newRow("no host") << "https:///checkout" << true << 0;
}

// Whatever the reason, the purchase already exists at the service, so start() answers
// kPageNotOpened and still keeps id 91 pending and stored. Polling does not begin;
// resumesWhenTheAppIsActiveAgain covers how it does later.
void ProfilePaymentTest::refusedPages()
{
    QFETCH(QString, url);
    QFETCH(bool, opens);
    QFETCH(int, openerCalls);
    m_rig->service.route("POST", "/purchases", [url](const Call &) {
        return Reply::ok(QJsonObject{{"status", "pending"}, {"payment_url", url}, {"purchase", purchaseJson(91, "pending")}});
    }, testservice::Access::SignedIn);
    m_opens = opens;
    QCOMPARE(await(m_payment->start(plan(1), std::nullopt)), std::optional<QString>(PaymentController::kPageNotOpened));
    QCOMPARE(m_opened.size(), openerCalls);
    QVERIFY(m_payment->hasPending()); // followed by later checks
    QCOMPARE(stored(), QString("91"));
    QVERIFY(!m_payment->isChecking());
}

// Without an id there is nothing to store or ask about. The start counts as failed and the page
// stays closed, although its address is a good one.
void ProfilePaymentTest::startWithoutAnIdIsAFailure()
{
    m_rig->service.route("POST", "/purchases", [](const Call &) {
        return Reply::ok(QJsonObject{{"status", "pending"}, {"payment_url", "https://pay.example/x"},
                                     {"purchase", QJsonObject{{"status", "pending"}}}});
    }, testservice::Access::SignedIn);
    const std::optional<QString> answer = await(m_payment->start(plan(1), std::nullopt));
    QVERIFY(answer && !answer->isEmpty());
    QVERIFY(!m_payment->hasPending());
    QCOMPARE(stored(), QString());
    QVERIFY(m_opened.isEmpty());
}

// Relies on the test service refusing plan 999. The message is not compared; what matters is that
// no pending purchase is left behind.
void ProfilePaymentTest::startFailure()
{
    const std::optional<QString> answer = await(m_payment->start(plan(999), std::nullopt));
    QVERIFY(answer);
    QVERIFY(!m_payment->hasPending());
    QCOMPARE(stored(), QString());
}

// The status route answers pending for good, so the time limit alone can end the check.
void ProfilePaymentTest::givesUpAfter180Seconds()
{
    m_rig->service.route("GET", "/purchases/{id}", [](const Call &call) {
        return Reply::ok(purchaseJson(call.pathParams["id"].toLongLong(), "pending"));
    }, testservice::Access::SignedIn);
    QVERIFY(!await(m_payment->start(plan(1), std::nullopt)));
    // Counts steps of the clock, not requests. The question at 0 s needs no step, the 60th step
    // reaches 180 s, and the 61st, at 183 s, ends the check.
    int asked = 0;
    // 70 is a little above the 61 steps expected, so a check that does not give up fails the test
    // instead of looping for ever.
    for (int turn = 0; turn < 70 && m_payment->isChecking(); ++turn) {
        // After the last step there is no sleeper any more, so the wait must also accept the end
        // of the check.
        QTRY_VERIFY(m_clock.sleepers() == 1 || !m_payment->isChecking());
        if (!m_payment->isChecking())
            break;
        m_clock.advanceMs(PaymentController::kPollMs);
        ++asked;
        // The poll just woken needs real time for its request before the loop looks at
        // isChecking() again.
        settle();
    }
    QTRY_VERIFY(!m_payment->isChecking());
    // Questions at 0, 3, … 180 s, and the one whose answer comes after the limit.
    QCOMPARE(asked, 61);
    // Giving up ends the questions, not the purchase: it stays pending and stored for a later
    // check.
    QVERIFY(m_payment->hasPending());
    QVERIFY(!stored().isEmpty());
}

void ProfilePaymentTest::restoreAfterRestart_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("follows");
    // The value of this row is not used; the test puts the id of a real pending purchase in its
    // place.
    QTest::newRow("stored id") << "x" << true;
    // The text as a whole must be a number; its leading 12 must not be followed as an id.
    QTest::newRow("not an integer") << "12abc" << false;
}

void ProfilePaymentTest::restoreAfterRestart()
{
    QFETCH(QString, value);
    QFETCH(bool, follows);
    QString id = value;
    if (follows) {
        // A purchase left pending by an earlier run.
        QVERIFY(!await(m_payment->start(plan(1), std::nullopt)));
        id = QString::number(*m_payment->pendingId());
        // Plays the restart: the controller is new and knows no purchase, while the service and
        // the preferences stay.
        m_payment = std::make_unique<PaymentController>(nullptr);
        m_payment->setClock(&m_clock);
    }
    // Waits until the value is written, since restore() reads it next.
    QCoro::waitFor(Lv::services().preferences().write(PaymentController::kStoreKey, id));
    QSignalSpy results(m_payment.get(), &PaymentController::results);
    m_payment->restore();
    if (!follows) {
        settle();
        QVERIFY(!m_payment->hasPending());
        QCOMPARE(stored(), value); // left in place
        return;
    }
    // The clock is not moved after this, so the result must come from the restored controller's
    // first question, without a poll's pause.
    QTRY_VERIFY(m_payment->isChecking());
    QTRY_COMPARE(results.size(), 1); // the service completes it at the second status question
    QCOMPARE(stored(), QString());
}

void ProfilePaymentTest::dismissStopsWithinOneTurn()
{
    QVERIFY(!await(m_payment->start(plan(1), std::nullopt)));
    // Dismissed during the pause between two polls, when no request is on its way; the count of
    // requests taken below is then steady.
    QTRY_COMPARE(m_clock.sleepers(), qsizetype(1));
    const QString id = stored();
    m_payment->dismiss();
    QVERIFY(!m_payment->hasPending());
    const auto before = m_rig->service.requests().size();
    // The check may still be in its pause after dismiss(). This step wakes it, and it must end
    // without asking. Unlike reset(), dismiss() leaves the stored id.
    m_clock.advanceMs(PaymentController::kPollMs);
    QTRY_VERIFY(!m_payment->isChecking());
    QCOMPARE(m_rig->service.requests().size(), before); // no further question
    QCOMPARE(stored(), id); // shown at the next start of the shell
}

void ProfilePaymentTest::resumesWhenTheAppIsActiveAgain()
{
    // The page did not open: pending and stored, not followed until the user comes back.
    m_opens = false;
    QCOMPARE(await(m_payment->start(plan(1), std::nullopt)), std::optional<QString>(PaymentController::kPageNotOpened));
    QVERIFY(!m_payment->isChecking());
    QSignalSpy results(m_payment.get(), &PaymentController::results);
    // The signal is emitted directly, so no real window has to lose or gain activation.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationInactive);
    settle();
    QVERIFY(!m_payment->isChecking());
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_VERIFY(m_payment->isChecking());
    // A second activation while it runs starts no second check.
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    // One sleeper means one check; a second one would be waiting beside it.
    QTRY_COMPARE(m_clock.sleepers(), qsizetype(1));
    m_clock.advanceMs(PaymentController::kPollMs);
    QTRY_COMPARE(results.size(), 1);
    QCOMPARE(results.first().first().value<Purchase>().status, PurchaseStatus::completed);
    QCOMPARE(stored(), QString());
}

// An unknown purchase cannot be followed further, so it is dropped along with its stored id, and
// no result is shown. This differs from the time limit, which keeps both.
void ProfilePaymentTest::notFoundClearsSilently()
{
    m_rig->service.route("GET", "/purchases/{id}", [](const Call &) {
        return Reply::failure(404, "finance_purchase_not_found", "یافت نشد", "NONE");
    }, testservice::Access::SignedIn);
    QSignalSpy results(m_payment.get(), &PaymentController::results);
    QVERIFY(!await(m_payment->start(plan(1), std::nullopt)));
    QTRY_VERIFY(!m_payment->hasPending());
    QTRY_VERIFY(!m_payment->isChecking());
    QCOMPARE(results.size(), 0);
    QCOMPARE(stored(), QString());
}

void ProfilePaymentTest::idempotentReplay()
{
    // A start that reached the service on one base and is sent again answers the same purchase.
    const QString key = PaymentController::idempotencyKey();
    // Asks the repository directly, because start() takes no key from its caller and could not
    // send the same one twice.
    std::shared_ptr<FinanceRepository> finance = Lv::read(financeRepositoryProvider);
    const auto first = await(finance->purchase(1, std::nullopt, key));
    const auto again = await(finance->purchase(1, std::nullopt, key));
    QVERIFY(first.success() && again.success());
    QCOMPARE(again.success()->data.purchase.id, first.success()->data.purchase.id);
}

// The service keeps answering pending, so the cleared id can be the work of reset() alone.
void ProfilePaymentTest::resetClearsTheStoredId()
{
    m_rig->service.route("GET", "/purchases/{id}", [](const Call &call) {
        return Reply::ok(purchaseJson(call.pathParams["id"].toLongLong(), "pending"));
    }, testservice::Access::SignedIn);
    QVERIFY(!await(m_payment->start(plan(1), std::nullopt)));
    m_payment->reset();
    // reset() returns before the entry is gone, hence the wait.
    QTRY_COMPARE(stored(), QString());
    QVERIFY(!m_payment->hasPending());
    m_clock.advanceMs(PaymentController::kPollMs);
    QTRY_VERIFY(!m_payment->isChecking());
}

void ProfilePaymentTest::answersAfterAResetAreDropped_data()
{
    QTest::addColumn<QString>("held"); // the request whose answer comes after the reset
    QTest::newRow("status completed") << "status";
    QTest::newRow("start pending") << "start";
}

// The request is held at the service, reset() runs, and then the answer is released. In "status"
// the start has long finished and the first question is held; in "start" the start itself is.
void ProfilePaymentTest::answersAfterAResetAreDropped()
{
    // The last user's purchase, answered once the next user's state was reset,
    // shows no result, is not stored and is not followed.
    QFETCH(QString, held);
    if (held == "status")
        m_rig->service.route("GET", "/purchases/{id}", [](const Call &) { return Reply::hold(); },
                             testservice::Access::SignedIn);
    else
        m_rig->service.route("POST", "/purchases", [](const Call &) { return Reply::hold(); },
                             testservice::Access::SignedIn);
    QSignalSpy results(m_payment.get(), &PaymentController::results);
    QSignalSpy completed(&PaymentEvents::instance(), &PaymentEvents::completed);
    bool started = false;
    // Runs start() beside the test, which must go on while the answer is held. The lambda takes
    // its values as parameters, since those are copied into the coroutine; captures would end with
    // the temporary lambda.
    auto startTask = [](PaymentController *p, bool *done) -> QCoro::Task<> {
        const std::optional<QString> answer = co_await p->start(plan(1), std::nullopt);
        Q_UNUSED(answer)
        *done = true;
    }(m_payment.get(), &started);
    // The request must have reached the service before the reset, or the late answer would not be
    // tested.
    QTRY_COMPARE(m_rig->service.heldCount(), 1);

    m_payment->reset();
    QTRY_COMPARE(stored(), QString());
    // In "status" the page was rightly opened before the reset. From here on the list shows pages
    // opened after it.
    m_opened.clear();
    if (held == "status")
        m_rig->service.answerHeld(Reply::ok(purchaseJson(91, "completed")));
    else
        m_rig->service.answerHeld(Reply::ok(QJsonObject{{"status", "pending"},
                                                        {"payment_url", "https://pay.example/x"},
                                                        {"purchase", purchaseJson(91, "pending")}}));
    // The coroutine writes to a local variable, so it must be done before the test returns.
    QTRY_VERIFY(started);
    QTRY_VERIFY(!m_payment->isChecking());
    settle();
    QVERIFY(results.isEmpty());
    QVERIFY(completed.isEmpty());
    QVERIFY(!m_payment->hasPending());
    QVERIFY(m_opened.isEmpty());
    QCOMPARE(stored(), QString());
    Q_UNUSED(startTask)
}

// Creates the GUI application whose state signal resumesWhenTheAppIsActiveAgain emits.
QTEST_MAIN(ProfilePaymentTest)
#include "tst_profile_payment.moc"
