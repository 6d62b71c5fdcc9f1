/*
 * Drives the sign-in screen: it turns keys, field edits and button presses into the state the view
 * shows, and leaves the service calls to AuthProvider. The plain entry points start coroutines
 * with fireAndForget, and these check a guard and shown() after a wait before they touch the
 * screen's state. A sign-in that succeeds ends in handOver(). A failure becomes a toast or, for a
 * device limit in the login and code flows, a choice of session followed by a retry. The code and
 * reset flows share one resend countdown, in which a newer run replaces an older one.
 */
#include "cinematic_auth_state.h"

#include "auth_provider.h"
#include "device_limit_dialog.h"
#include "intro_video.h"

#include "media_kit_engine.h"
#include "services/root_navigator.h"
#include "support/clock.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"
#include "utils/toast_utils.h"

#include <QUrl>

namespace lv {

namespace {

bool filled(const QString &text)
{
    return !text.trimmed().isEmpty();
}

void errorToast(const QString &text)
{
    ToastUtils::instance().show(nullptr, text, ToastOptions{{}, true, {}});
}

void successToast(const QString &text)
{
    ToastUtils::instance().show(nullptr, text, ToastOptions{{}, false, {}});
}

} // namespace

CinematicAuthState::CinematicAuthState(QObject *parent)
    : QObject(parent), m_auth(&AuthProvider::instance()), m_clock(&Clock::system()), m_picker(pickSessionToReplace)
{
    // busy() and the checks built on it read the provider's isLoading, so a provider change must
    // be passed on for the view to follow. After dispose() these changes are dropped.
    connect(m_auth.data(), &AuthProvider::changed, this, [this] {
        if (!m_disposed)
            notify();
    });
    EasyLoginTicketState::Screen screen;
    screen.shown = [this] { return shown(); };
    // Both conditions matter: closeForm() leaves m_mode as it is, so the mode alone would still
    // say EasyLogin behind a closed form.
    screen.formVisible = [this] { return m_formShown && m_mode == AuthMode::EasyLogin; };
    screen.handOver = [this] { handOver(); };
    m_easyLogin = new EasyLoginTicketState(*m_auth, std::move(screen), this);
}

CinematicAuthState::~CinematicAuthState()
{
    dispose();
}

bool CinematicAuthState::isIgnoredKey(int key)
{
    // Qt gives one code for each pair of left and right modifiers.
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_VolumeUp:
    case Qt::Key_VolumeDown:
    case Qt::Key_VolumeMute:
    case Qt::Key_MediaTogglePlayPause:
    case Qt::Key_MediaNext:
    case Qt::Key_MediaPrevious:
    case Qt::Key_MediaStop:
    case Qt::Key_MediaPlay:
    case Qt::Key_MediaPause:
    case Qt::Key_MonBrightnessUp:
    case Qt::Key_MonBrightnessDown:
    case Qt::Key_Print:
    case Qt::Key_Pause:
    case Qt::Key_Insert:
        return true;
    default:
        // Relies on Qt numbering F1 to F12 consecutively. F13 falls outside and so counts as an
        // ordinary key that opens the form.
        return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    }
}

// Decides without acting, and the order of the tests sets the meaning of a key. With the focus in
// a field and the form open, a first Escape gives FocusScreen and a second, now with the focus on
// the screen, gives CloseForm.
CinematicAuthState::KeyAction CinematicAuthState::routeKey(int key, bool focusOnScreen, bool formShown)
{
    // While a control has the focus, M, Space and the rest are left to it, or typing would mute
    // the video or close the form.
    if (!focusOnScreen)
        return key == Qt::Key_Escape ? KeyAction::FocusScreen : KeyAction::NotHandled;
    // Tested before formShown, so M toggles the sound with the form open or closed and does not
    // open it.
    if (key == Qt::Key_M)
        return KeyAction::ToggleMute;
    if (formShown) {
        if (key == Qt::Key_Escape || key == Qt::Key_Space)
            return KeyAction::CloseForm;
        // The screen is no control: left to the window, the activation keys
        // would come back as the Space that closes the form.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select)
            return KeyAction::Consume;
        // Straight into the form: the window's arrows would pass over the
        // panel while it still slides in, onto the title bar.
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
            return KeyAction::FocusForm;
        return KeyAction::NotHandled;
    }
    // With the form closed, Escape and Space open it too, as they are not on the ignored list.
    return isIgnoredKey(key) ? KeyAction::NotHandled : KeyAction::OpenForm;
}

