// The splash screen inside the real root application, against the test service.
#include "main/static_qml_modules.h"
#include "service_texts.h"
#include "system_endpoints.h"
#include "utils/app_fonts.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"
#include "ui/test_view.h"

#include <QQuickWindow>


using namespace lv;
using namespace lv::test;
using testservice::BaseMode;

namespace {

// Loads the root QML scene against a test service and checks where the start-up checks lead: the
// sign-in screen, a notice card with a retry, or an update card. Each case builds its own rig and
// puts the service into the wanted state before it creates the view, so that the first
// configuration request already meets that state. From then on the cases watch the scene by object
// name, polling because the screens change asynchronously. The repeat cases alter the same live
// service and count its configuration requests to show that the checks ran again.
enum class SplashService { healthy, maintenanceConfig, maintenanceFailure, forcedUpdate, unreachable };

const QByteArray kSplashScene = "import QtQuick\nimport Lumivor\nLumivorApp {}\n";

QString textOf(QQuickItem *item)
{
    // A missing item yields a visible marker instead of a null dereference, so the comparison
    // fails with a readable value and can't be mistaken for an empty text.
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// What the root navigator shows on top.
QQuickItem *currentScreen(const TestView &view)
{
    // Null also comes back when there is no current item, so callers test the pointer before they
    // read its object name.
    auto *navigator = view.find("rootNavigator");
    return navigator ? navigator->property("currentItem").value<QQuickItem *>() : nullptr;
}

int configRequests(const testservice::TestService &service)
{
    // The count covers the requests the service has recorded so far, not those since the last
    // call: 1 after start-up, 2 after one repeat.
    int count = 0;
    for (const auto &request : service.requests())
        count += request.path.endsWith("/config");
    return count;
}

} // namespace

// Qt Test runs the private slots as cases and pairs outcomes_data() with outcomes() by the name
// suffix.
class SplashViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        sharedPki();
        registerAppFonts();
    }
    // Runs after each case and each data row. The toast holder is a singleton that outlives the
    // views, so a failure message would otherwise carry over into the next case.
    void cleanup() { ToastUtils::instance().reset(); }
    void outcomes_data();
    void outcomes();
    void retryFromTheNotice();
    void checkAgainFromTheUpdateCard();
    void failedInstallKeepsTheCard();
};

void SplashViewTest::outcomes_data()
{
    QTest::addColumn<SplashService>("service");
    QTest::addColumn<QString>("title");   // empty: the hand-over
    QTest::addColumn<QString>("message"); // the notice's or update card's message

    QTest::newRow("ready: sign-in screen") << SplashService::healthy << QString() << QString();
    QTest::newRow("maintenance in the configuration")
        << SplashService::maintenanceConfig << "در حال به‌روزرسانی سرویس" << "تا ساعتی دیگر برمی‌گردیم";
    // Here the expected text is the service's own refusal message, while the row above expects the
    // one outcomes() writes into the configuration.
    QTest::newRow("maintenance refusal")
        << SplashService::maintenanceFailure << "در حال به‌روزرسانی سرویس" << testservice::texts::platformMaintenance();
    QTest::newRow("unreachable") << SplashService::unreachable << "اتصال برقرار نیست"
                                 << "اتصال به سرور برقرار نشد. اینترنت را بررسی کنید و دوباره تلاش کنید.";
    QTest::newRow("forced update") << SplashService::forcedUpdate << "بروزرسانی جدید اجباری!"
                                   << "نسخه تازه با پخش روان‌تر آماده است.";
}

