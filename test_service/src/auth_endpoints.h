#pragma once

#include "service_types.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace lv::testservice {

class TestService;

// The account rules the sign-in endpoints enforce; GET "/config" publishes them.
namespace authRules {
constexpr int displayNameMin = 2;
constexpr int displayNameMax = 40;
constexpr int usernameMin = 3;
constexpr int usernameMax = 20;
inline QString usernamePattern() { return QStringLiteral("^[a-z][a-z0-9_]*$"); }
constexpr int passwordMin = 8;
constexpr int passwordMax = 64;
constexpr int otpLength = 6;
constexpr int otpResendAfterSeconds = 60;
constexpr int easyLoginCodeLength = 6;
constexpr int maxSessions = 3;
constexpr int accountDeletionGraceDays = 30;
} // namespace authRules

// The sample accounts and the values the service "sends".
namespace sampleAuth {
// The one-time code of every sign-in and password-reset request.
inline QString otp() { return QStringLiteral("135790"); }
// Signs in with "sara", "sara@example.com" or "09120000007"; no other sessions.
// Not the sample viewer (user 7) of the other samples: a user of her own.
constexpr qint64 saraId = 9;
inline QString saraPassword() { return QStringLiteral("Sara-1234"); }
// "reza" / "reza@example.com": at his limit of two, with the sessions below open.
constexpr qint64 rezaId = 8;
inline QString rezaPassword() { return QStringLiteral("Reza-5678"); }
constexpr int rezaMaxSessions = 2;
constexpr qint64 rezaSessionIds[] = {801, 802};
// An identifier without an account: a code verification asks to register.
inline QString newcomerPhone() { return QStringLiteral("09350000099"); }
constexpr int otpExpiresSeconds = 120;
constexpr int registrationTicketSeconds = 600;
constexpr int easyLoginSeconds = 300;
constexpr int easyLoginPollSeconds = 3;
} // namespace sampleAuth

// The service's accounts (the one record of each user, which the account
// endpoints read and change too), their open sessions, pending codes and
// easy-login tickets. It lives as a child of its TestService; authDirectory()
// finds it.
class AuthDirectory : public QObject
{
    Q_OBJECT

public:
    struct Session
    {
        qint64 id = 0;
        QString type;
        QString deviceId;
        QString deviceName;
        QString model;
        QString platform;
        QString osVersion;
        QString appVersion;
        QString ip;
        QString lastSeenJalali;
        bool online = false;
    };
    struct User
    {
        qint64 id = 0;
        QString username;
        QString displayName;
        QString email;
        QString phone;
        QString gender;
        QString password;
        bool emailVerified = false;
        bool phoneVerified = false;
        int maxSessions = authRules::maxSessions;
        QString registeredAt;
        qint64 usernameChangedAt = 0; // service seconds; 0: never
        bool hasAvatar = false;       // a picture among the catalogue's avatars
        QList<Session> sessions;
        qint64 currentSessionId = 0;  // the session of the latest sign-in
    };

    explicit AuthDirectory(TestService &service);

    const User *user(qint64 id) const;
    // The record of a signed-in user; a user id the directory has not met (a
    // token a test issued) starts as the sample account of sampleAccount.
    User &account(qint64 id);
    qint64 newSessionId() { return m_nextSessionId++; }
    // A session as the service lists it.
    static QJsonObject sessionJson(const Session &session, bool current);
    // The user's "avatar_url": its picture on the media host, else null.
    static QJsonValue avatarJson(const User &user);

