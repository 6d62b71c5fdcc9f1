/*
 * Signs the user in and out and keeps AuthSession in step with the service's answers. Where an
 * answer carries a token, the method hands it to AuthSession::start with the user's id before
 * returning the result. Some calls build on each other: sendOtp before verifyOtp, passwordOtp
 * before passwordVerify before passwordReset, and easyLoginStart before easyLoginStatus. The
 * caller carries identifiers and tickets from one step to the next, since nothing is remembered
 * here.
 */
#include "repositories/auth_repository.h"

#include "api/api_client.h"
#include "api/path_segment.h"
#include "auth/auth_session.h"
#include "device/device_identity.h"
#include "models/strict_reader.h"


namespace lv {

namespace {

// requireObject refuses an answer that is no object before the model's reader sees it;
// passwordResetOf is the one named reader here that goes without it.
AuthResult authResultOf(const QJsonValue &data)
{
    return AuthResult::fromJson(requireObject(data, "AuthResult"));
}

OtpSent otpSentOf(const QJsonValue &data)
{
    return OtpSent::fromJson(requireObject(data, "OtpSent"));
}

OtpVerification otpVerificationOf(const QJsonValue &data)
{
    return OtpVerification::fromJson(requireObject(data, "OtpVerification"));
}

PasswordResetDone passwordResetOf(const QJsonValue &data)
{
    // Lenient: a data value that is no object reads as {}.
    return PasswordResetDone::fromJson(data.toObject());
}

EasyLoginTicket ticketOf(const QJsonValue &data)
{
    return EasyLoginTicket::fromJson(requireObject(data, "EasyLoginTicket"));
}

EasyLoginStatus statusOf(const QJsonValue &data)
{
    return EasyLoginStatus::fromJson(requireObject(data, "EasyLoginStatus"));
}

// Only one string is wanted, so no model is built: the StrictReader lives for this expression and
// hands back the ticket.
QString resetTicketOf(const QJsonValue &data)
{
    return StrictReader(requireObject(data, "PasswordVerify"), "PasswordVerify").text("reset_ticket");
}

// Leaves the auth flag as withBody sets it; logout, which needs the flag on, fills in its request
// by hand.
ApiRequest post(QString path, OrderedJsonObject body)
{
    return ApiRequest::withBody(QStringLiteral("POST"), std::move(path), std::move(body));
}

} // namespace

// Each sign-in awaits AuthSession::start before it returns, so the caller finds the
// session signed in. A store failure leaves the session signed out (its own rule)
// and the result as the service gave it.

QCoro::Task<ApiResult<AuthResult>> AuthRepository::login(QString identifier, QString password,
                                                         std::optional<qint64> replaceSessionId)
{
    // Bound before the first co_await, so the lines after it name no member and the rest of the
    // sign-in does not go through the repository object. The client and the session still have to
    // outlive the call. The other methods that start or end a session do the same.
    ApiClient &api = m_api;
    AuthSession &session = m_session;
    OrderedJsonObject body{{QStringLiteral("identifier"), identifier},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("device"), m_device.toJson()}};
    // Added only when given, so a plain sign-in has no such key instead of a null one.
    if (replaceSessionId)
        body.insert(QStringLiteral("replace_session_id"), *replaceSessionId);
    const ApiRequest request = post(QStringLiteral("/auth/login"), std::move(body));
    // The result passes SessionLimit::vet before any session starts. login and verifyOtp are the
    // two calls here that take a replaceSessionId, and the two that go through vet.
    ApiResult<AuthResult> result = SessionLimit::vet(co_await api.send<AuthResult>(request, &authResultOf));
    // success points into result, which lives in the coroutine frame until co_return, so it stays
    // valid across the co_await.
    if (const auto *success = result.success())
        co_await session.start(success->data.token, success->data.user.id);
    co_return result;
}

// Leaves the session alone. The same identifier has to be given again to verifyOtp along with the
// code.
QCoro::Task<ApiResult<OtpSent>> AuthRepository::sendOtp(QString identifier)
{
    const ApiRequest request = post(QStringLiteral("/auth/otp"), {{QStringLiteral("identifier"), identifier}});
    co_return co_await m_api.send<OtpSent>(request, &otpSentOf);
}

QCoro::Task<ApiResult<OtpVerification>> AuthRepository::verifyOtp(QString identifier, QString code,
                                                                  std::optional<qint64> replaceSessionId)
{
    ApiClient &api = m_api;
    AuthSession &session = m_session;
    OrderedJsonObject body{{QStringLiteral("identifier"), identifier},
                           {QStringLiteral("otp"), code},
                           {QStringLiteral("device"), m_device.toJson()}};
    if (replaceSessionId)
        body.insert(QStringLiteral("replace_session_id"), *replaceSessionId);
    const ApiRequest request = post(QStringLiteral("/auth/otp/verify"), std::move(body));
    ApiResult<OtpVerification> result =
        SessionLimit::vet(co_await api.send<OtpVerification>(request, &otpVerificationOf));
    // An accepted code does not always sign the user in: when authenticated() is null the session
    // is left as it was, and the caller goes on from the returned result.
    if (const auto *success = result.success())
        if (const OtpAuthenticated *authenticated = success->data.authenticated())
            co_await session.start(authenticated->auth.token, authenticated->auth.user.id);
    co_return result;
}

