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

    [[nodiscard]] QCoro::Task<ApiResult<AuthResult>> login(QString identifier, QString password,
                                             std::optional<qint64> replaceSessionId = std::nullopt);
    [[nodiscard]] QCoro::Task<ApiResult<OtpSent>> sendOtp(QString identifier);
    [[nodiscard]] QCoro::Task<ApiResult<OtpVerification>> verifyOtp(QString identifier, QString code,
                                                      std::optional<qint64> replaceSessionId = std::nullopt);
    // "register" is reserved in C++.
    [[nodiscard]] QCoro::Task<ApiResult<AuthResult>> registerAccount(QString displayName, QString gender, QString password,
                                                       QString registrationTicket, QString username);
    [[nodiscard]] QCoro::Task<ApiResult<OtpSent>> passwordOtp(QString identifier);
    // The reset ticket.
    [[nodiscard]] QCoro::Task<ApiResult<QString>> passwordVerify(QString identifier, QString code);
    [[nodiscard]] QCoro::Task<ApiResult<PasswordResetDone>> passwordReset(QString resetTicket, QString password);
    [[nodiscard]] QCoro::Task<ApiResult<EasyLoginTicket>> easyLoginStart();
    [[nodiscard]] QCoro::Task<ApiResult<EasyLoginStatus>> easyLoginStatus(EasyLoginTicket ticket);
    // Ends the session whatever the service answers; never fails for the caller.
    [[nodiscard]] QCoro::Task<> logout();

private:
    ApiClient &m_api;
    AuthSession &m_session;
    const DeviceIdentity &m_device;
};

} // namespace lv
