// The real application, signed out, under a private X server against the test
// service: the intro loop behind the hint, the password form, the device-limit
// dialog, the shell after the sign-in and this screen again after logout. Keys
// and clicks reach it through XTEST (xdotool); the grabs go to gui-grabs/signin.
#include "catalogue_images.h"
#include "settings_files.h"
#include "test_service.h"

#include "support/keyring_daemon.h"
#include "support/service_rig.h"
#include "ui/app_process.h"
#include "ui/app_service.h"

#include "auth_endpoints.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace lv;
using namespace lv::test;
namespace sample = testservice::sampleAuth;

namespace {

const QSize kScreen(1280, 800);
// With no window manager the window fills the screen itself.
const QSize kWindow = kScreen;
// The account pill of the collapsed sidebar (the shell at this window size):
// its centre from the window's right and bottom edges.
constexpr QPoint kAccountPillFromCorner(38, 120);
const QRect kWindowArea(QPoint(0, 0), kWindow);

QImage grabWindow()
{
    return QGuiApplication::primaryScreen()
        ->grabWindow(0, kWindowArea.x(), kWindowArea.y(), kWindowArea.width(), kWindowArea.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// The share of pixels that differ between two grabs of one area.
double differing(const QImage &a, const QImage &b, QRect area = {})
{
    if (area.isNull())
        area = a.rect();
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return double(count) / (area.width() * area.height());
}

// The share of pixels of an area within a few steps of one colour.
double shareOf(const QImage &image, QRect area, QRgb colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            count += std::abs(qRed(pixel) - qRed(colour)) <= 8 && std::abs(qGreen(pixel) - qGreen(colour)) <= 8
                && std::abs(qBlue(pixel) - qBlue(colour)) <= 8;
        }
    return double(count) / (area.width() * area.height());
}

// The logout pill's fill (the theme's danger colour).
constexpr QRgb kDanger = 0xE53935;

double blackShare(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += (image.pixel(x, y) & 0xFFFFFF) == 0;
    return double(count) / (image.width() * image.height());
}

bool xdotool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    return tool.waitForFinished(5000) && tool.exitCode() == 0;
}

bool keys(const QString &keys)
{
    return xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")}
                   + keys.split(QLatin1Char(' ')));
}

bool type(const QString &text)
{
    return xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), text});
}

bool hover(QPoint inWindow)
{
    const QPoint at = kWindowArea.topLeft() + inWindow;
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

} // namespace

class SignInGuiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void signInAndOut();

private:
    void save(const QImage &image, const QString &name) { QVERIFY(image.save(m_grabs.filePath(name + ".png"))); }

    QDir m_grabs;
};

void SignInGuiTest::initTestCase()
{
    m_grabs = QDir(QDir::currentPath() + "/gui-grabs/signin");
    QVERIFY(m_grabs.mkpath("."));
    sharedPki();
}

