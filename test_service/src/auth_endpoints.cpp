/*
 * Runs sign-in for the test service, with accounts, codes and tickets held in memory by one
 * AuthDirectory that lives as a named child of the service. Password, one-time code, registration
 * and password reset end in signIn(), which opens a session through openSession() and then issues
 * tokens. Easy login takes two devices: one starts a ticket and polls it, the other approves it by
 * its short code. Codes and tickets are compared with the service's clock, and a code or ticket is
 * spent when its step succeeds. Other endpoints reach the same accounts through authDirectory().
 */
#include "auth_endpoints.h"

#include "account_endpoints.h"
#include "catalogue_sample.h"
#include "service_texts.h"
#include "test_service.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <sodium.h>

namespace lv::testservice {

namespace {

// The constructor gives the directory this object name and authDirectory() searches for it, so
// both must use the same constant.
const char kDirectoryName[] = "lvAuthDirectory";

namespace authMsg {
inline QString invalidCredentials() { return QStringLiteral("نام کاربری یا رمز عبور اشتباه است."); }
inline QString otpSent() { return QStringLiteral("کد تأیید ارسال شد."); }
inline QString otpInvalid() { return QStringLiteral("کد وارد شده درست نیست یا منقضی شده است."); }
inline QString userNotFound() { return QStringLiteral("حسابی با این مشخصات پیدا نشد."); }
inline QString registrationExpired() { return QStringLiteral("مهلت ثبت‌نام به پایان رسیده است. دوباره کد دریافت کنید."); }
inline QString usernameTaken() { return QStringLiteral("این نام کاربری قبلاً ثبت شده است."); }
inline QString usernameInvalid() { return QStringLiteral("نام کاربری باید ۳ تا ۲۰ نویسه از حروف کوچک انگلیسی، عدد و _ باشد."); }
inline QString displayNameInvalid() { return QStringLiteral("نام نمایشی باید ۲ تا ۴۰ نویسه باشد."); }
inline QString passwordWeak() { return QStringLiteral("رمز عبور باید دست‌کم ۸ نویسه و شامل حرف و عدد باشد."); }
inline QString genderInvalid() { return QStringLiteral("جنسیت انتخاب‌شده معتبر نیست."); }
inline QString resetExpired() { return QStringLiteral("مهلت تغییر رمز عبور به پایان رسیده است."); }
inline QString resetDone() { return QStringLiteral("رمز عبور شما تغییر کرد."); }
inline QString resetDoneSignInAgain() { return QStringLiteral("رمز عبور شما تغییر کرد. برای ورود، یکی از دستگاه‌ها را خارج کنید."); }
inline QString sessionLimit() { return QStringLiteral("سقف دستگاه‌های این حساب پر است. برای ادامه، یکی از نشست‌ها را خاتمه دهید."); }
inline QString sessionNotFound() { return QStringLiteral("نشست انتخاب‌شده پیدا نشد."); }
inline QString easyLoginNotFound() { return QStringLiteral("درخواست ورود پیدا نشد یا منقضی شده است."); }
inline QString easyLoginApproved() { return QStringLiteral("ورود دستگاه جدید تأیید شد."); }
inline QString loggedOut() { return QStringLiteral("از حساب خود خارج شدید."); }
inline QString easyLoginUnavailable() { return QStringLiteral("ورود آسان در حال حاضر ممکن نیست. کمی بعد دوباره تلاش کنید."); }
} // namespace authMsg

const QString kCodeAlphabet = QStringLiteral("23456789ABCDEFGHJKLMNPQRSTUVWXYZ");

// Used for tickets and for the QR token. 24 random bytes become 32 characters, and the URL-safe
// alphabet lets the token stand in a route path.
QString randomToken()
{
    // Left unfilled on purpose, because the next call overwrites the whole buffer.
    QByteArray bytes(24, Qt::Uninitialized);
    randombytes_buf(bytes.data(), size_t(bytes.size()));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// The short code a person types. randombytes_uniform gives 0 to 31 for this alphabet with equal
// chance, so the index stays in range.
QString randomCode()
{
    QString code;
    for (int i = 0; i < authRules::easyLoginCodeLength; ++i)
        code += kCodeAlphabet.at(int(randombytes_uniform(quint32(kCodeAlphabet.size()))));
    return code;
}

QString isoText(const QDateTime &time)
{
    return time.toUTC().toString(Qt::ISODate);
}

QString normalized(const QString &identifier)
{
    return identifier.trimmed().toLower();
}

// For a missing or wrongly typed key, named in "param". Values of the right type that break a rule
// use invalidInput() and status 422.
Reply badRequest(const QString &key)
{
    return Reply::failure(400, QStringLiteral("lv_api_invalid_params"), texts::badRequest(), QStringLiteral("NONE"),
                          {{QStringLiteral("param"), key}});
}

Reply invalidInput(const QString &code, const QString &message, const QString &param)
{
    return Reply::failure(422, code, message, QStringLiteral("FIX_INPUT"), {{QStringLiteral("param"), param}});
}

// The texts a request must carry; the first missing one names the bad request.
std::optional<Reply> missingText(const QJsonObject &body, std::initializer_list<const char *> keys)
{
    // The order of the list decides which key is reported when several are missing. An empty text
    // counts as missing; one made of spaces does not.
    for (const char *key : keys) {
        const QJsonValue value = body.value(QLatin1String(key));
        if (!value.isString() || value.toString().isEmpty())
            return badRequest(QLatin1String(key));
    }
    return std::nullopt;
}

// The "device" of a sign-in request must name its id.
std::optional<Reply> missingDevice(const QJsonObject &body)
{
    const QJsonValue device = body.value(QLatin1String("device"));
    // A missing "device" is not an object and fails here too. The other device fields are optional
    // and read as empty texts later.
    if (!device.isObject() || !device.toObject().value(QLatin1String("id")).isString())
        return badRequest(QStringLiteral("device"));
    return std::nullopt;
}

// The rule for registration and reset. A letter of any script counts, but \d without the Unicode
// option matches 0 to 9, so Persian digits do not satisfy it. The length is in UTF-16 units.
bool passwordAcceptable(const QString &password)
{
    static const QRegularExpression letter(QStringLiteral("\\p{L}"));
    static const QRegularExpression digit(QStringLiteral("\\d"));
    return password.size() >= authRules::passwordMin && password.size() <= authRules::passwordMax
        && password.contains(letter) && password.contains(digit);
}

// Absent, not null: an undefined value leaves the key out of the object.
QJsonValue textOrOmitted(const QString &text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

// The user as the sign-in answers show it. The password stays inside; the client learns just
// whether there is one.
QJsonObject userJson(const AuthDirectory::User &user)
{
    return {{QStringLiteral("id"), user.id},
            {QStringLiteral("username"), user.username},
            {QStringLiteral("display_name"), user.displayName},
            {QStringLiteral("email"), textOrOmitted(user.email)},
            {QStringLiteral("email_verified"), user.emailVerified},
            {QStringLiteral("phone"), textOrOmitted(user.phone)},
            {QStringLiteral("phone_verified"), user.phoneVerified},
            {QStringLiteral("gender"), user.gender},
            {QStringLiteral("avatar_url"), AuthDirectory::avatarJson(user)},
            {QStringLiteral("has_password"), !user.password.isEmpty()},
            {QStringLiteral("registered_at"), user.registeredAt}};
}

// Every user id a test issues tokens for without a sign-in starts as this
// account: an unverified e-mail, a verified mobile number, and three sessions
// of at most three, the first of them this device's.
AuthDirectory::User sampleAccountOf(qint64 id)
{
    AuthDirectory::User a;
    a.id = id;
    a.username = QStringLiteral("user%1").arg(id);
    a.displayName = QStringLiteral("کاربر آزمایشی");
    a.email = QStringLiteral("user%1@example.com").arg(id);
    // The same number for each sample account, so a lookup by this number finds the first one in
    // the list that has it.
    a.phone = QStringLiteral("09121234567");
    a.gender = QStringLiteral("male");
    a.password = sampleAccount::password();
    a.phoneVerified = true;
    a.hasAvatar = true;
    a.maxSessions = sampleAccount::maxSessions;
    a.registeredAt = QStringLiteral("2023-04-01T06:30:00Z");
    // The entries are filled by position, so they depend on the field order of Session. With three
    // sessions the account starts at its limit, and a new device has to replace one.
    a.sessions = {
        {sampleAccount::currentSessionId, QStringLiteral("app"), QStringLiteral("0123456789abcdef0123456789abcdef"),
         QStringLiteral("DESKTOP-LV"), QStringLiteral("PC"), QStringLiteral("windows"), QStringLiteral("10.0.19045"),
         QStringLiteral("1.4.2"), QStringLiteral("127.0.0.1"), QStringLiteral("۱۴۰۳/۰۳/۰۱ - ۱۰:۲۰"), true},
        {sampleAccount::otherSessionIds[0], QStringLiteral("app"), QStringLiteral("a1b2c3d4e5f60718"),
         QStringLiteral("گوشی مریم"), QStringLiteral("SM-A546E"), QStringLiteral("android"), QStringLiteral("14"),
         QStringLiteral("1.4.0"), QStringLiteral("5.120.44.7"), QStringLiteral("۱۴۰۳/۰۳/۰۱ - ۰۹:۵۵"), true},
        {sampleAccount::otherSessionIds[1], QStringLiteral("web"), QStringLiteral("web-77f1c2"), QString(), QString(),
         QStringLiteral("web"), QString(), QString(), QStringLiteral("37.255.3.91"),
         QStringLiteral("۱۴۰۳/۰۲/۱۵ - ۱۸:۴۰"), false},
    };
    a.currentSessionId = sampleAccount::currentSessionId;
    return a;
}

} // namespace

// The caller says whether the session is the current one, because that is known from the account
// and not from the session.
QJsonObject AuthDirectory::sessionJson(const Session &session, bool current)
{
    return {{QStringLiteral("id"), session.id},
            {QStringLiteral("type"), session.type},
            {QStringLiteral("device"),
             QJsonObject{{QStringLiteral("id"), session.deviceId},
                         {QStringLiteral("name"), textOrOmitted(session.deviceName)},
                         {QStringLiteral("model"), textOrOmitted(session.model)},
                         {QStringLiteral("platform"), textOrOmitted(session.platform)},
                         {QStringLiteral("os_version"), textOrOmitted(session.osVersion)},
                         {QStringLiteral("app_version"), textOrOmitted(session.appVersion)}}},
            {QStringLiteral("is_current"), current},
            {QStringLiteral("is_online"), session.online},
            {QStringLiteral("ip"), session.ip},
            {QStringLiteral("last_seen_jalali"), session.lastSeenJalali},
            {QStringLiteral("revoke_reason"), QJsonValue()}};
}

// Null when the account has no picture; otherwise the address is derived from the user id. The
// profile and dashboard use it too, so they show the same picture.
QJsonValue AuthDirectory::avatarJson(const User &user)
{
    return user.hasAvatar ? QJsonValue(catalogue::avatarUrl(user.id))
                          : QJsonValue(QJsonValue::Null);
}

// The service becomes the QObject parent and deletes the directory together with itself. Two
// accounts are ready from the start; others come from registerUser() or account().
AuthDirectory::AuthDirectory(TestService &service) : QObject(&service), m_service(service)
{
    setObjectName(QLatin1String(kDirectoryName));

    User sara;
    sara.id = sampleAuth::saraId;
    sara.username = QStringLiteral("sara");
    sara.displayName = QStringLiteral("سارا محمدی");
    sara.email = QStringLiteral("sara@example.com");
    sara.phone = QStringLiteral("09120000007");
    sara.gender = QStringLiteral("female");
    sara.password = sampleAuth::saraPassword();
    sara.emailVerified = true;
    sara.phoneVerified = true;
    sara.hasAvatar = true;
    sara.registeredAt = QStringLiteral("2023-03-21T08:30:00Z");
    m_users << sara;

    User reza;
    reza.id = sampleAuth::rezaId;
    reza.username = QStringLiteral("reza");
    reza.displayName = QStringLiteral("رضا کریمی");
    reza.email = QStringLiteral("reza@example.com");
    reza.gender = QStringLiteral("male");
    reza.password = sampleAuth::rezaPassword();
    reza.emailVerified = true;
    reza.maxSessions = sampleAuth::rezaMaxSessions;
    reza.registeredAt = QStringLiteral("2022-11-02T17:05:00Z");
    // Reza starts with two open sessions and a limit of his own, so whether a new device fits
    // depends on sampleAuth::rezaMaxSessions. No current session is set for him here;
    // openSession() does that at sign-in.
    reza.sessions << Session{sampleAuth::rezaSessionIds[0], QStringLiteral("app"),
                             QStringLiteral("5f0c1d2e3a4b5c6d7e8f90a1b2c3d4e5"), QStringLiteral("REZA-LAPTOP"),
                             QStringLiteral("Windows 11 Pro"), QStringLiteral("windows"),
                             QStringLiteral("Windows 23H2"), QStringLiteral("1.4.0"), QStringLiteral("5.160.12.7"),
                             QStringLiteral("۱۴۰۳/۰۲/۱۵ - ۲۱:۴۰"), true}
                  << Session{sampleAuth::rezaSessionIds[1], QStringLiteral("web"),
                             QStringLiteral("a1b2c3d4e5f60718293a4b5c6d7e8f90"), QString(), QString(),
                             QStringLiteral("web"), QString(), QString(), QStringLiteral("2.176.40.19"),
                             QStringLiteral("۱۴۰۳/۰۱/۲۸ - ۰۹:۱۲"), false};
    m_users << reza;
}

// The service's clock, not the computer's. Expiry times must be both set and compared through
// this, or they would drift apart.
QDateTime AuthDirectory::now() const
{
    return QDateTime::fromSecsSinceEpoch(m_service.nowSeconds(), Qt::UTC);
}

// Searches without creating and gives null for an unknown id. The pointer leads into m_users, so
// do not keep it while accounts may be added.
const AuthDirectory::User *AuthDirectory::user(qint64 id) const
{
    for (const User &user : m_users)
        if (user.id == id)
            return &user;
    return nullptr;
}

// Unlike user(), this creates the sample account for an unknown id, so a token issued without a
// sign-in still has a record behind it. The reference is into m_users and may not survive another
// account being added.
AuthDirectory::User &AuthDirectory::account(qint64 id)
{
    for (User &user : m_users)
        if (user.id == id)
            return user;
    m_users << sampleAccountOf(id);
    return m_users.last();
}

// One search for username, e-mail and mobile number; the first match in list order wins.
// registerUser() also relies on it to find names that are taken.
AuthDirectory::User *AuthDirectory::findByIdentifier(const QString &identifier)
{
    const QString wanted = normalized(identifier);
    // The input is already in lower case, so the stored e-mail is lowered as well. Empty contacts
    // are skipped, or an empty identifier would match an account that has no e-mail or phone.
    for (User &user : m_users)
        if (wanted == user.username || (!user.email.isEmpty() && wanted == user.email.toLower())
            || (!user.phone.isEmpty() && wanted == user.phone))
            return &user;
    return nullptr;
}

// Issues fresh tokens each time it is called, so call it after the session is open and once per
// sign-in.
QJsonObject AuthDirectory::authResult(const User &user)
{
    return {{QStringLiteral("token"), m_service.issueTokens(user.id).toJson()},
            {QStringLiteral("user"), userJson(user)},
            {QStringLiteral("account_deletion_cancelled"), false}};
}

// Makes room for a device on the account and adds its session. An empty result means success;
// otherwise it holds the refusal to send. The order matters: the device's old session goes first,
// then the one to replace, and the limit is checked on what is left.
std::optional<Reply> AuthDirectory::openSession(User &user, const QJsonObject &device, const QString &platform,
                                                const QString &appVersion, const QJsonValue &replace)
{
    if (!replace.isUndefined() && !replace.isNull() && !replace.isDouble())
        return badRequest(QStringLiteral("replace_session_id"));
    // Taking the old session out before the limit check lets a known device sign in to a full
    // account: with three of three open and one of them its own, two remain and the new one fits.
    const QString deviceId = device.value(QLatin1String("id")).toString();
    // A device signing in again keeps its one session.
    user.sessions.removeIf([&deviceId](const Session &s) { return s.deviceId == deviceId; });
    // An absent or null value skips this. A number with a fraction reads as 0 and is then searched
    // for like another id.
    if (replace.isDouble()) {
        const qint64 id = replace.toInteger();
        const qsizetype removed = user.sessions.removeIf([id](const Session &s) { return s.id == id; });
        if (removed == 0)
            return Reply::failure(404, QStringLiteral("auth_session_not_found"), authMsg::sessionNotFound(),
                                  QStringLiteral("FIX_INPUT"));
    }
    // With a limit of three, a fourth device is refused here, while the same call naming one of
    // the three to replace leaves two and passes. The sessions are sent along so the user can
    // choose; none is marked current, since the asking device is not signed in.
    if (user.sessions.size() >= user.maxSessions) {
        QJsonArray sessions;
        for (const Session &session : user.sessions)
            sessions.append(sessionJson(session, false));
        return Reply::failure(409, QStringLiteral("session_limit_reached"), authMsg::sessionLimit(),
                              QStringLiteral("NONE"),
                              {{QStringLiteral("sessions"), sessions},
                               {QStringLiteral("max_sessions"), user.maxSessions}});
    }
    // Filled by position, in the field order of Session. The id counter moves on with each session
    // opened here.
    user.sessions << Session{m_nextSessionId++,
                             QStringLiteral("app"),
                             deviceId,
                             device.value(QLatin1String("name")).toString(),
                             device.value(QLatin1String("model")).toString(),
                             platform,
                             device.value(QLatin1String("os_version")).toString(),
                             appVersion,
                             QStringLiteral("127.0.0.1"),
                             QStringLiteral("هم‌اکنون"),
                             true};
    // The newest session becomes the current one of the account, which is what the account
    // endpoints protect from being closed.
    user.currentSessionId = user.sessions.last().id;
    return std::nullopt;
}

// The last step of the sign-in flows that carry their own device. Platform and app version come
// from the request headers, the rest from the body's "device". Tokens are issued after the session
// is open, so a refused sign-in issues none.
Reply AuthDirectory::signIn(User &user, const Call &call, const QJsonObject &device, const QJsonValue &replace)
{
    if (auto refused = openSession(user, device, QString::fromUtf8(call.request.header("X-Platform")),
                                   QString::fromUtf8(call.request.header("X-App-Version")), replace))
        return *refused;
    return Reply::ok(authResult(user));
}

// Sign-in by password. The shape of the body is checked before the account is searched, so a bad
// request does not depend on who is asking.
Reply AuthDirectory::login(const Call &call)
{
    if (auto bad = missingText(call.body, {"identifier", "password"}))
        return *bad;
    if (auto bad = missingDevice(call.body))
        return *bad;
    User *user = findByIdentifier(call.body.value(QLatin1String("identifier")).toString());
    // An unknown account, an account without a password and a wrong password get the same answer,
    // so it does not tell which of them was the case.
    if (!user || user->password.isEmpty() || user->password != call.body.value(QLatin1String("password")).toString())
        return Reply::failure(401, QStringLiteral("auth_invalid_credentials"), authMsg::invalidCredentials(),
                              QStringLiteral("FIX_INPUT"));
    return signIn(*user, call, call.body.value(QLatin1String("device")).toObject(),
                  call.body.value(QLatin1String("replace_session_id")));
}

// Shared by sign-in and password reset. The caller passes the table to store in, which keeps the
// two kinds of code apart: a code from one flow is not found by the other.
Reply AuthDirectory::otpSent(const QString &identifier, QHash<QString, PendingCode> &codes)
{
    // A new request replaces the earlier code for this identifier and restarts its time.
    codes.insert(normalized(identifier), {sampleAuth::otp(), now().addSecs(sampleAuth::otpExpiresSeconds)});
    const bool byMail = identifier.contains(QLatin1Char('@'));
    return Reply::ok(QJsonObject{{QStringLiteral("message"), authMsg::otpSent()},
                                 {QStringLiteral("resend_after_seconds"), authRules::otpResendAfterSeconds},
                                 {QStringLiteral("otp_length"), authRules::otpLength},
                                 {QStringLiteral("channel"), byMail ? QStringLiteral("email") : QStringLiteral("sms")},
                                 {QStringLiteral("expires_in_seconds"), sampleAuth::otpExpiresSeconds}});
}

// An identifier without an account is accepted, because verifyOtp() leads such a user on to
// registration.
Reply AuthDirectory::sendOtp(const Call &call)
{
    if (auto bad = missingText(call.body, {"identifier"}))
        return *bad;
    return otpSent(call.body.value(QLatin1String("identifier")).toString(), m_signInCodes);
}

// A correct code either signs an existing account in or, for an unknown identifier, gives a ticket
// for registerUser(). The "status" in the answer tells the client which of the two happened.
Reply AuthDirectory::verifyOtp(const Call &call)
{
    if (auto bad = missingText(call.body, {"identifier", "otp"}))
        return *bad;
    if (auto bad = missingDevice(call.body))
        return *bad;
    const QString identifier = normalized(call.body.value(QLatin1String("identifier")).toString());
    const auto pending = m_signInCodes.constFind(identifier);
    // A code that is missing, run out or wrong gets one common answer. At the exact second of
    // `until` it is already over.
    if (pending == m_signInCodes.constEnd() || pending->until <= now()
        || pending->code != call.body.value(QLatin1String("otp")).toString())
        return invalidInput(QStringLiteral("auth_otp_invalid"), authMsg::otpInvalid(), QStringLiteral("otp"));

    if (User *user = findByIdentifier(identifier)) {
        const Reply signedIn = signIn(*user, call, call.body.value(QLatin1String("device")).toObject(),
                                      call.body.value(QLatin1String("replace_session_id")));
        if (!signedIn.success)
            return signedIn; // the code stays valid for the retry with a session to replace
        // Spent after the session is open, not before, so that a refusal at the device limit does
        // not cost the user the code.
        m_signInCodes.remove(identifier);
        return Reply::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("authenticated")},
                                     {QStringLiteral("auth"), signedIn.data}});
    }
    m_signInCodes.remove(identifier);
    const QString ticket = randomToken();
    // The ticket stands for the proven identifier. registerUser() takes the contact from here and
    // not from the request, so a user cannot register a contact other than the one verified.
    m_registrationTickets.insert(ticket, {identifier, now().addSecs(sampleAuth::registrationTicketSeconds)});
    return Reply::ok(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("registration_required")},
        {QStringLiteral("registration_ticket"), ticket},
        {QStringLiteral("channel"), identifier.contains(QLatin1Char('@')) ? QStringLiteral("email") : QStringLiteral("sms")},
        {QStringLiteral("expires_in_seconds"), sampleAuth::registrationTicketSeconds}});
}

