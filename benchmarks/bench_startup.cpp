// Time from process start to the splash's first frame and to the hand-over to
// the next screen, against a bare QML window started the same way in the same
// run, under a private X server with the local test service; and the resident
// memory at the hand-over.
#include "settings_files.h"
#include "test_pki.h"
#include "test_service.h"
#include "ui/app_process.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

using namespace lv::test;
using namespace lv::testservice;

namespace {

constexpr int kRuns = 5;

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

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

    QTemporaryDir pkiDir;
    TestPki pki(pkiDir.path());
    QString error;
    const auto key = readSigningKey(QStringLiteral(LV_ENV_FILE), &error);
    const auto seed = readSeedFile(defaultSeedFile(), &error);
    if (!pki.prepare() || !key || !seed) {
        std::fprintf(stderr, "set-up failed: %s %s\n", qPrintable(pki.error()), qPrintable(error));
        return 1;
    }
    TestService service(pki, {*key, *seed});
    const int base = service.openBase(BaseMode::Normal, builtInPort(QStringLiteral(LV_ENV_FILE)));
    if (base < 0) {
        std::fprintf(stderr, "port %d is taken\n", builtInPort(QStringLiteral(LV_ENV_FILE)));
        return 1;
    }
    for (const char *path : {"/lv/app-config.json", "/mirror2/lv/app-config.json"})
        service.addMirror(base, QLatin1String(path));

    QList<double> bare, splash, checksDone, handOver, resident;
    for (int run = 0; run < kRuns; ++run) {
        QTemporaryDir home;
        QProcessEnvironment env = appEnvironment(home.path(), pki.caPemPath());
        env.insert("DISPLAY", x.display());
        {
            WatchedProcess baseline;
            baseline.start(QStringLiteral(LV_BARE_BINARY), {}, env);
            const auto frame = baseline.waitForLine("first frame", 20000);
            if (!frame) {
                std::fprintf(stderr, "the bare window drew nothing\n");
                return 1;
            }
            bare << double(frame->ms);
        }
        WatchedProcess lumivor;
        lumivor.start(QStringLiteral(LV_APP_BINARY), {}, env);
        const auto first = lumivor.waitForLine("first frame of LumivorApp.qml", 20000);
        const auto checks = lumivor.waitForLine("checks done", 20000);
        const auto next = lumivor.waitForLine("hand-over to", 20000);
        if (!first || !checks || !next) {
            std::fprintf(stderr, "the app did not reach the hand-over:\n%s\n", qPrintable(lumivor.log().join('\n')));
            return 1;
        }
        splash << double(first->ms);
        checksDone << double(checks->ms);
        handOver << double(next->ms);
        resident << double(lumivor.residentKiB()) / 1024.0;
    }

    const double baseMs = median(bare);
    std::printf("start-up over %d runs (medians), baseline: bare QML window to first frame = %.0f ms\n", kRuns,
                baseMs);
    std::printf("  splash first frame: %6.0f ms  ratio to baseline %.2f\n", median(splash), median(splash) / baseMs);
    std::printf("  hand-over:          %6.0f ms  ratio to baseline %.2f (includes the logo's %.1f s)\n",
                median(handOver), median(handOver) / baseMs, 5.0 * 0.42);
    std::printf("  without the logo:   %6.0f ms  ratio to baseline %.2f (checks done, ready to hand over)\n",
                median(checksDone), median(checksDone) / baseMs);
    std::printf("  resident memory at hand-over: %.1f MiB\n", median(resident));
    std::fflush(stdout);
    return 0;
}
