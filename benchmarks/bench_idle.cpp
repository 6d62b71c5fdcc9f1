// What the app costs while nothing moves and while its rows scroll, against
// baselines measured in the same run under the same private X server, all on
// Mesa's software OpenGL:
// - idle: the share of a core and the frames drawn over a stretch of time on
//   the home screen after sign-in (the hero's autoplay on), against a bare
//   QML window; with the resident memory of both;
// - scrolling: CPU per frame while the home rows move by Down and Up keys,
//   against a plain ListView of rows of the same number of image delegates;
// - the hero's slide changes within the idle stretch: CPU and frames per
//   change, a change's frame against the plain list's, and the cost between.
// The screen is 1920x1080 and both windows fill it.
// Frames are counted from the scene graph's own timing log of each process.
// "--short": one round over a few seconds, for CI.
#include "bench_stats.h"
#include "process_probe.h"
#include "ui/journey_keys.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <functional>

using namespace lv::bench;
using namespace lv::test;

namespace {

const QString kFrameLine = QStringLiteral("frame rendered in");
const QString kFrameRule = QStringLiteral("qt.scenegraph.time.renderloop.debug=true");
// The home screen's rows (the test service's home feed) and cards in a row.
constexpr int kRows = 12;
constexpr int kColumns = 12;

int framesIn(const QStringList &log)
{
    int frames = 0;
    for (const QString &line : log)
        frames += line.contains(kFrameLine);
    return frames;
}

bool xdotool(const QStringList &arguments, QString *out = nullptr)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    const bool ok = tool.waitForFinished(10000) && tool.exitCode() == 0;
    if (out)
        *out = QString::fromLocal8Bit(tool.readAllStandardOutput());
    return ok;
}

// Gives the X input focus to the window of `pid` (there is no window manager).
bool focusWindowOf(qint64 pid)
{
    for (int i = 0; i < 100; ++i) {
        QString ids;
        xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid)},
                &ids);
        const QString window = ids.split('\n', Qt::SkipEmptyParts).value(0);
        if (!window.isEmpty())
            return xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
        QTest::qWait(100);
    }
    return false;
}

// Posters for the plain list, the size the home screen's cards decode theirs at.
bool writePosters(const QString &folder)
{
    for (int i = 0; i < 10; ++i) {
        QImage image(342, 513, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 342, 513);
        gradient.setColorAt(0, QColor::fromHsv(i * 36, 160, 200));
        gradient.setColorAt(1, QColor::fromHsv((i * 36 + 90) % 360, 200, 60));
        painter.fillRect(image.rect(), gradient);
        painter.end();
        if (!image.save(QStringLiteral("%1/%2.jpg").arg(folder).arg(i), "JPG", 85))
            return false;
    }
    return true;
}

struct Costs
{
    double cpuMs = 0;
    int frames = 0;
    double seconds = 0;
    double share() const { return seconds > 0 ? cpuMs / (seconds * 10) : 0; } // percent of a core
    double perFrame() const { return frames > 0 ? cpuMs / frames : 0; }
};

// CPU and frames of `pid` while `act` runs; `log` gives its log so far (and
// drains its pipe, which must be read while it runs).
Costs measure(qint64 pid, const std::function<QStringList()> &log, const std::function<void()> &act)
{
    const int frames = framesIn(log());
    const double cpu = cpuMs(pid);
    QElapsedTimer clock;
    clock.start();
    act();
    return {cpuMs(pid) - cpu, framesIn(log()) - frames, clock.elapsed() / 1000.0};
}

// The idle stretch cut into slices: the hero's slide changes are the runs of
// slices that drew (gaps of up to `kJoin` quiet slices joined, the fade after
// the move), the rest is the time between changes.
constexpr int kSliceMs = 100;
constexpr int kJoin = 3;

struct Slices
{
    QList<double> cpuMs;
    QList<int> frames;
};

Slices sliced(qint64 pid, int ms, const std::function<QStringList()> &log)
{
    Slices out;
    int frames = framesIn(log());
    double cpu = cpuMs(pid);
    for (int t = 0; t < ms; t += kSliceMs) {
        QTest::qWait(kSliceMs);
        const int nowFrames = framesIn(log());
        const double nowCpu = cpuMs(pid);
        out.frames << nowFrames - frames;
        out.cpuMs << nowCpu - cpu;
        frames = nowFrames;
        cpu = nowCpu;
    }
    return out;
}

struct Changes
{
    int count = 0;
    double cpuPerChange = 0;
    double framesPerChange = 0;
    double cpuPerFrame = 0;
    double quietShare = 0; // percent of a core between changes
    int quietFrames = 0;
};

