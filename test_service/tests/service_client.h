#pragma once

// A plain HTTPS client for the service's own tests. It trusts the test CA as an
// extra anchor on each request and signs requests by the service's published
// rules, written out here on their own rather than taken from the service.

#include <QCryptographicHash>
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageAuthenticationCode>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTest>

#include <optional>

namespace lv::testservice::testing {

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct Exchange
{
    int status = 0;
    QByteArray body;
    QJsonObject json; // the body as a JSON object; empty when it is none
    QByteArray contentType;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QList<QSslError> sslErrors;
    qint64 elapsedMs = 0;
};

// Runs one request to its end or to its transfer time-out, on a fresh
// connection (a new manager each time, so no pooled connection is reused).
inline Exchange exchange(const QSslCertificate &ca, const QByteArray &method, const QUrl &url,
                         const HeaderList &headers = {}, const QByteArray &body = {},
                         int transferTimeoutMs = 5000)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(ca);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(transferTimeoutMs);
    for (const auto &header : headers)
        request.setRawHeader(header.first, header.second);

    QElapsedTimer clock;
    clock.start();
    QNetworkReply *reply = body.isEmpty() && method != "POST"
        ? manager.sendCustomRequest(request, method)
        : manager.sendCustomRequest(request, method, body);
    Exchange result;
    QObject::connect(reply, &QNetworkReply::sslErrors, reply,
                     [&result](const QList<QSslError> &errors) { result.sslErrors += errors; });
    QSignalSpy finished(reply, &QNetworkReply::finished);
    if (!finished.wait(transferTimeoutMs + 5000))
        qWarning("request did not finish");
    result.elapsedMs = clock.elapsed();
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->isOpen())
        result.body = reply->readAll();
    result.json = QJsonDocument::fromJson(result.body).object();
    result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    result.error = reply->error();
    delete reply;
    return result;
}

inline QByteArray randomNonce()
{
    static const QByteArray alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray nonce;
    for (int i = 0; i < 24; ++i)
        nonce.append(alphabet.at(QRandomGenerator::global()->bounded(int(alphabet.size()))));
    return nonce;
}

// A request below the API base, signed with key.
struct SignedRequest
{
    QByteArray method = "GET";
    QString path;                          // below the API base, e.g. "/home"
    QByteArray query;                      // the query text sent
    std::optional<QByteArray> signedQuery; // the one signed, when it is another
    QByteArray body;
    std::optional<QByteArray> signedBody;
    std::optional<QString> signedRoute;    // default "/lv-api/v3" + path
    qint64 timestamp = QDateTime::currentSecsSinceEpoch();
    QByteArray nonce = randomNonce();
    QByteArray bearer;
    QByteArray requestId = "0123456789abcdef0123456789abcdef";
};

inline QByteArray signatureOf(const SignedRequest &r, const QByteArray &key)
{
    const QByteArray route = r.signedRoute.value_or(QStringLiteral("/lv-api/v3") + r.path).toUtf8();
    const QByteArray digest =
        QCryptographicHash::hash(r.signedBody.value_or(r.body), QCryptographicHash::Sha256).toHex();
    const QByteArray text = r.method + '\n' + route + '\n' + r.signedQuery.value_or(r.query) + '\n'
        + QByteArray::number(r.timestamp) + '\n' + r.nonce + '\n' + digest;
    return QMessageAuthenticationCode::hash(text, key, QCryptographicHash::Sha256).toHex();
}

// The headers of a signed request, in the client's order.
inline HeaderList signedHeaders(const SignedRequest &r, const QByteArray &key)
{
    HeaderList headers{{"X-LV-Timestamp", QByteArray::number(r.timestamp)},
                       {"X-LV-Nonce", r.nonce},
                       {"X-LV-Signature", signatureOf(r, key)},
                       {"Accept", "application/json"},
                       {"X-Platform", "windows"},
                       {"X-App-Version", "1.0.0"},
                       {"X-Request-Id", r.requestId}};
    if (!r.bearer.isEmpty())
        headers.append(qMakePair(QByteArray("Authorization"), "Bearer " + r.bearer));
    if (!r.body.isEmpty())
        headers.append(qMakePair(QByteArray("content-type"), QByteArray("application/json; charset=utf-8")));
    return headers;
}

inline QUrl urlOf(const QUrl &base, const QString &path, const QByteArray &query)
{
    QByteArray text = base.toEncoded() + path.toUtf8();
    if (!query.isEmpty())
        text += '?' + query;
    return QUrl::fromEncoded(text, QUrl::StrictMode);
}

inline Exchange send(const QSslCertificate &ca, const QUrl &base, const SignedRequest &r,
                     const HeaderList &headers, int timeoutMs = 5000)
{
    return exchange(ca, r.method, urlOf(base, r.path, r.query), headers, r.body, timeoutMs);
}

inline Exchange sendSigned(const QSslCertificate &ca, const QUrl &base, const SignedRequest &r,
                           const QByteArray &key, int timeoutMs = 5000)
{
    return send(ca, base, r, signedHeaders(r, key), timeoutMs);
}

inline QJsonObject errorOf(const Exchange &e)
{
    return e.json.value(QStringLiteral("error")).toObject();
}

inline QJsonObject metaOf(const Exchange &e)
{
    return e.json.value(QStringLiteral("meta")).toObject();
}

inline QJsonObject dataOf(const Exchange &e)
{
    return e.json.value(QStringLiteral("data")).toObject();
}

} // namespace lv::testservice::testing
