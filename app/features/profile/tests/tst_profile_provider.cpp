// The account state against the local test service: each operation, the
// failure texts, the code cool-down, the watchlisted set and the per-user reset.
#include "features/profile/profile_provider.h"
#include "services/plain_preferences.h"

#include "auth/token_pair.h"
#include "account_endpoints.h"
#include "support/clock.h"
#include "ui/app_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lv;
using namespace lv::test;
using testservice::Call;
using testservice::Reply;

namespace {

// Builds one entry as the session list of the service carries it. The device has no name, only a
// model, so sessionJson(1, ...) gives device "d1" with model "M1", and the tests can check what
// stands in for the missing name.
QJsonObject sessionJson(qint64 id, bool current, const QString &platform)
{
    return {{"id", id},
            {"type", "app"},
            {"device", QJsonObject{{"id", QString("d%1").arg(id)}, {"name", QJsonValue::Null},
                                   {"model", QString("M%1").arg(id)}, {"platform", platform}}},
            {"is_current", current},
            {"is_online", false},
            {"ip", QJsonValue::Null},
            {"last_seen_jalali", QJsonValue::Null}};
}

} // namespace

// QTest runs init and cleanup around every test function and around every row of a _data table, so
// no test inherits the provider or the service of the one before. Only m_dir is kept across tests.
class ProfileProviderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void fullProfileBuildsTheDashboardMap();
    void failedLoadsKeepWhatWasThere_data();
    void failedLoadsKeepWhatWasThere();
    void saveSendsOnlyWhatChanged_data();
    void saveSendsOnlyWhatChanged();
    void saveRefusedByTheService();
    void codeCooldownIsShared();
    void alreadyVerifiedLeavesTheCooldown();
    void confirmTrimsTheCodeAndReloads();
    void passwordChange_data();
    void passwordChange();
    void sessionsCurrentFirst();
    void sessionsFailureKeepsTheList();
    void revokeOneAndAll();
    void revokeFailureKeepsTheList();
    void easyLoginDevice_data();
    void easyLoginDevice();
    void approvalAtTheDeviceLimit();
    void watchlistNotifications();
    void toggleFollowsTheAnswer();
    void resetDropsLateAnswers();
    void resetClearsWatchedKeys();

private:
    // A failed check in here returns from this helper only. QTest still marks the test as failed,
    // and since init is the caller, the test body is then not run.
    void signIn(qint64 userId);
    QList<testservice::LoggedRequest> seen(const QByteArray &method, const QString &endpoint) const;

    // Declared before m_profile, so even without cleanup the provider would be destroyed first.
    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<ProfileProvider> m_profile;
    // One directory for the whole run: settings.ini and the keys in it outlive a single test,
    // because init sets the path but does not empty the file.
    QTemporaryDir m_dir;
};

void ProfileProviderTest::init()
{
    // The rig has to exist before signIn, which takes its tokens from m_rig->service.
    m_rig = std::make_unique<AppRig>();
    // PlainPreferences is a singleton, so the path is set again for each test.
    // resetClearsWatchedKeys leaves it on a path that cannot be opened.
    PlainPreferences::instance().setFilePath(m_dir.filePath("settings.ini"));
    m_profile = std::make_unique<ProfileProvider>(nullptr);
    signIn(7);
}

void ProfileProviderTest::cleanup()
{
    // The provider goes before the rig it works against, the reverse of the order in init.
    m_profile.reset();
    m_rig.reset();
}

void ProfileProviderTest::signIn(qint64 userId)
{
    // The tokens come from the same service that later answers the requests, so it knows them.
    const auto issued = m_rig->service.issueTokens(userId);
    QString error;
    const auto pair = TokenPair::fromJson(QJsonObject{{"access_token", issued.accessToken},
                                                      {"refresh_token", issued.refreshToken},
                                                      {"expires_at", issued.expiresAt},
                                                      {"refresh_expires_at", issued.refreshExpiresAt}},
                                          &error);
    // Must stay ahead of the dereference of pair below: on unreadable tokens the macro returns and
    // prints the reason from error.
    QVERIFY2(pair, qPrintable(error));
    // Blocks until the session has started, so a test body never begins half signed in.
    QCoro::waitFor(Lv::services().session().start(*pair, userId));
}

