/*
 * Plays real media through the video item on a private X display and judges the outcome mainly
 * from grabbed window pictures. The main function brings up the display and the application, then
 * initTestCase prepares the media rig and the two-colour clip that the later tests share. A
 * typical test creates an engine, has showVideo build a view from QML text and open a clip in it,
 * waits for the position to advance, and then grabs or drives the item. The engine is declared
 * before the view in each test, so at the end of the scope the view and its item go first.
 */
#include "media_kit_engine.h"
#include "mpv_video_controller.h"
#include "mpv_video_item.h"
#include "support/media_rig.h"

#include "opengl_display.h"

#include <QCoroTask>
#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <mpv/client.h>

#include <atomic>
#include <chrono>
#include <clocale>
#include <random>
#include <thread>

// Pulls in the statically linked plugin of the QML module that the scenes import as
// Lumivor.Player. The macro has to stay outside any namespace.
Q_IMPORT_QML_PLUGIN(Lumivor_PlayerPlugin)

using namespace lv;
using std::chrono::milliseconds;

namespace {

// Linux lists one directory per thread of the process under /proc/self/task, so counting the
// entries counts the threads.
int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Share of pixels brighter than a dark grey.
double litShare(const QImage &image, QRect area = {})
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // A null rectangle, the default, means the whole image. Any other area must lie inside the
    // image and not be empty, since its size is the divisor below.
    if (area.isNull())
        area = rgb.rect();
    qint64 lit = 0;
    // QRect's bottom() and right() are the last row and column inside the rectangle, hence <=. A
    // band 45 high from the top covers rows 0 to 44.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            lit += qGray(rgb.pixel(x, y)) > 40;
    return double(lit) / double(area.width() * area.height());
}

// Share of pixels whose grey value differs by more than 24 of 255: 100 against 124 does not count,
// 100 against 125 does. The loops take their limits from the first image, so both must have the
// same size. A change of hue that keeps the grey value goes unnoticed.
double changedShare(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 changed = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            changed += qAbs(qGray(x.pixel(col, row)) - qGray(y.pixel(col, row))) > 24;
    return double(changed) / double(x.width() * x.height());
}

// A still picture, red over its top half and blue over its bottom half, so
// that a grab shows where the picture went and which way up.
QString makeTwoColourClip(const QString &dir)
{
    const QString path = dir + QStringLiteral("/two-colour.mp4");
    QProcess ffmpeg;
    // ffmpeg writes its messages to standard error; merging the channels lets readAll() below pick
    // them up for the warning.
    ffmpeg.setProcessChannelMode(QProcess::MergedChannels);
    // Draws 320x180 at 25 frames a second for 4 seconds, 100 equal frames. The blue box starts at
    // y 90, exactly half-way down, so the probes can rely on the border being at mid-height.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-loglevel"), QStringLiteral("error"), QStringLiteral("-y"), QStringLiteral("-f"),
                  QStringLiteral("lavfi"), QStringLiteral("-i"),
                  QStringLiteral("color=c=red:s=320x180:r=25:d=4,drawbox=x=0:y=90:w=320:h=90:color=blue:t=fill"),
                  QStringLiteral("-pix_fmt"), QStringLiteral("yuv420p"), QStringLiteral("-c:v"), QStringLiteral("libx264"),
                  path});
    // waitForFinished() also returns false when ffmpeg could not be started. The empty path
    // returned then is what the tests check before they use the clip.
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0) {
        qWarning("ffmpeg: %s", ffmpeg.readAll().constData());
        return {};
    }
    return path;
}

// One expected colour at one pixel of a grab. The scenes give positions in item units, so the two
// agree only while the window has a device pixel ratio of 1.
struct Probe
{
    QPoint at;
    QColor colour;
};

// The probes that do not show their colour, each as "x,y: got #rrggbb".
QStringList misses(const QImage &grab, const QList<Probe> &probes)
{
    QStringList out;
    for (const Probe &probe : probes) {
        const QColor got = grab.pixelColor(probe.at);
        // Each channel may be off by up to 48, which leaves room for video compression and colour
        // conversion. Full red still passes as (207, 48, 48), while the half-faded red (255, 128,
        // 128) is too far from it to be mistaken for it.
        if (std::abs(got.red() - probe.colour.red()) > 48 || std::abs(got.green() - probe.colour.green()) > 48
            || std::abs(got.blue() - probe.colour.blue()) > 48)
            out << QStringLiteral("%1,%2: got %3 for %4")
                       .arg(probe.at.x())
                       .arg(probe.at.y())
                       .arg(got.name(), probe.colour.name());
    }
    return out;
}

