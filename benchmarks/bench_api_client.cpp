// The API client's own cost per call (signing, envelope reading, bookkeeping)
// against a bare QNetworkAccessManager GET carrying the same headers. Both hit
// the test service's bench route, which answers the same envelope bytes to any
// request without checking it, so both sides cost the service alike. The
// service runs on a thread of its own: the process's CPU time less that
// thread's is what the client side spends.
#include "api/api_client.h"
#include "api/app_events.h"
#include "auth/auth_session.h"
#include "bench_route.h"
#include "bench_stats.h"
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
#include <QThread>

#include <cstdio>
#include <numeric>
#include <memory>

#include <pthread.h>
#include <time.h>

using namespace lv;

namespace {

// Holds its values in memory, and its coroutines never suspend, so no disk access gets into the
// timed calls.
class NullStore : public KeyValueStore
{
public:
    QHash<QString, QString> values;
    QCoro::Task<StoreRead> read(QString key) override
    {
        // A missing key is reported as nothing(), which stays distinct from a stored empty value.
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

// Reads a CPU clock, of the process or of one thread, as whole nanoseconds. Only differences
// between two readings of the same clock are of use here.
qint64 cpuNs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The test service and its PKI, owned by a thread of their own.
class ServiceThread
{
public:
    explicit ServiceThread(QByteArray key)
    {
        m_thread.start();
        // From here on, functors invoked on m_context run in m_thread's event loop, which is what
        // onThread relies on.
        m_context.moveToThread(&m_thread);
        // The service and its PKI are created on the thread that will run them. The call blocks
        // until this is done, so the constructing thread can then read m_error, m_base, m_ca and
        // m_clock without a lock.
        onThread([this, key] {
            m_pki = std::make_unique<testservice::TestPki>(m_dir.path());
            // On failure m_service stays null and m_clock unset, so callers check error() before
            // they use anything else.
            if (!m_pki->prepare()) {
                m_error = m_pki->error();
                return;
            }
            m_service = std::make_unique<testservice::TestService>(*m_pki, testservice::TestServiceOptions{key, {}});
            m_base = m_service->baseUrl(m_service->openBase());
            m_ca = m_pki->caCertificate();
            // Has to run on the service's thread, as pthread_self() names the calling thread. The
            // clock id it yields can then be read from another thread through cpu().
            pthread_getcpuclockid(pthread_self(), &m_clock);
        });
    }
    ~ServiceThread()
    {
        // Both objects are destroyed on the thread that made them, while its event loop still
        // runs. The service goes first because it was built from *m_pki.
        onThread([this] {
            m_service.reset();
            m_pki.reset();
        });
        m_thread.quit();
        // A QThread must not be destroyed while it is running, so the destructor waits for the
        // loop to end before the members go.
        m_thread.wait();
    }

    // Blocks the caller until f has run, so f may capture the caller's locals by reference.
    // Calling it from the service's own thread would deadlock.
    template<typename F>
    void onThread(F f)
    {
        QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection);
    }

    QString error() const { return m_error; }
    QUrl base() const { return m_base; }
    QSslCertificate ca() const { return m_ca; }
    qint64 cpu() const { return cpuNs(m_clock); }
    QList<testservice::Header> lastHeaders()
    {
        QList<testservice::Header> headers;
        // The request list belongs to the service's thread, so it is copied there. At least one
        // request must have arrived, since last() needs a list that is not empty.
        onThread([this, &headers] { headers = m_service->requests().last().headers; });
        return headers;
    }

private:
    QThread m_thread;
    QObject m_context;
    QTemporaryDir m_dir;
    std::unique_ptr<testservice::TestPki> m_pki;
    std::unique_ptr<testservice::TestService> m_service;
    QUrl m_base;
    QSslCertificate m_ca;
    QString m_error;
    clockid_t m_clock{};
};

[[nodiscard]] QCoro::Task<bool> clientCall(ApiClient *api)
{
    // Built apart: GCC 12 fails on QStringLiteral inside a co_await expression.
    ApiRequest request = ApiRequest::get(QLatin1String(testservice::kBenchPath), {{QStringLiteral("page"), 1}});
    const auto r = co_await api->send<qsizetype>(std::move(request),
                                                 [](const QJsonValue &data) { return data.toObject().size(); });
    co_return r.isSuccess();
}

// Both pointers are used after the coroutine starts, so the manager and the request must outlive
// the returned task.
[[nodiscard]] QCoro::Task<bool> bareCall(QNetworkAccessManager *bare, const QNetworkRequest *request)
{
    QNetworkReply *reply = bare->get(*request);
    co_await reply;
    const bool ok = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200
        && !reply->readAll().isEmpty();
    // The caller of get() owns the reply; without this, one reply per round would pile up until
    // the manager is destroyed.
    reply->deleteLater();
    co_return ok;
}

struct Side
{
    QList<double> callWallNs;
    // A running sum over all calls, unlike the wall times, which are kept singly so that a median
    // can be taken.
    qint64 clientCpuNs = 0; // the process less the service's thread
    int failures = 0;

