// The sign-in panel's other forms in the root navigator against the test
// service, by keyboard alone: the code form with registration, the reset form
// and easy login, each reached from the password form and left again, with
// their texts; the easy-login QR code read back from the window's picture; the
// activation keys on the screen itself, the focus after a change of form, and
// the focus graph of every form and step.
// Grabs of each form go to LV_GRAB_DIR (default ./grabs).
#include "main/static_qml_modules.h"
#include "features/auth/auth_provider.h"
#include "features/auth/cinematic_auth_state.h"
#include "features/auth/easy_login_ticket_state.h"

#include "auth_endpoints.h"
#include "core/input/focus_navigator.h"
#include "services/root_navigator.h"
#include "support/clock.h"
#include "utils/app_fonts.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/sign_in_support.h"
#include "ui/test_view.h"

#include <QJsonDocument>
#include <QProcess>
#include <QQuickWindow>

using namespace lv;
using namespace lv::test;
namespace sample = testservice::sampleAuth;
using Mode = CinematicAuthState::AuthMode;

namespace {

// A null item gives "<missing>" instead of a crash, so a lookup that fails shows up as a readable
// mismatch in QCOMPARE. An item without a label property gives an empty string.
QString labelOf(QQuickItem *item)
{
    return item ? item->property("label").toString() : QStringLiteral("<missing>");
}

// Qt Quick keeps an item visible at opacity 0, so both are checked. isVisible() takes the
// ancestors into account, but opacity() is the item's own: a parent that is faded out does not
// make this false.
bool visibleItem(QQuickItem *item)
{
    return item && item->isVisible() && item->opacity() > 0;
}

} // namespace

// Each test builds its own AppRig and then its TestView on the stack, so the window goes before
// the service it talks to. The helpers below take the view as an argument and keep nothing between
// tests.
class SignInFormsViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the first test, and a failure here keeps all the tests from
    // running.
    void initTestCase()
    {
        sharedPki();
        registerAppFonts();
        QVERIFY(standInForTheShell(m_dir));
    }
    // Runs before each test and again before each data row.
    void init()
    {
        // The provider outlives a test's view, so without this a user signed in by one test would
        // still be there in the next.
        delete GlobalProviders::existing<AuthProvider>();
        // A toast left from an earlier test could satisfy a later message check before the new
        // toast has come.
        ToastUtils::instance().reset();
    }
    void codeFormSignsIn();
    void codeFormRegisters();
    void resetForm();
    void easyLogin();
    void activationOnTheScreenKeepsTheForm_data();
    void activationOnTheScreenKeepsTheForm();
    void changingTheFormFocusesItsFirstControl_data();
    void changingTheFormFocusesItsFirstControl();
    void focusGraph_data();
    void focusGraph();

