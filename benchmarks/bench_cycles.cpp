// A long session in one process, driven by keys as a remote drives it, against
// the local test service under a private X server: each cycle opens a title
// from the home screen, goes through its tabs, plays it every fourth cycle,
// comes back and changes the sidebar's tab there and back. Printed: resident
// and private memory per 100 cycles after the first few, the threads and open
// files that did not come back, the object types whose counts grew, and the
// requests per cycle by path, against the first cycles of the same run.
// "--short": six cycles, for CI.
#include "bench_stats.h"
#include "process_probe.h"
#include "ui/journey_keys.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

using namespace lv::bench;
using namespace lv::test;

namespace {

// The sample's feature film, in the top-rated row.
constexpr qint64 kFilm = 1009;

// The cycles before the figures count: caches fill, the player's library
// loads (its first play is the 4th cycle), the allocator finds its size.
constexpr int kWarmCycles = 10;

struct Sample
{
    int cycle = 0;
    double residentMiB = 0;
    double privateMiB = 0;
    qint64 threads = 0;
    int files = 0;
};

Sample sampleOf(qint64 pid, int cycle)
{
    return {cycle, residentKiB(pid) / 1024.0, rollupMiB(pid, {"Private_Clean", "Private_Dirty"}), statusKiB(pid, "Threads"),
            int(QDir(QStringLiteral("/proc/%1/fd").arg(pid)).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size())};
}

// A request's path with its ids and file names folded, so one kind of
// request counts as one.
QString kindOf(const QByteArray &method, const QString &path)
{
    static const QRegularExpression number(QStringLiteral("/\\d+"));
    static const QRegularExpression file(QStringLiteral("/[^/]+\\.(jpg|jpeg|png|ppm|webp|mp4|srt|vtt)$"));
    QString kind = path;
    kind.replace(number, QStringLiteral("/{n}"));
    kind.replace(file, QStringLiteral("/{file}.\\1"));
    return QString::fromLatin1(method) + QLatin1Char(' ') + kind;
}

#define CYCLE_STEP(call)                                                                                              \
    do {                                                                                                              \
        if (!(call)) {                                                                                                \
            std::fprintf(stderr, "cycle %d: %s failed: %s\n", cycle, #call, qPrintable(j.error()));                  \
            return false;                                                                                             \
        }                                                                                                             \
    } while (false)

// From the home screen's first row of cards and back there.
bool runCycle(Journey &j, int cycle)
{
    CYCLE_STEP(j.waitForFocus(QStringLiteral("row_top-rated/postSlider/rowList")));
    CYCLE_STEP(along(j, QStringLiteral("name=movieCard%1 ").arg(kFilm)));
    CYCLE_STEP(j.key(QStringLiteral("Return")));
    CYCLE_STEP(j.waitForPage(QStringLiteral("page contentDetail")));
    CYCLE_STEP(j.waitForFocus(QStringLiteral("name=playButton")));
    if (cycle % 4 == 0) {
        CYCLE_STEP(j.key(QStringLiteral("Return")));
        CYCLE_STEP(j.waitForScreen(QStringLiteral("VideoPlayerScreenDesktop")));
        CYCLE_STEP(j.waitUntil([&] { return j.pictureMoves(); }, 20000, QStringLiteral("the picture moving")));
        QTest::qWait(1500);
        CYCLE_STEP(j.key(QStringLiteral("XF86Back")));
        CYCLE_STEP(j.waitForScreen(QStringLiteral("MainShell")));
        CYCLE_STEP(j.waitForFocus(QStringLiteral("name=playButton"), 5000));
    }
    // The tabs, from the bar.
    CYCLE_STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=tab_"), 6));
    for (const char *tab : {"comments", "related", "specs"}) {
        CYCLE_STEP(along(j, QStringLiteral("name=tab_%1 ").arg(QLatin1String(tab))));
        CYCLE_STEP(j.key(QStringLiteral("Return")));
        QTest::qWait(400);
    }
    CYCLE_STEP(j.key(QStringLiteral("XF86Back")));
    CYCLE_STEP(j.waitForPage(QStringLiteral("page home")));
    // The archive tab from the sidebar, and home again.
    CYCLE_STEP(focusUntil(j, QStringLiteral("Right"), QStringLiteral("name=navEntry0 "), 12));
    CYCLE_STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=navEntry1 "), 2));
    CYCLE_STEP(j.key(QStringLiteral("Return")));
    CYCLE_STEP(j.waitForPage(QStringLiteral("page home mode=main tab=1")));
    CYCLE_STEP(j.waitForFocus(QStringLiteral("name=movieCard")));
    CYCLE_STEP(focusUntil(j, QStringLiteral("Right"), QStringLiteral("name=navEntry1 "), 12));
    CYCLE_STEP(focusUntil(j, QStringLiteral("Up"), QStringLiteral("name=navEntry0 "), 2));
    CYCLE_STEP(j.key(QStringLiteral("Return")));
    CYCLE_STEP(j.waitForPage(QStringLiteral("page home mode=main tab=0")));
    CYCLE_STEP(j.waitForFocus(QStringLiteral("row_top-rated/postSlider/rowList")));
    return true;
}

// The app's latest object census ("census total=<n> <type>=<count> ...") after
// its next one, so that what the cycle's pages left for deletion is gone.
QMap<QString, int> censusOf(Journey &j)
{
    const auto latest = [&j] {
        const QStringList lines = j.log();
        for (qsizetype i = lines.size() - 1; i >= 0; --i)
            if (const qsizetype at = lines[i].indexOf(QLatin1String("census total=")); at >= 0)
                return std::pair{i, lines[i].mid(at)};
        return std::pair{qsizetype(-1), QString()};
    };
    const qsizetype before = latest().first;
    j.waitUntil([&] { return latest().first > before; }, 5000, QString());
    QMap<QString, int> counts;
    for (const QString &part : latest().second.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq > 0)
            counts.insert(part.left(eq), part.mid(eq + 1).toInt());
    }
    return counts;
}

} // namespace

