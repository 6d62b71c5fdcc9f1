// The sign-in screen's state without its view: the key routing in each state,
// the resend countdown on a manual clock, opening and closing the form, and the
// password sign-in against the test service with its error handling.
#include "features/auth/auth_provider.h"
#include "features/auth/cinematic_auth_state.h"

#include "auth_endpoints.h"
#include "support/clock.h"
#include "ui/app_rig.h"
#include "ui/sign_in_support.h"
#include "utils/toast_utils.h"

#include <QQuickItem>
#include <QSignalSpy>

using namespace lv;
using namespace lv::test;
namespace sample = testservice::sampleAuth;
using Action = CinematicAuthState::KeyAction;
using Mode = CinematicAuthState::AuthMode;

Q_DECLARE_METATYPE(Qt::Key)

class AuthStateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls only the slots of the test class itself, so the shared set-up is a member and
    // its two hooks are forwarded.
    void initTestCase() { m_cases.initTestCase(); }
    void init() { m_cases.init(); }
    void keyRouting_data();
    void keyRouting();
    void keysDriveTheForm();
    void closingKeepsTheFieldsAndReopensThePasswordForm();
    void resendCountdown_data();
    void resendCountdown();
    void signInNeedsBothFields_data();
    void signInNeedsBothFields();
    void signIn_data();
    void signIn();

private:
    SignInStateCases m_cases;
};

// Rows come in three groups by where the focus is and whether the form is shown, because the same
// key means different things in each: Escape opens the idle screen, closes the shown form, and
// only leaves a field.
void AuthStateTest::keyRouting_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("focusOnScreen");
    QTest::addColumn<bool>("formShown");
    QTest::addColumn<Action>("action");

    // Idle, the focus on the screen: every key but the ignored ones opens the form.
    QTest::newRow("idle: letter") << int(Qt::Key_A) << true << false << Action::OpenForm;
    QTest::newRow("idle: Escape") << int(Qt::Key_Escape) << true << false << Action::OpenForm;
    QTest::newRow("idle: Space") << int(Qt::Key_Space) << true << false << Action::OpenForm;
    QTest::newRow("idle: Enter") << int(Qt::Key_Return) << true << false << Action::OpenForm;
    QTest::newRow("idle: Select (game pad A)") << int(Qt::Key_Select) << true << false << Action::OpenForm;
    QTest::newRow("idle: arrow") << int(Qt::Key_Down) << true << false << Action::OpenForm;
    QTest::newRow("idle: M mutes") << int(Qt::Key_M) << true << false << Action::ToggleMute;
    // One row for each ignored key, named after it so that a failure tells which one. F1 and F12
    // stand for the ends of the function keys that are ignored.
    for (int key : {int(Qt::Key_Tab), int(Qt::Key_Backtab), int(Qt::Key_Shift), int(Qt::Key_Control), int(Qt::Key_Alt),
                    int(Qt::Key_Meta), int(Qt::Key_CapsLock), int(Qt::Key_NumLock), int(Qt::Key_ScrollLock),
                    int(Qt::Key_F1), int(Qt::Key_F12), int(Qt::Key_VolumeUp), int(Qt::Key_VolumeMute),
                    int(Qt::Key_MediaTogglePlayPause), int(Qt::Key_MediaNext), int(Qt::Key_MediaStop),
                    int(Qt::Key_MonBrightnessUp), int(Qt::Key_Print), int(Qt::Key_Pause), int(Qt::Key_Insert)})
        QTest::addRow("idle: ignored %s", qPrintable(QKeySequence(key).toString()))
            << key << true << false << Action::NotHandled;
    // The first key past that range opens the form like a letter would, which pins the upper end
    // at F12.
    QTest::newRow("idle: F13 is not in the set") << int(Qt::Key_F13) << true << false << Action::OpenForm;

    // Form shown, the focus on the screen.
    QTest::newRow("form: Escape closes") << int(Qt::Key_Escape) << true << true << Action::CloseForm;
    QTest::newRow("form: Space closes") << int(Qt::Key_Space) << true << true << Action::CloseForm;
    QTest::newRow("form: M mutes") << int(Qt::Key_M) << true << true << Action::ToggleMute;
    QTest::newRow("form: Down enters the form") << int(Qt::Key_Down) << true << true << Action::FocusForm;
    QTest::newRow("form: Up enters the form") << int(Qt::Key_Up) << true << true << Action::FocusForm;
    QTest::newRow("form: Left enters the form") << int(Qt::Key_Left) << true << true << Action::FocusForm;
    QTest::newRow("form: Tab moves on") << int(Qt::Key_Tab) << true << true << Action::NotHandled;
    QTest::newRow("form: letter") << int(Qt::Key_A) << true << true << Action::NotHandled;
    // The screen is no control to activate: taken, so that no stand-in Space closes the form.
    QTest::newRow("form: Enter does nothing") << int(Qt::Key_Return) << true << true << Action::Consume;
    QTest::newRow("form: keypad Enter does nothing") << int(Qt::Key_Enter) << true << true << Action::Consume;
    QTest::newRow("form: Select (game pad A) does nothing") << int(Qt::Key_Select) << true << true << Action::Consume;
    QTest::newRow("field: Enter is the field's") << int(Qt::Key_Return) << false << true << Action::NotHandled;

    // The focus in a field or a control of the form.
    QTest::newRow("field: Escape leaves it") << int(Qt::Key_Escape) << false << true << Action::FocusScreen;
    // Space and M are commands only while the screen has the focus; in a field they must pass
    // through, or they could not be typed into an identifier or password.
    QTest::newRow("field: Space is typed") << int(Qt::Key_Space) << false << true << Action::NotHandled;
    QTest::newRow("field: M is typed") << int(Qt::Key_M) << false << true << Action::NotHandled;
    QTest::newRow("field: letter") << int(Qt::Key_A) << false << true << Action::NotHandled;
}