private:
    // Looked up afresh on each call, because the top screen changes on sign-in. It can be null
    // while the scene is loading, so open() checks it before use.
    QQuickItem *screen(const TestView &view) const { return topScreenIn(view); }
    CinematicAuthState *state(const TestView &view) const { return signInStateIn(view); }
    // Tab until the item of that name (or one inside it) has the keys.
    bool tabTo(TestView &view, const char *name, int most = 12)
    {
        // The focus is checked before Tab is pressed, so no key is sent when the target already
        // has it. With most at 12, a target up to 11 Tabs away is found. The item is looked up
        // again on each pass, as a change of form may replace it.
        for (int i = 0; i < most; ++i) {
            QQuickItem *target = view.find(name);
            QQuickItem *focused = view.view.activeFocusItem();
            // The ancestor check lets a test name a whole control while an item inside it holds
            // the keys.
            if (target && focused && (focused == target || target->isAncestorOf(focused)))
                return true;
            QTest::keyClick(&view.view, Qt::Key_Tab);
            // Runs the event loop, so that focus changes and bindings settle before the next look.
            QTest::qWait(10);
        }
        return false;
    }
    bool open(TestView &view)
    {
        // A key sent before the sign-in screen is up would be lost. The null check comes first
        // because the condition is polled from the moment the window exists.
        if (!QTest::qWaitFor([&] { return screen(view) && screen(view)->objectName() == "cinematicAuthScreen"; }))
            return false;
        // The idle screen takes this first key as the request to show the form.
        QTest::keyClick(&view.view, Qt::Key_Space);
        return QTest::qWaitFor([&] { return state(view)->formShown(); });
    }
    // From the password form, by keyboard: Tab to the button, Enter.
    bool choose(TestView &view, const char *button, Mode mode)
    {
        // Going by Tab also proves that the button can be reached from wherever the focus is;
        // press() skips that part.
        if (!tabTo(view, button))
            return false;
        QTest::keyClick(&view.view, Qt::Key_Return);
        // The wait for the mode comes first: settle() runs only once the form has changed, so its
        // pause covers the fade and not the time before it.
        return QTest::qWaitFor([&] { return state(view)->mode() == mode; }) && settle(view);
    }
    // The cross-fade and the panel's height, done.
    bool settle(TestView &view)
    {
        // A fixed pause, as nothing here reports the end of the animations. If they are made
        // longer, this and the same wait in grab() have to grow with them.
        QTest::qWait(450);
        // False only when nothing in the window has the keys, the state in which a keyboard user
        // would be stuck.
        return screen(view)->hasActiveFocus() || view.view.activeFocusItem();
    }
    // Puts the focus on a button of the form and presses Enter on it.
    bool press(TestView &view, const char *button)
    {
        QQuickItem *item = view.find(button);
        // A missing button gives false. True means just that the key was sent, so callers wait for
        // the new mode themselves.
        if (!item)
            return false;
        // Sets the focus directly, so tests using this do not depend on the Tab order. The reason
        // given is the one a real Tab would give.
        item->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&view.view, Qt::Key_Return);
        return true;
    }
    int easyLoginPolls(const testservice::TestService &service) const
    {
        // Counts what the service has logged since its last clearLog(), so clear the log first to
        // count from a given moment. Requests with another method, or to other paths, are left
        // out.
        return int(std::count_if(service.requests().cbegin(), service.requests().cend(), [](const auto &r) {
            return r.method == "GET" && r.path.contains("/auth/easy-login/");
        }));
    }
    void grab(TestView &view, const QString &name)
    {
        // The name is wrapped to make the file: "code_send" becomes signin_code_send.png. The
        // pictures are for looking at; a test does not fail if one cannot be saved.
        const QString dir = qEnvironmentVariable("LV_GRAB_DIR", QDir::currentPath() + QStringLiteral("/grabs"));
        QDir().mkpath(dir);
        QTest::qWait(450);
        view.view.grabWindow().save(dir + QStringLiteral("/signin_") + name + QStringLiteral(".png"));
    }

    QTemporaryDir m_dir;
};

