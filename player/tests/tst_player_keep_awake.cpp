/*
 * Checks that DisplayKeepAwake inhibits the desktop's screen saver while active and gives the
 * cookie back afterwards. The main function starts a private D-Bus daemon and hands its address to
 * Qt through the environment. initTestCase then registers a fake screen saver on that bus, and the
 * tests poll its call log and its set of held cookies.
 */
#include "display_keep_awake.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>

using namespace lv;

namespace {

// The desktop's screen saver as the keep-awake sees it on the session bus.
class FakeScreenSaver : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")

public:
    QStringList calls;
    QSet<uint> held;

public Q_SLOTS:
    uint Inhibit(const QString &application, const QString &reason)
    {
        calls << QStringLiteral("Inhibit %1: %2").arg(application, reason);
        // The first cookie is 41. The counter runs on across tests, since init() clears only the
        // log and the held set.
        held.insert(++m_next);
        return m_next;
    }
    void UnInhibit(uint cookie)
    {
        calls << QStringLiteral("UnInhibit %1").arg(cookie);
        held.remove(cookie);
    }

private:
    uint m_next = 40;
};

} // namespace

class TestKeepAwake : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void inhibitsWhileActive();
    void quickToggleLeavesNothingHeld();
    void destructionReleases();

private:
    FakeScreenSaver m_saver;
};

void TestKeepAwake::initTestCase()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QVERIFY2(bus.isConnected(), "no session bus");
    QVERIFY(bus.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QVERIFY(bus.registerObject(QStringLiteral("/org/freedesktop/ScreenSaver"), &m_saver, QDBusConnection::ExportAllSlots));
    QCoreApplication::setApplicationName(QStringLiteral("Lumivor"));
}

void TestKeepAwake::init()
{
    m_saver.calls.clear();
    m_saver.held.clear();
}

void TestKeepAwake::inhibitsWhileActive()
{
    DisplayKeepAwake keepAwake;
    keepAwake.setActive(true);
    keepAwake.setActive(true); // once
    QTRY_COMPARE(m_saver.held.size(), 1);
    QCOMPARE(m_saver.calls, QStringList{QStringLiteral("Inhibit Lumivor: Playing video")});
    const uint cookie = *m_saver.held.cbegin();
    keepAwake.setActive(false);
    QTRY_VERIFY(m_saver.held.isEmpty());
    QCOMPARE(m_saver.calls.last(), QStringLiteral("UnInhibit %1").arg(cookie));
}

// Off again before the screen saver answered: the late cookie is given back.
void TestKeepAwake::quickToggleLeavesNothingHeld()
{
    DisplayKeepAwake keepAwake;
    keepAwake.setActive(true);
    keepAwake.setActive(false);
    keepAwake.setActive(true);
    // The first cookie here is 41 when this test runs alone and 42 after inhibitsWhileActive,
    // which uses one up. Its return is awaited first, because held can already have size 1 after
    // the first Inhibit.
    QTRY_COMPARE(m_saver.calls.count(QStringLiteral("UnInhibit 41")) + m_saver.calls.count(QStringLiteral("UnInhibit 42")), 1);
    QTRY_COMPARE(m_saver.held.size(), 1);
    keepAwake.setActive(false);
    QTRY_VERIFY(m_saver.held.isEmpty());
}

void TestKeepAwake::destructionReleases()
{
    {
        DisplayKeepAwake keepAwake;
        keepAwake.setActive(true);
        QTRY_COMPARE(m_saver.held.size(), 1);
    }
    QTRY_VERIFY(m_saver.held.isEmpty());
}

LV_TEST_MAIN(argc, argv)
{
    // A private session bus, so that the fake screen saver can own its name.
    QProcess bus;
    // With --nofork the daemon stays this child process, so terminate() reaches it; the address
    // goes to standard output, where readLine() picks it up.
    bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                               QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted(5000) || !bus.waitForReadyRead(5000)) {
        std::fprintf(stderr, "dbus-daemon could not be started\n");
        return 1;
    }
    // Has to be set before the first use of sessionBus(), which connects with the address it finds
    // then.
    qputenv("DBUS_SESSION_BUS_ADDRESS", bus.readLine().trimmed());
    int result = 0;
    {
        // Scoped so that the test and the application are gone before the daemon is stopped.
        QCoreApplication app(argc, argv);
        TestKeepAwake test;
        result = QTest::qExec(&test, argc, argv);
    }
    bus.terminate();
    bus.waitForFinished(3000);
    return result;
}

#include "tst_player_keep_awake.moc"
