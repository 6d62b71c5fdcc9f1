#pragma once

#include "config/app_environment.h"
#include "core_services.h"
#include "providers.h"

#include <QCoroTask>

#include <memory>
#include <stdexcept>

namespace lv {

// Reading the core before it started: a programming error.
class StateError : public std::logic_error
{
public:
    using std::logic_error::logic_error;
};

// The started core services and the application-wide provider container, for
// code outside the view tree. Both slots are empty until start() completes and
// are replaced by every later start().
class Lv
{
public:
    // Builds the token store, starts the core services and the container.
    // Returns the error text of a failed start (empty on success).
    [[nodiscard]] static QCoro::Task<QString> start(AppEnvironment environment, CorePlatform platform = {});

    static bool isStarted() { return bool(s_services); }
    static LvCoreServices &services();
    static ProviderContainer &container();

    template<typename T>
    static std::shared_ptr<T> read(const Provider<T> &provider)
    {
        QString error;
        std::shared_ptr<T> value = container().read(provider, &error);
        if (!value)
            throw StateError(error.toStdString());
        return value;
    }

    // Tests install their own core.
    static void install(std::shared_ptr<LvCoreServices> services);

private:
    static inline std::shared_ptr<LvCoreServices> s_services;
    static inline std::unique_ptr<ProviderContainer> s_container;
    static inline std::unique_ptr<KeyValueStore> s_secure;
    static inline std::unique_ptr<KeyValueStore> s_tokenPreferences;
    static inline std::unique_ptr<KeyValueStore> s_tokenStore;
};

} // namespace lv