QString grabPath(const QString &name)
{
    // LV_GRAB_DIR is a string literal set by the build. mkpath() also succeeds when the directory
    // exists, so each caller can go through here without preparing anything.
    QDir().mkpath(QStringLiteral(LV_GRAB_DIR));
    return QDir(QStringLiteral(LV_GRAB_DIR)).filePath(name);
}

} // namespace

// Lets a list of probes be a test data column and be read back with QFETCH. It specialises a Qt
// template, so it has to stand at global scope, after the unnamed namespace has closed.
Q_DECLARE_METATYPE(QList<Probe>)

// The video item on real OpenGL (Mesa's software renderer) under a private X server.
class TestVideoItem : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void showsMovingFrames();
    void coverAndContain_data();
    void coverAndContain();
    void placedInTheScene_data();
    void placedInTheScene();
    void animationsKeepTheirRate();
    void rapidChangesWhileFramesRender_data();
    void rapidChangesWhileFramesRender();
    void videoPlayerControls();
    void teardownReleasesThePlayer();

private:
    // mpv's libmpv output leaves the drawing to the application's render context, and its null
    // audio output needs no sound device. Reads m_rig, so it may be called only once
    // initTestCase() has run.
    MediaKitEngineOptions options() const
    {
        return {QStringLiteral("libmpv"), QStringLiteral("null"), test::MediaRig::kNetworkTimeoutSeconds,
                m_rig->caFile()};
    }
    // A view of the given QML with its video item playing the URL; a file's
    // URL is opened as the app opens its own files.
    std::unique_ptr<QQuickView> showVideo(const QByteArray &qml, MediaKitEngine &engine, const QUrl &url,
                                          QSize size, MpvVideoItem **itemOut);

    std::unique_ptr<test::MediaRig> m_rig;
    // Holds the two-colour clip and deletes it together with the test object, so the clip is there
    // for the whole run.
    QTemporaryDir m_dir;
    // Empty if ffmpeg failed; the tests that use the clip verify this first.
    QString m_twoColour;
};

void TestVideoItem::initTestCase()
{
    m_rig = std::make_unique<test::MediaRig>();
    m_twoColour = makeTwoColourClip(m_dir.path());
}

std::unique_ptr<QQuickView> TestVideoItem::showVideo(const QByteArray &qml, MediaKitEngine &engine,
                                                     const QUrl &url, QSize size, MpvVideoItem **itemOut)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral("qrc:/"));
    // The root item follows the window size, so the size passed in is also the size of the scene.
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    view->resize(size);
    // Owned by the view, which needs the component as long as it shows the content made from it.
    auto *component = new QQmlComponent(view->engine(), view.get());
    component->setData(qml, QUrl(QStringLiteral("qrc:/test/View.qml")));
    // Faulty QML is only logged here. No video item is found then, *itemOut stays null, and the
    // caller's QVERIFY(item) fails the test.
    if (!component->isReady())
        qWarning() << component->errors();
    view->setContent(QUrl(), component, component->create());
    view->show();
    *itemOut = view->rootObject() ? view->rootObject()->findChild<MpvVideoItem *>(QStringLiteral("video")) : nullptr;
    if (*itemOut) {
        (*itemOut)->setEngine(&engine);
        // waitFor() runs an event loop until the open request has finished, so the window stays
        // served meanwhile. That does not mean a frame has been drawn, which is why the tests go
        // on to poll the position.
        QCoro::waitFor(url.isLocalFile() ? engine.openLocalFile(url.toLocalFile())
                                         : engine.open(url.toString(), {}, {}, {}));
    }
    return view;
}