// Creates an account from a registration ticket and signs it in. The ticket is spent after the
// last check, so a user can correct a refused form and send it again with the same ticket.
Reply AuthDirectory::registerUser(const Call &call)
{
    if (auto bad = missingText(call.body, {"registration_ticket", "display_name", "username", "gender", "password"}))
        return *bad;
    if (auto bad = missingDevice(call.body))
        return *bad;
    const auto grant = m_registrationTickets.constFind(call.body.value(QLatin1String("registration_ticket")).toString());
    if (grant == m_registrationTickets.constEnd() || grant->until <= now())
        return invalidInput(QStringLiteral("auth_registration_expired"), authMsg::registrationExpired(),
                            QStringLiteral("registration_ticket"));

    const QString displayName = call.body.value(QLatin1String("display_name")).toString();
    const QString username = call.body.value(QLatin1String("username")).toString();
    const QString gender = call.body.value(QLatin1String("gender")).toString();
    const QString password = call.body.value(QLatin1String("password")).toString();
    // The minimum is measured on the trimmed name and the maximum on the name as sent, so spaces
    // cannot fill up a short name but do count toward the upper limit.
    if (displayName.trimmed().size() < authRules::displayNameMin || displayName.size() > authRules::displayNameMax)
        return invalidInput(QStringLiteral("auth_invalid_display_name"), authMsg::displayNameInvalid(),
                            QStringLiteral("display_name"));
    static const QRegularExpression usernameRule(authRules::usernamePattern());
    if (username.size() < authRules::usernameMin || username.size() > authRules::usernameMax
        || !usernameRule.match(username).hasMatch())
        return invalidInput(QStringLiteral("auth_invalid_username"), authMsg::usernameInvalid(), QStringLiteral("username"));
    // Searches usernames, e-mail addresses and mobile numbers together, since sign-in accepts them
    // in one field. A name equal to someone's number counts as taken.
    if (findByIdentifier(username))
        return Reply::failure(409, QStringLiteral("auth_username_taken"), authMsg::usernameTaken(),
                              QStringLiteral("FIX_INPUT"), {{QStringLiteral("param"), QStringLiteral("username")}});
    if (gender != QLatin1String("male") && gender != QLatin1String("female") && gender != QLatin1String("other"))
        return invalidInput(QStringLiteral("auth_invalid_gender"), authMsg::genderInvalid(), QStringLiteral("gender"));
    if (!passwordAcceptable(password))
        return invalidInput(QStringLiteral("auth_weak_password"), authMsg::passwordWeak(), QStringLiteral("password"));

    User user;
    user.id = m_nextUserId++;
    user.username = username;
    user.displayName = displayName.trimmed();
    user.gender = gender;
    user.password = password;
    // The code proved the identifier.
    if (grant->subject.contains(QLatin1Char('@'))) {
        user.email = grant->subject;
        user.emailVerified = true;
    } else {
        user.phone = grant->subject;
        user.phoneVerified = true;
    }
    user.registeredAt = isoText(now());
    // `grant` is read above and is invalid after this line, so the contact has to be copied first.
    m_registrationTickets.erase(grant);
    m_users << user;
    // Works on the stored record, not on the local `user`: a session added to the local copy would
    // be lost. A null value means there is no session to replace.
    return signIn(m_users.last(), call, call.body.value(QLatin1String("device")).toObject(), QJsonValue());
}

