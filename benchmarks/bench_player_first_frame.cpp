// The video item against the mpv command-line player, in one run, under one
// private X server, both on Mesa's software OpenGL:
// - open to first frame: the item's open() to its first picture drawn,
//   against mpv's own log times from opening the same URL to its first frame
//   shown (the clip over HTTPS from the local test service);
// - playing: CPU per minute and resident memory of a clean process holding
//   only the item in a window and playing a local file (bench_play_item: no
//   test service, no earlier media), against mpv playing the same file in a
//   window of the same size with the same demuxer read-ahead.
// "--short": one round of each and a few seconds of playing, for CI;
// "--item-binary <path>": the item's process of another build.

#include "media_kit_engine.h"
#include "mpv_video_item.h"
#include "support/media_rig.h"

#include "player_bench.h"
#include "process_probe.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Measures two players under equal conditions and prints medians with a ratio against a target.
// First the item runs inside this process and mpv as a child, each timed from opening a URL to its
// first picture. Then both play a local file as child processes, and one shared routine samples
// CPU, memory and frame counts of whichever process it is given. That routine asks for frames
// through a small query interface, which hides whether the answer comes over a socket or a pipe.
// Failed runs travel as negative figures, and main ends on them before they can enter a median.
Q_IMPORT_QML_PLUGIN(Lumivor_PlayerPlugin)

using namespace lv::bench;

namespace {

// Used for the view, mpv's geometry and the helper's arguments alike. The long clip has the same
// size written as text in its ffmpeg arguments, so a change here does not reach it.
const QSize kSize(1280, 720);

// The engine's demuxer settings, given to mpv's command line alike.
const QStringList kReadAhead{QStringLiteral("--demuxer-max-bytes=157286400"),
                             QStringLiteral("--demuxer-max-back-bytes=52428800"),
                             QStringLiteral("--demuxer-readahead-secs=60")};

// What the engine sets besides, so that mpv's command line does no more than it.
const QStringList kLikeTheEngine{
    QStringLiteral("--no-config"), QStringLiteral("--ytdl=no"), QStringLiteral("--load-scripts=no"),
    QStringLiteral("--no-osc"), QStringLiteral("--load-stats-overlay=no"), QStringLiteral("--load-osd-console=no"),
    QStringLiteral("--load-auto-profiles=no"), QStringLiteral("--input-default-bindings=no"),
    QStringLiteral("--input-vo-keyboard=no"), QStringLiteral("--audio-display=no"), QStringLiteral("--hwdec=no"),
    QStringLiteral("--keep-open=yes"), QStringLiteral("--video-timing-offset=0"),
    QStringLiteral("--sid=no"), QStringLiteral("--sub-visibility=no"),
    QStringLiteral("--ao=null"), QStringLiteral("--vo=gpu"), QStringLiteral("--gpu-context=x11egl")};

// The environment for child processes: the inherited one, pointed at the given X display and at
// Mesa's software renderer.
QProcessEnvironment displayEnvironment(const QString &display)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    // An inherited platform choice such as offscreen would keep a Qt child from opening its window
    // on that display.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return env;
}

// Ends a process, asked politely first.
void stop(QProcess &process)
{
    // Lets callers use this on a process that never started or has already ended.
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // Five seconds to end by itself, then a kill and up to three more, so this blocks for about
    // eight seconds at worst.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(3000);
    }
}

// Serves the event loop until `done` holds or the time is up.
bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    // The condition is checked again and again between rounds of event handling, so process output
    // and state changes arrive while waiting. It returns true as soon as the condition holds,
    // which for several callers includes the process having died, so they check the output once
    // more afterwards.
    return QTest::qWaitFor(done, timeoutMs);
}

// --- Open to first frame -------------------------------------------------------

