/*
 * Drives AccountRepository through the API client against a test service and compares results as
 * single lines of text. taskOutcome waits for a call and turns a success into a describe() line
 * and a failure into its reason, so one table column covers both. requestOnTheWire checks what is
 * sent, answers swaps the reply of a route and checks how it is read, and the later tests follow
 * account state over several calls or check value types without a service. The answers rows share
 * one signed-in rig made in initTestCase; the other tests that talk to a service build their own,
 * because their calls may change the sample account.
 */
#include "models/account_models.h"
#include "providers.h"
#include "repositories/account_repository.h"
#include "support/outcome.h"
#include "support/service_rig.h"

#include "account_endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <functional>

using namespace lv;
using namespace lv::test;
using testservice::Access;
using testservice::BaseMode;
using testservice::Reply;
namespace sample = testservice::sampleAccount;

using Run = std::function<QString(lv::AccountRepository &)>;
// Qt Test keeps column values by meta type, and this makes the function type known to it, so that
// addColumn and QFETCH can carry a call in a table row. The macro specialises a Qt template and so
// has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Run)
Q_DECLARE_METATYPE(lv::ProfileChanges)

namespace {

QString yesNo(bool b)
{
    return b ? QStringLiteral("yes") : QStringLiteral("no");
}

// An absent text reads "none" while a present but empty one stays empty, so a row can tell the two
// apart.
QString orNone(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("none"));
}

// One line per result, so that a table row can say what it expects.
QString describe(const Profile &p)
{
    // The number goes in first by itself. The three texts then share one arg() call, which fills
    // %2 to %4 in a single pass, so a user name that happens to hold "%3" is not filled in again.
    // The time is turned into UTC to keep the line independent of the time zone of the machine.
    return QStringLiteral("user=%1/%2 canChange=%3 next=%4")
        .arg(p.user.id)
        .arg(p.user.username, yesNo(p.canChangeUsername),
             p.nextUsernameChangeAt ? p.nextUsernameChangeAt->toUTC().toString(Qt::ISODate) : QStringLiteral("none"));
}
QString describe(const Dashboard &d)
{
    // The plan name goes in last, so a percent sign inside it cannot be taken for a place still to
    // be filled.
    return QStringLiteral("active=%1 days=%2 plan=%3")
        .arg(yesNo(d.subscription.isActive))
        .arg(d.subscription.remainingDays)
        .arg(orNone(d.subscription.planName));
}
QString describe(const ProfileAnswer &a)
{
    // The id is enough to show that the nested profile was read. Tests that need more of it look
    // at the fields themselves, as verificationAndProfileChanges does.
    return QStringLiteral("message=%1 user=%2").arg(a.message).arg(a.profile.user.id);
}
QString describe(const VerifyCodeSent &v)
{
    return QStringLiteral("already=%1 message=%2 resend=%3")
        .arg(yesNo(v.alreadyVerified), v.sent.message)
        .arg(v.sent.resendAfterSeconds);
}
QString describe(const SessionsPage &page)
{
    // Ids are listed in the order of the page, so a row also checks the order. A page without
    // sessions gives "items=" with nothing after it.
    QStringList ids;
    for (const UserSession &s : page.items)
        ids << QString::number(s.id);
    return "items=" + ids.join(',');
}
QString describe(const EasyLoginRequest &r)
{
    return QStringLiteral("device=%1/%2").arg(orNone(r.device.name), orNone(r.device.platform));
}
QString describe(const QString &text)
{
    // The quotes keep an empty message visible: it reads as two quote signs, not as an empty
    // outcome.
    return '"' + text + '"';
}
QString describe(qint64 n)
{
    return QString::number(n);
}

// The result type T picks the describe() overload. The overloads live in this unnamed namespace,
// where lookup by argument type does not reach for the types of the library, so a describe() for a
// new result type has to be declared above this template. The task is moved along because a QCoro
// task cannot be copied.
template<typename T>
QString taskOutcome(QCoro::Task<ApiResult<T>> task)
{
    const ApiResult<T> result = await(std::move(task));
    return result.isSuccess() ? describe(result.success()->data) : reasonOf(*result.failure());
}

// Every operation with the service route that answers it.
struct Operation
{
    // Method and route go to the service's route() as they stand. Names in braces are filled by
    // the concrete call: revokeSession(102) asks for "/me/sessions/102" and is answered by
    // "/me/sessions/{id}".
    QByteArray method;
    QString route;
    // Makes the call with fixed arguments. In answers() the reply comes from the row, so the
    // arguments only have to be acceptable to the repository; the code or password in them does
    // not affect the outcome.
    std::function<QString(AccountRepository &)> run;
};