// Unlike sendOtp(), this needs an existing account, since there is no password to reset without
// one.
Reply AuthDirectory::passwordOtp(const Call &call)
{
    if (auto bad = missingText(call.body, {"identifier"}))
        return *bad;
    const QString identifier = call.body.value(QLatin1String("identifier")).toString();
    if (!findByIdentifier(identifier))
        return Reply::failure(404, QStringLiteral("auth_user_not_found"), authMsg::userNotFound(),
                              QStringLiteral("FIX_INPUT"));
    return otpSent(identifier, m_resetCodes);
}

// Trades the reset code for a ticket, so the new password can be chosen in a separate step. The
// code is gone afterwards; asking again needs a new one.
Reply AuthDirectory::passwordVerify(const Call &call)
{
    if (auto bad = missingText(call.body, {"identifier", "otp"}))
        return *bad;
    const QString identifier = normalized(call.body.value(QLatin1String("identifier")).toString());
    const auto pending = m_resetCodes.constFind(identifier);
    const User *user = findByIdentifier(identifier);
    if (!user || pending == m_resetCodes.constEnd() || pending->until <= now()
        || pending->code != call.body.value(QLatin1String("otp")).toString())
        return invalidInput(QStringLiteral("auth_otp_invalid"), authMsg::otpInvalid(), QStringLiteral("otp"));
    m_resetCodes.remove(identifier);
    const QString ticket = randomToken();
    // The subject is the user id as text, not the identifier as in a registration ticket, so the
    // ticket still fits if the e-mail or number changes meanwhile. It lasts as long as a
    // registration ticket.
    m_resetTickets.insert(ticket, {QString::number(user->id), now().addSecs(sampleAuth::registrationTicketSeconds)});
    return Reply::ok(QJsonObject{{QStringLiteral("reset_ticket"), ticket}});
}

