#pragma once

#include "models/auth_models.h"
#include "models/finance_models.h"
#include "support/ordered_json.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace lv {

// The channel segment of the verification paths.
enum class VerifyChannel { email, phone };

QString verifyChannelName(VerifyChannel channel);

// The signed-in account as the profile pages show it.
struct Profile
{
    AppUser user;
    bool canChangeUsername = true;
    std::optional<QDateTime> nextUsernameChangeAt;

    static Profile fromJson(const QJsonObject &object);
};

// A profile change request: only the given fields are sent.
struct ProfileChanges
{
    std::optional<QString> displayName = std::nullopt;
    std::optional<QString> username = std::nullopt;
    std::optional<QString> gender = std::nullopt;
    // An empty text asks the service to clear the value (sent as null).
    std::optional<QString> email = std::nullopt;
    std::optional<QString> phone = std::nullopt;

    OrderedJsonObject toJson() const;
    bool isEmpty() const { return toJson().isEmpty(); }
};

// The dashboard answer; only the subscription is kept, the rest is type-checked.
struct Dashboard
{
    SubscriptionInfo subscription;

    static Dashboard fromJson(const QJsonObject &object);
};

// The account's signed-in sessions, in the service's order.
struct SessionsPage
{
    QList<UserSession> items;

    static SessionsPage fromJson(const QJsonObject &object);
};

// Another device's pending easy-login request, as the approving user sees it.
struct EasyLoginRequest
{
    SessionDevice device;

    static EasyLoginRequest fromJson(const QJsonObject &object);
    // What the user typed or pasted (a code or an approval link) as a valid
    // six-character code, or nothing.
    static std::optional<QString> codeFrom(const QString &input);
};

// The answer of a profile change or a verification.
struct ProfileAnswer
{
    QString message;
    Profile profile;
};

// The answer of a verification-code request.
struct VerifyCodeSent
{
    bool alreadyVerified = false;
    OtpSent sent;
};

} // namespace lv
