#include "providers.h"

#include "api/api_client.h"
#include "core_services.h"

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

} // namespace lv
