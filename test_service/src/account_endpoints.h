#pragma once

#include <QString>

namespace lv::testservice {

class TestService;

// The signed-in user's account: GET/PATCH "/me", GET "/me/dashboard",
// POST "/me/verify/{channel}/otp", POST "/me/verify/{channel}", POST "/me/password",
// GET/DELETE "/me/sessions", DELETE "/me/sessions/{id}",
// GET "/auth/easy-login/requests/{code}" and POST ".../{code}/approve".
// The user is the sign-in directory's record of the token's user (Sara, Reza,
// a registered user, or the sample account for any other id: an unverified
// e-mail, a verified mobile number, three sessions of at most three, the first
// of them this device's). One easy-login request of another device is pending.
void addAccountEndpoints(TestService &service);

namespace sampleAccount {
inline QString password() { return QStringLiteral("pass-1234"); }
// The verification code the service "sends" on every channel.
inline QString verifyCode() { return QStringLiteral("246810"); }
// The short code of the pending easy-login request of another device.
inline QString easyLoginCode() { return QStringLiteral("K7M2PQ"); }
constexpr int maxSessions = 3;
constexpr int resendAfterSeconds = 60;
constexpr qint64 currentSessionId = 101;
constexpr qint64 otherSessionIds[] = {102, 103};
} // namespace sampleAccount

} // namespace lv::testservice