// True means the key was used up here and must not travel on; Consume does just that and has no
// other effect.
bool CinematicAuthState::handleKey(int key, bool focusOnScreen)
{
    switch (routeKey(key, focusOnScreen, m_formShown)) {
    case KeyAction::NotHandled:
        return false;
    case KeyAction::FocusScreen:
        Q_EMIT focusScreenRequested();
        return true;
    case KeyAction::ToggleMute:
        toggleMute();
        return true;
    case KeyAction::CloseForm:
        closeForm();
        return true;
    case KeyAction::OpenForm:
        showForm();
        return true;
    case KeyAction::FocusForm:
        Q_EMIT focusFormRequested();
        return true;
    case KeyAction::Consume:
        return true;
    }
    return false;
}

bool CinematicAuthState::busy() const
{
    return m_auth && m_auth->isLoading();
}

void CinematicAuthState::setLoginIdentifier(const QString &text)
{
    // Unchanged text ends here, so a view that writes back what it just read causes no further
    // notify.
    if (text == m_loginIdentifier)
        return;
    m_loginIdentifier = text;
    notify();
}

void CinematicAuthState::setLoginPassword(const QString &text)
{
    if (text == m_loginPassword)
        return;
    m_loginPassword = text;
    notify();
}

bool CinematicAuthState::canSignIn() const
{
    return !busy() && filled(m_loginIdentifier) && filled(m_loginPassword);
}

QString CinematicAuthState::resendText() const
{
    if (m_resendSecondsLeft <= 0)
        return QStringLiteral("ارسال دوباره کد");
    return QStringLiteral("ارسال دوباره کد تا ") + QString::number(m_resendSecondsLeft) + QStringLiteral(" ثانیه");
}

MediaKitEngine *CinematicAuthState::player()
{
    // Made on first use. After dispose() no new engine is created, so callers must expect null.
    if (!m_player && !m_disposed) {
        m_player = new MediaKitEngine(MediaKitEngineOptions::standard(), this);
        m_player->setPlayerProperty("loop-file", "inf");
    }
    return m_player;
}

void CinematicAuthState::playIntro()
{
    const QString file = introVideoFile();
    if (file.isEmpty() || !player())
        return;
    fireAndForget(m_player->openLocalFile(file), QStringLiteral("Intro video: open"));
}

void CinematicAuthState::toggleMute()
{
    m_muted = !m_muted;
    notify();
}

void CinematicAuthState::showForm()
{
    m_formShown = true;
    // The form opens on Login whatever mode it was closed in; the steps and texts of the other
    // modes stay until changeForm() resets them.
    m_mode = AuthMode::Login;
    notify();
    Q_EMIT focusScreenRequested();
}

void CinematicAuthState::closeForm()
{
    // The focus goes back to the screen while the form is still shown, before the notify that
    // hides it, so it is not left in a field that disappears.
    Q_EMIT focusScreenRequested();
    cancelEasyLoginTimers();
    m_formShown = false;
    notify();
}

void CinematicAuthState::changeForm(AuthMode mode)
{
    // Cancelled before the mode changes, so leaving EasyLogin stops its timers and entering it
    // again starts from none.
    cancelEasyLoginTimers();
    m_mode = mode;
    switch (mode) {
    case AuthMode::ForgotPassword:
        m_resetStep = 0;
        // The identifier stays, since the reset shares m_loginIdentifier with the login form and
        // it need not be typed twice.
        m_resetTicket.clear();
        m_resetCode.clear();
        m_newPassword.clear();
        break;
    case AuthMode::Code:
        // The identifier and the registration fields keep their text.
        m_codeStep = 0;
        m_registration.reset();
        m_code.clear();
        break;
    case AuthMode::EasyLogin:
        notify();
        Q_EMIT focusFormRequested();
        // Comes after m_mode is set and announced, because formVisible reads m_mode and must
        // already say EasyLogin when enter() runs.
        m_easyLogin->enter();
        return;
    case AuthMode::Login:
        break;
    }
    notify();
    Q_EMIT focusFormRequested();
}

