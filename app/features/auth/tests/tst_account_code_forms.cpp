// The code form and the reset form of the sign-in screen without their views,
// against the test service: each step's success and refusal, the registration
// answer, the device-limit retry that only the verify step passes on, tickets
// used once, the back buttons, and the resend countdown on a manual clock.
#include "features/auth/auth_provider.h"
#include "features/auth/cinematic_auth_state.h"

#include "auth_endpoints.h"
#include "support/clock.h"
#include "ui/app_rig.h"
#include "ui/sign_in_support.h"
#include "utils/toast_utils.h"

#include <QJsonDocument>
#include <QQuickItem>

using namespace lv;
using namespace lv::test;
namespace sample = testservice::sampleAuth;
using Mode = CinematicAuthState::AuthMode;

namespace {

// A successful send leaves this toast. Successful verify and register steps add no toast of their
// own, so the signed-in rows expect it as the last one too.
const QString kSent = QStringLiteral("کد تأیید ارسال شد.");
const QString kWrongCode = QStringLiteral("کد وارد شده درست نیست یا منقضی شده است.");

// Matches by the end of the path, so "/auth/otp" picks up neither "/auth/otp/verify" nor
// "/auth/password/otp". Bodies come in the order of the service's log. A body that is not a JSON
// object still counts, as an empty object, and callers using first() or last() need at least one
// match.
QList<QJsonObject> bodiesTo(const testservice::TestService &service, const QString &pathEnd)
{
    QList<QJsonObject> bodies;
    for (const auto &request : service.requests())
        if (request.path.endsWith(pathEnd))
            bodies << QJsonDocument::fromJson(request.body).object();
    return bodies;
}

// A hidden toast reads as an empty string, so a test that hides the toast first and then finds a
// text here has proof of a new toast.
QString shownToast()
{
    return ToastUtils::instance().isVisible() ? ToastUtils::instance().message() : QString();
}

// The device choice answering from a list: a session id, or -1 to cancel.
struct Picker
{
    QList<qint64> picks;
    // Counts each question, also those beyond the end of `picks`, so a test with no picks can
    // still tell that the device choice was asked.
    int asked = 0;

    // The returned function holds a pointer to this Picker, which must stay alive and in place for
    // as long as the function can be called.
    CinematicAuthState::SessionPicker get()
    {
        return [this](SessionLimit) -> QCoro::Task<std::optional<qint64>> {
            // Once the list is used up the answer is -1, a cancel. With picks {7} the first
            // question gives 7 and the second cancels.
            const qint64 pick = asked < picks.size() ? picks.at(asked) : -1;
            ++asked;
            co_return pick < 0 ? std::nullopt : std::optional<qint64>(pick);
        };
    }
};

// Lets the resend countdown run down one second at a time, down to `left`.
bool runDown(ManualClock &clock, const CinematicAuthState &state, int left = 0)
{
    // Returns true without moving the clock when the count is already at `left`. From 60 down to 1
    // it takes 59 rounds.
    while (state.resendSecondsLeft() > left) {
        const int before = state.resendSecondsLeft();
        clock.advanceSeconds(1);
        // The tick arrives through the event loop, so the wait has to process events after the
        // clock moves. It asks for exactly one second less: a count that stands still or skips a
        // second ends in false after 1000 ms of real time.
        if (!QTest::qWaitFor([&] { return state.resendSecondsLeft() == before - 1; }, 1000))
            return false;
    }
    return true;
}

// The code form of a newcomer, at its registration step.
bool reachRegistration(CinematicAuthState &state)
{
    // The form is changed before the fields are set, because entering the code form empties the
    // code.
    state.changeForm(Mode::Code);
    state.setCodeIdentifier(sample::newcomerPhone());
    // The same call does whatever the current step needs: here it sends the code (step 0 to 1),
    // and the next one verifies it (1 to 2). std::nullopt means that no session has been chosen
    // for replacement.
    QCoro::waitFor(state.runCodeStep(std::nullopt));
    state.setCode(sample::otp());
    QCoro::waitFor(state.runCodeStep(std::nullopt));
    return state.codeStep() == 2 && state.registration().has_value();
}

} // namespace

