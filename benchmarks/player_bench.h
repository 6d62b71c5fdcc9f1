#pragma once

// What the player benchmarks share: the private X server and the application
// drawing on it, and mpv's command line timed to its first frame on the same
// display, both with Mesa's software OpenGL.

#include "bench_stats.h"
#include "process_probe.h"
#include "ui/opengl_display.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <clocale>
#include <cstdio>
#include <optional>

namespace lv::bench {

// The application on a private X server drawn on with OpenGL, with the numeric
// locale libmpv needs.
class PlayerDisplay
{
public:
    PlayerDisplay(int &argc, char **argv, QSize screen = {1920, 1080})
    {
        if (!m_x.start(screen)) {
            std::fprintf(stderr, "Xvfb could not be started\n");
            return;
        }
        test::drawOn(m_x);
        m_app.emplace(argc, argv);
        std::setlocale(LC_NUMERIC, "C");
    }

    bool ready() const { return m_app.has_value(); }
    QString display() const { return m_x.display(); }

private:
    test::XServer m_x;
    std::optional<QGuiApplication> m_app;
};

struct CliRun
{
    double startToFrameMs = -1;
    qint64 rssKiB = 0;
};

// mpv's command line showing `url` in a window of `size` on `display`, from its
// start to its log line "first video frame after restart shown".
inline CliRun mpvFirstFrame(const QString &url, const QString &caFile, const QString &display, QSize size,
                            int timeoutMs, bool measureMemory)
{
    CliRun run;
    QProcess mpv;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    mpv.setProcessEnvironment(env);
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList args{QStringLiteral("--no-config"), QStringLiteral("--ytdl=no"), QStringLiteral("--ao=null"),
                           QStringLiteral("--vo=gpu"), QStringLiteral("--gpu-context=x11egl"),
                           QStringLiteral("--hwdec=no"), QStringLiteral("--tls-verify=yes"),
                           // Like the engine: none of the command line's own scripts.
                           QStringLiteral("--no-osc"), QStringLiteral("--load-stats-overlay=no"),
                           QStringLiteral("--load-osd-console=no"), QStringLiteral("--load-auto-profiles=no"),
                           QStringLiteral("--tls-ca-file=") + caFile,
                           QStringLiteral("--geometry=%1x%2").arg(size.width()).arg(size.height()),
                           QStringLiteral("--msg-level=all=warn,cplayer=v"), QStringLiteral("--really-quiet=no"),
                           url};
    QElapsedTimer clock;
    clock.start();
    mpv.start(QStringLiteral("mpv"), args);
    if (!mpv.waitForStarted(5000))
        return run;
    QByteArray out;
    bool shown = false;
    {
        QEventLoop loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        QObject::connect(&mpv, &QProcess::readyRead, &loop, [&] {
            out += mpv.readAll();
            if (out.contains("first video frame after restart shown")) {
                shown = true;
                loop.quit();
            }
        });
        QObject::connect(&mpv, &QProcess::finished, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (shown) {
        run.startToFrameMs = double(clock.nsecsElapsed()) / 1e6;
        if (measureMemory) {
            QTest::qWait(2000);
            run.rssKiB = residentKiB(mpv.processId());
        }
    } else {
        std::fprintf(stderr, "mpv showed no frame:\n%s\n", out.constData());
    }
    mpv.terminate();
    if (!mpv.waitForFinished(3000)) {
        mpv.kill();
        mpv.waitForFinished(3000);
    }
    return run;
}

} // namespace lv::bench
