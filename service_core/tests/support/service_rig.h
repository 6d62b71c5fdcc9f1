#pragma once

#include "api/api_client.h"
#include "api/app_events.h"
#include "auth/auth_session.h"
#include "device/device_identity.h"
#include "device/device_info.h"
#include "domains/domain_registry.h"
#include "domains/mirror_fetcher.h"
#include "http/request_signer.h"
#include "http/server_clock.h"
#include "support/await.h"
#include "support/memory_store.h"

#include "test_service.h"

#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace lv::test {

// A machine that tells nothing about itself.
class NoDeviceInfo : public DeviceInfoSource
{
public:
    std::optional<WindowsDeviceInfo> query() const override { return std::nullopt; }
};

inline const QByteArray kSigningKey = "7RYt6t6aD2iLoF9jKAKJeWwhq8yMk8yyoPQLznNJbGmDoJlXIQFg8K0wNcvNvCVs";

// The PKI is made once per test process; making certificates takes a while.
inline testservice::TestPki &sharedPki()
{
    static QTemporaryDir dir;
    static testservice::TestPki pki(dir.path());
    static const bool ready = pki.prepare();
    if (!ready)
        qFatal("test PKI: %s", qPrintable(pki.error()));
    return pki;
}

inline QSslConfiguration trustingTestCa()
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.addCaCertificate(sharedPki().caCertificate());
    return tls;
}

// The whole client (registry, session, signer, API client) against the local
// test service over real TLS. The device clock is a ManualClock that starts at
// the real time, so throttles can be moved without waiting.
struct ServiceRig
{
    // basePath, when given, replaces the path of every base URL.
    explicit ServiceRig(QList<testservice::BaseMode> modes, QList<QUrl> mirrorSources = {},
                        const QString &basePath = {})
        : service(sharedPki(), {kSigningKey, {}}),
          clock(QDateTime::currentMSecsSinceEpoch()),
          serverClock(clock),
          session(tokens, serverClock)
    {
        QList<QUrl> bases;
        for (const auto mode : modes) {
            QUrl base = service.baseUrl(service.openBase(mode));
            if (!basePath.isNull())
                base.setPath(basePath);
            bases << base;
        }
        fallbacks = bases;
        device.id = "0123456789abcdef0123456789abcdef";
        device.platform = "windows";
        device.appVersion = "1.4.2";
        device.osVersion = "windows";
        registry = std::make_unique<DomainRegistry>(
            preferences, mirrorSources, QList<QUrl>{}, fallbacks,
            QString::fromLatin1(service.mirrors().publicKey().toBase64()),
            makeMirrorFetcher(clock, trustingTestCa()), clock);
        signer = std::make_unique<RequestSigner>(kSigningKey);
        api = std::make_unique<ApiClient>(serverClock, device, *registry, events, session, *signer);
        api->setSslConfiguration(trustingTestCa());
        api->setTimeouts({1500, 1500, 1500});
    }

    // Signs the user in with tokens the service issued.
    testservice::TokenPair signIn(qint64 accessTtl = 3600)
    {
        const auto issued = service.issueTokens(7, accessTtl);
        QString error;
        const auto pair = TokenPair::fromJson(
            QJsonObject{{"access_token", issued.accessToken},
                        {"refresh_token", issued.refreshToken},
                        {"expires_at", issued.expiresAt},
                        {"refresh_expires_at", issued.refreshExpiresAt}},
            &error);
        if (!pair)
            qFatal("token pair: %s", qPrintable(error));
        QCoro::waitFor(session.start(*pair, 7));
        return issued;
    }

    // The requests the service saw on one path.
    QList<testservice::LoggedRequest> seen(const QString &pathSuffix) const
    {
        QList<testservice::LoggedRequest> out;
        for (const auto &r : service.requests())
            if (r.path.endsWith(pathSuffix))
                out << r;
        return out;
    }

    testservice::TestService service;
    ManualClock clock;
    ServerClock serverClock;
    MemoryStore preferences;
    MemoryStore tokens;
    AuthSession session;
    DeviceIdentity device;
    AppEvents events;
    QList<QUrl> fallbacks;
    std::unique_ptr<DomainRegistry> registry;
    std::unique_ptr<RequestSigner> signer;
    std::unique_ptr<ApiClient> api;
};

inline ApiClient::Reader<QJsonValue> rawData()
{
    return [](const QJsonValue &data) { return data; };
}

} // namespace lv::test