// Sets the new password and then tries to sign the device in. A password that breaks the rule
// leaves the ticket usable, so the user can choose another one.
Reply AuthDirectory::passwordReset(const Call &call)
{
    if (auto bad = missingText(call.body, {"reset_ticket", "password"}))
        return *bad;
    if (auto bad = missingDevice(call.body))
        return *bad;
    const auto grant = m_resetTickets.constFind(call.body.value(QLatin1String("reset_ticket")).toString());
    if (grant == m_resetTickets.constEnd() || grant->until <= now())
        return invalidInput(QStringLiteral("auth_reset_expired"), authMsg::resetExpired(), QStringLiteral("reset_ticket"));
    const QString password = call.body.value(QLatin1String("password")).toString();
    if (!passwordAcceptable(password))
        return invalidInput(QStringLiteral("auth_weak_password"), authMsg::passwordWeak(), QStringLiteral("password"));

    // The id was taken from an existing account in passwordVerify(), and the pointer is used below
    // on that ground. Code that removes accounts would have to drop their reset tickets as well.
    User *user = nullptr;
    for (User &candidate : m_users)
        if (QString::number(candidate.id) == grant->subject)
            user = &candidate;
    // The ticket is spent and the password stored before the sign-in, so the change stands even if
    // no session can be opened.
    m_resetTickets.erase(grant);
    user->password = password;
    // Signed in on the spot unless the account is at its device limit.
    const Reply signedIn = signIn(*user, call, call.body.value(QLatin1String("device")).toObject(), QJsonValue());
    // The reset itself worked, so this is still a success, but without "auth". The client has to
    // send the user to the sign-in page.
    if (!signedIn.success)
        return Reply::ok(QJsonObject{{QStringLiteral("message"), authMsg::resetDoneSignInAgain()}});
    return Reply::ok(QJsonObject{{QStringLiteral("message"), authMsg::resetDone()}, {QStringLiteral("auth"), signedIn.data}});
}

