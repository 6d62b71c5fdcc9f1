/*
 * Runs a fake HTTPS API on local ports, called bases, whose transport and answers can be broken on
 * purpose. A request enters through onRequest(), which logs it and lets the base mode, fixed
 * answers, downloads, media, mirrors and page handlers act before serve(). serve() applies the
 * header, signature, replay and service-wide checks, match() finds the endpoint, and call() parses
 * the body and resolves the user before running the handler. The reply is wrapped by envelope()
 * and sent by deliver(), or parked until answerHeld(). Bases share the endpoints, tokens, nonces
 * and log, and are addressed by the index openBase() returned.
 */
#include "test_service.h"

#include "account_endpoints.h"
#include "auth_endpoints.h"
#include "bench_route.h"
#include "catalog_endpoints.h"
#include "comments_endpoints.h"
#include "content_endpoints.h"
#include "feed_endpoints.h"
#include "finance_endpoints.h"
#include "notification_endpoints.h"
#include "port_listener.h"
#include "request_signature.h"
#include "sample_endpoints.h"
#include "system_endpoints.h"
#include "service_texts.h"
#include "settings_files.h"
#include "telemetry_endpoints.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

#include <sodium.h>

namespace lv::testservice {

namespace {

// A given seed wins; an empty one falls back to the default seed file. When that cannot be read,
// qFatal() ends the process, so the dereference at the end is reached only with a seed.
QByteArray configSeedOf(const QByteArray &given)
{
    if (!given.isEmpty())
        return given;
    QString error;
    const auto seed = readSeedFile(defaultSeedFile(), &error);
    if (!seed)
        qFatal("%s", qPrintable(error));
    return *seed;
}

// Modes that share a transport switch without touching the listener.
enum class Transport { TrustedTls, UntrustedTls, Silent, None };

// NonEnvelope and Stall fall under the default, because their TLS handshake has to succeed before
// onRequest() misbehaves. A new mode needs its own case here only if it changes what happens below
// HTTP.
Transport transportOf(BaseMode mode)
{
    switch (mode) {
    case BaseMode::BadCert: return Transport::UntrustedTls;
    case BaseMode::StallConnect: return Transport::Silent;
    case BaseMode::Refuse: return Transport::None;
    default: return Transport::TrustedTls;
    }
}

// Upper case, because route() stores methods that way and match() compares them exactly. HEAD is
// therefore not served by a GET route.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

HttpAnswer htmlPage(int status)
{
    const QByteArray title = "Error " + QByteArray::number(status);
    return {status, "text/html; charset=utf-8",
            "<!DOCTYPE html><html><head><title>" + title + "</title></head><body><h1>" + title
                + "</h1></body></html>",
            false};
}

} // namespace

TestService::TestService(const TestPki &pki, TestServiceOptions options, QObject *parent)
    : QObject(parent),
      m_pki(pki),
      m_signingKey(options.signingKey),
      m_mirrors(configSeedOf(options.configSeed))
{
    // sodium_init() returns 1 when the library is already running, so only a negative result is a
    // failure and a second service in one process can start.
    if (sodium_init() < 0)
        qFatal("libsodium failed to start");
    // A callback rather than a list, since no base is open while the constructor runs. It builds
    // the addresses from the bases that exist when it is called.
    m_mirrors.setDefaultBases([this] {
        QStringList urls;
        for (int i = 0; i < baseCount(); ++i)
            urls.append(baseUrl(i).toString());
        return urls;
    });
    route("POST", QStringLiteral("/auth/refresh"), [this](const Call &call) { return refresh(call); });
    addSampleEndpoints(*this);
    addAccountEndpoints(*this);
    addTelemetryEndpoints(*this);
    addAuthEndpoints(*this);
    addSystemEndpoints(*this);
    addContentEndpoints(*this);
    addCatalogEndpoints(*this);
    addFeedEndpoints(*this);
    addCommentsEndpoints(*this);
    addNotificationEndpoints(*this);
    addFinanceEndpoints(*this);
}

TestService::~TestService() = default;

// ---- bases

int TestService::openBase(BaseMode mode, quint16 port)
{
    // The entry is appended first because listen() works on an index into m_bases. A failed listen
    // takes it off again, so the indexes of the other bases do not move and the caller gets -1.
    m_bases.append(Base{});
    m_bases.last().mode = mode;
    if (!listen(int(m_bases.size()) - 1, port)) {
        m_bases.removeLast();
        return -1;
    }
    return int(m_bases.size()) - 1;
}

bool TestService::listen(int index, quint16 port)
{
    Base &base = m_bases[index];
    // Captures the index and not a reference to the base: a later openBase() can reallocate
    // m_bases and leave a reference dangling.
    const auto handler = [this, index](const QHttpServerRequest &request, QTcpSocket *socket) {
        onRequest(index, request, socket);
    };
    PortListener *listener = nullptr;
    switch (transportOf(base.mode)) {
    case Transport::None:
        // Nothing listens in this mode. The base only gets a port number, the requested one or
        // else an unused one, so that connecting to it is refused.
        base.port = port ? port : unusedPort();
        return base.port != 0;
    case Transport::Silent:
        listener = PortListener::silent(port, this);
        break;
    case Transport::UntrustedTls:
        listener = PortListener::https(port, m_pki.untrustedCertificate(), m_pki.untrustedKey(),
                                       handler, this);
        break;
    case Transport::TrustedTls:
        listener = PortListener::https(port, m_pki.serverCertificate(), m_pki.serverKey(),
                                       handler, this);
        break;
    }
    if (!listener)
        return false;
    // Read back from the listener instead of copied from the argument, which may be 0.
    base.port = listener->port();
    base.listener = listener;
    connect(listener, &PortListener::connectionAccepted, this,
            [this, index] { ++m_bases[index].stats.connections; });
    return true;
}

quint16 TestService::port(int base) const
{
    return m_bases.at(base).port;
}

QUrl TestService::baseUrl(int base) const
{
    return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(port(base)).arg(QLatin1String(kApiPath)));
}

