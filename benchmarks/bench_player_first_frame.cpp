// Open to the first video frame drawn in the video item, against the mpv
// command-line player showing the same URL's first frame under the same X
// server, and resident memory while playing. Both use Mesa's software OpenGL
// and fetch the clip over HTTPS from the local test service.

#include "media_kit_engine.h"
#include "mpv_video_item.h"
#include "support/media_rig.h"

#include "player_bench.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QThread>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumivor_PlayerPlugin)

using namespace lv::bench;

namespace {

constexpr int kRuns = 5;
const QSize kSize(1280, 720);

struct ItemRun
{
    double openToFrameMs = -1;
    double createToFrameMs = -1;
    qint64 rssKiB = 0;
};

// A fresh engine and view per run; the window is up before the clock starts.
ItemRun measureItem(const lv::test::MediaRig &rig, bool measureMemory)
{
    ItemRun run;
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(kSize);
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nimport Lumivor.Player\n"
                      "Item { MpvVideoItem { objectName: \"video\"; anchors.fill: parent } }",
                      QUrl(QStringLiteral("qrc:/bench/View.qml")));
    view.setContent(QUrl(), &component, component.create());
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return run;
    auto *item = view.rootObject()->findChild<lv::MpvVideoItem *>(QStringLiteral("video"));

    QElapsedTimer clock;
    clock.start();
    lv::MediaKitEngine engine({QStringLiteral("libmpv"), QStringLiteral("null"), 5, rig.caFile()});
    QSignalSpy firstFrame(item, &lv::MpvVideoItem::firstFrameDrawn);
    item->setEngine(&engine);
    const qint64 created = clock.nsecsElapsed();
    QCoro::waitFor(engine.open(rig.clip720.toString(), {}, {}, {}));
    if (firstFrame.isEmpty() && !firstFrame.wait(15000))
        return run;
    const qint64 drawn = clock.nsecsElapsed();
    run.openToFrameMs = double(drawn - created) / 1e6;
    run.createToFrameMs = double(drawn) / 1e6;
    if (measureMemory) {
        QTest::qWait(2000);
        run.rssKiB = residentKiB(QCoreApplication::applicationPid());
    }
    QCoro::waitFor(engine.dispose());
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    lv::bench::PlayerDisplay display(argc, argv);
    if (!display.ready())
        return 1;

    // The test service answers on a thread of its own (the rig's), like a
    // server elsewhere: neither player waits for the other's rendering.
    lv::test::MediaRig rig;

    const qint64 baselineRss = residentKiB(QCoreApplication::applicationPid());
    // One warm-up of each, so neither pays for cold disk caches or first-time setup.
    measureItem(rig, false);
    mpvFirstFrame(rig.clip720.toString(), rig.caFile(), display.display(), kSize, 15000, false);

    QList<double> item, itemFromCreate, cli;
    qint64 itemRss = 0, cliRss = 0;
    for (int i = 0; i < kRuns; ++i) {
        const bool last = i + 1 == kRuns;
        const ItemRun a = measureItem(rig, last);
        const CliRun b = mpvFirstFrame(rig.clip720.toString(), rig.caFile(), display.display(), kSize, 15000, last);
        if (a.openToFrameMs < 0 || b.startToFrameMs < 0) {
            std::fprintf(stderr, "run %d failed (item %.1f ms, mpv %.1f ms)\n", i + 1, a.openToFrameMs, b.startToFrameMs);
            return 1;
        }
        item << a.openToFrameMs;
        itemFromCreate << a.createToFrameMs;
        cli << b.startToFrameMs;
        if (last) {
            itemRss = a.rssKiB;
            cliRss = b.rssKiB;
        }
    }
    const double ratio = median(item) / median(cli);
    std::printf("first frame of a %dx%d H.264 clip over HTTPS, median of %d runs\n", kSize.width(), kSize.height(), kRuns);
    std::printf("  video item, open to first frame drawn:      %8.1f ms\n", median(item));
    std::printf("  video item, engine creation to first frame: %8.1f ms\n", median(itemFromCreate));
    std::printf("  mpv command line, start to first frame:     %8.1f ms\n", median(cli));
    std::printf("  ratio item / mpv: %.2f (target at most 1.5) %s\n", ratio, ratio <= 1.5 ? "ok" : "ABOVE TARGET");
    std::printf("resident memory while playing\n");
    std::printf("  this process (item, test service, Qt):      %8.1f MiB\n", double(itemRss) / 1024.0);
    std::printf("    of which since before the first engine:   %8.1f MiB\n", double(itemRss - baselineRss) / 1024.0);
    std::printf("  mpv command line:                           %8.1f MiB\n", double(cliRss) / 1024.0);
    return 0;
}
