#include "repositories/system_repository.h"

#include "api/api_client.h"
#include "models/strict_reader.h"

namespace lv {

namespace {

ServerConfig configOf(const QJsonValue &data)
{
    return ServerConfig::fromJson(requireObject(data, "ServerConfig"));
}

} // namespace

QCoro::Task<ApiResult<ServerConfig>> SystemRepository::config(bool retry)
{
    // Everything the call needs after its first wait, so the repository may go.
    ApiClient &api = m_api;
    const QString platform = m_platform;
    const Clock &clock = m_clock;

    ApiRequest request = ApiRequest::get(QStringLiteral("/config"));
    request.retry = retry;
    ApiResult<ServerConfig> first = co_await api.send<ServerConfig>(request, &configOf);
    if (!first.isSuccess() || first.success()->data.platform == platform)
        co_return first;

    // A cache between us and the service may have answered for another platform.
    request.query.insert(QStringLiteral("fresh"), clock.nowMs());
    ApiResult<ServerConfig> second = co_await api.send<ServerConfig>(request, &configOf);
    if (!second.isSuccess() || second.success()->data.platform == platform)
        co_return second;
    co_return ApiFailure(
        InvalidResponseFailure{200, QStringLiteral("platform_mismatch"), second.success()->meta.requestId});
}

} // namespace lv
