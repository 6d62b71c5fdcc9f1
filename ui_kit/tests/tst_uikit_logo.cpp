/*
 * Checks the QML logo item's size, timing, failure path, painted result and accessibility in a
 * real window. Each test builds a Scene, which writes a small QML file to a temporary folder,
 * loads it and counts the logo's finished signals. A test must check ready() before it touches the
 * logo, because the root object exists only after a successful load. Tests that need a known
 * length play JSON files generated by asset(), and the others use the shipped animation. Results
 * that arrive later are polled with the QTRY macros, then checked again after a pause to catch a
 * second finish.
 */
#include <QAccessible>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>

// Pulls the statically linked QML module into this executable; without it the scene's import of
// Lumivor.UiKit would not resolve.
Q_IMPORT_QML_PLUGIN(Lumivor_UiKitPlugin)

namespace {

// A square moving across: `frames` frames at 30 fps, older keyframe format.
QByteArray animationOf(int frames)
{
    // arg() replaces every %1 at once, so the composition's end, the layer's end and the last
    // keyframe stay equal. With 30 frames all three become 30, which is one second at 30 fps.
    return QStringLiteral(R"({"v":"5.5.2","fr":30,"ip":0,"op":%1,"w":1920,"h":1080,"ddd":0,"assets":[],
"layers":[{"ddd":0,"ind":1,"ty":4,"nm":"box","sr":1,"ao":0,"ip":0,"op":%1,"st":0,"bm":0,
"ks":{"o":{"a":0,"k":100},"r":{"a":0,"k":0},"a":{"a":0,"k":[0,0,0]},"s":{"a":0,"k":[100,100,100]},
"p":{"a":1,"k":[{"t":0,"s":[800,540,0],"e":[1100,540,0],"i":{"x":[1],"y":[1]},"o":{"x":[0],"y":[0]}},{"t":%1}]}},
"shapes":[{"ty":"gr","it":[{"ty":"rc","d":1,"s":{"a":0,"k":[60,60]},"p":{"a":0,"k":[0,0]},"r":{"a":0,"k":0}},
{"ty":"fl","c":{"a":0,"k":[1,1,1,1]},"o":{"a":0,"k":100},"r":1},
{"ty":"tr","p":{"a":0,"k":[0,0]},"a":{"a":0,"k":[0,0]},"s":{"a":0,"k":[100,100]},"r":{"a":0,"k":0},"o":{"a":0,"k":100}}]}]}]})")
        .arg(frames)
        .toUtf8();
}

// Owns one window and the temporary folder its QML is loaded from, so every test starts with a
// fresh logo and a finish count of zero.
class Scene
{
public:
    // A logo of the given width in a window; `source` empty keeps the shipped asset.
    Scene(qreal width, const QString &source)
    {
        // An empty source leaves the property out of the QML altogether. Writing an empty string
        // there would override the item's own default.
        const QString sourceLine = source.isEmpty() ? QString() : QStringLiteral("source: \"%1\"").arg(source);
        // Width fills %1 first and the source line fills %2 last, so percent signs inside the
        // source are not taken for markers. finishedDuringCreation is set once, when the root
        // completes, and so tells a finish during loading from a later one.
        const QByteArray qml = QStringLiteral(R"(
import QtQuick
import Lumivor.UiKit
Rectangle {
    width: 600; height: 600
    color: "#0F0F0F"
    property int finishedCount: 0
    property bool finishedDuringCreation: false
    LvLogoAnimation {
        objectName: "logo"
        width: %1
        %2
        onFinished: parent.finishedCount++
    }
    Component.onCompleted: finishedDuringCreation = finishedCount > 0
}
)").arg(width).arg(sourceLine).toUtf8();
        QFile file(m_dir.filePath(QStringLiteral("Scene.qml")));
        if (file.open(QIODevice::WriteOnly))
            file.write(qml);
        // Closing flushes the text to disk before the view reads the file.
        file.close();
        // Qt 6.4 puts the static modules at qrc:/<URI>/.
        view.engine()->addImportPath(QStringLiteral("qrc:/"));
        view.setSource(QUrl::fromLocalFile(file.fileName()));
        view.show();
        // Both conditions matter: a QML error leaves the status short of Ready, and a window that
        // is not exposed may not render, so its animations would not advance.
        m_ready = view.status() == QQuickView::Ready && QTest::qWaitForWindowExposed(&view);
    }