// Built on the first call and shared by the rows after it. The keys are the words used in the
// "operation" column of answers_data, so a new row needs its operation listed here.
const QMap<QString, Operation> &operations()
{
    static const QMap<QString, Operation> table{
        {"profile", {"GET", "/me", [](AccountRepository &r) { return taskOutcome(r.profile()); }}},
        {"dashboard", {"GET", "/me/dashboard", [](AccountRepository &r) { return taskOutcome(r.dashboard()); }}},
        {"update",
         {"PATCH", "/me",
          [](AccountRepository &r) { return taskOutcome(r.update(ProfileChanges{.displayName = "مریم"})); }}},
        {"verify",
         {"POST", "/me/verify/{channel}",
          [](AccountRepository &r) { return taskOutcome(r.verify(VerifyChannel::email, sample::verifyCode())); }}},
        {"sendVerifyCode",
         {"POST", "/me/verify/{channel}/otp",
          [](AccountRepository &r) { return taskOutcome(r.sendVerifyCode(VerifyChannel::phone)); }}},
        {"changePassword",
         {"POST", "/me/password",
          [](AccountRepository &r) { return taskOutcome(r.changePassword(sample::password(), "new-pass")); }}},
        {"sessions", {"GET", "/me/sessions", [](AccountRepository &r) { return taskOutcome(r.sessions()); }}},
        {"revokeSession",
         {"DELETE", "/me/sessions/{id}", [](AccountRepository &r) { return taskOutcome(r.revokeSession(102)); }}},
        {"revokeOthers", {"DELETE", "/me/sessions", [](AccountRepository &r) { return taskOutcome(r.revokeOthers()); }}},
        {"easyLoginRequest",
         {"GET", "/auth/easy-login/requests/{code}",
          [](AccountRepository &r) { return taskOutcome(r.easyLoginRequest(sample::easyLoginCode())); }}},
        {"approveEasyLogin",
         {"POST", "/auth/easy-login/requests/{code}/approve",
          [](AccountRepository &r) { return taskOutcome(r.approveEasyLogin(sample::easyLoginCode())); }}},
    };
    return table;
}

// The smallest objects the strict nested readers accept.
QByteArray user(const QByteArray &more = {})
{
    // "more" holds further members as raw JSON without a leading comma. An empty value adds no
    // comma, and user() with "bio":5 ends in "has_password":true,"bio":5}.
    return R"({"id":7,"username":"u","display_name":"d","email_verified":false,"phone_verified":false,)"
           R"("gender":"male","has_password":true)"
        + (more.isEmpty() ? QByteArray() : "," + more) + "}";
}
// The device is raw JSON too, so a row can hand in "{}" to get a session that is whole except for
// the id of its device.
QByteArray session(int id, const QByteArray &device = R"({"id":"d"})")
{
    return QByteArray(R"({"id":)") + QByteArray::number(id) + R"(,"type":"app","device":)" + device
        + R"(,"is_current":false,"is_online":false})";
}
// Bare members without the braces, so that a row can put "already_verified" in front of them and
// close the object itself.
const QByteArray kOtp = R"("message":"m","resend_after_seconds":60,"otp_length":6)";
// A whole object with both of its parts, used as the one acceptable entry in a list of unusable
// ones.
const QByteArray kContinueItem =
    R"({"content":{"id":1,"type":"movie","title":"t"},"resume":{"position_seconds":1,"duration_seconds":2}})";

// Reads any JSON value, also a bare null, by wrapping the text in an array: "null" becomes
// "[null]" and its first element is the value. A JSON document on its own would have to be an
// object or an array.
QJsonValue jsonOf(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text + "]", &error);
    // Broken JSON is a mistake in the table and not a result of the code under test, so it stops
    // the whole program and prints the text.
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON %s: %s", text.constData(), qPrintable(error.errorString()));
    return doc.array().first();
}

} // namespace

// Qt Test runs the private slots as tests in the order declared here, with initTestCase once
// before them. A slot ending in _data fills the table for the slot of the same name, which then
// runs once for each row.
class AccountTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void requestOnTheWire_data();
    void requestOnTheWire();
    void answers_data();
    void answers();
    void sampleAccountReads();
    void verificationAndProfileChanges();
    void sessionsAndEasyLoginApproval();
    void profileChangesBody_data();
    void profileChangesBody();
    void codeFrom_data();
    void codeFrom();
    void easyLoginCodeStaysOneSegment_data();
    void easyLoginCodeStaysOneSegment();
    void providerNeedsTheCore();

private:
    // Its routes are replaced by the answers under test.
    std::unique_ptr<ServiceRig> m_answers;
};

// The shared rig is signed in once for the whole answers table. Its rows can follow each other
// because each installs its own fixed reply before it makes its call.
void AccountTest::initTestCase()
{
    sharedPki();
    m_answers = std::make_unique<ServiceRig>(QList<BaseMode>{BaseMode::Normal});
    m_answers->signIn();
}