// Picks the logged requests with this method whose path ends in the API path plus the endpoint, in
// log order. The API path is part of the match, so "/me" does not also count "/me/dashboard" or
// "/me/sessions".
QList<testservice::LoggedRequest> ProfileProviderTest::seen(const QByteArray &method, const QString &endpoint) const
{
    QList<testservice::LoggedRequest> out;
    for (const auto &r : m_rig->service.requests())
        if (r.method == method && r.path.endsWith(QString(testservice::TestService::kApiPath) + endpoint))
            out << r;
    return out;
}

void ProfileProviderTest::fullProfileBuildsTheDashboardMap()
{
    QSignalSpy changed(m_profile.get(), &ProfileProvider::changed);
    QCoro::waitFor(m_profile->fetchFullProfile());
    QVERIFY(!m_profile->isLoading());
    QVERIFY(changed.count() >= 1);
    QVERIFY(m_profile->profile());

    const QVariantMap data = *m_profile->profileData();
    // QVariantMap keeps its keys sorted, so the expected list has to be in alphabetical order.
    // announcement_text must be there even when its text is empty, as checked at the end.
    QCOMPARE(data.keys(), (QStringList{"announcement_text", "subscription", "user", "username_rules"}));
    const QVariantMap user = data["user"].toMap();
    QCOMPARE(user["display_name"].toString(), QString("کاربر آزمایشی"));
    QCOMPARE(user["email"].toString(), QString("user7@example.com"));
    QCOMPARE(user["phone_iran"].toString(), QString("09121234567"));
    // Only the end is compared, as the front of the address is not fixed by this test.
    QVERIFY(user["avatar_url"].toString().endsWith("/avatars/7.jpg"));
    // The test account starts with an unverified e-mail and a verified phone. The code tests rely
    // on it: a request for "email" sends a code, one for "phone" is answered as already verified.
    QCOMPARE(user["email_verified"], QVariant(0));
    QCOMPARE(user["phone_verified"], QVariant(1));
    const QVariantMap subscription = data["subscription"].toMap();
    QCOMPARE(subscription["is_active"].toBool(), true);
    QCOMPARE(subscription["percent_remaining"].toLongLong(), 25);
    QCOMPARE(subscription["expires_at"].toString(), QString("۱۴۰۳/۰۵/۲۰"));
    QCOMPARE(subscription["plan"].toMap()["name"].toString(), QString("اشتراک سه‌ماهه"));
    QCOMPARE(data["username_rules"].toMap()["can_change"].toBool(), true);
    QCOMPARE(data["username_rules"].toMap()["next_change_at"].toLongLong(), 0);
    QCOMPARE(data["announcement_text"].toString(), QString());
}

// The two requests of a full load can fail separately, which gives these three rows. The case
// where neither fails is the last load in the test itself.
void ProfileProviderTest::failedLoadsKeepWhatWasThere_data()
{
    QTest::addColumn<bool>("dashboardFails");
    QTest::addColumn<bool>("profileFails");
    QTest::addColumn<bool>("subscriptionNull");
    QTest::addColumn<QString>("displayName");
    QTest::newRow("dashboard fails") << true << false << true << "کاربر آزمایشی";
    QTest::newRow("both fail") << true << true << false << "کاربر آزمایشی";
    QTest::newRow("profile fails: the old profile with the new dashboard") << false << true << false << "کاربر آزمایشی";
}

