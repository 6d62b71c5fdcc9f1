/*
 * Runs the sign-in calls of AuthRepository against a local test service and checks both the
 * request that goes out and what the answer does to the session. A data row names a single call
 * (Op) or a whole conversation (Flow); the test makes it through an AuthFixture, then looks at the
 * requests the service recorded, the returned ApiResult, the AuthSession state and the token
 * store. Reading rules for the JSON models are checked either by replacing a service route with a
 * fixed answer or by calling fromJson directly. The order inside a conversation matters, because a
 * later step uses the ticket or code produced by an earlier one.
 */
#include "support/outcome.h"
#include "support/service_rig.h"

#include "auth_endpoints.h"
#include "providers.h"
#include "repositories/auth_repository.h"

#include <QCoroTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;
using testservice::Reply;
namespace authSample = testservice::sampleAuth;

namespace {

// Picks the single repository call a data row makes. The two Replacing values make the same call
// as their plain partner but also pass 17 as the session to replace. requestsOnTheWire handles the
// full list, while strictReadFailures handles a subset and fails on the rest.
enum class Op {
    Login,
    LoginReplacing,
    SendOtp,
    VerifyOtp,
    VerifyOtpReplacing,
    Register,
    PasswordOtp,
    PasswordVerify,
    PasswordReset,
    EasyLoginStart,
    EasyLoginStatus,
    Logout,
};

// A whole sign-in conversation with the service, ending in its last answer.
enum class Flow {
    Login,
    OtpAuthenticated,
    Register,
    ResetSignsIn,
    EasyLoginCompleted,
    // The flows above this point end with a started session. From here on, the conversation must
    // leave the session signed out, whether the last answer is a success without tokens or a
    // refusal.
    OtpRegistrationRequired,
    ResetAtDeviceLimit,
    EasyLoginPending,
    EasyLoginExpired,
    WrongPassword,
    DeviceLimit,
};

// Writes finish only after a real wait, so a session start that is not awaited
// has not published anything yet when the call returns.
class SlowStore : public MemoryStore
{
public:
    // The parameters are taken by value because the coroutine suspends in the sleep before it uses
    // them. References could outlive the caller's strings by then. The values reach MemoryStore
    // only after the 20 ms wait.
    QCoro::Task<StoreStatus> write(QString key, QString value) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        co_return co_await MemoryStore::write(std::move(key), std::move(value));
    }
};

// The client against the local service, with a repository over its own session
// (on the slow store) for the sign-in answers.
struct AuthFixture
{
    // Declaration order is construction order here: the session needs the token store and the
    // rig's clock, and the repository needs the rig's api and device and the session. Moving a
    // member above one it uses would hand out a reference to an object that does not exist yet.
    ServiceRig rig{{BaseMode::Normal}};
    SlowStore tokens;
    AuthSession session{tokens, rig.serverClock};
    AuthRepository repository{*rig.api, session, rig.device};
    // A handle on the service's own account data. Tests use it to do things the client cannot do
    // itself, such as approving or expiring an easy login.
    testservice::AuthDirectory *directory = testservice::authDirectory(rig.service);

    // Sets fixed device values so that request bodies are predictable. The body runs after the
    // members are built, so the repository has already been given rig.device when these
    // assignments happen.
    AuthFixture()
    {
        rig.device.name = QStringLiteral("LV-DESKTOP");
        rig.device.model = QStringLiteral("Windows 11 Pro");
        rig.device.osVersion = QStringLiteral("Windows 23H2");
    }

    // Serialises the same device object the repository was given, at the time of the call. The
    // result is spliced into expected request bodies, which are compared byte for byte.
    QByteArray device() const { return rig.device.toJson().toJson(); }

    // Gets a password reset ticket the way a user would: ask for a code, then trade the code for
    // the ticket. The result is unwrapped without a check, so the identifier must belong to an
    // account for which both steps succeed.
    QString ticketFor(const QString &identifier)
    {
        await(repository.passwordOtp(identifier));
        return await(repository.passwordVerify(identifier, authSample::otp())).success()->data;
    }
};

// The end of a conversation in a form a data row can state. The outcome is a short phrase for a
// successful answer, or the text of reasonOf() for a failure, for example
// "server:session_limit_reached".
struct FlowEnd
{
    QString outcome;
    std::optional<AuthResult> signedIn; // the completed sign-in the answer carried
};

// Turns a result into an optional that is empty on success, so "if (auto failure = failureOf(r))"
// enters the branch only for failures and has the text at hand.
template<typename T>
std::optional<QString> failureOf(const ApiResult<T> &result)
{
    return result.isSuccess() ? std::nullopt : std::optional(reasonOf(*result.failure()));
}