void SignInFormsViewTest::codeFormSignsIn()
{
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    QVERIFY(open(view));
    QVERIFY(choose(view, "codeLoginButton", Mode::Code));
    QCOMPARE(textOf(view.find("codeHeaderTitle")), "ورود یا ثبت‌نام");
    QCOMPARE(textOf(view.find("codeHint")),
             "شماره موبایل یا ایمیل خود را وارد کنید؛ اگر حساب نداشته باشید ساخته می‌شود.");
    QCOMPARE(labelOf(view.find("codeIdentifier")), "شماره موبایل یا ایمیل");
    QCOMPARE(textOf(view.find("codeMainButton")), "ارسال کد");
    // With no identifier typed there is nothing to send a code to, so the button starts disabled.
    QVERIFY(!view.find("codeMainButton")->isEnabled());
    grab(view, "code_send");

    // Back and in again, by keyboard: the back button comes first in the form.
    QVERIFY(tabTo(view, "codeHeaderBack"));
    // Leaving and coming back shows that the form can be entered twice, and that Tab from the
    // password form still finds its button.
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(state(view)->mode(), Mode::Login);
    QVERIFY(settle(view));
    QVERIFY(choose(view, "codeLoginButton", Mode::Code));

    QVERIFY(tabTo(view, "codeIdentifierInput"));
    typeText(&view.view, "09120000007");
    QVERIFY(view.find("codeMainButton")->isEnabled());
    // Return is pressed in the field, not on the button, so this also covers sending from the
    // field.
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(state(view)->codeStep(), 1);
    QTRY_COMPARE(ToastUtils::instance().message(), "کد تأیید ارسال شد.");
    // The keys move on to the code field.
    QTRY_VERIFY(view.find("codeFieldInput")->hasActiveFocus());
    // The hint repeats the identifier as it was typed.
    QCOMPARE(textOf(view.find("codeHint")), "کد ارسال‌شده به 09120000007 را وارد کنید.");
    QCOMPARE(labelOf(view.find("codeField")), "کد تایید");
    QCOMPARE(textOf(view.find("codeMainButton")), "ادامه");
    QQuickItem *resend = view.find("codeResendButton");
    QCOMPARE(textOf(resend), "ارسال دوباره کد تا 60 ثانیه");
    // Resending is blocked while the countdown in its label runs.
    QVERIFY(!resend->isEnabled());
    grab(view, "code_verify");

    typeText(&view.view, sample::otp());
    QTest::keyClick(&view.view, Qt::Key_Return);
    // The navigator's answer and the item in the window are checked separately, since the window
    // may still be changing screens when the navigator already names the new one.
    QTRY_COMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::MainShell);
    QTRY_VERIFY_WITH_TIMEOUT(screen(view) && screen(view)->objectName() == "mainShell", 3000);
    QCOMPARE(AuthProvider::instance().displayName(), "سارا محمدی");
}

void SignInFormsViewTest::codeFormRegisters()
{
    AppRig rig;
    TestView view(kSignInScene, {1100, 760});
    QVERIFY(view.ready());
    QVERIFY(open(view));
    QVERIFY(choose(view, "codeLoginButton", Mode::Code));
    QVERIFY(tabTo(view, "codeIdentifierInput"));
    // The identifier decides the path: the test above signs in after the same one-time code, while
    // this number goes on to step 2, the registration.
    typeText(&view.view, sample::newcomerPhone());
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_VERIFY(view.find("codeFieldInput")->hasActiveFocus());
    typeText(&view.view, sample::otp());
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(state(view)->codeStep(), 2);
    QTRY_VERIFY(view.find("displayNameInput")->hasActiveFocus());

    QCOMPARE(textOf(view.find("codeHeaderTitle")), "حساب جدید");
    QCOMPARE(textOf(view.find("codeHint")), "آخرین قدم: اطلاعات حساب جدید را وارد کنید.");
    QCOMPARE(labelOf(view.find("displayName")), "نام نمایشی");
    QCOMPARE(labelOf(view.find("username")), "نام کاربری (انگلیسی)");
    QCOMPARE(labelOf(view.find("registerPassword")), "رمز عبور");
    QCOMPARE(textOf(view.find("registerNote")), "با ایجاد حساب، تمامی قوانین پلتفرم را می‌پذیرید.");
    QCOMPARE(textOf(view.find("codeMainButton")), "ایجاد حساب کاربری");
    // The display name runs right to left, the username left to right.
    QCOMPARE(view.find("displayNameInput")->property("horizontalAlignment").toInt(), int(Qt::AlignRight));
    QCOMPARE(view.find("usernameInput")->property("horizontalAlignment").toInt(), int(Qt::AlignLeft));

    // Typed without tabbing, because the display name was just seen to have the focus.
    typeText(&view.view, "Nima");
    QVERIFY(tabTo(view, "usernameInput"));
    typeText(&view.view, "nima_keys");
    QCOMPARE(textOf(view.find("genderLabel")), "جنسیت");
    QCOMPARE(textOf(view.find("gender_male")), "مرد");
    QCOMPARE(textOf(view.find("gender_female")), "زن");
    // The gender switch by keyboard: "زن" with Space.
    QCOMPARE(state(view)->gender(), "male");
    QVERIFY(tabTo(view, "gender_female"));
    // Space chooses the option. The check is made on the state, which shows that the switch
    // changes the stored value and not just its looks.
    QTest::keyClick(&view.view, Qt::Key_Space);
    QCOMPARE(state(view)->gender(), "female");
    QVERIFY(tabTo(view, "registerPasswordInput"));
    typeText(&view.view, "Nima-1234");
    QCOMPARE(view.find("registerPasswordInput")->property("echoMode").toInt(), 2); // hidden
    grab(view, "code_register");
    // Return in the last field submits the whole registration.
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::MainShell);
    QCOMPARE(AuthProvider::instance().displayName(), "Nima");
}

