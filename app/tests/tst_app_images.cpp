#include "features/settings/settings_dialog_state.h"
#include "ui/app_rig.h"
#include "ui/opengl_display.h"
#include "ui/test_view.h"
#include "utils/image_cache.h"
#include "utils/network_image.h"
#include "utils/network_image_factory.h"
#include "utils/toast_utils.h"
#include "main/static_qml_modules.h"

#include "image_endpoints.h"
#include "support/service_rig.h"

#include <QDirIterator>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QStandardPaths>

using namespace lv;
using lv::test::TestView;

namespace {

// One LvImage of 100 by 150 that can be taken down and put up again, with
// placeholder and fallback the test can tell apart.
const QByteArray kScene = R"(
import QtQuick
import Lumivor
Item {
    id: root
    property string source
    property bool shown: true
    property real side: 100
    readonly property var view: loader.item
    Loader {
        id: loader
        active: root.shown
        sourceComponent: LvImage {
            width: root.side
            height: root.side * 1.5
            fadeDuration: 0
            source: root.source
            placeholder: Item { objectName: "placeholderBox" }
            fallback: Item { objectName: "fallbackBox" }
        }
    }
}
)";

// A view whose sides are laid out one after the other, as a layout sets them.
const QByteArray kSteppedScene = R"(
import QtQuick
import Lumivor
Item {
    property alias source: picture.source
    property alias boxWidth: picture.width
    property alias boxHeight: picture.height
    LvImage {
        id: picture
        objectName: "picture"
        width: 0; height: 0
        fadeDuration: 0
    }
}
)";

// The cached files of the disk cache (Qt names them by hash, ending in ".d").
QStringList cachedFiles()
{
    QStringList files;
    QDirIterator it(ImageCache::diskFolder(), {QStringLiteral("*.d")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

class ImageScene
{
public:
    explicit ImageScene(const QUrl &source) : m_view(kScene, {200, 200})
    {
        if (m_view.ready())
            m_view.root()->setProperty("source", source);
    }

    bool ready() const { return m_view.ready(); }
    QObject *image() const { return qvariant_cast<QObject *>(m_view.root()->property("view")); }
    int status() const { return image() ? image()->property("status").toInt() : -1; }
    // The Qt Quick Image inside the view.
    QQuickItem *content() const
    {
        auto *item = qobject_cast<QQuickItem *>(image());
        for (QQuickItem *child : item ? item->childItems() : QList<QQuickItem *>())
            if (child->inherits("QQuickImage"))
                return child;
        return nullptr;
    }
    bool shows(const char *name) const { return m_view.find(name) != nullptr; }

    // Takes the view down and puts it up again, with Qt's memory cache
    // emptied in between, so the image comes from the network manager again.
    void reload()
    {
        m_view.root()->setProperty("shown", false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ImageCache::clearMemory();
        m_view.root()->setProperty("shown", true);
    }

private:
    TestView m_view;
};

constexpr int kReady = 1; // Image.Ready
constexpr int kError = 3; // Image.Error

class ToastLog
{
public:
    ToastLog()
    {
        ToastUtils &toasts = ToastUtils::instance();
        toasts.reset();
        toasts.registerHost(&m_host);
        m_connection = QObject::connect(&toasts, &ToastUtils::changed, [this, &toasts] {
            if (toasts.isVisible() && toasts.serial() != m_serial) {
                m_serial = toasts.serial();
                shown << (toasts.isError() ? "error: " : "success: ") + toasts.message();
            }
        });
        m_serial = toasts.serial();
    }
    ~ToastLog()
    {
        QObject::disconnect(m_connection);
        ToastUtils::instance().reset();
    }
    QStringList shown;

private:
    QQuickItem m_host;
    QMetaObject::Connection m_connection;
    int m_serial = 0;
};

// A 200 by 150 picture: red, green and blue columns (50, 100 and 50 wide)
// under a white band 30 high. Shown cropped in a 100 by 150 box, only the
// green column and the band's middle are in view.
QByteArray bandedImage()
{
    QByteArray ppm = "P6\n200 150\n255\n";
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) {
            const bool band = y < 30;
            ppm.append(char(band || x < 50 ? 255 : 0));
            ppm.append(char(band || (x >= 50 && x < 150) ? 255 : 0));
            ppm.append(char(band || x >= 150 ? 255 : 0));
        }
    return ppm;
}

const QByteArray kRoundedScene = R"(
import QtQuick
import Lumivor
Rectangle {
    property alias source: picture.source
    property alias zoom: picture.zoom
    property alias topLeftRadius: picture.topLeftRadius
    readonly property alias picture: picture
    color: "black"
    LvImage {
        id: picture
        objectName: "picture"
        x: 10; y: 10; width: 100; height: 150
        fadeDuration: 0
        radius: 20
    }
}
)";

// Whether any item under `item` still draws through an offscreen layer.
bool anyLayer(QQuickItem *item)
{
    if (auto *layer = qvariant_cast<QObject *>(item->property("layer")); layer && layer->property("enabled").toBool())
        return true;
    for (QQuickItem *child : item->childItems())
        if (anyLayer(child))
            return true;
    return false;
}

} // namespace

class ImagesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void loadableAddresses_data();
    void loadableAddresses();
    void decodeSize_data();
    void decodeSize();
    void loadsOnceThenFromTheDiskCache();
    void resizedWhileLoadingStillArrives();
    void laidOutInStepsIsAskedForOnce();
    void unusableAddressShowsTheFallback_data();
    void unusableAddressShowsTheFallback();
    void settingsClearingEmptiesTheDiskCache();
    void imagesTrustWhatTheCoreTrusts();
    void roundedImageCutsCornersCropsAndZooms_data();
    void roundedImageCutsCornersCropsAndZooms();

private:
    QSslConfiguration m_systemDefault;
    QTemporaryDir m_home;
    std::unique_ptr<testservice::ImageHost> m_host;
};