void TestVideoItem::showsMovingFrames()
{
    MediaKitEngine engine(options());
    MpvVideoItem *item = nullptr;
    const QByteArray qml = "import QtQuick\nimport Lumivor.Player\n"
                           "Item { MpvVideoItem { objectName: \"video\"; anchors.fill: parent } }";
    auto view = showVideo(qml, engine, m_rig->clip360, {640, 360}, &item);
    QVERIFY(item);
    QSignalSpy firstFrame(item, &MpvVideoItem::firstFrameDrawn);
    QVERIFY(firstFrame.wait(10000) || firstFrame.size() == 1);
    // The grabs are taken once the position has passed 300 ms and then 1500 ms, so a playing clip
    // has had time to change its picture.
    QTRY_VERIFY_WITH_TIMEOUT(item->position() > 300, 5000);
    const QImage first = view->grabWindow();
    QTRY_VERIFY_WITH_TIMEOUT(item->position() > 1500, 5000);
    const QImage second = view->grabWindow();
    QVERIFY(first.save(grabPath(QStringLiteral("video-item-1.png"))));
    QVERIFY(second.save(grabPath(QStringLiteral("video-item-2.png"))));
    QVERIFY2(litShare(first) > 0.3, qPrintable(QString::number(litShare(first))));
    // A first frame that merely stayed on screen would pass the brightness check; this one needs
    // more than 1% of the pixels to differ between the grabs.
    QVERIFY2(changedShare(first, second) > 0.01, qPrintable(QString::number(changedShare(first, second))));
    QCOMPARE(item->videoWidth(), 640);
    QCOMPARE(item->videoHeight(), 360);
    QVERIFY(item->playing());
}

void TestVideoItem::coverAndContain_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("barsAboveAndBelow");
    QTest::newRow("contain") << "Contain" << true;
    QTest::newRow("cover") << "Cover" << false;
}

// A 16:9 picture in a square item.
void TestVideoItem::coverAndContain()
{
    // The mode is pasted into the QML as an enum name, so the data column must spell it exactly as
    // the item's type does.
    QFETCH(QString, mode);
    QFETCH(bool, barsAboveAndBelow);
    MediaKitEngine engine(options());
    MpvVideoItem *item = nullptr;
    const QByteArray qml = "import QtQuick\nimport Lumivor.Player\nItem { MpvVideoItem { objectName: \"video\"; "
                           "anchors.fill: parent; fillMode: MpvVideoItem." + mode.toLatin1() + " } }";
    auto view = showVideo(qml, engine, m_rig->clip720, {360, 360}, &item);
    QVERIFY(item);
    QTRY_VERIFY_WITH_TIMEOUT(item->position() > 500, 10000);
    const QImage grab = view->grabWindow();
    grab.save(grabPath(QStringLiteral("video-item-%1.png").arg(mode.toLower())));
    // In the 360x360 window a contained 16:9 picture is 202.5 high and leaves bars of 78.75 above
    // and below. The top band, 45 rows, lies wholly within the bar, and the middle band, rows 135
    // to 224, wholly within the picture. When covering, the picture reaches both.
    const QRect topBand(0, 0, grab.width(), grab.height() / 8);
    const QRect middle(0, grab.height() * 3 / 8, grab.width(), grab.height() / 4);
    QVERIFY(litShare(grab, middle) > 0.3);
    if (barsAboveAndBelow)
        QVERIFY2(litShare(grab, topBand) < 0.02, qPrintable(QString::number(litShare(grab, topBand))));
    else
        QVERIFY2(litShare(grab, topBand) > 0.3, qPrintable(QString::number(litShare(grab, topBand))));
}