BaseMode TestService::baseMode(int base) const
{
    return m_bases.at(base).mode;
}

// Changes the behaviour of a running base while keeping its port, so addresses already handed out
// stay valid. Going from Stall to NonEnvelope only changes the stored mode and keeps open
// connections; going from Stall to BadCert needs another certificate and so a new listener.
bool TestService::setBaseMode(int index, BaseMode mode)
{
    Base &base = m_bases[index];
    const bool sameTransport = transportOf(base.mode) == transportOf(mode);
    base.mode = mode;
    if (sameTransport)
        return true;
    // The old listener must close first, as the new one binds the same port. A base in Refuse mode
    // has no listener to close.
    if (base.listener)
        base.listener->close();
    base.listener = nullptr;
    return listen(index, base.port);
}

// Takes effect only while the base is in NonEnvelope mode, and is kept across mode changes.
void TestService::setNonEnvelopeStatus(int base, int status)
{
    m_bases[base].nonEnvelopeStatus = status;
}

void TestService::setAnswerDelay(int base, int milliseconds)
{
    m_bases[base].delayMs = milliseconds;
}

BaseStats TestService::baseStats(int base) const
{
    return m_bases.at(base).stats;
}

QUrl TestService::addMirror(int base, const QString &path)
{
    return m_mirrors.add(port(base), path);
}

QUrl TestService::addDownload(int base, const QString &path)
{
    return m_downloads.add(port(base), path);
}

QUrl TestService::addMedia(int base, const QString &path, const QString &file, const QByteArray &contentType)
{
    return m_media.add(port(base), path, file, contentType);
}

// ---- clock, tokens, log

qint64 TestService::nowSeconds() const
{
    // The skew moves the service's idea of time for tokens, time-stamp checks and server_time,
    // without touching the machine's clock.
    return QDateTime::currentSecsSinceEpoch() + m_clockSkew;
}

