#include "services/update_installer.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

#ifdef Q_OS_WIN
#include "lv_win32/installer_signature.h"
#endif

// The subject name of the certificate our installers are signed with.
#ifndef LV_INSTALLER_PUBLISHER
#define LV_INSTALLER_PUBLISHER "Lumivor"
#endif

namespace lv {

namespace {

const QString kNoLink = QStringLiteral("لینک دانلود نسخه جدید تنظیم نشده است.");
const QString kDownloadFailed = QStringLiteral("دانلود نسخه جدید انجام نشد. اتصال اینترنت را بررسی کنید.");
const QString kCannotRun = QStringLiteral("اجرای نصب‌کننده ممکن نشد.");

constexpr QFileDevice::Permissions kOwnerOnly =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;

// The download folder exists, is a real folder of this user and nobody else
// may enter it, so the file cannot be swapped between the check and the start.
bool prepareFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (!info.exists()) {
        if (!QDir().mkpath(info.absolutePath()) || !QDir().mkdir(folder, kOwnerOnly))
            return false;
    }
    QFile::setPermissions(folder, kOwnerOnly);
#ifdef Q_OS_UNIX
    const QFileInfo made(folder);
    constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    return made.isDir() && !made.isSymLink() && made.ownerId() == ::getuid() && !(made.permissions() & others);
#else
    return QFileInfo(folder).isDir(); // the per-user data folder's own access rules apply
#endif
}

} // namespace

bool InstallerPlatform::verifySignature(const QString &path) const
{
#ifdef Q_OS_WIN
    return win::verifyInstaller(QDir::toNativeSeparators(path).toStdWString(),
                                QStringLiteral(LV_INSTALLER_PUBLISHER).toStdWString());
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

QString UpdateInstaller::installerPath(const InstallerPlatform &platform)
{
    return platform.downloadFolder() + QLatin1Char('/') + kFileName;
}

QCoro::Task<std::optional<QString>> UpdateInstaller::install(std::optional<QString> url,
                                                             std::function<void(double)> onProgress,
                                                             std::shared_ptr<CancelToken> cancel,
                                                             InstallOptions options)
{
    InstallerPlatform &os = options.platform ? *options.platform : InstallerPlatform::system();
    const QUrl link(url.value_or(QString()), QUrl::StrictMode);
    if (!link.isValid() || link.scheme().isEmpty())
        co_return kNoLink;
    if (link.scheme() != QLatin1String("https") && link.scheme() != QLatin1String("http"))
        co_return kDownloadFailed; // the download client speaks HTTP only
    if (cancel && cancel->isCancelled())
        co_return std::nullopt;

    const QString folder = os.downloadFolder();
    if (!prepareFolder(folder))
        co_return kDownloadFailed;
    const QString path = installerPath(os);
    // A fresh file rather than an opened old one: whatever was there is not followed.
    QFile::remove(path);
    auto file = std::make_shared<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        co_return kDownloadFailed;

    QNetworkAccessManager network;
    QNetworkRequest request(link);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // The bytes as they are on the server: the file is checked as a whole and
    // the progress is measured against the length the server sends.
    request.setRawHeader("Accept-Encoding", "identity");
    if (options.tls)
        request.setSslConfiguration(*options.tls);
    // A stalled server ends the download instead of leaving the caller waiting
    // forever. It ends in OperationCanceledError like an abort, so a cancel is
    // told by the token alone.
    if (options.receiveTimeoutMs > 0)
        request.setTransferTimeout(options.receiveTimeoutMs);
    QPointer<QNetworkReply> reply = network.get(request);
    // Progress is counted here rather than taken from downloadProgress: Qt
    // reports redirect and error pages there, throttles it, and makes up a
    // total when the answer has no length.
    struct Transfer
    {
        qint64 received = 0;
        bool writeFailed = false;
    };
    auto transfer = std::make_shared<Transfer>();
    const auto store = [reply, file, transfer, onProgress] {
        const QByteArray bytes = reply->readAll();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (bytes.isEmpty() || transfer->writeFailed || status < 200 || status > 299)
            return;
        if (file->write(bytes) != bytes.size()) {
            transfer->writeFailed = true;
            reply->abort();
            return;
        }
        transfer->received += bytes.size();
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (total > 0 && onProgress)
            onProgress(qMin(1.0, double(transfer->received) / double(total)));
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, store);
    if (cancel)
        QObject::connect(cancel.get(), &CancelToken::cancelled, reply, [reply] {
            if (reply)
                reply->abort();
        });

    co_await qCoro(reply.get()).waitForFinished();
    if (reply->error() == QNetworkReply::NoError)
        store();
    file->close();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool ok = reply->error() == QNetworkReply::NoError && status >= 200 && status < 300
        && !transfer->writeFailed && file->error() == QFileDevice::NoError;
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
