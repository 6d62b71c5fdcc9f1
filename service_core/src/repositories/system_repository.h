#pragma once

#include "api/api_result.h"
#include "models/server_config.h"
#include "support/clock.h"

#include <QCoroTask>
#include <QString>

namespace lv {

class ApiClient;

// The service's configuration document for this platform.
class SystemRepository
{
public:
    // platform: this device's platform name, which the document must name; the
    // clock stamps the "fresh" marker of the second request.
    SystemRepository(ApiClient &api, QString platform, const Clock &clock = Clock::system())
        : m_api(api), m_platform(std::move(platform)), m_clock(clock)
    {
    }

    // GET "/config"; an answer for another platform is asked once more, fresh.
    // retry: refresh the base list from the mirrors when every base failed.
    [[nodiscard]] QCoro::Task<ApiResult<ServerConfig>> config(bool retry = false);

private:
    ApiClient &m_api;
    QString m_platform;
    const Clock &m_clock;
};

} // namespace lv