QCoro::Task<ApiResult<AuthResult>> AuthRepository::registerAccount(QString displayName, QString gender,
                                                                   QString password, QString registrationTicket,
                                                                   QString username)
{
    ApiClient &api = m_api;
    AuthSession &session = m_session;
    const ApiRequest request = post(QStringLiteral("/auth/register"),
                                    {{QStringLiteral("registration_ticket"), registrationTicket},
                                     {QStringLiteral("display_name"), displayName},
                                     {QStringLiteral("username"), username},
                                     {QStringLiteral("gender"), gender},
                                     {QStringLiteral("password"), password},
                                     {QStringLiteral("device"), m_device.toJson()}});
    // Neither a replaceSessionId nor vet is involved here, unlike in login. AuthResult holds the
    // token and user directly, so a success needs no further test before start.
    ApiResult<AuthResult> result = co_await api.send<AuthResult>(request, &authResultOf);
    if (const auto *success = result.success())
        co_await session.start(success->data.token, success->data.user.id);
    co_return result;
}

// Takes the same body and gives the same OtpSent as sendOtp, but on the password path; its code
// belongs to passwordVerify and not to verifyOtp.
QCoro::Task<ApiResult<OtpSent>> AuthRepository::passwordOtp(QString identifier)
{
    const ApiRequest request =
        post(QStringLiteral("/auth/password/otp"), {{QStringLiteral("identifier"), identifier}});
    co_return co_await m_api.send<OtpSent>(request, &otpSentOf);
}

// Exchanges the code for the reset ticket that passwordReset needs; no session starts at this
// step.
QCoro::Task<ApiResult<QString>> AuthRepository::passwordVerify(QString identifier, QString code)
{
    const ApiRequest request = post(QStringLiteral("/auth/password/verify"),
                                    {{QStringLiteral("identifier"), identifier}, {QStringLiteral("otp"), code}});
    co_return co_await m_api.send<QString>(request, &resetTicketOf);
}

QCoro::Task<ApiResult<PasswordResetDone>> AuthRepository::passwordReset(QString resetTicket, QString password)
{
    ApiClient &api = m_api;
    AuthSession &session = m_session;
    const ApiRequest request = post(QStringLiteral("/auth/password/reset"),
                                    {{QStringLiteral("reset_ticket"), resetTicket},
                                     {QStringLiteral("password"), password},
                                     {QStringLiteral("device"), m_device.toJson()}});
    ApiResult<PasswordResetDone> result = co_await api.send<PasswordResetDone>(request, &passwordResetOf);
    // The answer's auth is optional. With it the user is signed in at once; without it the call
    // still succeeds and the session stays as it was, so a caller must look at data.auth to know
    // which happened.
    if (const auto *success = result.success())
        if (success->data.auth)
            co_await session.start(success->data.auth->token, success->data.auth->user.id);
    co_return result;
}

// Sends only this device's identity. The ticket it returns is what easyLoginStatus takes on each
// later call.
QCoro::Task<ApiResult<EasyLoginTicket>> AuthRepository::easyLoginStart()
{
    const ApiRequest request = post(QStringLiteral("/auth/easy-login"), {{QStringLiteral("device"), m_device.toJson()}});
    co_return co_await m_api.send<EasyLoginTicket>(request, &ticketOf);
}

QCoro::Task<ApiResult<EasyLoginStatus>> AuthRepository::easyLoginStatus(EasyLoginTicket ticket)
{
    ApiClient &api = m_api;
    AuthSession &session = m_session;
    // The service's token.
    const std::optional<QString> segment = pathSegment(ticket.qrToken);
    // A token that cannot form a path segment gives a failed result before any request is made.
    if (!segment)
        co_return ApiResult<EasyLoginStatus>(notAPathSegment(ticket.qrToken));
    const ApiRequest request = ApiRequest::get(QStringLiteral("/auth/easy-login/") + *segment);
    ApiResult<EasyLoginStatus> result = co_await api.send<EasyLoginStatus>(request, &statusOf);
    // Only a completed status starts the session. Any other status is returned as a success
    // without touching it, so the caller can ask again with the same ticket.
    if (const auto *success = result.success())
        if (const EasyLoginCompleted *completed = success->data.completed())
            co_await session.start(completed->auth.token, completed->auth.user.id);
    co_return result;
}

QCoro::Task<> AuthRepository::logout()
{
    ApiClient &api = m_api;
    AuthSession &session = m_session;
    ApiRequest request;
    request.method = QStringLiteral("POST");
    request.path = QStringLiteral("/auth/logout");
    request.auth = true;
    // The outcome does not matter: the session ends either way.
    ApiClient::Reader<bool> ignore = [](const QJsonValue &) { return true; };
    // Goes before session.end because the request is flagged auth and needs the session it is
    // about to close. The result is discarded, so a failed answer still leads on to end; a caller
    // awaiting logout waits for both steps.
    co_await api.send<bool>(request, std::move(ignore));
    co_await session.end();
}

} // namespace lv