// The outcomes are those of the untouched sample account, since requestOnTheWire makes a new rig
// for each row. A row may send other requests first: the checks look at the last one.
void AccountTest::requestOnTheWire_data()
{
    QTest::addColumn<Run>("run");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body"); // empty: no body at all
    QTest::addColumn<QString>("outcome");

    QTest::newRow("profile") << Run([](AccountRepository &r) { return taskOutcome(r.profile()); }) << QByteArray("GET")
                             << "/me" << QByteArray() << "user=7/user7 canChange=yes next=none";
    QTest::newRow("dashboard") << Run([](AccountRepository &r) { return taskOutcome(r.dashboard()); })
                               << QByteArray("GET") << "/me/dashboard" << QByteArray()
                               << "active=yes days=23 plan=اشتراک سه‌ماهه";
    // The body is compared as text, so the members have to leave in this order. The empty e-mail
    // goes out as null while the other values stay texts.
    QTest::newRow("update, all fields in order")
        << Run([](AccountRepository &r) {
               return taskOutcome(r.update(ProfileChanges{.displayName = "مریم",
                                                        .username = "maryam_1",
                                                        .gender = "female",
                                                        .email = "",
                                                        .phone = "09350000000"}));
           })
        << QByteArray("PATCH") << "/me"
        << QByteArray(R"({"display_name":"مریم","username":"maryam_1","gender":"female","email":null,)"
                      R"("phone":"09350000000"})")
        << "message=پروفایل شما به‌روزرسانی شد. user=7";
    // Two requests leave here. The first asks for the code, and the one compared is the verify
    // call after it.
    QTest::newRow("verify") << Run([](AccountRepository &r) {
        await(r.sendVerifyCode(VerifyChannel::email));
        return taskOutcome(r.verify(VerifyChannel::email, sample::verifyCode()));
    }) << QByteArray("POST") << "/me/verify/email"
                            << QByteArray(R"({"otp":"246810"})") << "message=ایمیل شما تایید شد. user=7";
    // The phone of the sample account is already verified, so the answer says so and gives 0
    // seconds until the next code. The request has no body, although it is a POST.
    QTest::newRow("sendVerifyCode") << Run([](AccountRepository &r) {
        return taskOutcome(r.sendVerifyCode(VerifyChannel::phone));
    }) << QByteArray("POST") << "/me/verify/phone/otp"
                                    << QByteArray() << "already=yes message=شماره موبایل شما قبلاً تایید شده است. resend=0";
    // The blank and the Persian digits have to reach the service unchanged. Turning the digits
    // into ASCII ones would set a different password from the one typed.
    QTest::newRow("changePassword") << Run([](AccountRepository &r) {
        return taskOutcome(r.changePassword(sample::password(), "new pass ۱۲۳"));
    }) << QByteArray("POST") << "/me/password"
                                    << QByteArray(R"({"current_password":"pass-1234","new_password":"new pass ۱۲۳"})")
                                    << "\"رمز عبور شما تغییر کرد.\"";
    QTest::newRow("sessions") << Run([](AccountRepository &r) { return taskOutcome(r.sessions()); })
                              << QByteArray("GET") << "/me/sessions" << QByteArray() << "items=101,102,103";
    // The session is named by the path alone, and the answer is a message.
    QTest::newRow("revokeSession") << Run([](AccountRepository &r) { return taskOutcome(r.revokeSession(102)); })
                                   << QByteArray("DELETE") << "/me/sessions/102" << QByteArray()
                                   << "\"نشست با موفقیت خاتمه یافت.\"";
    // The same path without an id ends the other sessions and answers with a count: three sessions
    // less the current one gives 2.
    QTest::newRow("revokeOthers") << Run([](AccountRepository &r) { return taskOutcome(r.revokeOthers()); })
                                  << QByteArray("DELETE") << "/me/sessions" << QByteArray() << "2";
    // The code becomes a segment of the path as it stands, because it holds nothing that needs
    // encoding. easyLoginCodeStaysOneSegment has the codes that do.
    QTest::newRow("easyLoginRequest") << Run([](AccountRepository &r) {
        return taskOutcome(r.easyLoginRequest(sample::easyLoginCode()));
    }) << QByteArray("GET") << "/auth/easy-login/requests/K7M2PQ"
                                      << QByteArray() << "device=تلویزیون اتاق نشیمن/android_tv";
    // Without a session to replace the body is an empty object, not absent.
    QTest::newRow("approveEasyLogin") << Run([](AccountRepository &r) {
        // The account already has as many sessions as it may have, so the service refuses. The row
        // still checks the request that was sent.
        return taskOutcome(r.approveEasyLogin(sample::easyLoginCode()));
    }) << QByteArray("POST") << "/auth/easy-login/requests/K7M2PQ/approve"
                                      << QByteArray("{}") << "server:session_limit_reached";
    // The second argument names the session to give up, which makes room for the new device, so
    // the same code is now accepted.
    QTest::newRow("approveEasyLogin, replacing") << Run([](AccountRepository &r) {
        return taskOutcome(r.approveEasyLogin(sample::easyLoginCode(), 103));
    }) << QByteArray("POST") << "/auth/easy-login/requests/K7M2PQ/approve"
                                                 << QByteArray(R"({"replace_session_id":103})")
                                                 << "\"ورود دستگاه تایید شد.\"";
}

void AccountTest::requestOnTheWire()
{
    QFETCH(Run, run);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, outcome);

    ServiceRig rig({BaseMode::Normal});
    // The tokens are kept to compare the Authorization header with the pair that this sign-in
    // gave.
    const auto tokens = rig.signIn();
    AccountRepository repository(*rig.api);
    QCOMPARE(run(repository), outcome);

    // Taken after the call has been waited for, so the last request is the one under test even
    // when the row sent others before it.
    const auto &seen = rig.service.requests().last();
    QCOMPARE(seen.method, method);
    QCOMPARE(seen.path, QString::fromLatin1(testservice::TestService::kApiPath) + path);
    QCOMPARE(seen.rawQuery, QByteArray());
    QCOMPARE(seen.header("Authorization"), "Bearer " + tokens.accessToken.toLatin1());
    // Compared as whole texts and not as parsed JSON, so the order of the members and the spacing
    // count as well.
    QCOMPARE(QString::fromUtf8(seen.body), QString::fromUtf8(body));
    // A content type is sent exactly when there is a body: an empty body must come without the
    // header, and "{}" must have it.
    QCOMPARE(seen.header("content-type").isEmpty(), body.isEmpty());
}

