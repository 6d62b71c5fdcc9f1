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

// A private gnome-keyring on the test's session bus, with a throwaway login
// keyring in a temporary home. Stopped when the fixture goes.
class KeyringDaemon
{
public:
    ~KeyringDaemon()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Empty when the Secret Service is up; otherwise why not.
    QString start()
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return QStringLiteral("no session bus (DBUS_SESSION_BUS_ADDRESS unset); run under dbus-run-session");
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty())
            return QStringLiteral("gnome-keyring-daemon is not installed");
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-send")).isEmpty())
            return QStringLiteral("dbus-send is not installed");
        if (!m_home.isValid())
            return QStringLiteral("no temporary folder");
        if (secretServiceOwned())
            // Someone's real keyring: leave it alone.
            return QStringLiteral("a Secret Service already runs on this session bus; the test needs a private bus");

        QDir(m_home.path()).mkpath(QStringLiteral("run"));
        QFile::setPermissions(m_home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), m_home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
        m_process.setProcessEnvironment(env);
        m_process.start(daemon, {QStringLiteral("--foreground"), QStringLiteral("--components=secrets"),
                                 QStringLiteral("--unlock")});
        if (!m_process.waitForStarted(5000))
            return QStringLiteral("gnome-keyring-daemon did not start: ") + m_process.errorString();
        // An empty password creates no login keyring (it would need a
        // prompt, and there is no display): use a throwaway one.
        m_process.write("lv-test-keyring");
        m_process.closeWriteChannel();

        QDeadlineTimer deadline(10'000);
        while (!deadline.hasExpired()) {
            if (m_process.state() == QProcess::NotRunning)
                return QStringLiteral("gnome-keyring-daemon exited: ")
                    + QString::fromUtf8(m_process.readAllStandardError()).trimmed();
            if (secretServiceOwned())
                return {};
            QTest::qWait(100);
        }
        return QStringLiteral("gnome-keyring-daemon did not claim org.freedesktop.secrets within 10 s");
    }

private:
    static bool secretServiceOwned()
    {
        QProcess ask;
        ask.start(QStringLiteral("dbus-send"),
                  {QStringLiteral("--session"), QStringLiteral("--print-reply"), QStringLiteral("--dest=org.freedesktop.DBus"),
                   QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus.NameHasOwner"),
                   QStringLiteral("string:org.freedesktop.secrets")});
        return ask.waitForFinished(5000) && ask.exitCode() == 0
            && ask.readAllStandardOutput().contains("boolean true");
    }

    QTemporaryDir m_home;
    QProcess m_process;
};


} // namespace lv::test