// Qt Test runs the private slots in order and calls a test once per row of its `_data` slot.
// init() runs before each of those calls, so rows must not count on what an earlier row left
// behind.
class CodeFormsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { m_cases.initTestCase(); }
    void init() { m_cases.init(); }
    void codeForm_data();
    void codeForm();
    void codeStepEnabled_data();
    void codeStepEnabled();
    void codeBackAndReentry();
    void resendCountdown_data();
    void resendCountdown();
    void resetForm_data();
    void resetForm();
    void resetBackKeepsTheFields();
    void ticketsAreUsedOnce();

private:
    // Shared set-up for the sign-in state tests; both set-up slots forward to it.
    SignInStateCases m_cases;
};

// A row's `picks` also says how often the device choice must appear: an empty list means never.
// Rows for existing accounts leave the registration fields empty, as they don't reach step 2.
void CodeFormsTest::codeForm_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("gender");
    QTest::addColumn<QList<qint64>>("picks");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<int>("step");      // where the form stops
    QTest::addColumn<QString>("toast"); // the last toast
    QTest::addColumn<bool>("error");

    const QString otp = sample::otp();
    // Signing in from the verify step leaves the step number at 1; the hand-over tells success
    // apart from a refusal.
    QTest::newRow("known phone, spaces around it: signed in")
        << " 09120000007 " << otp << "" << "" << "" << QList<qint64>{} << true << 1 << kSent << false;
    QTest::newRow("wrong code: the service's text, still at the code")
        << "sara" << "000000" << "" << "" << "" << QList<qint64>{} << false << 1 << kWrongCode << true;
    QTest::newRow("newcomer registers as female")
        << sample::newcomerPhone() << otp << "nima_new" << "Nima-1234" << "female" << QList<qint64>{} << true << 2
        << kSent << false;
    QTest::newRow("newcomer: username taken")
        << sample::newcomerPhone() << otp << "sara" << "Nima-1234" << "male" << QList<qint64>{} << false << 2
        << "این نام کاربری قبلاً ثبت شده است." << true;
    // The form blocks only an empty password, so three spaces get through to the service, whose
    // refusal text becomes the toast.
    QTest::newRow("newcomer: a password of spaces is sent and refused by the service")
        << sample::newcomerPhone() << otp << "nima_new" << "   " << "male" << QList<qint64>{} << false << 2
        << "رمز عبور باید دست‌کم ۸ نویسه و شامل حرف و عدد باشد." << true;
    QTest::newRow("device limit: a session chosen, the same code again signs in")
        << "reza@example.com" << otp << "" << "" << "" << QList<qint64>{sample::rezaSessionIds[1]} << true << 1
        << kSent << false;
    // The -1 becomes an empty choice: no second verify goes out, and no error toast replaces the
    // one about the sent code.
    QTest::newRow("device limit: cancelled, still at the code")
        << "reza@example.com" << otp << "" << "" << "" << QList<qint64>{-1} << false << 1 << kSent << false;
}