// The item's open() to its first picture drawn. A fresh engine and view per
// run; the window is up before the clock starts.
double itemOpenToFrame(const lv::test::MediaRig &rig)
{
    // Returns milliseconds, or -1 when the window is not exposed or no picture is drawn in time.
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(kSize);
    QQmlComponent component(view.engine());
    // The QML is compiled from this text; the URL only names it and serves as the base for
    // relative paths. The import needs the plugin linked in at the top.
    component.setData("import QtQuick\nimport Lumivor.Player\n"
                      "Item { MpvVideoItem { objectName: \"video\"; anchors.fill: parent } }",
                      QUrl(QStringLiteral("qrc:/bench/View.qml")));
    view.setContent(QUrl(), &component, component.create());
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return -1;
    // findChild looks below the object it is called on and not at the object itself, which is why
    // the video item sits inside a plain Item.
    auto *item = view.rootObject()->findChild<lv::MpvVideoItem *>(QStringLiteral("video"));
    lv::MediaKitEngine engine({QStringLiteral("libmpv"), QStringLiteral("null"), 15, rig.caFile()});
    // The spy must listen before open() is called: a picture drawn while open() is still being
    // awaited would otherwise go unseen.
    QSignalSpy firstFrame(item, &lv::MpvVideoItem::firstFrameDrawn);
    item->setEngine(&engine);
    // Started after the engine is attached, so creating and attaching it are not part of the
    // figure.
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(engine.open(rig.clip720.toString(), {}, {}, {}));
    // wait() only notices a new signal, so one that has already come is looked for first;
    // otherwise a fast first picture would cost the full 15 s and count as a failure.
    const bool drawn = !firstFrame.isEmpty() || firstFrame.wait(15000);
    const double ms = drawn ? double(clock.nsecsElapsed()) / 1e6 : -1;
    // The engine is disposed of and awaited while the item and view still exist. The time was
    // taken before, so the teardown is not in it.
    QCoro::waitFor(engine.dispose());
    return ms;
}

// Two figures from different clocks: the first from the stamps in mpv's log, the second from a
// timer in this process. -1 means not measured, and the second can be set while the first is still
// -1.
struct CliFrame
{
    double openToFrameMs = -1;  // mpv's log: the URL opened to the first frame shown
    double startToFrameMs = -1; // the process started to that line on its output
};

// mpv's log line times, "[   1.234][v][module] text", in ms.
std::optional<double> logTime(const QString &line)
{
    // For "[   1.234][v][cplayer] text" the capture is "1.234", which gives 1234 ms. A line
    // without a stamp at its start gives nothing.
    static const QRegularExpression stamp(QStringLiteral(R"(^\[\s*(\d+\.\d+)\])"));
    const QRegularExpressionMatch match = stamp.match(line);
    return match.hasMatch() ? std::optional(match.captured(1).toDouble() * 1000.0) : std::nullopt;
}