// Each row gives the data part of a successful answer. The envelope around it is sound, so a
// failure here comes from the reader of that operation.
void AccountTest::answers_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("data");
    // A success's description, or "parse|" and the fragments the "parse: " reason must hold.
    QTest::addColumn<QString>("expected");

    // Data null: the lenient readers give their defaults, the strict nested ones refuse.
    QTest::newRow("null profile") << "profile" << QByteArray("null") << "parse|`AppUser`";
    // Shows the defaults in full: not active, zero days and no plan name.
    QTest::newRow("null dashboard") << "dashboard" << QByteArray("null") << "active=no days=0 plan=none";
    QTest::newRow("null update") << "update" << QByteArray("null") << "parse|`AppUser`";
    QTest::newRow("null verify") << "verify" << QByteArray("null") << "parse|`AppUser`";
    QTest::newRow("null sendVerifyCode") << "sendVerifyCode" << QByteArray("null") << "parse|`OtpSent`";
    // A message that is not there reads as an empty text, not as a failure.
    QTest::newRow("null changePassword") << "changePassword" << QByteArray("null") << "\"\"";
    QTest::newRow("null sessions") << "sessions" << QByteArray("null") << "items=";
    QTest::newRow("null revokeSession") << "revokeSession" << QByteArray("null") << "\"\"";
    QTest::newRow("null revokeOthers") << "revokeOthers" << QByteArray("null") << "0";
    // The reason names the device and its id, not the request. A device given as plain text is
    // refused in the same way further down.
    QTest::newRow("null easyLoginRequest") << "easyLoginRequest" << QByteArray("null") << "parse|`SessionDevice`|\"id\"";
    QTest::newRow("null approveEasyLogin") << "approveEasyLogin" << QByteArray("null") << "\"\"";
    // An array is no object, so it counts as no data and gives the same empty page as null.
    QTest::newRow("array data") << "sessions" << QByteArray("[1]") << "items=";

    // Profile: only false forbids a username change.
    QTest::newRow("no username_change") << "profile" << user() << "user=7/u canChange=yes next=none";
    // A value of the wrong kind is taken as absent here and leaves the change allowed.
    QTest::newRow("username_change not an object") << "profile" << user(R"("username_change":"soon")")
                                                   << "user=7/u canChange=yes next=none";
    QTest::newRow("can_change false")
        << "profile" << user(R"("username_change":{"can_change":false,"next_change_at":"2031-05-06T07:08:09Z"})")
        << "user=7/u canChange=no next=2031-05-06T07:08:09Z";
    QTest::newRow("can_change null") << "profile" << user(R"("username_change":{"can_change":null})")
                                     << "user=7/u canChange=yes next=none";
    // Zero is not the JSON value false, so it does not forbid the change. The text "false" in the
    // next row does not either.
    QTest::newRow("can_change 0") << "profile" << user(R"("username_change":{"can_change":0})")
                                  << "user=7/u canChange=yes next=none";
    QTest::newRow("can_change text") << "profile" << user(R"("username_change":{"can_change":"false"})")
                                     << "user=7/u canChange=yes next=none";
    // An unreadable date is dropped without failing the profile, and the refusal given beside it
    // still holds.
    QTest::newRow("next_change_at not a date")
        << "profile" << user(R"("username_change":{"can_change":false,"next_change_at":"soon"})")
        << "user=7/u canChange=no next=none";
    QTest::newRow("next_change_at a number") << "profile" << user(R"("username_change":{"next_change_at":5})")
                                             << "user=7/u canChange=yes next=none";
    // These members are optional: null passes, and none of them shows in the described line.
    QTest::newRow("extras null") << "profile" << user(R"("birth_date":null,"bio":null,"instagram_id":"lv")")
                                 << "user=7/u canChange=yes next=none";
    // The cool-down length is not part of the described line, yet a wrong type fails the whole
    // profile. The reason gives the dotted path to the member.
    QTest::newRow("cooldown_days text") << "profile" << user(R"("username_change":{"cooldown_days":"30"})")
                                        << "parse|Profile.username_change.cooldown_days";
    QTest::newRow("bio number") << "profile" << user(R"("bio":5)") << "parse|Profile.bio";
    QTest::newRow("birth_date boolean") << "profile" << user(R"("birth_date":true)") << "parse|Profile.birth_date";
    // Written out by hand because user() puts "has_password" into each object it makes.
    QTest::newRow("no has_password") << "profile"
                                     << QByteArray(R"({"id":7,"username":"u","display_name":"d","email_verified":false,)"
                                                   R"("phone_verified":false,"gender":"male"})")
                                     << "parse|`AppUser`|\"has_password\"";

    // Dashboard: only the subscription is kept, the rest is type-checked.
    QTest::newRow("dashboard subscription not an object") << "dashboard" << QByteArray(R"({"subscription":"x"})")
                                                          << "active=no days=0 plan=none";
    // Collects what the reader lets through. 9.8 days are cut to 9, not rounded to 10; a text for
    // "email_verified", a fraction for the count and a null maximum pass; the number, the text and
    // the null in the list are skipped, and the whole item after them is accepted.
    QTest::newRow("dashboard everything")
        << "dashboard"
        << QByteArray(R"({"subscription":{"is_active":true,"remaining_days":9.8,"plan":{"title":"p"}},)"
                      R"("user":{"display_name":null,"avatar_url":"a","email_verified":"yes"},)"
                      R"("watchlist_count":4.5,"sessions":{"active":2,"max":null},"continue_watching":[1,"x",null,)"
                      + kContinueItem + "]}")
        << "active=yes days=9 plan=p";
    // Unlike "email_verified" in the row above, the name is refused when it has the wrong type,
    // although the dashboard result does not keep it.
    QTest::newRow("dashboard display_name number") << "dashboard" << QByteArray(R"({"user":{"display_name":3}})")
                                                   << "parse|Dashboard.user.display_name";
    QTest::newRow("dashboard watchlist_count text") << "dashboard" << QByteArray(R"({"watchlist_count":"4"})")
                                                    << "parse|Dashboard.watchlist_count";
    QTest::newRow("dashboard sessions.max text") << "dashboard" << QByteArray(R"({"sessions":{"max":"3"}})")
                                                 << "parse|Dashboard.sessions.max";
    QTest::newRow("dashboard continue_watching object") << "dashboard" << QByteArray(R"({"continue_watching":{}})")
                                                        << "parse|Dashboard.continue_watching";
    // Skipping covers only list entries that are no objects. An object without its "content" is
    // refused and takes the whole dashboard with it.
    QTest::newRow("dashboard continue item refused")
        << "dashboard" << QByteArray(R"({"continue_watching":[{"resume":{"position_seconds":1,"duration_seconds":2}}]})")
        << "parse|`ContinueItem`|\"content\"";

    // Sessions: non-objects are skipped, a refused session fails the answer.
    QTest::newRow("sessions skip non-objects") << "sessions" << "{\"items\":[1,null,\"s\"," + session(5) + "," + session(6) + "]}"
                                               << "items=5,6";
    // Absent items mean an empty page, but items of the wrong kind are an error.
    QTest::newRow("sessions items object") << "sessions" << QByteArray(R"({"items":{}})") << "parse|SessionsPage.items";
    // The first session is whole and the second lacks its id. The good one is not handed out
    // alone: the answer fails.
    QTest::newRow("session without id") << "sessions"
                                        << "{\"items\":[" + session(5) + R"(,{"type":"app","device":{"id":"d"},)"
                                               R"("is_current":false,"is_online":false}]})"
                                        << "parse|`UserSession`|\"id\"";
    // The session itself is complete, so the reason names the nested device.
    QTest::newRow("session device without id") << "sessions" << "{\"items\":[" + session(5, "{}") + "]}"
                                               << "parse|`SessionDevice`|\"id\"";
    QTest::newRow("max_sessions text") << "sessions" << QByteArray(R"({"max_sessions":"3"})")
                                       << "parse|SessionsPage.max_sessions";

    // Messages and counts.
    QTest::newRow("revoked_count fraction") << "revokeOthers" << QByteArray(R"({"revoked_count":2.9})") << "2";
    // A number given as text is not converted, while the fraction 2.9 in the row above is cut to
    // 2.
    QTest::newRow("revoked_count text") << "revokeOthers" << QByteArray(R"({"revoked_count":"2"})")
                                        << "parse|revoked_count";
    QTest::newRow("message number") << "changePassword" << QByteArray(R"({"message":5})") << "parse|message";
    QTest::newRow("message") << "approveEasyLogin" << QByteArray(R"({"message":"ok"})") << "\"ok\"";
    // Here the profile sits in a member of its own beside the message. The "profile" operation
    // reads the same object directly as the data.
    QTest::newRow("update answer") << "update" << R"({"message":"ok","profile":)" + user() + "}" << "message=ok user=7";
    // A message alone does not make an answer. The profile is required and fails in the same way
    // as for null data.
    QTest::newRow("update without profile") << "update" << QByteArray(R"({"message":"ok"})") << "parse|`AppUser`";
    QTest::newRow("update message number") << "update" << R"({"message":5,"profile":)" + user() + "}"
                                           << "parse|message";

    // Code requests: the code answer's keys are required even when already verified.
    QTest::newRow("already verified") << "sendVerifyCode" << R"({"already_verified":true,)" + kOtp + "}"
                                      << "already=yes message=m resend=60";
    // Only the JSON value true counts as verified. The text "true" reads as "no" and does not fail
    // the answer.
    QTest::newRow("already_verified text") << "sendVerifyCode" << R"({"already_verified":"true",)" + kOtp + "}"
                                           << "already=no message=m resend=60";
    // The wait of 0 seconds is accepted; what fails the answer is the absent code length.
    QTest::newRow("already verified, no otp_length")
        << "sendVerifyCode" << QByteArray(R"({"already_verified":true,"message":"m","resend_after_seconds":0})")
        << "parse|`OtpSent`|\"otp_length\"";

    // Easy-login requests need a device with an id.
    QTest::newRow("easy-login device only") << "easyLoginRequest" << QByteArray(R"({"device":{"id":"d"},"expires_at":5})")
                                            << "device=none/none";
    // The text counts as a device without members, so the refusal is about its id.
    QTest::newRow("easy-login device not an object") << "easyLoginRequest" << QByteArray(R"({"device":"tv"})")
                                                     << "parse|`SessionDevice`|\"id\"";
    // An address of the wrong type is refused, while the number given for "expires_at" two rows
    // above passes.
    QTest::newRow("easy-login ip number") << "easyLoginRequest" << QByteArray(R"({"device":{"id":"d"},"ip":5})")
                                          << "parse|EasyLoginRequest.ip";
}