void SignInFormsViewTest::resetForm()
{
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    QVERIFY(open(view));
    QVERIFY(tabTo(view, "loginIdentifierInput"));
    // Typed in the password form on purpose: the reset form has to take it over.
    typeText(&view.view, "reza");
    QVERIFY(choose(view, "forgotPasswordButton", Mode::ForgotPassword));
    QCOMPARE(textOf(view.find("resetHeaderTitle")), "بازیابی رمز");
    QCOMPARE(textOf(view.find("resetHint")), "ایمیل یا موبایل خود را وارد کنید.");
    QCOMPARE(labelOf(view.find("resetIdentifier")), "ایمیل یا موبایل");
    // The password form's identifier, already filled.
    QCOMPARE(textOf(view.find("resetIdentifierInput")), "reza");
    QCOMPARE(textOf(view.find("resetMainButton")), "ارسال کد");
    grab(view, "reset_request");

    QVERIFY(tabTo(view, "resetIdentifierInput"));
    // Nothing is typed here, so the step to the code works only if the carried-over identifier is
    // really used.
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(state(view)->resetStep(), 1);
    QTRY_VERIFY(view.find("resetCodeInput")->hasActiveFocus());
    QCOMPARE(textOf(view.find("resetHint")), "کد ارسال‌شده را وارد کنید.");
    QCOMPARE(labelOf(view.find("resetCode")), "کد تایید");
    QCOMPARE(textOf(view.find("resetMainButton")), "بررسی کد");
    QCOMPARE(textOf(view.find("resetResendButton")), "ارسال دوباره کد تا 60 ثانیه");
    typeText(&view.view, sample::otp());
    grab(view, "reset_confirm");
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(state(view)->resetStep(), 2);
    QTRY_VERIFY(view.find("newPasswordInput")->hasActiveFocus());
    QCOMPARE(textOf(view.find("resetHint")), "رمز جدید خود را وارد کنید.");
    QCOMPARE(labelOf(view.find("newPassword")), "رمز عبور جدید");
    QCOMPARE(textOf(view.find("resetMainButton")), "تغییر رمز");
    // Spaces alone must not count as a password. The field is not cleared afterwards, so the next
    // text is typed after them.
    typeText(&view.view, "   ");
    QVERIFY(!view.find("resetMainButton")->isEnabled()); // spaces only
    typeText(&view.view, "Reza-9999");
    QVERIFY(view.find("resetMainButton")->isEnabled());
    // The eye shows the text, by keyboard.
    QVERIFY(tabTo(view, "newPasswordEye"));
    QTest::keyClick(&view.view, Qt::Key_Space);
    // 0 is TextInput's Normal echo mode, where the text is readable; a hidden field has 2,
    // Password.
    QCOMPARE(view.find("newPasswordInput")->property("echoMode").toInt(), 0);
    grab(view, "reset_new_password");

    // At his device limit the service changes the password without signing in:
    // the password form follows, with the identifier.
    QVERIFY(tabTo(view, "resetMainButton"));
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(state(view)->mode(), Mode::Login);
    QCOMPARE(ToastUtils::instance().message(), "رمز عبور شما تغییر کرد. برای ورود، یکی از دستگاه‌ها را خارج کنید.");
    QCOMPARE(textOf(view.find("loginIdentifierInput")), "reza");
    // Still on the sign-in screen, which shows that the new password did not sign him in.
    QCOMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::CinematicAuthScreen);
}