void ProfileProviderTest::failedLoadsKeepWhatWasThere()
{
    QFETCH(bool, dashboardFails);
    QFETCH(bool, profileFails);
    QFETCH(bool, subscriptionNull);
    QFETCH(QString, displayName);
    // A complete load first, so that there is something to keep when the second one fails.
    QCoro::waitFor(m_profile->fetchFullProfile());
    const QVariantMap before = *m_profile->profileData();

    const Reply refusal = Reply::failure(500, "lv_api_internal", "خطای سرور", "NONE");
    // A route set here takes the place of the standard one for the same method and path.
    if (dashboardFails)
        m_rig->service.route("GET", "/me/dashboard", [refusal](const Call &) { return refusal; });
    if (profileFails)
        m_rig->service.route("GET", "/me", [refusal](const Call &) { return refusal; });
    QCoro::waitFor(m_profile->fetchFullProfile());

    QVERIFY(!m_profile->isLoading());
    const QVariantMap after = *m_profile->profileData();
    QCOMPARE(after["user"].toMap()["display_name"].toString(), displayName);
    // With only the dashboard failing, the new profile is shown without a subscription, although
    // the first load had one. With both failing, the old subscription stays.
    QCOMPARE(after["subscription"].isNull(), subscriptionNull);
    // Only when nothing new arrived must the whole map be identical.
    if (dashboardFails && profileFails)
        QCOMPARE(after, before);
    // What failed is told, for the error views; the next success clears it.
    QCOMPARE(m_profile->dashboardError().isEmpty(), !dashboardFails);
    QCOMPARE(m_profile->profileError().isEmpty(), !profileFails);
    // Puts the standard answers back over the failing routes, so the same provider can show that a
    // good load clears both errors.
    testservice::addAccountEndpoints(m_rig->service);
    QCoro::waitFor(m_profile->fetchFullProfile());
    QVERIFY(m_profile->dashboardError().isEmpty() && m_profile->profileError().isEmpty());
}

void ProfileProviderTest::saveSendsOnlyWhatChanged_data()
{
    QTest::addColumn<bool>("loadFirst");
    QTest::addColumn<QVariantMap>("form");
    QTest::addColumn<QByteArray>("body"); // empty: nothing sent
    QTest::addColumn<QString>("answer");

    // The display name has two spaces in front and one behind. It equals the stored name only
    // after trimming, so this form must count as unchanged.
    const QVariantMap unchanged{{"display_name", "  کاربر آزمایشی "}, {"username", "user7"}, {"gender", "male"},
                                {"email", "user7@example.com"}, {"phone_iran", "09121234567"}};
    QTest::newRow("trimmed fields equal the profile") << true << unchanged << QByteArray() << "تغییری برای ذخیره وجود ندارد.";
    QVariantMap cleared = unchanged;
    cleared["email"] = "";
    QTest::newRow("an emptied e-mail is sent as null")
        << true << cleared << QByteArray(R"({"email":null})") << "پروفایل شما به‌روزرسانی شد.";
    // username, email and phone_iran are absent here. Were a missing key read as an empty field,
    // the body would also carry nulls for them and wipe stored values.
    QVariantMap renamed{{"display_name", "سارا"}, {"gender", "female"}};
    QTest::newRow("missing keys are not changes")
        << true << renamed << QByteArray(R"({"display_name":"سارا","gender":"female"})") << "پروفایل شما به‌روزرسانی شد.";
    // Without a profile there is nothing to compare with: the name and gender are sent, while the
    // empty username is left out instead of being sent as null.
    QTest::newRow("before any profile every non-empty field is a change")
        << false << QVariantMap{{"display_name", "کاربر آزمایشی"}, {"username", ""}, {"gender", "male"}}
        << QByteArray(R"({"display_name":"کاربر آزمایشی","gender":"male"})") << "پروفایل شما به‌روزرسانی شد.";
}

void ProfileProviderTest::saveSendsOnlyWhatChanged()
{
    QFETCH(bool, loadFirst);
    QFETCH(QVariantMap, form);
    QFETCH(QByteArray, body);
    QFETCH(QString, answer);
    if (loadFirst)
        QCoro::waitFor(m_profile->fetchFullProfile());
    // Created after the optional first load, so it counts only the notifications of the save.
    QSignalSpy changed(m_profile.get(), &ProfileProvider::changed);
    // The optional first load also reads "/me", so the check at the end compares against this
    // number and not against a fixed one.
    const int loadsBefore = int(seen("GET", "/me").size());

    const AccountAnswer<QString> result = await(m_profile->updateProfile(form));
    QVERIFY2(result.isOk(), qPrintable(result.errorText()));
    QCOMPARE(result.value(), answer);
    const auto patches = seen("PATCH", "/me");
    // Nothing to save is still a success with its own text, but it causes no request and no
    // notification.
    if (body.isEmpty()) {
        QVERIFY(patches.isEmpty());
        QCOMPARE(changed.count(), 0);
        return;
    }
    QCOMPARE(patches.size(), 1);
    // Parsing and writing again removes differences in spacing. QJsonObject writes its keys
    // sorted, so the expected bodies must list display_name before gender.
    QCOMPARE(QJsonDocument::fromJson(patches.first().body).toJson(QJsonDocument::Compact), body);
    QCOMPARE(seen("GET", "/me").size(), loadsBefore + 1); // the profile is read again
    QVERIFY(!m_profile->isLoading());
}

