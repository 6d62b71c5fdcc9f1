/*
 * Checks how a client reads the server configuration, picks an answer for its own platform, and
 * decides from version texts whether an update is required. The network tests build a ServiceRig,
 * shape what its service will answer to /config, then put a SystemRepository on the rig's client
 * and await config(). That order matters, because the answer has to be in place before the request
 * goes out. Results are folded into one line of text so that a table row can state success and
 * failure alike, and the requests the service recorded are read back from the same rig. The
 * version tests need no service and call UpdateInfo directly.
 */
#include "support/outcome.h"
#include "support/service_rig.h"

#include "providers.h"
#include "repositories/system_repository.h"
#include "system_endpoints.h"

#include <QJsonArray>

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;
using testservice::Reply;

namespace {

// A missing text prints as "-" while an empty one prints as nothing, so the tables can tell the
// two apart.
QString opt(const std::optional<QString> &text)
{
    return text.value_or(QStringLiteral("-"));
}

// The parts of a configuration the tables compare, on one line.
QString summary(const ServerConfig &c)
{
    // The calls must follow the marker numbers, since a later arg() fills the lowest markers still
    // left: platform takes %1, the maintenance flag %2, the three texts %3 to %5, the forced flag
    // %6, the five texts %7 to %11 and telemetry %12. Flags print as 0 or 1.
    return QStringLiteral("%1 maintenance=%2/%3 update=%4/%5/%6/%7/%8 announcement=%9 socials=%10/%11 telemetry=%12")
        .arg(c.platform)
        .arg(c.maintenance.active)
        .arg(opt(c.maintenance.message), c.update.minVersion, c.update.latestVersion)
        .arg(c.update.isForced)
        .arg(opt(c.update.downloadUrl), opt(c.update.message),
             c.announcement ? c.announcement->text : QStringLiteral("-"), opt(c.socials.telegram),
             opt(c.socials.instagram))
        .arg(c.telemetry ? QStringLiteral("%1/%2/%3")
                               .arg(c.telemetry->enabled)
                               .arg(c.telemetry->perfSampleRate)
                               .arg(c.telemetry->batchIntervalSeconds)
                         : QStringLiteral("-"));
}

// Sets (or, for an undefined value, removes) the member at a dotted path.
void patch(QJsonObject &object, QStringList path, const QJsonValue &value)
{
    // The path needs at least one key, as takeFirst() may not run on an empty list. It is taken by
    // value, so the caller's list stays whole.
    const QString key = path.takeFirst();
    if (path.isEmpty()) {
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        return;
    }
    // This is a copy, and a missing or non-object member turns into an empty object, so levels
    // that do not exist yet are created on the way down.
    QJsonObject inner = object.value(key).toObject();
    patch(inner, path, value);
    // Without writing the copy back the change would be lost. For "auth.password.require_digit"
    // the edited password goes back into auth, then auth into the document.
    object.insert(key, inner);
}

// The summary of the configuration as served without edits. Rows derive their expectation from it
// with replace(), which silently changes nothing when the search text is not found, so a change
// here has to be carried into those search texts too.
const QString kDefaults = QStringLiteral(
    "windows maintenance=0/- update=1.0.0/1.4.2/0/https://downloads.lv.example/windows/lv-setup-1.4.2.exe/"
    "نسخه تازه با پخش روان‌تر آماده است. announcement=قسمت تازه سریال‌های محبوب هر پنجشنبه منتشر می‌شود. "
    "socials=https://t.me/lv_app/https://instagram.com/lv.app telemetry=1/10/300");

} // namespace

// QtTest runs the private slots in declaration order, initTestCase() ahead of the rest, and calls
// a slot once per row of the slot with the same name plus "_data".
class SystemTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { sharedPki(); }
    void platformCheck_data();
    void platformCheck();
    void retryFlagRefreshesBases();
    void configReads_data();
    void configReads();
    void pushedDomainsAdopted();
    void compareVersions_data();
    void compareVersions();
    void requiresUpdate_data();
    void requiresUpdate();
    void providerNeedsCore();
};

