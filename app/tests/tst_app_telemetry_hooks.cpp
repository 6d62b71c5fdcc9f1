/*
 * Checks that the application-wide hooks turn view errors, uncaught task errors, the first startup
 * and window visibility into telemetry events. One Telemetry object, one window and one chain of
 * message handlers are set up in initTestCase and serve all the tests. The event queue is
 * therefore shared, and most checks compare a count taken beforehand with the count afterwards.
 * The log captured by debugLog is cleared before each test or data row.
 */
#include "telemetry/app_telemetry.h"
#include "telemetry/telemetry.h"
#include "support/fire_and_forget.h"

#include "support/service_rig.h"

#include <QCoroTimer>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;

namespace {

// The debug-log handler that main() installs before the hooks; it keeps what
// it is given and passes it on to the test framework's handler.
QStringList logged;
// Null until initTestCase stores the handler that was active before debugLog, hence the check
// before the call.
QtMessageHandler testHandler = nullptr;

void debugLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    logged << message;
    if (testHandler)
        testHandler(type, context, message);
}

// Copies the queued events of one type in queue order, so last() on the result is the newest of
// that type.
QList<QJsonObject> eventsOf(const Telemetry &telemetry, const QString &type)
{
    QList<QJsonObject> events;
    for (const OrderedJsonObject &event : telemetry.queue()) {
        const QJsonObject json = OrderedJson(event).toQJson().toObject();
        if (json.value("type").toString() == type)
            events << json;
    }
    return events;
}

} // namespace

class TelemetryHooksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Installs the hooks once for the whole run; a failed check here keeps the tests from running.
    void initTestCase();
    void init() { logged.clear(); }
    void viewErrors_data();
    void viewErrors();
    void otherMessagesOnlyReachTheLog();
    void uncaughtErrorsAreHandled();
    void startupReportedOnce();
    void hideAndShow();

private:
    // Members are destroyed in reverse order, so the telemetry goes before the rig whose api,
    // device, preferences and clock it was started with. Keep the rig declared first.
    std::unique_ptr<ServiceRig> m_rig;
    std::unique_ptr<Telemetry> m_telemetry;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickView> m_window;
};

void TelemetryHooksTest::initTestCase()
{
    m_rig = std::make_unique<ServiceRig>(QList<BaseMode>{BaseMode::Normal});
    m_telemetry = await(Telemetry::start(*m_rig->api, m_rig->device, m_rig->preferences, m_rig->clock));
    QVERIFY(m_telemetry);

    m_window = std::make_unique<QQuickView>();
    m_window->resize(200, 120);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

    // Must come before install(): qInstallMessageHandler replaces the current handler, so calling
    // it afterwards would push aside one set by the hooks.
    testHandler = qInstallMessageHandler(debugLog);
    AppTelemetry::install(*m_telemetry);
    AppTelemetry::watchWindow(m_window.get());
}

void TelemetryHooksTest::viewErrors_data()
{
    QTest::addColumn<QString>("qml");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("fatal");

    QTest::newRow("binding error") << "Item { property int x1: missingThing.width }" << "ReferenceError" << true;
    // The root item has no parent, so "parent" is null and reading a member of it throws a
    // TypeError. Errors in bindings do not stop the object from being created.
    QTest::newRow("type error") << "Item { property int x1: parent.nothing.width }" << "TypeError" << true;
    QTest::newRow("failed image load is silent")
        << "Image { source: \"file:///no/such/image-for-telemetry.png\" }" << "QmlError" << false;
}

