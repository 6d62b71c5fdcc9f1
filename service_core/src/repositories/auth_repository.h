#pragma once

#include "api/api_result.h"
#include "models/auth_models.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace lv {

class ApiClient;
class AuthSession;
struct DeviceIdentity;

// The service's sign-in interface under "/auth". Every answer that carries a
// completed sign-in starts the session before the call returns, so the caller
// finds it signed in; logout always ends it. Holds no state of its own.
class AuthRepository
{
public:
    AuthRepository(ApiClient &api, AuthSession &session, const DeviceIdentity &device)
        : m_api(api), m_session(session), m_device(device)
    {
    }

    QCoro::Task<ApiResult<AuthResult>> login(QString identifier, QString password,
                                             std::optional<qint64> replaceSessionId = std::nullopt);
    QCoro::Task<ApiResult<OtpSent>> sendOtp(QString identifier);
    QCoro::Task<ApiResult<OtpVerification>> verifyOtp(QString identifier, QString code,
                                                      std::optional<qint64> replaceSessionId = std::nullopt);
    // "register" is reserved in C++.
    QCoro::Task<ApiResult<AuthResult>> registerAccount(QString displayName, QString gender, QString password,
                                                       QString registrationTicket, QString username);
    QCoro::Task<ApiResult<OtpSent>> passwordOtp(QString identifier);
    // The reset ticket.
    QCoro::Task<ApiResult<QString>> passwordVerify(QString identifier, QString code);
    QCoro::Task<ApiResult<PasswordResetDone>> passwordReset(QString resetTicket, QString password);
    QCoro::Task<ApiResult<EasyLoginTicket>> easyLoginStart();
    QCoro::Task<ApiResult<EasyLoginStatus>> easyLoginStatus(EasyLoginTicket ticket);
    // Ends the session whatever the service answers; never fails for the caller.
    QCoro::Task<> logout();

private:
    ApiClient &m_api;
    AuthSession &m_session;
    const DeviceIdentity &m_device;
};

} // namespace lv