void CodeFormsTest::codeForm()
{
    QFETCH(QString, identifier);
    QFETCH(QString, code);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(QString, gender);
    QFETCH(QList<qint64>, picks);
    QFETCH(bool, handedOver);
    QFETCH(int, step);
    QFETCH(QString, toast);
    QFETCH(bool, error);

    AppRig rig;
    ManualClock clock;
    CinematicAuthState state;
    // Set before any code is sent, so the countdown follows the manual clock and stays at its
    // starting value until a test advances it.
    state.setClock(clock);
    Picker picker{picks};
    state.setSessionPicker(picker.get());
    int handOvers = 0;
    state.setHandOver([&handOvers] { ++handOvers; });
    state.showForm();
    state.changeForm(Mode::Code);

    state.setCodeIdentifier(identifier);
    QCOMPARE(state.codeStep(), 0);
    QVERIFY(state.canRunCodeStep());
    QCoro::waitFor(state.runCodeStep(std::nullopt));
    QCOMPARE(state.codeStep(), 1);
    QCOMPARE(state.resendSecondsLeft(), testservice::authRules::otpResendAfterSeconds);
    // The hint shows the trimmed identifier, while the field itself keeps its spaces, as the
    // comparison with `identifier` further down checks.
    QCOMPARE(state.codeHint(), "کد ارسال‌شده به " + identifier.trimmed() + " را وارد کنید.");

    state.setCode(code);
    // One call covers the whole device-limit exchange: the refused verify, the question to the
    // picker and, if a session was chosen, the second verify.
    QCoro::waitFor(state.runCodeStep(std::nullopt));
    // Only the newcomer rows get here; for the others the verify step was the last.
    if (state.codeStep() == 2) {
        QVERIFY(state.registration().has_value());
        QCOMPARE(state.codeHint(), "آخرین قدم: اطلاعات حساب جدید را وارد کنید.");
        // The spaces around the name are there to show that the display name is trimmed before
        // sending, unlike the password.
        state.setDisplayName(" نیما ");
        state.setUsername(username);
        state.setRegisterPassword(password);
        state.setGender(gender);
        QCoro::waitFor(state.runCodeStep(std::nullopt));
        const QJsonObject sent = bodiesTo(rig.service, "/auth/register").last();
        QCOMPARE(sent.value("gender").toString(), gender);
        QCOMPARE(sent.value("password").toString(), password); // as typed
        QCOMPARE(sent.value("display_name").toString(), "نیما");
        QVERIFY(!sent.contains("replace_session_id"));
    }

    QCOMPARE(handOvers, handedOver ? 1 : 0);
    QCOMPARE(state.codeStep(), step);
    // Rows without a device limit expect 0 questions and the two limit rows 1, so an unexpected
    // question fails the row as well.
    QCOMPARE(picker.asked, int(picks.size()));
    QCOMPARE(shownToast(), toast);
    QCOMPARE(ToastUtils::instance().isError(), error);
    QCOMPARE(AuthProvider::instance().status() == AuthProvider::AuthStatus::Authenticated, handedOver);
    // The fields stay as typed whatever the outcome.
    QCOMPARE(state.codeIdentifier(), identifier);
    QCOMPARE(state.code(), code);

    // Only the verify step passes the chosen session on.
    const QList<QJsonObject> verifies = bodiesTo(rig.service, "/auth/otp/verify");
    // Reads as (empty or negative) ? 1 : 2, and the empty check comes first because first() needs
    // an element. {} and {-1} expect one verify, a chosen session id expects two.
    QCOMPARE(verifies.size(), picks.isEmpty() || picks.first() < 0 ? 1 : 2);
    QVERIFY(!verifies.first().contains("replace_session_id"));
    if (verifies.size() == 2)
        QCOMPARE(verifies.last().value("replace_session_id").toInteger(), picks.first());
    QVERIFY(!bodiesTo(rig.service, "/auth/otp").first().contains("replace_session_id"));
}

void CodeFormsTest::codeStepEnabled_data()
{
    QTest::addColumn<QString>("displayName");
    QTest::addColumn<QString>("username");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("enabled");
    // The password "x" is enough here: the form checks that something was typed and leaves the
    // password rules to the service.
    QTest::newRow("all filled") << "نیما" << "nima" << "x" << true;
    QTest::newRow("a password of three spaces counts") << "نیما" << "nima" << "   " << true;
    QTest::newRow("a display name of spaces") << "  " << "nima" << "x" << false;
    QTest::newRow("a username of spaces") << "نیما" << " " << "x" << false;
    QTest::newRow("no password") << "نیما" << "nima" << "" << false;
}

void CodeFormsTest::codeStepEnabled()
{
    QFETCH(QString, displayName);
    QFETCH(QString, username);
    QFETCH(QString, password);
    QFETCH(bool, enabled);
    AppRig rig;
    CinematicAuthState state;
    state.showForm();
    QVERIFY(reachRegistration(state));
    state.setDisplayName(displayName);
    state.setUsername(username);
    state.setRegisterPassword(password);
    QCOMPARE(state.canRunCodeStep(), enabled);
    QCOMPARE(state.gender(), "male"); // unless the user picks the other part
    // A value outside the two offered is ignored and the earlier choice stays; "female" is
    // accepted, as the registration row of codeForm shows.
    state.setGender("other");
    QCOMPARE(state.gender(), "male");
    rig.service.clearLog();
    // Called even where the step is disabled, to show that runCodeStep checks for itself and
    // doesn't rely on a disabled button. Whether the service accepts "x" or spaces doesn't matter,
    // as only the request is counted.
    QCoro::waitFor(state.runCodeStep(std::nullopt));
    // A blocked step asks nothing.
    QCOMPARE(bodiesTo(rig.service, "/auth/register").size(), enabled ? 1 : 0);
}

