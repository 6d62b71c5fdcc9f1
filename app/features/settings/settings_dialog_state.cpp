/*
 * Drives the settings dialog: it relays the visual switches to the shared settings service and
 * runs three jobs as coroutines, an update check, a download with installation and a cache
 * clearing. Each job has a plain starter that refuses to run twice at once, and a coroutine that
 * raises its busy flag, notifies, awaits and then lowers the flag. A successful check stores the
 * server's answer, from which the later download takes its link. After an await the object may be
 * gone or disposed, so a coroutine tests both before it touches a member again.
 */
#include "features/settings/settings_dialog_state.h"
#include "support/this_guard.h"

#include "core/lv/lv.h"
#include "models/server_config.h"
#include "services/app_settings_service.h"
#include "services/startup_service.h"
#include "services/update_installer.h"
#include "support/fire_and_forget.h"
#include "utils/image_cache.h"
#include "utils/image_disk_cache.h"
#include "utils/toast_utils.h"

#include <QCoroTimer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStandardPaths>

#include <chrono>

namespace lv {

namespace {

const QString kSettingsNoConnection = QStringLiteral("اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید.");
const QString kServerError = QStringLiteral("خطا در ارتباط با سرور");
const QString kUpToDate = QStringLiteral("شما از آخرین نسخه استفاده می‌کنید");
const QString kDownloading = QStringLiteral("در حال دانلود...");
const QString kCleared = QStringLiteral("حافظه کش رم و دیسک با موفقیت پاکسازی شد");
const QString kClearFailed = QStringLiteral("خطا در پاکسازی کش");
const QString kDiskFailed = QStringLiteral("خطا در پاکسازی هارد دیسک: ");

// A missing key and a null value both give an empty string, so the getters built on this need no
// case for "no check has been made yet".
QString textOf(const QVariantMap &map, const char *key)
{
    const QVariant value = map.value(QLatin1String(key));
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

[[nodiscard]] QCoro::Task<std::optional<QString>> installUpdate(std::optional<QString> url, std::function<void(double)> onProgress)
{
    // No cancellation: closing the dialog leaves the download running.
    return UpdateInstaller::install(std::move(url), std::move(onProgress), nullptr);
}

} // namespace

AppCacheFolders AppCacheFolders::system()
{
    // Filled by position: the order must stay that of the struct's members, temp, imageCache,
    // downloads, since three strings in a wrong order would still compile.
    return {QStandardPaths::writableLocation(QStandardPaths::TempLocation), ImageCache::diskFolder(),
            InstallerPlatform::system().downloadFolder()};
}

SettingsDialogState::SettingsDialogState(QObject *parent) : QObject(parent), m_installer(installUpdate)
{
    // The setters below emit nothing themselves; this relay is what makes the two switches read
    // their values again.
    connect(&AppSettingsService::instance(), &AppSettingsService::changed, this, &SettingsDialogState::changed);
    // Known only once the dialog is up, as when it had to be asked for.
    QMetaObject::invokeMethod(this, &SettingsDialogState::loadVersion, Qt::QueuedConnection);
}

SettingsDialogState::~SettingsDialogState() = default;

void SettingsDialogState::dispose()
{
    m_disposed = true;
}

void SettingsDialogState::loadVersion()
{
    // The call was queued, so dispose() may have come first; the version then stays at its initial
    // "...".
    if (!live())
        return;
    // The version the device identity reports; the build's own before the core runs.
    m_currentVersion = Lv::isStarted() ? Lv::services().device().appVersion : QStringLiteral(LV_APP_VERSION);
    notify();
}

QString SettingsDialogState::latestVersion() const
{
    return textOf(m_updateInfo, "latest_version");
}

QString SettingsDialogState::updateMessage() const
{
    return textOf(m_updateInfo, "update_message");
}

bool SettingsDialogState::blurSwitchOn() const
{
    // Low performance mode overrides blur: with both settings on, the switch shows off. Only the
    // shown value is combined here, neither setting is written.
    const AppSettingsService &settings = AppSettingsService::instance();
    return settings.enableBlur() && !settings.lowPerformanceMode();
}

bool SettingsDialogState::lowPerformanceSwitchOn() const
{
    return AppSettingsService::instance().lowPerformanceMode();
}

void SettingsDialogState::setEnableBlur(bool value)
{
    if (live())
        AppSettingsService::instance().setEnableBlur(value);
}

void SettingsDialogState::setLowPerformanceMode(bool value)
{
    if (live())
        AppSettingsService::instance().setLowPerformanceMode(value);
}

void SettingsDialogState::checkForUpdate()
{
    if (!live() || m_checking)
        return;
    // A QCoro task runs at once up to its first suspension, so m_checking is already true when
    // this returns and a second click is turned away above.
    fireAndForget(runCheck(), QStringLiteral("settings: update check"));
}

QCoro::Task<> SettingsDialogState::runCheck()
{
    const auto self = guardThis(this);
    m_checking = true;
    notify();
    const std::optional<QVariantMap> info = co_await StartupService::fetchUpdateInfo();
    // The guard must be tested first, since live() reads a member of an object that may no longer
    // exist.
    if (!self || !live())
        co_return;

    if (!info) {
        ToastUtils::instance().showError(kSettingsNoConnection);
    } else {
        const QVariant latest = info->value(QStringLiteral("latest_version"));
        // Only a value of another type, such as the number 2, counts as a server error. A missing
        // or null version passes on to the default below.
        if (latest.isValid() && !latest.isNull() && latest.typeId() != QMetaType::QString) {
            ToastUtils::instance().showError(kServerError);
        } else {
            // A missing version counts as 1.0.0, so with 1.2.0 running the comparison is negative
            // and the dialog reports that it is up to date.
            const QString latestText = latest.isNull() ? QStringLiteral("1.0.0") : latest.toString();
            // The configuration's own comparison: "+" and "-" end a part there, so a
            // version such as 1.2.3+45 is not read as 1.2.0.
            if (UpdateInfo::compareVersions(latestText, m_currentVersion) <= 0) {
                ToastUtils::instance().showSuccess(kUpToDate);
            } else {
                m_updateAvailable = true;
                // The whole map is kept, not just the version: updateMessage() and the download
                // link are read from it later.
                m_updateInfo = *info;
            }
        }
    }
    // Reached after failures too, so the check can be repeated. The early return above skips it,
    // as a disposed dialog starts no more checks.
    m_checking = false;
    notify();
}

void SettingsDialogState::startDownloadAndInstall()
{
    if (!live() || m_downloading)
        return;
    fireAndForget(runDownload(), QStringLiteral("settings: update installation"));
}

QCoro::Task<> SettingsDialogState::runDownload()
{
    const auto self = guardThis(this);
    m_downloading = true;
    // Clears what an earlier attempt left behind, so a retry does not start with the old bar.
    m_progress = 0;
    m_downloadStatus = kDownloading;
    notify();

    std::optional<QString> url;
    const QVariant link = m_updateInfo.value(QStringLiteral("download_url"));
    // A link that is missing or not a string leaves url empty. The installer is called all the
    // same, and any error it returns is shown like the others.
    if (link.typeId() == QMetaType::QString)
        url = link.toString();
    // Holds the guard instead of a bare this, because the download goes on after the dialog closes
    // and may still report progress then.
    std::function<void(double)> onProgress = [self](double fraction) {
        if (self && self->live()) {
            self->m_progress = fraction;
            self->notify();
        }
    };
    // GCC 12 destroys temporaries of a co_await expression twice: none there.
    QCoro::Task<std::optional<QString>> installing = m_installer(std::move(url), std::move(onProgress));
    const std::optional<QString> error = co_await std::move(installing);
    if (!self || !live())
        co_return;
    m_downloading = false;
    // No error means success and an empty status; otherwise the error text stays in the dialog as
    // well as in the toast.
    m_downloadStatus = error.value_or(QString());
    notify();
    if (error)
        ToastUtils::instance().showError(*error);
}

void SettingsDialogState::clearAppCache()
{
    if (!live() || m_clearing)
        return;
    fireAndForget(runClear(), QStringLiteral("settings: clearing the cache"));
}

std::optional<QString> SettingsDialogState::clearDiskCache(const AppCacheFolders &folders)
{
    QStringList unknown;
    const auto removeInstaller = [&unknown](const QString &folder, const char *name) {
        // An empty path must not reach QDir, which would take it as the current directory and
        // delete a file of that name there.
        if (folder.isEmpty())
            unknown << QLatin1String(name);
        else
            QFile::remove(QDir(folder).filePath(UpdateInstaller::kFileName));
    };
    removeInstaller(folders.downloads, "download folder");
    removeInstaller(folders.temp, "temporary folder");

    // Without a folder there is no disk cache either; runClear empties it otherwise.
    if (folders.imageCache.isEmpty())
        unknown << QStringLiteral("image cache folder");
    if (unknown.isEmpty())
        return std::nullopt;
    // With the download and image cache folders unknown this reads "no download folder, image
    // cache folder on this system".
    return QStringLiteral("no ") + unknown.join(QStringLiteral(", ")) + QStringLiteral(" on this system");
}

QCoro::Task<> SettingsDialogState::runClear()
{
    const auto self = guardThis(this);
    // Set before the first suspension, so it also blocks a second start from clearAppCache().
    m_clearing = true;
    notify();
    const AppCacheFolders folders = m_folders;
    const std::chrono::milliseconds wait(m_clearWaitMs);

    bool failed = false;
    try {
        ImageCache::clearMemory();
        // An unknown folder is only logged and does not set failed. The toast depends on the image
        // cache below and on exceptions.
        if (const std::optional<QString> error = clearDiskCache(folders))
            qDebug().noquote() << kDiskFailed + *error;
        // Success is shown only when the image cache really is empty.
        if (!folders.imageCache.isEmpty()) {
            if (const std::optional<QString> error = ImageDiskCache::clearFolder(folders.imageCache)) {
                qDebug().noquote() << kDiskFailed + *error;
                failed = true;
            }
        }
        // Suspends without blocking the event loop, so the busy state stays visible even when
        // clearing took no time. An exception above skips this pause.
        co_await QCoro::sleepFor(wait);
    } catch (const std::exception &e) {
        // Nothing here reports errors as exceptions but a lack of memory.
        qDebug().noquote() << "Clearing the cache failed:" << e.what();
        // Recorded in a flag so that both outcomes share the liveness test and the toast below.
        failed = true;
    }
    if (!self || !live())
        co_return;
    if (failed)
        ToastUtils::instance().showError(kClearFailed);
    else
        ToastUtils::instance().showSuccess(kCleared);
    m_clearing = false;
    notify();
}

} // namespace lv
