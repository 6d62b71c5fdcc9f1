// Time from process start to the splash's first frame and to the hand-over to
// the next screen, against a bare QML window started the same way in the same
// run, and against a window that loads the Qt Quick modules, the style and
// the fonts the app loads, under a private X server with the local test
// service and a desktop session's bus and keyring; and the resident memory of
// each at its first frame, and the app's at the hand-over. Each run is a
// user's first launch (a new home) followed by a later one (that home again).
// "--short": one run, for CI.
#include "bench_stats.h"
#include "process_probe.h"
#include "settings_files.h"
#include "support/keyring_daemon.h"
#include "test_pki.h"
#include "test_service.h"
#include "ui/app_process.h"
#include "ui/app_service.h"

#include <QFile>
#include <QGuiApplication>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

using namespace lv::test;
using namespace lv::testservice;

namespace {

// The logo plays the first 42 % of its 5 s animation.
constexpr double kLogoMs = 5000 * 0.42;

// "milestone <name> at <n> ms", logged by the app on its way to the first frame.
std::optional<std::pair<QString, double>> milestoneOf(const QString &line)
{
    static const QRegularExpression pattern(QStringLiteral("milestone (.+) at (-?\\d+) ms$"));
    const QRegularExpressionMatch match = pattern.match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return std::make_pair(match.captured(1), match.captured(2).toDouble());
}

// The figures of one kind of launch over the runs: the bare window's and the
// app's, started one after the other from the same environment.
class Launches
{
public:
    bool measure(const QProcessEnvironment &env, QList<std::pair<QString, double>> *mappings)
    {
        for (const bool modules : {false, true}) {
            WatchedProcess baseline;
            baseline.start(QStringLiteral(LV_BARE_BINARY),
                           modules ? QStringList{QStringLiteral("--app-modules")} : QStringList{}, env);
            const auto frame = baseline.waitForLine("first frame", 20000);
            if (!frame) {
                std::fprintf(stderr, "the bare window%s drew nothing:\n%s\n", modules ? " with the app's modules" : "",
                             qPrintable(baseline.log().join('\n')));
                return false;
            }
            (modules ? m_modules : m_bare) << double(frame->ms);
            (modules ? m_modulesResident : m_bareResident) << double(baseline.residentKiB()) / 1024.0;
        }
        WatchedProcess lumivor;
        lumivor.start(QStringLiteral(LV_APP_BINARY), {}, env);
        const auto first = lumivor.waitForLine("first frame of LumivorApp.qml", 20000);
        if (first)
            m_splashResident << double(lumivor.residentKiB()) / 1024.0;
        const auto checks = lumivor.waitForLine("checks done", 20000);
        const auto logo = lumivor.waitForLine("logo finished", 20000);
        const auto next = lumivor.waitForLine("hand-over to", 20000);
        if (!first || !checks || !logo || !next) {
            std::fprintf(stderr, "the app did not reach the hand-over:\n%s\n", qPrintable(lumivor.log().join('\n')));
            return false;
        }
        m_splash << double(first->ms);
        m_checksDone << double(checks->ms);
        m_logoDone << double(logo->ms);
        m_handOver << double(next->ms);
        m_resident << double(lumivor.residentKiB()) / 1024.0;
        if (mappings)
            *mappings = lv::bench::residentByMapping(lumivor.processId());
        for (const WatchedProcess::Line &line : lumivor.lines()) {
            const auto milestone = milestoneOf(line.text);
            if (!milestone)
                continue;
            if (!m_milestones.contains(milestone->first))
                m_milestones << milestone->first;
            m_arrived[milestone->first] << double(line.ms);
            m_inApp[milestone->first] << milestone->second;
        }
        return true;
    }

