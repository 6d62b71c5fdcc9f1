// The sign-in state holder against the local test service: every operation's
// answer and failure, the busy flag, what is trimmed, and following the core
// session when it ends.
#include "core/lv/global_providers.h"
#include "features/auth/auth_provider.h"

#include "auth_endpoints.h"
#include "auth/auth_session.h"
#include "repositories/account_repository.h"
#include "repositories/auth_repository.h"
#include "ui/app_rig.h"

#include <QJsonDocument>
#include <functional>
#include <QSignalSpy>

using namespace lv;
using namespace lv::test;
namespace sample = testservice::sampleAuth;
using Status = AuthProvider::AuthStatus;

namespace {

// The busy flag as the views saw it during one call.
struct BusyWatch
{
    // The flag is latched with |=, so it stays true after the call has ended and the provider is
    // idle again. The connection hangs on the context member and ends with the watch, so no later
    // signal reaches a destroyed object.
    explicit BusyWatch(AuthProvider &auth)
    {
        QObject::connect(&auth, &AuthProvider::changed, &context, [this, &auth] { seen |= auth.isLoading(); });
    }
    QObject context;
    bool seen = false;
};

// Searches from the newest request back, so after two calls to the same endpoint the later body is
// returned. Without a match the object is empty and its values read as empty strings, which makes
// a comparison fail instead of crash.
QJsonObject lastBody(const testservice::TestService &service, const QString &pathEnd)
{
    for (auto it = service.requests().crbegin(); it != service.requests().crend(); ++it)
        if (it->path.endsWith(pathEnd))
            return QJsonDocument::fromJson(it->body).object();
    return {};
}

// Counts by the end of the path, so the service's base path does not matter; each match adds the
// bool as 1.
int requestsTo(const testservice::TestService &service, const QString &pathEnd)
{
    int count = 0;
    for (const auto &request : service.requests())
        count += request.path.endsWith(pathEnd);
    return count;
}

// One value for each row of operations(); the switch there turns it into the calls to make, since
// a data table can hold expectations but not the steps themselves.
enum class Op {
    login,
    loginAtLimit,
    loginReplacing,
    loginWrongPassword,
    sendCode,
    verifyKnown,
    verifyNewcomer,
    verifyWrongCode,
    registerNew,
    registerTaken,
    resetRequestUnknown,
    resetFlow,
    easyLoginStart,
    unreachable,
};

} // namespace

// The macro specialises a template of the global namespace, so it has to stand outside the
// anonymous one that holds the enum.
Q_DECLARE_METATYPE(Op)

class AuthProviderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { sharedPki(); }
    void operations_data();
    void operations();
    void deviceLimitCarriesTheSessions();
    void textsTrimmedButNotThePassword();
    void checkWhileSignedOutAsksNothing();
    void checkWhileSignedIn_data();
    void checkWhileSignedIn();
    void easyLoginCompletedLoadsTheUser();
    void renamedAccountSignsInRenamed();
    void followsTheSessionEnding();
    void logoutEndsTheSessionEvenOffline();
    void madeBeforeTheCoreStartedFails();
};

