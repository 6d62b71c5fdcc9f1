#pragma once

#include "canonical_query.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

namespace lv::testservice {

// How one base answers.
enum class BaseMode {
    Normal,       // HTTPS with the trusted certificate, the REST interface and mirrors
    NonEnvelope,  // HTTPS, an HTML page with the base's status for every request
    Stall,        // HTTPS, reads the request and never answers (for a late answer:
                  // Normal with TestService::setAnswerDelay)
    StallConnect, // TCP accepted, TLS never spoken
    Refuse,       // nothing listens: connections are refused
    BadCert,      // HTTPS with a self-signed certificate nobody trusts
};

// Whether an endpoint needs "Authorization: Bearer <live access token>".
enum class Access { Public, SignedIn };

using Header = QPair<QByteArray, QByteArray>;

// One request as it arrived, whatever the base's mode.
struct LoggedRequest
{
    int base = -1;
    quint16 port = 0;
    QByteArray method;
    QString path;        // URL path, percent-encoded as sent
    QByteArray rawQuery; // without "?"
    QList<Header> headers; // in received order
    QByteArray body;
    bool signatureValid = false; // the HMAC matched, whatever the time stamp and nonce
    QDateTime receivedAt;

    // The first header of that name, compared case-insensitively; empty when absent.
    QByteArray header(QByteArrayView name) const;
};

// What an endpoint handler is given.
struct Call
{
    const LoggedRequest &request;
    QString endpoint;                  // path below the API base, e.g. "/me"
    QHash<QString, QString> pathParams; // "{name}" segments of the route, decoded
    QueryParams query;
    QJsonObject body;
    qint64 userId = 0;                 // the token's user on SignedIn endpoints (and on public ones when valid)
};

// A raw HTTP answer; silent leaves the request unanswered.
struct HttpAnswer
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    bool silent = false;
};

// What an endpoint answers: an envelope by default.
struct Reply
{
    int status = 200;
    bool success = true;
    QJsonValue data;
    QJsonObject meta; // merged into the envelope's meta (pagination, ...)
    QString code;
    QString message;
    QString action;
    QJsonObject details;
    bool held = false;               // kept unanswered until TestService::answerHeld
    std::optional<HttpAnswer> raw;   // sent as it is instead of an envelope

    static Reply ok(const QJsonValue &data = QJsonValue(), const QJsonObject &meta = {});
    static Reply failure(int status, const QString &code, const QString &message,
                         const QString &action, const QJsonObject &details = {});
    static Reply hold();
    static Reply rawAnswer(int status, const QByteArray &contentType, const QByteArray &body);
};

using Handler = std::function<Reply(const Call &)>;

struct BaseStats
{
    int connections = 0; // accepted TCP connections
    int requests = 0;    // complete HTTP requests read
};

} // namespace lv::testservice