    double meanWallNs() const
    {
        return callWallNs.isEmpty() ? 0 : std::accumulate(callWallNs.cbegin(), callWallNs.cend(), 0.0) / callWallNs.size();
    }
};

// Times one call and adds it to the side. If the process used 300 us of CPU meanwhile and the
// service's thread 120 us, 180 us are added to clientCpuNs.
template<typename Call>
[[nodiscard]] QCoro::Task<> measure(Side &side, ServiceThread &service, Call call)
{
    QElapsedTimer timer;
    const qint64 cpu0 = cpuNs(CLOCK_PROCESS_CPUTIME_ID), service0 = service.cpu();
    timer.start();
    // A failed call adds one to failures, and its time is still recorded.
    side.failures += !(co_await call());
    // Read before the CPU clocks, so that reading those does not count as wall time.
    side.callWallNs.append(double(timer.nsecsElapsed()));
    side.clientCpuNs += (cpuNs(CLOCK_PROCESS_CPUTIME_ID) - cpu0) - (service.cpu() - service0);
}

[[nodiscard]] QCoro::Task<> run(int rounds)
{
    const QByteArray key = "bench-signing-key";
    // Declared ahead of the client objects and so destroyed after them: the service outlives every
    // connection made to it.
    ServiceThread service(key);
    if (!service.error().isEmpty()) {
        std::fprintf(stderr, "PKI: %s\n", qPrintable(service.error()));
        co_return;
    }
    const QUrl base = service.base();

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
    // The service's certificate comes from its own test CA, which the default configuration does
    // not know. Both sides use this same configuration.
    tls.addCaCertificate(service.ca());
    api.setSslConfiguration(tls);

    // Warm the client's pool, then copy its signed request's headers to the bare one.
    co_await clientCall(&api);
    QNetworkRequest bareRequest(QUrl(base.toString() + QLatin1String(testservice::kBenchPath) + QLatin1String("?page=1")));
    bareRequest.setSslConfiguration(tls);
    bareRequest.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // With redirects left alone, a redirect answer would fail the status check in bareCall rather
    // than add a second request to the timing.
    bareRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    int copied = 0;
    // The last request seen must still be the client's warm-up call, so this comes before the
    // first bare call.
    for (const auto &[name, value] : service.lastHeaders()) {
        const QByteArray lower = name.toLower();
        // These describe the connection and the body rather than the client's signing, and
        // QNetworkAccessManager handles them for its own request.
        if (lower == "host" || lower == "connection" || lower == "content-length")
            continue;
        bareRequest.setRawHeader(name, value);
        ++copied;
    }
    QNetworkAccessManager bare;
    // Opens the bare side's connection in advance, so its TLS handshake stays out of the measured
    // rounds.
    co_await bareCall(&bare, &bareRequest);

    Side client, plain;
    for (int i = 0; i < rounds; ++i) {
        // Alternating sides share whatever else the machine is doing.
        co_await measure(client, service, [&api] { return clientCall(&api); });
        // Starts only after the client's call has ended: the process clock covers both sides, so
        // overlapping calls would be charged to each other.
        co_await measure(plain, service, [&bare, &bareRequest] { return bareCall(&bare, &bareRequest); });
    }
    const double n = rounds;
    std::printf("rounds: %d (failures: client %d, bare %d); bare request carries %d copied headers\n", rounds,
                client.failures, plain.failures, copied);
    std::printf("bare GET, same headers:  %.1f us/call wall (median %.1f), %.1f us/call client-side CPU\n",
                plain.meanWallNs() / 1e3, median(plain.callWallNs) / 1e3, plain.clientCpuNs / 1e3 / n);
    std::printf("ApiClient.send GET:      %.1f us/call wall (median %.1f), %.1f us/call client-side CPU\n",
                client.meanWallNs() / 1e3, median(client.callWallNs) / 1e3, client.clientCpuNs / 1e3 / n);
    // The service's thread is already taken out of both sums, so 250 us for the client and 180 us
    // for the bare request print as 70 us.
    std::printf("client's own CPU per call (beyond the bare request): %.1f us\n",
                (client.clientCpuNs - plain.clientCpuNs) / 1e3 / n);
    std::printf("ratio client/bare (wall, median call): %.2f (target at most 1.20; of the means %.2f)\n",
                median(client.callWallNs) / median(plain.callWallNs), client.meanWallNs() / plain.meanWallNs());
    std::printf("ratio client/bare (client-side CPU): %.2f\n", double(client.clientCpuNs) / double(plain.clientCpuNs));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 1000;
    // Runs an event loop until the coroutine finishes, so the network replies are delivered
    // without app.exec().
    QCoro::waitFor(run(rounds));
    return 0;
}