void ProfileProviderTest::saveRefusedByTheService()
{
    QCoro::waitFor(m_profile->fetchFullProfile());
    const AccountAnswer<QString> result = await(m_profile->updateProfile({{"email", "not-an-address"}}));
    QVERIFY(!result.isOk());
    QCOMPARE(result.errorText(), QString("آدرس ایمیل معتبر نیست."));
    QVERIFY(!m_profile->isLoading());
    // The refused address must not reach the stored profile, which keeps the one from the load
    // above.
    QCOMPARE(m_profile->profile()->user.email, std::optional<QString>("user7@example.com"));
}

void ProfileProviderTest::codeCooldownIsShared()
{
    // Time moves only through advanceMs, so the remaining seconds below are exact however slowly
    // the test runs.
    ManualClock clock(1'700'000'000'000);
    m_profile->setClock(&clock);
    const auto first = await(m_profile->requestVerificationOtp("email"));
    QVERIFY2(first.isOk(), qPrintable(first.errorText()));
    QCOMPARE(first.value().message, QString("کد تایید به ایمیل شما ارسال شد."));
    QVERIFY(!first.value().alreadyVerified);
    QCOMPARE(m_profile->otpRemainingSeconds(), 60);

    // Whole seconds are rounded down: 60 s less 10.2 s leaves 49.8 s, which the refusal shows as
    // 49.
    clock.advanceMs(10'200); // 49.8 s left
    const int requests = int(m_rig->service.requests().size());
    // The code before was for the e-mail, yet the phone is refused too, since one cool-down covers
    // both.
    const auto refused = await(m_profile->requestVerificationOtp("phone"));
    QVERIFY(!refused.isOk());
    QCOMPARE(refused.errorText(), QString("لطفاً 49 ثانیه دیگر تلاش کنید."));
    QCOMPARE(m_rig->service.requests().size(), requests); // nothing sent

    // 10.2 s and 48.9 s make 59.1 s. The 0.9 s left round down to 0, and it is this rounded value
    // that lets the next request out.
    clock.advanceMs(48'900); // 0.9 s left: allowed
    QCOMPARE(m_profile->otpRemainingSeconds(), 0);
    const auto again = await(m_profile->requestVerificationOtp("email"));
    QCOMPARE(m_rig->service.requests().size(), requests + 1);
    QVERIFY(!again.isOk()); // the service's own throttle now answers
    QCOMPARE(again.errorText(), QString("لطفاً پیش از درخواست دوباره کمی صبر کنید."));
}

void ProfileProviderTest::alreadyVerifiedLeavesTheCooldown()
{
    const auto answer = await(m_profile->requestVerificationOtp("phone"));
    QVERIFY(answer.isOk());
    QVERIFY(answer.value().alreadyVerified);
    QCOMPARE(answer.value().message, QString("شماره موبایل شما قبلاً تایید شده است."));
    // No code was sent, so no cool-down may start. Otherwise the user would have to wait before
    // asking for the e-mail code.
    QVERIFY(!m_profile->otpCooldownUntilMs());
    QCOMPARE(seen("GET", "/me").size(), 1); // the profile behind the dialog was refreshed
}

void ProfileProviderTest::confirmTrimsTheCodeAndReloads()
{
    QVERIFY(await(m_profile->requestVerificationOtp("email")).isOk());
    // The wrong attempt comes first to show that it does not use up the code: the right one is
    // accepted right after it.
    const auto wrong = await(m_profile->confirmVerificationOtp("email", "111111"));
    QCOMPARE(wrong.errorText(), QString("کد تایید نادرست است."));
    const auto right = await(m_profile->confirmVerificationOtp("email", " 246810 "));
    QVERIFY2(right.isOk(), qPrintable(right.errorText()));
    QCOMPARE(right.value(), QString("ایمیل شما تایید شد."));
    // The wrong attempt went to the same endpoint, so last() picks the second. Its body shows the
    // spaces around 246810 gone before sending.
    QCOMPARE(seen("POST", "/me/verify/email").last().body, QByteArray(R"({"otp":"246810"})"));
    // This test never loads the profile itself, so the flag can only be here, and be 1, because
    // the confirmation read the profile again.
    QCOMPARE(m_profile->profileData()->value("user").toMap()["email_verified"], QVariant(1));
}

// The second row differs from the right password only by a space at the end: passwords are sent as
// typed, unlike codes and profile fields, which are trimmed. The third shows that the provider
// leaves the length rule to the service.
void ProfileProviderTest::passwordChange_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("changed") << "pass-1234" << "new-pass" << true << "رمز عبور شما تغییر کرد.";
    QTest::newRow("wrong current") << "pass-1234 " << "new-pass" << false << "رمز عبور فعلی نادرست است.";
    QTest::newRow("three characters are sent; the service refuses")
        << "pass-1234" << "abc" << false << "رمز عبور جدید باید حداقل ۶ حرف باشد.";
}

void ProfileProviderTest::passwordChange()
{
    QFETCH(QString, current);
    QFETCH(QString, next);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    const auto answer = await(m_profile->changePassword(current, next));
    QCOMPARE(answer.isOk(), ok);
    QCOMPARE(ok ? answer.value() : answer.errorText(), text);
}

void ProfileProviderTest::sessionsCurrentFirst()
{
    // The service order is 1, a plain string, 3, 2. The string is no session and must be dropped
    // without losing the others.
    m_rig->service.route("GET", "/me/sessions", [](const Call &) {
        return Reply::ok(QJsonObject{{"items", QJsonArray{sessionJson(1, false, "android"), "not a session",
                                                          sessionJson(3, true, "windows"),
                                                          sessionJson(2, false, "web")}}});
    }, testservice::Access::SignedIn);
    QSignalSpy changed(m_profile.get(), &ProfileProvider::changed);
    QCoro::waitFor(m_profile->fetchSessions());
    QCOMPARE(changed.count(), 2); // loading on, then off
    QList<qint64> ids;
    for (const QVariantMap &m : m_profile->sessions())
        ids << m["id"].toLongLong();
    // Only the current session moves to the front. The rest keep the order of the service, so 1,
    // 3, 2 becomes 3, 1, 2.
    QCOMPARE(ids, (QList<qint64>{3, 1, 2}));
    // Index 1 is session 1, the first after the current one.
    const QVariantMap first = m_profile->sessions().at(1);
    QCOMPARE(first.keys(), (QStringList{"device_name", "id", "ip", "is_current", "is_online", "last_seen_at", "platform"}));
    QCOMPARE(first["device_name"].toString(), QString("M1")); // no name: the model
    QVERIFY(first["ip"].isNull());
    QVERIFY(!m_profile->isSessionsLoading());
}

void ProfileProviderTest::sessionsFailureKeepsTheList()
{
    QCoro::waitFor(m_profile->fetchSessions());
    QCOMPARE(m_profile->sessions().size(), 3);
    m_rig->service.route("GET", "/me/sessions", [](const Call &) {
        return Reply::ok(QJsonObject{{"items", QJsonArray{QJsonObject{{"type", "app"}}}}}); // no id: unreadable
    }, testservice::Access::SignedIn);
    // Has to be set before the load that logs the message. QTest also fails the test if the
    // message never comes, so this checks the logging as well.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^Error fetching sessions: "));
    QCoro::waitFor(m_profile->fetchSessions());
    // The unreadable answer must not replace the three sessions of the first load.
    QCOMPARE(m_profile->sessions().size(), 3);
    QVERIFY(!m_profile->isSessionsLoading());
    QVERIFY(!m_profile->sessionsError().isEmpty());
    // The per-user reset forgets it with the list.
    m_profile->clearProfileState();
    QVERIFY(m_profile->sessionsError().isEmpty());
}

void ProfileProviderTest::revokeOneAndAll()
{
    QCoro::waitFor(m_profile->fetchSessions());
    // The test account has the sessions 101, 102 and 103, of which 101 is the current one.
    const auto one = await(m_profile->revokeSession(102));
    QCOMPARE(one.value(), QString("نشست با موفقیت خاتمه یافت."));
    // The ended session leaves both the list and the model, without a fetch by the caller.
    QCOMPARE(m_profile->sessions().size(), 2);
    QCOMPARE(m_profile->sessionsModel()->count(), 2);

    const auto all = await(m_profile->revokeAllOtherSessions());
    // After 102 is gone only 103 is left besides the current session, so the count is 1.
    QCOMPARE(all.value(), QString("1 دستگاه خارج شد."));
    QCOMPARE(m_profile->sessions().size(), 1);
    QVERIFY(m_profile->sessions().first()["is_current"].toBool());

    // An answer without a count ends 0 sessions.
    m_rig->service.route("DELETE", "/me/sessions", [](const Call &) { return Reply::ok(QJsonValue::Null); },
                         testservice::Access::SignedIn);
    QCOMPARE(await(m_profile->revokeAllOtherSessions()).value(), QString("0 دستگاه خارج شد."));
}

void ProfileProviderTest::revokeFailureKeepsTheList()
{
    QCoro::waitFor(m_profile->fetchSessions());
    // 101 is this device, which cannot be ended this way. The list must survive this refusal and
    // the server error below.
    const auto current = await(m_profile->revokeSession(101));
    QCOMPARE(current.errorText(), QString("نشست همین دستگاه را از این‌جا نمی‌توانید ببندید."));
    m_rig->service.route("DELETE", "/me/sessions", [](const Call &) {
        return Reply::failure(500, "lv_api_internal", "خطای سرور", "NONE");
    }, testservice::Access::SignedIn);
    QCOMPARE(await(m_profile->revokeAllOtherSessions()).errorText(), QString("خطای سرور"));
    QCOMPARE(m_profile->sessions().size(), 3);
}

// Each row takes away one more source for the name: first name, then model, then platform, and
// null when none is given. In the third row the platform therefore fills both fields.
void ProfileProviderTest::easyLoginDevice_data()
{
    QTest::addColumn<QJsonObject>("device");
    QTest::addColumn<QVariant>("name");
    QTest::addColumn<QVariant>("platform");
    // A variant holding nullptr, which is a different type from an empty QVariant().
    const QVariant null = QVariant::fromValue(nullptr);
    QTest::newRow("name") << QJsonObject{{"id", "x"}, {"name", "TV"}, {"model", "M"}, {"platform", "android_tv"}}
                          << QVariant("TV") << QVariant("android_tv");
    QTest::newRow("model") << QJsonObject{{"id", "x"}, {"model", "M"}, {"platform", "ios"}} << QVariant("M")
                           << QVariant("ios");
    QTest::newRow("platform") << QJsonObject{{"id", "x"}, {"platform", "web"}} << QVariant("web") << QVariant("web");
    QTest::newRow("nothing") << QJsonObject{{"id", "x"}} << null << null;
}

void ProfileProviderTest::easyLoginDevice()
{
    QFETCH(QJsonObject, device);
    QFETCH(QVariant, name);
    QFETCH(QVariant, platform);
    m_rig->service.route("GET", "/auth/easy-login/requests/{code}", [device](const Call &) {
        return Reply::ok(QJsonObject{{"device", device}});
    }, testservice::Access::SignedIn);
    const auto answer = await(m_profile->getEasyLoginDeviceInfo("K7M2PQ"));
    QVERIFY(answer.isOk());
    QCOMPARE(answer.value()["device_name"], name);
    QCOMPARE(answer.value()["platform"], platform);
}

void ProfileProviderTest::approvalAtTheDeviceLimit()
{
    const auto missing = await(m_profile->getEasyLoginDeviceInfo("ZZZZZZ"));
    QCOMPARE(missing.errorText(), QString("کد ورود نامعتبر است یا منقضی شده است."));

    // No session is offered for replacement, so with three sessions open the approval is refused.
    // The result is an ApiResult because the failure itself is needed: SessionLimit::from reads
    // the open sessions out of it.
    const ApiResult<QString> refused = await(m_profile->confirmEasyLoginDevice("K7M2PQ", std::nullopt));
    QVERIFY(refused.failure());
    const std::optional<SessionLimit> limit = SessionLimit::from(*refused.failure());
    QVERIFY(limit);
    QCOMPARE(limit->sessions.size(), 3);

    // The refusal did not use up the login code. The same code goes through once session 103 is
    // named as the one to give up.
    const ApiResult<QString> approved = await(m_profile->confirmEasyLoginDevice("K7M2PQ", 103));
    QVERIFY(approved.success());
    QCOMPARE(approved.success()->data, QString("ورود دستگاه تایید شد."));
    QCOMPARE(seen("POST", "/auth/easy-login/requests/K7M2PQ/approve").last().body,
             QByteArray(R"({"replace_session_id":103})"));
}

void ProfileProviderTest::watchlistNotifications()
{
    QSignalSpy changed(m_profile.get(), &ProfileProvider::changed);
    m_profile->setWatchlisted(1001, true);
    m_profile->setWatchlisted(1001, true); // already so: no notification
    // 1002 was never listed, so removing it changes nothing and must not notify.
    m_profile->setWatchlisted(1002, false);
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_profile->isInWatchlist(1001));

    // None of these three calls changes the set: 1001 is already in it and 1005 is not. They
    // notify all the same, which takes the count from 1 to 4.
    m_profile->syncFromWatchlist({1001});
    m_profile->addToWatchlistLocal(1001);
    m_profile->removeFromWatchlistLocal(1005);
    QCOMPARE(changed.count(), 4); // these always notify
    // A sync replaces the set instead of adding to it, so 1001 is gone afterwards.
    m_profile->syncFromWatchlist({1003, 1004});
    QCOMPARE(m_profile->watchlistedIds(), (QSet<qint64>{1003, 1004}));
}