// Each row gives what must hold after its calls, whatever they were. A refused call expects
// Initial and not Unauthenticated: a failed sign-in leaves the status of a fresh provider
// untouched.
void AuthProviderTest::operations_data()
{
    QTest::addColumn<Op>("op");
    QTest::addColumn<bool>("busy");        // the call runs with the busy flag
    QTest::addColumn<QString>("error");    // empty: success
    QTest::addColumn<Status>("status");    // afterwards
    QTest::addColumn<QString>("name");     // the display name afterwards

    const QString sara = "سارا محمدی";
    QTest::newRow("login") << Op::login << true << "" << Status::Authenticated << sara;
    QTest::newRow("login at the device limit")
        << Op::loginAtLimit << true << "سقف دستگاه‌های این حساب پر است. برای ادامه، یکی از نشست‌ها را خاتمه دهید."
        << Status::Initial << "";
    QTest::newRow("login replacing a session") << Op::loginReplacing << true << "" << Status::Authenticated << "رضا کریمی";
    QTest::newRow("wrong password") << Op::loginWrongPassword << true << "نام کاربری یا رمز عبور اشتباه است."
                                    << Status::Initial << "";
    QTest::newRow("send code") << Op::sendCode << true << "" << Status::Initial << "";
    QTest::newRow("verify a known identifier") << Op::verifyKnown << true << "" << Status::Authenticated << sara;
    // Success without a sign-in: the code was right, but the identifier has no account yet, so the
    // status stays Initial and there is no name.
    QTest::newRow("verify a newcomer") << Op::verifyNewcomer << true << "" << Status::Initial << "";
    QTest::newRow("verify a wrong code") << Op::verifyWrongCode << true
                                         << "کد وارد شده درست نیست یا منقضی شده است." << Status::Initial << "";
    QTest::newRow("register") << Op::registerNew << true << "" << Status::Authenticated << "نیما";
    QTest::newRow("register a taken username") << Op::registerTaken << true << "این نام کاربری قبلاً ثبت شده است."
                                               << Status::Initial << "";
    QTest::newRow("reset for an unknown identifier")
        << Op::resetRequestUnknown << true << "حسابی با این مشخصات پیدا نشد." << Status::Initial << "";
    QTest::newRow("reset: code, ticket, new password signs in")
        << Op::resetFlow << true << "" << Status::Authenticated << sara;
    QTest::newRow("easy-login ticket, no busy flag") << Op::easyLoginStart << false << "" << Status::Initial << "";
    QTest::newRow("service unreachable")
        << Op::unreachable << true << "اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید."
        << Status::Initial << "";
}