void SignInGuiTest::signInAndOut()
{
    QString error;
    const auto key = testservice::readSigningKey(QStringLiteral(LV_ENV_FILE), &error);
    const auto seed = testservice::readSeedFile(testservice::defaultSeedFile(), &error);
    QVERIFY2(key && seed, qPrintable(error));
    // The shell's home rows show the catalogue's images, served here.
    testservice::CatalogueImages images(sharedPki());
    QVERIFY(images.isListening());
    testservice::TestService fake(sharedPki(), {*key, *seed});
    const int base = openAppBase(fake);
    QVERIFY2(base >= 0, "the test service could not listen");

    // An unlocked keyring for the tokens: the session bus would otherwise start
    // one that asks for a password on a display it cannot open.
    KeyringDaemon keyring;
    if (const QString reason = keyring.start(); !reason.isEmpty())
        QSKIP(qPrintable(reason));

    QTemporaryDir home;
    WatchedProcess app;
    QProcessEnvironment env = appEnvironment(home.path(), sharedPki().caPemPath(), portOf(fake, base));
    // Its journey log tells where the focus and the screens are.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lv.startup.debug=true;lv.journey.debug=true"));
    app.start(QStringLiteral(LV_APP_BINARY), {}, env);
    QVERIFY2(app.waitForLine("hand-over to CinematicAuthScreen", 30000), qPrintable(app.log().join('\n')));
    QVERIFY2(app.waitForLine("window fitted to the screen", 10000), "the window did not fill the screen");

    // Idle: the loop plays behind the hint, once the splash's black has gone
    // (its first frames may take a moment after the fade-in).
    QDeadlineTimer shown(10000);
    while (blackShare(grabWindow()) > 0.5 && !shown.hasExpired())
        QTest::qWait(200);
    QTest::qWait(1200); // past the fade-in and the hint's rise
    const QImage idle1 = grabWindow();
    QTest::qWait(1500);
    const QImage idle2 = grabWindow();
    save(idle1, "idle-1");
    save(idle2, "idle-2");
    QVERIFY2(differing(idle1, idle2) > 0.2, "the intro video does not move");

    // A key slides the panel in over the right side.
    QVERIFY(hover({kWindow.width() / 2, kWindow.height() / 2}));
    QVERIFY(keys("a"));
    QTest::qWait(1200);
    const QImage form = grabWindow();
    save(form, "password-form");
    const QRect panelArea(kWindow.width() - 64 - 380 + 20, kWindow.height() / 2 - 100, 340, 200);
    QVERIFY(differing(idle2, form, panelArea) > 0.5);

    // Reza is at his device limit: the dialog lists his sessions. Keys go on
    // once the app's focus has arrived (its journey log): a loaded machine
    // answers late.
    QVERIFY(keys("Tab"));
    QVERIFY2(app.waitForLine("name=loginIdentifierInput", 10000), "the identifier field never took the focus");
    QVERIFY(type("reza"));
    QVERIFY(keys("Tab"));
    QVERIFY2(app.waitForLine("name=loginPasswordInput", 10000), "the password field never took the focus");
    QVERIFY(type(sample::rezaPassword()));
    QVERIFY(keys("Return"));
    QVERIFY2(app.waitForLine("name=endSessionButton control=1 text=\"\" path=deviceLimitPanel/glassPanel/"
                             "deviceLimitSessions/sessionRow0", 15000),
             "the device-limit dialog's first row never took the focus");
    QTest::qWait(600); // past the dialog's fade-in
    save(grabWindow(), "device-limit");

    // Enter on the focused first row signs that laptop out and signs in.
    QVERIFY(keys("Return"));
    QVERIFY2(app.waitForLine("screen MainShell", 15000), "no shell after the sign-in");
    QJsonObject login;
    for (const auto &request : fake.requests())
        if (request.path.endsWith("/auth/login"))
            login = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(login.value("replace_session_id").toInteger(), sample::rezaSessionIds[0]);

    // The pointer over the account pill raises the red logout pill above it;
    // the pointer can move up onto it, and a click signs out. The sign-in
    // screen fades out over the shell and holds the pointer until it has gone,
    // so the pointer comes again until the pill shows.
    const QPoint accountPill = QPoint(kWindow.width(), kWindow.height()) - kAccountPillFromCorner;
    const QRect logoutArea(accountPill.x() - 16, accountPill.y() - 52 - 16, 32, 32);
    QImage shell;
    QImage revealed;
    bool raised = false;
    for (int attempt = 0; attempt < 6 && !raised; ++attempt) {
        QVERIFY(hover({kWindow.width() / 2, kWindow.height() / 2}));
        shell = grabWindow();
        QVERIFY(hover(accountPill));
        raised = QTest::qWaitFor([&] {
            revealed = grabWindow();
            return shareOf(revealed, logoutArea, kDanger) > 0.4;
        }, 3000);
    }
    save(shell, "shell");
    save(revealed, "logout-revealed");
    QVERIFY2(raised, "no logout pill above the account pill");
    QVERIFY(differing(form, revealed) > 0.5);
    QVERIFY(hover(accountPill - QPoint(0, 26)));
    QVERIFY(hover(accountPill - QPoint(0, 52)));
    // Clicked once it stands still, raised (two grabs in a row alike there).
    QImage before = grabWindow();
    QVERIFY2(QTest::qWaitFor([&] {
                 QTest::qWait(150);
                 const QImage next = grabWindow();
                 const bool still = shareOf(next, logoutArea, kDanger) > 0.4 && differing(before, next, logoutArea) < 0.02;
                 before = next;
                 return still;
             }, 5000),
             "the logout pill did not stay raised under the pointer");
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    QVERIFY2(QTest::qWaitFor([&fake] {
                 return std::any_of(fake.requests().cbegin(), fake.requests().cend(),
                                    [](const auto &request) { return request.path.endsWith("/auth/logout"); });
             }, 15000),
             qPrintable("no logout after the click on the logout pill\n" + app.log().join('\n')));
    // Back to the sign-in screen, the loop playing again behind the hint.
    QImage out1;
    const bool back = QTest::qWaitFor([&] {
        out1 = grabWindow();
        return differing(revealed, out1) > 0.5;
    }, 8000);
    save(out1, "signed-out");
    QVERIFY2(back, "the sign-in screen is not back after logout");
    QImage out2;
    const bool moving = QTest::qWaitFor([&] {
        QTest::qWait(500);
        out2 = grabWindow();
        return differing(out1, out2) > 0.2;
    }, 8000);
    QVERIFY2(moving, "the intro video does not move after logout");
    QVERIFY(keys("a"));
    QImage formAgain;
    const bool opened = QTest::qWaitFor([&] {
        formAgain = grabWindow();
        return differing(out2, formAgain, panelArea) > 0.5;
    }, 6000);
    save(formAgain, "password-form-again");
    QVERIFY2(opened, "a key does not open the form again");

    QVERIFY2(!app.log().join('\n').contains("Uncaught"), qPrintable(app.log().join('\n')));
}

LV_TEST_MAIN(argc, argv)
{
    XServer x;
    if (!x.start(kScreen)) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    qputenv("DISPLAY", x.display().toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    SignInGuiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_account_signin_gui.moc"
