// The sign-in side of easy login against the test service, its timers on a
// manual clock: the poll interval (never under 1 s), approval handing over
// once, stale answers dropped, renewals and the expired view, the offline line,
// a refused ticket, the timers stopping with the form, and expiry read on the
// service-corrected clock when the device clock runs ahead.
#include "features/auth/auth_provider.h"
#include "features/auth/cinematic_auth_state.h"
#include "features/auth/easy_login_ticket_state.h"

#include "auth_endpoints.h"
#include "support/clock.h"
#include "ui/app_rig.h"
#include "ui/sign_in_support.h"
#include "utils/toast_utils.h"

#include <QJsonValue>
#include <QQuickItem>
#include <QSignalSpy>

using namespace lv;
using namespace lv::test;
namespace sample = testservice::sampleAuth;
using Mode = CinematicAuthState::AuthMode;

namespace {

int requestsTo(const testservice::TestService &service, const QByteArray &method, const QString &path)
{
    int count = 0;
    for (const auto &request : service.requests())
        count += request.method == method && request.path.contains(path);
    return count;
}

int polls(const testservice::TestService &service)
{
    return requestsTo(service, "GET", "/auth/easy-login/");
}

int starts(const testservice::TestService &service)
{
    int count = 0;
    for (const auto &request : service.requests())
        count += request.method == "POST" && request.path.endsWith("/auth/easy-login");
    return count;
}

// The sign-in screen's state on the easy-login form, its timers on a manual
// clock set to the real time (the service's tickets are in real time).
struct EasyLoginFixture
{
    EasyLoginFixture()
    {
        state.setHandOver([this] { ++handOvers; });
        ticket().setClock(clock);
        state.showForm();
    }
    EasyLoginTicketState &ticket() { return *state.easyLogin(); }
    testservice::AuthDirectory &directory() { return *testservice::authDirectory(rig.service); }
    bool enter()
    {
        state.changeForm(Mode::EasyLogin);
        return waitForTicket();
    }
    bool waitForTicket()
    {
        return QTest::qWaitFor([this] { return !ticket().loading() && ticket().hasTicket(); }, 3000);
    }
    // Moves the clock on one second at a time, letting each tick and poll run.
    void advanceSeconds(int seconds)
    {
        for (int i = 0; i < seconds; ++i) {
            clock.advanceSeconds(1);
            QTest::qWait(5);
        }
    }
    qint64 leftMs() const { return state.easyLogin()->ticket()->expiresAt.toMSecsSinceEpoch() - clock.nowMs(); }
    // Past the current ticket's expiry by a tick.
    void pastExpiry()
    {
        clock.advanceMs(qMax<qint64>(0, leftMs()) + 1001);
        QTest::qWait(5);
    }

    AppRig rig;
    ManualClock clock{QDateTime::currentMSecsSinceEpoch()};
    CinematicAuthState state;
    int handOvers = 0;
};

} // namespace

class EasyLoginTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_cases.initTestCase(); }
    void init() { m_cases.init(); }
    void remaining_data();
    void remaining();
    void pollsAtTheTicketsInterval_data();
    void pollsAtTheTicketsInterval();
    void approvalHandsOverOnce();
    void staleAnswerDropped();
    void renewals();
    void offlineLine();
    void refusedTicketShowsTheExpiredView();
    void leavingStopsTheTimers();
    void answerAfterClosingStillCounts();
    void expiryOnTheServiceClock();

private:
    SignInStateCases m_cases;
};