int main(int argc, char *argv[])
{
    XServer x;
    if (!x.startAsDisplay({1280, 800}))
        return 1;
    QGuiApplication app(argc, argv);
    sharedPki();
    const bool quick = shortMode(argc, argv);
    const int cycles = quick ? 6 : 100;
    const int warm = quick ? 2 : kWarmCycles;
    std::printf("machine load at the start: %s\n", qPrintable(loadAverage()));

    Journey j(QStringLiteral("bench-cycles"));
    JourneyOptions options;
    options.media = true;
    options.environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lv.journey.debug=true\nlv.census.debug=true"));
    if (!j.start(options) || !j.signInWithPassword(QStringLiteral("sara"), lv::testservice::sampleAuth::saraPassword())
        || !j.waitForPage(QStringLiteral("page home"))) {
        std::fprintf(stderr, "the app did not reach the home screen: %s\n", qPrintable(j.error()));
        return 1;
    }
    const qint64 pid = j.processId();
    QList<Sample> samples;
    QMap<QString, int> warmRequests, laterRequests;
    QMap<QString, int> warmCensus;
    qsizetype seen = 0;
    const auto countRequests = [&](QMap<QString, int> &into) {
        const auto &log = j.service().requests();
        for (; seen < log.size(); ++seen)
            ++into[kindOf(log[seen].method, log[seen].path)];
    };
    countRequests(warmRequests); // the sign-in and the home screen's first load
    warmRequests.clear();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        if (!runCycle(j, cycle))
            return 1;
        countRequests(cycle <= warm ? warmRequests : laterRequests);
        QTest::qWait(300);
        if (cycle >= warm && (cycle == warm || cycle % 10 == 0 || cycle == cycles))
            samples << sampleOf(pid, cycle);
        if (cycle == warm)
            warmCensus = censusOf(j);
    }
    const QMap<QString, int> lastCensus = censusOf(j);

    const Sample &first = samples.first();
    const Sample &last = samples.last();
    const int counted = last.cycle - first.cycle;
    const auto per100 = [counted](double from, double to) { return counted > 0 ? (to - from) * 100.0 / counted : 0; };
    std::printf("%d cycles (title page and its tabs, the player every 4th, back, a sidebar tab and back)\n", cycles);
    std::printf("  memory after cycle %d and per 100 cycles after it (target at most 10 MiB resident per 100):\n",
                first.cycle);
    for (const Sample &s : samples)
        std::printf("    cycle %3d: resident %.1f MiB, private %.1f MiB, threads %lld, open files %d\n", s.cycle,
                    s.residentMiB, s.privateMiB, s.threads, s.files);
    // Fitted to the samples, so that one sample's noise moves it little; the
    // last half of the cycles, as the first plays still fill caches.
    const auto pointsFrom = [&samples](int fromCycle) {
        QList<std::pair<double, double>> points;
        for (const Sample &s : samples)
            if (s.cycle >= fromCycle)
                points.append({double(s.cycle), s.residentMiB});
        return points;
    };
    // One sample makes no slope: said so, not shown as no growth.
    const auto fitted = [](const QList<std::pair<double, double>> &points) {
        return points.size() < 2 ? QStringLiteral("(too few samples)")
                                 : QStringLiteral("%1 MiB").arg(slope(points) * 100.0, 0, 'f', 1);
    };
    const int lastHalf = first.cycle + counted / 2;
    const auto settled = pointsFrom(lastHalf);
    const QString verdict = settled.size() < 2 ? QString()
                          : slope(settled) * 100.0 <= 10 ? QStringLiteral(" ok") : QStringLiteral(" ABOVE TARGET");
    std::printf("  growth per 100 cycles: resident %.1f MiB from cycle %d to %d, fitted to the samples %s, "
                "fitted from cycle %d %s%s; private %.1f MiB; threads %+lld, open files %+d\n",
                per100(first.residentMiB, last.residentMiB), first.cycle, last.cycle, qPrintable(fitted(pointsFrom(first.cycle))),
                lastHalf, qPrintable(fitted(settled)), qPrintable(verdict), per100(first.privateMiB, last.privateMiB),
                last.threads - first.threads, last.files - first.files);
    QList<std::pair<int, QString>> grew;
    for (auto it = lastCensus.cbegin(); it != lastCensus.cend(); ++it)
        if (const int more = it.value() - warmCensus.value(it.key()); more > 0 && it.key() != QLatin1String("total"))
            grew.append({more, it.key()});
    std::sort(grew.begin(), grew.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    std::printf("  objects: %d after cycle %d, %d after cycle %d; the types that grew most:\n",
                warmCensus.value(QStringLiteral("total")), warm, lastCensus.value(QStringLiteral("total")), cycles);
    if (grew.isEmpty())
        std::printf("    none\n");
    for (qsizetype i = 0; i < std::min<qsizetype>(grew.size(), 12); ++i)
        std::printf("    %+6d  %s\n", grew[i].first, qPrintable(grew[i].second));
    const int later = cycles - warm;
    std::printf("  requests per cycle by kind, the first %d cycles and the %d after them:\n", warm, later);
    QStringList kinds = warmRequests.keys() + laterRequests.keys();
    kinds.removeDuplicates();
    std::sort(kinds.begin(), kinds.end());
    for (const QString &kind : std::as_const(kinds))
        std::printf("    %6.2f %6.2f  %s\n", warmRequests.value(kind) / double(warm),
                    later > 0 ? laterRequests.value(kind) / double(later) : 0.0, qPrintable(kind));
    std::printf("machine load at the end: %s\n", qPrintable(loadAverage()));
    std::fflush(stdout);
    j.stop();
    return 0;
}
