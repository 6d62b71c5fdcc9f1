/*
 * Fetches one file over http(s) as a coroutine and gives its bytes or nothing. The URL is checked
 * first; then two timers and a byte cap can each abort the reply, so a single wait covers these
 * endings and the code after it sorts out what happened.
 */
#include "subtitle_download.h"

#include <QCoroNetworkReply>
#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>

namespace lv {

SubtitleDownload::SubtitleDownload(SubtitleDownloadLimits limits)
    : m_limits(limits), m_network(std::make_unique<QNetworkAccessManager>())
{
}

SubtitleDownload::~SubtitleDownload() = default;

bool SubtitleDownload::isWebUrl(const QString &url)
{
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !parsed.host().isEmpty();
}

QCoro::Task<std::optional<QByteArray>> SubtitleDownload::fetch(QString url)
{
    if (!isWebUrl(url)) {
        qDebug().noquote() << "subtitle: refused a URL that is not http(s)";
        co_return std::nullopt;
    }
    QNetworkRequest request{QUrl(url)};
    // A redirect is not followed: a 302 counts as an answer and its own body is returned, so no
    // address is requested that isWebUrl did not check.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (m_tls)
        request.setSslConfiguration(*m_tls);
    QPointer<QNetworkReply> reply = m_network->get(request);

    bool tooLarge = false;
    QTimer connectTimer, overallTimer;
    connectTimer.setSingleShot(true);
    overallTimer.setSingleShot(true);
    QObject::connect(&connectTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(&overallTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
    const qint64 cap = m_limits.maxBytes;
    // The total is -1 while the length is unknown, so the received count is tested too; a declared
    // length over the cap stops the download early.
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&tooLarge, reply, cap](qint64 received, qint64 total) {
        if (received > cap || total > cap) {
            tooLarge = true;
            reply->abort();
        }
    });
    connectTimer.start(m_limits.connectTimeoutMs);
    overallTimer.start(m_limits.overallTimeoutMs);

    co_await qCoro(reply.data()).waitForFinished();
    // The network manager owns the reply, which may be gone after the wait.
    if (!reply)
        co_return std::nullopt;
    reply->deleteLater();
    const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    // Transport problems (refused, reset, TLS, aborted by a timer or the cap) are
    // below 100; an HTTP status of any kind is an answer.
    const int error = int(reply->error());
    // A 404 has error 203 and passes; an abort has 5 and gives nothing.
    if (tooLarge || !answered || (error > 0 && error < 100))
        co_return std::nullopt;
    const QByteArray body = reply->readAll();
    if (body.size() > cap)
        co_return std::nullopt;
    co_return body;
}

} // namespace lv