    void print(const char *title) const
    {
        const double baseMs = median(m_bare);
        const double modulesMs = median(m_modules);
        std::printf("%s, over %d runs (medians); baselines to first frame: bare QML window %.0f ms, the window "
                    "loading the app's Qt Quick modules, style and fonts %.0f ms\n",
                    title, int(m_bare.size()), baseMs, modulesMs);
        std::printf("  timeline (since the process was started; in brackets since main() began):\n");
        std::printf("    %-24s %6.0f ms\n", "process start", 0.0);
        for (const QString &name : std::as_const(m_milestones))
            std::printf("    %-24s %6.0f ms  (%.0f)\n", qPrintable(name), median(m_arrived.value(name)),
                        median(m_inApp.value(name)));
        std::printf("  splash first frame: %6.0f ms  ratio to the bare window %.2f (target at most 1.30), to the "
                    "window with the app's modules %.2f (target at most 1.10)\n",
                    median(m_splash), median(m_splash) / baseMs, median(m_splash) / modulesMs);
        std::printf("  hand-over:          %6.0f ms  ratio to baseline %.2f (includes the logo's %.1f s)\n",
                    median(m_handOver), median(m_handOver) / baseMs, kLogoMs / 1000.0);
        std::printf("  without the logo:   %6.0f ms  ratio to baseline %.2f (checks and sign-in status done: the "
                    "hand-over if the logo had played already)\n",
                    median(m_checksDone), median(m_checksDone) / baseMs);
        std::printf("  logo finished:      %6.0f ms  (hand-over %.0f ms after it)\n", median(m_logoDone),
                    median(m_handOver) - median(m_logoDone));
        std::printf("  resident memory at the first frame: app %.1f MiB, bare window %.1f MiB (ratio %.2f), window "
                    "with the app's modules %.1f MiB (ratio %.2f)\n",
                    median(m_splashResident), median(m_bareResident), median(m_splashResident) / median(m_bareResident),
                    median(m_modulesResident), median(m_splashResident) / median(m_modulesResident));
        std::printf("  resident memory at hand-over: %.1f MiB (target at most 150 in Release)\n", median(m_resident));
    }

private:
    QList<double> m_bare, m_bareResident, m_modules, m_modulesResident, m_splash, m_splashResident, m_checksDone, m_logoDone, m_handOver, m_resident;
    // Each milestone: when its line arrived (since the process was started)
    // and the time the app gives (since its main() began), in order.
    QStringList m_milestones;
    QMap<QString, QList<double>> m_arrived, m_inApp;
};

// The test service, made, used and ended on a thread of its own.
class ServiceThread
{
public:
    explicit ServiceThread(std::function<std::unique_ptr<TestService>()> make)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        onThread([this, &make] { m_service = make(); });
    }
    ~ServiceThread()
    {
        onThread([this] { m_service.reset(); });
        m_thread.quit();
        m_thread.wait();
    }

    void run(const std::function<void(TestService &)> &f)
    {
        onThread([this, &f] { f(*m_service); });
    }

private:
    template<typename F>
    void onThread(F f)
    {
        QMetaObject::invokeMethod(&m_context, f, Qt::BlockingQueuedConnection);
    }

    QThread m_thread;
    QObject m_context;
    std::unique_ptr<TestService> m_service;
};

} // namespace

int main(int argc, char *argv[])
{
    XServer x;
    if (!x.start()) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = lv::bench::shortMode(argc, argv) ? 1 : 5;
    // Both windows start in a desktop session, as a user's do: on a session bus
    // with an unlocked keyring for the app's token store. Without one the
    // keyring library first tries to launch a bus and the figure measures that.
    KeyringDaemon keyring;
    if (const QString reason = keyring.start(); !reason.isEmpty()) {
        std::fprintf(stderr, "no session keyring: %s\n", qPrintable(reason));
        return 1;
    }

    QTemporaryDir pkiDir;
    TestPki pki(pkiDir.path());
    QString error;
    const auto key = readSigningKey(QStringLiteral(LV_ENV_FILE), &error);
    const auto seed = readSeedFile(defaultSeedFile(), &error);
    if (!pki.prepare() || !key || !seed) {
        std::fprintf(stderr, "set-up failed: %s %s\n", qPrintable(pki.error()), qPrintable(error));
        return 1;
    }
    // The service answers on a thread of its own: this one waits for the
    // app's log lines, and an answer must not wait for that.
    ServiceThread service([&pki, &key, &seed] { return std::make_unique<TestService>(pki, TestServiceOptions{*key, *seed}); });
    quint16 port = 0;
    service.run([&port](TestService &s) {
        if (const int base = openAppBase(s); base >= 0)
            port = portOf(s, base);
    });
    if (port == 0) {
        std::fprintf(stderr, "the test service could not listen\n");
        return 1;
    }

    // A user's first launch (a new home: no stored configuration, no shader
    // cache) and a later one (the same home again), both sides alike.
    Launches first, later;
    QList<std::pair<QString, double>> contributors;
    for (int run = 0; run < runs; ++run) {
        QTemporaryDir home;
        QProcessEnvironment env = appEnvironment(home.path(), pki.caPemPath(), port);
        env.insert("DISPLAY", x.display());
        const bool keepMappings = run == runs / 2;
        for (Launches *launches : {&first, &later}) {
            if (!launches->measure(env, launches == &later && keepMappings ? &contributors : nullptr))
                return 1;
        }
    }

    first.print("first launch (a new home)");
    later.print("later launch (the same home again)");
    std::printf("  biggest contributors (later launch, one run, MiB resident):\n");
    for (qsizetype i = 0; i < std::min<qsizetype>(24, contributors.size()); ++i)
        std::printf("    %7.1f  %s\n", contributors.at(i).second, qPrintable(contributors.at(i).first));
    std::fflush(stdout);
    return 0;
}