// The platforms in platformsFirst are answered one per request before the real one. A single
// mismatch leads to one more request, and a second mismatch ends in a failure without a third.
void SystemTest::platformCheck_data()
{
    QTest::addColumn<QStringList>("platformsFirst");
    QTest::addColumn<bool>("maintenance");
    QTest::addColumn<int>("requests");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("meant for this platform") << QStringList{} << false << 1 << "windows";
    QTest::newRow("stale answer, then ours") << QStringList{"android"} << false << 2 << "windows";
    QTest::newRow("two answers for others") << QStringList{"android", "ios"} << false << 2
                                            << "invalid:platform_mismatch";
    // Two wrong spellings are queued because one would be cured by the second request, which would
    // then get "windows".
    QTest::newRow("case matters") << QStringList{"Windows", "WINDOWS"} << false << 2 << "invalid:platform_mismatch";
    // An error reply is not asked again: the count stays at 1 and the queued "android" plays no
    // part.
    QTest::newRow("first request fails") << QStringList{"android"} << true << 1 << "server:lv_api_maintenance";
}

void SystemTest::platformCheck()
{
    QFETCH(QStringList, platformsFirst);
    QFETCH(bool, maintenance);
    QFETCH(int, requests);
    QFETCH(QString, outcome);

    ServiceRig rig({BaseMode::Normal});
    testservice::systemDesk(rig.service)->config.platformsFirst = platformsFirst;
    rig.service.setMaintenance(maintenance);
    rig.clock.advanceMs(12'345); // the marker must come from the given clock
    SystemRepository repository(*rig.api, "windows", rig.clock);

    const auto result = await(repository.config());
    // Success yields the platform and failure its reason, so one column covers both.
    QCOMPARE(result.isSuccess() ? result.success()->data.platform : reasonOf(*result.failure()), outcome);

    const auto seen = rig.seen("/config");
    QCOMPARE(seen.size(), requests);
    for (const auto &request : seen) {
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QString("/wp-json/lv-api/v3/config"));
        QVERIFY(request.header("Authorization").isEmpty());
        QVERIFY(request.signatureValid);
    }
    // The first request goes out without a query and the repeated one carries the time as its
    // "fresh" value. The exact match relies on the clock not moving between that request and this
    // check.
    QCOMPARE(seen.first().rawQuery, QByteArray());
    if (requests == 2)
        QCOMPARE(seen.last().rawQuery, "fresh=" + QByteArray::number(rig.clock.nowMs()));

    // The reply itself was a good 200 and was turned down after reading. The failure must carry
    // the id of the second request, not the first.
    if (outcome == "invalid:platform_mismatch") {
        const auto *invalid = result.failure()->invalidResponse();
        QCOMPARE(invalid->status, 200);
        QCOMPARE(invalid->requestId, QString::fromLatin1(seen.last().header("X-Request-Id")));
    }
}

void SystemTest::retryFlagRefreshesBases()
{
    // The only base refuses; the mirror names a good one. A refresh ran 10 s ago,
    // so only a retry may ask the mirror again.
    ServiceRig rig({BaseMode::Refuse});
    const int good = rig.service.openBase(BaseMode::Normal);
    const QUrl mirror = rig.service.addMirror(good);
    // The mirror has nothing to give at first, so the opening read cannot learn the good base and
    // has to fail.
    rig.service.mirrors().setMode(mirror, testservice::MirrorMode::NotFound);
    rig.registry = std::make_unique<DomainRegistry>(
        rig.preferences, QList<QUrl>{mirror}, QList<QUrl>{}, rig.fallbacks,
        QString::fromLatin1(rig.service.mirrors().publicKey().toBase64()), makeMirrorFetcher(rig.clock, trustingTestCa()),
        rig.clock);
    // The client is handed the registry by reference, so it has to be built after the new
    // registry, and the repository after the client. The TLS configuration is set on the client
    // and must be given to this new one as well.
    rig.api = std::make_unique<ApiClient>(rig.serverClock, rig.device, *rig.registry, rig.events, rig.session,
                                          *rig.signer);
    rig.api->setSslConfiguration(trustingTestCa());
    SystemRepository repository(*rig.api, "windows", rig.clock);

    QCOMPARE(reasonOf(*await(repository.config()).failure()), QString("connection:unreachable"));
    testservice::MirrorDocument document;
    document.version = 2;
    document.apiBases = {rig.service.baseUrl(good).toString()};
    rig.service.mirrors().setDocument(mirror, document);
    rig.service.mirrors().setMode(mirror, testservice::MirrorMode::Good);
    rig.clock.advanceSeconds(10);

    // The mirror already serves the good base here, so this failure and the unchanged hit count
    // show that a plain read did not ask it again. The read with the flag set raises the count to
    // 2 and succeeds through the base it learned.
    QVERIFY(!await(repository.config(false)).isSuccess());
    QCOMPARE(rig.service.mirrors().stats(mirror).hits, 1);
    const auto retried = await(repository.config(true));
    QVERIFY(retried.isSuccess());
    QCOMPARE(rig.service.mirrors().stats(mirror).hits, 2);
}