// Runs mpv once on the URL. The output on the pipe only tells when to stop; the compared figure is
// then read from the log file, so process start and the delay of polling the pipe stay out of it.
CliFrame cliOpenToFrame(const QString &url, const QString &caFile, const QString &display)
{
    CliFrame run;
    QTemporaryDir dir;
    const QString logFile = dir.filePath(QStringLiteral("mpv.log"));
    QProcess mpv;
    mpv.setProcessEnvironment(displayEnvironment(display));
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    // Messages are held to warnings except the player core's verbose ones, because the wait below
    // looks for one of those on the output.
    mpv.start(QStringLiteral("mpv"),
              kLikeTheEngine + kReadAhead
                  + QStringList{QStringLiteral("--tls-verify=yes"), QStringLiteral("--tls-ca-file=") + caFile,
                                QStringLiteral("--geometry=%1x%2").arg(kSize.width()).arg(kSize.height()),
                                QStringLiteral("--log-file=") + logFile, QStringLiteral("--msg-level=all=warn,cplayer=v"),
                                url});
    QByteArray out;
    // The wait also ends when mpv exits, which saves the rest of the 15 s on a failure. The text
    // is therefore checked again to tell a shown frame from an early exit.
    const bool shown = mpv.waitForStarted(5000) && waitFor([&] {
        out += mpv.readAll();
        return out.contains("first video frame after restart shown") || mpv.state() == QProcess::NotRunning;
    }, 15000) && out.contains("first video frame after restart shown");
    if (shown)
        run.startToFrameMs = double(clock.nsecsElapsed()) / 1e6;
    // mpv is ended before its log is opened, so the file is no longer being written while it is
    // read.
    stop(mpv);
    QFile log(logFile);
    if (!shown || !log.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "mpv showed no frame:\n%s\n", out.constData());
        return run;
    }
    // Only the first match of each line is kept, so later openings or restarts do not move the
    // figures.
    std::optional<double> opened, frame;
    for (const QByteArray &raw : log.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw);
        // Both parts are needed: the text right after the module tag, and this very URL, so that
        // messages about opening something else are passed over.
        if (!opened && line.contains(QLatin1String("] Opening ")) && line.contains(url))
            opened = logTime(line);
        if (!frame && line.contains(QLatin1String("first video frame after restart shown")))
            frame = logTime(line);
    }
    // With either stamp absent openToFrameMs stays -1, which main treats as a failed run.
    if (!opened || !frame) {
        std::fprintf(stderr, "mpv's log has no line opening %s or no first frame\n", qPrintable(url));
        return run;
    }
    // Both stamps come from the same log clock: opened at 120 ms and shown at 410 ms gives 290 ms.
    run.openToFrameMs = *frame - *opened;
    return run;
}

// --- Playing ----------------------------------------------------------------------

struct PlayRun
{
    // Also the mark of a failed run: it stays negative unless the measurement was completed, and
    // it is the one field main checks.
    double cpuMsPerMinute = -1;
    double residentMiB = 0;     // at the end of the window
    double peakResidentMiB = 0; // VmHWM
    double videoFrames = 0;     // video frames shown in the window (mpv's estimate)
    // Stays -1 for the command line, whose answers carry no such count.
    double windowFrames = -1;   // frames the window drew (the item's process only)
    // Frames dropped by the output and the decoder together, counted since the player started and
    // not just within the window.
    qint64 dropped = -1;
    QMap<QString, double> threadMsPerMinute;
    QList<std::pair<QString, double>> memory; // by kind, at the end
};

// The frames the process's player reports: asked over mpv's IPC socket for
// the command line, on the helper's input for the item.
class PlayerQuery
{
public:
    virtual ~PlayerQuery() = default;
    // An answer holds estimated-frame-number, frame-drop-count and decoder-frame-drop-count; the
    // item's also holds window-frames. Nothing is returned when the player did not answer.
    virtual std::optional<QJsonObject> ask() = 0;
};

// Speaks mpv's JSON protocol, one object per line, over the socket that mpv creates at the given
// path.
class CliQuery : public PlayerQuery
{
public:
    explicit CliQuery(QString socketPath) : m_path(std::move(socketPath)) {}

    bool connect()
    {
        // mpv creates the socket some time after it starts, so an attempt that fails is repeated
        // for up to 10 s.
        return waitFor([&] {
            m_socket.connectToServer(m_path);
            return m_socket.waitForConnected(100);
        }, 10000);
    }