// Plays the conversation through f.repository and reports its last answer. Earlier steps are
// awaited in order, because the service must have sent a code or issued a ticket before the next
// step can use it. Start from a fresh fixture: the flows assume the sample accounts are still in
// their initial state.
FlowEnd run(AuthFixture &f, Flow flow)
{
    // Three small adapters follow, one per answer type, which map a login, a status poll or a code
    // verification to the same FlowEnd. They check for failure first, since success() may only be
    // dereferenced on a successful result.
    const auto ofAuth = [](const ApiResult<AuthResult> &r) -> FlowEnd {
        if (auto failure = failureOf(r))
            return {*failure, std::nullopt};
        return {QStringLiteral("signed in"), r.success()->data};
    };
    const auto ofStatus = [](const ApiResult<EasyLoginStatus> &r) -> FlowEnd {
        if (auto failure = failureOf(r))
            return {*failure, std::nullopt};
        const EasyLoginStatus &status = r.success()->data;
        // Completed is tested first because it is the only state that carries tokens. What is
        // neither completed nor expired is reported as pending.
        if (const auto *completed = status.completed())
            return {QStringLiteral("signed in"), completed->auth};
        return {status.isExpired() ? QStringLiteral("expired") : QStringLiteral("pending"), std::nullopt};
    };
    const auto ofOtp = [](const ApiResult<OtpVerification> &r) -> FlowEnd {
        if (auto failure = failureOf(r))
            return {*failure, std::nullopt};
        if (const auto *authenticated = r.success()->data.authenticated())
            return {QStringLiteral("signed in"), authenticated->auth};
        // A verified code without tokens is still a success: the phone number is confirmed but has
        // no account yet, so there is nothing to sign in.
        return {QStringLiteral("registration required"), std::nullopt};
    };

    switch (flow) {
    case Flow::Login:
        return ofAuth(await(f.repository.login("sara", authSample::saraPassword())));
    case Flow::WrongPassword:
        return ofAuth(await(f.repository.login("sara", "Sara-0000")));
    case Flow::DeviceLimit:
        return ofAuth(await(f.repository.login("reza@example.com", authSample::rezaPassword())));
    case Flow::OtpAuthenticated:
        await(f.repository.sendOtp("09120000007"));
        return ofOtp(await(f.repository.verifyOtp("09120000007", authSample::otp())));
    case Flow::OtpRegistrationRequired:
        await(f.repository.sendOtp(authSample::newcomerPhone()));
        return ofOtp(await(f.repository.verifyOtp(authSample::newcomerPhone(), authSample::otp())));
    // A newcomer's verification answers with a registration ticket instead of tokens, and
    // registerAccount spends that ticket. The ticket is unwrapped directly, so the number must not
    // have an account when the flow starts.
    case Flow::Register: {
        await(f.repository.sendOtp(authSample::newcomerPhone()));
        const auto verified = await(f.repository.verifyOtp(authSample::newcomerPhone(), authSample::otp()));
        const QString ticket = verified.success()->data.registrationRequired()->registrationTicket;
        return ofAuth(await(f.repository.registerAccount("نیما رستمی", "male", "Nima-2024x", ticket, "nima")));
    }
    case Flow::ResetSignsIn:
    case Flow::ResetAtDeviceLimit: {
        // Both reset flows make identical calls and differ only in the account. The reset for
        // "sara" is answered with tokens; the one for "reza", who already has the maximum number
        // of sessions, is answered without them.
        const QString ticket = f.ticketFor(flow == Flow::ResetSignsIn ? "sara" : "reza");
        const auto reset = await(f.repository.passwordReset(ticket, "Fresh-9999"));
        if (auto failure = failureOf(reset))
            return {*failure, std::nullopt};
        // A reset may succeed without signing in, so a missing auth is its own outcome and not a
        // failure.
        return {reset.success()->data.auth ? QStringLiteral("signed in") : QStringLiteral("message only"),
                reset.success()->data.auth};
    }
    case Flow::EasyLoginCompleted:
    case Flow::EasyLoginPending:
    case Flow::EasyLoginExpired: {
        const EasyLoginTicket ticket = await(f.repository.easyLoginStart()).success()->data;
        if (flow == Flow::EasyLoginCompleted) {
            // The approval goes straight to the service's directory, standing in for a second
            // device where the user enters the short code. It has to fall between start and poll
            // so that the single poll below already finds the login completed.
            const Reply approved = f.directory->approveEasyLogin(ticket.shortCode, authSample::saraId);
            if (!approved.success)
                return {QStringLiteral("approval refused: ") + approved.code, std::nullopt};
        }
        // Expiring after the start makes the change apply to the ticket just issued, and before
        // the poll so that the poll sees it.
        if (flow == Flow::EasyLoginExpired)
            f.directory->expireEasyLogins();
        return ofStatus(await(f.repository.easyLoginStatus(ticket)));
    }
    }
    // Reached only for a value outside the enum. The empty outcome matches no row, so such a flow
    // fails the comparison.
    return {};
}

} // namespace

// Registers the enums with Qt's meta-type system so they can be table columns and be read with
// QFETCH. The macro specialises a Qt template, so it has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(Op)
Q_DECLARE_METATYPE(Flow)

class AuthEndpointsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this slot once before the first test function, so the shared PKI is requested
    // before a fixture is built.
    void initTestCase() { sharedPki(); }
    void requestsOnTheWire_data();
    void requestsOnTheWire();
    void sessionFollowsAnswers_data();
    void sessionFollowsAnswers();
    void answersReadIntoModels();
    void deviceLimitAndReplace();
    void sessionLimitReading_data();
    void sessionLimitReading();
    void unreadableRefusalIsAnError_data();
    void unreadableRefusalIsAnError();
    void strictReadFailures_data();
    void strictReadFailures();
    void lenientDefaults();
    void pollInterval_data();
    void pollInterval();
    void ticketStaysOneSegment_data();
    void ticketStaysOneSegment();
    void logoutAlwaysEndsSession_data();
    void logoutAlwaysEndsSession();
    void providerNeedsCore();
};

// The rows spell out bodies as raw text instead of building a QJsonObject, because that class
// sorts its keys and the order on the wire is part of what is checked. An empty body means that
// nothing may be sent after the headers.
void AuthEndpointsTest::requestsOnTheWire_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body"); // "DEVICE" stands for the device object

    QTest::newRow("login") << Op::Login << QByteArray("POST") << "/auth/login"
                           << QByteArray(R"({"identifier":"sara","password":"Sara-1234","device":DEVICE})");
    // The same call with a session to replace must differ only by a trailing "replace_session_id".
    // The plain login row above shows that the key is left out entirely, not sent as null, when no
    // session is given.
    QTest::newRow("login replacing session 17")
        << Op::LoginReplacing << QByteArray("POST") << "/auth/login"
        << QByteArray(R"({"identifier":"sara","password":"Sara-1234","device":DEVICE,"replace_session_id":17})");
    QTest::newRow("code request") << Op::SendOtp << QByteArray("POST") << "/auth/otp"
                                  << QByteArray(R"({"identifier":"sara"})");
    QTest::newRow("code verification") << Op::VerifyOtp << QByteArray("POST") << "/auth/otp/verify"
                                       << QByteArray(R"({"identifier":"sara","otp":"135790","device":DEVICE})");
    QTest::newRow("code verification replacing session 17")
        << Op::VerifyOtpReplacing << QByteArray("POST") << "/auth/otp/verify"
        << QByteArray(R"({"identifier":"sara","otp":"135790","device":DEVICE,"replace_session_id":17})");
    // registerAccount takes display name, gender, password, ticket and username in that order,
    // while the body starts with the ticket and puts the username third. The two adjacent raw
    // strings are joined into one literal.
    QTest::newRow("registration")
        << Op::Register << QByteArray("POST") << "/auth/register"
        << QByteArray(R"({"registration_ticket":"reg-1","display_name":"نیما","username":"nima",)"
                      R"("gender":"male","password":"Nima-2024x","device":DEVICE})");
    QTest::newRow("reset code request") << Op::PasswordOtp << QByteArray("POST") << "/auth/password/otp"
                                        << QByteArray(R"({"identifier":"sara"})");
    QTest::newRow("reset code verification") << Op::PasswordVerify << QByteArray("POST") << "/auth/password/verify"
                                             << QByteArray(R"({"identifier":"sara","otp":"135790"})");
    QTest::newRow("reset") << Op::PasswordReset << QByteArray("POST") << "/auth/password/reset"
                           << QByteArray(R"({"reset_ticket":"rst-1","password":"Fresh-9999","device":DEVICE})");
    QTest::newRow("easy-login start") << Op::EasyLoginStart << QByteArray("POST") << "/auth/easy-login"
                                      << QByteArray(R"({"device":DEVICE})");
    QTest::newRow("easy-login poll") << Op::EasyLoginStatus << QByteArray("GET") << "/auth/easy-login/qr-1"
                                     << QByteArray();
    QTest::newRow("logout") << Op::Logout << QByteArray("POST") << "/auth/logout" << QByteArray();
}