// Starts an easy login for the asking device and hands it two keys: the long token to poll with
// and the short code for the approving user.
Reply AuthDirectory::easyLoginStart(const Call &call)
{
    if (auto bad = missingDevice(call.body))
        return *bad;
    if (m_easyLoginRefused)
        return Reply::failure(503, QStringLiteral("easy_login_unavailable"), authMsg::easyLoginUnavailable(),
                              QStringLiteral("RETRY"));
    Ticket ticket;
    // A token set in advance is used for one ticket; std::exchange clears it in the same step, and
    // later tickets get random ones.
    ticket.qrToken = m_nextQrToken ? *std::exchange(m_nextQrToken, std::nullopt) : randomToken();
    ticket.shortCode = randomCode();
    ticket.until = now().addSecs(m_easyLoginSeconds);
    // Device and headers are kept now because the approval arrives in another device's request,
    // which would describe the wrong device.
    ticket.device = call.body.value(QLatin1String("device")).toObject();
    ticket.platform = QString::fromUtf8(call.request.header("X-Platform"));
    ticket.appVersion = QString::fromUtf8(call.request.header("X-App-Version"));
    m_tickets << ticket;
    // The approval address carries the short code and not the polling token, so someone who sees
    // it cannot collect the sign-in with it.
    QJsonObject answer{
        {QStringLiteral("qr_token"), ticket.qrToken},
        {QStringLiteral("short_code"), ticket.shortCode},
        {QStringLiteral("approve_url"), QStringLiteral("https://lv.example/activate?code=") + ticket.shortCode},
        {QStringLiteral("expires_at"), isoText(ticket.until)}};
    // The key is left out unless an interval was set, so a client has to have a default of its
    // own.
    if (!m_easyLoginPoll.isUndefined())
        answer.insert(QStringLiteral("poll_interval_seconds"), m_easyLoginPoll);
    return Reply::ok(answer);
}

