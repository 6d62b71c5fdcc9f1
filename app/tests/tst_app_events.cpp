#include "main/static_qml_modules.h"
#include "features/shell/shell_provider.h"
#include "services/app_action_handler.h"
#include "services/root_navigator.h"
#include "services/session_manager.h"
#include "utils/toast_utils.h"

#include "support/service_rig.h"

#include <QCoroTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QTemporaryDir>

#include <chrono>
#include <stdexcept>


using namespace lv;
using namespace lv::test;
using namespace std::chrono_literals;
using testservice::BaseMode;
using testservice::Reply;
using Step = SessionManager::Step;

namespace {

const char *const kStepNames[] = {"profile", "payment", "homeFeed", "watchlist", "notifications", "shell"};

// The application's root navigator view, and three screens that only carry
// the object names the reactions look at.
const char kRoot[] = R"(
import QtQuick
import Lumivor
RootStack {
    width: 400; height: 300
    fadeMs: -1
}
)";

} // namespace

class EventsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void maintenanceAndUpdate_data();
    void maintenanceAndUpdate();
    void sessionExpiry_data();
    void sessionExpiry();
    void expiryReportedByTheService();
    void secondListenDoesNotDoubleReactions();
    void nothingBeforeTheRootNavigator();
    void resetRunsEveryStep_data();
    void resetRunsEveryStep();
    void resetOutdatesTickets();
    void logout_data();
    void logout();
    void logoutBeforeStart();

private:
    QUrl writeScreen(const QString &name, const QString &objectName);
    void show(const QString &objectName);
    QString top() const;
    int fade() const { return RootNavigator::instance().stack()->property("fadeMs").toInt(); }
    void recordSteps(const QStringList &failing = {});

    QTemporaryDir m_dir;
    QQmlEngine m_engine;
    QObject *m_root = nullptr;
    QQuickItem m_toastHost;
    QHash<QString, QUrl> m_screens;
    QStringList m_log;
    std::unique_ptr<ServiceRig> m_rig;
};

QUrl EventsTest::writeScreen(const QString &name, const QString &objectName)
{
    QFile file(m_dir.filePath(name + ".qml"));
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    file.write(QString("import QtQuick\nItem { objectName: \"%1\" }\n").arg(objectName).toUtf8());
    return QUrl::fromLocalFile(file.fileName());
}

void EventsTest::initTestCase()
{
    m_screens["splashScreen"] = writeScreen("Splash", "splashScreen");
    m_screens["cinematicAuthScreen"] = writeScreen("SignIn", "cinematicAuthScreen");
    m_screens["mainShell"] = writeScreen("Shell", "mainShell");
    RootNavigator::setScreenUrl(RootNavigator::Screen::SplashScreen, m_screens["splashScreen"]);
    RootNavigator::setScreenUrl(RootNavigator::Screen::CinematicAuthScreen, m_screens["cinematicAuthScreen"]);
    RootNavigator::setScreenUrl(RootNavigator::Screen::MainShell, m_screens["mainShell"]);

    m_engine.addImportPath("qrc:/"); // as main() does
    QQmlComponent component(&m_engine);
    component.setData(kRoot, QUrl::fromLocalFile(m_dir.filePath("Root.qml")));
    m_root = component.create();
    QVERIFY2(m_root, qPrintable(component.errorString()));
    QVERIFY(RootNavigator::instance().isAttached());
    ToastUtils::instance().registerHost(&m_toastHost);

    // The events of a real client against the local service.
    sharedPki();
    m_rig = std::make_unique<ServiceRig>(QList<BaseMode>{BaseMode::Normal});
    AppActionHandler::listen(m_rig->events);
    QVERIFY(AppActionHandler::isListening());
}

void EventsTest::cleanupTestCase()
{
    delete m_root;
}

void EventsTest::init()
{
    SessionManager::restoreDefaults();
    SessionManager::setImageCacheClear([] { return std::optional<QString>(); });
    ToastUtils::instance().hide();
    ShellProvider::instance().resetToInitialState();
    m_log.clear();
    show("mainShell");
}

void EventsTest::show(const QString &objectName)
{
    static const QHash<QString, RootNavigator::Screen> screens{
        {"splashScreen", RootNavigator::Screen::SplashScreen},
        {"cinematicAuthScreen", RootNavigator::Screen::CinematicAuthScreen},
        {"mainShell", RootNavigator::Screen::MainShell}};
    QVERIFY(RootNavigator::instance().replaceAll(screens.value(objectName), 0));
    QCOMPARE(top(), objectName);
}

QString EventsTest::top() const
{
    const QObject *item = RootNavigator::instance().currentItem();
    return item ? item->objectName() : QString();
}

// Every holder step records its name; the failing ones throw afterwards.
void EventsTest::recordSteps(const QStringList &failing)
{
    for (int i = 0; i < SessionManager::kStepCount; ++i) {
        const QString name = kStepNames[i];
        SessionManager::registerStep(Step(i), [this, name, failing] {
            m_log << name;
            if (failing.contains(name))
                throw std::runtime_error("holder failed");
        });
    }
}