void ImagesTest::initTestCase()
{
    // The cache folder of this run, not the user's.
    QVERIFY(m_home.isValid());
    qputenv("XDG_CACHE_HOME", m_home.path().toUtf8());
    QVERIFY(ImageCache::diskFolder().startsWith(m_home.path()));
    // What the boot step does in a local-service build: the test service's
    // trust anchor joins the default TLS settings.
    m_systemDefault = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(test::trustingTestCa());
    m_host = std::make_unique<testservice::ImageHost>(test::sharedPki());
    QVERIFY(m_host->isListening());
}

void ImagesTest::loadableAddresses_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("loadable");
    QTest::newRow("https") << "https://media.example/p/1.jpg" << true;
    QTest::newRow("http") << "http://127.0.0.1:8080/p.jpg" << true;
    QTest::newRow("scheme in capitals") << "HTTPS://media.example/p.jpg" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no host") << "https:///p.jpg" << false;
    QTest::newRow("local file") << "file:///etc/passwd" << false;
    QTest::newRow("resource") << "qrc:/Lumivor/assets/x.png" << false;
    QTest::newRow("inline data") << "data:image/png;base64,iVBORw0KGgo=" << false;
    QTest::newRow("ftp") << "ftp://media.example/p.jpg" << false;
    QTest::newRow("relative") << "p/1.jpg" << false;
}

void ImagesTest::loadableAddresses()
{
    QFETCH(QString, url);
    QFETCH(bool, loadable);
    QCOMPARE(NetworkImage::isLoadable(QUrl(url)), loadable);
}

void ImagesTest::decodeSize_data()
{
    QTest::addColumn<QSizeF>("logical");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("fallback");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("card at ratio 1") << QSizeF(140, 210) << 1.0 << QSize(350, 500) << QSize(140, 210);
    QTest::newRow("card at ratio 1.5") << QSizeF(140, 210) << 1.5 << QSize(350, 500) << QSize(210, 315);
    QTest::newRow("truncated, not rounded") << QSizeF(140.7, 210) << 1.25 << QSize(350, 500) << QSize(175, 262);
    QTest::newRow("not laid out yet") << QSizeF(0, 0) << 2.0 << QSize(350, 500) << QSize(350, 500);
    QTest::newRow("below one pixel") << QSizeF(0.4, 10) << 1.0 << QSize(350, 500) << QSize(350, 10);
    QTest::newRow("width only") << QSizeF(185, 0) << 2.0 << QSize(350, 0) << QSize(370, 0);
    QTest::newRow("negative") << QSizeF(-5, 20) << 1.0 << QSize(600, 0) << QSize(600, 20);
}