    bool ready() const { return m_ready; }
    // Call only after ready() has returned true, since rootObject() is null when loading failed.
    // The item stays owned by the view and dies with the Scene.
    QQuickItem *logo() const { return view.rootObject()->findChild<QQuickItem *>(QStringLiteral("logo")); }
    int finishedCount() const { return view.rootObject()->property("finishedCount").toInt(); }

    QQuickView view;

private:
    QTemporaryDir m_dir;
    bool m_ready = false;
};

} // namespace

class LogoTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void boxSize_data();
    void boxSize();
    void playsFortyTwoPercentAtNaturalSpeed_data();
    void playsFortyTwoPercentAtNaturalSpeed();
    void missingAssetStillFinishes();
    void shippedLogoStandsOnItsFrame();
    void accessibleAsAnImage();

private:
    QString asset(int frames);
    QTemporaryDir m_assets;
};

void LogoTest::initTestCase()
{
    // Without the folder asset() could not write its files, and a failure here stops the whole run
    // before any test starts.
    QVERIFY(m_assets.isValid());
}

// Runs before each test function and each data row. Qt Test drops the warning pattern after each
// of them, so setting it once in initTestCase() would not last.
void LogoTest::init()
{
    // Without a finish handler or with one, the logo plays without warnings.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

// Returns a file URL for an animation of the given length. The file is written on first use and
// reused afterwards, so two tests asking for 30 frames share logo_30.json. QFile closes it on
// return, before a scene loads it.
QString LogoTest::asset(int frames)
{
    const QString path = m_assets.filePath(QStringLiteral("logo_%1.json").arg(frames));
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write(animationOf(frames));
    return QUrl::fromLocalFile(path).toString();
}

void LogoTest::boxSize_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<qreal>("scale");

    // Height follows width at 375 to 280, and scale is the width over 280: 420 / 280 is 1.5, and
    // 375 * 1.5 is 562.5.
    QTest::newRow("280") << 280.0 << 375.0 << 1.0;
    QTest::newRow("420") << 420.0 << 562.5 << 1.5;
    QTest::newRow("140") << 140.0 << 187.5 << 0.5;
}

void LogoTest::boxSize()
{
    QFETCH(qreal, width);
    QFETCH(qreal, height);
    QFETCH(qreal, scale);

    Scene scene(width, QString());
    QVERIFY(scene.ready());
    QQuickItem *logo = scene.logo();
    QCOMPARE(logo->width(), width);
    QCOMPARE(logo->height(), height);
    // The animation is far larger than the box and starts outside it, so without clipping it would
    // paint over its surroundings.
    QVERIFY(logo->clip());

    // The animation's 1920 by 1080 times the scale, centred across and just
    // below the middle down; it paints only as far as the box's far edges.
    auto *animation = logo->findChild<QQuickItem *>(QStringLiteral("logoAnimation"));
    // The geometry is read only once the animation shows, which may be some time after the window
    // is exposed.
    QTRY_VERIFY(animation->isVisible());
    const QPointF origin = animation->mapToItem(logo, QPointF(0, 0));
    // At width 420 the scale is 1.5, so x is (420 - 2880) / 2 = -1230 and y is (562.5 - 1620) *
    // 1.00709 / 2, about -532.5.
    QCOMPARE(origin.x(), (width - 1920 * scale) / 2);
    QCOMPARE(origin.y(), (height - 1080 * scale) * (1 + 0.007092198581560183) / 2);
    const QRectF drawn = animation->mapRectToItem(logo, QRectF(0, 0, animation->width(), animation->height()));
    const QString farEdges = QString("%1 by %2").arg(drawn.right()).arg(drawn.bottom());
    QVERIFY2(drawn.right() >= width && drawn.bottom() >= height, qPrintable(farEdges));
    // The overshoot must stay below one animation pixel, which is `scale` wide: at width 420 the
    // right edge must lie from 420 up to, but not including, 421.5.
    QVERIFY2(drawn.right() < width + scale && drawn.bottom() < height + scale, qPrintable(farEdges));
}

