/*
 * Builds the services of the core in dependency order and hands them over as one object. start()
 * is a coroutine in which each step uses what the earlier ones made: the clock and preferences
 * come first, then the registry and session, and the API client and telemetry last. A failed
 * device identity or session restore ends it with a null core and the error text, and the
 * half-built core is destroyed on the way out.
 */
#include "core_services.h"

#include "api/api_client.h"
#include "api/app_events.h"
#include "auth/auth_session.h"
#include "config/masked_secret.h"
#include "device/device_info.h"
#include "domains/domain_registry.h"
#include "domains/mirror_fetcher.h"
#include "http/request_signer.h"
#include "http/server_clock.h"
#include "storage/preferences_store.h"
#include "support/fire_and_forget.h"
#include "support/single_flight.h"
#include "telemetry/telemetry.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

namespace lv {

namespace {

constexpr qint64 kFirstConfigWaitMs = 8000;

// Waits for the registry's first refresh, but never longer than the ceiling; the
// refresh itself goes on in the background.
[[nodiscard]] QCoro::Task<> refreshWithCeiling(DomainRegistry &registry, Clock &clock)
{
    // Both background tasks hold these through their copies of finish, so the flag and the signal
    // stay alive for the slower task after this coroutine has returned.
    auto settled = std::make_shared<FlightSignal>();
    auto done = std::make_shared<bool>(false);
    // The first caller wins. If the refresh ends after 3 s, it emits the signal then, and the wait
    // that ends at 8 s finds the flag set and does nothing.
    const auto finish = [settled, done] {
        if (!*done) {
            *done = true;
            Q_EMIT settled->done();
        }
    };
    // The lambda object is gone once this statement ends, while its coroutine may still be
    // suspended. Everything it needs is therefore passed as a parameter, which lives in the
    // coroutine frame, and not captured.
    fireAndForget([](DomainRegistry &r, auto finish) -> QCoro::Task<> {
        co_await r.refresh();
        finish();
    }(registry, finish), QStringLiteral("First configuration refresh"));
    fireAndForget([](Clock &c, auto finish) -> QCoro::Task<> {
        co_await c.sleep(kFirstConfigWaitMs);
        finish();
    }(clock, finish), QStringLiteral("First configuration wait"));
    // QCoro tasks run at once up to their first suspension, so finish may have been called
    // already. A signal emitted before the wait is not replayed, and awaiting it then could hang
    // the start-up.
    if (!*done)
        co_await qCoro(settled.get(), &FlightSignal::done);
}

} // namespace

// Defined here, where the service types are complete, because deleting them through unique_ptr
// requires that.
LvCoreServices::~LvCoreServices() = default;

Clock &LvCoreServices::serverClock() const
{
    return *m_serverClock;
}

QCoro::Task<CoreStart> LvCoreServices::start(AppEnvironment environment, QString platform, KeyValueStore &tokenStore,
                                             CorePlatform options)
{
    std::unique_ptr<LvCoreServices> core(new LvCoreServices);
    core->m_clock = options.clock ? options.clock : &Clock::system();

    // 1. Preferences.
    if (options.preferences) {
        // Preferences passed in remain the caller's and have to outlive the core; m_ownPreferences
        // stays empty in that case.
        core->m_preferences = options.preferences;
    } else {
        core->m_ownPreferences = std::make_unique<PreferencesStore>();
        core->m_preferences = core->m_ownPreferences.get();
    }

    // 2. The mirrors' own HTTP client and fetcher.
    core->m_mirrorNetwork = std::make_shared<QNetworkAccessManager>();
    DomainRegistry::Fetcher fetcher = makeMirrorFetcher(*core->m_clock, options.tls, core->m_mirrorNetwork);

    // 3. The registry over the built-in bases.
    core->m_registry = std::make_unique<DomainRegistry>(*core->m_preferences, environment.configUrls,
                                                        environment.configSources, environment.apiFallbacks,
                                                        environment.configPublicKey, std::move(fetcher),
                                                        *core->m_clock);

    // 4. The session, signed out. Its expiry checks read the server-corrected
    // clock, which starts at offset 0 and learns from the first answers.
    core->m_serverClock = std::make_unique<ServerClock>(*core->m_clock);
    core->m_session = std::make_unique<AuthSession>(tokenStore, *core->m_serverClock);

    // 5. Device identity.
    static const SystemDeviceInfoSource systemInfo;
    const QString appVersion =
        options.appVersion.isEmpty() ? QCoreApplication::applicationVersion() : options.appVersion;
    DeviceIdentityLoad device = co_await DeviceIdentity::load(
        platform, *core->m_preferences, appVersion, options.deviceInfo ? *options.deviceInfo : systemInfo);
    if (!device.identity)
        co_return CoreStart{nullptr, device.error};
    core->m_device = *device.identity;

    // 6. Registry and session restore side by side.
    QCoro::Task<> initializing = core->m_registry->initialize();
    QCoro::Task<StoreStatus> restoring = core->m_session->restore();
    co_await std::move(initializing);
    const StoreStatus restored = co_await std::move(restoring);
    // Having no stored session is not a failure: restore() then succeeds and leaves the session
    // signed out. What stops the start here is an error of the token store.
    if (!restored.ok)
        co_return CoreStart{nullptr, restored.error};

    // 7. Never adopted a configuration: ask the mirrors, briefly.
    if (core->m_registry->version() < 1)
        co_await refreshWithCeiling(*core->m_registry, *core->m_clock);

    // 8-10. Events, signer and client.
    core->m_events = std::make_unique<AppEvents>();
    // AppEnvironment::fromSettings already refuses a key with malformed base64, so the empty
    // fallback applies just to an environment that was filled in another way.
    const QString signingKey = MaskedSecret::reveal(environment.signingKey).value_or(QString());
    core->m_signer = std::make_unique<RequestSigner>(signingKey.toUtf8());
    core->m_api = std::make_unique<ApiClient>(*core->m_serverClock, core->m_device, *core->m_registry,
                                              *core->m_events, *core->m_session, *core->m_signer);
    core->m_tls = options.tls;
    if (options.tls)
        core->m_api->setSslConfiguration(*options.tls);

    // 11. Telemetry, hooked into the client's call reports. It never records the
    // secret settings' values.
    core->m_telemetry =
        co_await Telemetry::start(*core->m_api, core->m_device, *core->m_preferences, *core->m_clock);
    // The key goes in revealed, because that is the form the signer works with; the masked setting
    // is a different text.
    QStringList secrets{signingKey};
    for (const QUrl &source : environment.configSources)
        secrets.append(source.toString());
    core->m_telemetry->setSecrets(secrets);

    // Moving the unique_ptr leaves the core at its address, so the references its services hold to
    // one another stay valid.
    co_return CoreStart{std::move(core), {}};
}

} // namespace lv