void ImagesTest::decodeSize()
{
    QFETCH(QSizeF, logical);
    QFETCH(qreal, ratio);
    QFETCH(QSize, fallback);
    QFETCH(QSize, pixels);
    QCOMPARE(NetworkImage::decodeSize(logical.width(), logical.height(), ratio, fallback), pixels);
}

void ImagesTest::loadsOnceThenFromTheDiskCache()
{
    QVERIFY(ImageCache::clearAll() == std::nullopt);
    const QUrl poster = m_host->add(QStringLiteral("/posters/1.ppm"), testservice::sampleImage({400, 600}));

    ImageScene scene(poster);
    QVERIFY(scene.ready());
    QTRY_COMPARE(scene.status(), kReady);
    QCOMPARE(m_host->hits(poster), 1);
    QVERIFY(!scene.shows("placeholderBox"));
    // Decoded at the size shown (this screen's ratio is 1), not at 400 by 600.
    QCOMPARE(scene.content()->implicitWidth(), 100.0);
    QCOMPARE(scene.content()->implicitHeight(), 150.0);
    const QStringList files = cachedFiles();
    QCOMPARE(files.size(), 1);
    QVERIFY(!files.first().contains(QStringLiteral("posters"))); // a hash, not the address

    // Again, and from another engine (its own managers): the disk cache answers.
    scene.reload();
    QTRY_COMPARE(scene.status(), kReady);
    {
        ImageScene other(poster);
        QVERIFY(other.ready());
        QTRY_COMPARE(other.status(), kReady);
        QCOMPARE(m_host->hits(poster), 1);
    } // gone, so Qt's memory cache lets go of the image (a shown image stays there)

    // Emptied, the next load asks the host again.
    QCOMPARE(ImageCache::clearAll(), std::nullopt);
    QVERIFY(cachedFiles().isEmpty());
    scene.reload();
    QTRY_COMPARE(scene.status(), kReady);
    QCOMPARE(m_host->hits(poster), 2);
    QCOMPARE(cachedFiles().size(), 1); // and it is cached anew
}

void ImagesTest::resizedWhileLoadingStillArrives()
{
    QVERIFY(ImageCache::clearAll() == std::nullopt);
    const QUrl poster = m_host->add(QStringLiteral("/posters/resized.ppm"), testservice::sampleImage({400, 600}));
    // Laid out only after its load began: the first request is cancelled
    // while its connection is still being set up, and a second one follows.
    TestView view(kScene, {200, 200});
    QVERIFY(view.ready());
    view.root()->setProperty("side", 0);
    view.root()->setProperty("source", poster);
    QTest::qWait(5);
    view.root()->setProperty("side", 100);
    auto *image = qvariant_cast<QObject *>(view.root()->property("view"));
    QTRY_COMPARE_WITH_TIMEOUT(image->property("status").toInt(), kReady, 5000);
}

void ImagesTest::laidOutInStepsIsAskedForOnce()
{
    QVERIFY(ImageCache::clearAll() == std::nullopt);
    ImageCache::clearMemory();
    const QUrl poster = m_host->add(QStringLiteral("/posters/stepped.ppm"), testservice::sampleImage({400, 600}));
    TestView view(kSteppedScene, {200, 200});
    QVERIFY(view.ready());
    auto *picture = view.find("picture");
    QQuickItem *content = nullptr;
    for (QQuickItem *child : picture->childItems())
        if (child->inherits("QQuickImage"))
            content = child;
    QVERIFY(content);
    // Nothing is asked for at 0 by 0, nor with one side laid out.
    view.root()->setProperty("source", poster);
    QTest::qWait(50);
    QCOMPARE(content->property("source").toUrl(), QUrl());
    view.root()->setProperty("boxWidth", 100);
    QTest::qWait(50);
    QCOMPARE(content->property("source").toUrl(), QUrl());
    QCOMPARE(picture->property("status").toInt(), 0); // Image.Null: waiting, not failed
    view.root()->setProperty("boxHeight", 150);
    QTRY_COMPARE(picture->property("status").toInt(), kReady);
    QCOMPARE(m_host->hits(poster), 1);
    QCOMPARE(content->implicitWidth(), 100.0);
    QCOMPARE(content->implicitHeight(), 150.0);
}