void ProfileProviderTest::toggleFollowsTheAnswer()
{
    // 1001 is not listed yet, so the toggle adds it with a POST. Once it is listed, the same call
    // sends a DELETE.
    const auto added = await(m_profile->toggleWatchlist(1001));
    QVERIFY2(added.isOk(), qPrintable(added.errorText()));
    QVERIFY(m_profile->isInWatchlist(1001));
    QCOMPARE(seen("POST", "/me/watchlist").size(), 1);

    // A removal that the service answers with "still listed" keeps the id.
    m_rig->service.route("DELETE", "/me/watchlist/{id}", [](const Call &) {
        return Reply::ok(QJsonObject{{"message", "ok"}, {"in_watchlist", true}});
    }, testservice::Access::SignedIn);
    // The call succeeds, but in_watchlist in the answer decides the new state, not the direction
    // that was asked for.
    QVERIFY(await(m_profile->toggleWatchlist(1001)).isOk());
    QVERIFY(m_profile->isInWatchlist(1001));

    m_rig->service.route("DELETE", "/me/watchlist/{id}", [](const Call &) {
        return Reply::failure(500, "lv_api_internal", "خطای سرور", "NONE");
    }, testservice::Access::SignedIn);
    QCOMPARE(await(m_profile->toggleWatchlist(1001)).errorText(), QString("خطای سرور"));
    QVERIFY(m_profile->isInWatchlist(1001));
}