void CinematicAuthState::toggleObscured(const QString &which)
{
    if (which == QLatin1String("login"))
        m_loginObscured = !m_loginObscured;
    else if (which == QLatin1String("register"))
        m_registerObscured = !m_registerObscured;
    else if (which == QLatin1String("reset"))
        m_resetObscured = !m_resetObscured;
    notify();
}

void CinematicAuthState::setField(QString &field, const QString &text)
{
    if (text == field)
        return;
    field = text;
    notify();
}

void CinematicAuthState::setGender(const QString &gender)
{
    if (gender != QLatin1String("male") && gender != QLatin1String("female"))
        return;
    setField(m_gender, gender);
}

QString CinematicAuthState::codeHint() const
{
    switch (m_codeStep) {
    case 0:
        return QStringLiteral("شماره موبایل یا ایمیل خود را وارد کنید؛ اگر حساب نداشته باشید ساخته می‌شود.");
    case 1:
        return QStringLiteral("کد ارسال‌شده به ") + m_codeIdentifier.trimmed() + QStringLiteral(" را وارد کنید.");
    default:
        return QStringLiteral("آخرین قدم: اطلاعات حساب جدید را وارد کنید.");
    }
}

bool CinematicAuthState::canRunCodeStep() const
{
    if (busy())
        return false;
    switch (m_codeStep) {
    case 0:
        return filled(m_codeIdentifier);
    case 1:
        return filled(m_code);
    default:
        // Spaces count in the password: it is sent as typed.
        return filled(m_displayName) && filled(m_username) && !m_registerPassword.isEmpty();
    }
}

bool CinematicAuthState::canRunResetStep() const
{
    if (busy())
        return false;
    switch (m_resetStep) {
    case 0:
        return filled(m_loginIdentifier);
    case 1:
        return filled(m_resetCode);
    default:
        // Unlike the registration password, one of spaces alone is refused here.
        return filled(m_newPassword);
    }
}

void CinematicAuthState::runCodeStep()
{
    fireAndForget(runCodeStep(std::nullopt), QStringLiteral("Code sign-in"));
}

void CinematicAuthState::codeBack()
{
    // Step 0 leaves for Login; steps 1 and 2 both return to 0, unlike resetBack(), which goes 2,
    // 1, 0 one step at a time.
    if (m_codeStep == 0) {
        changeForm(AuthMode::Login);
        return;
    }
    // Nothing is cleared; the resend countdown runs on.
    m_codeStep = 0;
    notify();
}

void CinematicAuthState::runResetStep()
{
    fireAndForget(runResetStepTask(), QStringLiteral("Password reset"));
}

void CinematicAuthState::resetBack()
{
    if (m_resetStep == 0) {
        changeForm(AuthMode::Login);
        return;
    }
    --m_resetStep;
    notify();
}

void CinematicAuthState::resendCode()
{
    fireAndForget(resend(), QStringLiteral("Resend code"));
}

QCoro::Task<std::optional<AuthError>> CinematicAuthState::sendCode()
{
    return codeSent(auth().sendCode(m_codeIdentifier));
}

QCoro::Task<std::optional<AuthError>> CinematicAuthState::requestReset()
{
    return codeSent(auth().requestPasswordReset(m_loginIdentifier));
}

// Empty means either that the code was sent or that the screen has gone, so a caller must check
// its guard and shown() before taking it for success. The countdown is started here, so first
// sends and resends of both flows get it alike.
QCoro::Task<std::optional<AuthError>> CinematicAuthState::codeSent(QCoro::Task<AuthOutcome<OtpSent>> sending)
{
    const auto self = guardThis(this);
    const AuthOutcome<OtpSent> outcome = co_await std::move(sending);
    if (!self || !shown())
        co_return std::nullopt;
    if (const AuthError *error = outcome.error())
        co_return *error;
    successToast(outcome.value()->message);
    startResendCountdown(outcome.value()->resendAfterSeconds);
    co_return std::nullopt;
}