QDateTime TestService::now() const
{
    return QDateTime::currentDateTimeUtc().addSecs(m_clockSkew);
}

TokenPair TestService::issueTokens(qint64 userId, qint64 accessTtlSeconds, qint64 refreshTtlSeconds)
{
    return m_tokens.issue(userId, accessTtlSeconds, refreshTtlSeconds, now());
}

void TestService::expireAccessTokens()
{
    m_tokens.expireAccessTokens(now());
}

// A switch checked in call() for signed-in endpoints, whatever the token. Unlike
// expireAccessTokens(), which acts on the token store once, it also turns down tokens issued while
// it is on.
void TestService::setAccessTokensExpired(bool on)
{
    m_accessTokensExpired = on;
}

// Affects one refresh: refresh() resets the flag as it reads it.
void TestService::failNextRefreshWithConflict()
{
    m_refreshConflictNext = true;
}

// Resets the log and the counters only. Tokens, seen nonces, held requests and scripted switches
// stay as they are, so a nonce used before the call is still refused after it.
void TestService::clearLog()
{
    m_log.clear();
    for (Base &base : m_bases)
        base.stats = {};
    m_mirrors.clearStats();
    m_downloads.clearStats();
    m_media.clearStats();
    m_refreshCount = 0;
}

// ---- requests

void TestService::onRequest(int index, const QHttpServerRequest &request, QTcpSocket *socket)
{
    ++m_bases[index].stats.requests;
    LoggedRequest logged;
    logged.base = index;
    logged.port = m_bases.at(index).port;
    logged.method = methodName(request.method());
    logged.path = request.url().path(QUrl::FullyEncoded);
    logged.rawQuery = request.url().query(QUrl::FullyEncoded).toUtf8();
    logged.headers = request.headers();
    logged.body = request.body();
    logged.receivedAt = QDateTime::currentDateTimeUtc();
    // Checked before the mode is looked at, so the log tells whether the signature was valid even
    // for requests that are stalled or answered with an HTML page.
    const SignatureCheck signature = checkSignature(logged, m_signingKey);
    logged.signatureValid = signature.verdict == SignatureVerdict::Valid;
    m_log.append(logged);

    switch (m_bases.at(index).mode) {
    case BaseMode::NonEnvelope:
        deliver(index, socket, htmlPage(m_bases.at(index).nonEnvelopeStatus));
        return;
    case BaseMode::Stall:
        return; // the client's time-out or disconnect ends it; Qt frees the socket then
    default:
        break;
    }
    // From here down to the page handlers the first taker wins, and none of them passes through
    // serve(), so these answers need no API headers, signature or nonce.
    if (const auto fixed = benchAnswer(logged)) {
        deliver(index, socket, *fixed);
        return;
    }
    // Downloads and media get the socket and write to it themselves; true means the request is
    // dealt with and nothing more may be sent.
    if (m_downloads.answer(logged, socket))
        return;
    if (m_media.answer(logged, socket))
        return;
    if (const auto mirror = m_mirrors.answer(logged, now())) {
        deliver(index, socket, *mirror);
        return;
    }
    for (const PageHandler &pages : std::as_const(m_pages))
        if (const auto page = pages(logged)) {
            deliver(index, socket, *page);
            return;
        }
    const Reply reply = serve(logged, signature);
    const QByteArray requestId = logged.header("X-Request-Id");
    if (reply.held)
        m_held.append(Held{socket, requestId});
    else
        deliver(index, socket, reply.raw ? *reply.raw : envelope(reply, requestId));
}

// Sends an answer after the base's delay, or at once when the delay is zero or negative. A silent
// answer writes nothing and leaves the client waiting.
void TestService::deliver(int base, QTcpSocket *socket, const HttpAnswer &answer)
{
    if (answer.silent)
        return;
    const int delay = m_bases.at(base).delayMs;
    if (delay <= 0) {
        writeAnswer(socket, answer);
        return;
    }
    // The socket as context drops the answer when the client has gone.
    QTimer::singleShot(delay, socket, [socket, answer] { writeAnswer(socket, answer); });
}

