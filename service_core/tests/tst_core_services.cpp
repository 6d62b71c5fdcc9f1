/*
 * Starts the core services against a local test service, with in-memory stores and a hand-driven
 * clock, and checks the state each start ends in. A test prepares the rig's stores first, then
 * awaits a start and inspects either the services or the error it returns. Because the stores
 * belong to the rig and not to the services, starting twice on one rig acts as an application
 * restart. The last test covers the providers that hand the started services to other code.
 */
#include "core_services.h"

#include "api/api_client.h"
#include "auth/auth_session.h"
#include "device/device_info.h"
#include "domains/domain_registry.h"
#include "providers.h"
#include "support/service_rig.h"

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;

namespace {

// The platform given to each start points at members of this struct, so the rig must outlive the
// services. The tests therefore declare it before any CoreStart or container, which makes it the
// last to be destroyed.
struct CoreRig
{
    // The manual clock begins at the real time, which keeps it in step with the configuration
    // document that one test signs using the system's current time.
    CoreRig() : service(sharedPki(), {kSigningKey, {}}), clock(QDateTime::currentMSecsSinceEpoch()) { }

    AppEnvironment environment(QList<QUrl> mirrors, QList<QUrl> fallbacks) const
    {
        AppEnvironment env;
        env.configUrls = std::move(mirrors);
        env.apiFallbacks = std::move(fallbacks);
        // The public key comes from the rig's own service, so documents signed by that service's
        // mirrors match the key the core is given. The cast is there because this method is const
        // while mirrors() is called on a non-const service.
        env.configPublicKey = QString::fromLatin1(const_cast<testservice::TestService &>(service)
                                                      .mirrors()
                                                      .publicKey()
                                                      .toBase64());
        env.signingKey = QString::fromLatin1(kSigningKey);
        return env;
    }

    // The token store is passed apart from the preferences, so a test can fill or break one and
    // leave the other alone.
    QCoro::Task<CoreStart> start(AppEnvironment env)
    {
        CorePlatform platform;
        platform.preferences = &preferences;
        platform.clock = &clock;
        platform.deviceInfo = &noInfo;
        platform.appVersion = "1.4.2";
        platform.tls = trustingTestCa();
        return LvCoreServices::start(std::move(env), "windows", tokens, platform);
    }

    testservice::TestService service;
    ManualClock clock;
    MemoryStore preferences;
    MemoryStore tokens;
    NoDeviceInfo noInfo;
};

} // namespace

class CoreServicesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { sharedPki(); }
    void firstStartWaitsAtMostEightSecondsForMirrors();
    void storedConfigurationSkipsTheMirrors();
    void sessionSurvivesARestart();
    void corruptedStoredTokensSignOut();
    void failingPreferencesFailTheStart();
    void providersNeedTheCoreOverride();
};

// The only mirror sits on a base opened in stalling mode, so the start can finish only by giving
// up on it. The manual clock pins the limit exactly: at 7999 ms the start is still pending, and
// one more millisecond, 8000 in total, releases it.
void CoreServicesTest::firstStartWaitsAtMostEightSecondsForMirrors()
{
    CoreRig rig;
    const QUrl mirror(QStringLiteral("https://127.0.0.1:%1/lv/app-config.json")
                          .arg(rig.service.port(rig.service.openBase(BaseMode::StallConnect))));
    const QUrl fallback("https://127.0.0.1:9/wp-json/lv-api/v3");

    QCoro::Task<CoreStart> starting = rig.start(rig.environment({mirror}, {fallback}));
    // Real waiting runs the event loop, which lets the start reach its timed wait before the
    // manual clock is moved.
    QTest::qWait(50);
    QVERIFY(!starting.isReady());
    rig.clock.advanceMs(7999);
    QTest::qWait(20);
    QVERIFY(!starting.isReady());
    rig.clock.advanceMs(1);
    QTRY_VERIFY(starting.isReady());

    CoreStart started = await(std::move(starting));
    QVERIFY2(started.services, qPrintable(started.error));
    // The fallback as the sole active base, together with version 0, shows that no mirror document
    // was applied.
    QCOMPARE(started.services->registry().activeList(), QList<QUrl>{fallback});
    QCOMPARE(started.services->registry().version(), 0);
    QCOMPARE(started.services->device().platform, QString("windows"));
}