QCoro::Task<> CinematicAuthState::runCodeStep(std::optional<qint64> replaceSessionId)
{
    const int step = m_codeStep;
    // Tested again here because the plain entry and a retry do not go through canRunCodeStep().
    if (step == 0 && !filled(m_codeIdentifier))
        co_return;
    if (step == 1 && !filled(m_code))
        co_return;
    if (step == 2 && (!filled(m_displayName) || !filled(m_username) || m_registerPassword.isEmpty()))
        co_return;
    const auto self = guardThis(this);
    std::optional<AuthError> error;
    if (step == 0) {
        error = co_await sendCode();
        if (!self || !shown())
            co_return;
        if (!error) {
            m_codeStep = 1;
            notify();
        }
    } else if (step == 1) {
        const AuthOutcome<std::optional<RegistrationRequired>> outcome =
            co_await auth().verifyCode(m_codeIdentifier, m_code, replaceSessionId);
        if (!self || !shown())
            co_return;
        // value() is null on failure. On success an empty optional means signed in, while a filled
        // one holds the registration that step 2 needs.
        if (const auto *answer = outcome.value()) {
            if (!answer->has_value()) {
                handOver();
                co_return;
            }
            m_registration = **answer;
            m_codeStep = 2;
            notify();
        } else {
            error = *outcome.error();
        }
    } else {
        if (!m_registration)
            co_return;
        const AuthOutcome<AuthDone> outcome = co_await auth().registerAccount(m_displayName, m_gender,
                                                                              m_registerPassword, *m_registration,
                                                                              m_username);
        if (!self || !shown())
            co_return;
        if (outcome.ok()) {
            handOver();
            co_return;
        }
        error = *outcome.error();
    }
    if (!error)
        co_return;
    // A retry reads m_codeStep afresh. After a device limit in step 1 it is still 1 unless the
    // user stepped back, so the code is verified again, now with the session to replace.
    // handleError() calls this after its own guard check, which the captured this depends on.
    Retry retry = [this](qint64 sessionId) { return runCodeStep(sessionId); };
    co_await handleError(*error, std::move(retry));
}

// A failed step shows its text and leaves m_resetStep unchanged, so the same step can be tried
// again with the input intact.
QCoro::Task<> CinematicAuthState::runResetStepTask()
{
    const auto self = guardThis(this);
    switch (m_resetStep) {
    case 0: {
        if (!filled(m_loginIdentifier))
            co_return;
        const std::optional<AuthError> error = co_await requestReset();
        if (!self || !shown())
            co_return;
        if (error) {
            errorToast(error->text());
            co_return;
        }
        m_resetStep = 1;
        notify();
        co_return;
    }
    case 1: {
        if (!filled(m_resetCode))
            co_return;
        const AuthOutcome<QString> outcome = co_await auth().verifyResetCode(m_loginIdentifier, m_resetCode);
        if (!self || !shown())
            co_return;
        if (const AuthError *error = outcome.error()) {
            errorToast(error->text());
            co_return;
        }
        m_resetTicket = *outcome.value();
        m_resetStep = 2;
        notify();
        co_return;
    }
    default: {
        if (!filled(m_newPassword))
            co_return;
        // No device-limit choice here: such a refusal is shown like any other.
        const AuthOutcome<PasswordResetDone> outcome = co_await auth().setNewPassword(m_resetTicket, m_newPassword);
        if (!self || !shown())
            co_return;
        if (const AuthError *error = outcome.error()) {
            errorToast(error->text());
            co_return;
        }
        const PasswordResetDone &done = *outcome.value();
        if (!done.message.isEmpty())
            successToast(done.message);
        // With auth the provider has already run signedIn(), so the screen can hand over. Without
        // it the user must still sign in, and the login form holds the identifier used for the
        // reset.
        if (done.auth)
            handOver();
        else
            changeForm(AuthMode::Login);
        co_return;
    }
    }
}

