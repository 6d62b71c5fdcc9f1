#pragma once

#include <QCoroTask>
#include <QObject>
#include <QSslConfiguration>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace lv {

// Cancels a running installer download.
class CancelToken : public QObject
{
    Q_OBJECT
public:
    void cancel()
    {
        m_cancelled = true;
        Q_EMIT cancelled();
    }
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

// What the installer needs of the operating system; tests replace it so that a
// passing check does not end the test process.
class InstallerPlatform
{
public:
    virtual ~InstallerPlatform() = default;
    // Windows' own trust verification of the file's code signature, issued to
    // the publisher; refuses every file elsewhere.
    virtual bool verifySignature(const QString &path) const;
    virtual bool startDetached(const QString &path) const;
    virtual void exitApplication() const;
    // A folder of this user's own for the download.
    virtual QString downloadFolder() const;

    static InstallerPlatform &system();
};

struct InstallOptions
{
    InstallerPlatform *platform = nullptr; // none: InstallerPlatform::system()
    // Silence (no byte, no header) that ends a stalled download; 0: none.
    int receiveTimeoutMs = 60'000;
    std::optional<QSslConfiguration> tls; // none: the default configuration
};

// Downloads, verifies and starts the new installer, then ends the application.
class UpdateInstaller
{
public:
    static inline const QString kFileName = QStringLiteral("Lumivor_Setup.exe");

    // Nothing when cancelled (or once the installer has started and the
    // application is ending), else the error text for the user.
    [[nodiscard]] static QCoro::Task<std::optional<QString>> install(std::optional<QString> url,
                                                       std::function<void(double)> onProgress,
                                                       std::shared_ptr<CancelToken> cancel = {},
                                                       InstallOptions options = {});

    // Where the installer is downloaded to.
    static QString installerPath(const InstallerPlatform &platform = InstallerPlatform::system());
};

} // namespace lv