void TelemetryHooksTest::viewErrors()
{
    QFETCH(QString, qml);
    QFETCH(QString, type);
    QFETCH(bool, fatal);

    const qsizetype before = eventsOf(*m_telemetry, "error").size();
    QQmlComponent component(&m_engine);
    component.setData(("import QtQuick\n" + qml).toUtf8(), QUrl(QString("file:///telemetry/%1.qml").arg(QTest::currentDataTag()).replace(' ', '_')));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));

    QTRY_COMPARE(eventsOf(*m_telemetry, "error").size(), before + 1);
    const QJsonObject event = eventsOf(*m_telemetry, "error").last();
    QCOMPARE(event.value("error_type").toString(), type);
    QCOMPARE(event.value("fatal").toBool(), fatal);
    QVERIFY(event.value("stack").toString().startsWith("file:///telemetry/"));
    // Still written to the debug log.
    QCOMPARE(logged.size(), 1);
    QVERIFY(logged.first().contains("/telemetry/"));
}

void TelemetryHooksTest::otherMessagesOnlyReachTheLog()
{
    // Counts the whole queue, not just errors, so an event of any type raised by the two warnings
    // would fail the test.
    const qsizetype before = m_telemetry->queue().size();
    qWarning("a plain warning of C++ code");
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick\nItem { Component.onCompleted: console.warn(\"from a view\") }",
                      QUrl("file:///telemetry/console.qml"));
    std::unique_ptr<QObject> object(component.create());
    QVERIFY(object);
    QCOMPARE(logged, (QStringList{"a plain warning of C++ code", "from a view"}));
    // Leaves time for an event that is queued late; comparing at once could pass too early.
    QTest::qWait(20);
    QCOMPARE(m_telemetry->queue().size(), before);
}

void TelemetryHooksTest::uncaughtErrorsAreHandled()
{
    // A task nobody awaits throws after its first suspension.
    const int before = eventsOf(*m_telemetry, "error").size();
    fireAndForget(
        []() -> QCoro::Task<> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            throw std::runtime_error("nobody awaited this");
        }(),
        "Background work");
    QTRY_COMPARE(eventsOf(*m_telemetry, "error").size(), before + 1);
    const QJsonObject error = eventsOf(*m_telemetry, "error").last();
    QCOMPARE(error.value("message").toString(), QString("nobody awaited this"));
    QCOMPARE(error.value("error_type").toString(), QString("std::runtime_error"));
    QCOMPARE(error.value("fatal").toBool(), false);
    QVERIFY(logged.isEmpty()); // handled: not written to the debug log
}

// Three calls to startupFinished() may yield only one event. The 5 ms wait after markLaunch()
// gives the reported time a lower bound to be checked against.
void TelemetryHooksTest::startupReportedOnce()
{
    AppTelemetry::markLaunch();
    QTest::qWait(5);
    AppTelemetry::startupFinished();
    AppTelemetry::startupFinished();
    m_window->contentItem()->update();
    QTRY_COMPARE(eventsOf(*m_telemetry, "startup").size(), 1);
    QVERIFY(eventsOf(*m_telemetry, "startup").first().value("ms").toInt() >= 5);

    // Later frames and a restarted splash report nothing more.
    m_window->contentItem()->update();
    AppTelemetry::startupFinished();
    QTest::qWait(50);
    QCOMPARE(eventsOf(*m_telemetry, "startup").size(), 1);
}

// Time away is simulated with the rig's clock, so no real minutes pass. Counts are relative
// because sessions may already be queued.
void TelemetryHooksTest::hideAndShow()
{
    const qsizetype sessions = eventsOf(*m_telemetry, "session").size();

    // Hidden briefly: the same session goes on.
    m_window->hide();
    m_rig->clock.advanceMs(60 * 1000);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(eventsOf(*m_telemetry, "session").size(), sessions);

    // Hidden for half an hour: a new session starts when shown again.
    m_window->hide();
    // Moves the clock by exactly the limit, so a gap equal to it must already start a new session.
    m_rig->clock.advanceMs(Telemetry::kNewSessionAfterMs);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(eventsOf(*m_telemetry, "session").size(), sessions + 1);
}

QTEST_MAIN(TelemetryHooksTest)
#include "tst_app_telemetry_hooks.moc"
