#pragma once

#include "api/api_request.h"
#include "api/api_result.h"
#include "api/parse_error.h"
#include "http/http_exchange.h"
#include "support/single_flight.h"

#include <QJsonValue>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <QUrl>

#include <functional>
#include <optional>
#include <set>

namespace lv {

class AppEvents;
class AuthSession;
struct DeviceIdentity;
class DomainRegistry;
struct Envelope;
class RequestSigner;
class ServerClock;

// What the call-report hook learns of every call.
struct ApiCall
{
    QString path;
    QString requestId;
    std::optional<ApiFailure> failure;
};

// The one gateway to the service: base choice and failover, token refresh,
// signing, envelope reading, clock resynchronisation and the app events.
class ApiClient : public QObject
{
    Q_OBJECT
public:
    template<typename T>
    using Reader = std::function<T(const QJsonValue &data)>;

    ApiClient(ServerClock &clock, const DeviceIdentity &device, DomainRegistry &registry, AppEvents &events,
              AuthSession &session, RequestSigner &signer, QObject *parent = nullptr);
    ~ApiClient() override;

    // Never throws for a service or network outcome. The reader may throw
    // ParseError (or any std::exception), which becomes "parse: " + its text.
    template<typename T>
    [[nodiscard]] QCoro::Task<ApiResult<T>> send(ApiRequest request, Reader<T> reader);

    // The single-flight token refresh: true when fresh tokens are in place.
    [[nodiscard]] QCoro::Task<bool> refreshTokens();

    std::function<void(const ApiCall &)> onCall;

    void setTimeouts(HttpTimeouts timeouts) { m_timeouts = timeouts; }
    // The TLS settings of every request; local test builds add their trust anchor here.
    void setSslConfiguration(const QSslConfiguration &configuration) { m_ssl = configuration; }
    QNetworkAccessManager &network() { return m_network; }

private:
    using DataSink = std::function<void(const QJsonValue &data)>;
    struct Raw
    {
        ApiMeta meta;
        std::optional<ApiFailure> failure;
    };

    [[nodiscard]] QCoro::Task<Raw> sendRaw(ApiRequest request, DataSink sink);
    [[nodiscard]] QCoro::Task<Raw> requestLoop(ApiRequest request, QString query, DataSink sink, QString requestId);
    [[nodiscard]] QCoro::Task<HttpOutcome> transport(QUrl base, const ApiRequest &request, const QString &query,
                                       const QByteArray &body, const QString &requestId);
    std::optional<QUrl> nextBase(const QUrl &tried) const;
    [[nodiscard]] QCoro::Task<bool> refreshBases(bool retry);
    [[nodiscard]] QCoro::Task<> dispatchGlobal(ServerFailure failure);
    [[nodiscard]] QCoro::Task<bool> expireSession(ServerFailure failure);
    void followDomains(const ApiRequest &request, const Envelope &envelope, const ApiMeta &meta);
    [[nodiscard]] QCoro::Task<> adoptDomains(QString text, qint64 version);
    [[nodiscard]] QCoro::Task<> askConfig();
    [[nodiscard]] QCoro::Task<bool> doRefresh();

    ServerClock &m_clock;
    const DeviceIdentity &m_device;
    DomainRegistry &m_registry;
    AppEvents &m_events;
    AuthSession &m_session;
    RequestSigner &m_signer;
    QNetworkAccessManager m_network;
    QSslConfiguration m_ssl = QSslConfiguration::defaultConfiguration();
    HttpTimeouts m_timeouts;
    SingleFlight<bool> m_refreshing;
    SingleFlight<bool> m_expiring;
    qint64 m_lastConfigVersionAsked = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

template<typename T>
[[nodiscard]] QCoro::Task<ApiResult<T>> ApiClient::send(ApiRequest request, Reader<T> reader)
{
    std::optional<T> value;
    // Built before the await: GCC 12 may destroy a co_await expression's temporaries twice.
    DataSink sink = [&value, reader = std::move(reader)](const QJsonValue &data) { value.emplace(reader(data)); };
    Raw raw = co_await sendRaw(std::move(request), std::move(sink));
    if (raw.failure)
        co_return ApiResult<T>(*raw.failure);
    co_return ApiResult<T>(ApiSuccess<T>{std::move(*value), raw.meta});
}

} // namespace lv
