#pragma once

#include "api/api_failure.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace lv {

struct ServerConfig;
struct UpdateInfo;

// The outcome of the start-up checks.
struct StartupResult
{
    enum class Kind { ready, failed, maintenance, updateRequired };
    Kind kind = Kind::ready;
    QString text;           // failed: the user text; maintenance: the service's message
    QVariantMap updateInfo; // updateRequired: the update-info map

    static StartupResult ready() { return {}; }
    static StartupResult failed(QString t) { return {Kind::failed, std::move(t), {}}; }
    static StartupResult maintenance(QString t) { return {Kind::maintenance, std::move(t), {}}; }
    static StartupResult updateRequired(QVariantMap m) { return {Kind::updateRequired, {}, std::move(m)}; }
};

// Decides from the server configuration whether the application may go on.
class StartupService
{
public:
    [[nodiscard]] static QCoro::Task<StartupResult> run(bool retry);
    [[nodiscard]] static QCoro::Task<std::optional<QVariantMap>> fetchUpdateInfo();

    static QVariantMap updateInfoOf(const UpdateInfo &info, const QString &runningVersion);
    static QVariantMap updateInfoOfFailure(const ServerFailure &failure);

    // The last configuration fetched successfully; empty until then.
    static const std::optional<ServerConfig> &lastConfig();

private:
    static std::optional<ServerConfig> &lastConfigSlot();
};

} // namespace lv
