/*
 * Checks the startup service and the splash screen state that acts on its result. The first tests
 * answer the configuration request through an AppRig and await StartupService, comparing the kind
 * and text of the StartupResult and then the settings left in the global data and telemetry
 * services. The splash tests use no rig: they hand SplashState their own coroutines for the checks
 * and the sign-in, so the order of logo, checks and retries is under the test's control.
 * GlobalDataService is a singleton shared by the tests and is reset before each of them.
 */
#include "core/lv/lv.h"
#include "features/splash/splash_state.h"
#include "services/global_data_service.h"
#include "services/startup_service.h"
#include "telemetry/telemetry.h"

#include "ui/app_rig.h"

#include <QJsonArray>
#include <QSignalSpy>

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;
using testservice::Reply;

namespace {

// Baseline configuration that leads to "ready" when sent unchanged. Tests compare against its
// values, such as the sample rate 50, the latest version 1.4.2 and the telegram link, so a change
// here has to be made there too. The platform matters as well: the row that replaces it with
// "android" expects a failure.
QJsonObject configJson()
{
    const QJsonObject length{{"min_length", 2}, {"max_length", 40}};
    return {
        {"platform", "windows"},
        {"maintenance", QJsonObject{{"active", false}}},
        {"update", QJsonObject{{"min_version", "1.0.0"}, {"latest_version", "1.4.2"}, {"is_forced", false},
                               {"download_url", "https://127.0.0.1:9/Lumivor_Setup.exe"}}},
        {"auth", QJsonObject{{"display_name", length},
                             {"username", QJsonObject{{"min_length", 3}, {"max_length", 30}, {"pattern", "^[a-z0-9_]+$"}}},
                             {"password", QJsonObject{{"min_length", 8}, {"max_length", 64}, {"require_letter", true},
                                                      {"require_digit", true}}},
                             {"otp_length", 6},
                             {"otp_resend_after_seconds", 60},
                             {"easy_login_code_length", 6},
                             {"max_sessions", 3},
                             {"account_deletion_grace_days", 30}}},
        {"socials", QJsonObject{{"telegram", "https://t.me/lumivor"}, {"instagram", "https://instagram.com/lumivor"}}},
        {"telemetry", QJsonObject{{"enabled", true}, {"perf_sample_rate", 50}, {"batch_interval_seconds", 120}}},
    };
}

// Turns the kind into text so that data rows can hold it as a plain string and a failed comparison
// prints a readable word.
QString kindName(StartupResult::Kind kind)
{
    switch (kind) {
    case StartupResult::Kind::ready: return "ready";
    case StartupResult::Kind::failed: return "failed";
    case StartupResult::Kind::maintenance: return "maintenance";
    case StartupResult::Kind::updateRequired: return "updateRequired";
    }
    // Reached only by a value outside the four enumerators; the empty name then matches no
    // expected kind.
    return {};
}

} // namespace

class StartupTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { sharedPki(); }
    // Runs before every data row as well as every plain test. Without it the social links applied
    // by an earlier case would still be there when fetchUpdateInfoLeavesSettings expects none.
    void init() { GlobalDataService::instance().reset(); }
    void outcomes_data();
    void outcomes();
    void updateInfoFromFailure();
    void successAppliesSettingsFirst();
    void fetchUpdateInfoLeavesSettings();
    void splashWaitsForTheLogo_data();
    void splashWaitsForTheLogo();
    void splashCards();
};