// Runs one row on its own rig and provider, so no session or request of an earlier row can leak
// in. The switch makes the calls, and the comparisons after it are the same for all operations.
void AuthProviderTest::operations()
{
    QFETCH(Op, op);
    QFETCH(bool, busy);
    QFETCH(QString, error);
    QFETCH(Status, status);
    QFETCH(QString, name);

    // The rig comes first because a provider can only be made once the core has started; being
    // destroyed in reverse order, the provider also goes before the rig.
    AppRig rig;
    AuthProvider auth(nullptr);
    BusyWatch watch(auth);
    std::optional<AuthError> failure;
    // Generic because the operations answer with different value types. It keeps the error for the
    // comparison at the end and says whether the call succeeded: preparing steps wrap it in
    // QVERIFY and stop the row at once, while the step under test may fail and only leaves its
    // error here.
    const auto check = [&failure](const auto &outcome) {
        if (const AuthError *e = outcome.error())
            failure = *e;
        return outcome.ok();
    };

    switch (op) {
    case Op::login:
        check(await(auth.login("sara", sample::saraPassword())));
        break;
    case Op::loginAtLimit:
        check(await(auth.login("reza", sample::rezaPassword())));
        break;
    case Op::loginReplacing:
        // The third argument names the session to give up, which makes room for this sign-in on an
        // account that is at its limit.
        check(await(auth.login("reza", sample::rezaPassword(), sample::rezaSessionIds[0])));
        break;
    case Op::loginWrongPassword:
        check(await(auth.login("sara", "Sara-0000")));
        break;
    case Op::sendCode: {
        const auto sent = await(auth.sendCode("09120000007"));
        QVERIFY(check(sent));
        QCOMPARE(sent.value()->message, "کد تأیید ارسال شد.");
        QCOMPARE(sent.value()->resendAfterSeconds, 60);
        break;
    }
    case Op::verifyKnown: {
        QVERIFY(check(await(auth.sendCode("09120000007"))));
        const auto verified = await(auth.verifyCode("09120000007", sample::otp()));
        QVERIFY(check(verified));
        // The outcome holds an optional: empty means the code signed the user in, filled means a
        // registration has to follow.
        QVERIFY(!verified.value()->has_value());
        break;
    }
    case Op::verifyNewcomer: {
        QVERIFY(check(await(auth.sendCode(sample::newcomerPhone()))));
        const auto verified = await(auth.verifyCode(sample::newcomerPhone(), sample::otp()));
        QVERIFY(check(verified));
        QVERIFY(verified.value()->has_value());
        QVERIFY(!verified.value()->value().registrationTicket.isEmpty());
        break;
    }
    case Op::verifyWrongCode:
        QVERIFY(check(await(auth.sendCode("09120000007"))));
        check(await(auth.verifyCode("09120000007", "000000")));
        break;
    case Op::registerNew:
    // Both rows need a newcomer's verified code first and differ only in the username: "nima" is
    // free, "sara" belongs to an existing account.
    case Op::registerTaken: {
        QVERIFY(check(await(auth.sendCode(sample::newcomerPhone()))));
        const auto verified = await(auth.verifyCode(sample::newcomerPhone(), sample::otp()));
        QVERIFY(check(verified) && verified.value()->has_value());
        check(await(auth.registerAccount("نیما", "male", "Nima-2468", verified.value()->value(),
                                         op == Op::registerNew ? "nima" : "sara")));
        break;
    }
    case Op::resetRequestUnknown:
        check(await(auth.requestPasswordReset("nobody@example.com")));
        break;
    // Each step feeds the next: the request sends a code, the code is exchanged for a ticket, and
    // the ticket allows the new password. The last answer carries the sign-in itself, so the row
    // expects Authenticated without a login call.
    case Op::resetFlow: {
        QVERIFY(check(await(auth.requestPasswordReset("sara@example.com"))));
        const auto ticket = await(auth.verifyResetCode("sara@example.com", sample::otp()));
        QVERIFY(check(ticket));
        const auto done = await(auth.setNewPassword(*ticket.value(), "Sara-9999"));
        QVERIFY(check(done));
        QCOMPARE(done.value()->message, "رمز عبور شما تغییر کرد.");
        QVERIFY(done.value()->auth.has_value());
        break;
    }
    case Op::easyLoginStart: {
        const auto ticket = await(auth.startEasyLogin());
        QVERIFY(check(ticket));
        // Six characters, as many as the dashes the ticket state shows while it has no code.
        QCOMPARE(ticket.value()->shortCode.size(), 6);
        break;
    }
    case Op::unreachable:
        // Set only now, after the rig and the provider are up, so that the login is the call that
        // meets the refused connection.
        rig.service.setBaseMode(0, testservice::BaseMode::Refuse);
        check(await(auth.login("sara", sample::saraPassword())));
        break;
    }

    // No failure reads as an empty text, so one column covers both success and the exact message.
    QCOMPARE(failure ? failure->text() : QString(), error);
    // Compared for equality, so the easy-login row also proves that the flag was never raised
    // while a signal went out.
    QCOMPARE(watch.seen, busy);
    QVERIFY(!auth.isLoading());
    QCOMPARE(auth.status(), status);
    QCOMPARE(auth.displayName(), name);
    // The provider's status and the core session must agree: a provider that claims a sign-in the
    // core does not have would fail here.
    QCOMPARE(Lv::services().session().state().isSignedIn(), status == Status::Authenticated);
}

// A refusal for too many devices must bring enough to let the user choose: the message and the
// sessions in use. The choice is then sent back as the third argument of login().
void AuthProviderTest::deviceLimitCarriesTheSessions()
{
    AppRig rig;
    AuthProvider auth(nullptr);
    const auto refused = await(auth.login("reza@example.com", sample::rezaPassword()));
    QVERIFY(refused.error());
    const std::optional<SessionLimit> &limit = refused.error()->sessionLimit();
    QVERIFY(limit.has_value());
    // The limit's message and the error's own text are the same, so a view may show either.
    QCOMPARE(limit->message, refused.error()->text());
    QCOMPARE(limit->sessions.size(), 2);
    QCOMPARE(limit->sessions.at(0).id, sample::rezaSessionIds[0]);
    QCOMPARE(limit->sessions.at(1).device.platform, std::optional<QString>("web"));
    QCOMPARE(refused.error()->failure().server()->code, SessionLimit::code);

    // The same account with a wrong password: the error is there but carries no limit, so a filled
    // limit tells the two refusals apart.
    const auto wrong = await(auth.login("reza", "nope-1234"));
    QVERIFY(wrong.error() && !wrong.error()->sessionLimit());
}