// Makes the row's call once and inspects the request the service recorded. The answer itself is
// dropped, so tickets such as "reg-1" and "rst-1" need not be known to the service; only what was
// sent counts here.
void AuthEndpointsTest::requestsOnTheWire()
{
    QFETCH(Op, op);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);

    AuthFixture f;
    // Logout goes through the client's own session, which must hold tokens.
    const auto issued = op == Op::Logout ? f.rig.signIn() : testservice::TokenPair{};
    // Both repositories send through the same api, but this one works on rig.session, the session
    // that signIn() filled. The fixture's own session holds no tokens, so logging out through it
    // could not show the bearer header.
    AuthRepository clientSide(*f.rig.api, f.rig.session, f.rig.device);
    AuthRepository &repository = op == Op::Logout ? clientSide : f.repository;
    // Only the token is filled in, because it is what the poll puts into its path: "qr-1" gives
    // "/auth/easy-login/qr-1".
    EasyLoginTicket ticket;
    ticket.qrToken = "qr-1";

    switch (op) {
    case Op::Login: await(repository.login("sara", "Sara-1234")); break;
    case Op::LoginReplacing: await(repository.login("sara", "Sara-1234", 17)); break;
    case Op::SendOtp: await(repository.sendOtp("sara")); break;
    case Op::VerifyOtp: await(repository.verifyOtp("sara", "135790")); break;
    case Op::VerifyOtpReplacing: await(repository.verifyOtp("sara", "135790", 17)); break;
    case Op::Register: await(repository.registerAccount("نیما", "male", "Nima-2024x", "reg-1", "nima")); break;
    case Op::PasswordOtp: await(repository.passwordOtp("sara")); break;
    case Op::PasswordVerify: await(repository.passwordVerify("sara", "135790")); break;
    case Op::PasswordReset: await(repository.passwordReset("rst-1", "Fresh-9999")); break;
    case Op::EasyLoginStart: await(repository.easyLoginStart()); break;
    case Op::EasyLoginStatus: await(repository.easyLoginStatus(ticket)); break;
    case Op::Logout: QCoro::waitFor(repository.logout()); break;
    }

    const auto seen = f.rig.seen(path);
    // Exactly one request also rules out a repeated call, for example a retry after a refusal.
    QCOMPARE(seen.size(), 1);
    const auto &request = seen.first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.path, "/wp-json/lv-api/v3" + path);
    QCOMPARE(request.rawQuery, QByteArray());
    // The replacement works on a copy and is case-sensitive, so the upper-case DEVICE is swapped
    // for the device JSON while the lower-case "device" key stays as it is. Rows without the
    // marker are compared unchanged.
    QCOMPARE(request.body, QByteArray(body).replace("DEVICE", f.device()));
    QVERIFY(request.signatureValid);
    // Calls that sign a user in must go out without a bearer token. Logout must carry the access
    // token that signIn() issued, since that identifies the session to end.
    QCOMPARE(request.header("Authorization"),
             op == Op::Logout ? "Bearer " + issued.accessToken.toUtf8() : QByteArray());
}

// The userId column decides which half of sessionFollowsAnswers applies. Numbers are wrapped in
// qint64 because the type streamed into a row must match the column's type exactly; a plain int
// would be rejected at run time.
void AuthEndpointsTest::sessionFollowsAnswers_data()
{
    QTest::addColumn<Flow>("flow");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<qint64>("userId"); // of the started session; 0: the session stays signed out

    QTest::newRow("password sign-in") << Flow::Login << "signed in" << authSample::saraId;
    QTest::newRow("code sign-in") << Flow::OtpAuthenticated << "signed in" << authSample::saraId;
    // 100 is the id the service gives to the account created by this flow. It is predictable
    // because the row runs against its own new fixture.
    QTest::newRow("registration") << Flow::Register << "signed in" << qint64(100);
    QTest::newRow("reset that signs in") << Flow::ResetSignsIn << "signed in" << authSample::saraId;
    QTest::newRow("easy login completed") << Flow::EasyLoginCompleted << "signed in" << authSample::saraId;

    QTest::newRow("code for a newcomer") << Flow::OtpRegistrationRequired << "registration required" << qint64(0);
    QTest::newRow("reset at the device limit") << Flow::ResetAtDeviceLimit << "message only" << qint64(0);
    QTest::newRow("easy login pending") << Flow::EasyLoginPending << "pending" << qint64(0);
    QTest::newRow("easy login expired") << Flow::EasyLoginExpired << "expired" << qint64(0);
    QTest::newRow("wrong password") << Flow::WrongPassword << "server:auth_invalid_credentials" << qint64(0);
    QTest::newRow("device limit") << Flow::DeviceLimit << "server:session_limit_reached" << qint64(0);
}