    std::optional<QJsonObject> ask() override
    {
        // The three values are fetched in separate exchanges, so they are moments apart. If one
        // gets no answer the whole report is dropped.
        QJsonObject answer;
        for (const char *name : {"estimated-frame-number", "frame-drop-count", "decoder-frame-drop-count"}) {
            const auto value = property(name);
            if (!value)
                return std::nullopt;
            answer.insert(QLatin1String(name), *value);
        }
        return answer;
    }

private:
    // One request and its reply. Gives the value, -1 when mpv answers with an error, or nothing
    // when no reply arrives within 5 s or the connection fails.
    std::optional<qint64> property(const char *name)
    {
        const QByteArray request = QJsonDocument(QJsonObject{{"command", QJsonArray{QStringLiteral("get_property"), QLatin1String(name)}}})
                                       .toJson(QJsonDocument::Compact);
        // The newline ends the request; mpv does not act on a command before it.
        m_socket.write(request + '\n');
        m_socket.flush();
        // Skip event lines until the command's answer.
        QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            // A whole line may already be buffered from an earlier read. Waiting for new data in
            // that case could run into the deadline, so the buffer is checked first.
            if (!m_socket.canReadLine() && !m_socket.waitForReadyRead(int(deadline.remainingTime())))
                break;
            while (m_socket.canReadLine()) {
                const QJsonObject reply = QJsonDocument::fromJson(m_socket.readLine()).object();
                // Replies carry an "error" field even on success, while events have none. No
                // request id is sent, so the first reply is taken as the answer, and requests must
                // stay one at a time.
                if (reply.contains(QLatin1String("error")))
                    return reply.value(QLatin1String("error")).toString() == QLatin1String("success")
                        ? std::optional(reply.value(QLatin1String("data")).toInteger())
                        : std::optional<qint64>(-1);
            }
        }
        return std::nullopt;
    }

    QString m_path;
    QLocalSocket m_socket;
};

// Asks the helper process with a line on its standard input and reads the answer from its standard
// output. It keeps a reference, so the process object must outlive it.
class ItemQuery : public PlayerQuery
{
public:
    explicit ItemQuery(QProcess &helper) : m_helper(helper) {}

    std::optional<QJsonObject> ask() override
    {
        m_helper.write("report\n");
        static const QRegularExpression pattern(QStringLiteral(
            R"(frames (-?\d+) video-frames (-?\d+) dropped (-?\d+) decoder-dropped (-?\d+))"));
        QRegularExpressionMatch match;
        const bool answered = waitFor([&] {
            m_out += m_helper.readAllStandardOutput();
            // Output can arrive in pieces, so only text up to the last newline is considered.
            // "frames 50 video-fr" without a newline keeps the wait going until the rest has come.
            const qsizetype end = m_out.lastIndexOf('\n');
            if (end < 0)
                return false;
            const QList<QByteArray> lines = m_out.left(end).split('\n');
            // Only the last complete line is tried, so anything printed before the report is
            // ignored.
            match = pattern.match(QString::fromUtf8(lines.last()));
            return match.hasMatch();
        }, 5000);
        // Without this the next call could match the old report still in the buffer and see no
        // progress.
        m_out.clear();
        if (!answered)
            return std::nullopt;
        // The helper's counts are filed under mpv's property names, so the measurement can treat
        // both players alike.
        return QJsonObject{{"window-frames", match.captured(1).toLongLong()},
                           {"estimated-frame-number", match.captured(2).toLongLong()},
                           {"frame-drop-count", match.captured(3).toLongLong()},
                           {"decoder-frame-drop-count", match.captured(4).toLongLong()}};
    }

private:
    QProcess &m_helper;
    QByteArray m_out;
};