void SignInFormsViewTest::easyLogin()
{
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    QVERIFY(open(view));
    // Starts at the real time so that it agrees with the ticket's expiry date, then moves only
    // when the test advances it. It is set before the form opens, so the first ticket already runs
    // on it.
    ManualClock clock(QDateTime::currentMSecsSinceEpoch());
    state(view)->easyLogin()->setClock(clock);
    QVERIFY(choose(view, "easyLoginButton", Mode::EasyLogin));
    EasyLoginTicketState *ticket = state(view)->easyLogin();
    // Both are needed: having a ticket does not by itself mean that loading has ended.
    QTRY_VERIFY(ticket->hasTicket() && !ticket->loading());
    QVERIFY(settle(view));
    QCOMPARE(textOf(view.find("easyLoginHeaderTitle")), "ورود آسان");
    QCOMPARE(textOf(view.find("easyLoginScanHint")), "کد زیر را توسط اپلیکیشن موبایل اسکن کنید:");
    QCOMPARE(textOf(view.find("easyLoginCodeHint")), "یا این کد را در موبایل وارد کنید:");
    QQuickItem *qr = view.find("easyLoginQr");
    QVERIFY(visibleItem(qr));
    QCOMPARE(qr->property("text").toString(), ticket->ticket()->approveUrl);
    QCOMPARE(qr->width(), 180.0);
    QCOMPARE(textOf(view.find("easyLoginShortCode")), ticket->ticket()->shortCode);
    QVERIFY(textOf(view.find("easyLoginStatus")).startsWith("اعتبار کد: "));
    QCOMPARE(textOf(view.find("easyLoginStatus")), "اعتبار کد: " + ticket->remainingText());

    // The QR code as drawn in the window reads back to the approval link.
    grab(view, "easy_login");
    {
        const QImage window = view.view.grabWindow();
        const QPointF corner = qr->mapToScene(QPointF(0, 0));
        // The code is 180 wide, so 10 more on each side makes 200 and leaves a strip of the panel
        // around it. Scene coordinates serve as image pixels here, which holds at a device pixel
        // ratio of 1.
        const QImage code = window.copy(QRect(corner.toPoint() - QPoint(10, 10), QSize(200, 200)));
        QTemporaryDir dir;
        const QString file = dir.filePath("qr.png");
        QVERIFY(code.save(file));
        QProcess zbar;
        // With --raw the decoder prints the content without the code's type in front; trimmed()
        // below drops the line end. If zbarimg is not installed, waitForFinished() returns false
        // and the test fails.
        zbar.start("zbarimg", {"--quiet", "--raw", file});
        QVERIFY(zbar.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), ticket->ticket()->approveUrl);
    }

    // The offline line, in orange, while the service cannot be reached.
    QVERIFY(rig.service.setBaseMode(0, testservice::BaseMode::Refuse));
    // Moves one second at a time with a turn of the event loop after each, so that timers and
    // failed replies are handled in between as they would be in real time.
    for (int i = 0; i < 3; ++i) {
        clock.advanceSeconds(1);
        QTest::qWait(10);
    }
    QTRY_COMPARE(textOf(view.find("easyLoginStatus")), "ارتباط با سرور برقرار نیست؛ دوباره تلاش می‌شود…");
    QCOMPARE(view.find("easyLoginStatus")->property("color").value<QColor>(), QColor("#FF9800"));
    grab(view, "easy_login_offline");

    // Past its expiry with the service still away: the renewal fails into the expired view.
    clock.advanceMs(ticket->ticket()->expiresAt.toMSecsSinceEpoch() - clock.nowMs() + 1001);
    // The clock now stands 1001 ms past the expiry, however much was left: with 90 s to go it
    // moved by 91001 ms.
    QTRY_VERIFY(visibleItem(view.find("easyLoginExpired")));
    QCOMPARE(textOf(view.find("easyLoginExpiredText")), "کد ورود منقضی شد");
    QCOMPARE(textOf(view.find("regenerateButton")), "تولید مجدد کد");
    grab(view, "easy_login_expired");

    // "تولید مجدد کد" by keyboard once the service is back.
    QVERIFY(rig.service.setBaseMode(0, testservice::BaseMode::Normal));
    QVERIFY(tabTo(view, "regenerateButton"));
    QTest::keyClick(&view.view, Qt::Key_Return);
    // The QR item and the end of loading are awaited together, so the focus search below starts
    // from the finished view.
    QTRY_VERIFY(visibleItem(view.find("easyLoginQr")) && !ticket->loading());

    // Back to the password form by keyboard; the timers stop.
    QVERIFY(tabTo(view, "easyLoginHeaderBack"));
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(state(view)->mode(), Mode::Login);
    // Cleared after the form has changed, so that requests made while it was open do not count.
    rig.service.clearLog();
    for (int i = 0; i < 6; ++i) {
        clock.advanceSeconds(1);
        QTest::qWait(10);
    }
    // The whole log must be empty, not just of polls: a timer that still asked for a new ticket
    // would show up here too.
    QVERIFY(rig.service.requests().isEmpty());
}