Changes changesIn(const Slices &s)
{
    Changes c;
    const qsizetype n = s.frames.size();
    QList<bool> inChange(n, false);
    for (qsizetype i = 0; i < n; ++i) {
        if (s.frames[i] == 0)
            continue;
        inChange[i] = true;
        // Joined to the last drawing slice when the gap is short.
        for (qsizetype back = i - 1; back >= 0 && back >= i - kJoin - 1; --back)
            if (s.frames[back] > 0) {
                for (qsizetype k = back + 1; k < i; ++k)
                    inChange[k] = true;
                break;
            }
    }
    double changeCpu = 0, quietCpu = 0;
    int changeFrames = 0, quietSlices = 0;
    // Drawing already under way when the stretch began (the last pictures of
    // the settle) is neither a whole change nor quiet.
    qsizetype first = 0;
    while (first < n && inChange[first])
        ++first;
    for (qsizetype i = first; i < n; ++i) {
        if (inChange[i]) {
            if (!inChange[i - 1])
                ++c.count;
            changeCpu += s.cpuMs[i];
            changeFrames += s.frames[i];
        } else {
            quietCpu += s.cpuMs[i];
            c.quietFrames += s.frames[i];
            ++quietSlices;
        }
    }
    if (c.count > 0) {
        c.cpuPerChange = changeCpu / c.count;
        c.framesPerChange = double(changeFrames) / c.count;
    }
    c.cpuPerFrame = changeFrames > 0 ? changeCpu / changeFrames : 0;
    c.quietShare = quietSlices > 0 ? quietCpu / (quietSlices * kSliceMs) * 100 : 0;
    return c;
}

// Serves events for `ms`, reading the log every 200 ms.
void idleFor(int ms, const std::function<QStringList()> &log)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QTest::qWait(200);
        log();
    }
}

// Down `presses` times then Up as many, a key every 300 ms, then half a second
// for the last move to end.
bool scroll(int presses, const std::function<QStringList()> &log, const std::function<bool(const QString &)> &key)
{
    for (const char *name : {"Down", "Up"})
        for (int i = 0; i < presses; ++i) {
            if (!key(QLatin1String(name)))
                return false;
            idleFor(300, log);
        }
    idleFor(500, log);
    return true;
}

QProcessEnvironment baselineEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), kFrameRule);
    return env;
}

QList<double> shares(const QList<Costs> &runs)
{
    QList<double> out;
    for (const Costs &c : runs)
        out << c.share();
    return out;
}
QList<double> framesPerMinute(const QList<Costs> &runs)
{
    QList<double> out;
    for (const Costs &c : runs)
        out << (c.seconds > 0 ? c.frames * 60.0 / c.seconds : 0);
    return out;
}
QList<double> perFrame(const QList<Costs> &runs)
{
    QList<double> out;
    for (const Costs &c : runs)
        out << c.perFrame();
    return out;
}

} // namespace

