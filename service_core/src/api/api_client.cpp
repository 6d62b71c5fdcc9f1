/*
 * Sends API calls to one of several base addresses and turns the answers into parsed data or a
 * typed failure. Control runs from sendRaw, which canonicalises the query and reports the result,
 * through requestLoop, which decides on retries, to transport, which signs and performs one
 * exchange. Token refreshes and background /config requests take the same path, so they are
 * signed, retried and reported like other calls. Coroutines that need members after an await copy
 * m_alive first, because the client may be destroyed while they are suspended.
 */
#include "api/api_client.h"

#include "api/app_events.h"
#include "api/envelope.h"
#include "auth/auth_session.h"
#include "auth/token_pair.h"
#include "device/device_identity.h"
#include "domains/domain_registry.h"
#include "http/canonical_query.h"
#include "http/request_signer.h"
#include "http/server_clock.h"
#include "support/fire_and_forget.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>

namespace lv {

namespace {

// Smallest gap between base-list refreshes for requests that do not set retry, measured by
// refreshBases.
constexpr qint64 kBaseRefreshThrottleMs = 30'000;

QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// The base's path after "/wp-json", then the request path.
QString signedRoute(const QUrl &base, const QString &path)
{
    QString basePath = withoutTrailingSlashes(base.path(QUrl::FullyEncoded));
    const QString marker = QStringLiteral("/wp-json");
    const qsizetype at = basePath.indexOf(marker);
    // Base path "/site/wp-json/x/v1/" with path "/config" gives "/x/v1/config". A base without the
    // marker keeps its whole path.
    if (at >= 0)
        basePath = basePath.mid(at + marker.size());
    return basePath + path;
}

QByteArray bodyBytes(const ApiRequest &request)
{
    // Without a key, a missing body stays empty and transport sends no content headers. With a key
    // there is always a JSON object, even if the request had no body.
    if (!request.idempotencyKey)
        return request.body ? request.body->toJson() : QByteArray();
    OrderedJsonObject body = request.body.value_or(OrderedJsonObject{});
    body.insert(QStringLiteral("idempotency_key"), *request.idempotencyKey);
    return body.toJson();
}

bool isMaintenance(const QString &code)
{
    return code == QLatin1String("lv_api_maintenance") || code == QLatin1String("lv_api_platform_maintenance");
}

} // namespace

// The collaborators are held by reference and must outlive the client.
ApiClient::ApiClient(ServerClock &clock, const DeviceIdentity &device, DomainRegistry &registry, AppEvents &events,
                     AuthSession &session, RequestSigner &signer, QObject *parent)
    : QObject(parent), m_clock(clock), m_device(device), m_registry(registry), m_events(events), m_session(session),
      m_signer(signer)
{
}

// Suspended coroutines share ownership of the flag, so they can still read it once the client is
// gone.
ApiClient::~ApiClient()
{
    *m_alive = false;
}

QCoro::Task<ApiClient::Raw> ApiClient::sendRaw(ApiRequest request, DataSink sink)
{
    // One id for the whole call: every attempt, on whichever base, sends it as X-Request-Id.
    const QString requestId = secureRandomHex(16);
    // A query the canonical form refuses is the caller's fault: nothing is sent
    // and the call is not reported.
    CanonicalQueryResult query = CanonicalQuery::build(request.query);
    if (query.error) {
        qDebug().noquote() << QStringLiteral("Request refused before sending: ") + query.error->toString();
        Raw refused;
        refused.meta.requestId = requestId;
        refused.failure =
            InvalidResponseFailure{0, QStringLiteral("invalid_request: ") + query.error->toString(), requestId};
        co_return refused;
    }
    // The request is moved into the loop, but the report still needs its path.
    const QString path = request.path;
    auto alive = m_alive;
    Raw raw = co_await requestLoop(std::move(request), std::move(query.text), std::move(sink), requestId);
    // The failure's own id comes first, because it may be the one from the envelope, while fail()
    // leaves the locally made id in meta.
    if (*alive && onCall)
        onCall(ApiCall{path, raw.failure ? raw.failure->requestId() : raw.meta.requestId, raw.failure});
    co_return raw;
}

QCoro::Task<ApiClient::Raw> ApiClient::requestLoop(ApiRequest request, QString query, DataSink sink,
                                                   QString requestId)
{
    auto alive = m_alive;
    const auto fail = [&requestId](ApiFailure failure) {
        Raw raw;
        raw.meta.requestId = requestId;
        raw.failure = std::move(failure);
        return raw;
    };

    const QByteArray body = bodyBytes(request); // encoded once: digested, signed and sent

    std::optional<QUrl> base = m_registry.current();
    if (!base)
        co_return fail(ConnectionFailure{ConnectionProblem::unreachable, requestId});

    // The result is ignored on purpose of flow: if the refresh fails, the request still goes out
    // with the token at hand, and an auth_unauthorized answer can trigger one more refresh below.
    if (request.auth && m_session.tokens() && m_session.tokens()->needsRefresh(m_clock.now())) {
        co_await refreshTokens();
        if (!*alive)
            co_return fail(ConnectionFailure{ConnectionProblem::unreachable, requestId});
    }

    QList<QUrl> tried;
    // Each flag lets its recovery happen once per call, whichever base is in use, which keeps the
    // loop from repeating the same remedy. The early refresh above does not count.
    bool tokensRefreshed = false;
    bool clockRetried = false;
    bool basesRefreshed = false;

    for (;;) {
        tried.append(*base);
        // Each attempt is signed anew, so a retry picks up the new base, the new token or the
        // corrected clock.
        const HttpOutcome outcome = co_await transport(*base, request, query, body, requestId);
        if (!*alive)
            co_return fail(ConnectionFailure{ConnectionProblem::unreachable, requestId});

        const std::optional<Envelope> envelope =
            outcome.received ? Envelope::decode(outcome.body) : std::optional<Envelope>();
        // A decoded envelope ends failover, even when it reports an error: the base counts as
        // healthy, and only a token or clock retry can repeat the call, on that same base.
        if (envelope) {
            fireAndForget(m_registry.markHealthy(*base), QStringLiteral("Marking a healthy base"));
            const ApiMeta meta = ApiMeta::fromJson(envelope->meta(), requestId);
            followDomains(request, *envelope, meta);

            if (envelope->success) {
                if (meta.serverTime)
                    m_clock.sync(*meta.serverTime);
                Raw raw;
                raw.meta = meta;
                // The sink runs the caller's reader. Turning its exceptions into a failure means
                // send() finds either a failure or a filled value.
                try {
                    sink(envelope->data());
                } catch (const ParseError &e) {
                    raw.failure = InvalidResponseFailure{outcome.status, QStringLiteral("parse: ") + e.message(),
                                                         meta.requestId};
                } catch (const std::exception &e) {
                    raw.failure = InvalidResponseFailure{
                        outcome.status, QStringLiteral("parse: ") + QString::fromUtf8(e.what()), meta.requestId};
                }
                co_return raw;
            }

            const std::optional<ServerFailure> failure = envelope->failure(outcome.status, meta);
            // This must precede the retry checks, since the reauthApp retry signs with the clock
            // set here.
            if (meta.serverTime)
                m_clock.sync(*meta.serverTime, failure && failure->action == ServerAction::reauthApp);
            if (!failure)
                co_return fail(InvalidResponseFailure{outcome.status, QStringLiteral("no_error_object"),
                                                      meta.requestId});

            // The flag is set before the await, so a second auth_unauthorized is not answered with
            // another refresh. When the refresh fails, control falls through to the clock check
            // and then to dispatchGlobal.
            if (failure->code == QLatin1String("auth_unauthorized") && request.auth && m_session.tokens()
                && !tokensRefreshed) {
                tokensRefreshed = true;
                const bool refreshed = co_await refreshTokens();
                if (!*alive)
                    co_return fail(*failure);
                if (refreshed)
                    continue; // the same base, with the new token
            }
            if (failure->action == ServerAction::reauthApp && !clockRetried && failure->serverTime) {
                clockRetried = true;
                continue; // the clock was corrected above
            }
            // Awaited, so an expired session has been ended before the caller gets its failure.
            // Only locals are used afterwards, hence no m_alive check.
            co_await dispatchGlobal(*failure);
            co_return fail(*failure);
        }

        ApiFailure failure = outcome.received
            ? ApiFailure(InvalidResponseFailure{outcome.status, QStringLiteral("not_an_envelope"), requestId})
            : ApiFailure(ConnectionFailure{outcome.problem, requestId});
        // A 4xx without an envelope is taken as not acted upon; other statuses may have had an
        // effect. A POST without a key therefore stops on a 502 page but moves to the next base on
        // a 404 page.
        const bool mayHaveReached =
            outcome.received ? (outcome.status < 400 || outcome.status >= 500) : outcome.mayHaveReached;
        if (mayHaveReached && request.method != QLatin1String("GET") && !request.idempotencyKey)
            co_return fail(failure); // resending could repeat its effect

        const std::optional<QUrl> next = nextBase(*base);
        // nextBase goes round in a circle, so a base already tried means this walk is over.
        if (next && !tried.contains(*next)) {
            base = next;
            continue;
        }
        if (basesRefreshed)
            co_return fail(failure);

        const bool refreshed = co_await refreshBases(request.retry);
        if (!*alive || !refreshed)
            co_return fail(failure);
        std::optional<QUrl> fresh;
        // Takes the first base this call has not used. If the refreshed list has none, the last
        // failure stands; otherwise the loop can go on through the rest of that list.
        for (const QUrl &candidate : m_registry.activeList()) {
            if (!tried.contains(candidate)) {
                fresh = candidate;
                break;
            }
        }
        if (!fresh)
            co_return fail(failure);
        basesRefreshed = true;
        base = fresh;
    }
}

std::optional<QUrl> ApiClient::nextBase(const QUrl &tried) const
{
    const QList<QUrl> &list = m_registry.activeList();
    if (list.size() < 2)
        return std::nullopt;
    // The list is treated as a ring: with three bases, index 2 leads to (2 + 1) % 3 = 0. A base no
    // longer listed leads to the registry's current one, if that index is in range.
    const qsizetype at = list.indexOf(tried);
    if (at < 0) {
        const int current = m_registry.currentIndex();
        return current >= 0 && current < list.size() ? std::optional<QUrl>(list.at(current)) : std::nullopt;
    }
    return list.at((at + 1) % list.size());
}

QCoro::Task<bool> ApiClient::refreshBases(bool retry)
{
    // A running refresh is joined whatever the throttle says.
    if (m_registry.refreshInFlight())
        co_return co_await m_registry.refresh();
    const std::optional<qint64> last = m_registry.lastRefreshStartMs();
    // If the last refresh started at 10,000 ms, a request without retry is turned away at 39,999
    // and let through at 40,000. False makes requestLoop give up with the failure it has.
    if (retry || !last || m_clock.device().nowMs() - *last >= kBaseRefreshThrottleMs)
        co_return co_await m_registry.refresh();
    co_return false;
}

QCoro::Task<HttpOutcome> ApiClient::transport(QUrl base, const ApiRequest &request, const QString &query,
                                              const QByteArray &body, const QString &requestId)
{
    // Copies: this runs across awaits.
    const QString method = request.method;
    const QString path = request.path;
    const bool auth = request.auth;

    QString urlText = withoutTrailingSlashes(base.toString(QUrl::FullyEncoded)) + path;
    if (!query.isEmpty())
        urlText += QLatin1Char('?') + query;
    // The signature is made from the same query text and body bytes that are sent, so neither may
    // change after this line.
    const RequestSignature signature =
        m_signer.sign(body, query, method, signedRoute(base, path), m_clock.nowSeconds());

    QNetworkRequest http(QUrl::fromEncoded(urlText.toUtf8()));
    // Qt could otherwise follow a redirect by itself, to a URL this signature was not made for.
    http.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // HTTP/1.1 keeps the header names as written.
    http.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    http.setSslConfiguration(m_ssl);
    for (const auto &[name, value] : signature.headers())
        http.setRawHeader(name, value);
    http.setRawHeader("Accept", "application/json");
    http.setRawHeader("X-Platform", m_device.platform.toUtf8());
    http.setRawHeader("X-App-Version", m_device.appVersion.toUtf8());
    http.setRawHeader("X-Request-Id", requestId.toLatin1());
    // Read at send time, so an attempt after a refresh carries the new token.
    if (auth && m_session.tokens())
        http.setRawHeader("Authorization", "Bearer " + m_session.tokens()->accessToken.toUtf8());
    if (!body.isEmpty()) {
        http.setRawHeader("content-type", "application/json; charset=utf-8");
        http.setRawHeader("content-length", QByteArray::number(body.size()));
    }
    co_return co_await runHttpExchange(m_network, http, method.toLatin1(), body, m_timeouts);
}

QCoro::Task<> ApiClient::dispatchGlobal(ServerFailure failure)
{
    // App-wide effects of a failure that retries did not cure. Maintenance is recognised by code,
    // and only for actions without a case of their own.
    switch (failure.action) {
    case ServerAction::login:
        // The session reads as signed in until the store has let go of the
        // tokens: calls refused meanwhile wait for the same sign-out instead
        // of ending the session and raising the event once each.
        // The flight is made at once, while `failure` lives, so the maker holds
        // a reference: GCC 12 can destroy a co_await expression's temporary
        // twice, and a copied failure in it would be freed under its users.
        if (m_session.state().isSignedIn() || m_expiring.running())
            co_await m_expiring.run([this, &failure] { return expireSession(failure); });
        break;
    case ServerAction::forceUpdate:
        m_events.emitEvent(AppEvent::updateRequired(failure));
        break;
    default:
        if (isMaintenance(failure.code))
            m_events.emitEvent(AppEvent::maintenance(failure));
        break;
    }
}

QCoro::Task<bool> ApiClient::expireSession(ServerFailure failure)
{
    auto alive = m_alive;
    std::optional<QString> message;
    if (!failure.message.isEmpty())
        message = failure.message;
    co_await m_session.end(message);
    // Raised after end() has finished, and only if the client still exists.
    if (*alive)
        m_events.emitEvent(AppEvent::sessionExpired(failure));
    co_return true;
}

void ApiClient::followDomains(const ApiRequest &request, const Envelope &envelope, const ApiMeta &meta)
{
    // A successful /config answer brings its own domains, and the return below keeps it from
    // setting off another /config request.
    if (request.path == QLatin1String("/config") && envelope.success) {
        const QJsonValue domains = envelope.data().toObject().value(QLatin1String("domains"));
        if (domains.isObject()) {
            const QString text = QString::fromUtf8(QJsonDocument(domains.toObject()).toJson(QJsonDocument::Compact));
            fireAndForget(adoptDomains(text, meta.configVersion), QStringLiteral("Adopting pushed domains"));
        }
        return;
    }
    // With registry version 5 and nothing asked yet, an envelope with version 7 asks once. Further
    // sevens are ignored while that request runs or after it succeeds; an 8 asks again.
    if (meta.configVersion > m_registry.version() && meta.configVersion > m_lastConfigVersionAsked) {
        m_lastConfigVersionAsked = meta.configVersion;
        fireAndForget(askConfig(), QStringLiteral("Background configuration request"));
    }
}

QCoro::Task<> ApiClient::adoptDomains(QString text, qint64 version)
{
    auto alive = m_alive;
    const bool adopted = co_await m_registry.adopt(text);
    // A list that was not adopted matters only while the registry is older than the announced
    // version.
    if (*alive && !adopted && m_registry.version() < version)
        co_await m_registry.refresh(version);
}

QCoro::Task<> ApiClient::askConfig()
{
    auto alive = m_alive;
    // Built before the await: GCC 12 destroys a co_await expression's temporaries twice.
    ApiRequest request = ApiRequest::get(QStringLiteral("/config"));
    // The data can be dropped because followDomains reads the domains from the envelope before the
    // sink runs.
    DataSink ignore = [](const QJsonValue &) {};
    const Raw raw = co_await sendRaw(std::move(request), std::move(ignore));
    if (*alive && raw.failure)
        m_lastConfigVersionAsked = 0; // a later envelope asks again
}

QCoro::Task<bool> ApiClient::refreshTokens()
{
    // Callers arriving during a refresh share its result instead of sending their own.
    return m_refreshing.run([this] { return doRefresh(); });
}

QCoro::Task<bool> ApiClient::doRefresh()
{
    if (!m_session.tokens())
        co_return false;
    auto alive = m_alive;
    // Kept to tell, after a conflict, whether the stored pair has changed.
    const QString sent = m_session.tokens()->refreshToken;
    ApiRequest request = ApiRequest::withBody(
        QStringLiteral("POST"), QStringLiteral("/auth/refresh"),
        OrderedJsonObject{{QStringLiteral("refresh_token"), sent}, {QStringLiteral("device"), m_device.toJson()}});
    Reader<TokenPair> reader = [](const QJsonValue &data) {
        QString error;
        const auto pair = TokenPair::fromJson(data.toObject().value(QLatin1String("token")), &error);
        if (!pair)
            throw ParseError(error);
        return *pair;
    };
    // This passes through requestLoop too, so a refusal whose action is login ends the session
    // from here.
    const ApiResult<TokenPair> result = co_await send<TokenPair>(std::move(request), std::move(reader));
    if (!*alive)
        co_return false;
    if (const auto *success = result.success()) {
        // Awaited before reporting true, because callers then resend with the session's tokens.
        co_await m_session.updateTokens(success->data);
        co_return true;
    }
    const ServerFailure *server = result.failure()->server();
    if (server && server->code == QLatin1String("auth_refresh_conflict")) {
        // Another refresh may already have replaced the pair.
        const std::optional<TokenPair> stored = co_await m_session.reloadTokens();
        // If "A" was sent and "B" is now stored, the refresh counts as done; "A" again, or
        // nothing, counts as failed.
        co_return stored && stored->refreshToken != sent;
    }
    co_return false;
}

} // namespace lv