void StartupTest::outcomes_data()
{
    QTest::addColumn<QJsonObject>("patch"); // members replaced in the configuration
    QTest::addColumn<bool>("asFailure");    // answer a failure envelope instead
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("text");

    QTest::newRow("ready") << QJsonObject{} << false << "" << "" << "ready" << "";
    QTest::newRow("maintenance without message")
        << QJsonObject{{"maintenance", QJsonObject{{"active", true}}}} << false << "" << "" << "maintenance" << "";
    QTest::newRow("maintenance wins over update")
        << QJsonObject{{"maintenance", QJsonObject{{"active", true}, {"message", "تعمیرات"}}},
                       {"update", QJsonObject{{"min_version", "9.0.0"}, {"latest_version", "9.0.0"}, {"is_forced", true}}}}
        << false << "" << "" << "maintenance" << "تعمیرات";
    // This row and the next bracket the running version: a minimum of 1.5.0 must be too high for
    // it and 1.0.0 must not, so they hold for versions from 1.0.0 up to but not including 1.5.0.
    // Here is_forced is false, so the minimum alone has to demand the update.
    QTest::newRow("minimum above running")
        << QJsonObject{{"update", QJsonObject{{"min_version", "1.5.0"}, {"latest_version", "1.6.0"}, {"is_forced", false}}}}
        << false << "" << "" << "updateRequired" << "";
    QTest::newRow("newer, not forced")
        << QJsonObject{{"update", QJsonObject{{"min_version", "1.0.0"}, {"latest_version", "1.6.0"}, {"is_forced", false}}}}
        << false << "" << "" << "ready" << "";
    QTest::newRow("platform maintenance failure") << QJsonObject{} << true << "lv_api_platform_maintenance" << "NONE"
                                                  << "maintenance" << "پیام سرویس";
    // The code speaks of maintenance but the action is FORCE_UPDATE, and the action is expected to
    // decide. The result text stays empty although the envelope carries a message.
    QTest::newRow("force update failure") << QJsonObject{} << true << "lv_api_maintenance" << "FORCE_UPDATE"
                                          << "updateRequired" << "";
    QTest::newRow("other failure") << QJsonObject{} << true << "not_found" << "NOT_FOUND" << "failed"
                                   << "پیام سرویس";
    QTest::newRow("another platform twice")
        << QJsonObject{{"platform", "android"}} << false << "" << "" << "failed"
        << "پاسخ نامعتبری از سرور رسید. چند لحظه بعد دوباره تلاش کنید.";
}

void StartupTest::outcomes()
{
    QFETCH(QJsonObject, patch);
    QFETCH(bool, asFailure);
    QFETCH(QString, code);
    QFETCH(QString, action);
    QFETCH(QString, kind);
    QFETCH(QString, text);

    AppRig rig;
    QJsonObject config = configJson();
    // Replaces whole top-level members and merges nothing inside them. A patch with only "active"
    // under "maintenance" is the complete object sent, and the patched "update" objects go out
    // without the baseline's download_url.
    for (auto it = patch.begin(); it != patch.end(); ++it)
        config.insert(it.key(), it.value());
    rig.answerConfig(asFailure ? Reply::failure(503, code, "پیام سرویس", action) : Reply::ok(config));

    const StartupResult result = await(StartupService::run(false));
    QCOMPARE(kindName(result.kind), kind);
    QCOMPARE(result.text, text);
    // Holds for the configuration row too, where is_forced was sent as false: falling below the
    // minimum version forces the update by itself.
    if (result.kind == StartupResult::Kind::updateRequired)
        QCOMPARE(result.updateInfo.value("force_update").toBool(), true);
}

// Calls the conversion directly, without a server. The failure details hold only min_version, so
// 2.0.0 is expected to stand in for latest_version as well, and the one message fills both message
// keys.
void StartupTest::updateInfoFromFailure()
{
    ServerFailure failure;
    failure.action = ServerAction::forceUpdate;
    failure.message = "نسخه جدید";
    failure.details = QJsonObject{{"min_version", "2.0.0"}};
    const QVariantMap map = StartupService::updateInfoOfFailure(failure);
    QCOMPARE(map.value("latest_version").toString(), QString("2.0.0"));
    QCOMPARE(map.value("min_version").toString(), QString("2.0.0"));
    // value() also gives a null variant for an absent key, so this line alone cannot tell a null
    // entry from a missing one; the count of six below leaves room for the key to be present.
    QVERIFY(map.value("download_url").isNull());
    QCOMPARE(map.value("force_update").toBool(), true);
    QCOMPARE(map.value("message").toString(), QString("نسخه جدید"));
    QCOMPARE(map.value("update_message").toString(), QString("نسخه جدید"));
    QCOMPARE(map.size(), 6);
}

void StartupTest::successAppliesSettingsFirst()
{
    AppRig rig;
    // The side effects happen even when the result is maintenance.
    QJsonObject config = configJson();
    config["maintenance"] = QJsonObject{{"active", true}};
    rig.answerConfig(Reply::ok(config));
    QCOMPARE(kindName(await(StartupService::run(false)).kind), QString("maintenance"));
    QCOMPARE(GlobalDataService::instance().telegramText(), QString("https://t.me/lumivor"));
    QVERIFY(Lv::services().telemetry().configured());
    QCOMPARE(Lv::services().telemetry().perfSampleRate(), 50);
    QVERIFY(StartupService::lastConfig());

    // A later configuration without socials clears them.
    config.remove("socials");
    // Maintenance is switched off so that the second run ends in "ready", while the missing
    // socials must still overwrite the links stored by the first run.
    config["maintenance"] = QJsonObject{{"active", false}};
    rig.answerConfig(Reply::ok(config));
    QCOMPARE(kindName(await(StartupService::run(true)).kind), QString("ready"));
    QVERIFY(!GlobalDataService::instance().telegram());
    QVERIFY(!GlobalDataService::instance().instagram());
}

