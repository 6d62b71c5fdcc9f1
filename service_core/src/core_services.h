#pragma once

#include "config/app_environment.h"
#include "device/device_identity.h"

#include <QCoroTask>
#include <QSslConfiguration>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace lv {

class ApiClient;
class AppEvents;
class AuthSession;
class Clock;
class DeviceInfoSource;
class DomainRegistry;
class KeyValueStore;
class RequestSigner;
class ServerClock;
class Telemetry;
struct CoreStart;

// What the platform gives the core besides the environment; tests replace parts.
struct CorePlatform
{
    KeyValueStore *preferences = nullptr; // none: the application's preferences file
    Clock *clock = nullptr;               // none: the system clock
    const DeviceInfoSource *deviceInfo = nullptr;
    QString appVersion;                   // empty: the application's version
    std::optional<QSslConfiguration> tls; // local test builds add their trust anchor
};

// Every core service, built in a fixed order at start-up and kept for the process.
class LvCoreServices
{
public:
    [[nodiscard]] static QCoro::Task<CoreStart> start(AppEnvironment environment, QString platform, KeyValueStore &tokenStore,
                                        CorePlatform options = {});
    ~LvCoreServices();

    const DeviceIdentity &device() const { return m_device; }
    AuthSession &session() const { return *m_session; }
    AppEvents &events() const { return *m_events; }
    ApiClient &api() const { return *m_api; }
    KeyValueStore &preferences() const { return *m_preferences; }
    DomainRegistry &registry() const { return *m_registry; }
    Telemetry &telemetry() const { return *m_telemetry; }
    // Device time corrected by the service's answers: expiry checks use it.
    Clock &serverClock() const;
    // The TLS settings the platform gave (the client's requests use them); none: Qt's defaults.
    const std::optional<QSslConfiguration> &tls() const { return m_tls; }

private:
    LvCoreServices() = default;

    std::unique_ptr<KeyValueStore> m_ownPreferences;
    KeyValueStore *m_preferences = nullptr;
    Clock *m_clock = nullptr;
    std::optional<QSslConfiguration> m_tls;
    std::shared_ptr<QNetworkAccessManager> m_mirrorNetwork;
    std::unique_ptr<DomainRegistry> m_registry;
    std::unique_ptr<AuthSession> m_session;
    DeviceIdentity m_device;
    std::unique_ptr<ServerClock> m_serverClock;
    std::unique_ptr<AppEvents> m_events;
    std::unique_ptr<RequestSigner> m_signer;
    std::unique_ptr<ApiClient> m_api;
    // Declared last: it goes first and takes its hook off the client.
    std::unique_ptr<Telemetry> m_telemetry;
};

// The started services, or why they could not start.
struct CoreStart
{
    std::unique_ptr<LvCoreServices> services;
    QString error;
};

} // namespace lv