// Checks that the session is fully started, in memory and in the store, by the time a sign-in call
// returns, and untouched when the answer carries no tokens. The slow store is what makes this
// meaningful: a start that was not awaited would still be sleeping when the state is read.
void AuthEndpointsTest::sessionFollowsAnswers()
{
    QFETCH(Flow, flow);
    QFETCH(QString, outcome);
    QFETCH(qint64, userId);

    AuthFixture f;
    QList<SessionState> published;
    // Connected before the flow runs so that a change published during an early step is recorded
    // too.
    connect(&f.session, &AuthSession::changed, this, [&published](const SessionState &s) { published << s; });

    const FlowEnd end = run(f, flow);
    // Checked the moment the call has returned, before anything else runs.
    const SessionState state = f.session.state();
    // A copy of the store taken together with the state, so the checks below compare the same
    // moment.
    const QHash<QString, QString> stored = f.tokens.values;

    QCOMPARE(end.outcome, outcome);
    if (userId == 0) {
        // The number in SessionState moves with each change in these tests: 0 for an untouched
        // session, 1 after a sign-in, 2 after the sign-out in logoutAlwaysEndsSession. A 0 here
        // therefore shows that the session was not started and ended again, but left alone.
        QCOMPARE(state, SessionState::signedOut(0));
        QVERIFY(stored.isEmpty());
        QVERIFY(published.isEmpty());
        return;
    }
    QVERIFY(end.signedIn);
    QCOMPARE(end.signedIn->user.id, userId);
    QCOMPARE(state, SessionState::signedIn(1));
    // One sign-in must be announced once. A listener that reloads on the signal would otherwise do
    // its work twice or see a half-started session.
    QCOMPARE(published.size(), 1);
    QCOMPARE(f.session.tokens(), std::optional(end.signedIn->token));
    // The store must hold the same token pair the answer carried, in the JSON text form made by
    // toJson(), with the user id beside it under its own key as decimal text.
    QCOMPARE(stored.value(AuthSession::tokensKey), QString::fromUtf8(end.signedIn->token.toJson().toJson()));
    QCOMPARE(stored.value(AuthSession::userIdKey), QString::number(userId));
}

// Follows real service answers into the models and checks the values field by field, so a key that
// is misspelt or mapped to the wrong member shows up here.
void AuthEndpointsTest::answersReadIntoModels()
{
    AuthFixture f;
    const auto sent = await(f.repository.sendOtp("sara@example.com"));
    QVERIFY(sent.isSuccess());
    QCOMPARE(sent.success()->data.message, QString("کد تأیید ارسال شد."));
    QCOMPARE(sent.success()->data.resendAfterSeconds, qint64(60));

    const auto verified = await(f.repository.verifyOtp("sara@example.com", authSample::otp()));
    QVERIFY(verified.isSuccess());
    // Refers into the verified result, which has to stay alive while the user is inspected.
    const AppUser &user = verified.success()->data.authenticated()->auth.user;
    QCOMPARE(user.id, authSample::saraId);
    QCOMPARE(user.username, QString("sara"));
    QCOMPARE(user.displayName, QString("سارا محمدی"));
    QCOMPARE(user.email, std::optional<QString>("sara@example.com"));
    QVERIFY(user.emailVerified);
    QCOMPARE(user.phone, std::optional<QString>("09120000007"));
    QCOMPARE(user.gender, QString("female"));
    QVERIFY(user.avatarUrl && user.avatarUrl->endsWith(QString("/avatars/%1.jpg").arg(authSample::saraId)));

    // Taken before the request because the service counts the lifetime from its own moment of
    // issue. The check below allows two seconds of difference, which covers the duration of the
    // call and the rounding of both times to whole seconds.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const auto started = await(f.repository.easyLoginStart());
    QVERIFY(started.isSuccess());
    const EasyLoginTicket &ticket = started.success()->data;
    QVERIFY(!ticket.qrToken.isEmpty());
    QVERIFY(QRegularExpression("^[2-9A-HJ-NP-Z]{6}$").match(ticket.shortCode).hasMatch());
    QCOMPARE(ticket.approveUrl, "https://lv.example/activate?code=" + ticket.shortCode);
    QVERIFY(qAbs(ticket.expiresAt.toSecsSinceEpoch() - before - authSample::easyLoginSeconds) <= 2);
    QCOMPARE(ticket.pollInterval, std::chrono::seconds(3));

    const QString resetTicket = f.ticketFor("sara");
    QVERIFY(!resetTicket.isEmpty());
}

// Walks through the device limit as a user meets it: the login is refused with a list of sessions,
// one of them is chosen, and the same login is repeated with its id.
void AuthEndpointsTest::deviceLimitAndReplace()
{
    AuthFixture f;
    const auto refused = await(f.repository.login("reza", authSample::rezaPassword()));
    QVERIFY(!refused.isSuccess());
    // Extracts the limit from an ordinary failure. It yields an empty optional if the failure is
    // of another kind, which is why the result is tested before use.
    const auto limit = SessionLimit::from(*refused.failure());
    QVERIFY(limit);
    QCOMPARE(limit->message, refused.failure()->server()->message);
    QVERIFY(!limit->message.isEmpty());
    QCOMPARE(limit->sessions.size(), 2);
    const UserSession &laptop = limit->sessions[0];
    QCOMPARE(laptop.id, qint64(801));
    QCOMPARE(laptop.type, QString("app"));
    QCOMPARE(laptop.device.name, std::optional<QString>("REZA-LAPTOP"));
    QCOMPARE(laptop.device.model, std::optional<QString>("Windows 11 Pro"));
    QCOMPARE(laptop.device.platform, std::optional<QString>("windows"));
    QVERIFY(!laptop.isCurrent);
    QVERIFY(laptop.isOnline);
    QCOMPARE(laptop.ip, std::optional<QString>("5.160.12.7"));
    QCOMPARE(laptop.lastSeenJalali, std::optional<QString>("۱۴۰۳/۰۲/۱۵ - ۲۱:۴۰"));
    const UserSession &browser = limit->sessions[1];
    QCOMPARE(browser.id, qint64(802));
    // A missing device name has to stay an empty optional, so that it can be told apart from a
    // device whose name is an empty string.
    QCOMPARE(browser.device.name, std::nullopt);
    QVERIFY(!browser.isOnline);
    QCOMPARE(f.session.state(), SessionState::signedOut(0));

    // Repeating the sign-in with a session to replace gets in.
    const auto replaced = await(f.repository.login("reza", authSample::rezaPassword(), limit->sessions[0].id));
    QVERIFY(replaced.isSuccess());
    QCOMPARE(replaced.success()->data.user.id, authSample::rezaId);
    QVERIFY(f.session.state().isSignedIn());
    // A refusal for a wrong password on the same account must not be taken for the device limit.
    // The temporary result lives until the end of the full expression, so the failure it points to
    // is still valid inside from().
    QVERIFY(!SessionLimit::from(*await(f.repository.login("reza", "wrong-1")).failure()));
}