// The stored document lists the live base while the fallback is a different address, so current()
// can equal the base only if the document was used.
void CoreServicesTest::storedConfigurationSkipsTheMirrors()
{
    CoreRig rig;
    const int base = rig.service.openBase(BaseMode::Normal);
    const QUrl mirror = rig.service.addMirror(base);
    testservice::MirrorDocument doc;
    doc.version = 4;
    doc.apiBases = {rig.service.baseUrl(base).toString()};
    rig.preferences.values.insert(
        "lv.domains.config", QString::fromUtf8(rig.service.mirrors().signedDocument(doc, QDateTime::currentDateTimeUtc())));

    CoreStart started = await(rig.start(rig.environment({mirror}, {QUrl("https://127.0.0.1:9/x")})));
    QVERIFY2(started.services, qPrintable(started.error));
    QCOMPARE(started.services->registry().version(), 4);
    QCOMPARE(started.services->registry().current(), rig.service.baseUrl(base));
    // The mirror was registered with the service and could have been asked, so zero hits means
    // that the start did not contact it.
    QCOMPARE(rig.service.mirrors().stats(mirror).hits, 0);

    // The started client speaks to the service.
    const auto result =
        await(started.services->api().send<QJsonValue>(ApiRequest::get("/home"), rawData()));
    QVERIFY(result.isSuccess());
}

void CoreServicesTest::sessionSurvivesARestart()
{
    CoreRig rig;
    const QUrl base = rig.service.baseUrl(rig.service.openBase(BaseMode::Normal));
    const auto issued = rig.service.issueTokens(7);
    const auto pair = TokenPair::fromJson(issued.toJson());
    QVERIFY(pair);

    // The inner scope destroys the first services before the second start, so whatever the second
    // one knows about the session and the device id must come from the rig's stores.
    QString deviceId;
    {
        CoreStart first = await(rig.start(rig.environment({}, {base})));
        QVERIFY2(first.services, qPrintable(first.error));
        QVERIFY(await(first.services->session().start(*pair, 7)).ok);
        deviceId = first.services->device().id;
    }
    CoreStart second = await(rig.start(rig.environment({}, {base})));
    QVERIFY2(second.services, qPrintable(second.error));
    QVERIFY(second.services->session().state().isSignedIn());
    QCOMPARE(second.services->session().state().generation, 1);
    QCOMPARE(second.services->session().tokens()->accessToken, issued.accessToken);
    QCOMPARE(second.services->device().id, deviceId);

    // Matching tokens alone would not show that they still work, so a request for the user's own
    // data is sent with the restored session.
    const auto me = await(second.services->api().send<QJsonValue>(ApiRequest::get("/me", {}, true), rawData()));
    QVERIFY(me.isSuccess());
}

// The token text is cut off in the middle of its JSON while the user id beside it is intact. The
// start must still succeed, signed out at generation 0, and both entries must be gone, so that no
// user id stays behind without tokens.
void CoreServicesTest::corruptedStoredTokensSignOut()
{
    CoreRig rig;
    rig.tokens.values.insert("lv.auth.tokens", "{\"access_token\":");
    rig.tokens.values.insert("lv.auth.user_id", "7");
    CoreStart started = await(rig.start(rig.environment({}, {QUrl("https://127.0.0.1:9/x")})));
    QVERIFY2(started.services, qPrintable(started.error));
    QVERIFY(!started.services->session().state().isSignedIn());
    QCOMPARE(started.services->session().state().generation, 0);
    QVERIFY(!rig.tokens.values.contains("lv.auth.tokens"));
    QVERIFY(!rig.tokens.values.contains("lv.auth.user_id"));
}

// Reads are made to fail before the start runs. The failure has to arrive as a result without
// services and with an error text.
void CoreServicesTest::failingPreferencesFailTheStart()
{
    CoreRig rig;
    rig.preferences.failReads = true;
    CoreStart started = await(rig.start(rig.environment({}, {QUrl("https://127.0.0.1:9/x")})));
    QVERIFY(!started.services);
    QVERIFY(!started.error.isEmpty());
}

// Without an override the read yields nothing and explains why through the error argument. With
// one, the provider must return the very client the core owns, and the same one on every read.
void CoreServicesTest::providersNeedTheCoreOverride()
{
    ProviderContainer container;
    QString error;
    QVERIFY(!container.read(apiClientProvider, &error));
    QCOMPARE(error, QString("lvCoreProvider must be overridden with LvCoreServices.start()"));

    CoreRig rig;
    CoreStart started = await(rig.start(rig.environment({}, {QUrl("https://127.0.0.1:9/x")})));
    QVERIFY(started.services);
    // The raw pointer is taken before the move, because started.services is empty afterwards. The
    // object itself stays where it is, so the address remains valid for the comparison while the
    // container holds it.
    LvCoreServices *core = started.services.get();
    ProviderContainer overridden;
    overridden.override(lvCoreProvider, std::shared_ptr<LvCoreServices>(std::move(started.services)));
    QCOMPARE(overridden.read(apiClientProvider).get(), &core->api());
    QCOMPARE(overridden.read(apiClientProvider).get(), overridden.read(apiClientProvider).get());
}

QTEST_GUILESS_MAIN(CoreServicesTest)
#include "tst_core_services.moc"
