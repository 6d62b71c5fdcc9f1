/*
 * Takes the splash screen from the start-up checks to the hand-over to the next screen. A run of
 * initializeApp() either ends on an update card or a notice, or goes on to the sign-in check,
 * waits for the logo and emits proceed(). The installer download is a separate coroutine that
 * reads the update map stored by the checks. Both member coroutines test a guard on the object
 * after each await, because the splash may be destroyed while they are suspended.
 */
#include "features/splash/splash_state.h"
#include "support/this_guard.h"

#include "core/lv/lv.h"
#include "features/auth/auth_provider.h"
#include "services/update_installer.h"
#include "support/fire_and_forget.h"
#include "telemetry/app_telemetry.h"

#include <QCoroSignal>

namespace lv {

namespace {

// The sign-in state holder decides from the core session and loads the user.
[[nodiscard]] QCoro::Task<bool> sessionSignedIn()
{
    // Without a started core the answer is false, which leads to the sign-in screen.
    if (!Lv::isStarted())
        co_return false;
    AuthProvider &auth = AuthProvider::instance();
    co_await auth.checkAuthStatus();
    co_return auth.status() == AuthProvider::AuthStatus::Authenticated;
}

} // namespace

SplashState::SplashState(QObject *parent)
    : QObject(parent), m_cancel(std::make_shared<CancelToken>()), m_checks(StartupService::run),
      m_signInCheck(sessionSignedIn)
{
}

SplashState::~SplashState()
{
    // Leaving the splash ends the installer download; a cancelled one shows nothing.
    m_cancel->cancel();
}

void SplashState::start()
{
    if (m_started)
        return;
    m_started = true;
    fireAndForget(initializeApp(false), QStringLiteral("Start-up checks"));
}

void SplashState::retry()
{
    // Both cards go before the checks run again, so an old result is not shown while the new one
    // is pending.
    m_notice.reset();
    m_updateShown = false;
    notify();
    fireAndForget(initializeApp(true), QStringLiteral("Start-up checks"));
}

void SplashState::logoFinished()
{
    // logoDone is emitted once at most. The flag records it for a run of the checks that reaches
    // its wait later.
    if (m_logoFinished)
        return;
    m_logoFinished = true;
    qCDebug(lvStartup).noquote() << "logo finished";
    Q_EMIT logoDone();
}

QString SplashState::updateMessage() const
{
    // The fallback covers a missing or null entry; an empty string is returned as it is.
    const QVariant message = m_updateInfo.value(QStringLiteral("update_message"));
    if (message.isValid() && !message.isNull())
        return message.toString();
    return QStringLiteral("برای ادامه باید برنامه را بروزرسانی کنید.");
}

QString SplashState::progressText() const
{
    // A fraction of 0.4567 reads as 45.7.
    return QString::number(m_progress * 100.0, 'f', 1) + QStringLiteral("% دانلود شده");
}

QCoro::Task<> SplashState::initializeApp(bool retry)
{
    const auto self = guardThis(this);
    const StartupResult result = co_await m_checks(retry);
    if (!self)
        co_return;

    // Only the ready case leaves the switch; the others end the run without proceed().
    switch (result.kind) {
    case StartupResult::Kind::updateRequired: {
        m_currentVersion = Lv::isStarted() ? Lv::services().device().appVersion : QString();
        const QVariant latest = result.updateInfo.value(QStringLiteral("latest_version"));
        m_latestVersion = latest.isValid() && !latest.isNull() ? latest.toString() : QString();
        m_updateInfo = result.updateInfo;
        m_updateShown = true;
        notify();
        co_return;
    }
    case StartupResult::Kind::maintenance:
        m_notice = Notice{0xEBDE, QStringLiteral("در حال به‌روزرسانی سرویس"), result.text, true};
        notify();
        co_return;
    case StartupResult::Kind::failed:
        m_notice = Notice{0xEC84, QStringLiteral("اتصال برقرار نیست"), result.text, true};
        notify();
        co_return;
    case StartupResult::Kind::ready:
        break;
    }

    const bool signedIn = co_await m_signInCheck();
    if (!self)
        co_return;
    // What the hand-over would take without waiting for the logo.
    qCDebug(lvStartup).noquote() << "checks done";
    // Waiting after the logo has finished would never end, as the signal does not come again.
    if (!m_logoFinished)
        co_await qCoro(this, &SplashState::logoDone);
    if (!self)
        co_return;
    const RootNavigator::Screen next = signedIn ? RootNavigator::Screen::MainShell : RootNavigator::Screen::CinematicAuthScreen;
    qCDebug(lvStartup).noquote() << "hand-over to" << QVariant::fromValue(next).toString();
    AppTelemetry::startupFinished();
    Q_EMIT proceed(next);
}

void SplashState::startDownloadAndInstall()
{
    // A QCoro task runs at once up to its first suspension, so the flag is already set when a
    // second call arrives.
    if (m_downloading)
        return;
    fireAndForget(downloadAndInstall(), QStringLiteral("Installer download"));
}

QCoro::Task<> SplashState::downloadAndInstall()
{
    const auto self = guardThis(this);
    m_downloading = true;
    m_progress = 0;
    notify();
    std::optional<QString> url;
    // A missing or non-string link leaves the url unset instead of converting it to text.
    const QVariant link = m_updateInfo.value(QStringLiteral("download_url"));
    if (link.typeId() == QMetaType::QString)
        url = link.toString();
    // Arguments built before the await: GCC 12 destroys temporaries of a
    // co_await expression twice.
    std::function<void(double)> onProgress = [self](double fraction) {
        if (self) {
            self->m_progress = fraction;
            self->notify();
        }
    };
    // The coroutine's own share keeps the token alive after the destructor has cancelled it.
    std::shared_ptr<CancelToken> cancel = m_cancel;
    const std::optional<QString> error =
        co_await UpdateInstaller::install(std::move(url), std::move(onProgress), std::move(cancel));
    if (!self)
        co_return;
    // Cleared before installerError, so a handler of that signal can start the download again.
    m_downloading = false;
    notify();
    if (error)
        Q_EMIT installerError(*error);
}

} // namespace lv
