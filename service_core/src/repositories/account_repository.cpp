/*
 * Sends the signed-in user's account requests and turns each answer into a model. A method builds
 * its ApiRequest with request(), passes it to ApiClient::send with one of the reader functions
 * below, and returns the ApiResult as it comes, failures included. The readers go through Lenient,
 * which leaves it to each model's fromJson to refuse an answer that lacks what it needs. Nothing
 * is remembered between calls, so codes and session ids have to come from the caller each time.
 */
#include "repositories/account_repository.h"

#include "api/api_client.h"
#include "api/path_segment.h"
#include "models/lenient_reader.h"

namespace lv {

namespace {

// Every account request needs the signed-in user; none carries a query.
ApiRequest request(QString method, QString path, std::optional<OrderedJsonObject> body = std::nullopt)
{
    ApiRequest r;
    r.method = std::move(method);
    r.path = std::move(path);
    // No body and an empty body are kept apart: sendVerifyCode leaves this nullopt, while
    // approveEasyLogin can pass an empty object.
    r.body = std::move(body);
    r.auth = true;
    return r;
}

// A missing key gives an undefined QJsonValue, so the Lenient call around this one decides what
// its absence means.
QJsonValue member(const QJsonValue &data, const char *key)
{
    return Lenient::map(data).value(QLatin1String(key));
}

// Passes a null QString as the fallback, so a caller should be ready for an empty message.
QString messageOf(const QJsonValue &data)
{
    return Lenient::text(member(data, "message"), QStringLiteral("message"), QString());
}

ProfileAnswer profileAnswerOf(const QJsonValue &data)
{
    QString message = messageOf(data);
    // A missing "profile" reads as {}, which the user reader refuses.
    return ProfileAnswer{std::move(message), Profile::fromJson(Lenient::map(member(data, "profile")))};
}

Profile profileOf(const QJsonValue &data)
{
    return Profile::fromJson(Lenient::map(data));
}

Dashboard dashboardOf(const QJsonValue &data)
{
    return Dashboard::fromJson(Lenient::map(data));
}

VerifyCodeSent verifyCodeSentOf(const QJsonValue &data)
{
    // The code answer's keys are required even when the channel is verified already.
    OtpSent sent = OtpSent::fromJson(Lenient::map(data));
    return VerifyCodeSent{Lenient::flagOnlyTrue(member(data, "already_verified")), std::move(sent)};
}

SessionsPage sessionsOf(const QJsonValue &data)
{
    return SessionsPage::fromJson(Lenient::map(data));
}

// No fallback is passed here, unlike in messageOf: the count is the whole result of revokeOthers,
// and a made-up 0 would read as no session ended.
qint64 revokedCountOf(const QJsonValue &data)
{
    return Lenient::integer(member(data, "revoked_count"), QStringLiteral("revoked_count"));
}

EasyLoginRequest easyLoginRequestOf(const QJsonValue &data)
{
    return EasyLoginRequest::fromJson(Lenient::map(data));
}

} // namespace

QCoro::Task<ApiResult<Profile>> AccountRepository::profile()
{
    ApiRequest r = request(QStringLiteral("GET"), QStringLiteral("/me"));
    co_return co_await m_api.send<Profile>(std::move(r), &profileOf);
}

QCoro::Task<ApiResult<Dashboard>> AccountRepository::dashboard()
{
    ApiRequest r = request(QStringLiteral("GET"), QStringLiteral("/me/dashboard"));
    co_return co_await m_api.send<Dashboard>(std::move(r), &dashboardOf);
}

// The answer's profile goes through the same Profile::fromJson as the one from profile(), so a
// caller can replace its copy without a second request.
QCoro::Task<ApiResult<ProfileAnswer>> AccountRepository::update(ProfileChanges changes)
{
    ApiRequest r = request(QStringLiteral("PATCH"), QStringLiteral("/me"), changes.toJson());
    co_return co_await m_api.send<ProfileAnswer>(std::move(r), &profileAnswerOf);
}

// The channel goes into the path and the code into the body. A success gives the same
// ProfileAnswer as update, with the profile as the service now reports it.
QCoro::Task<ApiResult<ProfileAnswer>> AccountRepository::verify(VerifyChannel channel, QString code)
{
    ApiRequest r = request(QStringLiteral("POST"), QStringLiteral("/me/verify/") + verifyChannelName(channel),
                           OrderedJsonObject{{QStringLiteral("otp"), code}});
    co_return co_await m_api.send<ProfileAnswer>(std::move(r), &profileAnswerOf);
}

// Uses the path of verify with "/otp" added and sends no body. It asks for the code that verify
// then takes, so it comes first.
QCoro::Task<ApiResult<VerifyCodeSent>> AccountRepository::sendVerifyCode(VerifyChannel channel)
{
    ApiRequest r = request(QStringLiteral("POST"),
                           QStringLiteral("/me/verify/") + verifyChannelName(channel) + QStringLiteral("/otp"));
    co_return co_await m_api.send<VerifyCodeSent>(std::move(r), &verifyCodeSentOf);
}

// The result is the service's message alone; no session state is changed on this side.
QCoro::Task<ApiResult<QString>> AccountRepository::changePassword(QString currentPassword, QString newPassword)
{
    ApiRequest r = request(QStringLiteral("POST"), QStringLiteral("/me/password"),
                           OrderedJsonObject{{QStringLiteral("current_password"), currentPassword},
                                             {QStringLiteral("new_password"), newPassword}});
    co_return co_await m_api.send<QString>(std::move(r), &messageOf);
}

QCoro::Task<ApiResult<SessionsPage>> AccountRepository::sessions()
{
    ApiRequest r = request(QStringLiteral("GET"), QStringLiteral("/me/sessions"));
    co_return co_await m_api.send<SessionsPage>(std::move(r), &sessionsOf);
}

// revokeSession(42) sends DELETE /me/sessions/42. The id is what limits the call to one session:
// the same path without it is the request of revokeOthers.
QCoro::Task<ApiResult<QString>> AccountRepository::revokeSession(qint64 sessionId)
{
    ApiRequest r = request(QStringLiteral("DELETE"), QStringLiteral("/me/sessions/") + QString::number(sessionId));
    co_return co_await m_api.send<QString>(std::move(r), &messageOf);
}

QCoro::Task<ApiResult<qint64>> AccountRepository::revokeOthers()
{
    ApiRequest r = request(QStringLiteral("DELETE"), QStringLiteral("/me/sessions"));
    co_return co_await m_api.send<qint64>(std::move(r), &revokedCountOf);
}

QCoro::Task<ApiResult<EasyLoginRequest>> AccountRepository::easyLoginRequest(QString code)
{
    // The user types the code.
    const std::optional<QString> segment = pathSegment(code);
    // A code that cannot form a path segment ends here with a failed result and no request. Put
    // into the path as typed, a slash in it would address a different resource.
    if (!segment)
        co_return ApiResult<EasyLoginRequest>(notAPathSegment(code));
    ApiRequest r = request(QStringLiteral("GET"), QStringLiteral("/auth/easy-login/requests/") + *segment);
    co_return co_await m_api.send<EasyLoginRequest>(std::move(r), &easyLoginRequestOf);
}

QCoro::Task<ApiResult<QString>> AccountRepository::approveEasyLogin(QString code, std::optional<qint64> replaceSessionId)
{
    const std::optional<QString> segment = pathSegment(code);
    if (!segment)
        co_return ApiResult<QString>(notAPathSegment(code));
    // Stays an empty object when no session is to be replaced; the key is left out, not sent as
    // null. With replaceSessionId 7 the body is {"replace_session_id": 7}.
    OrderedJsonObject body;
    if (replaceSessionId)
        body.insert(QStringLiteral("replace_session_id"), *replaceSessionId);
    // For the segment AB12 the path is /auth/easy-login/requests/AB12/approve, the one
    // easyLoginRequest reads with "/approve" added.
    ApiRequest r = request(QStringLiteral("POST"),
                           QStringLiteral("/auth/easy-login/requests/") + *segment + QStringLiteral("/approve"),
                           std::move(body));
    co_return co_await m_api.send<QString>(std::move(r), &messageOf);
}

} // namespace lv