void EventsTest::maintenanceAndUpdate_data()
{
    QTest::addColumn<bool>("update");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("fadeMs");

    QTest::newRow("maintenance over the shell") << false << "mainShell" << "splashScreen" << 500;
    QTest::newRow("update over the sign-in screen") << true << "cinematicAuthScreen" << "splashScreen" << 500;
    QTest::newRow("maintenance while the splash shows") << false << "splashScreen" << "splashScreen" << 0;
    QTest::newRow("update while the splash shows") << true << "splashScreen" << "splashScreen" << 0;
}

void EventsTest::maintenanceAndUpdate()
{
    QFETCH(bool, update);
    QFETCH(QString, shown);
    QFETCH(QString, after);
    QFETCH(int, fadeMs);

    recordSteps();
    show(shown);
    ServerFailure failure;
    failure.code = "lv_api_maintenance";
    failure.message = "سرویس در حال تعمیر است";
    m_rig->events.emitEvent(update ? AppEvent::updateRequired(failure) : AppEvent::maintenance(failure));
    QCOMPARE(top(), after);
    QCOMPARE(fade(), fadeMs);
    QVERIFY(m_log.isEmpty()); // nobody's state is cleared
    QVERIFY(!ToastUtils::instance().isVisible());
}

void EventsTest::sessionExpiry_data()
{
    QTest::addColumn<QString>("message");
    QTest::newRow("with the service's message") << "نشست شما به پایان رسید";
    QTest::newRow("without a message") << "";
}

void EventsTest::sessionExpiry()
{
    QFETCH(QString, message);

    recordSteps();
    SessionManager::registerStep(Step::shell, [] { ShellProvider::instance().resetToInitialState(); });
    SessionManager::setImageCacheClear({}); // the real one
    ShellProvider &shell = ShellProvider::instance();
    shell.setTabIndex(3);
    shell.openContent(7);
    shell.toggleSidebar();

    ServerFailure failure;
    failure.message = message;
    m_rig->events.emitEvent(AppEvent::sessionExpired(failure));

    QCOMPARE(top(), QString("cinematicAuthScreen"));
    QCOMPARE(fade(), 600);
    QCOMPARE(m_log, (QStringList{"profile", "payment", "homeFeed", "watchlist", "notifications"}));
    QCOMPARE(shell.history().size(), 1);
    QCOMPARE(shell.currentTabIndex(), 0);
    QVERIFY(!shell.isSidebarExpanded());
    QCOMPARE(ToastUtils::instance().isVisible(), !message.isEmpty());
    if (!message.isEmpty()) {
        QCOMPARE(ToastUtils::instance().message(), message);
        QVERIFY(ToastUtils::instance().isError());
    }
}

void EventsTest::expiryReportedByTheService()
{
    recordSteps();
    m_rig->signIn();
    m_rig->service.route("GET", "/me/profile", [](const testservice::Call &) {
        return Reply::failure(401, "lv_auth_session_revoked", "از حساب خود خارج شده‌اید", "LOGIN");
    });
    const ApiRequest request = ApiRequest::get("/me/profile", {}, true);
    const auto result = await(m_rig->api->send<QJsonValue>(request, rawData()));
    QVERIFY(!result.isSuccess());

    QVERIFY(!m_rig->session.state().isSignedIn());
    QCOMPARE(top(), QString("cinematicAuthScreen"));
    QCOMPARE(ToastUtils::instance().message(), QString("از حساب خود خارج شده‌اید"));
    QCOMPARE(m_log.size(), SessionManager::kStepCount);
}

void EventsTest::secondListenDoesNotDoubleReactions()
{
    recordSteps();
    AppEvents other;
    AppActionHandler::listen(m_rig->events);
    AppActionHandler::listen(other);
    m_rig->events.emitEvent(AppEvent::sessionExpired({}));
    QCOMPARE(m_log.size(), SessionManager::kStepCount); // one reset, not two
    m_log.clear();
    other.emitEvent(AppEvent::sessionExpired({}));
    QVERIFY(m_log.isEmpty()); // the later bus was never subscribed
}

void EventsTest::nothingBeforeTheRootNavigator()
{
    recordSteps();
    RootNavigator &navigator = RootNavigator::instance();
    QQuickItem *stack = navigator.stack();
    navigator.detach(stack);

    ServerFailure failure;
    failure.message = "پیام";
    m_rig->events.emitEvent(AppEvent::sessionExpired(failure));
    m_rig->events.emitEvent(AppEvent::maintenance(failure));
    QVERIFY(m_log.isEmpty()); // the expiry's reset is skipped too
    QVERIFY(!ToastUtils::instance().isVisible());

    navigator.attach(stack);
    QCOMPARE(top(), QString("mainShell"));
}

