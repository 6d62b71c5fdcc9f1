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

    QCoro::Task<ApiResult<Profile>> profile();
    QCoro::Task<ApiResult<Dashboard>> dashboard();
    QCoro::Task<ApiResult<ProfileAnswer>> update(ProfileChanges changes);
    QCoro::Task<ApiResult<ProfileAnswer>> verify(VerifyChannel channel, QString code);
    QCoro::Task<ApiResult<VerifyCodeSent>> sendVerifyCode(VerifyChannel channel);
    QCoro::Task<ApiResult<QString>> changePassword(QString currentPassword, QString newPassword);
    QCoro::Task<ApiResult<SessionsPage>> sessions();
    QCoro::Task<ApiResult<QString>> revokeSession(qint64 sessionId);
    // The number of sessions ended.
    QCoro::Task<ApiResult<qint64>> revokeOthers();
    QCoro::Task<ApiResult<EasyLoginRequest>> easyLoginRequest(QString code);
    QCoro::Task<ApiResult<QString>> approveEasyLogin(QString code, std::optional<qint64> replaceSessionId = std::nullopt);

private:
    ApiClient &m_api;
};

} // namespace lv