// The order of the checks decides which error a request with several problems gets. The signature
// comes before the nonce so that a badly signed request cannot use one up, and the maintenance and
// update switches come after both, so they are seen only by requests that are otherwise valid.
Reply TestService::serve(const LoggedRequest &request, const SignatureCheck &signature)
{
    for (const char *name : {"X-Platform", "X-App-Version", "X-Request-Id"}) {
        if (request.header(name).isEmpty())
            return Reply::failure(400, QStringLiteral("lv_api_missing_header"), texts::badRequest(),
                                  QStringLiteral("NONE"),
                                  {{QStringLiteral("header"), QLatin1String(name)}});
    }
    // A prefix test, so "application/json; charset=utf-8" passes. Without a body the content type
    // does not matter.
    if (!request.body.isEmpty()
        && !request.header("content-type").trimmed().toLower().startsWith("application/json"))
        return Reply::failure(415, QStringLiteral("lv_api_unsupported_media_type"),
                              texts::badRequest(), QStringLiteral("NONE"));

    if (signature.verdict != SignatureVerdict::Valid)
        return Reply::failure(401, QStringLiteral("lv_api_bad_signature"), texts::badSignature(),
                              QStringLiteral("FORBIDDEN"));
    // Compared with the skewed clock, so shifting it makes a correctly timed client fail here. A
    // difference of exactly the window still passes.
    if (qAbs(signature.timestamp - nowSeconds()) > kTimestampWindowSeconds)
        return Reply::failure(401, QStringLiteral("lv_api_timestamp_out_of_window"),
                              texts::clockSkew(), QStringLiteral("REAUTH_APP"));
    // This call also records the nonce, so a request refused further down has used it up and a
    // retry needs a new one.
    if (nonceSeen(signature.nonce))
        return Reply::failure(403, QStringLiteral("lv_api_nonce_reused"), texts::nonceReused(),
                              QStringLiteral("FORBIDDEN"));

    if (m_maintenance)
        return Reply::failure(503, QStringLiteral("lv_api_maintenance"), texts::maintenance(),
                              QStringLiteral("RETRY_LATER"));
    if (m_platformMaintenance)
        return Reply::failure(503, QStringLiteral("lv_api_platform_maintenance"),
                              texts::platformMaintenance(), QStringLiteral("RETRY_LATER"));
    if (m_updateRequired)
        return Reply::failure(426, QStringLiteral("lv_api_update_required"),
                              texts::updateRequired(), QStringLiteral("FORCE_UPDATE"));

    const QString apiPath = QLatin1String(kApiPath);
    QHash<QString, QString> pathParams;
    const Endpoint *endpoint = nullptr;
    // The slash is part of the test, so a path that merely starts with the same characters as the
    // API prefix finds no endpoint.
    if (request.path.startsWith(apiPath + QLatin1Char('/'))) {
        endpoint = match(request.method, request.path.mid(apiPath.size()), &pathParams);
    }
    if (!endpoint)
        return Reply::failure(404, QStringLiteral("lv_api_no_route"), texts::noRoute(),
                              QStringLiteral("NOT_FOUND"));
    return call(*endpoint, request, request.path.mid(apiPath.size()), pathParams);
}