void AccountTest::answers()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, data);
    QFETCH(QString, expected);

    // value() returns a copy, which the reference keeps alive to the end of the test. A name that
    // is not in the map would give an empty function, and calling that throws, so the column has
    // to use the keys of operations().
    const Operation &op = operations().value(operation);
    const QJsonValue value = jsonOf(data);
    // The value is captured by copy, because the rig is a member and outlives this row.
    // Registering the route again is what lets the next row for the same operation give another
    // reply.
    m_answers->service.route(op.method, op.route, [value](const testservice::Call &) { return Reply::ok(value); },
                             Access::SignedIn);
    AccountRepository repository(*m_answers->api);
    const QString outcome = op.run(repository);

    if (!expected.startsWith("parse|")) {
        QCOMPARE(outcome, expected);
        return;
    }
    // The kind of failure is checked by its prefix and the details by fragments, which leaves the
    // rest of the wording free. "parse|`OtpSent`|"otp_length"" splits into three parts; mid(1)
    // drops the first, and both others have to occur in the reason.
    QVERIFY2(outcome.startsWith("invalid:parse: "), qPrintable(outcome));
    for (const QString &fragment : expected.split('|').mid(1))
        QVERIFY2(outcome.contains(fragment), qPrintable(outcome));
}

// Looks at fields that the one-line descriptions leave out. The calls only read, so they can share
// one rig and none depends on the one before.
void AccountTest::sampleAccountReads()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    AccountRepository repository(*rig.api);

    const auto profile = await(repository.profile());
    QVERIFY(profile.isSuccess());
    // Refers into the result above, which has to stay alive as long as the reference is used. The
    // same holds for the subscription and the session list below.
    const AppUser &u = profile.success()->data.user;
    QCOMPARE(u.id, qint64(7));
    QCOMPARE(u.displayName, QString("کاربر آزمایشی"));
    QCOMPARE(u.email, std::optional<QString>("user7@example.com"));
    QVERIFY(!u.emailVerified);
    QVERIFY(u.phoneVerified);
    // Only the end of the address is compared, so the row does not depend on the host that serves
    // the picture.
    QVERIFY(u.avatarUrl && u.avatarUrl->endsWith("/avatars/7.jpg"));

    const auto dashboard = await(repository.dashboard());
    QVERIFY(dashboard.isSuccess());
    const SubscriptionInfo &s = dashboard.success()->data.subscription;
    QCOMPARE(s.percentRemaining, std::optional<qint64>(25));
    QCOMPARE(s.expiresJalali, std::optional<QString>("۱۴۰۳/۰۵/۲۰"));

    const auto sessions = await(repository.sessions());
    QVERIFY(sessions.isSuccess());
    const QList<UserSession> &items = sessions.success()->data.items;
    QCOMPARE(items.size(), 3);
    // The current session comes first. sessionsAndEasyLoginApproval relies on 101 being the
    // current one.
    QVERIFY(items[0].isCurrent && !items[1].isCurrent && !items[2].isCurrent);
    QCOMPARE(items[1].device.platform, std::optional<QString>("android"));
    // A device without a name gives an absent value and not an empty text.
    QVERIFY(!items[2].device.name);
    QCOMPARE(items[2].lastSeenJalali, std::optional<QString>("۱۴۰۳/۰۲/۱۵ - ۱۸:۴۰"));

    const auto request = await(repository.easyLoginRequest(sample::easyLoginCode()));
    QVERIFY(request.isSuccess());
    QCOMPARE(request.success()->data.device.model, std::optional<QString>("Mi Box S"));
    // The code has the right form but no request behind it, so the refusal comes from the service
    // and not from the client.
    const auto unknown = await(repository.easyLoginRequest("ABC234"));
    QCOMPARE(reasonOf(*unknown.failure()), QString("server:easy_login_request_not_found"));
}

