#pragma once

#include "api/api_failure.h"
#include "api/api_result.h"
#include "auth/token_pair.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>
#include <variant>

namespace lv {

// The user as the service describes it (strict).
struct AppUser
{
    qint64 id = 0;
    QString username;
    QString displayName;
    std::optional<QString> email;
    bool emailVerified = false;
    std::optional<QString> phone;
    bool phoneVerified = false;
    QString gender;
    std::optional<QString> avatarUrl;

    static AppUser fromJson(const QJsonObject &object);
};

// A completed sign-in (strict).
struct AuthResult
{
    TokenPair token;
    AppUser user;

    static AuthResult fromJson(const QJsonObject &object);
};

// A one-time code was sent (strict).
struct OtpSent
{
    QString message; // shown to the user
    qint64 resendAfterSeconds = 0;

    static OtpSent fromJson(const QJsonObject &object);
};

struct OtpAuthenticated
{
    AuthResult auth;
};

struct RegistrationRequired
{
    QString registrationTicket;
};

// The answer to a code verification, chosen by its "status".
struct OtpVerification
{
    std::variant<OtpAuthenticated, RegistrationRequired> value;

    const OtpAuthenticated *authenticated() const { return std::get_if<OtpAuthenticated>(&value); }
    const RegistrationRequired *registrationRequired() const { return std::get_if<RegistrationRequired>(&value); }

    static OtpVerification fromJson(const QJsonObject &object);
};

// The answer to a password reset (lenient); it may sign the user in.
struct PasswordResetDone
{
    QString message;
    std::optional<AuthResult> auth;

    static PasswordResetDone fromJson(const QJsonObject &object);
};

// An easy-login ticket, shown as QR code and short code.
struct EasyLoginTicket
{
    QString qrToken;   // names the ticket in the status poll
    QString shortCode; // typed on the approving device
    QString approveUrl;
    QDateTime expiresAt;
    std::chrono::seconds pollInterval{3};

    static EasyLoginTicket fromJson(const QJsonObject &object);
};

struct EasyLoginPending
{
};

struct EasyLoginCompleted
{
    AuthResult auth;
};

struct EasyLoginExpired
{
};

// One poll's answer, chosen by its "status"; anything unknown is still pending.
struct EasyLoginStatus
{
    std::variant<EasyLoginPending, EasyLoginCompleted, EasyLoginExpired> value;

    bool isPending() const { return std::holds_alternative<EasyLoginPending>(value); }
    bool isExpired() const { return std::holds_alternative<EasyLoginExpired>(value); }
    const EasyLoginCompleted *completed() const { return std::get_if<EasyLoginCompleted>(&value); }

    static EasyLoginStatus fromJson(const QJsonObject &object);
};

// The device of a session (strict).
struct SessionDevice
{
    std::optional<QString> name;
    std::optional<QString> model;
    std::optional<QString> platform;

    static SessionDevice fromJson(const QJsonObject &object);
};

// One signed-in session of the account (strict).
struct UserSession
{
    qint64 id = 0;
    QString type;
    SessionDevice device;
    bool isCurrent = false; // the session of this device
    bool isOnline = false;
    std::optional<QString> ip;
    std::optional<QString> lastSeenJalali; // a ready Persian date text

    static UserSession fromJson(const QJsonObject &object);
};

// The details of a sign-in refused for too many devices.
struct SessionLimit
{
    static inline const QString code = QStringLiteral("session_limit_reached");

    QString message;
    QList<UserSession> sessions;

    // None for every failure but a device-limit refusal. A refusal whose session
    // list cannot be read gives none too, with the reader's text in *error.
    static std::optional<SessionLimit> from(const ApiFailure &failure, QString *error = nullptr);

    // A device-limit refusal whose session list cannot be read, as the invalid
    // response "parse: ..." of that answer; none for every other failure.
    static std::optional<ApiFailure> unreadable(const ApiFailure &failure);

    // Passes the result on, with an unreadable device-limit refusal replaced by its
    // invalid response, so callers never meet a refusal they cannot read.
    template<typename T>
    static ApiResult<T> vet(ApiResult<T> result)
    {
        if (const ApiFailure *failure = result.failure())
            if (std::optional<ApiFailure> invalid = unreadable(*failure))
                return ApiResult<T>(*invalid);
        return result;
    }
};

} // namespace lv