void CodeFormsTest::codeBackAndReentry()
{
    AppRig rig;
    ManualClock clock;
    CinematicAuthState state;
    state.setClock(clock);
    state.showForm();
    QVERIFY(reachRegistration(state));
    state.setDisplayName("نیما");

    // Back from the registration goes to the first step and clears nothing.
    state.codeBack();
    // Back skips the code step here: 2 goes straight to 0, whereas the reset form goes back one
    // step at a time.
    QCOMPARE(state.codeStep(), 0);
    QCOMPARE(state.mode(), Mode::Code);
    QCOMPARE(state.code(), sample::otp());
    QCOMPARE(state.displayName(), "نیما");
    QCOMPARE(state.resendSecondsLeft(), 60);
    clock.advanceSeconds(1);
    QTRY_COMPARE(state.resendSecondsLeft(), 59); // the countdown runs on

    // "ارسال کد" again sends a new code and restarts the countdown.
    QCoro::waitFor(state.runCodeStep(std::nullopt));
    QCOMPARE(state.codeStep(), 1);
    QCOMPARE(state.resendSecondsLeft(), 60);
    QCOMPARE(bodiesTo(rig.service, "/auth/otp").size(), 2);

    // Back twice leaves for the password form; coming back starts afresh
    // with the identifier kept and the code emptied.
    state.codeBack();
    // The first back went from step 1 to 0; this one, at step 0, leaves the form.
    state.codeBack();
    QCOMPARE(state.mode(), Mode::Login);
    state.changeForm(Mode::Code);
    QCOMPARE(state.codeStep(), 0);
    QCOMPARE(state.codeIdentifier(), sample::newcomerPhone());
    QVERIFY(state.code().isEmpty());
    // The service's registration answer is dropped with the code, while the display name the user
    // typed is kept.
    QVERIFY(!state.registration().has_value());
    QCOMPARE(state.displayName(), "نیما");
}

void CodeFormsTest::resendCountdown_data()
{
    QTest::addColumn<Mode>("mode");
    QTest::addColumn<QString>("path");
    QTest::newRow("code form") << Mode::Code << "/auth/otp";
    QTest::newRow("reset form") << Mode::ForgotPassword << "/auth/password/otp";
}

void CodeFormsTest::resendCountdown()
{
    QFETCH(Mode, mode);
    QFETCH(QString, path);
    AppRig rig;
    ManualClock clock;
    CinematicAuthState state;
    state.setClock(clock);
    state.showForm();
    // The reset form takes its identifier from the password form and the code form has its own, so
    // both are set and the checks below fit either row.
    state.setLoginIdentifier("sara");
    state.changeForm(mode);
    state.setCodeIdentifier("sara");
    if (mode == Mode::Code)
        QCoro::waitFor(state.runCodeStep(std::nullopt));
    else
        QCoro::waitFor(state.runResetStepTask());
    QCOMPARE(bodiesTo(rig.service, path).size(), 1);
    QCOMPARE(state.resendText(), "ارسال دوباره کد تا 60 ثانیه");

    // While seconds are left the button asks nothing.
    QVERIFY(runDown(clock, state, 1));
    // With one second left, the last value that still blocks, resend() must return without a
    // request.
    QCoro::waitFor(state.resend());
    QCOMPARE(bodiesTo(rig.service, path).size(), 1);
    QVERIFY(runDown(clock, state));
    QCOMPARE(state.resendText(), "ارسال دوباره کد");

    // Then a new code to the same identifier, a new toast and countdown; the step stays.
    ToastUtils::instance().hide();
    QCoro::waitFor(state.resend());
    const QList<QJsonObject> sent = bodiesTo(rig.service, path);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.last().value("identifier").toString(), "sara");
    QCOMPARE(shownToast(), kSent);
    QVERIFY(!ToastUtils::instance().isError());
    QCOMPARE(state.resendSecondsLeft(), 60);
    // Each form counts its own steps; both must still be waiting for the code.
    QCOMPARE(mode == Mode::Code ? state.codeStep() : state.resetStep(), 1);
}