// While polls are held, the ticket is not looked at, so a finished sign-in is not used up by a
// held request.
Reply AuthDirectory::easyLoginStatus(const Call &call)
{
    if (m_easyLoginPollsHeld)
        return Reply::hold();
    return easyLoginAnswer(call.pathParams.value(QStringLiteral("token")));
}

// Finds the ticket by its polling token and reports its state. An ended ticket stays in the list,
// so polling it again still says "expired"; a token that is not in the list gets 404.
Reply AuthDirectory::easyLoginAnswer(const QString &token)
{
    for (qsizetype i = 0; i < m_tickets.size(); ++i) {
        // A copy, because the ticket is removed from the list below while its approver is still
        // needed.
        const Ticket ticket = m_tickets.at(i);
        if (ticket.qrToken != token)
            continue;
        // Checked before the end time on purpose: an approval given in time is still delivered if
        // the next poll comes after `until`. Zero means nobody has approved yet. A second poll
        // after completion finds no ticket and gets 404.
        if (ticket.approvedBy != 0) {
            m_tickets.removeAt(i); // a completed sign-in is handed out once
            return Reply::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")},
                                         {QStringLiteral("auth"), authResult(*user(ticket.approvedBy))}});
        }
        if (ticket.until <= now())
            return Reply::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("expired")}});
        return Reply::ok(QJsonObject{{QStringLiteral("status"), QStringLiteral("pending")}});
    }
    return Reply::failure(404, QStringLiteral("easy_login_not_found"), authMsg::easyLoginNotFound(),
                          QStringLiteral("NOT_FOUND"));
}