// routeKey() is static and decides from its three arguments alone, so no rig, provider or state
// object is needed.
void AuthStateTest::keyRouting()
{
    QFETCH(int, key);
    QFETCH(bool, focusOnScreen);
    QFETCH(bool, formShown);
    QFETCH(Action, action);
    QCOMPARE(CinematicAuthState::routeKey(key, focusOnScreen, formShown), action);
}

// Follows one state through a run of keys, where the rows of keyRouting() look at single
// decisions. The second argument of handleKey() says whether the screen has the focus, and the
// result whether the key was taken.
void AuthStateTest::keysDriveTheForm()
{
    AppRig rig;
    CinematicAuthState state;
    QVERIFY(state.muted());
    // An ignored key is reported as not taken and leaves the form closed.
    QVERIFY(!state.handleKey(Qt::Key_F5, true));
    QVERIFY(!state.formShown());

    QVERIFY(state.handleKey(Qt::Key_M, true));
    QVERIFY(!state.muted());
    QVERIFY(state.handleKey(Qt::Key_Escape, true)); // opens, like any key
    QVERIFY(state.formShown());
    QCOMPARE(state.mode(), Mode::Login);
    QVERIFY(state.handleKey(Qt::Key_M, true));
    QVERIFY(state.muted());

    QSignalSpy focusBack(&state, &CinematicAuthState::focusScreenRequested);
    // Leaving the form from a field takes two presses. This one, with the focus in a field, only
    // asks for the focus back and keeps the form; the next, with the focus on the screen, closes
    // it.
    QVERIFY(state.handleKey(Qt::Key_Escape, false));
    QCOMPARE(focusBack.size(), 1);
    QVERIFY(state.formShown());
    QVERIFY(state.handleKey(Qt::Key_Escape, true));
    QVERIFY(!state.formShown());
}