// From a moment after the first frame, `seconds` of playing: the process's
// CPU time, each thread's, its memory and frames.
PlayRun measurePlaying(qint64 pid, PlayerQuery &query, int seconds)
{
    PlayRun run;
    QTest::qWait(2000); // past the first frame's start-up work
    // The player is asked before the first CPU reading here and after the last one below, so the
    // work of answering stays outside the CPU window. The frame window is therefore slightly
    // longer than the CPU window.
    const auto before = query.ask();
    const double cpu0 = cpuMs(pid);
    const QMap<QString, double> threads0 = cpuMsByThread(pid);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(seconds * 1000);
    const double cpu1 = cpuMs(pid);
    const QMap<QString, double> threads1 = cpuMsByThread(pid);
    // Uses the time that really passed, as the wait can overrun. For example 450 ms of CPU over
    // 3000 ms is 0.05 minutes, so 9000 ms per minute.
    const double minutes = double(clock.elapsed()) / 60000.0;
    const auto after = query.ask();
    // The run is returned with its CPU figure still at -1, which makes main stop.
    if (!before || !after) {
        std::fprintf(stderr, "the player did not report its frames\n");
        return run;
    }
    run.cpuMsPerMinute = (cpu1 - cpu0) / minutes;
    // A name absent at the start counts from zero, so a thread begun within the window is charged
    // in full. One that is gone by the end is not listed.
    for (auto it = threads1.cbegin(); it != threads1.cend(); ++it)
        run.threadMsPerMinute[it.key()] = (it.value() - threads0.value(it.key())) / minutes;
    run.residentMiB = double(residentKiB(pid)) / 1024.0;
    // The kernel's high-water mark covers the process's whole life, start-up included, and not
    // only the window.
    run.peakResidentMiB = double(statusKiB(pid, "VmHWM")) / 1024.0;
    run.memory = residentByKind(pid);
    const auto delta = [&](const char *key) {
        return double(after->value(QLatin1String(key)).toInteger() - before->value(QLatin1String(key)).toInteger());
    };
    run.videoFrames = delta("estimated-frame-number");
    // Only the item's helper reports this count; for mpv the field keeps its -1.
    if (after->contains(QLatin1String("window-frames")))
        run.windowFrames = delta("window-frames");
    run.dropped = after->value(QLatin1String("frame-drop-count")).toInteger()
        + after->value(QLatin1String("decoder-frame-drop-count")).toInteger();
    return run;
}

// The item's process: this build's, or another's for a before-and-after run.
QString g_playItemBinary = QStringLiteral(LV_PLAY_ITEM_BINARY);

// Starts the helper on the file, waits for its first picture, measures it and lets it leave. A
// failed start returns a default run, whose CPU figure of -1 marks the failure.
PlayRun playInItem(const QString &file, const QString &display, int seconds)
{
    QProcess helper;
    helper.setProcessEnvironment(displayEnvironment(display));
    // Standard error is kept apart so that log messages cannot land in the middle of the report
    // lines, and so that it can be shown on failure.
    helper.setProcessChannelMode(QProcess::SeparateChannels);
    helper.setReadChannel(QProcess::StandardOutput);
    helper.start(g_playItemBinary,
                 {file, QString::number(kSize.width()), QString::number(kSize.height())});
    QByteArray out;
    const bool shown = helper.waitForStarted(5000) && waitFor([&] {
        out += helper.readAllStandardOutput();
        return out.contains("first frame") || helper.state() == QProcess::NotRunning;
    }, 20000) && out.contains("first frame");
    if (!shown) {
        std::fprintf(stderr, "the item's process drew no frame:\n%s%s\n", out.constData(),
                     helper.readAllStandardError().constData());
        stop(helper);
        return {};
    }
    ItemQuery query(helper);
    PlayRun run = measurePlaying(helper.processId(), query, seconds);
    helper.closeWriteChannel(); // it quits at the end of its input
    // Ten seconds to leave by itself before it is stopped like any other process.
    if (!helper.waitForFinished(10000))
        stop(helper);
    return run;
}

PlayRun playInMpv(const QString &file, const QString &display, int seconds)
{
    // Holds the IPC socket. Declared before the process, so the folder is removed only after the
    // process object is gone.
    QTemporaryDir dir;
    const QString socket = dir.filePath(QStringLiteral("ipc"));
    QProcess mpv;
    mpv.setProcessEnvironment(displayEnvironment(display));
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    mpv.start(QStringLiteral("mpv"),
              kLikeTheEngine + kReadAhead
                  + QStringList{QStringLiteral("--geometry=%1x%2").arg(kSize.width()).arg(kSize.height()),
                                QStringLiteral("--input-ipc-server=") + socket,
                                QStringLiteral("--msg-level=all=warn,cplayer=v"), file});
    QByteArray out;
    const bool shown = mpv.waitForStarted(5000) && waitFor([&] {
        out += mpv.readAll();
        return out.contains("first video frame after restart shown") || mpv.state() == QProcess::NotRunning;
    }, 20000) && out.contains("first video frame after restart shown");
    CliQuery query(socket);
    // The socket is tried only once a frame has been shown, so a player that failed to start does
    // not cost another 10 s of attempts.
    if (!shown || !query.connect()) {
        std::fprintf(stderr, "mpv played nothing:\n%s\n", out.constData());
        stop(mpv);
        return {};
    }
    // The event loop keeps running during the measurement, so QProcess goes on taking in mpv's
    // output and a full pipe cannot stall the player.
    PlayRun run = measurePlaying(mpv.processId(), query, seconds);
    stop(mpv);
    return run;
}