int main(int argc, char *argv[])
{
    XServer x;
    if (!x.startAsDisplay({1920, 1080}))
        return 1;
    QGuiApplication app(argc, argv);
    sharedPki();
    const bool quick = shortMode(argc, argv);
    const int rounds = quick ? 1 : 3;
    const int idleMs = quick ? 4000 : 60000;
    const int presses = quick ? 3 : 8;
    QTemporaryDir posters;
    if (!writePosters(posters.path())) {
        std::fprintf(stderr, "the posters could not be written\n");
        return 1;
    }
    std::printf("machine load at the start: %s\n", qPrintable(loadAverage()));

    QList<Costs> bareIdle, appIdle, listScroll, appScroll;
    QList<Changes> appChanges;
    QList<double> bareResident, appResident;
    QList<std::pair<QString, double>> appKinds;
    for (int round = 0; round < rounds; ++round) {
        {
            WatchedProcess bare;
            bare.start(QStringLiteral(LV_BARE_BINARY), {QStringLiteral("--stay")}, baselineEnvironment());
            if (!bare.waitForLine(QStringLiteral("first frame"), 20000) || !focusWindowOf(bare.processId())) {
                std::fprintf(stderr, "the bare window did not come up:\n%s\n", qPrintable(bare.log().join('\n')));
                return 1;
            }
            const auto log = [&bare] { return bare.log(); };
            idleFor(2000, log);
            bareIdle << measure(bare.processId(), log, [&] { idleFor(idleMs, log); });
            bareResident << statusKiB(bare.processId()) / 1024.0;
        }
        {
            WatchedProcess list;
            list.start(QStringLiteral(LV_BARE_BINARY),
                       {QStringLiteral("--list"), QString::number(kRows), QString::number(kColumns), posters.path()},
                       baselineEnvironment());
            if (!list.waitForLine(QStringLiteral("first frame"), 20000) || !focusWindowOf(list.processId())) {
                std::fprintf(stderr, "the plain list did not come up:\n%s\n", qPrintable(list.log().join('\n')));
                return 1;
            }
            const auto log = [&list] { return list.log(); };
            idleFor(2000, log);
            bool keys = true;
            listScroll << measure(list.processId(), log, [&] {
                keys = scroll(presses, log, [](const QString &k) { return xdotool({QStringLiteral("key"), k}); });
            });
            if (!keys) {
                std::fprintf(stderr, "xdotool could not send keys to the plain list\n");
                return 1;
            }
        }
        {
            Journey j(QStringLiteral("bench-idle"));
            JourneyOptions options;
            options.environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                                       QStringLiteral("lv.startup.debug=true\nlv.journey.debug=true\n") + kFrameRule);
            if (!j.start(options)
                || !j.signInWithPassword(QStringLiteral("sara"), lv::testservice::sampleAuth::saraPassword())
                || !j.waitForFocus(QStringLiteral("path=AppWindow/rootNavigator/mainShell/"), 15000)
                || !j.waitForPage(QStringLiteral("page home"))) {
                std::fprintf(stderr, "the app did not reach the home screen: %s\n", qPrintable(j.error()));
                return 1;
            }
            const qint64 pid = j.processId();
            const auto log = [&j] { return j.log(); };
            // The rows' images arrive and the entry animations end.
            idleFor(5000, log);
            // Each round's journey starts its grabs afresh: the last one keeps its own.
            if (round == rounds - 1)
                j.step(QStringLiteral("home"), 0);
            Slices slices;
            appIdle << measure(pid, log, [&] { slices = sliced(pid, idleMs, log); });
            appChanges << changesIn(slices);
            appResident << statusKiB(pid) / 1024.0;
            if (round == rounds / 2)
                appKinds = residentByKind(pid);
            bool keys = true;
            appScroll << measure(pid, log, [&] { keys = scroll(presses, log, [&j](const QString &k) { return j.key(k); }); });
            if (!keys) {
                std::fprintf(stderr, "the keys did not reach the app: %s\n", qPrintable(j.error()));
                return 1;
            }
        }
    }

    const double bareShare = median(shares(bareIdle));
    const double appShare = median(shares(appIdle));
    std::printf("idle for %d s after a settle, medians of %d rounds\n", idleMs / 1000, rounds);
    std::printf("  share of a core: home screen after sign-in %.2f %%, bare window %.2f %% (difference %.2f points; "
                "target at most about 10 %%)%s\n",
                appShare, bareShare, appShare - bareShare, appShare <= 10 ? " ok" : " ABOVE TARGET");
    std::printf("  frames per minute: home screen %.0f (the hero changes slides every 8 s, so %.1f a change), bare "
                "window %.0f\n",
                median(framesPerMinute(appIdle)), median(framesPerMinute(appIdle)) / 7.5,
                median(framesPerMinute(bareIdle)));
    std::printf("  CPU per frame drawn when idle: home screen %.1f ms\n", median(perFrame(appIdle)));
    const auto ofChanges = [&appChanges](const std::function<double(const Changes &)> &figure) {
        QList<double> values;
        for (const Changes &c : appChanges)
            if (c.count > 0)
                values << figure(c);
        return values.isEmpty() ? 0.0 : median(values);
    };
    const double changeFrame = ofChanges([](const Changes &c) { return c.cpuPerFrame; });
    std::printf("  resident memory: home screen %.1f MiB, bare window %.1f MiB, ratio %.2f (target at most 2.3)%s\n",
                median(appResident), median(bareResident), median(appResident) / median(bareResident),
                median(appResident) / median(bareResident) <= 2.3 ? " ok" : " ABOVE TARGET");
    std::printf("    home screen by kind (one run, MiB):\n");
    for (const auto &[kind, mib] : appKinds)
        std::printf("      %7.1f  %s\n", mib, qPrintable(kind));

    const double appFrame = median(perFrame(appScroll));
    const double listFrame = median(perFrame(listScroll));
    std::printf("scrolling by %d Down and %d Up keys, a key every 300 ms, medians of %d rounds\n", presses, presses,
                rounds);
    std::printf("  CPU per frame: home rows %.1f ms (%d frames), plain ListView of %dx%d images %.1f ms (%d frames)\n",
                appFrame, appScroll.isEmpty() ? 0 : appScroll.last().frames, kRows, kColumns, listFrame,
                listScroll.isEmpty() ? 0 : listScroll.last().frames);
    std::printf("  ratio home / plain list: %.2f (target at most 1.5)%s\n", appFrame / listFrame,
                appFrame / listFrame <= 1.5 ? " ok" : " ABOVE TARGET");
    std::printf("the hero's slide changes while idle (slices of %d ms), medians of %d rounds\n", kSliceMs, rounds);
    if (changeFrame == 0) {
        std::printf("  no whole change in the stretch\n");
    } else {
        std::printf("  changes seen: %.0f; CPU per change %.0f ms, frames per change %.1f\n",
                    ofChanges([](const Changes &c) { return double(c.count); }),
                    ofChanges([](const Changes &c) { return c.cpuPerChange; }),
                    ofChanges([](const Changes &c) { return c.framesPerChange; }));
        std::printf("  CPU per frame of a change %.1f ms, plain list's frame %.1f ms, ratio %.2f (target at most "
                    "1.5)%s\n",
                    changeFrame, listFrame, changeFrame / listFrame,
                    changeFrame / listFrame <= 1.5 ? " ok" : " ABOVE TARGET");
    }
    {
        QList<double> quiet, quietFrames;
        for (const Changes &c : appChanges) {
            quiet << c.quietShare;
            quietFrames << c.quietFrames;
        }
        std::printf("  between changes: %.2f %% of a core, %.0f frames\n", median(quiet), median(quietFrames));
    }
    std::printf("machine load at the end: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);
    return 0;
}