// Rows separate what may be missing from what must be well formed. An "error:" value lists the
// pieces the message has to contain, divided by '|'.
void AuthEndpointsTest::sessionLimitReading_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QJsonObject>("details");
    QTest::addColumn<QString>("expected"); // "none", "sessions:<ids>" or "error:" and what it names

    // Builds a session entry that is valid by default, with the id as the only device field, so a
    // row needs to state only the part it breaks.
    const auto session = [](QJsonValue id, QJsonObject device = {{"id", "d-1"}}) {
        return QJsonObject{{"id", id}, {"type", "app"}, {"device", device}, {"is_current", false}, {"is_online", true}};
    };
    const QString limit = "session_limit_reached";
    QTest::newRow("two sessions") << limit << QJsonObject{{"sessions", QJsonArray{session(801), session(802)}},
                                                          {"max_sessions", 2}}
                                  << "sessions:801,802";
    // A missing or null list still gives a limit, just with no sessions to offer. The ids join to
    // an empty string, hence the bare "sessions:".
    QTest::newRow("no session list") << limit << QJsonObject{} << "sessions:";
    QTest::newRow("null session list") << limit << QJsonObject{{"sessions", QJsonValue()}} << "sessions:";
    // Entries that are not objects are dropped without spoiling the rest, so of the five entries
    // only 803 remains. An object with a bad field is treated differently: it makes the whole list
    // unreadable, as the rows below show.
    QTest::newRow("non-objects skipped")
        << limit << QJsonObject{{"sessions", QJsonArray{1, "x", QJsonValue(), QJsonArray{}, session(803)}}}
        << "sessions:803";
    QTest::newRow("list is an object") << limit << QJsonObject{{"sessions", QJsonObject{}}}
                                       << "error:SessionLimit.sessions";
    QTest::newRow("session without id") << limit << QJsonObject{{"sessions", QJsonArray{session(QJsonValue())}}}
                                        << "error:`UserSession`|\"id\"";
    QTest::newRow("device without id")
        << limit << QJsonObject{{"sessions", QJsonArray{session(801, QJsonObject{{"name", "PC"}})}}}
        << "error:`SessionDevice`|\"id\"";
    QTest::newRow("max_sessions as text") << limit << QJsonObject{{"max_sessions", "2"}}
                                          << "error:`SessionLimit`|\"max_sessions\"";
    // The list is well formed, but the code is not session_limit_reached. The code alone decides
    // whether the details are looked at.
    QTest::newRow("another refusal") << "auth_invalid_credentials"
                                     << QJsonObject{{"sessions", QJsonArray{session(801)}}} << "none";
}

// Checks from() and unreadable() as a pair: for a readable limit only from() gives a value, for a
// broken one only unreadable() does, and for another refusal neither does and no error is set.
void AuthEndpointsTest::sessionLimitReading()
{
    QFETCH(QString, code);
    QFETCH(QJsonObject, details);
    QFETCH(QString, expected);

    ServerFailure refusal;
    refusal.status = 409;
    refusal.code = code;
    refusal.message = "سقف دستگاه‌ها پر است";
    refusal.details = details;
    refusal.requestId = "req-1";
    const ApiFailure failure(refusal);

    QString error;
    const auto limit = SessionLimit::from(failure, &error);
    const auto invalid = SessionLimit::unreadable(failure);
    if (expected == "none") {
        QVERIFY(!limit && error.isEmpty() && !invalid);
    } else if (expected.startsWith("sessions:")) {
        QVERIFY2(limit, qPrintable(error));
        QCOMPARE(limit->message, refusal.message);
        QStringList ids;
        for (const UserSession &s : limit->sessions)
            ids << QString::number(s.id);
        QCOMPARE("sessions:" + ids.join(','), expected);
        QVERIFY(!invalid);
    } else {
        QVERIFY(!limit);
        // mid(6) cuts off "error:", which is six characters long. The rest splits into names, so
        // "error:`UserSession`|\"id\"" requires both `UserSession` and "id" in quotes to appear in
        // the message.
        for (const QString &name : expected.mid(6).split('|'))
            QVERIFY2(error.contains(name), qPrintable(error));
        QVERIFY(invalid && invalid->invalidResponse());
        // The replacement failure keeps the status and request id of the refusal, so a report can
        // still be matched to the answer it came from.
        QCOMPARE(invalid->invalidResponse()->reason, "parse: " + error);
        QCOMPARE(invalid->invalidResponse()->status, 409);
        QCOMPARE(invalid->requestId(), QString("req-1"));
    }
    // A connection failure has no server answer to read. This also calls from() without the
    // optional error argument.
    QVERIFY(!SessionLimit::from(ApiFailure(ConnectionFailure{})));
}

void AuthEndpointsTest::unreadableRefusalIsAnError_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("password sign-in") << "/auth/login";
    QTest::newRow("code verification") << "/auth/otp/verify";
}

// Checks that the repository itself turns a device-limit refusal with an unusable session list
// into an invalid response, for both calls that can meet the limit. Otherwise the caller would get
// a limit it cannot display.
void AuthEndpointsTest::unreadableRefusalIsAnError()
{
    QFETCH(QString, path);
    AuthFixture f;
    f.rig.service.route("POST", path, [](const testservice::Call &) {
        // The id is the text "801" where a number is required, and the other session fields are
        // missing, so reading the entry must fail.
        return Reply::failure(409, "session_limit_reached", "سقف دستگاه‌ها پر است", "NONE",
                              {{"sessions", QJsonArray{QJsonObject{{"id", "801"}}}}});
    });

    // The failure lives inside a temporary result, so it is copied into the variable here; holding
    // only a reference or pointer would leave it dangling on the next line.
    const auto failure = path == "/auth/login" ? *await(f.repository.login("reza", "x")).failure()
                                               : *await(f.repository.verifyOtp("reza", "1")).failure();
    QVERIFY(failure.invalidResponse());
    QVERIFY2(failure.invalidResponse()->reason.startsWith("parse: "), qPrintable(failure.toString()));
    QVERIFY(failure.invalidResponse()->reason.contains("`UserSession`"));
    QCOMPARE(failure.invalidResponse()->status, 409);
    QVERIFY(!SessionLimit::from(failure));
    QCOMPARE(f.session.state(), SessionState::signedOut(0));
}