// A clip long enough for a minute of playing, made once into the media folder
// like the test clips (same picture, codec and settings).
QString longClip(int seconds)
{
    // The length is part of the name, so 75 s gives bench-720-75s.mp4 and other lengths get files
    // of their own. An existing file is used as it is: after a change to the ffmpeg settings it
    // must be deleted to be made again.
    const QString target = QDir(QStringLiteral(LV_MEDIA_CACHE_DIR)).filePath(QStringLiteral("bench-720-%1s.mp4").arg(seconds));
    if (QFileInfo::exists(target))
        return target;
    QDir().mkpath(QStringLiteral(LV_MEDIA_CACHE_DIR));
    // Written under another name and renamed when complete, so an interrupted run leaves no half
    // clip that would later be taken as finished. The name still ends in .mp4 because ffmpeg picks
    // the container from it.
    const QString partial = target + QStringLiteral(".part.mp4");
    const QString length = QString::number(seconds);
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // The -y option overwrites a partial file left from before, where ffmpeg would otherwise
    // refuse or ask. At 25 frames a second, -g 25 puts key frames at most one second apart.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-hide_banner"), QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"),
                  QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("testsrc2=size=1280x720:rate=25:duration=") + length, QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("sine=frequency=440:sample_rate=48000:duration=") + length, QStringLiteral("-map"),
                  QStringLiteral("0:v"), QStringLiteral("-map"), QStringLiteral("1:a"), QStringLiteral("-c:v"),
                  QStringLiteral("libx264"), QStringLiteral("-preset"), QStringLiteral("ultrafast"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-g"), QStringLiteral("25"),
                  QStringLiteral("-c:a"), QStringLiteral("aac"), QStringLiteral("-b:a"), QStringLiteral("64k"),
                  QStringLiteral("-movflags"), QStringLiteral("+faststart"), partial});
    // The wait also fails when ffmpeg could not be started, so a machine without it ends here with
    // an empty path.
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg failed: %s\n", ffmpeg.readAll().constData());
        return {};
    }
    // QFile::rename does not overwrite, so a target that has appeared meanwhile also gives an
    // empty path.
    return QFile::rename(partial, target) ? target : QString();
}

// Kinds under half a MiB are left out, so the printed rows can add up to less than the resident
// total.
void printMemory(const char *who, const QList<std::pair<QString, double>> &memory)
{
    std::printf("    %s, by kind (one run, MiB):\n", who);
    for (const auto &[kind, mib] : memory)
        if (mib >= 0.5)
            std::printf("      %7.1f  %s\n", mib, qPrintable(kind));
}

// Names are gathered over all the runs first, because a thread may be seen in one run and not in
// another.
void printThreads(const char *who, const QList<PlayRun> &runs)
{
    std::printf("    %s, CPU per minute by thread (medians, ms):\n", who);
    QStringList names;
    for (const PlayRun &run : runs)
        for (const QString &name : run.threadMsPerMinute.keys())
            if (!names.contains(name))
                names << name;
    QList<std::pair<QString, double>> rows;
    for (const QString &name : std::as_const(names)) {
        QList<double> values;
        // A run without the thread counts as 0: with 100, 0 and 120 the median is 100, but a
        // thread seen in only one of three runs comes out as 0.
        for (const PlayRun &run : runs)
            values << run.threadMsPerMinute.value(name);
        rows.append({name, median(values)});
    }
    // Costliest first; threads under 50 ms per minute are then left out of the print.
    std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    for (const auto &[name, ms] : rows)
        if (ms >= 50)
            std::printf("      %8.0f  %s\n", ms, qPrintable(name));
}

