#include "models/auth_models.h"

#include "models/lenient_reader.h"
#include "models/strict_reader.h"

#include <QJsonDocument>

#include <algorithm>

namespace lv {

namespace {

constexpr qint64 kDefaultPollSeconds = 3;

QString statusText(const QJsonValue &status)
{
    if (status.isString())
        return status.toString();
    if (status.isUndefined() || status.isNull())
        return QStringLiteral("null");
    return QString::fromUtf8(QJsonDocument(QJsonArray{status}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

} // namespace

AppUser AppUser::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "AppUser");
    AppUser user;
    user.id = r.integer("id");
    user.username = r.text("username");
    user.displayName = r.text("display_name");
    user.email = r.optText("email");
    user.emailVerified = r.boolean("email_verified");
    user.phone = r.optText("phone");
    user.phoneVerified = r.boolean("phone_verified");
    user.gender = r.text("gender");
    user.avatarUrl = r.optText("avatar_url");
    r.boolean("has_password");
    r.optDateTime("registered_at");
    return user;
}

AuthResult AuthResult::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "AuthResult");
    const QJsonValue token = r.value("token");
    if (!token.isObject())
        r.fail("token", QStringLiteral("Expected an object, got %1.").arg(StrictReader::typeName(token)));
    QString tokenError;
    std::optional<TokenPair> pair = TokenPair::fromJson(token, &tokenError);
    if (!pair)
        throw ParseError(tokenError);
    AuthResult result{std::move(*pair), r.object<AppUser>("user")};
    r.boolean("account_deletion_cancelled", false);
    return result;
}

OtpSent OtpSent::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "OtpSent");
    OtpSent sent;
    sent.message = r.text("message");
    sent.resendAfterSeconds = r.integer("resend_after_seconds");
    r.integer("otp_length");
    r.optText("channel");
    r.optInteger("expires_in_seconds");
    return sent;
}

OtpVerification OtpVerification::fromJson(const QJsonObject &object)
{
    const QJsonValue status = object.value(QLatin1String("status"));
    if (status == QLatin1String("authenticated")) {
        const StrictReader r(object, "OtpAuthenticated");
        return {OtpAuthenticated{r.object<AuthResult>("auth")}};
    }
    if (status == QLatin1String("registration_required")) {
        const StrictReader r(object, "RegistrationRequired");
        RegistrationRequired required{r.text("registration_ticket")};
        r.optText("channel");
        r.optInteger("expires_in_seconds");
        return {std::move(required)};
    }
    throw ParseError(QStringLiteral("Unknown verification status: ") + statusText(status));
}

PasswordResetDone PasswordResetDone::fromJson(const QJsonObject &object)
{
    PasswordResetDone done;
    done.message = Lenient::text(object.value(QLatin1String("message")), QStringLiteral("PasswordResetDone.message"));
    const QJsonValue auth = object.value(QLatin1String("auth"));
    if (!auth.isUndefined() && !auth.isNull()) {
        if (!auth.isObject())
            throw ParseError(QStringLiteral("PasswordResetDone.auth: expected an object"));
        done.auth = AuthResult::fromJson(auth.toObject());
    }
    return done;
}

EasyLoginTicket EasyLoginTicket::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "EasyLoginTicket");
    EasyLoginTicket ticket;
    ticket.qrToken = r.text("qr_token");
    ticket.shortCode = r.text("short_code");
    ticket.approveUrl = r.text("approve_url");
    ticket.expiresAt = r.dateTime("expires_at");
    // Never faster than once a second, whatever the service asks.
    ticket.pollInterval = std::chrono::seconds(std::max<qint64>(1, r.integer("poll_interval_seconds", kDefaultPollSeconds)));
    return ticket;
}

EasyLoginStatus EasyLoginStatus::fromJson(const QJsonObject &object)
{
    const QJsonValue status = object.value(QLatin1String("status"));
    if (status == QLatin1String("completed")) {
        const StrictReader r(object, "EasyLoginCompleted");
        return {EasyLoginCompleted{r.object<AuthResult>("auth")}};
    }
    if (status == QLatin1String("expired"))
        return {EasyLoginExpired{}};
    return {EasyLoginPending{}};
}

SessionDevice SessionDevice::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "SessionDevice");
    SessionDevice device;
    device.name = r.optText("name");
    device.model = r.optText("model");
    device.platform = r.optText("platform");
    r.text("id");
    r.optText("os_version");
    r.optText("app_version");
    return device;
}

UserSession UserSession::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "UserSession");
    UserSession session;
    session.id = r.integer("id");
    session.type = r.text("type");
    session.device = r.object<SessionDevice>("device");
    session.isCurrent = r.boolean("is_current");
    session.isOnline = r.boolean("is_online");
    session.ip = r.optText("ip");
    session.lastSeenJalali = r.optText("last_seen_jalali");
    r.optText("revoke_reason");
    return session;
}

std::optional<SessionLimit> SessionLimit::from(const ApiFailure &failure, QString *error)
{
    const ServerFailure *server = failure.server();
    if (!server || server->code != code)
        return std::nullopt;
    try {
        SessionLimit limit;
        limit.message = server->message;
        limit.sessions = Lenient::list<UserSession>(server->details.value(QLatin1String("sessions")),
                                                    QStringLiteral("SessionLimit.sessions"), &UserSession::fromJson);
        StrictReader(server->details, "SessionLimit").optInteger("max_sessions");
        return limit;
    } catch (const ParseError &e) {
        if (error)
            *error = e.message();
        return std::nullopt;
    }
}

std::optional<ApiFailure> SessionLimit::unreadable(const ApiFailure &failure)
{
    QString error;
    if (from(failure, &error) || error.isEmpty())
        return std::nullopt;
    const ServerFailure &server = *failure.server();
    return ApiFailure(InvalidResponseFailure{server.status, QStringLiteral("parse: ") + error, server.requestId});
}

} // namespace lv
