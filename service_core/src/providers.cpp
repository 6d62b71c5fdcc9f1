#include "providers.h"

#include "api/api_client.h"
#include "core_services.h"
#include "repositories/content_repository.h"
#include "repositories/account_repository.h"

namespace lv {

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
        const std::shared_ptr<LvCoreServices> core = container.read(lvCoreProvider, error);
        if (!core)
            return nullptr;
        // Shares the core's lifetime: the client belongs to the core services.
        return std::shared_ptr<ApiClient>(core, &core->api());
    },
};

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
