// The real application under a private X server against the local test
// service: start-up to the hand-over, maintenance, forced update and an
// unreachable service, each saved as a window grab under gui-grabs/.
#include "settings_files.h"
#include "system_endpoints.h"
#include "test_service.h"

#include "support/service_rig.h"
#include "ui/app_process.h"
#include "ui/app_service.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace lv;
using namespace lv::test;

namespace {

// No window manager maximises the window: it stays centred at its minimum size.
const QSize kScreen(1280, 800);
const QSize kWindow(950, 650);
const QRect kWindowArea(QPoint((kScreen.width() - kWindow.width()) / 2, (kScreen.height() - kWindow.height()) / 2),
                        kWindow);

enum class Service { healthy, maintenance, forcedUpdate, down };

QImage grabWindow()
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, kWindowArea.x(), kWindowArea.y(), kWindowArea.width(), kWindowArea.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

int pixelsOf(const QImage &image, QRgb colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += (line[x] & 0xFFFFFF) == (colour & 0xFFFFFF);
    }
    return count;
}

// The splash's cards are panels of this colour on black.
constexpr QRgb kCard = 0x1E1E1E;
constexpr int kCardPixels = 300 * 200;

} // namespace

class AppGuiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void states_data();
    void states();

private:
    QDir m_grabs;
};

void AppGuiTest::initTestCase()
{
    m_grabs = QDir(QDir::currentPath() + "/gui-grabs");
    QVERIFY(m_grabs.mkpath("."));
    sharedPki();
}

void AppGuiTest::states_data()
{
    QTest::addColumn<Service>("service");
    QTest::addColumn<QString>("grab");
    QTest::newRow("hand-over") << Service::healthy << "handover";
    QTest::newRow("maintenance") << Service::maintenance << "maintenance";
    QTest::newRow("forced update") << Service::forcedUpdate << "forced-update";
    QTest::newRow("unreachable") << Service::down << "unreachable";
}

void AppGuiTest::states()
{
    QFETCH(Service, service);
    QFETCH(QString, grab);

    QString error;
    const auto key = testservice::readSigningKey(QStringLiteral(LV_ENV_FILE), &error);
    const auto seed = testservice::readSeedFile(testservice::defaultSeedFile(), &error);
    QVERIFY2(key && seed, qPrintable(error));
    testservice::TestService fake(sharedPki(), {*key, *seed});
    quint16 port = unusedPort();
    if (service != Service::down) {
        const int base = openAppBase(fake);
        QVERIFY2(base >= 0, "the test service could not listen");
        port = portOf(fake, base);
    }
    auto &config = testservice::systemDesk(fake)->config;
    if (service == Service::maintenance) {
        config.maintenance = true;
        config.maintenanceMessage = "به‌زودی با نسخه‌ای تازه برمی‌گردیم.";
    }
    if (service == Service::forcedUpdate)
        config.minVersion = "9.0.0";

    QTemporaryDir home;
    const QProcessEnvironment env = appEnvironment(home.path(), sharedPki().caPemPath(), port);

    WatchedProcess app;
    app.start(QStringLiteral(LV_APP_BINARY), {}, env);
    QVERIFY2(app.waitForLine("first frame of LumivorApp.qml", 20000), qPrintable(app.log().join('\n')));

    QImage image;
    if (service == Service::healthy) {
        // The logo plays on black while the checks run; its animation file
        // loads after the first frame, later still on a busy machine.
        QImage logo;
        QDeadlineTimer logoDeadline(10000);
        do {
            QTest::qWait(200);
            logo = grabWindow();
        } while (pixelsOf(logo, 0x000000) == kWindow.width() * kWindow.height() && !logoDeadline.hasExpired());
        QVERIFY(logo.save(m_grabs.filePath("splash-logo.png")));
        QVERIFY(pixelsOf(logo, 0x000000) > kWindow.width() * kWindow.height() / 2);
        QVERIFY(pixelsOf(logo, 0x000000) < kWindow.width() * kWindow.height());
        QVERIFY2(app.waitForLine("hand-over to CinematicAuthScreen", 20000), qPrintable(app.log().join('\n')));
        QVERIFY(app.waitForLine("start-up finished after", 5000));
        // The sign-in screen's intro loop fills the window where the splash was
        // black; its first frames come after the 600 ms fade-in, and on a busy
        // machine the decoder shares the cores with every other test.
        QDeadlineTimer deadline(20000);
        do {
            QTest::qWait(200);
            image = grabWindow();
        } while (pixelsOf(image, 0x000000) >= kWindow.width() * kWindow.height() / 2 && !deadline.hasExpired());
        QVERIFY2(pixelsOf(image, 0x000000) < kWindow.width() * kWindow.height() / 2, "no intro frame on the sign-in screen");
    } else {
        QDeadlineTimer deadline(20000);
        do {
            QTest::qWait(200);
            image = grabWindow();
        } while (pixelsOf(image, kCard) < kCardPixels && !deadline.hasExpired());
        QVERIFY2(pixelsOf(image, kCard) >= kCardPixels, "no card appeared");
        QTest::qWait(400); // icons and texts of the card settle
        image = grabWindow();
        QVERIFY(!app.log().join('\n').contains("hand-over"));
    }
    QVERIFY(image.save(m_grabs.filePath(grab + ".png")));
    QVERIFY2(!app.log().join('\n').contains("Uncaught"), qPrintable(app.log().join('\n')));

    const bool asked = std::any_of(fake.requests().cbegin(), fake.requests().cend(),
                                   [](const auto &request) { return request.path.endsWith("/config"); });
    QCOMPARE(asked, service != Service::down);
}

LV_TEST_MAIN(argc, argv)
{
    // The grabs see the real window on a display of their own.
    XServer x;
    if (!x.start(kScreen)) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    qputenv("DISPLAY", x.display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    AppGuiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_gui.moc"