void LogoTest::playsFortyTwoPercentAtNaturalSpeed_data()
{
    QTest::addColumn<int>("frames");
    QTest::addColumn<int>("playMs");
    QTest::addColumn<bool>("wait");

    // The play time is 42 percent of the length: 30 frames at 30 fps last 1000 ms, giving 420, and
    // 150 frames last 5000 ms, giving 2100. The longer row checks only the computed duration,
    // which saves the real wait.
    QTest::newRow("1 s plays 420 ms") << 30 << 420 << true;
    QTest::newRow("5 s plays 2.1 s") << 150 << 2100 << false;
}

void LogoTest::playsFortyTwoPercentAtNaturalSpeed()
{
    QFETCH(int, frames);
    QFETCH(int, playMs);
    QFETCH(bool, wait);

    // Started before the scene exists, so the elapsed time also covers loading. That suits a lower
    // bound but could not serve as an upper one.
    QElapsedTimer clock;
    clock.start();
    Scene scene(280, asset(frames));
    QVERIFY(scene.ready());
    QQuickItem *logo = scene.logo();
    QTRY_COMPARE(logo->property("playDurationMs").toInt(), playMs);
    if (!wait)
        return;
    QTRY_COMPARE_WITH_TIMEOUT(scene.finishedCount(), 1, 5000);
    // Not at once and not faster than its frames: the render loop advances
    // animations by frame, which on a loaded machine runs a little ahead of the clock.
    QVERIFY2(clock.elapsed() >= playMs * 0.85, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(logo->property("progress").toReal(), 0.42);
    // It stands still on that frame and finishes once.
    QTest::qWait(300);
    QCOMPARE(logo->property("progress").toReal(), 0.42);
    QCOMPARE(scene.finishedCount(), 1);
}

void LogoTest::missingAssetStillFinishes()
{
    // Nothing exists at this path, so the load fails. The warning filter from init() still
    // applies, so the failure also has to be silent.
    Scene scene(280, QStringLiteral("qrc:/Lumivor/UiKit/assets/animations/missing.json"));
    QVERIFY(scene.ready());
    QQuickItem *logo = scene.logo();
    // Not at once, after the next frame.
    QCOMPARE(scene.view.rootObject()->property("finishedDuringCreation").toBool(), false);
    QTRY_COMPARE(scene.finishedCount(), 1);
    QVERIFY(logo->property("loadFailed").toBool());
    // A failed load must not collapse the item: it keeps the box of a 280 wide logo while the
    // animation inside stays hidden.
    QCOMPARE(logo->size(), QSizeF(280, 375));
    QVERIFY(!logo->findChild<QQuickItem *>(QStringLiteral("logoAnimation"))->isVisible());
    // Leaves time for a second finished signal, which would raise the count to 2.
    QTest::qWait(100);
    QCOMPARE(scene.finishedCount(), 1);
}

void LogoTest::shippedLogoStandsOnItsFrame()
{
    Scene scene(280, QString());
    QVERIFY(scene.ready());
    QTRY_COMPARE_WITH_TIMEOUT(scene.finishedCount(), 1, 6000);
    QTest::qWait(200);
    // The logo sits at the window's origin, so this crop is exactly its 280 by 375 box.
    const QImage shot = scene.view.grabWindow().copy(0, 0, 280, 375);
    // The picture is written to the working directory before the checks, so it is there to look at
    // when they fail.
    const QString out = QDir::current().filePath(QStringLiteral("logo_at_42.png"));
    shot.save(out);
    int white = 0, accent = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The word lies under the badge.
            white += y > 220 && c.red() > 230 && c.green() > 230 && c.blue() > 230;
            // The tolerance allows for blended edges and slight rendering differences: red may be
            // 59 to 97, green 77 to 115, and blue must exceed 235.
            accent += qAbs(c.red() - 0x4E) < 20 && qAbs(c.green() - 0x60) < 20 && c.blue() > 235;
        }
    }
    // The badge and the white word are both on screen at the stopping frame.
    QVERIFY2(accent > 5000, qPrintable(QString::number(accent)));
    QVERIFY2(white > 800, qPrintable(QString::number(white)));
}

void LogoTest::accessibleAsAnImage()
{
    Scene scene(280, asset(30));
    QVERIFY(scene.ready());
    QAccessible::setActive(true);
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(scene.logo());
    QVERIFY(accessible);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("لومیور"));
    QCOMPARE(accessible->role(), QAccessible::Graphic);
}

QTEST_MAIN(LogoTest)
#include "tst_uikit_logo.moc"