void TestVideoItem::placedInTheScene_data()
{
    // The scene: a white 400x300 window, the item as the row places it, and
    // a green square over part of it, above the item in stacking order.
    QTest::addColumn<QByteArray>("scene");
    QTest::addColumn<QList<Probe>>("probes");
    const QColor red(255, 0, 0), blue(0, 0, 255), white(255, 255, 255), green(0, 255, 0);
    // Ends at (30, 30), so it does not touch an item placed at (40, 30). It covers the video only
    // in the row that fills the window; the row below it brings a larger rectangle for that
    // purpose.
    const QByteArray square = "Rectangle { x: 10; y: 10; width: 20; height: 20; color: \"#00ff00\" }";
    // 160x90 at (40, 30): red from y 30 to 75, blue to 120.
    const QList<Probe> placed{{{120, 50}, red}, {{120, 100}, blue}, {{20, 150}, white}, {{300, 200}, white},
                              {{20, 20}, green}};

    // Fitted into 400x300, the picture would be 225 high, from y 37.5 to 262.5, with its colour
    // border at 150. The probes at y 60 and 240 are inside it, and stay right if it covers the
    // window instead.
    QTest::newRow("filling the window") << "MpvVideoItem { objectName: \"video\"; anchors.fill: parent }\n" + square
                                        << QList<Probe>{{{200, 60}, red}, {{200, 240}, blue}, {{20, 20}, green}};
    // The green rectangle reaches to (50, 40) and so overlaps the item's corner at (40, 30). The
    // probe at (45, 35) is in that overlap and shows which of them is on top.
    QTest::newRow("placed in it")
        << QByteArray("MpvVideoItem { objectName: \"video\"; x: 40; y: 30; width: 160; height: 90 }\n"
                      "Rectangle { x: 10; y: 10; width: 40; height: 30; color: \"#00ff00\" }")
        << QList<Probe>{{{120, 50}, red}, {{120, 100}, blue}, {{20, 150}, white}, {{300, 200}, white},
                        {{45, 35}, green}};
    // The parent ends at x 120 but the item would reach x 200. The probes at x 160 are in the part
    // cut off and must show the white window.
    QTest::newRow("clipped by its parent")
        << "Item { x: 40; y: 30; width: 80; height: 90; clip: true\n"
           "  MpvVideoItem { objectName: \"video\"; width: 160; height: 90 } }\n" + square
        << QList<Probe>{{{60, 50}, red}, {{60, 100}, blue}, {{160, 50}, white}, {{160, 100}, white}, {{20, 20}, green}};
    // Half of red (255, 0, 0) plus half of white gives (255, 127.5, 127.5), hence the 128 in the
    // expected colours; blue works out the same way.
    QTest::newRow("half shown over white")
        << "MpvVideoItem { objectName: \"video\"; x: 40; y: 30; width: 160; height: 90; opacity: 0.5 }\n" + square
        << QList<Probe>{{{120, 50}, QColor(255, 128, 128)}, {{120, 100}, QColor(128, 128, 255)}, {{300, 200}, white},
                        {{20, 20}, green}};
    // A layer is first drawn to a texture of its own and then placed in the scene. The geometry
    // equals that of the plain placement, so the same probes must hold.
    QTest::newRow("in a layer")
        << "Item { x: 40; y: 30; width: 160; height: 90; layer.enabled: true\n"
           "  MpvVideoItem { objectName: \"video\"; anchors.fill: parent } }\n" + square
        << placed;
    // The offsets add up to the same place, 20 + 20 and 10 + 20 giving (40, 30), but the layer is
    // larger than the item. The picture therefore has to land at the right offset inside the
    // layer's texture.
    QTest::newRow("in a layer's part")
        << "Item { x: 20; y: 10; width: 200; height: 130; layer.enabled: true\n"
           "  MpvVideoItem { objectName: \"video\"; x: 20; y: 20; width: 160; height: 90 } }\n" + square
        << placed;
    // Scaled about its centre (120, 75), the item shrinks to 80x45, from x 80 to 160 and y 52.5 to
    // 97.5. The white probes at (120, 45) and (70, 75) were inside it at full size.
    QTest::newRow("half size")
        << "MpvVideoItem { objectName: \"video\"; x: 40; y: 30; width: 160; height: 90; scale: 0.5 }\n" + square
        << QList<Probe>{{{120, 60}, red}, {{120, 90}, blue}, {{120, 45}, white}, {{70, 75}, white}, {{20, 20}, green}};
    QTest::newRow("upside down")
        << "MpvVideoItem { objectName: \"video\"; x: 40; y: 30; width: 160; height: 90; rotation: 180 }\n" + square
        << QList<Probe>{{{120, 50}, blue}, {{120, 100}, red}, {{20, 150}, white}, {{20, 20}, green}};
    // Turned a quarter clockwise about its centre (120, 75): its top on the right.
    QTest::newRow("turned a quarter")
        << "MpvVideoItem { objectName: \"video\"; x: 40; y: 30; width: 160; height: 90; rotation: 90 }\n" + square
        << QList<Probe>{{{150, 75}, red}, {{90, 75}, blue}, {{140, 10}, red}, {{40, 75}, white}, {{20, 20}, green}};
}

