/*
 * Fetches a configuration text from one mirror and sorts the outcome into text, nothing usable or
 * a failure. The factory returns a callable that holds the network manager, the clock pointer and
 * the TLS settings; each call stamps the mirror's URL with the current time, so that caches see a
 * new address, and waits for the reply. The body is passed on unchecked, as verification belongs
 * to the caller.
 */
#include "domains/mirror_fetcher.h"

#include "support/clock.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace lv {

namespace {

constexpr int timeoutMs = 6000;

// The coroutine may resume from the reply's own finished signal, where deleting the reply directly
// is not allowed; deletion waits for the event loop.
struct DeleteLater
{
    void operator()(QObject *object) const { object->deleteLater(); }
};

[[nodiscard]] QCoro::Task<MirrorFetch> fetchMirror(std::shared_ptr<QNetworkAccessManager> network, Clock *clock,
                                     std::optional<QSslConfiguration> tls, QUrl mirror)
{
    QNetworkRequest request(mirrorRequestUrl(mirror, clock->nowMs()));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setRawHeader("Cache-Control", "no-cache");
    // An inactivity limit: it covers connecting, the TLS handshake and each wait for data.
    request.setTransferTimeout(timeoutMs);
    if (tls)
        request.setSslConfiguration(*tls);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(network->get(request));
    co_await reply.get();

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    // Checked before the reply's error because Qt reports such statuses as errors too; this order
    // keeps the short "HTTP 404" form.
    if (status >= 400)
        co_return MirrorFetch::failure(QStringLiteral("HTTP %1").arg(status));
    // Comes before the 200 case, so a body cut off midway is a failure and not a shortened text.
    if (reply->error() != QNetworkReply::NoError)
        co_return MirrorFetch::failure(reply->errorString());
    if (status == 200)
        co_return MirrorFetch::ofText(QString::fromUtf8(reply->readAll()));
    // Redirects land here as well, since they are not followed: a 302 gives none, just like a 204.
    if (status >= 200)
        co_return MirrorFetch::none();
    co_return MirrorFetch::failure(QStringLiteral("no HTTP status"));
}

} // namespace

// The first "v" item is replaced where it stands, later ones are dropped, and one is appended if
// there was none. At time 1000, "a=1&v=5&b=2&v=6" becomes "a=1&v=1000&b=2".
QUrl mirrorRequestUrl(const QUrl &mirror, qint64 nowMs)
{
    // Work on the encoded pieces so that other items keep their exact bytes.
    const QString stamp = QStringLiteral("v=") + QString::number(nowMs);
    QStringList pieces;
    bool placed = false;
    if (mirror.hasQuery()) {
        const QStringList existing = mirror.query(QUrl::FullyEncoded).split(QLatin1Char('&'));
        for (const QString &piece : existing) {
            const QString key = piece.section(QLatin1Char('='), 0, 0);
            if (QUrl::fromPercentEncoding(key.toLatin1()) == QLatin1String("v")) {
                if (!placed)
                    pieces.append(stamp);
                placed = true;
            } else {
                pieces.append(piece);
            }
        }
    }
    if (!placed)
        pieces.append(stamp);
    QUrl url = mirror;
    url.setQuery(pieces.join(QLatin1Char('&')), QUrl::TolerantMode);
    return url;
}

DomainRegistry::Fetcher makeMirrorFetcher(Clock &clock, std::optional<QSslConfiguration> tls,
                                          std::shared_ptr<QNetworkAccessManager> network)
{
    if (!network) {
        // The last owner may be a fetch resumed from the client's own signal:
        // never delete the client inside it.
        network = std::shared_ptr<QNetworkAccessManager>(new QNetworkAccessManager,
                                                         [](QNetworkAccessManager *n) { n->deleteLater(); });
    }
    // Each fetch gets its own share of the manager, so a running one survives the callable. The
    // clock is held by plain pointer and must live as long as the callable is used.
    return [network, clock = &clock, tls](QUrl mirror) { return fetchMirror(network, clock, tls, mirror); };
}

} // namespace lv