void CodeFormsTest::resetForm_data()
{
    QTest::addColumn<QString>("identifier");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("handedOver");
    QTest::addColumn<Mode>("mode");     // afterwards
    QTest::addColumn<int>("step");      // where the form stops
    QTest::addColumn<QString>("toast"); // the last toast
    QTest::addColumn<bool>("error");

    const QString otp = sample::otp();
    // The spaces around the password are deliberate: the request must carry them unchanged.
    QTest::newRow("sara: signed in with the new password")
        << "sara" << otp << " Sara-9999 " << true << Mode::ForgotPassword << 2 << "رمز عبور شما تغییر کرد." << false;
    QTest::newRow("unknown identifier") << "nobody" << otp << "" << false << Mode::ForgotPassword << 0
                                        << "حسابی با این مشخصات پیدا نشد." << true;
    QTest::newRow("wrong code") << "sara" << "000000" << "" << false << Mode::ForgotPassword << 1 << kWrongCode << true;
    // "short" is enough to enable the step; the refusal comes from the service and leaves the form
    // at step 2.
    QTest::newRow("weak password") << "sara" << otp << "short" << false << Mode::ForgotPassword << 2
                                   << "رمز عبور باید دست‌کم ۸ نویسه و شامل حرف و عدد باشد." << true;
    // At his device limit the service changes the password without signing in:
    // no device choice, the password form follows.
    QTest::newRow("reza at the limit: the password form")
        << "reza" << otp << "Reza-9999" << false << Mode::Login << 2
        << "رمز عبور شما تغییر کرد. برای ورود، یکی از دستگاه‌ها را خارج کنید." << false;
}

void CodeFormsTest::resetForm()
{
    QFETCH(QString, identifier);
    QFETCH(QString, code);
    QFETCH(QString, password);
    QFETCH(bool, handedOver);
    QFETCH(Mode, mode);
    QFETCH(int, step);
    QFETCH(QString, toast);
    QFETCH(bool, error);

    AppRig rig;
    ManualClock clock;
    CinematicAuthState state;
    state.setClock(clock);
    Picker picker;
    state.setSessionPicker(picker.get());
    int handOvers = 0;
    state.setHandOver([&handOvers] { ++handOvers; });
    state.showForm();
    // The identifier is the password form's.
    state.setLoginIdentifier(identifier);
    // Stands for a password already typed in the other form; the reset must leave it alone.
    state.setLoginPassword("kept");
    state.changeForm(Mode::ForgotPassword);

    // Runs up to three steps and stops early when the form changes or a step doesn't advance. Sara
    // goes 0, 1, 2 and stays at 2 after the change; the wrong code stops at 1, the unknown
    // identifier at 0.
    for (int i = 0; i < 3 && state.mode() == Mode::ForgotPassword; ++i) {
        const int before = state.resetStep();
        if (before == 1)
            state.setResetCode(code);
        if (before == 2)
            state.setNewPassword(password);
        QVERIFY(state.canRunResetStep());
        QCoro::waitFor(state.runResetStepTask());
        // An unchanged step means either a refusal or the finished last step. The checks after the
        // loop tell them apart by toast and hand-over.
        if (state.resetStep() == before)
            break;
    }

    QCOMPARE(handOvers, handedOver ? 1 : 0);
    QCOMPARE(state.mode(), mode);
    // Reza's row has left the form by now, so its step isn't compared; its 2 only says that a
    // reset request was sent and can be checked below.
    if (mode == Mode::ForgotPassword)
        QCOMPARE(state.resetStep(), step);
    QCOMPARE(shownToast(), toast);
    QCOMPARE(ToastUtils::instance().isError(), error);
    QCOMPARE(picker.asked, 0);
    QCOMPARE(state.loginIdentifier(), identifier);
    QCOMPARE(state.loginPassword(), "kept");
    if (step == 2) // the new password goes as typed
        QCOMPARE(bodiesTo(rig.service, "/auth/password/reset").last().value("password").toString(), password);
}