// The mode is reset on opening and not on closing: ForgotPassword survives the close, and the next
// key brings back Login with both typed fields unchanged.
void AuthStateTest::closingKeepsTheFieldsAndReopensThePasswordForm()
{
    AppRig rig;
    CinematicAuthState state;
    state.showForm();
    state.setLoginIdentifier("sara");
    state.setLoginPassword("secret");
    state.changeForm(Mode::ForgotPassword);
    QVERIFY(state.handleKey(Qt::Key_Space, true));
    QVERIFY(!state.formShown());
    QCOMPARE(state.mode(), Mode::ForgotPassword); // left as it was while closed
    QVERIFY(state.handleKey(Qt::Key_K, true));
    QCOMPARE(state.mode(), Mode::Login);
    QCOMPARE(state.loginIdentifier(), "sara");
    QCOMPARE(state.loginPassword(), "secret");
}

// The list holds the seconds left after each further second. The repeated 0 at the end shows that
// the countdown stops there and does not run on to -1.
void AuthStateTest::resendCountdown_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QList<int>>("afterEachSecond");
    QTest::newRow("three seconds") << 3 << QList<int>{2, 1, 0, 0};
    QTest::newRow("one second") << 1 << QList<int>{0, 0};
    QTest::newRow("zero: enabled at once") << 0 << QList<int>{0};
    QTest::newRow("negative: enabled at once") << -4 << QList<int>{0};
}

// Time moves only when the manual clock is advanced, so the test does not wait for real seconds.
void AuthStateTest::resendCountdown()
{
    QFETCH(int, seconds);
    QFETCH(QList<int>, afterEachSecond);
    AppRig rig;
    ManualClock clock;
    CinematicAuthState state;
    state.setClock(clock);
    state.startResendCountdown(seconds);
    // A negative start is held at 0: -4 gives 0 seconds left and the plain text without a number.
    QCOMPARE(state.resendSecondsLeft(), qMax(0, seconds));
    QCOMPARE(state.resendText(), seconds > 0 ? "ارسال دوباره کد تا " + QString::number(seconds) + " ثانیه"
                                             : QStringLiteral("ارسال دوباره کد"));
    for (int left : afterEachSecond) {
        clock.advanceSeconds(1);
        // Advancing the clock wakes the countdown through the event loop, so the value may follow
        // a moment later; QTRY_COMPARE keeps the loop running until it does.
        QTRY_COMPARE(state.resendSecondsLeft(), left);
    }
    QCOMPARE(state.resendText(), "ارسال دوباره کد");

    // A new start replaces the running countdown rather than adding a second one.
    state.startResendCountdown(5);
    state.startResendCountdown(2);
    clock.advanceSeconds(1);
    // From 2 one second leaves 1. Were the first countdown still running as well, both would take
    // a second off and the value could reach 0 too early.
    QTRY_COMPARE(state.resendSecondsLeft(), 1);
    clock.advanceSeconds(1);
    QTRY_COMPARE(state.resendSecondsLeft(), 0);
    clock.advanceSeconds(1);
    // The value is already 0, so a retrying comparison would pass at once; the short wait gives a
    // stray tick the chance to show itself.
    QTest::qWait(10);
    QCOMPARE(state.resendSecondsLeft(), 0);
}

// Spaces alone do not count as filled in, for the password as well, although a password with other
// characters keeps its spaces when it is sent.
void AuthStateTest::signInNeedsBothFields_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("both") << "sara" << "x" << true;
    QTest::newRow("identifier of spaces") << "   " << "x" << false;
    QTest::newRow("password of spaces") << "sara" << "  " << false;
    QTest::newRow("empty") << "" << "" << false;
}

// Checks the rule twice: as the flag canSignIn() gives to the view, and in what runSignIn() does
// when it is called regardless.
void AuthStateTest::signInNeedsBothFields()
{
    QFETCH(QString, identifier);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    AppRig rig;
    CinematicAuthState state;
    state.setLoginIdentifier(identifier);
    state.setLoginPassword(password);
    QCOMPARE(state.canSignIn(), enabled);
    // Called in the blocked rows too, so the guard must sit in the method and not just in a
    // disabled button. In the enabled row the password may be wrong; it matters only that the
    // service was asked.
    QCoro::waitFor(state.runSignIn(std::nullopt));
    // A blocked sign-in asks nothing.
    QCOMPARE(rig.service.requests().isEmpty(), !enabled);
}