void EasyLoginTest::remaining_data()
{
    QTest::addColumn<qint64>("msLeft");
    QTest::addColumn<QString>("text");
    QTest::newRow("2 min 5 s") << qint64(125'000) << "2:05";
    QTest::newRow("under a second") << qint64(999) << "0:00";
    QTest::newRow("59.9 s") << qint64(59'999) << "0:59";
    QTest::newRow("ten minutes") << qint64(600'000) << "10:00";
    QTest::newRow("now") << qint64(0) << "0:00";
    QTest::newRow("past") << qint64(-4000) << "0:00";
}

void EasyLoginTest::remaining()
{
    QFETCH(qint64, msLeft);
    QFETCH(QString, text);
    QCOMPARE(EasyLoginTicketState::remaining(msLeft), text);
}

void EasyLoginTest::pollsAtTheTicketsInterval_data()
{
    QTest::addColumn<QJsonValue>("given"); // "poll_interval_seconds"
    QTest::addColumn<int>("seconds");      // the interval polled at
    QTest::newRow("absent: 3 s") << QJsonValue(QJsonValue::Undefined) << 3;
    QTest::newRow("null: 3 s") << QJsonValue(QJsonValue::Null) << 3;
    QTest::newRow("2 s") << QJsonValue(2) << 2;
    QTest::newRow("0 s: at least 1 s") << QJsonValue(0) << 1;
}

void EasyLoginTest::pollsAtTheTicketsInterval()
{
    QFETCH(QJsonValue, given);
    QFETCH(int, seconds);
    EasyLoginFixture f;
    f.directory().setEasyLoginPollInterval(given);
    QVERIFY(f.enter());
    QVERIFY(f.ticket().approveUrl().startsWith("https://lv.example/activate?code="));
    QCOMPARE(f.ticket().shortCode(), f.ticket().ticket()->shortCode);
    // Whole seconds on the service's clock, which may have turned a second meanwhile.
    QVERIFY(f.leftMs() > 298'000 && f.leftMs() <= 301'000);
    QCOMPARE(f.ticket().remainingText(), EasyLoginTicketState::remaining(f.leftMs()));
    // The first poll one interval after the ticket came, then one per interval.
    f.clock.advanceMs(seconds * 1000 - 1);
    QTest::qWait(200);
    QCOMPARE(polls(f.rig.service), 0);
    f.clock.advanceMs(1);
    QTRY_COMPARE(polls(f.rig.service), 1);
    f.advanceSeconds(seconds * 3);
    QTRY_COMPARE(polls(f.rig.service), 4);
    QCOMPARE(f.ticket().remainingText(), EasyLoginTicketState::remaining(f.leftMs()));
    QVERIFY(!f.ticket().offline());
    QCOMPARE(f.handOvers, 0);
}

void EasyLoginTest::approvalHandsOverOnce()
{
    EasyLoginFixture f;
    QVERIFY(f.enter());
    // Two polls outstanding when the approval comes: both answer completed.
    f.directory().setEasyLoginPollsHeld(true);
    f.advanceSeconds(3);
    QTRY_COMPARE(f.rig.service.heldCount(), 1);
    f.advanceSeconds(3);
    QTRY_COMPARE(f.rig.service.heldCount(), 2);
    QVERIFY(f.directory().approveEasyLogin(f.ticket().shortCode(), sample::saraId).success);
    QCOMPARE(f.rig.service.answerHeld(f.directory().easyLoginAnswer(f.ticket().ticket()->qrToken)), 2);
    QTRY_COMPARE(f.handOvers, 1);
    QTRY_COMPARE(AuthProvider::instance().status(), AuthProvider::AuthStatus::Authenticated);
    QTest::qWait(100);
    QCOMPARE(f.handOvers, 1);
    // The timers stopped with the hand-over.
    f.directory().setEasyLoginPollsHeld(false);
    const int before = polls(f.rig.service);
    f.advanceSeconds(6);
    QCOMPARE(polls(f.rig.service), before);
}

void EasyLoginTest::staleAnswerDropped()
{
    EasyLoginFixture f;
    QVERIFY(f.enter());
    const QString first = f.ticket().ticket()->qrToken;
    f.directory().setEasyLoginPollsHeld(true);
    f.advanceSeconds(3);
    QTRY_COMPARE(f.rig.service.heldCount(), 1);
    QVERIFY(f.directory().approveEasyLogin(f.ticket().shortCode(), sample::saraId).success);
    const testservice::Reply completed = f.directory().easyLoginAnswer(first);

    // The first ticket runs out on the tick and is renewed before its answer comes.
    f.pastExpiry();
    QTRY_VERIFY(f.ticket().hasTicket() && f.ticket().ticket()->qrToken != first && !f.ticket().loading());
    QVERIFY(f.rig.service.answerHeld(completed) >= 1);
    QTest::qWait(200);
    QCOMPARE(f.handOvers, 0);
    QVERIFY(!f.ticket().expired());
    QCOMPARE(f.ticket().autoRenewCount(), 1);
}

void EasyLoginTest::renewals()
{
    EasyLoginFixture f;
    QVERIFY(f.enter());
    // The first expiry reported by a poll, the next ones found by the tick.
    f.directory().expireEasyLogins();
    f.advanceSeconds(3);
    QTRY_COMPARE(starts(f.rig.service), 2);
    QVERIFY(f.waitForTicket());
    for (int renewal = 2; renewal <= 3; ++renewal) {
        f.pastExpiry();
        QTRY_COMPARE(starts(f.rig.service), renewal + 1);
        QVERIFY(f.waitForTicket());
        QVERIFY(!f.ticket().expired());
    }
    QCOMPARE(f.ticket().autoRenewCount(), 3);
    // The fourth ticket to run out shows the expired view.
    f.pastExpiry();
    QTRY_VERIFY(f.ticket().expired());
    QTest::qWait(50);
    QCOMPARE(starts(f.rig.service), 4);

    // "تولید مجدد کد": one ticket that expires straight into the expired view.
    f.ticket().regenerate();
    QVERIFY(f.waitForTicket());
    QVERIFY(!f.ticket().expired());
    f.pastExpiry();
    QTRY_VERIFY(f.ticket().expired());
    QCOMPARE(starts(f.rig.service), 5);

    // Back to the password form and in again: three renewals anew.
    f.state.changeForm(Mode::Login);
    QVERIFY(f.enter());
    QCOMPARE(f.ticket().autoRenewCount(), 0);
    f.pastExpiry();
    QTRY_COMPARE(starts(f.rig.service), 7);
    QCOMPARE(f.handOvers, 0);
}

void EasyLoginTest::offlineLine()
{
    EasyLoginFixture f;
    QVERIFY(f.enter());
    QVERIFY(f.rig.service.setBaseMode(0, testservice::BaseMode::Refuse));
    f.advanceSeconds(3);
    QTRY_VERIFY(f.ticket().offline());
    QCOMPARE(polls(f.rig.service), 0); // nothing reached the service
    // The countdown goes on while offline (a redraw every tick), and so does polling.
    QSignalSpy redraws(&f.ticket(), &EasyLoginTicketState::changed);
    f.advanceSeconds(3);
    QTest::qWait(100);
    QVERIFY(redraws.size() >= 3);
    QVERIFY(f.ticket().offline());
    QVERIFY(f.rig.service.setBaseMode(0, testservice::BaseMode::Normal));
    f.advanceSeconds(3);
    QTRY_VERIFY(!f.ticket().offline());
    QCOMPARE(polls(f.rig.service), 1);
    QVERIFY(!f.ticket().expired());
    // Offline does not stop the expiry handling either.
    QVERIFY(f.rig.service.setBaseMode(0, testservice::BaseMode::Refuse));
    f.advanceSeconds(3);
    QTRY_VERIFY(f.ticket().offline());
    f.pastExpiry();
    QTRY_VERIFY(f.ticket().loading() || f.ticket().expired());
}

void EasyLoginTest::refusedTicketShowsTheExpiredView()
{
    EasyLoginFixture f;
    f.directory().setEasyLoginRefused(true);
    f.state.changeForm(Mode::EasyLogin);
    QTRY_VERIFY(f.ticket().expired());
    QVERIFY(!f.ticket().loading());
    QVERIFY(!f.ticket().hasTicket());
    QCOMPARE(f.ticket().shortCode(), "------");
    QCOMPARE(f.ticket().approveUrl(), "");
    QCOMPARE(f.ticket().remainingText(), "");
    QVERIFY(ToastUtils::instance().isVisible() && ToastUtils::instance().isError());
    QCOMPARE(ToastUtils::instance().message(), "ورود آسان در حال حاضر ممکن نیست. کمی بعد دوباره تلاش کنید.");
    f.directory().setEasyLoginRefused(false);
    f.ticket().regenerate();
    QVERIFY(f.waitForTicket());
    QVERIFY(!f.ticket().expired());
}

void EasyLoginTest::leavingStopsTheTimers()
{
    EasyLoginFixture f;
    QVERIFY(f.enter());
    f.advanceSeconds(3);
    QTRY_COMPARE(polls(f.rig.service), 1);
    // Escape closes the form: no poll, no renewal afterwards.
    QVERIFY(f.state.handleKey(Qt::Key_Escape, true));
    f.advanceSeconds(9);
    f.pastExpiry();
    QTest::qWait(100);
    QCOMPARE(polls(f.rig.service), 1);
    QCOMPARE(starts(f.rig.service), 1);
    QVERIFY(!f.ticket().expired());
}

void EasyLoginTest::answerAfterClosingStillCounts()
{
    // An answer for the current ticket after the form closed is still acted on:
    // expired, without renewing.
    EasyLoginFixture f;
    QVERIFY(f.enter());
    f.directory().setEasyLoginPollsHeld(true);
    f.advanceSeconds(3);
    QTRY_COMPARE(f.rig.service.heldCount(), 1);
    f.state.closeForm();
    f.directory().expireEasyLogins();
    QCOMPARE(f.rig.service.answerHeld(f.directory().easyLoginAnswer(f.ticket().ticket()->qrToken)), 1);
    QTRY_VERIFY(f.ticket().expired());
    QCOMPARE(starts(f.rig.service), 1);
}

void EasyLoginTest::expiryOnTheServiceClock()
{
    // The device clock runs 200 s ahead of the service; the tickets live 100 s.
    // On the device clock every ticket would be past at its first tick.
    AppRig rig;
    rig.service.setClockSkew(-200);
    testservice::authDirectory(rig.service)->setEasyLoginLifetime(100);
    CinematicAuthState state;
    state.setHandOver([] {});
    state.showForm();
    state.changeForm(Mode::EasyLogin);
    EasyLoginTicketState &ticket = *state.easyLogin();
    QTRY_VERIFY(ticket.hasTicket() && !ticket.loading());
    QTest::qWait(2300); // two ticks of the real clock
    QCOMPARE(starts(rig.service), 1);
    QVERIFY(!ticket.expired());
    QVERIFY2(ticket.remainingText().startsWith("1:3"), qPrintable(ticket.remainingText()));
}

QTEST_MAIN(EasyLoginTest)
#include "tst_account_easy_login.moc"
