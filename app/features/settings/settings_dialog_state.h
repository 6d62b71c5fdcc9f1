#pragma once

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace lv {

// The folders in which the application keeps files of its own.
struct AppCacheFolders
{
    QString temp;       // the system's temporary folder (installers of older versions)
    QString imageCache; // the network image view's disk cache, emptied (ImageDiskCache::clearFolder)
    QString downloads;  // where the update installer is downloaded to

    static AppCacheFolders system();
};

// The settings dialog's state, from its opening to its closing: the visual
// switches, the version with the update check and installation, and clearing
// the caches. Work still under way when the dialog closes changes nothing.
class SettingsDialogState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString currentVersion READ currentVersion NOTIFY changed)
    Q_PROPERTY(bool checking READ checking NOTIFY changed)
    Q_PROPERTY(bool clearing READ clearing NOTIFY changed)
    Q_PROPERTY(bool updateAvailable READ updateAvailable NOTIFY changed)
    Q_PROPERTY(QVariantMap updateInfo READ updateInfo NOTIFY changed)
    Q_PROPERTY(QString latestVersion READ latestVersion NOTIFY changed)
    Q_PROPERTY(QString updateMessage READ updateMessage NOTIFY changed)
    Q_PROPERTY(bool downloading READ downloading NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString downloadStatus READ downloadStatus NOTIFY changed)
    Q_PROPERTY(bool blurSwitchOn READ blurSwitchOn NOTIFY changed)
    Q_PROPERTY(bool lowPerformanceSwitchOn READ lowPerformanceSwitchOn NOTIFY changed)

public:
    static constexpr int kClearWaitMs = 800;

    explicit SettingsDialogState(QObject *parent = nullptr);
    ~SettingsDialogState() override;

    Q_INVOKABLE void checkForUpdate();
    Q_INVOKABLE void startDownloadAndInstall();
    Q_INVOKABLE void clearAppCache();
    Q_INVOKABLE void setEnableBlur(bool value);
    Q_INVOKABLE void setLowPerformanceMode(bool value);
    // The dialog is closing: nothing changes from here on.
    Q_INVOKABLE void dispose();

    bool isDisposed() const { return m_disposed; }
    QString currentVersion() const { return m_currentVersion; }
    bool checking() const { return m_checking; }
    bool clearing() const { return m_clearing; }
    bool updateAvailable() const { return m_updateAvailable; }
    QVariantMap updateInfo() const { return m_updateInfo; }
    QString latestVersion() const;
    QString updateMessage() const;
    bool downloading() const { return m_downloading; }
    double progress() const { return m_progress; }
    QString downloadStatus() const { return m_downloadStatus; }
    bool blurSwitchOn() const;
    bool lowPerformanceSwitchOn() const;

    // The installation; tests replace UpdateInstaller::install.
    using Installer = std::function<QCoro::Task<std::optional<QString>>(std::optional<QString> url,
                                                                        std::function<void(double)> onProgress)>;
    void setInstaller(Installer installer) { m_installer = std::move(installer); }
    void setCacheFolders(AppCacheFolders folders) { m_folders = std::move(folders); }
    // The pause that keeps the clearing ring on screen (tests shorten it).
    void setClearWaitMs(int ms) { m_clearWaitMs = ms; }

    // Deletes the downloaded installers in the folders, nothing else; a single
    // entry that resists is left. The error when a folder is unknown. The image
    // cache is emptied apart, since its failure decides the toast.
    static std::optional<QString> clearDiskCache(const AppCacheFolders &folders);

Q_SIGNALS:
    void changed();

private:
    void loadVersion();
    [[nodiscard]] QCoro::Task<> runCheck();
    [[nodiscard]] QCoro::Task<> runDownload();
    [[nodiscard]] QCoro::Task<> runClear();
    bool live() const { return !m_disposed; }
    void notify() { Q_EMIT changed(); }

    QString m_currentVersion = QStringLiteral("...");
    bool m_checking = false;
    bool m_clearing = false;
    bool m_updateAvailable = false;
    QVariantMap m_updateInfo;
    bool m_downloading = false;
    double m_progress = 0;
    QString m_downloadStatus;
    bool m_disposed = false;
    Installer m_installer;
    AppCacheFolders m_folders = AppCacheFolders::system();
    int m_clearWaitMs = kClearWaitMs;
};

} // namespace lv