// The picks are used up one for each time the session dialog would open, so their number is also
// how often it must be asked: none for a plain sign-in or a wrong password, one at the device
// limit.
void AuthStateTest::signIn_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QList<int>>("picks"); // the dialog's answers in turn; -1 cancels
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<QString>("toast");

    QTest::newRow("signed in") << "sara" << sample::saraPassword() << QList<int>{} << true << "";
    QTest::newRow("wrong password: the service's text")
        << "sara" << "Sara-0000" << QList<int>{} << false << "نام کاربری یا رمز عبور اشتباه است.";
    QTest::newRow("device limit: a session chosen, the retry signs in")
        << "reza" << sample::rezaPassword() << QList<int>{int(sample::rezaSessionIds[1])} << true << "";
    QTest::newRow("device limit: cancelled") << "reza" << sample::rezaPassword() << QList<int>{-1} << false << "";
    // The account has no session 999, so the retry fails at the service and its text is shown; the
    // dialog does not open a second time.
    QTest::newRow("device limit: a session gone meanwhile is the service's error")
        << "reza" << sample::rezaPassword() << QList<int>{999} << false << "نشست انتخاب‌شده پیدا نشد.";
}

// Runs the whole password sign-in with the dialog and the change to the main shell replaced by
// lambdas that count their calls.
void AuthStateTest::signIn()
{
    QFETCH(QString, identifier);
    QFETCH(QString, password);
    QFETCH(QList<int>, picks);
    QFETCH(bool, handedOver);
    QFETCH(QString, toast);

    AppRig rig;
    CinematicAuthState state;
    int handOvers = 0;
    int asked = 0;
    state.setHandOver([&handOvers] { ++handOvers; });
    // A coroutine that reads its captures by reference: picks and asked are locals of this
    // function, which waits for the sign-in to end before they go.
    state.setSessionPicker([&picks, &asked](SessionLimit limit) -> QCoro::Task<std::optional<qint64>> {
        // An ask beyond the list cancels instead of reading past its end, and the count compared
        // below then shows that there was one too many.
        const int pick = asked < picks.size() ? picks.at(asked) : -1;
        ++asked;
        // The dialog must be given both sessions of the account; with another number it cancels,
        // and the row that expects a sign-in fails.
        if (limit.sessions.size() != 2)
            co_return std::nullopt;
        co_return pick < 0 ? std::nullopt : std::optional<qint64>(pick);
    });
    state.showForm();
    state.setLoginIdentifier(identifier);
    state.setLoginPassword(password);
    QCoro::waitFor(state.runSignIn(std::nullopt));

    // Compared as a number, so a hand-over that happens twice fails as surely as a missing one.
    QCOMPARE(handOvers, handedOver ? 1 : 0);
    QCOMPARE(asked, int(picks.size()));
    // A hidden toast counts as an empty text, so rows without a message also check that none is
    // shown.
    QCOMPARE(ToastUtils::instance().isVisible() ? ToastUtils::instance().message() : QString(), toast);
    QVERIFY(!ToastUtils::instance().isVisible() || ToastUtils::instance().isError());
    // A refused sign-in leaves the form as it was.
    QCOMPARE(state.loginIdentifier(), identifier);
    QCOMPARE(state.loginPassword(), password);
    // The hand-over and the provider must agree: leaving for the main shell without a sign-in
    // fails, and so does a sign-in that stays on the screen.
    QCOMPARE(AuthProvider::instance().status() == AuthProvider::AuthStatus::Authenticated, handedOver);
}

QTEST_MAIN(AuthStateTest)
#include "tst_account_auth_state.moc"