    // The token of the next easy-login ticket (for tickets the service would
    // never mint, such as ones with "/" or "?"); once.
    void setNextQrToken(const QString &token) { m_nextQrToken = token; }
    // The approving device's answer for a pending ticket, found by its short code;
    // the signed-in user's device limit applies as at a password sign-in.
    Reply approveEasyLogin(const QString &shortCode, qint64 userId,
                           std::optional<qint64> replaceSessionId = std::nullopt);
    // Every pending ticket runs out now.
    void expireEasyLogins();
    // A pending ticket's asking device, found by its short code, as the
    // approval endpoints show it; none when no ticket waits for that code.
    struct EasyLoginAsk
    {
        QJsonObject device;
        QString platform;
        QString appVersion;
        QDateTime until;
    };
    std::optional<EasyLoginAsk> pendingEasyLogin(const QString &shortCode) const;
    // The pending ticket of that short code is approved by userId, whose
    // account the caller gave the new session; its next poll completes.
    bool markEasyLoginApproved(const QString &shortCode, qint64 userId);
    // Tickets made from now on: their lifetime, and their poll interval as
    // "poll_interval_seconds" (undefined: the member is left out).
    void setEasyLoginLifetime(int seconds) { m_easyLoginSeconds = seconds; }
    void setEasyLoginPollInterval(const QJsonValue &seconds) { m_easyLoginPoll = seconds; }
    // New tickets are refused, as when the service cannot make one.
    void setEasyLoginRefused(bool on) { m_easyLoginRefused = on; }
    // Status polls are held unanswered (a late answer) until the test answers
    // them with TestService::answerHeld, e.g. with easyLoginAnswer below.
    void setEasyLoginPollsHeld(bool on) { m_easyLoginPollsHeld = on; }
    // What a status poll for the ticket answers now.
    Reply easyLoginAnswer(const QString &qrToken);

    Reply login(const Call &call);
    Reply sendOtp(const Call &call);
    Reply verifyOtp(const Call &call);
    Reply registerUser(const Call &call);
    Reply passwordOtp(const Call &call);
    Reply passwordVerify(const Call &call);
    Reply passwordReset(const Call &call);
    Reply easyLoginStart(const Call &call);
    Reply easyLoginStatus(const Call &call);
    Reply logout(const Call &call);

private:
    struct PendingCode
    {
        QString code;
        QDateTime until;
    };
    struct Ticket
    {
        QString qrToken;
        QString shortCode;
        QDateTime until;
        QJsonObject device;
        QString platform;
        QString appVersion;
        qint64 approvedBy = 0; // 0 while pending
    };
    struct Grant
    {
        QString subject; // an identifier or a user id
        QDateTime until;
    };

    QDateTime now() const;
    User *findByIdentifier(const QString &identifier);
    Reply signIn(User &user, const Call &call, const QJsonObject &device, const QJsonValue &replace);
    std::optional<Reply> openSession(User &user, const QJsonObject &device, const QString &platform,
                                     const QString &appVersion, const QJsonValue &replace);
    QJsonObject authResult(const User &user);
    Reply otpSent(const QString &identifier, QHash<QString, PendingCode> &codes);

    TestService &m_service;
    QList<User> m_users;
    QHash<QString, PendingCode> m_signInCodes;
    QHash<QString, PendingCode> m_resetCodes;
    QHash<QString, Grant> m_registrationTickets; // ticket -> identifier
    QHash<QString, Grant> m_resetTickets;        // ticket -> user id
    QList<Ticket> m_tickets;
    std::optional<QString> m_nextQrToken;
    int m_easyLoginSeconds = sampleAuth::easyLoginSeconds;
    QJsonValue m_easyLoginPoll = sampleAuth::easyLoginPollSeconds;
    bool m_easyLoginRefused = false;
    bool m_easyLoginPollsHeld = false;
    qint64 m_nextUserId = 100;
    qint64 m_nextSessionId = 104; // after the sample account's 101 to 103
};

// POST "/auth/login", "/auth/otp", "/auth/otp/verify", "/auth/register",
// "/auth/password/otp", "/auth/password/verify", "/auth/password/reset",
// "/auth/easy-login", GET "/auth/easy-login/{token}", POST "/auth/logout"
// (signed in), over a new directory with the sample accounts. The approval of
// a ticket ("/auth/easy-login/requests/...") belongs to the account endpoints;
// AuthDirectory::approveEasyLogin is the service's side of it.
AuthDirectory *addAuthEndpoints(TestService &service);
// The directory behind the service's sign-in endpoints (the latest added).
AuthDirectory *authDirectory(TestService &service);

} // namespace lv::testservice