// Wherever the scene puts the item, the picture lands there upright, under
// what lies above it, clipped and faded as the scene says.
void TestVideoItem::placedInTheScene()
{
    QFETCH(QByteArray, scene);
    QFETCH(QList<Probe>, probes);
    QVERIFY(!m_twoColour.isEmpty());
    MediaKitEngine engine(options());
    MpvVideoItem *item = nullptr;
    auto view = showVideo("import QtQuick\nimport Lumivor.Player\nRectangle { color: \"white\"\n" + scene + "\n}", engine,
                          QUrl::fromLocalFile(m_twoColour), {400, 300}, &item);
    QVERIFY(item);
    QTRY_VERIFY_WITH_TIMEOUT(item->position() > 300, 10000);
    QImage grab;
    QStringList missed;
    // The position can advance before the matching frame is in the window, so the grab is repeated
    // until all probes fit. The comma expression stores each attempt, so the failure message and
    // the picture saved below belong to the last one.
    QTRY_VERIFY2_WITH_TIMEOUT((grab = view->grabWindow(), missed = misses(grab, probes)).isEmpty(),
                              qPrintable(missed.join(QStringLiteral("; "))), 5000);
    // The row name becomes part of the file name, with dashes for spaces: "half size" gives
    // video-placed-half-size.png.
    grab.save(grabPath(QStringLiteral("video-placed-%1.png").arg(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'-'))));
    QCoro::waitFor(engine.dispose());
}

// Something moving over the playing video (a spinner, controls fading) is
// drawn at the scene's rate, not held to the video's 25 frames a second by
// the drawing of the video's frames.
void TestVideoItem::animationsKeepTheirRate()
{
    QVERIFY(!m_twoColour.isEmpty());
    MediaKitEngine engine(options());
    MpvVideoItem *item = nullptr;
    const QByteArray qml = "import QtQuick\nimport Lumivor.Player\n"
                           "Item { MpvVideoItem { objectName: \"video\"; anchors.fill: parent }\n"
                           "  Rectangle { width: 20; height: 20\n"
                           "    RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite } } }";
    // Counted on the render thread, so it outlives the view.
    std::atomic<int> sceneFrames = 0;
    auto view = showVideo(qml, engine, QUrl::fromLocalFile(m_twoColour), {320, 180}, &item);
    QVERIFY(item);
    // The window emits frameSwapped on the render thread. The direct connection runs the lambda
    // there too, so frames are counted even while the GUI thread is busy, and the counter has to
    // be atomic.
    connect(view.get(), &QQuickWindow::frameSwapped, this, [&sceneFrames] { ++sceneFrames; }, Qt::DirectConnection);
    QTRY_VERIFY_WITH_TIMEOUT(item->position() > 300, 10000);
    // Read on a thread of its own: a read waits for libmpv's core, which may
    // be waiting for a frame that only this thread's event loop brings.
    const auto videoFrames = [&engine] {
        // -2 means no answer yet, and -1 that the property could not be read. Shared ownership
        // lets the detached thread still store its value if the wait below has given up and this
        // function has returned.
        const auto shown = std::make_shared<std::atomic<int64_t>>(-2);
        // The captures are evaluated on the calling thread, so the engine is not touched from the
        // new one; only the handle is used there.
        std::thread([h = engine.videoController()->handle(), shown] {
            int64_t value = -1;
            mpv_get_property(h.get(), "estimated-frame-number", MPV_FORMAT_INT64, &value);
            *shown = value;
        }).detach();
        // qWaitFor() keeps processing events, which brings the frames that the core may be waiting
        // for before it can answer.
        if (!QTest::qWaitFor([&shown] { return *shown != -2; }, 5000))
            return int64_t(-1);
        return int64_t(*shown);
    };
    const int scene0 = sceneFrames;
    const int64_t video0 = videoFrames();
    // At 25 frames a second this gives about 37 video frames, and the wait fits into the 4-second
    // clip.
    QTest::qWait(1500);
    const int scenes = sceneFrames - scene0;
    const int64_t videos = videoFrames() - video0;
    // Guards the comparison below: with a stalled video, almost any number of scene frames would
    // count as faster.
    QVERIFY2(videos > 20, qPrintable(QString::number(videos)));
    // For 37 video frames more than 55 scene frames are needed. A scene held to the video's rate
    // would draw only about as many as the video.
    QVERIFY2(scenes > videos * 3 / 2, qPrintable(QStringLiteral("%1 scene frames for %2 video frames").arg(scenes).arg(videos)));
    QCoro::waitFor(engine.dispose());
}