void ImagesTest::unusableAddressShowsTheFallback_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("empty") << "empty";
    QTest::newRow("local file") << "file";
    QTest::newRow("ftp on the host's port") << "ftp";
    QTest::newRow("not found") << "missing";
}

void ImagesTest::unusableAddressShowsTheFallback()
{
    QFETCH(QString, kind);
    // A real image file: only the address rule keeps it from showing.
    QTemporaryDir dir;
    const QString file = dir.filePath("poster.ppm");
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(testservice::sampleImage({20, 30}));
    out.close();

    const QUrl existing = m_host->add(QStringLiteral("/posters/kept.ppm"));
    QUrl source;
    if (kind == "file")
        source = QUrl::fromLocalFile(file);
    else if (kind == "ftp")
        source = QUrl(existing.toString().replace(QStringLiteral("https:"), QStringLiteral("ftp:")));
    else if (kind == "missing")
        source = QUrl(existing.toString() + QStringLiteral(".gone"));
    const int hitsBefore = m_host->hits(existing);

    ImageScene scene(source);
    QVERIFY(scene.ready());
    QTRY_COMPARE(scene.status(), kError);
    QVERIFY(scene.image()->property("failed").toBool());
    QTRY_VERIFY(scene.shows("fallbackBox"));
    QVERIFY(!scene.shows("placeholderBox"));
    QCOMPARE(m_host->hits(existing), hitsBefore);
    if (kind == "missing")
        QCOMPARE(m_host->hits(source), 1); // an http(s) address is asked for, and fails
    else
        QCOMPARE(scene.content()->property("source").toUrl(), QUrl()); // nothing was requested
}

void ImagesTest::settingsClearingEmptiesTheDiskCache()
{
    const QUrl poster = m_host->add(QStringLiteral("/posters/2.ppm"));
    ImageScene scene(poster);
    QVERIFY(scene.ready());
    QTRY_COMPARE(scene.status(), kReady);
    QVERIFY(!cachedFiles().isEmpty());
    const int hits = m_host->hits(poster);

    ToastLog toasts;
    QTemporaryDir folders;
    SettingsDialogState state;
    state.setCacheFolders({folders.filePath("t"), ImageCache::diskFolder(), folders.filePath("d")});
    state.setClearWaitMs(1);
    state.clearAppCache();
    QTRY_VERIFY(!state.clearing());
    QCOMPARE(toasts.shown, QStringList{"success: حافظه کش رم و دیسک با موفقیت پاکسازی شد"});
    QVERIFY(cachedFiles().isEmpty());

    // The live cache still works after clearing: the next load is stored again.
    scene.reload();
    QTRY_COMPARE(scene.status(), kReady);
    QCOMPARE(m_host->hits(poster), hits + 1);
    QCOMPARE(cachedFiles().size(), 1);
}

