// From play pressed on a film's title page to the player page's first video
// frame drawn, against the mpv command-line player showing the same URL's
// first frame under the same X server, and resident memory while the page
// plays. Both use Mesa's software OpenGL and fetch the clip over HTTPS from
// the local test service.

#include "main/static_qml_modules.h"
#include "auth/auth_session.h"
#include "auth/token_pair.h"
#include "core/input/focus_navigator.h"
#include "features/auth/auth_provider.h"
#include "services/root_navigator.h"
#include "utils/app_fonts.h"

#include "media_samples.h"
#include "mpv_video_item.h"
#include "playback_endpoints.h"
#include "playback_events.h"
#include "video_player_provider.h"

#include "ui/app_rig.h"
#include "ui/opengl_display.h"
#include "ui/test_view.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <clocale>
#include <cstdio>

using namespace lv;
using namespace lv::test;

namespace {

constexpr int kRuns = 5;
const QSize kSize(1280, 720);

const QByteArray kScene = R"(
import QtQuick
import Lumivor
Item {
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    RootStack { anchors.fill: parent; home: RootNavigator.MainShell }
}
)";

QByteArray titleScreen(qint64 contentId)
{
    return QByteArray(R"(
import QtQuick
import Lumivor
import Lumivor.Title
FocusScope {
    ContentDetailScreenDesktop { objectName: "titlePage"; anchors.fill: parent; focus: true; contentId: )")
        + QByteArray::number(contentId) + " }\n}\n";
}

QQuickItem *findIn(QQuickItem *item, QLatin1String name)
{
    if (!item)
        return nullptr;
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = findIn(child, name))
            return found;
    }
    return nullptr;
}

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

struct PageRun
{
    double pressToFrameMs = -1;
    qint64 rssKiB = 0;
    QString url;
};

// One title page per run; the clock starts when play is pressed.
PageRun measurePage(const QString &titleFile, bool measureMemory)
{
    PageRun run;
    RootNavigator::setScreenUrl(RootNavigator::Screen::MainShell, QUrl::fromLocalFile(titleFile));
    TestView view(kScene, kSize);
    if (!view.ready())
        return run;
    FocusNavigator::instance().attach(&view.view);
    QQuickItem *play = nullptr;
    if (!QTest::qWaitFor([&] {
            QQuickItem *page = view.find("titlePage");
            return page && (play = findIn(page, QLatin1String("playButton"))) && play->isVisible();
        }, 10000))
        return run;
    QTest::qWait(500);
    play->forceActiveFocus();
    QSignalSpy closed(&PlaybackEvents::instance(), &PlaybackEvents::closed);

    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&view.view, Qt::Key_Return);
    MpvVideoItem *video = nullptr;
    if (!QTest::qWaitFor([&] {
            QQuickItem *top = RootNavigator::instance().topScreen() == RootNavigator::Screen::VideoPlayerScreenDesktop
                                  ? RootNavigator::instance().currentItem() : nullptr;
            video = qobject_cast<MpvVideoItem *>(findIn(top, QLatin1String("playerVideo")));
            return video != nullptr;
        }, 5000))
        return run;
    QSignalSpy firstFrame(video, &MpvVideoItem::firstFrameDrawn);
    if (!firstFrame.wait(20000))
        return run;
    run.pressToFrameMs = double(clock.nsecsElapsed()) / 1e6;
    QQuickItem *page = RootNavigator::instance().currentItem();
    if (auto *facade = qobject_cast<VideoPlayerProvider *>(page->property("facade").value<QObject *>()))
        run.url = facade->currentItem() ? facade->currentItem()->url() : QString();
    if (measureMemory) {
        QTest::qWait(2000);
        run.rssKiB = residentKiB(QCoreApplication::applicationPid());
    }
    QTest::keyClick(&view.view, Qt::Key_Escape);
    closed.wait(10000);
    FocusNavigator::instance().detach();
    return run;
}