// Fetching update information reads the same configuration as a run but must not apply it. Active
// maintenance does not hold the information back either, and with a minimum of 1.0.0 and is_forced
// false the update is not forced.
void StartupTest::fetchUpdateInfoLeavesSettings()
{
    AppRig rig;
    QJsonObject config = configJson();
    config["maintenance"] = QJsonObject{{"active", true}};
    rig.answerConfig(Reply::ok(config));
    const auto info = await(StartupService::fetchUpdateInfo());
    QVERIFY(info);
    QCOMPARE(info->value("latest_version").toString(), QString("1.4.2"));
    QCOMPARE(info->value("force_update").toBool(), false);
    QVERIFY(!GlobalDataService::instance().telegram());
    QVERIFY(!Lv::services().telemetry().configured());
}

void StartupTest::splashWaitsForTheLogo_data()
{
    QTest::addColumn<bool>("logoFirst");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("screen");
    QTest::newRow("checks first, signed in") << false << true << "MainShell";
    QTest::newRow("logo first, signed out") << true << false << "CinematicAuthScreen";
}

// The splash may proceed only once both the logo and the checks are done, whichever comes first.
// Both coroutines return without suspending, so in the checks-first row the logo is the one thing
// outstanding.
void StartupTest::splashWaitsForTheLogo()
{
    QFETCH(bool, logoFirst);
    QFETCH(bool, signedIn);
    QFETCH(QString, screen);

    SplashState state;
    state.setChecks([](bool) -> QCoro::Task<StartupResult> { co_return StartupResult::ready(); });
    state.setSignInCheck([signedIn]() -> QCoro::Task<bool> { co_return signedIn; });
    QSignalSpy proceed(&state, &SplashState::proceed);
    if (logoFirst)
        state.logoFinished();
    state.start();
    // Lets the event loop run, so that a signal sent too early would be caught by the zero count
    // below.
    QTest::qWait(20);
    if (!logoFirst) {
        QCOMPARE(proceed.size(), 0); // the logo has not played to its end
        state.logoFinished();
    }
    QTRY_COMPARE(proceed.size(), 1);
    QCOMPARE(proceed.at(0).at(0).toString(), screen);
}

void StartupTest::splashCards()
{
    // One result for each check in order: the start and two retries. takeFirst() needs a non-empty
    // list, so another retry in this test needs another entry here.
    QList<StartupResult> results{StartupResult::maintenance(""), StartupResult::failed("اتصال ندارد"),
                                 StartupResult::updateRequired({{"force_update", true}})};
    QList<bool> retries;
    SplashState state;
    // The lambda refers to both lists, which are declared before the state and therefore outlive
    // it.
    state.setChecks([&results, &retries](bool retry) -> QCoro::Task<StartupResult> {
        retries << retry;
        co_return results.takeFirst();
    });

    state.start();
    QTRY_VERIFY(state.hasNotice());
    QCOMPARE(state.noticeTitle(), QString("در حال به‌روزرسانی سرویس"));
    QCOMPARE(state.noticeMessage(), QString());
    QCOMPARE(state.noticeGlyph(), 0xEBDE);
    QVERIFY(state.noticeRetry());

    state.retry();
    // Waits for the title instead of hasNotice(), which may still be true from the maintenance
    // card.
    QTRY_COMPARE(state.noticeTitle(), QString("اتصال برقرار نیست"));
    QCOMPARE(state.noticeGlyph(), 0xEC84);
    QCOMPARE(state.noticeMessage(), QString("اتصال ندارد"));

    state.retry();
    QTRY_VERIFY(state.updateShown());
    // The update card replaces the notice; the two are not shown together.
    QVERIFY(!state.hasNotice());
    QCOMPARE(state.latestVersion(), QString()); // no "latest_version": "v" alone
    QCOMPARE(state.updateMessage(), QString("برای ادامه باید برنامه را بروزرسانی کنید."));
    // The first check is told it is no retry, and both later ones are told they are.
    QCOMPARE(retries, (QList<bool>{false, true, true}));
}

QTEST_GUILESS_MAIN(StartupTest)
#include "tst_app_startup.moc"