void SystemTest::configReads_data()
{
    QTest::addColumn<QString>("path"); // dotted; empty: the whole data
    QTest::addColumn<QJsonValue>("value"); // undefined: the member is removed
    QTest::addColumn<QString>("expected"); // the summary, or the start of the reason
    QTest::addColumn<QStringList>("named"); // what the reason must name

    // Undefined makes patch() remove the member, whereas the default-constructed value below is a
    // JSON null that gets stored.
    const QJsonValue removed(QJsonValue::Undefined);
    const QJsonValue null;
    QString noSocials = kDefaults;
    noSocials.replace("socials=https://t.me/lv_app/https://instagram.com/lv.app", "socials=-/-");

    // Writes the value that is already there, so the unchanged document passes through the same
    // edit step as the other rows.
    QTest::newRow("as served") << "platform" << QJsonValue("windows") << kDefaults << QStringList{};
    QTest::newRow("socials absent") << "socials" << removed << noSocials << QStringList{};
    QTest::newRow("socials null") << "socials" << null << noSocials << QStringList{};
    QTest::newRow("one social link null")
        << "socials.telegram" << null
        << QString(kDefaults).replace("socials=https://t.me/lv_app/", "socials=-/") << QStringList{};
    QTest::newRow("announcement null") << "announcement" << null
                                       << QString(kDefaults).replace(
                                              "announcement=قسمت تازه سریال‌های محبوب هر پنجشنبه منتشر می‌شود.",
                                              "announcement=-")
                                       << QStringList{};
    QTest::newRow("telemetry absent") << "telemetry" << removed
                                      << QString(kDefaults).replace("telemetry=1/10/300", "telemetry=-")
                                      << QStringList{};
    // 12.9 must come out as 12, which tells cutting off from rounding to 13.
    QTest::newRow("whole part of a sample rate") << "telemetry.perf_sample_rate" << QJsonValue(12.9)
                                                 << QString(kDefaults).replace("telemetry=1/10/", "telemetry=1/12/")
                                                 << QStringList{};
    QTest::newRow("maintenance with a message")
        << "maintenance" << QJsonValue(QJsonObject{{"active", true}, {"message", "تا ساعت ۱۸"}})
        << QString(kDefaults).replace("maintenance=0/-", "maintenance=1/تا ساعت ۱۸") << QStringList{};
    QTest::newRow("unknown keys ignored") << "update.channel" << QJsonValue(3) << kDefaults << QStringList{};

    // From here on the rows expect a failure: the reason starts with this prefix and names the
    // type being read and, where there is one, the member at fault.
    const QString parse = QStringLiteral("parse: ");
    QTest::newRow("password rule lacks require_digit")
        << "auth.password.require_digit" << removed << parse << QStringList{"`PasswordRule`", "\"require_digit\""};
    QTest::newRow("auth absent") << "auth" << removed << parse << QStringList{"`ServerConfig`", "\"auth\""};
    QTest::newRow("otp length as text") << "auth.otp_length" << QJsonValue("6") << parse
                                        << QStringList{"`AuthRules`", "\"otp_length\""};
    QTest::newRow("username pattern missing")
        << "auth.username.pattern" << removed << parse << QStringList{"`UsernameRule`", "\"pattern\""};
    QTest::newRow("platform missing") << "platform" << removed << parse << QStringList{"`ServerConfig`", "\"platform\""};
    QTest::newRow("maintenance flag missing")
        << "maintenance.active" << removed << parse << QStringList{"`Maintenance`", "\"active\""};
    // Being optional excuses an absent text, not one of the wrong type.
    QTest::newRow("mistyped optional message")
        << "update.message" << QJsonValue(5) << parse << QStringList{"`UpdateInfo`", "\"message\""};
    // The type named is the one holding the member, since reading stops before the inside of
    // socials is reached.
    QTest::newRow("socials not an object") << "socials" << QJsonValue("t.me/lv") << parse
                                           << QStringList{"`ServerConfig`", "\"socials\""};
    QTest::newRow("announcement without text")
        << "announcement.text" << removed << parse << QStringList{"`Announcement`", "\"text\""};
    QTest::newRow("telemetry flag missing")
        << "telemetry.enabled" << removed << parse << QStringList{"`TelemetrySettings`", "\"enabled\""};
    // With the whole data replaced there is no member to blame, so the type alone is named.
    QTest::newRow("data null") << "" << null << parse << QStringList{"`ServerConfig`"};
    QTest::newRow("data a list") << "" << QJsonValue(QJsonArray{}) << parse << QStringList{"`ServerConfig`"};
}