QCoro::Task<> CinematicAuthState::resend()
{
    if (m_resendSecondsLeft > 0)
        co_return;
    const auto self = guardThis(this);
    std::optional<AuthError> error;
    // Both senders start the next countdown themselves on success, so just the error is left to
    // show here.
    if (m_mode == AuthMode::Code)
        error = co_await sendCode();
    else
        error = co_await requestReset();
    if (self && shown() && error)
        errorToast(error->text());
}

void CinematicAuthState::signIn()
{
    fireAndForget(runSignIn(std::nullopt), QStringLiteral("Sign-in"));
}

QCoro::Task<> CinematicAuthState::runSignIn(std::optional<qint64> replaceSessionId)
{
    if (!filled(m_loginIdentifier) || !filled(m_loginPassword))
        co_return;
    const auto self = guardThis(this);
    const AuthOutcome<AuthDone> outcome = co_await auth().login(m_loginIdentifier, m_loginPassword, replaceSessionId);
    if (!self || !shown())
        co_return;
    if (outcome.ok()) {
        handOver();
        co_return;
    }
    Retry retry = [this](qint64 sessionId) { return runSignIn(sessionId); };
    co_await handleError(*outcome.error(), std::move(retry));
}

// Both parameters are taken by value and live in this coroutine's frame: limit refers into error,
// and it and retry must last while the picker is open.
QCoro::Task<> CinematicAuthState::handleError(AuthError error, Retry retry)
{
    if (!shown())
        co_return;
    if (const std::optional<SessionLimit> &limit = error.sessionLimit()) {
        const auto self = guardThis(this);
        const std::optional<qint64> chosen = co_await m_picker(*limit);
        if (!self || !shown() || !chosen)
            co_return; // cancelled: the form keeps its input
        co_await retry(*chosen);
        co_return;
    }
    errorToast(error.text());
}

void CinematicAuthState::startResendCountdown(qint64 seconds)
{
    // Makes a loop that is still sleeping stale: one started with generation 1 wakes, finds 2 and
    // stops, so two loops do not count the same number down twice as fast.
    ++m_resendGeneration;
    m_resendSecondsLeft = int(qMax<qint64>(0, seconds));
    notify();
    if (m_resendSecondsLeft > 0)
        fireAndForget(runResendCountdown(m_resendGeneration), QStringLiteral("Resend countdown"));
}

QCoro::Task<> CinematicAuthState::runResendCountdown(quint64 generation)
{
    const auto self = guardThis(this);
    Clock *clock = m_clock;
    while (true) {
        co_await clock->sleep(1000);
        if (!self || !shown() || generation != m_resendGeneration)
            co_return;
        // From 3 the loop sleeps three times, giving 2, 1 and 0, and ends with the last.
        if (m_resendSecondsLeft <= 1) {
            m_resendSecondsLeft = 0;
            notify();
            co_return;
        }
        --m_resendSecondsLeft;
        notify();
    }
}

void CinematicAuthState::handOver()
{
    // Stopped on both paths below, so easy login does not go on after the screen has handed over.
    cancelEasyLoginTimers();
    if (m_handOver) {
        m_handOver();
        return;
    }
    // Always the root stack: pushed from the watchlist's guest view inside the
    // shell, replacing only that route would put a second shell inside the first.
    RootNavigator::instance().replaceAll(RootNavigator::Screen::MainShell, 1000);
}

void CinematicAuthState::cancelEasyLoginTimers()
{
    if (m_easyLogin)
        m_easyLogin->cancelTimers();
}

AuthProvider &CinematicAuthState::auth() const
{
    return *m_auth;
}

void CinematicAuthState::dispose()
{
    if (m_disposed)
        return;
    // Set before the teardown, so that player() makes no new engine and provider changes are
    // dropped from here on.
    m_disposed = true;
    // Ends a sleeping countdown at its next wake, as its generation no longer matches.
    ++m_resendGeneration;
    cancelEasyLoginTimers();
    if (m_player)
        fireAndForget(m_player->dispose(), QStringLiteral("Intro video: dispose"));
}

} // namespace lv
