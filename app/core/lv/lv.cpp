/*
 * Starts the core services and holds them, with the token stores and the provider container, in
 * static slots that the rest of the program reads. start() fills the store slots and hands the
 * services to install(), which builds the container; services() and container() throw StateError
 * while their slot is empty.
 */
#include "core/lv/lv.h"

#include "storage/fallback_store.h"
#include "storage/preferences_store.h"
#include "storage/secure_store.h"
#include "utils/network_image_factory.h"

namespace lv {

namespace {

const char kNotStarted[] = "Lv.start() has not completed";

} // namespace

QCoro::Task<QString> Lv::start(AppEnvironment environment, CorePlatform platform)
{
    auto secure = std::make_unique<SecureStore>();
    auto preferences = std::make_unique<PreferencesStore>();
    auto tokenStore = std::make_unique<FallbackStore>(*secure, *preferences);
    QString platformName = QStringLiteral("windows");
    CoreStart started =
        co_await LvCoreServices::start(std::move(environment), std::move(platformName), *tokenStore, std::move(platform));
    // A failed start returns here before any slot is touched, so an earlier core stays in place
    // and the new stores are dropped.
    if (!started.services)
        co_return started.error.isEmpty() ? QStringLiteral("the core services did not start") : started.error;

    // A retry replaces the earlier core; the stores it used go with it.
    s_container.reset();
    s_services.reset();
    s_secure = std::move(secure);
    s_tokenPreferences = std::move(preferences);
    s_tokenStore = std::move(tokenStore);
    install(std::shared_ptr<LvCoreServices>(std::move(started.services)));
    co_return QString();
}

// Null services are accepted: isStarted() is then false and services() throws, but a container
// exists all the same.
void Lv::install(std::shared_ptr<LvCoreServices> services)
{
    s_services = std::move(services);
    // Images are fetched with the TLS settings of the core's client.
    NetworkImageFactory::setTls(s_services ? s_services->tls() : std::nullopt);
    s_container = std::make_unique<ProviderContainer>();
    s_container->override(lvCoreProvider, s_services);
}

LvCoreServices &Lv::services()
{
    if (!s_services)
        throw StateError(kNotStarted);
    return *s_services;
}

ProviderContainer &Lv::container()
{
    if (!s_container)
        throw StateError(kNotStarted);
    return *s_container;
}

} // namespace lv