void CodeFormsTest::resetBackKeepsTheFields()
{
    AppRig rig;
    ManualClock clock;
    CinematicAuthState state;
    state.setClock(clock);
    state.showForm();
    state.setLoginIdentifier("sara");
    state.changeForm(Mode::ForgotPassword);
    QCoro::waitFor(state.runResetStepTask());
    state.setResetCode(sample::otp());
    QCoro::waitFor(state.runResetStepTask());
    QCOMPARE(state.resetStep(), 2);
    const QString firstTicket = state.resetTicket();
    QVERIFY(!firstTicket.isEmpty());
    state.setNewPassword("   ");
    // Differs from the registration password, where three spaces enable the step.
    QVERIFY(!state.canRunResetStep()); // spaces only

    state.resetBack();
    QCOMPARE(state.resetStep(), 1);
    QCOMPARE(state.resetCode(), sample::otp());
    QCOMPARE(state.resetTicket(), firstTicket);

    // Confirming again needs a fresh code (the first was used) and replaces the ticket.
    QVERIFY(runDown(clock, state));
    // resend() sends nothing while seconds are left, hence the countdown run to zero first. The
    // code field isn't set again: the test service accepts the same sample code once it has been
    // sent anew.
    QCoro::waitFor(state.resend());
    QCoro::waitFor(state.runResetStepTask());
    QCOMPARE(state.resetStep(), 2);
    QVERIFY(state.resetTicket() != firstTicket);
    // Neither going back nor confirming again touches the new password; only entering the form
    // afresh empties it.
    QCOMPARE(state.newPassword(), "   ");

    state.resetBack();
    state.resetBack();
    QCOMPARE(state.resetStep(), 0);
    // At step 0 there is no earlier step, so this back leaves for the password form.
    state.resetBack();
    QCOMPARE(state.mode(), Mode::Login);
    // Entering again starts afresh; the identifier stays.
    state.changeForm(Mode::ForgotPassword);
    QCOMPARE(state.resetStep(), 0);
    QVERIFY(state.resetTicket().isEmpty());
    QVERIFY(state.resetCode().isEmpty());
    QVERIFY(state.newPassword().isEmpty());
    QCOMPARE(state.loginIdentifier(), "sara");
}

void CodeFormsTest::ticketsAreUsedOnce()
{
    AppRig rig;
    CinematicAuthState state;
    // The hand-over does nothing, so the form stays at its last step after a success and the same
    // ticket can be sent a second time.
    state.setHandOver([] {});
    state.showForm();

    // A registration ticket signs up once; sending it again is refused.
    QVERIFY(reachRegistration(state));
    state.setDisplayName("نیما");
    state.setUsername("nima_once");
    state.setRegisterPassword("Nima-1234");
    QCoro::waitFor(state.runCodeStep(std::nullopt));
    QVERIFY(!ToastUtils::instance().isError());
    // A new username makes sure that the refusal is about the used ticket and not about a name
    // that is already taken.
    state.setUsername("nima_twice");
    QCoro::waitFor(state.runCodeStep(std::nullopt));
    QCOMPARE(shownToast(), "مهلت ثبت‌نام به پایان رسیده است. دوباره کد دریافت کنید.");
    QVERIFY(ToastUtils::instance().isError());

    // So does a reset ticket.
    state.setLoginIdentifier("sara");
    state.changeForm(Mode::ForgotPassword);
    QCoro::waitFor(state.runResetStepTask());
    state.setResetCode(sample::otp());
    QCoro::waitFor(state.runResetStepTask());
    state.setNewPassword("Sara-4321");
    QCoro::waitFor(state.runResetStepTask());
    QCOMPARE(shownToast(), "رمز عبور شما تغییر کرد.");
    // Nothing has changed since the successful reset: same step, same password, same ticket. Only
    // the ticket's earlier use can cause the refusal.
    QCoro::waitFor(state.runResetStepTask());
    QCOMPARE(shownToast(), "مهلت تغییر رمز عبور به پایان رسیده است.");
    QVERIFY(ToastUtils::instance().isError());
}

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included after it.
QTEST_MAIN(CodeFormsTest)
#include "tst_account_code_forms.moc"
