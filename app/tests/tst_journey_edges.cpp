// The application's edges by keys: the settings dialog and its update check,
// logout and an expired session back to the sign-in screen, and starts
// against a service in maintenance or demanding an update.
#include "service_texts.h"
#include "system_endpoints.h"

#include "ui/journey_keys.h"

using namespace lv::test;

#define STEP(expr) QVERIFY2(expr, qPrintable(j.error()))
namespace texts = lv::testservice::texts;

class EdgesJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void settingsAndLogout();
    void sessionExpiry();
    void startInMaintenance_data();
    void startInMaintenance();
};

void EdgesJourney::settingsAndLogout()
{
    Journey j(QStringLiteral("settings-logout"));
    STEP(j.start());
    STEP(signInByKeys(j));

    // The settings dialog from the sidebar: the update check finds the newer version.
    STEP(focusUntil(j, QStringLiteral("shift+Tab"), QStringLiteral("name=settingsButton")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForFocus(QStringLiteral("settingsPanel")));
    STEP(focusUntil(j, QStringLiteral("Tab"), QStringLiteral("name=checkButton"), 12));
    STEP(j.step(QStringLiteral("settings"), 800));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/config"), 2));
    STEP(focusUntil(j, QStringLiteral("Tab"), QStringLiteral("name=installButton"), 12));
    STEP(j.step(QStringLiteral("update-available"), 800));
    STEP(j.key(QStringLiteral("Escape")));
    STEP(j.waitForFocus(QStringLiteral("path=AppWindow/rootNavigator/mainShell/")));
    STEP(j.step(QStringLiteral("settings-closed")));

    // Logout behind the profile pill: back to the sign-in screen.
    STEP(focusUntil(j, QStringLiteral("shift+Tab"), QStringLiteral("name=profilePill")));
    STEP(j.key(QStringLiteral("Tab")));
    STEP(j.waitForFocus(QStringLiteral("name=logoutPill")));
    STEP(j.step(QStringLiteral("logout-pill")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForRequest(QStringLiteral("POST"), QStringLiteral("/auth/logout")));
    STEP(j.waitForScreen(QStringLiteral("CinematicAuthScreen")));
    STEP(j.step(QStringLiteral("signed-out"), 1200));
    QVERIFY2(j.uncaught().isEmpty(), qPrintable(j.uncaught().join('\n')));
}

void EdgesJourney::sessionExpiry()
{
    Journey j(QStringLiteral("session-expiry"));
    STEP(j.start());
    STEP(signInByKeys(j));
    STEP(j.step(QStringLiteral("home"), 1000));

    // The service ends the session; the next signed-in call (the notifications
    // page's) brings the sign-in screen back with the service's text. Ended
    // once the button has the focus: the home screen's own calls on the way
    // would end it earlier.
    STEP(toHeader(j, QStringLiteral("name=headerNotifications ")));
    j.service().setSessionRevoked(true);
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForToast(texts::sessionRevoked()));
    STEP(j.waitForScreen(QStringLiteral("CinematicAuthScreen")));
    STEP(j.waitUntil([&] { return j.focusHeld(); }, 10000, QStringLiteral("the focus")));
    STEP(j.step(QStringLiteral("signed-out"), 800));

    // Signing in again starts on the home tab.
    j.service().setSessionRevoked(false);
    STEP(signInByKeys(j));
    STEP(j.waitForPage(QStringLiteral("page home mode=main tab=0")));
    STEP(j.step(QStringLiteral("home-again"), 1000));
}

void EdgesJourney::startInMaintenance_data()
{
    QTest::addColumn<bool>("maintenance");
    QTest::newRow("maintenance") << true;
    QTest::newRow("forced update") << false;
}

// The splash screen's notice or update card, and never the sign-in screen.
void EdgesJourney::startInMaintenance()
{
    QFETCH(bool, maintenance);
    Journey j(maintenance ? QStringLiteral("start-maintenance") : QStringLiteral("start-forced-update"));
    JourneyOptions options;
    options.prepare = [maintenance](lv::testservice::TestService &service, int) {
        auto &config = lv::testservice::systemDesk(service)->config;
        if (maintenance) {
            config.maintenance = true;
            config.maintenanceMessage = QStringLiteral("به‌زودی با نسخه‌ای تازه برمی‌گردیم.");
        } else {
            config.minVersion = QStringLiteral("9.0.0");
        }
    };
    STEP(j.start(options));
    STEP(j.waitForScreen(QStringLiteral("SplashScreen"), 30000));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/config")));
    STEP(j.waitForFocus(QStringLiteral(" control=1 "), 15000));
    STEP(j.step(QStringLiteral("card"), 1000));
    QCOMPARE(j.screen(), QStringLiteral("SplashScreen"));
}

LV_JOURNEY_MAIN(EdgesJourney)

#include "tst_journey_edges.moc"
