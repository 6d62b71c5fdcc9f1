/*
 * Decides whether the application may start, from the configuration the server sends or from its
 * refusal. run() fetches the configuration, keeps it in the slot that lastConfig() reads, passes
 * its telemetry and social settings on and then picks one result. fetchUpdateInfo() fetches and
 * stores it the same way but answers only about updates. Both describe an update with the same map
 * keys, whichever of the two sources it came from.
 */
#include "services/startup_service.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "models/server_config.h"
#include "repositories/system_repository.h"
#include "services/global_data_service.h"
#include "telemetry/telemetry.h"

namespace lv {

namespace {

// An absent text becomes an invalid QVariant, so its key stays in the map and differs from an
// empty string.
QVariant orNull(const std::optional<QString> &value)
{
    return value ? QVariant(*value) : QVariant();
}

bool isMaintenanceCode(const QString &code)
{
    return code == QLatin1String("lv_api_maintenance") || code == QLatin1String("lv_api_platform_maintenance");
}

QString runningVersion()
{
    return Lv::services().device().appVersion;
}

} // namespace

// The reference from lastConfig() points at this same slot, so a later successful fetch shows
// through it; a failed fetch leaves the earlier configuration in place.
std::optional<ServerConfig> &StartupService::lastConfigSlot()
{
    static std::optional<ServerConfig> slot;
    return slot;
}

const std::optional<ServerConfig> &StartupService::lastConfig()
{
    return lastConfigSlot();
}

QVariantMap StartupService::updateInfoOf(const UpdateInfo &info, const QString &running)
{
    return {
        {QStringLiteral("latest_version"), info.latestVersion},
        {QStringLiteral("min_version"), info.minVersion},
        {QStringLiteral("download_url"), orNull(info.downloadUrl)},
        {QStringLiteral("force_update"), info.requiresUpdate(running)},
        {QStringLiteral("message"), orNull(info.message)},
        {QStringLiteral("update_message"), orNull(info.message)},
    };
}

QVariantMap StartupService::updateInfoOfFailure(const ServerFailure &failure)
{
    const QJsonObject &d = failure.details;
    const QJsonValue latest = d.value(QLatin1String("latest_version"));
    // Only a null or missing latest_version falls back: details holding just min_version "2.0.0"
    // give "2.0.0" for both keys, while an empty latest_version is kept.
    const QJsonValue chosen = latest.isNull() || latest.isUndefined() ? d.value(QLatin1String("min_version")) : latest;
    return {
        {QStringLiteral("latest_version"), chosen.toVariant()},
        {QStringLiteral("min_version"), d.value(QLatin1String("min_version")).toVariant()},
        {QStringLiteral("download_url"), d.value(QLatin1String("download_url")).toVariant()},
        {QStringLiteral("force_update"), true},
        {QStringLiteral("message"), failure.message},
        {QStringLiteral("update_message"), failure.message},
    };
}

QCoro::Task<StartupResult> StartupService::run(bool retry)
{
    const std::shared_ptr<SystemRepository> system = Lv::read(systemRepositoryProvider);
    const ApiResult<ServerConfig> result = co_await system->config(retry);

    if (const auto *success = result.success()) {
        const ServerConfig &config = success->data;
        // Stored before the checks, so lastConfig() is also filled when this run ends in
        // maintenance or a required update.
        lastConfigSlot() = config;
        Lv::services().telemetry().configure(config.telemetry);
        GlobalDataService::instance().setSocials(config.socials.telegram, config.socials.instagram);
        // Maintenance goes before the update check: when both apply, the result is maintenance.
        if (config.maintenance.active)
            co_return StartupResult::maintenance(config.maintenance.message.value_or(QString()));
        if (config.update.requiresUpdate(runningVersion()))
            co_return StartupResult::updateRequired(updateInfoOf(config.update, runningVersion()));
        co_return StartupResult::ready();
    }

    const ApiFailure &failure = *result.failure();
    if (const ServerFailure *server = failure.server()) {
        // The action is looked at before the code, so a forced update wins over a maintenance
        // code.
        if (server->action == ServerAction::forceUpdate)
            co_return StartupResult::updateRequired(updateInfoOfFailure(*server));
        if (isMaintenanceCode(server->code))
            co_return StartupResult::maintenance(server->message);
    }
    // Server failures that are neither of the two above end here as well.
    co_return StartupResult::failed(FailureText::of(failure));
}

QCoro::Task<std::optional<QVariantMap>> StartupService::fetchUpdateInfo()
{
    const std::shared_ptr<SystemRepository> system = Lv::read(systemRepositoryProvider);
    const ApiResult<ServerConfig> result = co_await system->config(false);
    if (const auto *success = result.success()) {
        lastConfigSlot() = success->data;
        // The map comes back even when no update is needed; force_update then holds false.
        co_return updateInfoOf(success->data.update, runningVersion());
    }
    if (const ServerFailure *server = result.failure()->server(); server && server->action == ServerAction::forceUpdate)
        co_return updateInfoOfFailure(*server);
    co_return std::nullopt;
}

} // namespace lv