// mpv logs "first video frame after restart shown" once the picture is on screen.
double measureCli(const QString &url, const QString &caFile, const QString &display, qint64 *rss)
{
    QProcess mpv;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("LIBGL_ALWAYS_SOFTWARE"), QStringLiteral("1"));
    mpv.setProcessEnvironment(env);
    mpv.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList args{QStringLiteral("--no-config"), QStringLiteral("--ytdl=no"), QStringLiteral("--ao=null"),
                           QStringLiteral("--vo=gpu"), QStringLiteral("--gpu-context=x11egl"),
                           QStringLiteral("--hwdec=no"), QStringLiteral("--tls-verify=yes"),
                           QStringLiteral("--no-osc"), QStringLiteral("--load-stats-overlay=no"),
                           QStringLiteral("--load-osd-console=no"), QStringLiteral("--load-auto-profiles=no"),
                           QStringLiteral("--tls-ca-file=") + caFile,
                           QStringLiteral("--geometry=%1x%2").arg(kSize.width()).arg(kSize.height()),
                           QStringLiteral("--msg-level=all=warn,cplayer=v"), url};
    QElapsedTimer clock;
    clock.start();
    mpv.start(QStringLiteral("mpv"), args);
    if (!mpv.waitForStarted(5000))
        return -1;
    QByteArray out;
    bool shown = false;
    {
        QEventLoop loop;
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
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
    const double ms = shown ? double(clock.nsecsElapsed()) / 1e6 : -1;
    if (shown && rss) {
        QTest::qWait(2000);
        *rss = residentKiB(mpv.processId());
    }
    if (!shown)
        std::fprintf(stderr, "mpv showed no frame:\n%s\n", out.constData());
    mpv.terminate();
    if (!mpv.waitForFinished(3000)) {
        mpv.kill();
        mpv.waitForFinished(3000);
    }
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    XServer x;
    if (!x.start({1920, 1080})) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    drawOn(x);
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    registerAppFonts();
    // Trusting the test service as a local-service build does.
    qputenv("LV_TRUST_ANCHOR", sharedPki().caPemPath().toLocal8Bit());
    QSslConfiguration::setDefaultConfiguration(trustingTestCa());

    testservice::MediaSamples samples(QStringLiteral(LV_MEDIA_CACHE_DIR));
    if (!samples.prepare()) {
        std::fprintf(stderr, "sample media: %s\n", qPrintable(samples.error()));
        return 1;
    }
    AppRig rig;
    testservice::addPlaybackEndpoints(rig.service, 0,
                                      {samples.clip360(), samples.clip720(), samples.subtitleUtf8(),
                                       samples.subtitleUtf16(), samples.subtitleWindows1256()});
    const auto issued = rig.service.issueTokens(7);
    QString error;
    const auto pair = TokenPair::fromJson(QJsonObject{{"access_token", issued.accessToken},
                                                      {"refresh_token", issued.refreshToken},
                                                      {"expires_at", issued.expiresAt},
                                                      {"refresh_expires_at", issued.refreshExpiresAt}},
                                          &error);
    if (!pair) {
        std::fprintf(stderr, "tokens: %s\n", qPrintable(error));
        return 1;
    }
    await(Lv::services().session().start(*pair, 7));
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());

    QTemporaryDir dir;
    const QString titleFile = dir.filePath(QStringLiteral("Title.qml"));
    {
        QFile file(titleFile);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(titleScreen(testservice::playbackTitles::film));
    }

    // One warm-up of each, so neither pays for cold caches or first-time setup.
    const PageRun warm = measurePage(titleFile, false);
    if (warm.pressToFrameMs < 0 || warm.url.isEmpty()) {
        std::fprintf(stderr, "the page showed no frame\n");
        return 1;
    }
    const QString ca = sharedPki().caPemPath();
    measureCli(warm.url, ca, x.display(), nullptr);

    QList<double> page, cli;
    qint64 pageRss = 0, cliRss = 0;
    for (int i = 0; i < kRuns; ++i) {
        const bool last = i + 1 == kRuns;
        const PageRun a = measurePage(titleFile, last);
        const double b = measureCli(warm.url, ca, x.display(), last ? &cliRss : nullptr);
        if (a.pressToFrameMs < 0 || b < 0) {
            std::fprintf(stderr, "run %d failed (page %.1f ms, mpv %.1f ms)\n", i + 1, a.pressToFrameMs, b);
            return 1;
        }
        page << a.pressToFrameMs;
        cli << b;
        if (last)
            pageRss = a.rssKiB;
    }
    const double ratio = median(page) / median(cli);
    std::printf("play pressed on the title page to the first frame drawn, median of %d runs\n", kRuns);
    std::printf("  url: %s\n", qPrintable(warm.url));
    std::printf("  player page (streams asked, engine made, clip opened): %8.1f ms\n", median(page));
    std::printf("  mpv command line, start to first frame:               %8.1f ms\n", median(cli));
    std::printf("  ratio page / mpv: %.2f (target at most 1.5) %s\n", ratio, ratio <= 1.5 ? "ok" : "ABOVE TARGET");
    std::printf("resident memory while playing\n");
    std::printf("  this process (app modules, test service, page):       %8.1f MiB\n", double(pageRss) / 1024.0);
    std::printf("  mpv command line:                                     %8.1f MiB\n", double(cliRss) / 1024.0);
    return 0;
}