void SystemTest::configReads()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    QFETCH(QString, expected);
    QFETCH(QStringList, named);

    ServiceRig rig({BaseMode::Normal});
    // The edit hook works on an object and cannot turn the data itself into null or a list, so
    // these rows replace the whole route.
    if (path.isEmpty())
        rig.service.route("GET", "/config", [value](const testservice::Call &) { return Reply::ok(value); });
    else
        testservice::systemDesk(rig.service)->config.edit = [path, value](QJsonObject &data) {
            patch(data, path.split('.'), value);
        };
    SystemRepository repository(*rig.api, "windows", rig.clock);

    const auto result = await(repository.config());
    if (named.isEmpty()) {
        // Comparing the reason with an empty text prints it when the read fails, and leaves the
        // function before success() is dereferenced below.
        QCOMPARE(result.isSuccess() ? QString() : reasonOf(*result.failure()), QString());
        QCOMPARE(summary(result.success()->data), expected);
        return;
    }
    QVERIFY(!result.isSuccess());
    const auto *invalid = result.failure()->invalidResponse();
    // Proves the kind of failure and guards the pointer used in the next checks.
    QVERIFY(invalid);
    QVERIFY2(invalid->reason.startsWith(expected), qPrintable(invalid->reason));
    for (const QString &name : named)
        QVERIFY2(invalid->reason.contains(name), qPrintable(invalid->reason));
    // An unreadable document is never answered again for another platform.
    QCOMPARE(rig.seen("/config").size(), 1);
}

void SystemTest::pushedDomainsAdopted()
{
    // The reader leaves "domains" to the client, which adopts the signed list.
    ServiceRig rig({BaseMode::Normal});
    testservice::MirrorDocument document;
    document.version = 4;
    testservice::systemDesk(rig.service)->config.domains = document;
    SystemRepository repository(*rig.api, "windows", rig.clock);

    const auto result = await(repository.config());
    QVERIFY(result.isSuccess());
    QCOMPARE(summary(result.success()->data), kDefaults);
    // The list may be adopted after config() has delivered its result, so the version is polled
    // while events are processed.
    QTRY_COMPARE(rig.registry->version(), 4);
}