Reply TestService::call(const Endpoint &endpoint, const LoggedRequest &request,
                        const QString &path, const QHash<QString, QString> &pathParams)
{
    QJsonObject body;
    if (!request.body.isEmpty()) {
        // Only an object is accepted: an array or broken JSON gives 400, while an empty body
        // reaches the handler as an empty object.
        const QJsonDocument json = QJsonDocument::fromJson(request.body);
        if (!json.isObject())
            return Reply::failure(400, QStringLiteral("lv_api_invalid_json"), texts::badRequest(),
                                  QStringLiteral("NONE"));
        body = json.object();
    }
    qint64 userId = 0;
    if (endpoint.access == Access::SignedIn) {
        // Revocation is tested before the token, so it wins over a missing or expired one and the
        // client sees the more specific code.
        if (m_sessionRevoked)
            return Reply::failure(401, QStringLiteral("auth_session_revoked"),
                                  texts::sessionRevoked(), QStringLiteral("LOGIN"));
        const QByteArray authorization = request.header("Authorization");
        // "Bearer " is 7 characters long, so mid(7) is the bare token. Another scheme or no header
        // gives no user.
        const auto user = authorization.startsWith("Bearer ")
            ? m_tokens.userOf(QString::fromUtf8(authorization.mid(7)), now())
            : std::nullopt;
        if (!user || m_accessTokensExpired)
            return Reply::failure(401, QStringLiteral("auth_unauthorized"), texts::unauthorized(),
                                  QStringLiteral("LOGIN"));
        userId = *user;
    } else if (const QByteArray authorization = request.header("Authorization"); authorization.startsWith("Bearer ")) {
        // A public endpoint answers a signed-in caller as that user.
        userId = m_tokens.userOf(QString::fromUtf8(authorization.mid(7)), now()).value_or(0);
    }
    // For a public endpoint userId is 0 when there is no usable token, and that is no error,
    // unlike for a signed-in one. A query that cannot be parsed reaches the handler as empty
    // parameters.
    const Call context{request, path, pathParams,
                       parseQuery(request.rawQuery).value_or(QueryParams{}), body, userId};
    return endpoint.handler(context);
}

// Registers a handler, or replaces the one with the same method and path. Paths are compared as
// split segments, so "/auth/refresh/" and "/auth/refresh" are one route, but placeholders compare
// by their text, so "/x/{a}" and "/x/{b}" are two.
void TestService::route(const QByteArray &method, const QString &path, Handler handler,
                        Access access)
{
    Endpoint endpoint{method.toUpper(), path.split(QLatin1Char('/'), Qt::SkipEmptyParts), access,
                      std::move(handler)};
    for (Endpoint &existing : m_endpoints) {
        if (existing.method == endpoint.method && existing.segments == endpoint.segments) {
            // Replaced in place, so the route keeps its position, which matters because match()
            // takes the first fit.
            existing = std::move(endpoint);
            return;
        }
    }
    m_endpoints.append(std::move(endpoint));
}

// Returns the first registered endpoint that fits, so a literal path has to be added before a
// placeholder path that would also cover it. pathParams is written only on a match. The pointer
// refers into m_endpoints and is good only until a route is added.
const TestService::Endpoint *TestService::match(const QByteArray &method, const QString &path,
                                                QHash<QString, QString> *pathParams) const
{
    const QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const Endpoint &endpoint : m_endpoints) {
        if (endpoint.method != method || endpoint.segments.size() != segments.size())
            continue;
        QHash<QString, QString> params;
        bool matches = true;
        for (qsizetype i = 0; matches && i < segments.size(); ++i) {
            const QString &pattern = endpoint.segments.at(i);
            // A placeholder takes any one segment. The path is split while still encoded and
            // decoded only here, so "/x/{id}" with "/x/a%2Fb" gives id "a/b" instead of failing on
            // a third segment.
            if (pattern.startsWith(QLatin1Char('{')) && pattern.endsWith(QLatin1Char('}')))
                params.insert(pattern.mid(1, pattern.size() - 2),
                              QUrl::fromPercentEncoding(segments.at(i).toUtf8()));
            else
                matches = pattern == segments.at(i);
        }
        if (matches) {
            *pathParams = params;
            return &endpoint;
        }
    }
    return nullptr;
}