// A row gives the call, the route to replace, the data the service answers with, and the pieces
// the error must name. Most start from a valid answer and break one field, so the error can have
// only that cause.
void AuthEndpointsTest::strictReadFailures_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<QStringList>("named");

    const QJsonObject token{{"access_token", "a"},
                            {"refresh_token", "r"},
                            {"expires_at", "2030-01-01T00:00:00Z"},
                            {"refresh_expires_at", "2030-02-01T00:00:00Z"}};
    const QJsonObject user{{"id", 7},          {"username", "sara"},       {"display_name", "سارا"},
                           {"email_verified", true}, {"phone_verified", false}, {"gender", "female"},
                           {"has_password", true}};
    // Takes the object by value and returns the changed copy, leaving the shared base objects
    // intact for the next row. An undefined value removes the key, which is different from setting
    // it to null.
    const auto with = [](QJsonObject o, const QString &key, const QJsonValue &v) {
        if (v.isUndefined())
            o.remove(key);
        else
            o.insert(key, v);
        return o;
    };
    const auto auth = [](QJsonObject u, QJsonObject t) { return QJsonObject{{"token", t}, {"user", u}}; };
    const QJsonValue removed(QJsonValue::Undefined);
    const QJsonObject good = auth(user, token);

    QTest::newRow("user without has_password")
        << Op::Login << "/auth/login" << auth(with(user, "has_password", removed), token)
        << QStringList{"`AppUser`", "\"has_password\""};
    QTest::newRow("user with a bad registration time")
        << Op::Login << "/auth/login" << auth(with(user, "registered_at", "yesterday"), token)
        << QStringList{"`AppUser`", "\"registered_at\""};
    // "2024-03-01" is a valid ISO date but has no time or zone, so it does not name a moment. It
    // must be refused instead of being read as midnight somewhere, and the message must quote the
    // value.
    QTest::newRow("user with a bare registration date")
        << Op::Login << "/auth/login" << auth(with(user, "registered_at", "2024-03-01"), token)
        << QStringList{"`AppUser`", "\"registered_at\"", "2024-03-01"};
    QTest::newRow("token with a bare expiry date") << Op::Login << "/auth/login"
                                                   << auth(user, with(token, "expires_at", "2100-01-01"))
                                                   << QStringList{"TokenPair", "expires_at"};
    QTest::newRow("user id as text") << Op::Login << "/auth/login" << auth(with(user, "id", "7"), token)
                                     << QStringList{"`AppUser`", "\"id\""};
    QTest::newRow("deletion flag as text") << Op::Login << "/auth/login"
                                           << with(good, "account_deletion_cancelled", "yes")
                                           << QStringList{"`AuthResult`", "\"account_deletion_cancelled\""};
    QTest::newRow("token without refresh expiry")
        << Op::Register << "/auth/register" << auth(user, with(token, "refresh_expires_at", removed))
        << QStringList{"TokenPair", "refresh_expires_at"};
    QTest::newRow("no token") << Op::Login << "/auth/login" << with(good, "token", removed)
                              << QStringList{"`AuthResult`", "\"token\""};
    QTest::newRow("code answer without otp_length")
        << Op::SendOtp << "/auth/otp"
        << QJsonObject{{"message", "ok"}, {"resend_after_seconds", 60}} << QStringList{"`OtpSent`", "\"otp_length\""};
    QTest::newRow("code answer with channel as number")
        << Op::PasswordOtp << "/auth/password/otp"
        << QJsonObject{{"message", "ok"}, {"resend_after_seconds", 60}, {"otp_length", 6}, {"channel", 1}}
        << QStringList{"`OtpSent`", "\"channel\""};
    QTest::newRow("unknown verification status") << Op::VerifyOtp << "/auth/otp/verify"
                                                 << QJsonObject{{"status", "expired"}}
                                                 << QStringList{"Unknown verification status: expired"};
    // A missing status is handled like an unknown one, with nothing after the colon. The
    // easy-login poll is more tolerant and reads the same case as pending, see lenientDefaults.
    QTest::newRow("no verification status") << Op::VerifyOtp << "/auth/otp/verify" << QJsonObject{}
                                            << QStringList{"Unknown verification status: "};
    QTest::newRow("authenticated without auth")
        << Op::VerifyOtp << "/auth/otp/verify" << QJsonObject{{"status", "authenticated"}}
        << QStringList{"`OtpAuthenticated`", "\"auth\""};
    QTest::newRow("registration without ticket")
        << Op::VerifyOtp << "/auth/otp/verify" << QJsonObject{{"status", "registration_required"}}
        << QStringList{"`RegistrationRequired`", "\"registration_ticket\""};
    QTest::newRow("no reset ticket") << Op::PasswordVerify << "/auth/password/verify" << QJsonObject{}
                                     << QStringList{"\"reset_ticket\""};
    QTest::newRow("reset message as number") << Op::PasswordReset << "/auth/password/reset"
                                             << QJsonObject{{"message", 1}} << QStringList{"PasswordResetDone.message"};
    QTest::newRow("reset auth as text") << Op::PasswordReset << "/auth/password/reset"
                                        << QJsonObject{{"auth", "yes"}} << QStringList{"PasswordResetDone.auth"};
    // The reset may leave auth out, but once it is there it is read as strictly as a login answer.
    // The error names the inner model, `AppUser`, not the outer one.
    QTest::newRow("reset auth incomplete")
        << Op::PasswordReset << "/auth/password/reset" << QJsonObject{{"auth", auth(with(user, "gender", removed), token)}}
        << QStringList{"`AppUser`", "\"gender\""};
    QTest::newRow("ticket without short code")
        << Op::EasyLoginStart << "/auth/easy-login"
        << QJsonObject{{"qr_token", "q"}, {"approve_url", "https://x"}, {"expires_at", "2030-01-01T00:00:00Z"}}
        << QStringList{"`EasyLoginTicket`", "\"short_code\""};
    QTest::newRow("ticket with a bad expiry")
        << Op::EasyLoginStart << "/auth/easy-login"
        << QJsonObject{{"qr_token", "q"}, {"short_code", "ABC234"}, {"approve_url", "https://x"}, {"expires_at", "soon"}}
        << QStringList{"`EasyLoginTicket`", "\"expires_at\""};
    QTest::newRow("ticket with a bare expiry date")
        << Op::EasyLoginStart << "/auth/easy-login"
        << QJsonObject{{"qr_token", "q"}, {"short_code", "ABC234"}, {"approve_url", "https://x"}, {"expires_at", "2030-01-01"}}
        << QStringList{"`EasyLoginTicket`", "\"expires_at\""};
    QTest::newRow("ticket with interval as text")
        << Op::EasyLoginStart << "/auth/easy-login"
        << QJsonObject{{"qr_token", "q"},
                       {"short_code", "ABC234"},
                       {"approve_url", "https://x"},
                       {"expires_at", "2030-01-01T00:00:00Z"},
                       {"poll_interval_seconds", "3"}}
        << QStringList{"`EasyLoginTicket`", "\"poll_interval_seconds\""};
    // The path is a route pattern with a placeholder, so it also matches the request for the
    // ticket "q" made by the test.
    QTest::newRow("completed without auth") << Op::EasyLoginStatus << "/auth/easy-login/{token}"
                                            << QJsonObject{{"status", "completed"}}
                                            << QStringList{"`EasyLoginCompleted`", "\"auth\""};
}