// The steps build on each other in one account: the e-mail is verified first, and the last step
// shows that clearing it also takes the verified mark away. They cannot be reordered freely.
void AccountTest::verificationAndProfileChanges()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    AccountRepository repository(*rig.api);

    // The e-mail starts unverified, so this code request is answered with a wait of 60 seconds,
    // unlike the one for the phone in requestOnTheWire_data.
    const auto sent = await(repository.sendVerifyCode(VerifyChannel::email));
    QCOMPARE(describe(sent.success()->data), QString("already=no message=کد تایید به ایمیل شما ارسال شد. resend=60"));
    // A wrong code is refused but does not use up the request: the right one is still accepted
    // right after.
    QCOMPARE(taskOutcome(repository.verify(VerifyChannel::email, "000000")), QString("server:verify_otp_invalid"));
    const auto verified = await(repository.verify(VerifyChannel::email, sample::verifyCode()));
    QVERIFY(verified.success()->data.profile.user.emailVerified);

    QCOMPARE(taskOutcome(repository.changePassword("wrong", "new-pass")), QString("server:password_incorrect"));

    // A username change starts the service's cool-down, which the profile reports.
    const auto renamed = await(repository.update(ProfileChanges{.username = "maryam_1"}));
    // The answer to the update already carries the new state, so no second profile call is needed
    // to see the cool-down.
    const Profile &p = renamed.success()->data.profile;
    QCOMPARE(p.user.username, QString("maryam_1"));
    QVERIFY(!p.canChangeUsername);
    QVERIFY(p.nextUsernameChangeAt);
    // 30 days are 30 * 86400 = 2592000 seconds. The minute of tolerance covers the time between
    // the service fixing the date and this line reading the clock.
    QVERIFY(qAbs(QDateTime::currentDateTime().addSecs(30 * 86400).secsTo(*p.nextUsernameChangeAt)) < 60);
    // The date is handed out in local time, which is why describe() turns it back into UTC.
    QCOMPARE(p.nextUsernameChangeAt->timeSpec(), Qt::LocalTime);

    // An empty e-mail is sent as null, which clears it.
    const auto cleared = await(repository.update(ProfileChanges{.email = ""}));
    // The profile in the answer has no e-mail at all, and the mark set by the verify call above is
    // gone with it.
    QVERIFY(!cleared.success()->data.profile.user.email);
    QVERIFY(!cleared.success()->data.profile.user.emailVerified);
}

