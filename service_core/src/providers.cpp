/*
 * Defines the entries of the application's container and how each is built from the others.
 * Reading a repository goes down through apiClientProvider or straight to lvCoreProvider, and each
 * step returns null when the one below it cannot be built. The core entry cannot build itself, so
 * ProviderContainer::override has to store the started services first. Failures are not cached:
 * the container keeps a value only once it exists, so a later read tries again. Values are stored
 * and cast back by name, so every name must be unique.
 */
#include "providers.h"

#include "api/api_client.h"
#include "core_services.h"
#include "repositories/catalog_repository.h"
#include "repositories/comments_repository.h"
#include "repositories/discover_repository.h"
#include "repositories/finance_repository.h"
#include "repositories/notifications_repository.h"
#include "repositories/people_repository.h"
#include "repositories/auth_repository.h"
#include "repositories/system_repository.h"
#include "repositories/content_repository.h"
#include "repositories/account_repository.h"

namespace lv {

// The builder runs only when no override is stored, because read looks the name up first. It
// writes through error without a null check: read always passes the address of its own string, and
// a direct caller of create must pass one too.
const Provider<LvCoreServices> lvCoreProvider{
    QStringLiteral("lvCoreProvider"),
    [](ProviderContainer &, QString *error) -> std::shared_ptr<LvCoreServices> {
        *error = QStringLiteral("lvCoreProvider must be overridden with LvCoreServices.start()");
        return nullptr;
    },
};

const Provider<ApiClient> apiClientProvider{
    QStringLiteral("apiClientProvider"),
    [](ProviderContainer &container, QString *error) -> std::shared_ptr<ApiClient> {
        // The error pointer is handed on unchanged, so the text set by lvCoreProvider reaches
        // whoever read the outer entry.
        const std::shared_ptr<LvCoreServices> core = container.read(lvCoreProvider, error);
        if (!core)
            return nullptr;
        // Shares the core's lifetime: the client belongs to the core services.
        return std::shared_ptr<ApiClient>(core, &core->api());
    },
};

namespace {

// A stateless repository over the API client; keeps the client alive as long as itself.
template<typename R>
Provider<R> overApiClient(const char *name)
{
    // The lambda reads apiClientProvider when it is called, so nothing is built while these
    // globals are being initialised.
    return {QString::fromLatin1(name), [](ProviderContainer &container, QString *error) -> std::shared_ptr<R> {
                const std::shared_ptr<ApiClient> api = container.read(apiClientProvider, error);
                if (!api)
                    return nullptr;
                // The deleter's copy of api is released only after delete has run, so the
                // repository's client reference holds through its destructor. The container stores
                // a shared_ptr<void>, but this deleter stays in the control block and still
                // deletes an R.
                return std::shared_ptr<R>(new R(*api), [api](R *repository) { delete repository; });
            }};
}

} // namespace

// The string is the container's key, not just a label: a copied entry that kept the old string
// would get the other repository, cast to the wrong type.
const Provider<CatalogRepository> catalogRepositoryProvider =
    overApiClient<CatalogRepository>("catalogRepositoryProvider");
const Provider<DiscoverRepository> discoverRepositoryProvider =
    overApiClient<DiscoverRepository>("discoverRepositoryProvider");
const Provider<CommentsRepository> commentsRepositoryProvider =
    overApiClient<CommentsRepository>("commentsRepositoryProvider");
const Provider<PeopleRepository> peopleRepositoryProvider =
    overApiClient<PeopleRepository>("peopleRepositoryProvider");
const Provider<NotificationsRepository> notificationsRepositoryProvider =
    overApiClient<NotificationsRepository>("notificationsRepositoryProvider");
const Provider<FinanceRepository> financeRepositoryProvider =
    overApiClient<FinanceRepository>("financeRepositoryProvider");

const Provider<SystemRepository> systemRepositoryProvider{
    QStringLiteral("systemRepositoryProvider"),
    [](ProviderContainer &container, QString *error) -> std::shared_ptr<SystemRepository> {
        const std::shared_ptr<ApiClient> api = container.read(apiClientProvider, error);
        if (!api)
            return nullptr;
        // The document must name this device's platform.
        const std::shared_ptr<LvCoreServices> core = container.read(lvCoreProvider, error);
        // Null here means apiClientProvider was overridden and lvCoreProvider was not; otherwise
        // the client's own builder has already read the core.
        if (!core)
            return nullptr;
        // Holding api is enough: the pointer built by apiClientProvider shares the core's control
        // block, so the core stays alive with it.
        return std::shared_ptr<SystemRepository>(new SystemRepository(*api, core->device().platform),
                                                 [api](SystemRepository *repository) { delete repository; });
    },
};

// Takes the client from the core and not from apiClientProvider, so overriding that entry does not
// change the client used for signing in.
const Provider<AuthRepository> authRepositoryProvider{
    QStringLiteral("authRepositoryProvider"),
    [](ProviderContainer &container, QString *error) -> std::shared_ptr<AuthRepository> {
        const std::shared_ptr<LvCoreServices> core = container.read(lvCoreProvider, error);
        if (!core)
            return nullptr;
        // Keeps the core (client, session, device identity) alive as long as the repository.
        return std::shared_ptr<AuthRepository>(new AuthRepository(core->api(), core->session(), core->device()),
                                               [core](AuthRepository *repository) { delete repository; });
    },
};

// Does by hand what overApiClient does, so a change to the ownership there has to be repeated
// here.
const Provider<ContentRepository> contentRepositoryProvider{
    QStringLiteral("contentRepositoryProvider"),
    [](ProviderContainer &container, QString *error) -> std::shared_ptr<ContentRepository> {
        const std::shared_ptr<ApiClient> api = container.read(apiClientProvider, error);
        if (!api)
            return nullptr;
        // Keeps the client alive as long as the repository.
        return std::shared_ptr<ContentRepository>(new ContentRepository(*api),
                                                  [api](ContentRepository *repository) { delete repository; });
    },
};

// As with authRepositoryProvider, a replaced apiClientProvider has no effect here; replace the
// core or this entry instead.
const Provider<AccountRepository> accountRepositoryProvider{
    QStringLiteral("accountRepositoryProvider"),
    [](ProviderContainer &container, QString *error) -> std::shared_ptr<AccountRepository> {
        const std::shared_ptr<LvCoreServices> core = container.read(lvCoreProvider, error);
        if (!core)
            return nullptr;
        // Keeps the core, and so its API client, alive as long as the repository.
        return std::shared_ptr<AccountRepository>(new AccountRepository(core->api()),
                                                  [core](AccountRepository *repository) { delete repository; });
    },
};

} // namespace lv