// The format goes to a printf-style call with one double, so it must hold exactly one
// floating-point conversion. With "%.0f", 12.4 and 13.6 become "12, 14".
QString listed(const QList<double> &values, const char *format)
{
    QStringList texts;
    for (double v : values)
        texts << QString::asprintf(format, v);
    return texts.join(QStringLiteral(", "));
}

} // namespace

int main(int argc, char *argv[])
{
    const bool quick = shortMode(argc, argv);
    // The bound leaves out the last argument, so a trailing --item-binary without a path is
    // ignored. If it is given twice, the later path wins.
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "--item-binary") == 0)
            g_playItemBinary = QString::fromLocal8Bit(argv[i + 1]);
    PlayerDisplay display(argc, argv);
    if (!display.ready())
        return 1;
    // The counts are odd, so a median is the figure of a real run and one disturbed run does not
    // shift it far.
    const int frameRuns = quick ? 1 : 5;
    const int playRounds = quick ? 1 : 3;
    const int playSeconds = quick ? 3 : 60;
    std::printf("machine load at the start: %s\n", qPrintable(loadAverage()));

    // The test service answers on a thread of its own (the rig's), like a
    // server elsewhere: neither player waits for the other's rendering.
    QList<double> item, cliOpen, cliStart;
    {
        // Lives only in this block, so the test service and its thread are gone before the playing
        // runs begin.
        lv::test::MediaRig rig;
        const QString url = rig.clip720.toString();
        // One warm-up of each, so neither pays for cold disk caches or first-time setup.
        itemOpenToFrame(rig);
        // The results of the warm-up are dropped; a lasting failure shows up in the first counted
        // run.
        cliOpenToFrame(url, rig.caFile(), display.display());
        for (int i = 0; i < frameRuns; ++i) {
            const double a = itemOpenToFrame(rig);
            const CliFrame b = cliOpenToFrame(url, rig.caFile(), display.display());
            // A single failure ends the benchmark with exit code 1, as a -1 among the values would
            // distort the median.
            if (a < 0 || b.openToFrameMs < 0) {
                std::fprintf(stderr, "run %d failed (item %.1f ms, mpv %.1f ms)\n", i + 1, a, b.openToFrameMs);
                return 1;
            }
            item << a;
            cliOpen << b.openToFrameMs;
            cliStart << b.startToFrameMs;
        }
    }
    const double frameRatio = median(item) / median(cliOpen);
    std::printf("open to first frame of a %dx%d H.264 clip over HTTPS, medians of %d runs\n", kSize.width(),
                kSize.height(), frameRuns);
    std::printf("  video item, open() to the first picture drawn:   %8.1f ms  (%s)\n", median(item),
                qPrintable(listed(item, "%.0f")));
    std::printf("  mpv command line, its log from opening the URL\n"
                "    to its first frame shown:                      %8.1f ms  (%s)\n",
                median(cliOpen), qPrintable(listed(cliOpen, "%.0f")));
    // Missing a target is only printed here and in the ratios below; the exit code stays 0.
    std::printf("  ratio item / mpv: %.2f (target at most 1.5) %s\n", frameRatio, frameRatio <= 1.5 ? "ok" : "ABOVE TARGET");
    std::printf("  (mpv's whole process, start to first frame: %.1f ms; not compared)\n", median(cliStart));

    lv::testservice::MediaSamples samples(QStringLiteral(LV_MEDIA_CACHE_DIR));
    // The extra 15 s cover the 2 s settle and the time to connect and ask, so that the 60 s window
    // ends before the 75 s clip does. The short run needs only about 5 s of playing and uses the
    // ready sample.
    const QString file = quick ? (samples.prepare() ? samples.clip720() : QString()) : longClip(playSeconds + 15);
    if (file.isEmpty())
        return 1;
    QList<PlayRun> itemRuns, cliRuns;
    for (int i = 0; i < playRounds; ++i) {
        // Alternating, so both share whatever else the machine does.
        const PlayRun a = playInItem(file, display.display(), playSeconds);
        const PlayRun b = playInMpv(file, display.display(), playSeconds);
        if (a.cpuMsPerMinute < 0 || b.cpuMsPerMinute < 0)
            return 1;
        itemRuns << a;
        cliRuns << b;
    }
    // Picks one field of the runs as a list. It takes members of type double only, so the integer
    // drop counts are printed from the last round instead.
    const auto column = [](const QList<PlayRun> &runs, double PlayRun::*field) {
        QList<double> values;
        for (const PlayRun &run : runs)
            values << run.*field;
        return values;
    };
    const QList<double> itemCpu = column(itemRuns, &PlayRun::cpuMsPerMinute);
    const QList<double> cliCpu = column(cliRuns, &PlayRun::cpuMsPerMinute);
    const QList<double> itemRss = column(itemRuns, &PlayRun::residentMiB);
    const QList<double> cliRss = column(cliRuns, &PlayRun::residentMiB);
    const double cpuRatio = median(itemCpu) / median(cliCpu);
    const double rssRatio = median(itemRss) / median(cliRss);
    std::printf("playing %s in a %dx%d window for %d s after its first 2 s, medians of %d rounds\n",
                qPrintable(QFileInfo(file).fileName()), kSize.width(), kSize.height(), playSeconds, playRounds);
    std::printf("  CPU per minute (ms of CPU time, all threads):\n");
    std::printf("    item's own process:  %8.0f  (%s)\n", median(itemCpu), qPrintable(listed(itemCpu, "%.0f")));
    std::printf("    mpv command line:    %8.0f  (%s)\n", median(cliCpu), qPrintable(listed(cliCpu, "%.0f")));
    std::printf("    ratio item / mpv: %.2f (target at most 1.2) %s\n", cpuRatio, cpuRatio <= 1.2 ? "ok" : "ABOVE TARGET");
    std::printf("  resident memory at the end (MiB):\n");
    std::printf("    item's own process:  %8.1f  (%s; peak %.1f)\n", median(itemRss), qPrintable(listed(itemRss, "%.1f")),
                median(column(itemRuns, &PlayRun::peakResidentMiB)));
    std::printf("    mpv command line:    %8.1f  (%s; peak %.1f)\n", median(cliRss), qPrintable(listed(cliRss, "%.1f")),
                median(column(cliRuns, &PlayRun::peakResidentMiB)));
    std::printf("    ratio item / mpv: %.2f (target at most 1.1) %s\n", rssRatio, rssRatio <= 1.1 ? "ok" : "ABOVE TARGET");
    std::printf("  video frames shown in the window: item %.0f, mpv %.0f; frames the item's window drew %.0f; "
                "dropped (last round) item %lld, mpv %lld\n",
                median(column(itemRuns, &PlayRun::videoFrames)), median(column(cliRuns, &PlayRun::videoFrames)),
                median(column(itemRuns, &PlayRun::windowFrames)), static_cast<long long>(itemRuns.last().dropped),
                static_cast<long long>(cliRuns.last().dropped));
    printThreads("item's process", itemRuns);
    printThreads("mpv command line", cliRuns);
    // The breakdown is from the last round alone, so its rows need not match the median resident
    // figure above.
    printMemory("item's process", itemRuns.last().memory);
    printMemory("mpv command line", cliRuns.last().memory);
    std::printf("machine load at the end: %s\n", qPrintable(loadAverage()));
    return 0;
}