void EventsTest::resetRunsEveryStep_data()
{
    QTest::addColumn<QStringList>("failing");
    QTest::addColumn<QString>("imageError");
    QTest::addColumn<QStringList>("ran");

    const QStringList all{"profile", "payment", "homeFeed", "watchlist", "notifications", "shell"};
    QTest::newRow("all succeed") << QStringList{} << "" << all;
    QTest::newRow("the first fails") << QStringList{"profile"} << "" << all;
    QTest::newRow("every other fails") << QStringList{"payment", "watchlist", "shell"} << "" << all;
    QTest::newRow("all fail") << all << "" << all;
    // Reported after the holders: the next user never sees this one's state.
    QTest::newRow("the image cache fails") << QStringList{} << "cache locked" << all;
    QTest::newRow("the image cache and a holder fail") << QStringList{"watchlist"} << "cache locked" << all;
}

void EventsTest::resetRunsEveryStep()
{
    QFETCH(QStringList, failing);
    QFETCH(QString, imageError);
    QFETCH(QStringList, ran);

    recordSteps(failing);
    SessionManager::setImageCacheClear([this, imageError]() -> std::optional<QString> {
        m_log << "images";
        if (!imageError.isEmpty())
            return imageError;
        return std::nullopt;
    });
    if (!imageError.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, qPrintable("Error clearing user state: " + imageError));
    SessionManager::clearUserState();
    QCOMPARE(m_log, QStringList{"images"} + ran);

    // A holder that was never created has no step, and nothing stops there.
    m_log.clear();
    SessionManager::registerStep(Step::payment, {});
    SessionManager::setImageCacheClear([] { return std::optional<QString>(); });
    SessionManager::clearUserState();
    QCOMPARE(m_log, (QStringList{"profile", "homeFeed", "watchlist", "notifications", "shell"}));
}

void EventsTest::resetOutdatesTickets()
{
    const UserGeneration::Ticket before = UserGeneration::ticket();
    QVERIFY(before.isCurrent());
    SessionManager::clearUserState();
    QVERIFY(!before.isCurrent()); // an answer for the previous user is dropped
    QVERIFY(UserGeneration::ticket().isCurrent());

    // The image cache failing still outdates what was under way.
    const UserGeneration::Ticket next = UserGeneration::ticket();
    SessionManager::setImageCacheClear([] { return std::optional<QString>("x"); });
    QTest::ignoreMessage(QtDebugMsg, "Error clearing user state: x");
    SessionManager::clearUserState();
    QVERIFY(!next.isCurrent());
}

void EventsTest::logout_data()
{
    QTest::addColumn<QString>("failAt"); // "", "read", "signOut"
    QTest::addColumn<bool>("dropContext");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<QString>("after");

    const QStringList steps{"profile", "payment", "homeFeed", "watchlist", "notifications", "shell"};
    QTest::newRow("signs out and shows the sign-in screen")
        << "" << false << QStringList{"read"} + steps + QStringList{"signOut"} << "cinematicAuthScreen";
    QTest::newRow("no sign-in holder: nothing runs") << "read" << false << QStringList{"read"} << "mainShell";
    QTest::newRow("refused sign-out keeps the screen")
        << "signOut" << false << QStringList{"read"} + steps + QStringList{"signOut"} << "mainShell";
    QTest::newRow("the asking view went away")
        << "" << true << QStringList{"read"} + steps + QStringList{"signOut"} << "mainShell";
}

void EventsTest::logout()
{
    QFETCH(QString, failAt);
    QFETCH(bool, dropContext);
    QFETCH(QStringList, log);
    QFETCH(QString, after);

    recordSteps();
    auto context = std::make_unique<QObject>();
    SessionManager::setAuthReader([this, failAt]() -> SessionManager::SignOut {
        m_log << "read";
        if (failAt == "read")
            throw std::runtime_error("no AuthProvider");
        return [this, failAt]() -> QCoro::Task<> {
            return [](QStringList *log, bool fail) -> QCoro::Task<> {
                co_await QCoro::sleepFor(20ms);
                *log << "signOut";
                if (fail)
                    throw std::runtime_error("sign-out refused");
            }(&m_log, failAt == "signOut");
        };
    });
    if (failAt == "read")
        QTest::ignoreMessage(QtDebugMsg, "Error during session logout: no AuthProvider");
    if (failAt == "signOut")
        QTest::ignoreMessage(QtDebugMsg, "Error during session logout: sign-out refused");

    auto task = SessionManager::runLogout(context.get(), true);
    if (dropContext)
        context.reset();
    QCoro::waitFor(std::move(task));
    QCOMPARE(m_log, log);
    QCOMPARE(top(), after);
    if (after == "cinematicAuthScreen")
        QCOMPARE(fade(), 500);
}

void EventsTest::logoutBeforeStart()
{
    // The built-in reader asks the core for the auth repository: not started here.
    recordSteps();
    QTest::ignoreMessage(QtDebugMsg, "Error during session logout: Lv.start() has not completed");
    QCoro::waitFor(SessionManager::runLogout({}, false));
    QVERIFY(m_log.isEmpty());
    QCOMPARE(top(), QString("mainShell"));
}

QTEST_MAIN(EventsTest)
#include "tst_app_events.moc"
