/*
 * Gives tests a real Secret Service to talk to without touching the user's own keyring. start()
 * checks that the needed programs exist, brings up a bus, points this process at it, launches the
 * keyring there and polls until the service name is taken. Any step that fails returns its reason
 * at once, and the destructor cleans up whatever had been started by then. The bus address lives
 * in the process environment, so it affects everything the test process launches meanwhile. Call
 * start() once per object, since a second call would overwrite the saved address.
 */
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace lv::test {

// A private gnome-keyring on a private session bus, with a throwaway login
// keyring in a temporary home. Both stopped when the fixture goes.
class KeyringDaemon
{
public:
    ~KeyringDaemon()
    {
        // The keyring goes before the bus it is connected to.
        stop(m_process);
        stop(m_bus);
        if (m_busSet) {
            // A null array means the variable was not set before, which differs from set but
            // empty, so it is removed rather than set to "".
            if (m_previousBus.isNull())
                qunsetenv("DBUS_SESSION_BUS_ADDRESS");
            else
                qputenv("DBUS_SESSION_BUS_ADDRESS", m_previousBus);
        }
    }

    // Empty when the Secret Service is up; otherwise why not.
    QString start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty())
            return QStringLiteral("gnome-keyring-daemon is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty())
            return QStringLiteral("dbus-send is not installed");
        if (!m_home.isValid())
            return QStringLiteral("no temporary folder");
        if (const QString reason = startBus(); !reason.isEmpty())
            return reason;
        // Without this check, a name owned by another process would make the polling below succeed
        // for the wrong service.
        if (secretServiceOwned())
            return QStringLiteral("a Secret Service already runs on the private session bus");

        QDir(m_home.path()).mkpath(QStringLiteral("run"));
        // The runtime directory has to be accessible to its owner alone (mode 0700), as the XDG
        // rules demand.
        QFile::setPermissions(m_home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Copied after startBus(), so the daemon inherits the private bus address along with the
        // redirected directories.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        m_process.setProcessEnvironment(env);
        // --foreground keeps the daemon as our direct child, so its state can be watched and
        // stop() reaches it. --unlock makes it read the password from standard input.
        m_process.start(daemon, {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"),
                                 QStringLiteral("--unlock")});
        if (!m_process.waitForStarted(5000))
            return QStringLiteral("gnome-keyring-daemon did not start: ") + m_process.errorString();
        // An empty password creates no login keyring (it would need a
        // prompt, and there is no display): use a throwaway one.
        m_process.write("lv-test-keyring");
        // End of input tells the daemon that the password is complete.
        m_process.closeWriteChannel();

        QDeadlineTimer deadline(10'000);
        while (!deadline.hasExpired()) {
            // Checked first in each round, so a daemon that dies early is reported with its own
            // error text instead of after the full 10 s.
            if (m_process.state() == QProcess::NotRunning)
                return QStringLiteral("gnome-keyring-daemon exited: ")
                    + QString::fromUtf8(m_process.readAllStandardError()).trimmed();
            if (secretServiceOwned())
                return {};
            // Waits with the event loop running, unlike a plain sleep.
            QTest::qWait(100);
        }
        return QStringLiteral("gnome-keyring-daemon did not claim org.freedesktop.secrets within 10 s");
    }

private:
    // Asks politely first and kills after 5 s. The last wait collects a killed process and returns
    // at once if it had already ended; a process that never started is skipped.
    static void stop(QProcess &process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(5000);
        }
    }

    // A session bus of the fixture's own, made this process's (and so its
    // children's) session bus: on a shared bus a keyring started on demand by
    // an earlier test would hold the Secret Service name for good.
    QString startBus()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return QStringLiteral("dbus-daemon is not installed");
        // --nofork keeps the bus as our child, and --print-address=1 writes its address to
        // standard output, which is read below.
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                    QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(5000))
            return QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        QByteArray address;
        QDeadlineTimer deadline(10'000);
        // The address may arrive in pieces, so reading goes on until the newline. The loop also
        // ends when the 10 s run out or the bus exits, as waitForReadyRead() then returns false.
        while (!address.contains('\n') && !deadline.hasExpired() && m_bus.waitForReadyRead(int(deadline.remainingTime())))
            address += m_bus.readAllStandardOutput();
        address = address.trimmed();
        if (address.isEmpty())
            return QStringLiteral("dbus-daemon gave no address");
        m_previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        // Set only once the variable has been replaced, so the destructor leaves the environment
        // alone after an earlier failure.
        m_busSet = true;
        return {};
    }

    // Asks the bus itself whether the name has an owner, which doesn't start the service on demand
    // as a call to the name could. dbus-send finds the bus through this process's environment, so
    // startBus() must have run.
    static bool secretServiceOwned()
    {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                   QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                   QStringLiteral("string:org.freedesktop.secrets")});
        // A time-out or a failed dbus-send counts as "not owned", so the polling loop simply tries
        // again.
        return ask.waitForFinished(5000) && ask.exitCode() == 0
            && ask.readAllStandardOutput().contains("boolean true");
    }

    // Declared first and so destroyed last, after both process objects.
    QTemporaryDir m_home;
    QProcess m_bus;
    QByteArray m_previousBus;
    bool m_busSet = false;
    QProcess m_process;
};


} // namespace lv::test