// Feeds a successful answer with faulty data to the real call and expects an invalid response
// whose reason names the model and field. The session has to stay signed out, so the answer must
// be read completely before the session is started.
void AuthEndpointsTest::strictReadFailures()
{
    QFETCH(Op, op);
    QFETCH(QString, path);
    QFETCH(QJsonObject, data);
    QFETCH(QStringList, named);

    AuthFixture f;
    // The handler captures the data by copy and ignores the request, so the arguments of the calls
    // below are arbitrary. The status poll is the only GET among these calls.
    f.rig.service.route(op == Op::EasyLoginStatus ? "GET" : "POST", path,
                        [data](const testservice::Call &) { return Reply::ok(data); });
    EasyLoginTicket ticket;
    ticket.qrToken = "q";

    std::optional<ApiFailure> failure;
    // Generic because the calls return results of different types. The failure is copied out since
    // the result is a temporary; a success leaves the optional empty, which the check after the
    // switch reports.
    const auto keep = [&failure](const auto &result) {
        if (const ApiFailure *fail = result.failure())
            failure = *fail;
    };
    switch (op) {
    case Op::Login: keep(await(f.repository.login("sara", "x"))); break;
    case Op::Register: keep(await(f.repository.registerAccount("n", "male", "p", "t", "u"))); break;
    case Op::SendOtp: keep(await(f.repository.sendOtp("sara"))); break;
    case Op::PasswordOtp: keep(await(f.repository.passwordOtp("sara"))); break;
    case Op::VerifyOtp: keep(await(f.repository.verifyOtp("sara", "1"))); break;
    case Op::PasswordVerify: keep(await(f.repository.passwordVerify("sara", "1"))); break;
    case Op::PasswordReset: keep(await(f.repository.passwordReset("t", "p"))); break;
    case Op::EasyLoginStart: keep(await(f.repository.easyLoginStart())); break;
    case Op::EasyLoginStatus: keep(await(f.repository.easyLoginStatus(ticket))); break;
    default: QFAIL("no such row");
    }

    QVERIFY(failure && failure->invalidResponse());
    const QString reason = failure->invalidResponse()->reason;
    QVERIFY2(reason.startsWith("parse: "), qPrintable(reason));
    for (const QString &name : named)
        QVERIFY2(reason.contains(name), qPrintable(reason));
    QCOMPARE(f.session.state(), SessionState::signedOut(0));
}

// The counterpart of the strict rows: input that may be absent, null or unknown and still gives a
// usable model. It calls fromJson directly, so no service is needed.
void AuthEndpointsTest::lenientDefaults()
{
    const PasswordResetDone empty = PasswordResetDone::fromJson({});
    QCOMPARE(empty.message, QString());
    QVERIFY(!empty.auth);
    QVERIFY(!PasswordResetDone::fromJson({{"message", QJsonValue()}, {"auth", QJsonValue()}}).auth);

    // A status that is unknown, missing or not even text means "keep polling". A state added by
    // the service, such as "approved", therefore does not break a waiting client.
    for (const QJsonObject &pending :
         {QJsonObject{{"status", "approved"}}, QJsonObject{{"status", "pending"}}, QJsonObject{}, QJsonObject{{"status", 2}}})
        QVERIFY(EasyLoginStatus::fromJson(pending).isPending());
    // The auth value would be unreadable, but it matters only for a completed login, so an expired
    // answer must not trip over it.
    QVERIFY(EasyLoginStatus::fromJson({{"status", "expired"}, {"auth", 1}}).isExpired());

    // The deletion flag may be absent; the session list of a refusal may be missing.
    const QJsonObject user{{"id", 7},          {"username", "sara"},       {"display_name", "سارا"},
                           {"email_verified", true}, {"phone_verified", false}, {"gender", "female"},
                           {"has_password", false}, {"email", QJsonValue()}};
    const AuthResult result = AuthResult::fromJson(
        {{"token",
          QJsonObject{{"access_token", "a"},
                      {"refresh_token", "r"},
                      {"expires_at", "2030-01-01T00:00:00Z"},
                      {"refresh_expires_at", "2030-02-01T00:00:00Z"}}},
         {"user", user}});
    // The email was sent as null and must read as absent. Phone, avatar and registration time are
    // not sent at all here, and the user is still accepted.
    QCOMPARE(result.user.email, std::nullopt);
    QCOMPARE(result.token.accessToken, QString("a"));
}

// The interval is cut to whole seconds and then raised to at least 1: 2.7 becomes 2, while 0.4 is
// cut to 0 and raised to 1. The lower bound keeps a zero or negative value from turning polling
// into a tight loop. Absent and null both give 3.
void AuthEndpointsTest::pollInterval_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<int>("seconds");

    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << 3;
    QTest::newRow("null") << QJsonValue() << 3;
    QTest::newRow("whole part") << QJsonValue(2.7) << 2;
    QTest::newRow("as given") << QJsonValue(5) << 5;
    QTest::newRow("zero is once a second") << QJsonValue(0) << 1;
    QTest::newRow("a fraction is once a second") << QJsonValue(0.4) << 1;
    QTest::newRow("negative is once a second") << QJsonValue(-3) << 1;
}