void SignInFormsViewTest::activationOnTheScreenKeepsTheForm_data()
{
    // An empty button means that the test stays on the password form. QByteArray is used because
    // press() takes a const char pointer.
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<Mode>("mode");
    QTest::newRow("password form") << QByteArray() << Mode::Login;
    QTest::newRow("code form") << QByteArray("codeLoginButton") << Mode::Code;
    QTest::newRow("reset form") << QByteArray("forgotPasswordButton") << Mode::ForgotPassword;
    QTest::newRow("easy login") << QByteArray("easyLoginButton") << Mode::EasyLogin;
}

// With the focus on the screen itself, the activation keys have no control to
// activate: the navigator's stand-in Space must not close the form.
void SignInFormsViewTest::activationOnTheScreenKeepsTheForm()
{
    QFETCH(QByteArray, button);
    QFETCH(Mode, mode);
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QVERIFY(open(view));
    ManualClock clock(QDateTime::currentMSecsSinceEpoch());
    state(view)->easyLogin()->setClock(clock);
    if (!button.isEmpty()) {
        QVERIFY(press(view, button.constData()));
        QTRY_COMPARE(state(view)->mode(), mode);
        QVERIFY(settle(view));
        // Escape from the form's control gives the keys to the screen.
        QTest::keyClick(&view.view, Qt::Key_Escape);
    }
    // The password form's row gets here without an Escape: the form opens with the keys on the
    // screen, and there Escape would close it, as the end of this test shows.
    QTRY_VERIFY(screen(view)->hasActiveFocus());
    if (mode == Mode::EasyLogin)
        QTRY_VERIFY(state(view)->easyLogin()->hasTicket() && !state(view)->easyLogin()->loading());
    // Cleared once the ticket has loaded, so that polls found later were made after the keys were
    // pressed.
    rig.service.clearLog();

    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Select}) {
        QTest::keyClick(&view.view, key);
        // Gives a key that the navigator sends on later the time to arrive before the form is
        // checked.
        QTest::qWait(20);
        // The message names the key, since one row tries three of them.
        QVERIFY2(state(view)->formShown(), qPrintable(QKeySequence(key).toString()));
        QCOMPARE(state(view)->mode(), mode);
        QVERIFY(screen(view)->hasActiveFocus());
    }
    if (mode == Mode::EasyLogin) {
        // The ticket is still polled.
        for (int i = 0; i < sample::easyLoginPollSeconds + 1; ++i) {
            // One step more than the poll interval, so that at least one poll falls due: an
            // interval of 2 s would give 3 steps.
            clock.advanceSeconds(1);
            QTest::qWait(10);
        }
        QTRY_VERIFY(easyLoginPolls(rig.service) > 0);
    }
    // Escape still closes it.
    QTest::keyClick(&view.view, Qt::Key_Escape);
    // Shows that the form could be closed all along, so the checks above did not pass on a screen
    // that ignores its keys.
    QTRY_VERIFY(!state(view)->formShown());
}