// Returns whether the nonce was used before and, if not, remembers it. Entries are kept for two
// windows because a time stamp may lie ahead: with a window of 10 seconds, a request stamped 10
// seconds in the future is still acceptable 20 seconds later.
bool TestService::nonceSeen(const QByteArray &nonce)
{
    // Nonces older than the time-stamp window cannot come back with a valid time stamp.
    const qint64 cutoff = QDateTime::currentSecsSinceEpoch() - 2 * kTimestampWindowSeconds;
    m_nonces.removeIf([cutoff](const auto &entry) { return entry.value() < cutoff; });
    if (m_nonces.contains(nonce))
        return true;
    // Uses the machine's clock, like the cutoff above, so changing the skew neither ages nor
    // revives stored nonces.
    m_nonces.insert(nonce, QDateTime::currentSecsSinceEpoch());
    return false;
}

// Wraps a reply in the JSON form of the API: data on success or error on failure, never both, and
// meta in either case.
HttpAnswer TestService::envelope(const Reply &reply, const QByteArray &requestId) const
{
    QJsonObject meta{{QStringLiteral("request_id"), QString::fromUtf8(requestId)},
                     {QStringLiteral("server_time"), nowSeconds()},
                     {QStringLiteral("api_version"), QStringLiteral("v3")}};
    if (m_configVersion > 0)
        meta.insert(QStringLiteral("config_version"), m_configVersion);
    // Inserted last, so a handler's meta can override the standard entries, for example to send a
    // wrong server_time.
    for (auto it = reply.meta.begin(); it != reply.meta.end(); ++it)
        meta.insert(it.key(), it.value());

    QJsonObject envelope{{QStringLiteral("success"), reply.success},
                         {QStringLiteral("meta"), meta}};
    if (reply.success) {
        envelope.insert(QStringLiteral("data"), reply.data);
    } else {
        envelope.insert(QStringLiteral("error"),
                        QJsonObject{{QStringLiteral("code"), reply.code},
                                    {QStringLiteral("message"), reply.message},
                                    {QStringLiteral("action"), reply.action},
                                    {QStringLiteral("details"), reply.details}});
    }
    return {reply.status, "application/json; charset=utf-8",
            QJsonDocument(envelope).toJson(QJsonDocument::Compact), false};
}

// Gives the same reply to each held request whose client is still connected, with that request's
// own id in the envelope, and returns how many were answered. The base's answer delay does not
// apply here.
int TestService::answerHeld(const Reply &reply)
{
    int answered = 0;
    // The list is emptied before writing, so each request is answered at most once and those whose
    // clients have left are dropped.
    for (const Held &held : std::exchange(m_held, {})) {
        if (held.socket && held.socket->state() == QAbstractSocket::ConnectedState) {
            writeAnswer(held.socket, reply.raw ? *reply.raw : envelope(reply, held.requestId));
            ++answered;
        }
    }
    return answered;
}

// Counts only clients that are still connected, so it can be lower than the number of stored
// entries.
int TestService::heldCount() const
{
    return int(std::count_if(m_held.cbegin(), m_held.cend(), [](const Held &held) {
        return held.socket && held.socket->state() == QAbstractSocket::ConnectedState;
    }));
}

// Counts each attempt, refused ones included. A scripted conflict returns before the token is
// looked at, so the client's refresh token is not rotated by it.
Reply TestService::refresh(const Call &call)
{
    ++m_refreshCount;
    if (std::exchange(m_refreshConflictNext, false))
        return Reply::failure(409, QStringLiteral("auth_refresh_conflict"),
                              texts::refreshConflict(), QStringLiteral("NONE"));
    const QJsonValue token = call.body.value(QStringLiteral("refresh_token"));
    if (!token.isString() || !call.body.value(QStringLiteral("device")).isObject())
        return Reply::failure(400, QStringLiteral("lv_api_invalid_params"), texts::badRequest(),
                              QStringLiteral("NONE"));
    // No pair means that the token store did not take the token, and the client is told to log in
    // again.
    const auto pair = m_tokens.rotate(token.toString(), now());
    if (!pair)
        return Reply::failure(401, QStringLiteral("auth_refresh_invalid"),
                              texts::refreshInvalid(), QStringLiteral("LOGIN"));
    return Reply::ok(QJsonObject{{QStringLiteral("token"), pair->toJson()}});
}

} // namespace lv::testservice