// Follows the session list through one account. It starts with 101, 102 and 103, and each step
// depends on the sessions left by the one before.
void AccountTest::sessionsAndEasyLoginApproval()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    AccountRepository repository(*rig.api);

    // At the device limit the refusal carries the sessions to choose from.
    const auto refused = await(repository.approveEasyLogin(sample::easyLoginCode()));
    QVERIFY(refused.failure());
    // Reads the session list out of the failure. The result is empty for a failure that carries
    // none, so it is checked before use.
    const auto limit = SessionLimit::from(*refused.failure());
    QVERIFY(limit);
    QCOMPARE(limit->sessions.size(), 3);

    // The refused attempt did not use up the code: the same one is approved once a session is
    // given up for it.
    QCOMPARE(taskOutcome(repository.approveEasyLogin(sample::easyLoginCode(), 103)), QString("\"ورود دستگاه تایید شد.\""));
    // 103 is gone and the new device has got 104, at the end of the list.
    const auto after = await(repository.sessions());
    QCOMPARE(describe(after.success()->data), QString("items=101,102,104"));
    QCOMPARE(after.success()->data.items.last().device.platform, std::optional<QString>("android_tv"));

    // The current session cannot be ended by its id. It stays, as the last list shows.
    QCOMPARE(taskOutcome(repository.revokeSession(101)), QString("server:session_is_current"));
    // Ends 102 and 104, hence 2. The replaced 103 no longer counts.
    QCOMPARE(taskOutcome(repository.revokeOthers()), QString("2"));
    QCOMPARE(taskOutcome(repository.sessions()), QString("items=101"));
}

void AccountTest::easyLoginCodeStaysOneSegment_data()
{
    QTest::addColumn<bool>("approve");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("segment"); // empty: refused, nothing sent

    // Both operations put the code into a path, so both get the same codes. For approval another
    // segment follows, which a split code would push out of place.
    for (const bool approve : {false, true}) {
        const char *op = approve ? "approve: " : "request: ";
        // An unencoded slash would make two segments and so reach another route.
        QTest::addRow("%sslash", op) << approve << "K7/M2" << "K7%2FM2";
        // The blank becomes %20 and not a plus sign, and the question mark is encoded so that no
        // query begins inside the code.
        QTest::addRow("%squery and blank", op) << approve << "K7 M2?x=1" << "K7%20M2%3Fx%3D1";
        // Dots have a special meaning only when they are the whole segment, so this code goes out
        // unchanged.
        QTest::addRow("%sdots among letters", op) << approve << "..K7" << "..K7";
        // As a whole segment, two dots mean the parent path and one dot the same path. Encoding
        // does not help, since an encoded dot is equivalent to a plain one, so such a code has to
        // be refused.
        QTest::addRow("%sdot-dot", op) << approve << ".." << "";
        QTest::addRow("%sone dot", op) << approve << "." << "";
        // An empty segment would leave the route without its code.
        QTest::addRow("%sempty", op) << approve << "" << "";
    }
}