void ProfileProviderTest::resetDropsLateAnswers()
{
    ManualClock clock;
    m_profile->setClock(&clock);
    QCoro::waitFor(m_profile->fetchSessions());
    QVERIFY(await(m_profile->requestVerificationOtp("email")).isOk());
    m_profile->setWatchlisted(1001, true);

    // The next user's screens asked before the reset; the old user's answers come after it.
    m_rig->service.route("GET", "/me", [](const Call &) { return Reply::hold(); }, testservice::Access::SignedIn);
    m_rig->service.route("GET", "/me/dashboard", [](const Call &) { return Reply::hold(); },
                         testservice::Access::SignedIn);
    m_rig->service.route("GET", "/me/sessions", [](const Call &) { return Reply::hold(); },
                         testservice::Access::SignedIn);
    bool profileDone = false;
    bool sessionsDone = false;
    // The provider and the flag are parameters and not captures on purpose. The lambda object is
    // gone at the end of this statement while the coroutine is still waiting; parameters are
    // copied into the coroutine frame, captures are not.
    auto profileTask = [](ProfileProvider *p, bool *done) -> QCoro::Task<> {
        co_await p->fetchFullProfile();
        *done = true;
    }(m_profile.get(), &profileDone);
    auto sessionsTask = [](ProfileProvider *p, bool *done) -> QCoro::Task<> {
        co_await p->fetchSessions();
        *done = true;
    }(m_profile.get(), &sessionsDone);
    // The three are the profile, the dashboard and the sessions. Resetting before all of them have
    // reached the service would not test late answers.
    QTRY_COMPARE(m_rig->service.heldCount(), 3);

    QSignalSpy changed(m_profile.get(), &ProfileProvider::changed);
    m_profile->clearProfileState();
    // The whole reset is one notification, however much it clears.
    QCOMPARE(changed.count(), 1);
    QVERIFY(!m_profile->profile());
    QVERIFY(!m_profile->hasProfileData());
    QVERIFY(m_profile->sessions().isEmpty());
    QVERIFY(m_profile->watchlistedIds().isEmpty());
    QCOMPARE(m_profile->otpRemainingSeconds(), 0);

    // The body is a readable session list, so the list staying empty below means that the late
    // answer was dropped, not that it failed to parse.
    m_rig->service.answerHeld(Reply::ok(QJsonObject{
        {"items", QJsonArray{sessionJson(9, true, "web")}}}));
    QTRY_VERIFY(sessionsDone);
    QVERIFY(m_profile->sessions().isEmpty());
    // Dropping the answer must still end the loading state, or the next user would see it forever.
    QVERIFY(!m_profile->isSessionsLoading());
    QTRY_VERIFY(profileDone);
    QVERIFY(!m_profile->profile());
    QVERIFY(!m_profile->hasProfileData());
    QVERIFY(!m_profile->isLoading());
    Q_UNUSED(profileTask)
    Q_UNUSED(sessionsTask)
}