// Checks the bodies that reach the service, since spaces around an identifier are typing slips
// while in a password they count.
void AuthProviderTest::textsTrimmedButNotThePassword()
{
    AppRig rig;
    AuthProvider auth(nullptr);
    // The outcome is not looked at; only the body that was sent matters here.
    await(auth.login("  sara \t", "  Sara-1234 "));
    QCOMPARE(lastBody(rig.service, "/auth/login").value("identifier").toString(), "sara");
    QCOMPARE(lastBody(rig.service, "/auth/login").value("password").toString(), "  Sara-1234 ");

    await(auth.sendCode(" " + sample::newcomerPhone() + " "));
    // The phone is padded differently than in sendCode(), and the code is padded too; the
    // newcomer's ticket comes back only if both calls mean the same number.
    const auto verified = await(auth.verifyCode(" " + sample::newcomerPhone(), " " + sample::otp() + " "));
    QCOMPARE(lastBody(rig.service, "/auth/otp/verify").value("otp").toString(), sample::otp());
    QVERIFY(verified.ok() && verified.value()->has_value());
    await(auth.registerAccount("  نیما  ", "male", " pass word1 ", verified.value()->value(), " nima "));
    const QJsonObject body = lastBody(rig.service, "/auth/register");
    QCOMPARE(body.value("display_name").toString(), "نیما");
    QCOMPARE(body.value("username").toString(), "nima");
    QCOMPARE(body.value("password").toString(), " pass word1 ");
}

// Without a session the answer is known locally: the status moves from Initial to Unauthenticated
// with one signal, and the service sees no request at all.
void AuthProviderTest::checkWhileSignedOutAsksNothing()
{
    AppRig rig;
    AuthProvider auth(nullptr);
    QSignalSpy changes(&auth, &AuthProvider::changed);
    QCoro::waitFor(auth.checkAuthStatus());
    QCOMPARE(auth.status(), Status::Unauthenticated);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(rig.service.requests().size(), 0);
}

void AuthProviderTest::checkWhileSignedIn_data()
{
    QTest::addColumn<bool>("profileFails");
    QTest::addColumn<QString>("name");
    QTest::newRow("profile loads") << false << "سارا محمدی";
    QTest::newRow("profile fails: signed in without a name") << true << "";
}

// The check finds a session in the core and then loads the profile. A profile that fails must not
// sign the user out: the status is Authenticated in both rows, and only the name and the user are
// missing.
void AuthProviderTest::checkWhileSignedIn()
{
    QFETCH(bool, profileFails);
    QFETCH(QString, name);
    AppRig rig;
    AuthProvider auth(nullptr);
    // Signed in behind the holder's back, as a restored session would be.
    QVERIFY(await(Lv::read(authRepositoryProvider)->login("sara", sample::saraPassword())).isSuccess());
    if (profileFails)
        rig.service.route("GET", "/me", [](const testservice::Call &) {
            return testservice::Reply::failure(500, "lv_api_error", "خطای سرور", "NONE");
        }, testservice::Access::SignedIn);
    QCoro::waitFor(auth.checkAuthStatus());
    QCOMPARE(auth.status(), Status::Authenticated);
    QCOMPARE(auth.displayName(), name);
    QCOMPARE(auth.hasUser(), !profileFails);
}

// Polls one ticket before and after its approval. The first poll must leave the status alone; the
// second has to sign in and load the user within the same call, so the name is there as soon as it
// returns.
void AuthProviderTest::easyLoginCompletedLoadsTheUser()
{
    AppRig rig;
    AuthProvider auth(nullptr);
    const auto ticket = await(auth.startEasyLogin());
    QVERIFY(ticket.ok());
    const auto pending = await(auth.easyLoginStatus(*ticket.value()));
    QVERIFY(pending.ok() && pending.value()->isPending());
    QCOMPARE(auth.status(), Status::Initial);

    // Approves by the short code directly at the service, in place of a second device that is
    // already signed in.
    QVERIFY(testservice::authDirectory(rig.service)->approveEasyLogin(ticket.value()->shortCode, sample::saraId).success);
    // Made after the ticket and the first poll, so it watches the completing poll alone, which
    // must not raise the busy flag even though it loads the user.
    BusyWatch watch(auth);
    const auto completed = await(auth.easyLoginStatus(*ticket.value()));
    QVERIFY(completed.ok() && completed.value()->completed());
    QCOMPARE(auth.status(), Status::Authenticated);
    QCOMPARE(auth.displayName(), "سارا محمدی");
    QVERIFY(!watch.seen);
}