void AccountTest::easyLoginCodeStaysOneSegment()
{
    QFETCH(bool, approve);
    QFETCH(QString, code);
    QFETCH(QString, segment);

    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    // Counted after signing in, so that only requests made by the call itself show up in the
    // difference.
    const qsizetype before = rig.service.requests().size();
    AccountRepository repository(*rig.api);
    // The two calls have different result types, so each is reduced to its outcome text before the
    // branches meet.
    const QString outcome = approve ? outcomeOf(await(repository.approveEasyLogin(code)))
                                    : outcomeOf(await(repository.easyLoginRequest(code)));
    // The refusal happens before anything is sent: it gives the reason as a failure and leaves the
    // request count as it was.
    if (segment.isEmpty()) {
        QCOMPARE(outcome, QStringLiteral("invalid:invalid_request: not a path segment: \"%1\"").arg(code));
        QCOMPARE(rig.service.requests().size(), before);
        return;
    }
    QCOMPARE(rig.service.requests().size(), before + 1);
    // The path is compared in its encoded form: the code "K7/M2" has to arrive as "K7%2FM2" and,
    // for approval, be followed by "/approve".
    QCOMPARE(rig.service.requests().last().path, QString::fromLatin1(testservice::TestService::kApiPath)
                                                      + QStringLiteral("/auth/easy-login/requests/") + segment
                                                      + (approve ? QStringLiteral("/approve") : QString()));
}

void AccountTest::profileChangesBody_data()
{
    QTest::addColumn<ProfileChanges>("changes");
    QTest::addColumn<QByteArray>("json");

    // Fields that are not set leave no trace in the body, so an unchanged profile gives an empty
    // object.
    QTest::newRow("nothing") << ProfileChanges{} << QByteArray("{}");
    // For e-mail and phone an empty text means removal and is written as null.
    QTest::newRow("empty e-mail") << ProfileChanges{.email = ""} << QByteArray(R"({"email":null})");
    QTest::newRow("empty phone") << ProfileChanges{.phone = ""} << QByteArray(R"({"phone":null})");
    // Name and gender have no such rule: their empty texts are sent as they are.
    QTest::newRow("empty display name stays a text") << ProfileChanges{.displayName = "", .gender = ""}
                                                     << QByteArray(R"({"display_name":"","gender":""})");
    // Blanks around the address are kept. The value is not trimmed or checked here.
    QTest::newRow("contacts unchanged") << ProfileChanges{.email = " a@b.io ", .phone = "0912"}
                                        << QByteArray(R"({"email":" a@b.io ","phone":"0912"})");
}

void AccountTest::profileChangesBody()
{
    QFETCH(ProfileChanges, changes);
    QFETCH(QByteArray, json);
    // The first toJson() gives the ordered object and the second its text, so the order of the
    // members is compared too.
    QCOMPARE(changes.toJson().toJson(), json);
    // A field set to an empty text is still a change: with an empty e-mail the body is
    // {"email":null} and isEmpty() has to be false.
    QCOMPARE(changes.isEmpty(), json == "{}");
}

// The rows fix the rule: blanks and dashes are dropped, letters are raised to capitals, and what
// is left has to be six characters of the code alphabet.
void AccountTest::codeFrom_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("code"); // empty: nothing

    QTest::newRow("blanks and dash") << "  abc-234 \n" << "ABC234";
    QTest::newRow("inner blank") << "ABC 234" << "ABC234";
    // The length is right with six characters, so it is the alphabet that refuses this one.
    QTest::newRow("0 and 1 not in the alphabet") << "ABCD10" << "";
    QTest::newRow("I not in the alphabet") << "ABI234" << "";
    QTest::newRow("seven characters") << "ABCDEFG" << "";
    QTest::newRow("five characters") << "ABCDE" << "";
    QTest::newRow("link with code") << "https://lv.example/approve?code=k7m-2pq" << "K7M2PQ";
    // The value is decoded first, which turns %20 into a blank, and the blank is then dropped like
    // one that was typed.
    QTest::newRow("link with encoded code") << "https://lv.example/approve?x=1&code=k7m%202pq" << "K7M2PQ";
    // Once a "code" parameter is there, it alone decides. The usable text in the other parameter
    // is not tried.
    QTest::newRow("link with empty code") << "https://lv.example/approve?code=&x=ABC234" << "";
    // No scheme is needed for this: a text with "?code=" is already read as a link.
    QTest::newRow("empty code wins over the text") << "ABC234?code=" << "";
    QTest::newRow("link without code") << "https://lv.example/approve?c=ABC234" << "";
    // Six characters again, but Persian digits are not turned into ASCII ones.
    QTest::newRow("Persian digits") << "۲۳۴۵۶۷" << "";
    QTest::newRow("Persian digits among letters") << "AB۲۳CD" << "";
    QTest::newRow("empty") << "" << "";
}

void AccountTest::codeFrom()
{
    QFETCH(QString, input);
    QFETCH(QString, code);
    // An empty cell stands for no code at all, so it is compared as an absent value and not as an
    // empty text.
    QCOMPARE(EasyLoginRequest::codeFrom(input), code.isEmpty() ? std::nullopt : std::optional<QString>(code));
}

// Reading the repository needs the core provider, which has no value until it is overridden. The
// read has to fail with the text of that inner provider, so that the caller learns what to set up.
void AccountTest::providerNeedsTheCore()
{
    ProviderContainer container;
    QString error;
    QVERIFY(!container.read(accountRepositoryProvider, &error));
    QCOMPARE(error, QString("lvCoreProvider must be overridden with LvCoreServices.start()"));
}

// The tests need an event loop but no windows, so a core application is enough. The moc output is
// included after it because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(AccountTest)
#include "tst_core_account.moc"
