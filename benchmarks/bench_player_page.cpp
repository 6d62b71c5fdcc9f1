// From play pressed on a film's title page to the player page's first video
// frame drawn, against the mpv command-line player showing the same URL's
// first frame under the same X server, and resident memory while the page
// plays. Both use Mesa's software OpenGL and fetch the clip over HTTPS from
// the local test service.

#include "main/static_qml_modules.h"
#include "core/input/focus_navigator.h"
#include "services/root_navigator.h"
#include "utils/app_fonts.h"

#include "media_samples.h"
#include "mpv_video_item.h"
#include "playback_endpoints.h"
#include "playback_events.h"
#include "video_player_provider.h"

#include "ui/app_rig.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include "player_bench.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lv;
using namespace lv::test;
using namespace lv::bench;

namespace {

const QSize kSize(1280, 720);

// RootStack opens whatever URL is registered for MainShell, and measurePage registers the
// generated title file there, so the page under test stands where the app's shell would. Mirroring
// is inherited, so that page is laid out right to left.
const QByteArray kScene = R"(
import QtQuick
import Lumivor
Item {
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    RootStack { anchors.fill: parent; home: RootNavigator.MainShell }
}
)";

// The id is spliced in as plain digits: for 42 the text reads "contentId: 42 }", and the two
// closing braces end the screen and the FocusScope. measurePage finds the page by the objectName
// given here.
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