// The account area and the sign-in answer show the same record of the user.
void AuthProviderTest::renamedAccountSignsInRenamed()
{
    AppRig rig;
    AuthProvider auth(nullptr);
    QVERIFY(await(auth.login("sara", sample::saraPassword())).ok());
    QVERIFY(await(Lv::read(accountRepositoryProvider)->update(ProfileChanges{.displayName = "سارا م."})).isSuccess());
    // Logging out drops the loaded user, so the name compared below has to come from the new
    // sign-in's answer.
    QCoro::waitFor(auth.logout());
    QVERIFY(await(auth.login("sara@example.com", sample::saraPassword())).ok());
    QCOMPARE(auth.displayName(), "سارا م.");
}

// The session is ended in the core and not through the provider, which has to follow by itself.
void AuthProviderTest::followsTheSessionEnding()
{
    AppRig rig;
    AuthProvider auth(nullptr);
    QVERIFY(await(auth.login("sara", sample::saraPassword())).ok());
    QSignalSpy changes(&auth, &AuthProvider::changed);
    await(Lv::services().session().end(QStringLiteral("expired")));
    QCOMPARE(auth.status(), Status::Unauthenticated);
    QVERIFY(!auth.hasUser());
    // Status and user change together under one signal, so no view sees a signed-out state that
    // still has a user.
    QCOMPARE(changes.size(), 1);

    // Already signed out: a further end changes nothing here.
    await(Lv::services().session().end());
    QCOMPARE(changes.size(), 1);
}

// Signing out must work without a network: the local session ends although the service cannot be
// told.
void AuthProviderTest::logoutEndsTheSessionEvenOffline()
{
    AppRig rig;
    AuthProvider auth(nullptr);
    QVERIFY(await(auth.login("sara", sample::saraPassword())).ok());
    rig.service.setBaseMode(0, testservice::BaseMode::Refuse);
    QCoro::waitFor(auth.logout());
    QCOMPARE(auth.status(), Status::Unauthenticated);
    QVERIFY(!auth.hasUser());
    QVERIFY(!Lv::services().session().state().isSignedIn());
    // The service refuses connections by now, so no logout request arrives; the checks above hold
    // without its answer.
    QCOMPARE(requestsTo(rig.service, "/auth/logout"), 0);
}

// The holder mirrors the core session, so there is none to make before the
// core started: the making fails with Lv's error instead of giving a holder
// that would follow no session.
void AuthProviderTest::madeBeforeTheCoreStartedFails()
{
    Lv::install(nullptr); // as before Lv::start() completed
    // Turns the exception into its text for QCOMPARE. When nothing is thrown the text is empty and
    // the comparison fails.
    const auto failure = [](const std::function<void()> &make) {
        try {
            make();
        } catch (const StateError &error) {
            return QString::fromUtf8(error.what());
        }
        return QString();
    };
    QCOMPARE(failure([] { AuthProvider auth(nullptr); }), QString("Lv.start() has not completed"));
    QCOMPARE(failure([] { AuthProvider::instance(); }), QString("Lv.start() has not completed"));
    // The failed instance() call must leave nothing registered, or later reads would get a
    // half-made provider.
    QVERIFY(!GlobalProviders::existing<AuthProvider>());

    // Once the core started the application's holder is made on its next read.
    AppRig rig;
    AuthProvider &auth = AuthProvider::instance();
    QVERIFY(await(auth.login("sara", sample::saraPassword())).ok());
    await(Lv::services().session().end(QStringLiteral("expired")));
    QCOMPARE(auth.status(), Status::Unauthenticated);
    // The application's provider is not a local of this test. It is deleted by hand while the rig
    // still lives, so that it does not outlast the core session it follows.
    delete GlobalProviders::existing<AuthProvider>();
}

// Runs on a plain QCoreApplication, as nothing here needs a window system.
QTEST_GUILESS_MAIN(AuthProviderTest)
#include "tst_account_auth_provider.moc"
