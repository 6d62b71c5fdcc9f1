#pragma once

#include "api/api_result.h"
#include "models/account_models.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace lv {

class ApiClient;

// The signed-in user's own account: profile, dashboard, verification, password,
// sessions and the approval of another device's easy login. Stateless; every
// request carries the auth flag.
class AccountRepository
{
public:
    explicit AccountRepository(ApiClient &api) : m_api(api) { }

    [[nodiscard]] QCoro::Task<ApiResult<Profile>> profile();
    [[nodiscard]] QCoro::Task<ApiResult<Dashboard>> dashboard();
    [[nodiscard]] QCoro::Task<ApiResult<ProfileAnswer>> update(ProfileChanges changes);
    [[nodiscard]] QCoro::Task<ApiResult<ProfileAnswer>> verify(VerifyChannel channel, QString code);
    [[nodiscard]] QCoro::Task<ApiResult<VerifyCodeSent>> sendVerifyCode(VerifyChannel channel);
    [[nodiscard]] QCoro::Task<ApiResult<QString>> changePassword(QString currentPassword, QString newPassword);
    [[nodiscard]] QCoro::Task<ApiResult<SessionsPage>> sessions();
    [[nodiscard]] QCoro::Task<ApiResult<QString>> revokeSession(qint64 sessionId);
    // The number of sessions ended.
    [[nodiscard]] QCoro::Task<ApiResult<qint64>> revokeOthers();
    [[nodiscard]] QCoro::Task<ApiResult<EasyLoginRequest>> easyLoginRequest(QString code);
    [[nodiscard]] QCoro::Task<ApiResult<QString>> approveEasyLogin(QString code, std::optional<qint64> replaceSessionId = std::nullopt);

private:
    ApiClient &m_api;
};

} // namespace lv
