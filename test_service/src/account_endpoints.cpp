/*
 * Serves the signed-in user's own account: profile, dashboard, contact verification, password,
 * sessions and the approval of another device's sign-in. addAccountEndpoints makes one AccountBook
 * and shares it among the route handlers. A handler takes the call's user id, gets the live record
 * from the sign-in directory, checks the request and then changes that record in place, so the
 * sign-in endpoints see the change too. The book itself keeps the verification codes it issued and
 * one sample easy-login request. A directory must be registered before a request that needs an
 * account arrives.
 */
#include "account_endpoints.h"

#include "auth_endpoints.h"
#include "catalogue_sample.h"
#include "finance_endpoints.h"
#include "service_texts.h"
#include "test_service.h"

#include <QHash>
#include <QJsonArray>
#include <QRegularExpression>

#include <memory>

namespace lv::testservice {

namespace {

namespace accountMsg {
inline QString profileUpdated() { return QStringLiteral("پروفایل شما به‌روزرسانی شد."); }
inline QString invalidDisplayName() { return QStringLiteral("نام نمایشی نمی‌تواند خالی باشد."); }
inline QString invalidUsername() { return QStringLiteral("نام کاربری باید ۳ تا ۲۰ حرف و فقط از حروف کوچک انگلیسی، عدد و _ باشد."); }
inline QString usernameCooldown() { return QStringLiteral("نام کاربری را فعلاً نمی‌توانید تغییر دهید."); }
inline QString invalidGender() { return QStringLiteral("جنسیت انتخاب‌شده معتبر نیست."); }
inline QString invalidEmail() { return QStringLiteral("آدرس ایمیل معتبر نیست."); }
inline QString invalidPhone() { return QStringLiteral("شماره موبایل معتبر نیست."); }
// The flag picks the wording here and in the texts below that take it: true speaks of the e-mail
// address, false of the mobile number.
inline QString noContact(bool email) { return email ? QStringLiteral("ابتدا آدرس ایمیل خود را ثبت کنید.") : QStringLiteral("ابتدا شماره موبایل خود را ثبت کنید."); }
inline QString alreadyVerified(bool email) { return email ? QStringLiteral("ایمیل شما قبلاً تایید شده است.") : QStringLiteral("شماره موبایل شما قبلاً تایید شده است."); }
inline QString codeSent(bool email) { return email ? QStringLiteral("کد تایید به ایمیل شما ارسال شد.") : QStringLiteral("کد تایید به شماره موبایل شما پیامک شد."); }
inline QString codeThrottled() { return QStringLiteral("لطفاً پیش از درخواست دوباره کمی صبر کنید."); }
inline QString codeExpired() { return QStringLiteral("کد تایید منقضی شده است. کد تازه‌ای درخواست کنید."); }
inline QString codeInvalid() { return QStringLiteral("کد تایید نادرست است."); }
inline QString verified(bool email) { return email ? QStringLiteral("ایمیل شما تایید شد.") : QStringLiteral("شماره موبایل شما تایید شد."); }
inline QString passwordIncorrect() { return QStringLiteral("رمز عبور فعلی نادرست است."); }
inline QString passwordTooShort() { return QStringLiteral("رمز عبور جدید باید حداقل ۶ حرف باشد."); }
inline QString passwordChanged() { return QStringLiteral("رمز عبور شما تغییر کرد."); }
inline QString sessionNotFound() { return QStringLiteral("نشست موردنظر پیدا نشد."); }
inline QString sessionIsCurrent() { return QStringLiteral("نشست همین دستگاه را از این‌جا نمی‌توانید ببندید."); }
inline QString sessionRevoked() { return QStringLiteral("نشست با موفقیت خاتمه یافت."); }
inline QString othersRevoked(int count) { return QStringLiteral("%1 نشست دیگر خاتمه یافت.").arg(count); }
inline QString easyLoginNotFound() { return QStringLiteral("کد ورود نامعتبر است یا منقضی شده است."); }
inline QString sessionLimit() { return QStringLiteral("به حداکثر تعداد دستگاه‌های مجاز رسیده‌اید. برای ادامه یکی از نشست‌ها را خاتمه دهید."); }
inline QString easyLoginApproved() { return QStringLiteral("ورود دستگاه تایید شد."); }
} // namespace accountMsg

// Used by update() to refuse an early change and by profileOf() to announce the next date, so the
// two agree.
constexpr qint64 kUsernameCooldownDays = 30;
// Counted from the moment of sending. It is longer than the 60 seconds of
// sampleAccount::resendAfterSeconds, so a user can ask for a new code while the old one still
// works.
constexpr qint64 kCodeLifetimeSeconds = 300;
// Applies to the sample request the book creates for itself; a request from the device flow brings
// its own end time.
constexpr qint64 kEasyLoginLifetimeSeconds = 600;

// Keeps the key in the answer and gives null for an empty text, so a client can tell an unset
// field from a set one.
QJsonValue textOrNull(const QString &text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

// The device that asks for an easy login. It is filled by position in the AccountBook constructor
// and in waitFor(), so a new or moved field must be matched in both places.
struct Device
{
    QString id;
    QString name;
    QString model;
    QString platform;
    QString osVersion;
    QString appVersion;

    // The id is written as it is; the other fields may be unknown and turn to null when empty.
    QJsonObject toJson() const
    {
        return {{QStringLiteral("id"), id},
                {QStringLiteral("name"), textOrNull(name)},
                {QStringLiteral("model"), textOrNull(model)},
                {QStringLiteral("platform"), textOrNull(platform)},
                {QStringLiteral("os_version"), textOrNull(osVersion)},
                {QStringLiteral("app_version"), textOrNull(appVersion)}};
    }
};

// A code that was issued and not yet used. A correct code, a changed contact or a newer code
// removes it.
struct PendingCode
{
    QString code;
    // Seconds since the epoch, on the service's clock. Both the resend wait and the lifetime are
    // measured from here.
    qint64 sentAt = 0;
};

// The user's own fields are the sign-in directory's record.
using Account = AuthDirectory::User;

// One shape for both kinds of request: the book's own sample and the directory's tickets.
struct EasyLoginWait
{
    Device device;
    QString ip;
    // The request is pending while this is later than now, so it has already ended at this exact
    // second.
    qint64 expiresAt = 0;
};

// Takes seconds since the epoch and writes UTC: 1700000000 becomes 2023-11-14T22:13:20Z.
QString isoOf(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

// Builds the profile for GET "/me" and also for the answers of update() and verify(), so a client
// can replace its copy after a change without asking again.
QJsonObject profileOf(const Account &a, qint64 now)
{
    // A zero time means the username was never changed, which leaves nextChange at 0 and allows a
    // change at once. Otherwise 30 days are added: 1700000000 + 2592000 = 1702592000. The change
    // is allowed from exactly that second on, as in update().
    const qint64 nextChange = a.usernameChangedAt ? a.usernameChangedAt + kUsernameCooldownDays * 86400 : 0;
    const bool canChange = nextChange <= now;
    return {{QStringLiteral("id"), a.id},
            {QStringLiteral("username"), a.username},
            {QStringLiteral("display_name"), a.displayName},
            {QStringLiteral("email_verified"), a.emailVerified},
            {QStringLiteral("phone_verified"), a.phoneVerified},
            {QStringLiteral("has_password"), !a.password.isEmpty()},
            {QStringLiteral("gender"), a.gender},
            {QStringLiteral("email"), textOrNull(a.email)},
            {QStringLiteral("phone"), textOrNull(a.phone)},
            {QStringLiteral("avatar_url"), AuthDirectory::avatarJson(a)},
            {QStringLiteral("registered_at"), a.registeredAt},
            {QStringLiteral("username_change"),
             QJsonObject{{QStringLiteral("can_change"), canChange},
                         {QStringLiteral("next_change_at"), canChange ? QJsonValue(QJsonValue::Null)
                                                                      : QJsonValue(isoOf(nextChange))},
                         {QStringLiteral("cooldown_days"), kUsernameCooldownDays}}},
            {QStringLiteral("birth_date"), QJsonValue::Null},
            {QStringLiteral("bio"), QJsonValue::Null},
            {QStringLiteral("instagram_id"), QJsonValue::Null}};
}

// The subscription is the one GET "/me/subscription" answers.
QJsonObject dashboardOf(const Account &a, const QJsonObject &subscription)
{
    // A title of the sample catalogue, so the entry opens its title page.
    const QJsonObject card = catalogue::cardJson(*catalogue::title(catalogue::endedSeries));
    // Fixed sample progress: 1260 of 2700 seconds is 46.67 percent, given as 46 with the fraction
    // cut off.
    const QJsonObject resume{{QStringLiteral("position_seconds"), 1260},
                             {QStringLiteral("duration_seconds"), 2700},
                             {QStringLiteral("season"), 1},
                             {QStringLiteral("episode"), 3},
                             {QStringLiteral("progress_percent"), 46},
                             {QStringLiteral("completed"), false},
                             {QStringLiteral("is_next_episode"), false}};
    // The user's fields and the session count are read from the record, so a revoked session shows
    // in the next dashboard; the watchlist count is a fixed sample.
    return {{QStringLiteral("user"),
             QJsonObject{{QStringLiteral("display_name"), a.displayName},
                         {QStringLiteral("avatar_url"), AuthDirectory::avatarJson(a)},
                         {QStringLiteral("email_verified"), a.emailVerified},
                         {QStringLiteral("phone_verified"), a.phoneVerified}}},
            {QStringLiteral("subscription"), subscription},
            {QStringLiteral("watchlist_count"), 4},
            {QStringLiteral("sessions"),
             QJsonObject{{QStringLiteral("active"), int(a.sessions.size())},
                         {QStringLiteral("max"), a.maxSessions}}},
            {QStringLiteral("continue_watching"),
             QJsonArray{QJsonObject{{QStringLiteral("content"), card}, {QStringLiteral("resume"), resume}}}}};
}

// A session does not know whether it is the current one, so this is worked out by comparing its id
// with the account's currentSessionId.
QJsonArray sessionsOf(const Account &a)
{
    QJsonArray items;
    for (const AuthDirectory::Session &s : a.sessions)
        items.append(AuthDirectory::sessionJson(s, s.id == a.currentSessionId));
    return items;
}

// For a request of the wrong shape, such as a missing key or a wrong JSON type. A well-formed
// value that breaks a rule goes through fixInput() instead.
Reply badRequest()
{
    return Reply::failure(400, QStringLiteral("lv_api_invalid_params"), texts::badRequest(), QStringLiteral("NONE"));
}

Reply fixInput(int status, const char *code, const QString &message)
{
    return Reply::failure(status, QLatin1String(code), message, QStringLiteral("FIX_INPUT"));
}

// The service's shared state: accounts by user id, easy-login requests by code.
struct AccountBook
{
    // Seeds one waiting request, so a device can be approved without running the device flow
    // first. Its time runs from the creation of the book, not from the first request: created at
    // 1000, it ends at 1600.
    explicit AccountBook(TestService &service) : service(service)
    {
        waits.insert(sampleAccount::easyLoginCode(),
                     {{QStringLiteral("tv-5f2c9a"), QStringLiteral("تلویزیون اتاق نشیمن"), QStringLiteral("Mi Box S"),
                       QStringLiteral("android_tv"), QStringLiteral("9"), QStringLiteral("1.4.0")},
                      QStringLiteral("5.160.12.34"),
                      service.nowSeconds() + kEasyLoginLifetimeSeconds});
    }

    // Looks the directory up on each call, so one registered later takes over at once. An unknown
    // id gets a sample account. The reference points into the directory's list, so use it within
    // the handler and do not keep it while accounts may be added.
    Account &of(qint64 userId) { return authDirectory(service)->account(userId); }
    // Creates an empty entry for a user seen for the first time, so callers can search and insert
    // without a check. Another user's new entry may move the contents, so do not keep the
    // reference.
    QHash<QString, PendingCode> &codesOf(qint64 userId) { return codes[userId]; }
    qint64 now() const { return service.nowSeconds(); }

    Reply update(const Call &call);
    Reply sendCode(const Call &call);
    Reply verify(const Call &call);
    Reply changePassword(const Call &call);
    Reply revokeSession(const Call &call);
    Reply revokeOthers(const Call &call);
    Reply easyLoginRequest(const Call &call);
    Reply approveEasyLogin(const Call &call);
    // The request waiting for `code`: the sample's, or a ticket the device
    // flow issued; none when nothing waits or it ran out.
    std::optional<EasyLoginWait> waitFor(const QString &code) const;

    TestService &service;
    // The inner key is the route's channel word, "email" or "phone". These codes are separate from
    // the directory's sign-in and password-reset codes.
    QHash<qint64, QHash<QString, PendingCode>> codes; // by user, then channel
    // Keyed by the short code. An entry leaves on approval; one that ran out stays here, and
    // waitFor() refuses it.
    QHash<QString, EasyLoginWait> waits;
};

// A change request: each known key is a text, and "email"/"phone" may be null to clear.
Reply AccountBook::update(const Call &call)
{
    // These texts can be replaced but not cleared, so null is refused for them.
    static const QStringList plain{QStringLiteral("display_name"), QStringLiteral("username"),
                                   QStringLiteral("gender")};
    static const QStringList clearable{QStringLiteral("email"), QStringLiteral("phone"), QStringLiteral("birth_date"),
                                       QStringLiteral("bio"), QStringLiteral("instagram_id")};
    // Keys outside the two lists are ignored. A body with nothing else in it, or an empty one, is
    // refused rather than answered as a successful change.
    bool any = false;
    for (auto it = call.body.begin(); it != call.body.end(); ++it) {
        if (plain.contains(it.key()) && !it->isString())
            return badRequest();
        if (clearable.contains(it.key()) && !it->isString() && !it->isNull())
            return badRequest();
        any = any || plain.contains(it.key()) || clearable.contains(it.key());
    }
    if (!any)
        return badRequest();

    // From here the checks come first and the assignments after them, so a refused request leaves
    // the record as it was even if its other fields were fine. A new field needs its check above
    // the first assignment.
    Account &a = of(call.userId);
    // Null reads as an empty text here, which is how null clears a contact. Trimming in one place
    // makes the checks and the stored value agree.
    const auto text = [&call](const char *key) { return call.body.value(QLatin1String(key)).toString().trimmed(); };
    const auto has = [&call](const char *key) { return call.body.contains(QLatin1String(key)); };
    if (has("display_name") && text("display_name").isEmpty())
        return fixInput(422, "profile_invalid_display_name", accountMsg::invalidDisplayName());
    // Sending the present username back is no change: it skips the cooldown and does not restart
    // the 30 days, so a client may send the whole form.
    const bool usernameChanges = has("username") && text("username") != a.username;
    if (usernameChanges) {
        static const QRegularExpression rule(QStringLiteral("^[a-z0-9_]{3,20}$"));
        if (!rule.match(text("username")).hasMatch())
            return fixInput(422, "profile_invalid_username", accountMsg::invalidUsername());
        if (a.usernameChangedAt && a.usernameChangedAt + kUsernameCooldownDays * 86400 > now())
            return fixInput(409, "profile_username_cooldown", accountMsg::usernameCooldown());
    }
    if (has("gender") && text("gender") != QLatin1String("male") && text("gender") != QLatin1String("female"))
        return fixInput(422, "profile_invalid_gender", accountMsg::invalidGender());
    static const QRegularExpression emailRule(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    if (has("email") && !text("email").isEmpty() && !emailRule.match(text("email")).hasMatch())
        return fixInput(422, "profile_invalid_email", accountMsg::invalidEmail());
    // Eleven digits beginning with 09, such as 09121234567. An empty text skips the rule because
    // it clears the number.
    static const QRegularExpression phoneRule(QStringLiteral("^09[0-9]{9}$"));
    if (has("phone") && !text("phone").isEmpty() && !phoneRule.match(text("phone")).hasMatch())
        return fixInput(422, "profile_invalid_phone", accountMsg::invalidPhone());

    if (has("display_name"))
        a.displayName = text("display_name");
    if (usernameChanges) {
        a.username = text("username");
        a.usernameChangedAt = now();
    }
    if (has("gender"))
        a.gender = text("gender");
    // A new or cleared contact must be verified again.
    if (has("email") && text("email") != a.email) {
        // A pending code belongs to the old address and must not confirm the new one, so it goes
        // together with the verified flag. Removing it also ends the resend wait, so a code for
        // the new address can be requested at once. The same address sent again keeps its
        // verification.
        a.email = text("email");
        a.emailVerified = false;
        codesOf(a.id).remove(QStringLiteral("email"));
    }
    if (has("phone") && text("phone") != a.phone) {
        a.phone = text("phone");
        a.phoneVerified = false;
        codesOf(a.id).remove(QStringLiteral("phone"));
    }
    return Reply::ok(QJsonObject{{QStringLiteral("message"), accountMsg::profileUpdated()},
                                 {QStringLiteral("profile"), profileOf(a, now())}});
}

// Nothing is sent from here: the sample code is stored under the user and channel, where verify()
// later finds it.
Reply AccountBook::sendCode(const Call &call)
{
    const QString channel = call.pathParams.value(QStringLiteral("channel"));
    const bool email = channel == QLatin1String("email");
    if (!email && channel != QLatin1String("phone"))
        return Reply::failure(404, QStringLiteral("lv_api_no_route"), texts::noRoute(), QStringLiteral("NOT_FOUND"));
    Account &a = of(call.userId);
    if ((email ? a.email : a.phone).isEmpty())
        return fixInput(400, "verify_no_contact", accountMsg::noContact(email));
    QJsonObject answer{{QStringLiteral("channel"), channel}, {QStringLiteral("otp_length"), 6}};
    // A contact that is already verified gets a successful answer with no code stored and no wait,
    // so the client can simply move on.
    if (email ? a.emailVerified : a.phoneVerified) {
        answer.insert(QStringLiteral("already_verified"), true);
        answer.insert(QStringLiteral("message"), accountMsg::alreadyVerified(email));
        answer.insert(QStringLiteral("resend_after_seconds"), 0);
        return Reply::ok(answer);
    }
    QHash<QString, PendingCode> &codes = codesOf(a.id);
    if (const auto pending = codes.constFind(channel); pending != codes.constEnd()) {
        // Seconds left of the resend wait. With a code sent at 1000 and a new request at 1045,
        // 1000 + 60 - 1045 gives 15 and the request is refused; at 1060 it gives 0 and passes.
        const qint64 wait = pending->sentAt + sampleAccount::resendAfterSeconds - now();
        if (wait > 0)
            return Reply::failure(429, QStringLiteral("verify_otp_throttled"), accountMsg::codeThrottled(),
                                  QStringLiteral("RETRY_LATER"), {{QStringLiteral("retry_after_seconds"), wait}});
    }
    // Replaces an older code for this channel and restarts both its wait and its lifetime.
    codes.insert(channel, {sampleAccount::verifyCode(), now()});
    answer.insert(QStringLiteral("already_verified"), false);
    answer.insert(QStringLiteral("message"), accountMsg::codeSent(email));
    answer.insert(QStringLiteral("resend_after_seconds"), sampleAccount::resendAfterSeconds);
    answer.insert(QStringLiteral("expires_in_seconds"), kCodeLifetimeSeconds);
    return Reply::ok(answer);
}

Reply AccountBook::verify(const Call &call)
{
    const QString channel = call.pathParams.value(QStringLiteral("channel"));
    const bool email = channel == QLatin1String("email");
    if (!email && channel != QLatin1String("phone"))
        return Reply::failure(404, QStringLiteral("lv_api_no_route"), texts::noRoute(), QStringLiteral("NOT_FOUND"));
    const QJsonValue otp = call.body.value(QStringLiteral("otp"));
    if (!otp.isString())
        return badRequest();
    Account &a = of(call.userId);
    QHash<QString, PendingCode> &codes = codesOf(a.id);
    const auto pending = codes.constFind(channel);
    // A code that was never requested and one that ran out get the same answer, since the next
    // step is the same. The last second still counts: sent at 1000, a code is accepted at 1300 and
    // refused at 1301.
    if (pending == codes.constEnd() || pending->sentAt + kCodeLifetimeSeconds < now())
        return fixInput(400, "verify_otp_expired", accountMsg::codeExpired());
    // A wrong entry leaves the code in place, so the user can try again until it runs out.
    if (otp.toString() != pending->code)
        return fixInput(400, "verify_otp_invalid", accountMsg::codeInvalid());
    // A code works once. `pending` points into this hash and must not be read after the removal.
    codes.remove(channel);
    (email ? a.emailVerified : a.phoneVerified) = true;
    return Reply::ok(QJsonObject{{QStringLiteral("message"), accountMsg::verified(email)},
                                 {QStringLiteral("profile"), profileOf(a, now())}});
}

// The current password is compared before the new one is measured, so a wrong current password is
// reported first. Sessions stay open after the change.
Reply AccountBook::changePassword(const Call &call)
{
    const QJsonValue current = call.body.value(QStringLiteral("current_password"));
    const QJsonValue next = call.body.value(QStringLiteral("new_password"));
    if (!current.isString() || !next.isString())
        return badRequest();
    Account &a = of(call.userId);
    if (current.toString() != a.password)
        return fixInput(400, "password_incorrect", accountMsg::passwordIncorrect());
    // Counts UTF-16 units: five are refused, six pass. Registration and reset in the directory
    // apply their own, different rule.
    if (next.toString().size() < 6)
        return fixInput(422, "password_too_short", accountMsg::passwordTooShort());
    a.password = next.toString();
    return Reply::ok(QJsonObject{{QStringLiteral("message"), accountMsg::passwordChanged()}});
}

// Ends one session of the caller's own account; the search covers that account alone, so another
// user's session id is answered as not found.
Reply AccountBook::revokeSession(const Call &call)
{
    bool ok = false;
    // Text that is not a number leaves `ok` false, which the check below turns into the same 404
    // as an unknown id.
    const qint64 id = call.pathParams.value(QStringLiteral("id")).toLongLong(&ok);
    Account &a = of(call.userId);
    const auto found = std::find_if(a.sessions.begin(), a.sessions.end(),
                                    [id](const AuthDirectory::Session &s) { return s.id == id; });
    if (!ok || found == a.sessions.end())
        return Reply::failure(404, QStringLiteral("session_not_found"), accountMsg::sessionNotFound(),
                              QStringLiteral("NOT_FOUND"));
    // The device making the call cannot close its own session here. This must stay before the
    // erase.
    if (id == a.currentSessionId)
        return fixInput(400, "session_is_current", accountMsg::sessionIsCurrent());
    a.sessions.erase(found);
    return Reply::ok(QJsonObject{{QStringLiteral("message"), accountMsg::sessionRevoked()}});
}

// Keeps the current session and removes the rest. The answer carries the number removed, which is
// 0 when there was nothing else to close.
Reply AccountBook::revokeOthers(const Call &call)
{
    Account &a = of(call.userId);
    const qint64 current = a.currentSessionId;
    const int count = int(a.sessions.removeIf([current](const AuthDirectory::Session &s) { return s.id != current; }));
    return Reply::ok(QJsonObject{{QStringLiteral("revoked_count"), count},
                                 {QStringLiteral("message"), accountMsg::othersRevoked(count)}});
}

// Looks among the book's own requests first, then among the directory's tickets. The result is a
// copy, so it stays valid after the caller removes the entry.
std::optional<EasyLoginWait> AccountBook::waitFor(const QString &code) const
{
    const auto wait = waits.constFind(code);
    // A code found here is settled here: if it ran out, the directory is not asked. This lookup
    // matches the code exactly, while the directory upper-cases it first.
    if (wait != waits.constEnd())
        return wait->expiresAt > now() ? std::optional(*wait) : std::nullopt;
    const auto ask = authDirectory(service)->pendingEasyLogin(code);
    if (!ask)
        return std::nullopt;
    // A key the asking device left out reads as an empty text, which toJson() then shows as null.
    const auto text = [&ask](const char *key) { return ask->device.value(QLatin1String(key)).toString(); };
    return EasyLoginWait{{text("id"), text("name"), text("model"), ask->platform, text("os_version"), ask->appVersion},
                         QStringLiteral("127.0.0.1"),
                         ask->until.toSecsSinceEpoch()};
}

// Shows who is asking before the user decides. It changes nothing, so it can be called repeatedly
// until the request ends or is approved.
Reply AccountBook::easyLoginRequest(const Call &call)
{
    const auto wait = waitFor(call.pathParams.value(QStringLiteral("code")));
    if (!wait)
        return Reply::failure(404, QStringLiteral("easy_login_request_not_found"), accountMsg::easyLoginNotFound(),
                              QStringLiteral("NOT_FOUND"));
    return Reply::ok(QJsonObject{{QStringLiteral("device"), wait->device.toJson()},
                                 {QStringLiteral("ip"), wait->ip},
                                 {QStringLiteral("expires_at"), isoOf(wait->expiresAt)}});
}

// Adds the asking device to the caller's sessions and lets its sign-in go through. The request
// stays pending after a refusal, so the client can call again, for instance with a session to
// replace.
Reply AccountBook::approveEasyLogin(const Call &call)
{
    const QString code = call.pathParams.value(QStringLiteral("code"));
    const auto wait = waitFor(code);
    if (!wait)
        return Reply::failure(404, QStringLiteral("easy_login_request_not_found"), accountMsg::easyLoginNotFound(),
                              QStringLiteral("NOT_FOUND"));
    const QJsonValue replace = call.body.value(QStringLiteral("replace_session_id"));
    if (!replace.isUndefined() && !replace.isNull() && !replace.isDouble())
        return badRequest();
    Account &a = of(call.userId);
    // A replacement takes one session out and puts one in, so the limit is not checked on this
    // path: 101, 102 and 103 with 102 replaced become 101, 103 and the new one. A number with a
    // fraction reads as 0.
    if (replace.isDouble()) {
        const qint64 id = replace.toInteger();
        const auto found = std::find_if(a.sessions.begin(), a.sessions.end(),
                                        [id](const AuthDirectory::Session &s) { return s.id == id; });
        if (found == a.sessions.end())
            return Reply::failure(404, QStringLiteral("session_not_found"), accountMsg::sessionNotFound(),
                                  QStringLiteral("NOT_FOUND"));
        if (id == a.currentSessionId)
            return fixInput(400, "session_is_current", accountMsg::sessionIsCurrent());
        a.sessions.erase(found);
    } else if (a.sessions.size() >= a.maxSessions) {
        // The open sessions travel with the refusal, so the client can let the user pick one and
        // repeat the call with replace_session_id.
        return Reply::failure(409, QStringLiteral("session_limit_reached"), accountMsg::sessionLimit(), QStringLiteral("NONE"),
                              {{QStringLiteral("sessions"), sessionsOf(a)},
                               {QStringLiteral("max_sessions"), a.maxSessions}});
    }
    const Device &d = wait->device;
    // The session is filled by position, in the field order of AuthDirectory::Session.
    // currentSessionId is left alone, because the approving device remains the current one.
    a.sessions.append({authDirectory(service)->newSessionId(), QStringLiteral("easy_login"), d.id, d.name, d.model,
                       d.platform, d.osVersion, d.appVersion, wait->ip, QStringLiteral("همین حالا"), true});
    // The asking device's next poll signs it in.
    if (!waits.remove(code))
        authDirectory(service)->markEasyLoginApproved(code, call.userId);
    return Reply::ok(QJsonObject{{QStringLiteral("message"), accountMsg::easyLoginApproved()}});
}

} // namespace

// Registers the routes, all for signed-in users. The handlers share ownership of the book, so it
// lives as long as one of them does and its codes carry over from one request to the next.
void addAccountEndpoints(TestService &service)
{
    const auto book = std::make_shared<AccountBook>(service);
    // Turns a member function into a route handler. The handler holds its own copy of the shared
    // pointer; `service` by reference is used just while registering.
    const auto on = [&service, book](const char *method, const char *path, Reply (AccountBook::*handler)(const Call &)) {
        service.route(method, QLatin1String(path), [book, handler](const Call &call) { return (*book.*handler)(call); },
                      Access::SignedIn);
    };

    service.route("GET", QStringLiteral("/me"), [book](const Call &call) {
        return Reply::ok(profileOf(book->of(call.userId), book->now()));
    }, Access::SignedIn);
    service.route("GET", QStringLiteral("/me/dashboard"), [book](const Call &call) {
        return Reply::ok(dashboardOf(book->of(call.userId), subscriptionOf(book->service, call.userId)));
    }, Access::SignedIn);
    service.route("GET", QStringLiteral("/me/sessions"), [book](const Call &call) {
        const Account &a = book->of(call.userId);
        return Reply::ok(QJsonObject{{QStringLiteral("items"), sessionsOf(a)},
                                     {QStringLiteral("max_sessions"), a.maxSessions}});
    }, Access::SignedIn);
    on("PATCH", "/me", &AccountBook::update);
    on("POST", "/me/verify/{channel}/otp", &AccountBook::sendCode);
    on("POST", "/me/verify/{channel}", &AccountBook::verify);
    on("POST", "/me/password", &AccountBook::changePassword);
    on("DELETE", "/me/sessions/{id}", &AccountBook::revokeSession);
    on("DELETE", "/me/sessions", &AccountBook::revokeOthers);
    on("GET", "/auth/easy-login/requests/{code}", &AccountBook::easyLoginRequest);
    on("POST", "/auth/easy-login/requests/{code}/approve", &AccountBook::approveEasyLogin);
}

} // namespace lv::testservice