// Approves a ticket within the directory itself and opens the session for the asking device.
// AccountBook opens its session on its own and calls markEasyLoginApproved() instead, so use one
// way or the other for a ticket.
Reply AuthDirectory::approveEasyLogin(const QString &shortCode, qint64 userId, std::optional<qint64> replaceSessionId)
{
    // Searched without creating an account, unlike account(): an unknown user id ends in the 404
    // below.
    User *approver = nullptr;
    for (User &candidate : m_users)
        if (candidate.id == userId)
            approver = &candidate;
    for (Ticket &ticket : m_tickets) {
        // Skips tickets that are already approved or have ended, so an old ticket with the same
        // code does not hide one that is waiting.
        if (ticket.shortCode != shortCode.toUpper() || ticket.approvedBy != 0 || ticket.until <= now())
            continue;
        if (!approver)
            break;
        // Null means no replacement, which openSession() treats like an absent key.
        const QJsonValue replace = replaceSessionId ? QJsonValue(*replaceSessionId) : QJsonValue();
        if (auto refused = openSession(*approver, ticket.device, ticket.platform, ticket.appVersion, replace))
            return *refused;
        // Set after the session is open. If openSession() refuses, the ticket stays pending and
        // can be approved again with a session to replace.
        ticket.approvedBy = userId;
        return Reply::ok(QJsonObject{{QStringLiteral("message"), authMsg::easyLoginApproved()}});
    }
    return Reply::failure(404, QStringLiteral("easy_login_not_found"), authMsg::easyLoginNotFound(),
                          QStringLiteral("NOT_FOUND"));
}