void SignInFormsViewTest::changingTheFormFocusesItsFirstControl_data()
{
    // "from" is the button that opens the starting form, empty for the password form. "button" is
    // then pressed there, and "focused" is the object name of the item that should have the keys
    // afterwards.
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QByteArray>("focused");
    QTest::newRow("password to reset") << QByteArray() << QByteArray("forgotPasswordButton") << Mode::ForgotPassword
                                       << QByteArray("resetIdentifierInput");
    QTest::newRow("password to code") << QByteArray() << QByteArray("codeLoginButton") << Mode::Code
                                      << QByteArray("codeIdentifierInput");
    // No field there: its only control.
    QTest::newRow("password to easy login") << QByteArray() << QByteArray("easyLoginButton") << Mode::EasyLogin
                                            << QByteArray("easyLoginHeaderBack");
    QTest::newRow("code back to password") << QByteArray("codeLoginButton") << QByteArray("codeHeaderBack")
                                           << Mode::Login << QByteArray("loginIdentifierInput");
    QTest::newRow("reset back to password") << QByteArray("forgotPasswordButton") << QByteArray("resetHeaderBack")
                                            << Mode::Login << QByteArray("loginIdentifierInput");
    QTest::newRow("easy login back to password") << QByteArray("easyLoginButton")
                                                 << QByteArray("easyLoginHeaderBack") << Mode::Login
                                                 << QByteArray("loginIdentifierInput");
}

void SignInFormsViewTest::changingTheFormFocusesItsFirstControl()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, button);
    QFETCH(Mode, mode);
    QFETCH(QByteArray, focused);
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QVERIFY(open(view));
    if (!from.isEmpty()) {
        QVERIFY(press(view, from.constData()));
        // The row gives the button and not the mode it leads to, so leaving the password form is
        // what is waited for.
        QTRY_VERIFY(state(view)->mode() != Mode::Login);
        QVERIFY(settle(view));
    }
    // This puts the focus on the button itself, so the focus found later comes from the change of
    // form and not from where it was before.
    QVERIFY(press(view, button.constData()));
    QTRY_COMPARE(state(view)->mode(), mode);
    // The focus may be nowhere for a moment while the forms change, and the next line dereferences
    // the item.
    QTRY_VERIFY(view.view.activeFocusItem());
    QTRY_COMPARE(view.view.activeFocusItem()->objectName(), QString::fromLatin1(focused));
    // It stays there once the cross-fade is over.
    QVERIFY(settle(view));
    // Compared once, without retrying: focus that moves away during the fade must fail here.
    QCOMPARE(view.view.activeFocusItem()->objectName(), QString::fromLatin1(focused));
}

// Each form and step as the screen shows it, explored by arrows, Enter and Back
// from the focus it gives: every control reached, none a trap.
void SignInFormsViewTest::focusGraph_data()
{
    // "-" stays idle, while an empty button opens the password form and stops there.
    QTest::addColumn<QByteArray>("button");
    // For the code and reset forms this is the step to reach. For easy login, 1 means that the
    // service refuses the ticket.
    QTest::addColumn<int>("step");
    QTest::newRow("idle") << QByteArray("-") << 0;
    QTest::newRow("password form") << QByteArray() << 0;
    QTest::newRow("code form: send") << QByteArray("codeLoginButton") << 0;
    QTest::newRow("code form: verify") << QByteArray("codeLoginButton") << 1;
    QTest::newRow("code form: register") << QByteArray("codeLoginButton") << 2;
    QTest::newRow("reset form: request") << QByteArray("forgotPasswordButton") << 0;
    QTest::newRow("reset form: confirm") << QByteArray("forgotPasswordButton") << 1;
    QTest::newRow("reset form: new password") << QByteArray("forgotPasswordButton") << 2;
    QTest::newRow("easy login: ticket") << QByteArray("easyLoginButton") << 0;
    QTest::newRow("easy login: expired") << QByteArray("easyLoginButton") << 1;
}

