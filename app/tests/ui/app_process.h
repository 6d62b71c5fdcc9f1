#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QStringList>
#include <QTcpServer>
#include <QUrl>

#include <cstdio>
#include <optional>

namespace lv::test {

// A loopback port nothing listens on at this moment: for an app whose service is down.
inline quint16 unusedPort()
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : quint16(0);
}

// The app's environment for one run: a home of its own (no stored session or
// settings from another run), the test service's trust anchor and port (its
// built-in loopback bases move there, so several runs go side by side), and
// the start-up milestones in its log.
inline QProcessEnvironment appEnvironment(const QString &home, const QString &trustAnchor, quint16 servicePort)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("LV_TRUST_ANCHOR"), trustAnchor);
    env.insert(QStringLiteral("LV_LOCAL_SERVICE_PORT"), QString::number(servicePort));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lv.startup.debug=true"));
    return env;
}

// A private X server (Xvfb) for the real application and its grabs. It has no
// window manager (the app's window fills the screen itself), and its keys do
// not repeat: on a loaded machine a sent key's release can come late enough
// for the server to repeat the key, and an arrow would move twice.
class XServer
{
public:
    ~XServer()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(3000);
        }
    }

    // Starts one on a free display number; false when Xvfb is missing.
    bool start(QSize size = {1280, 800})
    {
        const QString screen = QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height());
        m_process.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                 QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                                 QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                                                 QStringLiteral("-ardelay"), QStringLiteral("60000")});
        if (!m_process.waitForStarted(5000))
            return false;
        // The display number arrives on the named descriptor once it is ready.
        QDeadlineTimer deadline(10000);
        QByteArray out;
        while (!out.contains('\n') && !deadline.hasExpired() && m_process.waitForReadyRead(int(deadline.remainingTime())))
            out += m_process.readAllStandardOutput();
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok)
            return false;
        m_display = QStringLiteral(":%1").arg(number);
        return true;
    }

    QString display() const { return m_display; }

    // Starts one and makes it this process's display, as a test or benchmark
    // main does before its QGuiApplication; says so on stderr when it cannot.
    bool startAsDisplay(QSize size)
    {
        if (!start(size)) {
            std::fprintf(stderr, "Xvfb could not be started\n");
            return false;
        }
        qputenv("DISPLAY", m_display.toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }

private:
    QProcess m_process;
    QString m_display;
};

// One run of a program whose debug log is read line by line, each line with
// the time it arrived since the start.
class WatchedProcess
{
public:
    struct Line
    {
        qint64 ms;
        QString text;
    };

    ~WatchedProcess() { stop(); }

    void start(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
    {
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_clock.start();
        m_process.start(program, arguments);
    }

    // Waits, serving the event loop, until a line containing `text` arrived.
    std::optional<Line> waitForLine(const QString &text, int timeoutMs)
    {
        QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            read();
            for (const Line &line : std::as_const(m_lines))
                if (line.text.contains(text))
                    return line;
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return std::nullopt;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            m_process.waitForReadyRead(20);
        }
    }

    // The resident memory of the process now, in KiB (0 when unknown).
    qint64 residentKiB() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(m_process.processId()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmRSS:"))
                return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        return 0;
    }

    QList<Line> lines()
    {
        read();
        return m_lines;
    }

    qint64 processId() const { return m_process.processId(); }

    QStringList log()
    {
        read();
        QStringList texts;
        for (const Line &line : std::as_const(m_lines))
            texts << line.text;
        return texts;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }

private:
    void read()
    {
        m_pending += m_process.readAll();
        for (qsizetype end = m_pending.indexOf('\n'); end >= 0; end = m_pending.indexOf('\n')) {
            m_lines.append({m_clock.elapsed(), QString::fromUtf8(m_pending.left(end))});
            m_pending.remove(0, end + 1);
        }
    }

    QProcess m_process;
    QElapsedTimer m_clock;
    QByteArray m_pending;
    QList<Line> m_lines;
};

} // namespace lv::test