// Returns what the approving user needs to see, without changing the ticket. The conditions match
// those of markEasyLoginApproved(), so a ticket shown here can be approved until it ends.
std::optional<AuthDirectory::EasyLoginAsk> AuthDirectory::pendingEasyLogin(const QString &shortCode) const
{
    for (const Ticket &ticket : m_tickets)
        if (ticket.shortCode == shortCode.toUpper() && ticket.approvedBy == 0 && ticket.until > now())
            return EasyLoginAsk{ticket.device, ticket.platform, ticket.appVersion, ticket.until};
    return std::nullopt;
}

// Records the approver and nothing more: the caller must have added the session first. The next
// poll then finds approvedBy set and issues the tokens. False means that no pending ticket had
// this code.
bool AuthDirectory::markEasyLoginApproved(const QString &shortCode, qint64 userId)
{
    for (Ticket &ticket : m_tickets) {
        if (ticket.shortCode == shortCode.toUpper() && ticket.approvedBy == 0 && ticket.until > now()) {
            ticket.approvedBy = userId;
            return true;
        }
    }
    return false;
}

// Moves the end of pending tickets one second into the past, so polls report them as expired.
// Approved tickets are left alone and can still be collected.
void AuthDirectory::expireEasyLogins()
{
    for (Ticket &ticket : m_tickets)
        if (ticket.approvedBy == 0)
            ticket.until = now().addSecs(-1);
}

// Confirms the request without touching the directory; the account's sessions stay as they are.
Reply AuthDirectory::logout(const Call &)
{
    return Reply::ok(QJsonObject{{QStringLiteral("message"), authMsg::loggedOut()}});
}

// Creates the directory and registers its routes. An earlier directory loses its name, so lookups
// find the new one, but it is not deleted and remains a child of the service.
AuthDirectory *addAuthEndpoints(TestService &service)
{
    // A directory added later replaces the earlier one with the routes.
    if (AuthDirectory *old = authDirectory(service))
        old->setObjectName(QString());
    auto *directory = new AuthDirectory(service);
    // The handlers hold a plain pointer to the directory, which is sound because the service owns
    // it as a child. Routes are public by default, since their callers have no token yet; logout
    // asks for a signed-in user.
    const auto route = [&service, directory](const char *method, const char *path, Reply (AuthDirectory::*handler)(const Call &),
                                             Access access = Access::Public) {
        service.route(method, QLatin1String(path), [directory, handler](const Call &call) { return (directory->*handler)(call); },
                      access);
    };
    route("POST", "/auth/login", &AuthDirectory::login);
    route("POST", "/auth/otp", &AuthDirectory::sendOtp);
    route("POST", "/auth/otp/verify", &AuthDirectory::verifyOtp);
    route("POST", "/auth/register", &AuthDirectory::registerUser);
    route("POST", "/auth/password/otp", &AuthDirectory::passwordOtp);
    route("POST", "/auth/password/verify", &AuthDirectory::passwordVerify);
    route("POST", "/auth/password/reset", &AuthDirectory::passwordReset);
    route("POST", "/auth/easy-login", &AuthDirectory::easyLoginStart);
    route("GET", "/auth/easy-login/{token}", &AuthDirectory::easyLoginStatus);
    route("POST", "/auth/logout", &AuthDirectory::logout, Access::SignedIn);
    return directory;
}

// Searches the service's direct children by name and gives null when no directory was added.
// Callers that look it up each time follow a replacement without further work.
AuthDirectory *authDirectory(TestService &service)
{
    return service.findChild<AuthDirectory *>(QLatin1String(kDirectoryName), Qt::FindDirectChildrenOnly);
}

} // namespace lv::testservice