void ImagesTest::imagesTrustWhatTheCoreTrusts()
{
    // Qt's defaults alone trust the system roots, not the test service.
    const QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
    QSslConfiguration::setDefaultConfiguration(m_systemDefault);
    const auto restore = qScopeGuard([&] {
        Lv::install(nullptr);
        QSslConfiguration::setDefaultConfiguration(trusting);
    });
    QCOMPARE(ImageCache::clearAll(), std::nullopt);
    const QUrl poster = m_host->add(QStringLiteral("/posters/anchored.ppm"));
    {
        ImageScene scene(poster);
        QVERIFY(scene.ready());
        QTRY_COMPARE(scene.status(), kError);
        QCOMPARE(m_host->hits(poster), 0); // refused in the handshake
    }

    // A core started with the anchor, as a local-service boot or a test rig
    // starts it: its images trust the anchor too, and only while it is installed.
    {
        test::AppRig rig;
        QVERIFY(NetworkImageFactory::tls().has_value());
        ImageCache::clearMemory();
        ImageScene scene(poster);
        QVERIFY(scene.ready());
        QTRY_COMPARE(scene.status(), kReady);
        QCOMPARE(m_host->hits(poster), 1);
    }
    Lv::install(nullptr);
    QVERIFY(!NetworkImageFactory::tls().has_value());
    QCOMPARE(ImageCache::clearAll(), std::nullopt);
    ImageCache::clearMemory();
    ImageScene refused(poster);
    QVERIFY(refused.ready());
    QTRY_COMPARE(refused.status(), kError);
    QCOMPARE(m_host->hits(poster), 1);
}

void ImagesTest::roundedImageCutsCornersCropsAndZooms_data()
{
    // Points in the box; the colour the grab shows there.
    QTest::addColumn<qreal>("zoom");
    QTest::addColumn<qreal>("topLeftRadius");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("expected");
    const QColor black(Qt::black), white(Qt::white), green(Qt::green);
    QTest::newRow("corner cut") << 1.0 << 20.0 << QPoint(1, 1) << black;
    QTest::newRow("lower corner cut") << 1.0 << 20.0 << QPoint(98, 148) << black;
    QTest::newRow("inside the curve") << 1.0 << 20.0 << QPoint(8, 8) << white;
    QTest::newRow("band in view") << 1.0 << 20.0 << QPoint(50, 10) << white;
    QTest::newRow("left edge: cropped to the middle") << 1.0 << 20.0 << QPoint(2, 100) << green;
    QTest::newRow("right edge: cropped to the middle") << 1.0 << 20.0 << QPoint(97, 100) << green;
    QTest::newRow("zoomed: the band moves out") << 2.0 << 20.0 << QPoint(50, 10) << green;
    QTest::newRow("zoomed: corners still cut") << 2.0 << 20.0 << QPoint(1, 1) << black;
    QTest::newRow("one square corner") << 1.0 << 0.0 << QPoint(1, 1) << white;
    QTest::newRow("the others still cut") << 1.0 << 0.0 << QPoint(98, 1) << black;
}

void ImagesTest::roundedImageCutsCornersCropsAndZooms()
{
    QFETCH(qreal, zoom);
    QFETCH(qreal, topLeftRadius);
    QFETCH(QPoint, at);
    QFETCH(QColor, expected);
    const QUrl banded = m_host->add(QStringLiteral("/posters/banded.ppm"), bandedImage());
    TestView view(kRoundedScene, {120, 170});
    QVERIFY(view.ready());
    view.root()->setProperty("zoom", zoom);
    view.root()->setProperty("topLeftRadius", topLeftRadius);
    view.root()->setProperty("source", banded);
    auto *picture = view.find("picture");
    QTRY_COMPARE(picture->property("status").toInt(), kReady);
    // Once the picture shows, nothing is drawn through a layer.
    QTRY_VERIFY(!anyLayer(picture));
    QImage grab;
    QTRY_VERIFY((grab = view.view.grabWindow(), grab.pixelColor(60, 85) != QColor(Qt::black)));
    const QColor seen = grab.pixelColor(at + QPoint(10, 10));
    const auto near = [](int a, int b) { return std::abs(a - b) <= 40; };
    QVERIFY2(near(seen.red(), expected.red()) && near(seen.green(), expected.green()) && near(seen.blue(), expected.blue()),
             qPrintable(seen.name()));
}

// Drawn with OpenGL, as the app draws: the rounded pictures are a shader.
LV_TEST_MAIN(argc, argv)
{
    return lv::test::runOnPrivateDisplay<ImagesTest>(argc, argv, {400, 300});
}
#include "tst_app_images.moc"