void TestVideoItem::rapidChangesWhileFramesRender_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::newRow("filling the window") << QByteArray("anchors.fill: parent");
    // 400x225 is 16:9, as is the 640x360 window of the other row. The clips fill such an item
    // under either fit, so the mode left over from the loop does not matter to the final check.
    QTest::newRow("placed in the scene") << QByteArray("x: 40; y: 30; width: 400; height: 225");
}

// Seeks, quality switches (another file, another size), track, fit, sound and
// speed changes in quick succession while the item draws: libmpv's core may be
// waiting for the render thread just then (a decoder buffer, a new size), and
// the render thread for the GUI thread's next frame, so nothing the GUI thread
// asks of libmpv may wait for the core.
void TestVideoItem::rapidChangesWhileFramesRender()
{
    QFETCH(QByteArray, item);
    MediaKitEngine engine(options());
    MpvVideoItem *video = nullptr;
    const QByteArray qml = "import QtQuick\nimport Lumivor.Player\nRectangle { color: \"white\"\n"
                           "MpvVideoItem { objectName: \"video\"; " + item + " } }";
    const QString clips[] = {m_rig->samples->clip360(), m_rig->samples->clip720()};
    auto view = showVideo(qml, engine, QUrl::fromLocalFile(clips[0]), {640, 360}, &video);
    QVERIFY(video);
    QTRY_VERIFY_WITH_TIMEOUT(video->position() > 300, 10000);

    // A fixed seed and plain modulo repeat the same steps in each run. The standard fixes the
    // generator's output but not that of its distributions, which can differ between libraries.
    std::mt19937 random(20240601);
    const auto pick = [&random](int n) { return int(random() % unsigned(n)); };
    int clip = 0;
    // 240 steps make 30 rounds through the eight kinds of change, so each kind is always followed
    // by the same next one and only values and pauses vary.
    for (int step = 0; step < 240; ++step) {
        switch (step % 8) {
        case 0: QCoro::waitFor(engine.seekTo(milliseconds(pick(15000)))); break;
        case 1: video->setFillMode(pick(2) ? MpvVideoItem::FillMode::Cover : MpvVideoItem::FillMode::Contain); break;
        case 2: QCoro::waitFor(engine.selectTextTrack(pick(2) ? std::optional(QStringLiteral("1")) : std::nullopt)); break;
        case 3: video->setMuted(!video->muted()); break;
        case 4: QCoro::waitFor(engine.setSpeed(pick(2) ? 1.5 : 1.0)); break;
        case 5:
            // Opens the other clip in about one round of three; 1 - clip flips the index between 0
            // and 1. The random start position makes the switch coincide with a seek.
            if (pick(3) == 0) {
                clip = 1 - clip;
                QCoro::waitFor(engine.openLocalFile(clips[clip], milliseconds(pick(10000))));
            }
            break;
        case 6: video->setVolume(50 + pick(50)); break;
        // Plays in three cases out of four, so the video runs most of the time and a pause is
        // usually lifted a round later.
        case 7: QCoro::waitFor(pick(4) ? engine.play() : engine.pause()); break;
        }
        // Pauses of 0 to 24 ms let the changes fall at different moments of the frame being drawn.
        QTest::qWait(pick(25));
    }

    // Still playing, and still drawn: the last file's frames reach the item.
    QCoro::waitFor(engine.setSpeed(1.0));
    // The loop's last step, 239, is a play-or-pause one, so the player may be paused here. There
    // is no call to play(): opening a file is expected to start playback by itself.
    QCoro::waitFor(engine.openLocalFile(clips[0]));
    QTRY_VERIFY_WITH_TIMEOUT(video->playing() && video->position() > 500, 10000);
    QCOMPARE(video->videoWidth(), 640);
    // The item's area in window coordinates, drawn in by 4 pixels on each side; the placed item
    // leaves 392x217 to look at.
    const QRect shown = video->mapRectToScene(video->boundingRect()).toAlignedRect().adjusted(4, 4, -4, -4);
    QTRY_VERIFY_WITH_TIMEOUT(litShare(view->grabWindow(), shown) > 0.3, 5000);
    QCoro::waitFor(engine.dispose());
}

