#include "services/update_installer.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_WIN
#include <windows.h>
#include <softpub.h>
#include <wintrust.h>
#endif

namespace lv {

namespace {

const QString kNoLink = QStringLiteral("لینک دانلود نسخه جدید تنظیم نشده است.");
const QString kDownloadFailed = QStringLiteral("دانلود نسخه جدید انجام نشد. اتصال اینترنت را بررسی کنید.");
const QString kCannotRun = QStringLiteral("اجرای نصب‌کننده ممکن نشد.");

} // namespace

bool InstallerPlatform::verifySignature(const QString &path) const
{
#ifdef Q_OS_WIN
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    WINTRUST_FILE_INFO fileInfo{};
    fileInfo.cbStruct = sizeof(fileInfo);
    fileInfo.pcwszFilePath = file.c_str();
    GUID policy = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_WHOLECHAIN;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &fileInfo;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    const LONG status = WinVerifyTrust(nullptr, &policy, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(nullptr, &policy, &data);
    return status == ERROR_SUCCESS;
#else
    // No trust verification of Windows installers here: nothing downloaded ever runs.
    Q_UNUSED(path);
    return false;
#endif
}

bool InstallerPlatform::startDetached(const QString &path) const
{
    return QProcess::startDetached(path, {});
}

void InstallerPlatform::exitApplication() const
{
    QCoreApplication::exit(0);
}

QString InstallerPlatform::downloadFolder() const
{
    // The user's own data folder rather than the shared temporary folder, so no
    // other account can swap the file between the check and the start.
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/updates");
}

InstallerPlatform &InstallerPlatform::system()
{
    static InstallerPlatform platform;
    return platform;
}

QCoro::Task<std::optional<QString>> UpdateInstaller::install(std::optional<QString> url,
                                                             std::function<void(double)> onProgress,
                                                             std::shared_ptr<CancelToken> cancel,
                                                             InstallerPlatform *platform, int receiveTimeoutMs)
{
    InstallerPlatform &os = platform ? *platform : InstallerPlatform::system();
    const QUrl link(url.value_or(QString()), QUrl::StrictMode);
    if (!link.isValid() || link.scheme().isEmpty())
        co_return kNoLink;
    if (link.scheme() != QLatin1String("https") && link.scheme() != QLatin1String("http"))
        co_return kDownloadFailed; // the download client speaks HTTP only

    const QString folder = os.downloadFolder();
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString path = folder + QLatin1Char('/') + kFileName;
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        co_return kDownloadFailed;

    QNetworkAccessManager network;
    QNetworkRequest request(link);
    request.setMaximumRedirectsAllowed(5);
    // A stalled server ends the download instead of leaving the card waiting forever.
    request.setTransferTimeout(receiveTimeoutMs);
    QPointer<QNetworkReply> reply = network.get(request);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, file] { file->write(reply->readAll()); });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [onProgress](qint64 received, qint64 total) {
        if (total > 0 && onProgress)
            onProgress(double(received) / double(total));
    });
    if (cancel)
        QObject::connect(cancel.get(), &CancelToken::cancelled, reply, [reply] { reply->abort(); });
    if (cancel && cancel->isCancelled())
        reply->abort();

    co_await qCoro(reply.get()).waitForFinished();
    file->write(reply->readAll());
    file->close();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300;
    reply->deleteLater();
    if (cancel && cancel->isCancelled()) {
        QFile::remove(path);
        co_return std::nullopt;
    }
    if (!ok) {
        QFile::remove(path);
        co_return kDownloadFailed;
    }
    if (!os.verifySignature(path)) {
        QFile::remove(path);
        co_return kCannotRun;
    }
    if (!os.startDetached(path))
        co_return kCannotRun;
    os.exitApplication();
    co_return std::nullopt;
}

} // namespace lv