void SystemTest::compareVersions_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");

    QTest::newRow("equal") << "1.4.2" << "1.4.2" << 0;
    // Compared as text, "1.10.0" would come first, because '1' sorts before '9'.
    QTest::newRow("numeric, not textual") << "1.10.0" << "1.9.9" << 1;
    QTest::newRow("numeric, reversed") << "1.9.9" << "1.10.0" << -1;
    QTest::newRow("missing parts are 0") << "1.2" << "1.2.0" << 0;
    QTest::newRow("shorter but higher") << "2" << "1.9.9" << 1;
    QTest::newRow("longer and higher") << "1.2.1" << "1.2" << 1;
    QTest::newRow("only three parts count") << "1.2.3.9" << "1.2.3.1" << 0;
    QTest::newRow("pre-release suffix") << "2.0.0-beta" << "2.0.0" << 0;
    // Were "3+45" taken as one part it would count as 0 and the order would be -1.
    QTest::newRow("build suffix") << "1.2.3+45" << "1.2.3" << 0;
    QTest::newRow("dash is a separator") << "1.2-3" << "1.2.3" << 0;
    QTest::newRow("letters count as 0") << "1.x.5" << "1.0.5" << 0;
    // "3rc1" is not read as 3: the parts are 1, 0 against 1, 1, hence -1.
    QTest::newRow("a suffixed part counts as 0") << "1.3rc1" << "1.1" << -1;
    QTest::newRow("empty part") << "1..4" << "1.0.4" << 0;
    QTest::newRow("empty text") << "" << "0.0.0" << 0;
    QTest::newRow("leading zeros") << "1.02.003" << "1.2.3" << 0;
    // The numbers differ in the last digit alone, so treating an overflow as 0 or going through a
    // double would make them equal.
    QTest::newRow("beyond 64 bits") << "1.99999999999999999999999" << "1.99999999999999999999998" << 1;
}

void SystemTest::compareVersions()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    // Clamping reduces a result of any size to its sign. The swapped call must give the opposite
    // sign, and 0 must stay 0.
    QCOMPARE(qBound(-1, UpdateInfo::compareVersions(a, b), 1), order);
    QCOMPARE(qBound(-1, UpdateInfo::compareVersions(b, a), 1), -order);
}

// An update is required below the minimum whatever the flag says, and below the latest when
// forced. Running 1.5.0 with minimum 1.5.0 and latest 1.6.0 therefore depends on the flag, while
// 1.6.0 is let through even when forced.
void SystemTest::requiresUpdate_data()
{
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<QString>("latest");
    QTest::addColumn<bool>("forced");
    QTest::addColumn<bool>("required");

    QTest::newRow("below the minimum") << "1.4.0" << "1.5.0" << "1.6.0" << false << true;
    QTest::newRow("at the minimum, not forced") << "1.5.0" << "1.5.0" << "1.6.0" << false << false;
    QTest::newRow("at the minimum, forced") << "1.5.0" << "1.5.0" << "1.6.0" << true << true;
    QTest::newRow("at the latest, forced") << "1.6.0" << "1.5.0" << "1.6.0" << true << false;
    QTest::newRow("numeric minimum") << "1.10.0" << "1.9.0" << "1.10.0" << false << false;
    // The suffix falls outside the three compared parts, so 1.5.0-rc1 equals the minimum 1.5.0.
    QTest::newRow("pre-release of the minimum") << "1.5.0-rc1" << "1.5.0" << "1.5.0" << false << false;
}

void SystemTest::requiresUpdate()
{
    QFETCH(QString, running);
    QFETCH(QString, minimum);
    QFETCH(QString, latest);
    QFETCH(bool, forced);
    QFETCH(bool, required);

    UpdateInfo info;
    info.minVersion = minimum;
    info.latestVersion = latest;
    info.isForced = forced;
    QCOMPARE(info.requiresUpdate(running), required);
}

// Nothing is overridden in this container, so the read must yield nothing and report the missing
// core through the error text, which is compared word for word.
void SystemTest::providerNeedsCore()
{
    ProviderContainer container;
    QString error;
    QVERIFY(!container.read(systemRepositoryProvider, &error));
    QCOMPARE(error, QString("lvCoreProvider must be overridden with LvCoreServices.start()"));
}

// Gives the tests an event loop without needing a display. The include below brings in the moc
// output that a Q_OBJECT class defined in a source file needs.
QTEST_GUILESS_MAIN(SystemTest)
#include "tst_core_system.moc"