void TestVideoItem::videoPlayerControls()
{
    MediaKitEngine engine(options());
    MpvVideoItem *item = nullptr;
    // The player's inner item is given the object name when the component completes, which happens
    // inside create(). It is thus in place when showVideo() looks for "video".
    const QByteArray qml = "import QtQuick\nimport QtQuick.Controls\nimport Lumivor.Player\n"
                           "VideoPlayer { id: player; Component.onCompleted: player.video.objectName = \"video\" }";
    auto view = showVideo(qml, engine, m_rig->clip360, {640, 360}, &item);
    QVERIFY(item);
    QTRY_VERIFY_WITH_TIMEOUT(item->playing() && item->position() > 1000, 10000);
    auto *playPause = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("videoPlayPause"));
    auto *time = view->rootObject()->findChild<QObject *>(QStringLiteral("videoTime"));
    auto *mute = view->rootObject()->findChild<QQuickItem *>(QStringLiteral("videoMute"));
    QVERIFY(playPause && time && mute);
    QVERIFY2(time->property("text").toString().endsWith(QStringLiteral(" / 0:20")), qPrintable(time->property("text").toString()));
    // Emits the button's signal by name instead of sending a mouse event, so this checks what the
    // handler does and not where the button lies.
    QVERIFY(QMetaObject::invokeMethod(playPause, "clicked"));
    QTRY_VERIFY_WITH_TIMEOUT(!item->playing(), 3000);
    QVERIFY(QMetaObject::invokeMethod(mute, "clicked"));
    // Checked at once, without polling: the item has to report the new mute state as soon as it is
    // asked for, whereas playing is given 3 seconds to follow.
    QVERIFY(item->muted());
    QVERIFY(QMetaObject::invokeMethod(playPause, "clicked"));
    QTRY_VERIFY_WITH_TIMEOUT(item->playing(), 3000);
    QVERIFY(view->grabWindow().save(grabPath(QStringLiteral("video-player.png"))));
}

// The renderer frees its render context and lets the player go with the view.
void TestVideoItem::teardownReleasesThePlayer()
{
    // Taken before the engine exists, so threads left running by earlier tests are in the baseline
    // and do not count against this one.
    const int before = threadCount();
    {
        MediaKitEngine engine(options());
        MpvVideoItem *item = nullptr;
        const QByteArray qml = "import QtQuick\nimport Lumivor.Player\n"
                               "Item { MpvVideoItem { objectName: \"video\"; anchors.fill: parent } }";
        auto view = showVideo(qml, engine, m_rig->clip360, {320, 180}, &item);
        QVERIFY(item);
        QTRY_VERIFY_WITH_TIMEOUT(item->position() > 300, 10000);
        // The engine is disposed of while the view and its renderer still exist, and the view is
        // dropped after that. This is the order in which a renderer could keep the player alive.
        QCoro::waitFor(engine.dispose());
        view.reset();
    }
    // Threads end some time after their owners, so the count is polled. One extra thread is
    // tolerated: from a baseline of 12, 13 passes and 14 fails.
    QTRY_VERIFY_WITH_TIMEOUT(threadCount() <= before + 1, 5000);
}

LV_TEST_MAIN(argc, argv)
{
    // A private X server; the item needs real OpenGL, here Mesa's software renderer.
    lv::test::XServer x;
    // QGuiApplication connects to the display in its constructor, so the server must be running
    // and selected with drawOn() before that. Being declared first, it also outlives the
    // application.
    if (!x.start({1280, 800})) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    lv::test::drawOn(x);
    QGuiApplication app(argc, argv);
    // Must come after the application object, whose constructor sets the locale from the
    // environment. libmpv refuses to create a player unless LC_NUMERIC is "C", since it reads and
    // writes numbers with a decimal point.
    std::setlocale(LC_NUMERIC, "C");
    TestVideoItem test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_video_item.moc"