// The defaults double as the failure result: a negative time means no first frame was seen. rssKiB
// stays 0 unless memory was asked for, and url stays empty if the player page gave none.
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
    // Must come before the view is made, because the scene names MainShell as its home.
    RootNavigator::setScreenUrl(RootNavigator::Screen::MainShell, QUrl::fromLocalFile(titleFile));
    TestView view(kScene, kSize);
    if (!view.ready())
        return run;
    FocusNavigator::instance().attach(&view.view);
    QQuickItem *play = nullptr;
    // The predicate also assigns play, so the pointer is set once the wait succeeds. The page may
    // not exist at first, hence the null checks ahead of isVisible().
    if (!QTest::qWaitFor([&] {
            QQuickItem *page = view.find("titlePage");
            return page && (play = findUnder(page, QStringLiteral("playButton"))) && play->isVisible();
        }, 10000))
        return run;
    // Half a second for the page to settle, spent before the clock starts. The button then takes
    // focus, since the Return key goes to the focused item.
    QTest::qWait(500);
    play->forceActiveFocus();
    // Connected before play is pressed, so the close at the end of the run can't be missed.
    QSignalSpy closed(&PlaybackEvents::instance(), &PlaybackEvents::closed);

    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&view.view, Qt::Key_Return);
    MpvVideoItem *video = nullptr;
    // Polls until the player screen is on top and its video item exists. This time counts towards
    // the result, as the clock is already running.
    if (!QTest::qWaitFor([&] {
            QQuickItem *top = RootNavigator::instance().topScreen() == RootNavigator::Screen::VideoPlayerScreenDesktop
                                  ? RootNavigator::instance().currentItem() : nullptr;
            video = qobject_cast<MpvVideoItem *>(findUnder(top, QStringLiteral("playerVideo")));
            return video != nullptr;
        }, 5000))
        return run;
    QSignalSpy firstFrame(video, &MpvVideoItem::firstFrameDrawn);
    if (!firstFrame.wait(20000))
        return run;
    // Read before any other work, so the lookups and the memory wait below add nothing.
    // 412,500,000 ns gives 412.5 ms.
    run.pressToFrameMs = double(clock.nsecsElapsed()) / 1e6;
    QQuickItem *page = RootNavigator::instance().currentItem();
    if (auto *facade = qobject_cast<VideoPlayerProvider *>(page->property("facade").value<QObject *>()))
        run.url = facade->currentItem() ? facade->currentItem()->url() : QString();
    if (measureMemory) {
        // Two seconds of playback come before the reading, so it reflects a playing page and not
        // just its first frame.
        QTest::qWait(2000);
        run.rssKiB = residentKiB(QCoreApplication::applicationPid());
    }
    QTest::keyClick(&view.view, Qt::Key_Escape);
    // Lets the player finish closing before the view goes out of scope; a timeout here does not
    // void the figures already taken.
    closed.wait(10000);
    FocusNavigator::instance().detach();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QTemporaryDir home;
    // Set ahead of the display and the app's services, so settings are looked up in the temporary
    // directory and not in the user's own.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    // "--short": one run, for CI.
    const int runs = shortMode(argc, argv) ? 1 : 5;
    PlayerDisplay display(argc, argv);
    if (!display.ready())
        return 1;
    registerAppFonts();
    // Trusting the test service as a local-service build does.
    qputenv("LV_TRUST_ANCHOR", sharedPki().caPemPath().toLocal8Bit());
    // Applies to Qt connections made from here on in this process. mpv is given the CA file's path
    // separately.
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
    if (!signInAs(rig.service, 7)) {
        std::fprintf(stderr, "the test service's tokens did not sign in\n");
        return 1;
    }

    QTemporaryDir dir;
    const QString titleFile = dir.filePath(QStringLiteral("Title.qml"));
    {
        // The inner scope closes the file, which flushes it to disk before the QML engine loads
        // it.
        QFile file(titleFile);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write(titleScreen(testservice::playbackTitles::film));
    }

    // One warm-up of each, so neither pays for cold caches or first-time setup.
    const PageRun warm = measurePage(titleFile, false);
    // The URL is needed too: mpv is handed this one in the warm-up and in each measured run.
    if (warm.pressToFrameMs < 0 || warm.url.isEmpty()) {
        std::fprintf(stderr, "the page showed no frame\n");
        return 1;
    }
    const QString ca = sharedPki().caPemPath();
    mpvFirstFrame(warm.url, ca, display.display(), kSize, 20000, false);

    QList<double> page, cli;
    qint64 pageRss = 0, cliRss = 0;
    // Page and mpv take turns, so a slow spell on the machine tends to touch both sides and not
    // just one.
    for (int i = 0; i < runs; ++i) {
        // Memory is read in the final run alone: i = 4 of 5, or i = 0 with "--short".
        const bool last = i + 1 == runs;
        const PageRun a = measurePage(titleFile, last);
        const CliRun b = mpvFirstFrame(warm.url, ca, display.display(), kSize, 20000, last);
        // One failed side ends the benchmark with exit code 1, so both medians cover the same
        // number of runs.
        if (a.pressToFrameMs < 0 || b.startToFrameMs < 0) {
            std::fprintf(stderr, "run %d failed (page %.1f ms, mpv %.1f ms)\n", i + 1, a.pressToFrameMs,
                         b.startToFrameMs);
            return 1;
        }
        page << a.pressToFrameMs;
        cli << b.startToFrameMs;
        if (last) {
            pageRss = a.rssKiB;
            cliRss = b.rssKiB;
        }
    }
    // Medians of 600 ms and 400 ms give 1.50, which still prints "ok". A ratio above the target
    // changes the text only; the exit code stays 0.
    const double ratio = median(page) / median(cli);
    std::printf("play pressed on the title page to the first frame drawn, median of %d runs\n", runs);
    std::printf("  url: %s\n", qPrintable(warm.url));
    std::printf("  player page (streams asked, engine made, clip opened): %8.1f ms\n", median(page));
    std::printf("  mpv command line, start to first frame:               %8.1f ms\n", median(cli));
    std::printf("  ratio page / mpv: %.2f (target at most 1.5) %s\n", ratio, ratio <= 1.5 ? "ok" : "ABOVE TARGET");
    std::printf("resident memory while playing\n");
    std::printf("  this process (app modules, test service, page):       %8.1f MiB\n", double(pageRss) / 1024.0);
    std::printf("  mpv command line:                                     %8.1f MiB\n", double(cliRss) / 1024.0);
    return 0;
}
