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

#include <mpv/client.h>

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

} // namespace

CinematicAuthState::CinematicAuthState(QObject *parent)
    : QObject(parent), m_auth(&AuthProvider::instance()), m_clock(&Clock::system()), m_picker(pickSessionToReplace)
{
    connect(m_auth.data(), &AuthProvider::changed, this, [this] {
        if (!m_disposed)
            notify();
    });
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
        return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    }
}

CinematicAuthState::KeyAction CinematicAuthState::routeKey(int key, bool focusOnScreen, bool formShown)
{
    if (!focusOnScreen)
        return key == Qt::Key_Escape ? KeyAction::FocusScreen : KeyAction::NotHandled;
    if (key == Qt::Key_M)
        return KeyAction::ToggleMute;
    if (formShown)
        return key == Qt::Key_Escape || key == Qt::Key_Space ? KeyAction::CloseForm : KeyAction::NotHandled;
    return isIgnoredKey(key) ? KeyAction::NotHandled : KeyAction::OpenForm;
}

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
    }
    return false;
}

bool CinematicAuthState::busy() const
{
    return m_auth && m_auth->isLoading();
}

void CinematicAuthState::setLoginIdentifier(const QString &text)
{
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
    if (!m_player && !m_disposed) {
        m_player = new MediaKitEngine(MediaKitEngineOptions::standard(), this);
        if (const MpvHandle handle = m_player->videoController()->handle())
            mpv_set_property_string(handle.get(), "loop-file", "inf");
    }
    return m_player;
}

QUrl CinematicAuthState::introVideo() const
{
    const QString file = introVideoFile();
    return file.isEmpty() ? QUrl() : QUrl::fromLocalFile(file);
}

void CinematicAuthState::toggleMute()
{
    m_muted = !m_muted;
    notify();
}

void CinematicAuthState::showForm()
{
    m_formShown = true;
    m_mode = AuthMode::Login;
    notify();
    Q_EMIT focusScreenRequested();
}

void CinematicAuthState::closeForm()
{
    Q_EMIT focusScreenRequested();
    cancelEasyLoginTimers();
    m_formShown = false;
    notify();
}

void CinematicAuthState::changeForm(AuthMode mode)
{
    cancelEasyLoginTimers();
    m_mode = mode;
    notify();
}

void CinematicAuthState::toggleObscured(const QString &which)
{
    if (which == QLatin1String("login"))
        m_loginObscured = !m_loginObscured;
    notify();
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
}

AuthProvider &CinematicAuthState::auth() const
{
    return *m_auth;
}

void CinematicAuthState::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    ++m_resendGeneration;
    cancelEasyLoginTimers();
    if (m_player)
        fireAndForget(m_player->dispose(), QStringLiteral("Intro video: dispose"));
}

} // namespace lv