void SignInFormsViewTest::focusGraph()
{
    QFETCH(QByteArray, button);
    QFETCH(int, step);
    AppRig rig;
    TestView view(kSignInScene, {1100, 760});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    // The idle row does not call open(), which would otherwise do this waiting, and the state is
    // fetched right after.
    QTRY_VERIFY(screen(view) && screen(view)->objectName() == "cinematicAuthScreen");
    CinematicAuthState *s = state(view);
    FocusGraphOptions options;
    // Idle ("-"), the first key opens the form, and the keys go on from
    // there: the title bar's buttons are reached through it. The mute button
    // shows only while idle, where every key opens the form instead; it is
    // the mouse's and M's (the intro starts muted).
    if (button != "-")
        QVERIFY(open(view));
    if (button == "codeLoginButton") {
        QVERIFY(press(view, button.constData()));
        QTRY_COMPARE(s->mode(), Mode::Code);
        // Step 2 needs the newcomer's number: with the other one the right code signs in and the
        // screen is gone.
        s->setCodeIdentifier(step == 2 ? sample::newcomerPhone() : QStringLiteral("09120000007"));
        // The steps are run in order through the state, without typing: a row for step 2 passes
        // step 1 first, because the code can be checked only after it was sent.
        if (step >= 1) {
            s->runCodeStep();
            QTRY_COMPARE(s->codeStep(), 1);
        }
        if (step == 2) {
            s->setCode(sample::otp());
            s->runCodeStep();
            QTRY_COMPARE(s->codeStep(), 2);
            // The exploration starts from the focus that the form gives, so that focus has to be
            // in place first.
            QTRY_VERIFY(view.find("displayNameInput")->hasActiveFocus());
        }
    } else if (button == "forgotPasswordButton") {
        // Set before the form changes, since the reset form takes its identifier from the password
        // form.
        s->setLoginIdentifier(QStringLiteral("reza"));
        QVERIFY(press(view, button.constData()));
        QTRY_COMPARE(s->mode(), Mode::ForgotPassword);
        if (step >= 1) {
            s->runResetStep();
            QTRY_COMPARE(s->resetStep(), 1);
        }
        if (step == 2) {
            s->setResetCode(sample::otp());
            s->runResetStep();
            QTRY_COMPARE(s->resetStep(), 2);
            QTRY_VERIFY(view.find("newPasswordInput")->hasActiveFocus());
        }
    } else if (button == "easyLoginButton") {
        // Has to come before the press, because opening the form asks for the ticket at once. The
        // refusal leads straight to the expired view, without a clock to move.
        testservice::authDirectory(rig.service)->setEasyLoginRefused(step == 1);
        QVERIFY(press(view, button.constData()));
        QTRY_COMPARE(s->mode(), Mode::EasyLogin);
        QTRY_VERIFY(!s->easyLogin()->loading());
        QCOMPARE(s->easyLogin()->expired(), step == 1);
    }
    // The cross-fade and the panel's slide, done.
    QTest::qWait(800);
    // The row's name goes into the title, so that a report tells which form it is about.
    const FocusGraph graph = exploreFocus(view.view, QStringLiteral("sign-in, ") + QTest::currentDataTag(), options);
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
    // A graph in which no control was reached must fail as well, whatever clean() says of it.
    QVERIFY(graph.reached > 0);
}

// The class is declared in this source file with Q_OBJECT, so moc's output has to be included
// after it.
QTEST_MAIN(SignInFormsViewTest)
#include "tst_account_signin_forms_view.moc"
