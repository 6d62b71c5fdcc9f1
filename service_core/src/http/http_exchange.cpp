#include "http/http_exchange.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace lv {

namespace {

enum class Phase { connecting, sending, receiving };

// Watches one reply through its phases and aborts it when a phase stalls.
class PhaseWatch : public QObject
{
public:
    PhaseWatch(QNetworkReply *reply, HttpTimeouts timeouts) : QObject(reply), m_timeouts(timeouts)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, reply, [this, reply] {
            m_timedOut = true;
            reply->abort();
        });
        // A pooled connection skips the handshake, so any later sign also ends connecting.
        connect(reply, &QNetworkReply::encrypted, this, [this] { enter(Phase::sending); });
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0)
                enter(Phase::sending);
        });
        connect(reply, &QNetworkReply::requestSent, this, [this] { enter(Phase::receiving); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this] { enter(Phase::receiving); });
        connect(reply, &QNetworkReply::readyRead, this, [this] {
            enter(Phase::receiving);
            m_timer.start(m_timeouts.receiveMs); // receiving is an inactivity limit
        });
        // The reply outlives the exchange until its deferred deletion: no phase is left to time.
        connect(reply, &QNetworkReply::finished, this, [this] { m_timer.stop(); });
        m_timer.start(m_timeouts.connectMs);
    }

    Phase phase() const { return m_phase; }
    bool timedOut() const { return m_timedOut; }

private:
    void enter(Phase next)
    {
        if (next <= m_phase)
            return;
        m_phase = next;
        m_timer.start(next == Phase::sending ? m_timeouts.sendMs : m_timeouts.receiveMs);
    }

    HttpTimeouts m_timeouts;
    QTimer m_timer;
    Phase m_phase = Phase::connecting;
    bool m_timedOut = false;
};

bool isConnectionError(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::RemoteHostClosedError:
        return true;
    default:
        return false;
    }
}

} // namespace

[[nodiscard]] QCoro::Task<HttpOutcome> runHttpExchange(QNetworkAccessManager &nam, QNetworkRequest request, QByteArray method,
                                         QByteArray body, HttpTimeouts timeouts)
{
    // A GET goes without a body device: an empty one still makes the network
    // thread ask this one for the upload, a round trip on every request.
    QPointer<QNetworkReply> reply = method == "GET" && body.isEmpty()
        ? nam.sendCustomRequest(request, method)
        : nam.sendCustomRequest(request, method, body);
    auto *watch = new PhaseWatch(reply, timeouts);
    co_await qCoro(reply.get()).waitForFinished(std::chrono::milliseconds(-1));

    HttpOutcome outcome;
    if (!reply) // the manager went away with the reply
        co_return outcome;
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> guard(reply.get(),
                                                                    [](QNetworkReply *r) { r->deleteLater(); });
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && !watch->timedOut()) {
        // Every HTTP status is an answer, whatever Qt thinks of it.
        outcome.received = true;
        outcome.status = status.toInt();
        outcome.body = reply->readAll();
        co_return outcome;
    }

    const QNetworkReply::NetworkError error = reply->error();
    const bool sent = watch->phase() == Phase::receiving;
    if (watch->timedOut()) {
        outcome.problem = ConnectionProblem::timeout;
        outcome.mayHaveReached = watch->phase() != Phase::connecting;
    } else if (error == QNetworkReply::SslHandshakeFailedError) {
        outcome.problem = ConnectionProblem::insecure;
    } else if (isConnectionError(error) && !sent) {
        outcome.problem = ConnectionProblem::unreachable;
    } else {
        // Cancelled or unclassified: it may have got through.
        outcome.problem = ConnectionProblem::unreachable;
        outcome.mayHaveReached = true;
    }
    co_return outcome;
}

} // namespace lv