void ProfileProviderTest::resetClearsWatchedKeys()
{
    const QString path = m_dir.filePath("settings.ini");
    {
        // The block ends the life of this QSettings, whose destructor writes the keys to the file
        // before the reset looks for them.
        QSettings settings(path, QSettings::IniFormat);
        settings.setValue("lv_watched_1001", "true");
        // The bare prefix with no id behind it has to be removed as well.
        settings.setValue("lv_watched_", "x");
        settings.setValue("lv_low_performance_mode", "true");
    }
    m_profile->clearProfileState();
    QSettings settings(path, QSettings::IniFormat);
    // Keys outside the prefix survive. The comparison covers the whole file, which all tests
    // share, so a test that leaves another key there would break this one.
    QCOMPARE(settings.allKeys(), QStringList{"lv_low_performance_mode"});

    // Preferences that cannot be opened do not stop the reset.
    PlainPreferences::instance().setFilePath("/dev/null/settings.ini");
    m_profile->setWatchlisted(1001, true);
    QSignalSpy changed(m_profile.get(), &ProfileProvider::changed);
    m_profile->clearProfileState();
    // The set is still cleared and the single notification still sent, so screens follow the reset
    // even without a settings file.
    QCOMPARE(changed.count(), 1);
    QVERIFY(m_profile->watchlistedIds().isEmpty());
}

// Runs on a QCoreApplication with its event loop, which the awaited requests need, and without a
// display. The moc file is included after it because the Q_OBJECT class is defined in this source
// file.
QTEST_GUILESS_MAIN(ProfileProviderTest)
#include "tst_profile_provider.moc"
