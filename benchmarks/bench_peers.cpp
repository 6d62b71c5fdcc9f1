// The app beside the programs a TV user would pick instead, one after another
// under one private X server at 1920x1080 with Mesa's software OpenGL for all:
// the home screen idle against a media centre's home (kodi --standalone in a
// fresh home), and the sample 720p clip playing against the mpv command line
// and the Haruna player. Printed: each one's share of a core, resident and
// proportional (PSS) memory, and the app's ratio to each peer. A peer that is
// not installed is named and left out (Debian: apt-get install kodi mpv haruna).
// The app plays the clip over HTTPS from the test service; the peers play the
// same file from the disk.
// "--short": short stretches, one round; else medians of three rounds.
#include "bench_stats.h"
#include "process_probe.h"
#include "ui/journey_keys.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

using namespace lv::bench;
using namespace lv::test;

namespace {

constexpr qint64 kFilm = 1009; // the sample's feature film, in the top-rated row
const QString kKodi = QStringLiteral("/usr/lib/x86_64-linux-gnu/kodi/kodi.bin");

struct Figures
{
    double share = 0; // % of one core
    double residentMiB = 0;
    double pssMiB = 0;
};

// Waits `settleMs`, then measures `pid` over `ms` while the event loop runs.
Figures measure(qint64 pid, int settleMs, int ms)
{
    QTest::qWait(settleMs);
    const double cpu0 = cpuMs(pid);
    QElapsedTimer wall;
    wall.start();
    QTest::qWait(ms);
    Figures f;
    f.share = (cpuMs(pid) - cpu0) * 100.0 / double(wall.elapsed());
    f.residentMiB = residentKiB(pid) / 1024.0;
    f.pssMiB = rollupMiB(pid, {"Pss"});
    return f;
}

// A peer program in a fresh home; its figures once it has settled.
std::optional<Figures> runPeer(const QString &program, const QStringList &arguments, int settleMs, int ms)
{
    QTemporaryDir home;
    QProcess peer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    peer.setProcessEnvironment(env);
    peer.setProcessChannelMode(QProcess::MergedChannels);
    peer.start(program, arguments);
    if (!peer.waitForStarted(5000))
        return std::nullopt;
    const Figures f = measure(peer.processId(), settleMs, ms);
    const bool running = peer.state() == QProcess::Running;
    peer.terminate();
    if (!peer.waitForFinished(5000)) {
        peer.kill();
        peer.waitForFinished(3000);
    }
    if (!running) {
        std::fprintf(stderr, "%s ended early:\n%s\n", qPrintable(program), peer.readAll().right(2000).constData());
        return std::nullopt;
    }
    return f;
}

bool installed(const QString &program)
{
    return program.startsWith(QLatin1Char('/')) ? QFile::exists(program)
                                                 : !QStandardPaths::findExecutable(program).isEmpty();
}

// The app signed in on its home screen, then (when `play`) playing the film.
std::optional<Figures> runApp(bool play, int settleMs, int ms)
{
    Journey j(play ? QStringLiteral("bench-peers-play") : QStringLiteral("bench-peers-home"));
    JourneyOptions options;
    options.media = play;
    if (!j.start(options) || !j.signInWithPassword(QStringLiteral("sara"), lv::testservice::sampleAuth::saraPassword())
        || !j.waitForPage(QStringLiteral("page home"))) {
        std::fprintf(stderr, "the app did not reach the home screen: %s\n", qPrintable(j.error()));
        return std::nullopt;
    }
    if (play) {
        const bool playing = j.waitForFocus(QStringLiteral("row_top-rated/postSlider/rowList"))
            && along(j, QStringLiteral("name=movieCard%1 ").arg(kFilm)) && j.key(QStringLiteral("Return"))
            && j.waitForFocus(QStringLiteral("name=playButton")) && j.key(QStringLiteral("Return"))
            && j.waitForScreen(QStringLiteral("VideoPlayerScreenDesktop"))
            && j.waitUntil([&] { return j.pictureMoves(); }, 20000, QStringLiteral("the picture moving"));
        if (!playing) {
            std::fprintf(stderr, "the app did not play the film: %s\n", qPrintable(j.error()));
            return std::nullopt;
        }
    }
    const Figures f = measure(j.processId(), settleMs, ms);
    j.stop();
    return f;
}

struct Row
{
    QString name;
    std::function<std::optional<Figures>()> run;
    bool available = true;
};

// Medians over the rounds, or nothing when a round failed.
std::optional<Figures> medianOf(const QList<Figures> &runs)
{
    if (runs.isEmpty())
        return std::nullopt;
    QList<double> share, resident, pss;
    for (const Figures &f : runs) {
        share << f.share;
        resident << f.residentMiB;
        pss << f.pssMiB;
    }
    return Figures{median(share), median(resident), median(pss)};
}

void printTable(const char *title, const std::optional<Figures> &app, const QList<std::pair<QString, std::optional<Figures>>> &peers,
                const QList<std::pair<QString, QString>> &missing)
{
    std::printf("%s\n", title);
    if (!app) {
        std::printf("  the app: no figures\n");
        return;
    }
    std::printf("  the app: %.1f %% of a core, resident %.0f MiB (PSS %.0f)\n", app->share, app->residentMiB, app->pssMiB);
    for (const auto &[name, f] : peers) {
        if (!f) {
            std::printf("  %s: no figures\n", qPrintable(name));
            continue;
        }
        std::printf("  %s: %.1f %% of a core, resident %.0f MiB (PSS %.0f); the app's ratio: CPU %.2fx, resident "
                    "%.2fx, PSS %.2fx\n",
                    qPrintable(name), f->share, f->residentMiB, f->pssMiB, f->share > 0 ? app->share / f->share : 0.0,
                    app->residentMiB / f->residentMiB, app->pssMiB / f->pssMiB);
    }
    for (const auto &[name, why] : missing)
        std::printf("  %s: not installed (%s), left out\n", qPrintable(name), qPrintable(why));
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
    const int idleMs = quick ? 8000 : 60000;
    // The sample clip lasts 20 s and the app does not loop it: the stretch
    // after the controls have hidden (8 s) ends before the clip does.
    const int playMs = quick ? 6000 : 10000;
    const QString clip = QStringLiteral(LV_MEDIA_CACHE_DIR) + QStringLiteral("/clip-720.mp4");
    std::printf("machine load at the start: %s\n", qPrintable(loadAverage()));

    const QStringList mpvArgs{QStringLiteral("--no-config"), QStringLiteral("--ao=null"), QStringLiteral("--vo=gpu"),
                              QStringLiteral("--gpu-context=x11egl"), QStringLiteral("--hwdec=no"),
                              QStringLiteral("--loop-file=inf"), QStringLiteral("--geometry=1920x1080+0+0"),
                              QStringLiteral("--no-border"), clip};
    // The media centre draws its home at once; its first start writes its
    // settings and scans its add-ons, which the settle leaves behind.
    QList<Row> home{{QStringLiteral("media centre (kodi --standalone)"),
                     [&] {
                         return runPeer(kKodi, {QStringLiteral("--standalone"), QStringLiteral("--windowing=x11")},
                                        20000, idleMs);
                     },
                     installed(kKodi)}};
    QList<Row> playing{
        {QStringLiteral("mpv"), [&] { return runPeer(QStringLiteral("mpv"), mpvArgs, 4000, playMs); },
         installed(QStringLiteral("mpv"))},
        {QStringLiteral("Haruna"), [&] { return runPeer(QStringLiteral("haruna"), {clip}, 6000, playMs); },
         installed(QStringLiteral("haruna"))},
    };

    QList<Figures> appHome, appPlay;
    QMap<QString, QList<Figures>> peerRuns;
    const auto runPeers = [&peerRuns](const QList<Row> &rows) {
        for (const Row &row : rows)
            if (row.available)
                if (auto f = row.run())
                    peerRuns[row.name] << *f;
    };
    for (int round = 0; round < rounds; ++round) {
        // Interleaved, so that a change in the machine's load falls on all.
        if (auto f = runApp(false, 5000, idleMs))
            appHome << *f;
        runPeers(home);
        // After the player's controls have hidden, as the peers show none.
        if (auto f = runApp(true, 8000, playMs))
            appPlay << *f;
        runPeers(playing);
    }

    const auto tableOf = [&](const QList<Row> &rows) {
        QList<std::pair<QString, std::optional<Figures>>> peers;
        QList<std::pair<QString, QString>> missing;
        for (const Row &row : rows) {
            if (row.available)
                peers.append({row.name, medianOf(peerRuns.value(row.name))});
            else
                missing.append({row.name, row.name.contains(QLatin1String("kodi")) ? kKodi : row.name.toLower()});
        }
        return std::pair{peers, missing};
    };
    std::printf("%d round(s); medians\n", rounds);
    const auto [homePeers, homeMissing] = tableOf(home);
    printTable(qPrintable(QStringLiteral("idle on the home screen for %1 s after a settle:").arg(idleMs / 1000)),
               medianOf(appHome), homePeers, homeMissing);
    const auto [playPeers, playMissing] = tableOf(playing);
    printTable(qPrintable(QStringLiteral("playing the 720p clip for %1 s, the app's controls hidden:").arg(playMs / 1000)),
               medianOf(appPlay),
               playPeers, playMissing);
    std::printf("machine load at the end: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);
    return 0;
}
