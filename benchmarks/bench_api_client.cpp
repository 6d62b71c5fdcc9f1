// The API client's own cost per call (signing, envelope reading, bookkeeping)
// against a bare QNetworkAccessManager GET of the same local endpoint, both over
// the same TLS connection pool of the local test service, in one run.
#include "api/api_client.h"
#include "api/app_events.h"
#include "auth/auth_session.h"
#include "device/device_identity.h"
#include "domains/domain_registry.h"
#include "http/request_signer.h"
#include "http/server_clock.h"
#include "test_service.h"

#include <QCoreApplication>
#include <QCoroNetworkReply>
#include <QElapsedTimer>
#include <QHash>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <cstdio>

using namespace lv;

namespace {

class NullStore : public KeyValueStore
{
public:
    QHash<QString, QString> values;
    QCoro::Task<StoreRead> read(QString key) override
    {
        co_return values.contains(key) ? StoreRead::found(values.value(key)) : StoreRead::nothing();
    }
    QCoro::Task<StoreStatus> write(QString key, QString value) override
    {
        values.insert(key, value);
        co_return StoreStatus::success();
    }
    QCoro::Task<StoreStatus> remove(QString key) override
    {
        values.remove(key);
        co_return StoreStatus::success();
    }
};

QCoro::Task<bool> clientCall(ApiClient *api)
{
    // Built apart: GCC 12 fails on QStringLiteral inside a co_await expression.
    ApiRequest request = ApiRequest::get(QStringLiteral("/home"), {{QStringLiteral("page"), 1}});
    const auto r = co_await api->send<qsizetype>(std::move(request),
                                                 [](const QJsonValue &data) { return data.toObject().size(); });
    co_return r.isSuccess();
}

QCoro::Task<bool> bareCall(QNetworkAccessManager *bare, QUrl url, QSslConfiguration tls)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(tls);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    QNetworkReply *reply = bare->get(request);
    co_await reply;
    const bool ok = !reply->readAll().isEmpty();
    reply->deleteLater();
    co_return ok;
}

QCoro::Task<> run(int rounds)
{
    const QByteArray key = "bench-signing-key";
    QTemporaryDir dir;
    testservice::TestPki pki(dir.path());
    if (!pki.prepare()) {
        std::fprintf(stderr, "PKI: %s\n", qPrintable(pki.error()));
        co_return;
    }
    testservice::TestService service(pki, {key, {}});
    const QUrl base = service.baseUrl(service.openBase());

    NullStore preferences, tokens;
    ServerClock clock;
    AuthSession session(tokens, clock);
    DeviceIdentity device;
    device.id = "0123456789abcdef0123456789abcdef";
    device.platform = "windows";
    device.appVersion = "1.0.0";
    DomainRegistry registry(preferences, {}, {}, {base}, {}, [](QUrl) -> QCoro::Task<MirrorFetch> {
        co_return MirrorFetch::none();
    }, Clock::system());
    AppEvents events;
    RequestSigner signer(key);
    ApiClient api(clock, device, registry, events, session, signer);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(pki.caCertificate());
    api.setSslConfiguration(tls);

    QNetworkAccessManager bare;
    const QUrl bareUrl(base.toString() + QStringLiteral("/home?page=1"));
    // Warm both connection pools first.
    co_await clientCall(&api);
    co_await bareCall(&bare, bareUrl, tls);

    qint64 clientNs = 0, bareNs = 0;
    int failures = 0;
    QElapsedTimer timer;
    for (int i = 0; i < rounds; ++i) {
        timer.start();
        failures += !(co_await clientCall(&api));
        clientNs += timer.nsecsElapsed();
        timer.start();
        failures += !(co_await bareCall(&bare, bareUrl, tls));
        bareNs += timer.nsecsElapsed();
    }
    std::printf("rounds: %d (failures: %d)\n", rounds, failures);
    std::printf("bare QNetworkAccessManager GET: %.1f us/call\n", bareNs / 1000.0 / rounds);
    std::printf("ApiClient.send GET:             %.1f us/call\n", clientNs / 1000.0 / rounds);
    std::printf("ratio client/bare: %.2f\n", double(clientNs) / double(bareNs));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 300;
    QCoro::waitFor(run(rounds));
    return 0;
}