void AuthEndpointsTest::pollInterval()
{
    QFETCH(QJsonValue, value);
    QFETCH(int, seconds);
    QJsonObject ticket{{"qr_token", "q"},
                       {"short_code", "ABC234"},
                       {"approve_url", "https://lv.example/activate?code=ABC234"},
                       {"expires_at", "2030-01-01T00:05:00Z"}};
    // Leaves the key out for the undefined value, so that the absent row and the null row really
    // test two different inputs.
    if (!value.isUndefined())
        ticket.insert("poll_interval_seconds", value);
    QCOMPARE(EasyLoginTicket::fromJson(ticket).pollInterval, std::chrono::seconds(seconds));
}

// The token comes from the service and goes into a URL path, so characters with a meaning there
// must be percent-encoded. The segment column holds the exact encoded form.
void AuthEndpointsTest::ticketStaysOneSegment_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("segment"); // empty: refused, nothing sent

    QTest::newRow("slash") << "ab/cd" << "ab%2Fcd";
    QTest::newRow("query") << "ab?x=1" << "ab%3Fx%3D1";
    QTest::newRow("fragment, blank, dot-dot") << "../a b#c" << "..%2Fa%20b%23c";
    // A literal percent sign becomes %25, so it cannot be taken for the start of an escape. The
    // letter is encoded as its two UTF-8 bytes, DB and 8C.
    QTest::newRow("percent and non-ASCII") << "50%ی" << "50%25%DB%8C";
    QTest::newRow("unreserved kept") << "Az09-._~" << "Az09-._~";
    QTest::newRow("component marks kept") << "a!*'()" << "a!*'()";
    // Dots are unreserved, so encoding leaves ".." as it is, and URL handling would resolve it as
    // a step up to another path. It can only be refused. In "../a b#c" the dots are harmless,
    // because the encoded slash makes them part of a longer segment.
    QTest::newRow("dot-dot is refused") << ".." << "";
    QTest::newRow("one dot is refused") << "." << "";
    QTest::newRow("empty is refused") << "" << "";
}

// Makes the service issue the given token, then polls with the ticket the client received. A
// successful poll shows that the token survives the round trip through JSON, encoding and routing.
void AuthEndpointsTest::ticketStaysOneSegment()
{
    QFETCH(QString, token);
    QFETCH(QString, segment);

    AuthFixture f;
    f.directory->setNextQrToken(token);
    const auto started = await(f.repository.easyLoginStart());
    QCOMPARE(started.success()->data.qrToken, token);

    // Counted after the start request, so an unchanged number later shows that the refused poll
    // was stopped before it reached the network.
    const qsizetype sent = f.rig.service.requests().size();
    const auto status = await(f.repository.easyLoginStatus(started.success()->data));
    if (segment.isEmpty()) {
        QCOMPARE(failureOf(status), std::optional<QString>("invalid:invalid_request: not a path segment: \"" + token + '"'));
        QCOMPARE(f.rig.service.requests().size(), sent);
        return;
    }
    // The service finds the ticket, so the token arrived as one segment and whole.
    QCOMPARE(failureOf(status).value_or("success"), QString("success"));
    QVERIFY(status.success()->data.isPending());

    const auto &seen = f.rig.service.requests().last();
    QCOMPARE(seen.path, "/wp-json/lv-api/v3/auth/easy-login/" + segment);
    QCOMPARE(seen.rawQuery, QByteArray());
    QVERIFY(seen.signatureValid);
}

// The requests column is what the service gets to see. With the network down it is 0, yet the
// expected end of the session is the same in the three rows.
void AuthEndpointsTest::logoutAlwaysEndsSession_data()
{
    QTest::addColumn<QString>("service");
    QTest::addColumn<int>("requests");

    QTest::newRow("service answers") << "up" << 1;
    QTest::newRow("service refuses") << "refuses" << 1;
    QTest::newRow("network down") << "down" << 0;
}

// Logging out must clear the session locally whatever the service says, otherwise a user without a
// connection could not sign out. A plain rig is used here because the repository has to work on
// the client's own signed-in session.
void AuthEndpointsTest::logoutAlwaysEndsSession()
{
    QFETCH(QString, service);
    QFETCH(int, requests);

    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    if (service == "refuses")
        rig.service.route("POST", "/auth/logout", [](const testservice::Call &) {
            return Reply::failure(500, "lv_api_internal", "خطای داخلی", "RETRY_LATER");
        });
    if (service == "down")
        QVERIFY(rig.service.setBaseMode(0, BaseMode::Refuse));
    AuthRepository repository(*rig.api, rig.session, rig.device);
    QList<SessionState> published;
    // Connected after signIn(), so the list holds only what logout publishes. The one expected
    // entry is signedOut(2): change 1 was the sign-in, change 2 is its end.
    connect(&rig.session, &AuthSession::changed, this, [&published](const SessionState &s) { published << s; });

    QCoro::waitFor(repository.logout());

    QCOMPARE(rig.seen("/auth/logout").size(), requests);
    QCOMPARE(published, QList<SessionState>{SessionState::signedOut(2)});
    // The tokens must be gone from memory and from the store. If the stored pair stayed behind, a
    // later start could restore the session the user has just left.
    QVERIFY(!rig.session.tokens());
    QVERIFY(!rig.tokens.values.contains(AuthSession::tokensKey));
    QVERIFY(!rig.tokens.values.contains(AuthSession::userIdKey));
}

// Reading the repository provider from an empty container must give no repository and an error
// that tells the developer which override is missing, rather than building one without its core
// services.
void AuthEndpointsTest::providerNeedsCore()
{
    ProviderContainer container;
    QString error;
    QVERIFY(!container.read(authRepositoryProvider, &error));
    QCOMPARE(error, QString("lvCoreProvider must be overridden with LvCoreServices.start()"));
}

// Runs the tests with a QCoreApplication, which supplies the event loop that the awaited calls and
// timers need without requiring a display. The .moc file is included below because the Q_OBJECT
// class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(AuthEndpointsTest)
#include "tst_core_auth_endpoints.moc"