void SplashViewTest::outcomes()
{
    QFETCH(SplashService, service);
    QFETCH(QString, title);
    QFETCH(QString, message);

    AppRig rig(service == SplashService::unreachable ? BaseMode::Refuse : BaseMode::Normal);
    // A reference into the rig's service, so later writes change what that service answers.
    auto &config = testservice::systemDesk(rig.service)->config;
    if (service == SplashService::maintenanceConfig) {
        config.maintenance = true;
        config.maintenanceMessage = "تا ساعتی دیگر برمی‌گردیم";
    }
    if (service == SplashService::maintenanceFailure)
        rig.service.setPlatformMaintenance(true);
    // The running version is 1.4.2, which is below 2.0.0, so the update becomes compulsory.
    if (service == SplashService::forcedUpdate)
        config.minVersion = "2.0.0";

    // Declared after the rig, so it is destroyed first and the scene goes while its service still
    // exists.
    TestView view(kSplashScene, {1100, 720});
    QVERIFY(view.ready());
    QTRY_VERIFY(view.find("logoAnimation")); // the logo plays while the checks run

    if (title.isEmpty()) {
        // Alone in the window, the splash's black is the window's colour.
        QCOMPARE(view.view.color(), QColor(Qt::black));
        QTRY_VERIFY_WITH_TIMEOUT(currentScreen(view) && currentScreen(view)->objectName() == "cinematicAuthScreen",
                                 8000);
        // The splash is replaced, not covered.
        QTRY_COMPARE(view.find("rootNavigator")->property("depth").toInt(), 1);
        QTRY_VERIFY(!view.find("splashScreen"));
        // It gives the window its own colour back (a view's is white).
        QCOMPARE(view.view.color(), QColor(Qt::white));
        return;
    }
    if (service == SplashService::forcedUpdate) {
        QTRY_VERIFY(view.find("updateCard") && view.find("updateCard")->isVisible());
        QCOMPARE(textOf(view.find("updateTitle")), title);
        QCOMPARE(textOf(view.find("updateMessage")), message);
        QCOMPARE(textOf(view.find("currentVersion")), QString("v1.4.2"));
        // This row raises the minimum version and leaves the latest one alone, so both labels read
        // v1.4.2.
        QCOMPARE(textOf(view.find("latestVersion")), QString("v1.4.2"));
        QVERIFY(view.find("downloadButton")->isVisible());
        QTRY_VERIFY(view.find("downloadButton")->hasActiveFocus());
        QVERIFY(!view.find("noticeCard"));
        QVERIFY(!view.find("logoAnimation"));
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(view.find("noticeCard") && view.find("noticeCard")->isVisible(), 5000);
    QCOMPARE(textOf(view.find("noticeTitle")), title);
    QCOMPARE(textOf(view.find("noticeMessage")), message);
    QVERIFY(!view.find("logoAnimation"));
    // The retry button holds the keyboard focus.
    QTRY_VERIFY(view.find("noticeRetry")->hasActiveFocus());
}

void SplashViewTest::retryFromTheNotice()
{
    AppRig rig;
    rig.service.setPlatformMaintenance(true);
    TestView view(kSplashScene, {1100, 720});
    QVERIFY(view.ready());
    QTRY_VERIFY(view.find("noticeRetry") && view.find("noticeRetry")->hasActiveFocus());
    // Exactly one request so far; the 2 expected below therefore means a single repeat.
    QCOMPARE(configRequests(rig.service), 1);

    // The service is back; Enter on the focused button repeats the checks.
    rig.service.setPlatformMaintenance(false);
    // The key reaches the button only because the wait above saw it take the active focus.
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_VERIFY(view.find("logoAnimation"));
    QTRY_VERIFY(!view.find("noticeCard"));
    QTRY_COMPARE(configRequests(rig.service), 2);
    QTRY_VERIFY_WITH_TIMEOUT(currentScreen(view) && currentScreen(view)->objectName() == "cinematicAuthScreen",
                             8000);
}

void SplashViewTest::checkAgainFromTheUpdateCard()
{
    AppRig rig;
    auto &config = testservice::systemDesk(rig.service)->config;
    config.minVersion = "2.0.0";
    TestView view(kSplashScene, {1100, 720});
    QVERIFY(view.ready());
    QTRY_VERIFY(view.find("updateCard") && view.find("updateCard")->isVisible());

    // With the minimum at 1.0.0, version 1.4.2 passes, so the repeated check leads on to sign-in.
    config.minVersion = "1.0.0";
    // Raises the button's signal directly, so the case depends on neither its position nor the
    // focus.
    QMetaObject::invokeMethod(view.find("checkAgainButton"), "clicked");
    QTRY_VERIFY(view.find("logoAnimation"));
    QTRY_VERIFY(!view.find("updateCard"));
    QTRY_COMPARE(configRequests(rig.service), 2);
    QTRY_VERIFY_WITH_TIMEOUT(currentScreen(view) && currentScreen(view)->objectName() == "cinematicAuthScreen",
                             8000);
}

void SplashViewTest::failedInstallKeepsTheCard()
{
    AppRig rig;
    auto &config = testservice::systemDesk(rig.service)->config;
    // The forced update brings up the card whose download button this case needs.
    config.minVersion = "2.0.0";
    config.downloadUrl = "https://127.0.0.1:9/Lumivor_Setup.exe"; // nothing listens there
    TestView view(kSplashScene, {1100, 720});
    QVERIFY(view.ready());
    QTRY_VERIFY(view.find("downloadButton") && view.find("downloadButton")->isVisible());

    QMetaObject::invokeMethod(view.find("downloadButton"), "clicked");
    // The connection fails asynchronously, so the message is polled for before the error flag is
    // read.
    QTRY_COMPARE(ToastUtils::instance().message(),
                 QString("دانلود نسخه جدید انجام نشد. اتصال اینترنت را بررسی کنید."));
    QVERIFY(ToastUtils::instance().isError());
    // The card stays with its buttons back.
    QTRY_VERIFY(view.find("downloadButton")->isVisible());
    QVERIFY(view.find("checkAgainButton")->isVisible());
    QVERIFY(!view.find("progressText")->isVisible());
}

QTEST_MAIN(SplashViewTest)
#include "tst_app_splash_view.moc"
