// The title page drawn for real (OpenGL under a private X server) against the
// local test service: a film's and a series' page, the specifications tab,
// the comments and downloads tabs (refused links leave the tab chosen before), and the
// trailer dialog playing the service's own clip, then closed with its player
// freed. Each is saved as a grab under grabs/title in the build tree.
#include "main/static_qml_modules.h"
#include "auth/auth_session.h"
#include "auth/token_pair.h"
#include "content_endpoints.h"
#include "features/auth/auth_provider.h"
#include "core/input/focus_navigator.h"
#include "media_samples.h"
#include "mpv_video_item.h"
#include "utils/app_fonts.h"

#include "catalogue_images.h"

#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/opengl_display.h"
#include "ui/test_view.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTest>

#include <clocale>

using namespace lv;
using namespace lv::test;
using namespace lv::testservice;

namespace {

QByteArray titleScene(qint64 contentId)
{
    return QByteArray(R"(
import QtQuick
import Lumivor
import Lumivor.Title
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    ContentDetailScreenDesktop { objectName: "page"; anchors.fill: parent; anchors.margins: 24; contentId: )")
        + QByteArray::number(contentId) + R"( }
    ToastHost { anchors.fill: parent }
}
)";
}

// libmpv's threads carry names starting "mpv/"; Qt's pooled threads, which
// linger for 30 s after their work, are not counted.
int mpvThreadCount()
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    int count = 0;
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        count += comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("mpv/");
    }
    return count;
}

// Share of pixels that differ clearly between two grabs of one area.
double changedShare(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    qint64 changed = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            changed += qAbs(qGray(x.pixel(col, row)) - qGray(y.pixel(col, row))) > 24;
    return double(changed) / double(x.width() * x.height());
}

// The popup's items hang below the window's overlay, not below the scene.
MpvVideoItem *findVideo(QQuickItem *item)
{
    if (auto *video = qobject_cast<MpvVideoItem *>(item))
        return video;
    for (QQuickItem *child : item->childItems())
        if (MpvVideoItem *found = findVideo(child))
            return found;
    return nullptr;
}

} // namespace

class TitleGuiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pages_data();
    void pages();
    void tabs_data();
    void tabs();
    void trailerPlaysAndIsFreed();

private:
    void signIn();
    QString grab(const QString &name) const { return m_grabs.filePath(name + QStringLiteral(".png")); }
    std::unique_ptr<TestView> show(qint64 id);

    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<MediaSamples> m_samples;
    std::unique_ptr<CatalogueImages> m_images;
    QDir m_grabs;
};

void TitleGuiTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true); // the image cache of its own
    m_grabs = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../grabs/title"));
    QVERIFY(m_grabs.mkpath(QStringLiteral(".")));
    m_samples = std::make_unique<MediaSamples>(QCoreApplication::applicationDirPath() + QStringLiteral("/../test-media"));
    QVERIFY2(m_samples->prepare(), qPrintable(m_samples->error()));
    // Posters, backdrops and photos from the catalogue's own media host.
    QSslConfiguration::setDefaultConfiguration(trustingTestCa());
    m_images = std::make_unique<CatalogueImages>(sharedPki());
    QVERIFY(m_images->isListening());
    registerAppFonts();
    m_rig = std::make_unique<AppRig>();
    // The service answers on the thread that also draws with software OpenGL.
    Lv::services().api().setTimeouts({5000, 5000, 5000});
    m_rig->service.addMedia(0, QLatin1String(kTrailerPath), m_samples->clip360(), "video/mp4");
}

std::unique_ptr<TestView> TitleGuiTest::show(qint64 id)
{
    auto view = std::make_unique<TestView>(titleScene(id), QSize(1280, 900));
    if (view->ready())
        FocusNavigator::instance().attach(&view->view);
    return view;
}

void TitleGuiTest::pages_data()
{
    QTest::addColumn<qint64>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("film") << sampleTitles::film << "film";
    QTest::newRow("series") << sampleTitles::series << "series";
    QTest::newRow("sparse film") << sampleTitles::sparseFilm << "film-sparse";
}

void TitleGuiTest::pages()
{
    QFETCH(qint64, title);
    QFETCH(QString, name);
    auto view = show(title);
    QVERIFY(view->ready());
    QTRY_VERIFY_WITH_TIMEOUT(view->find("specsTab"), 10000);
    // The skeleton has faded out; then the images' own fade-in.
    QTRY_VERIFY_WITH_TIMEOUT(!view->find("contentSkeleton")->isVisible(), 5000);
    // A poster the title names comes from the catalogue's media host (1: Image.Ready).
    QQuickItem *poster = view->find("heroPosterImage");
    QVERIFY(poster);
    if (!poster->property("source").toString().isEmpty())
        QTRY_VERIFY2_WITH_TIMEOUT(poster->property("status").toInt() == 1,
                                  qPrintable("the poster did not load: " + poster->property("source").toString()), 10000);
    QTest::qWait(600);
    QVERIFY(view->view.grabWindow().save(grab(name)));

    // The specifications tab, scrolled up to the tab bar.
    QQuickItem *scroll = view->find("contentScroll");
    QQuickItem *tabBar = view->find("tabBar");
    QVERIFY(scroll && tabBar);
    scroll->setProperty("contentY", tabBar->y() - 8);
    QTest::qWait(300);
    QVERIFY(view->view.grabWindow().save(grab(name + QStringLiteral("-specs"))));
    FocusNavigator::instance().detach();
}

void TitleGuiTest::signIn()
{
    const auto issued = m_rig->service.issueTokens(7);
    QString error;
    const auto pair = lv::TokenPair::fromJson(QJsonObject{{"access_token", issued.accessToken},
                                                          {"refresh_token", issued.refreshToken},
                                                          {"expires_at", issued.expiresAt},
                                                          {"refresh_expires_at", issued.refreshExpiresAt}},
                                              &error);
    QVERIFY2(pair, qPrintable(error));
    await(Lv::services().session().start(*pair, 7));
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
}

void TitleGuiTest::tabs_data()
{
    QTest::addColumn<qint64>("title");
    QTest::addColumn<QString>("tab");
    QTest::addColumn<QString>("opens"); // the tab shown after the choice
    QTest::addColumn<QString>("shown"); // an item that tab shows once loaded
    QTest::addColumn<QString>("name");
    QTest::newRow("film comments") << sampleTitles::film << "comments" << "comments" << "commentsHeader" << "film-comments";
    QTest::newRow("film collections") << sampleTitles::film << "collections" << "collections" << "collection0"
                                      << "film-collections";
    QTest::newRow("film related") << sampleTitles::film << "related" << "related" << "relatedRow" << "film-related";
    QTest::newRow("film downloads") << sampleTitles::film << "downloads" << "downloads" << "downloadRow"
                                    << "film-downloads";
    QTest::newRow("series downloads") << sampleTitles::series << "downloads" << "downloads" << "season0"
                                      << "series-downloads";
    // Refused links: the tab chosen before stays.
    QTest::newRow("plan-only downloads") << sampleTitles::planOnly << "downloads" << "specs" << "specsTab"
                                         << "downloads-refused";
}

// A signed-in user chooses the tab by keyboard; the grab shows what opens below the tab bar.
void TitleGuiTest::tabs()
{
    QFETCH(qint64, title);
    QFETCH(QString, tab);
    QFETCH(QString, opens);
    QFETCH(QString, shown);
    QFETCH(QString, name);
    if (!Lv::services().session().state().isSignedIn())
        signIn();
    auto view = show(title);
    QVERIFY(view->ready());
    QTRY_VERIFY_WITH_TIMEOUT(view->find("specsTab"), 10000);
    QQuickItem *button = view->find(qPrintable("tab_" + tab));
    QVERIFY(button);
    button->forceActiveFocus();
    QTest::keyClick(&view->view, Qt::Key_Return);
    if (tab == "downloads") {
        auto *provider = view->find("page")->property("provider").value<QObject *>();
        QVERIFY(provider);
        QTRY_VERIFY_WITH_TIMEOUT(provider->property("downloadsLoaded").toBool()
                                     && !provider->property("isLoadingDownloads").toBool(), 10000);
    }
    QTRY_VERIFY_WITH_TIMEOUT(view->find(qPrintable(shown)) && view->find(qPrintable(shown))->isVisible(), 10000);
    QTRY_VERIFY(view->find(qPrintable("tab_" + opens))->property("selected").toBool());
    QCOMPARE(button->property("selected").toBool(), tab == opens);
    if (QQuickItem *season = view->find("season0")) {
        // The first season and its first pack opened.
        season->setProperty("expanded", true);
        if (QQuickItem *pack = view->find("pack0_0"))
            pack->setProperty("expanded", true);
    }
    // The tab has the height of what it shows.
    QQuickItem *content = view->find(qPrintable(opens + "Tab"));
    QVERIFY(content);
    QTRY_VERIFY(content->height() > 40);
    QQuickItem *scroll = view->find("contentScroll");
    QQuickItem *tabBar = view->find("tabBar");
    QVERIFY(scroll && tabBar);
    QTRY_VERIFY(scroll->property("contentHeight").toReal() >= tabBar->y() + tabBar->height() + content->height());
    QTest::qWait(400); // the tabs' cross-fade
    scroll->setProperty("contentY", tabBar->y() - 8);
    QTest::qWait(300);
    QVERIFY(view->view.grabWindow().save(grab(name)));
    FocusNavigator::instance().detach();
}

void TitleGuiTest::trailerPlaysAndIsFreed()
{
    QCOMPARE(mpvThreadCount(), 0);
    {
        auto view = show(sampleTitles::film);
        QVERIFY(view->ready());
        QTRY_VERIFY_WITH_TIMEOUT(view->find("trailerButton") && view->find("trailerButton")->isVisible(), 10000);
        QQuickItem *button = view->find("trailerButton");
        button->forceActiveFocus();
        QTest::keyClick(&view->view, Qt::Key_Return);

        // The dialog takes the focus and plays the clip.
        MpvVideoItem *video = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((video = findVideo(view->view.contentItem())) != nullptr, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(video->playing() && video->position() > 1500, 15000);
        QVERIFY(mpvThreadCount() > 0);
        QVERIFY(!button->hasActiveFocus());
        const QImage first = view->view.grabWindow();
        QTRY_VERIFY_WITH_TIMEOUT(video->position() > 3000, 10000);
        const QImage second = view->view.grabWindow();
        QVERIFY(second.save(grab(QStringLiteral("trailer-dialog"))));
        QVERIFY2(changedShare(first, second) > 0.005, qPrintable(QString::number(changedShare(first, second))));
        QVERIFY(video->property("source").toUrl().toString().endsWith(QLatin1String(kTrailerPath)));

        // Inside the dialog every control is reached by keys: the close button and the video's own.
        auto *dialog = view->find<QObject>("trailerDialog");
        QVERIFY(dialog);
        auto *dialogContent = dialog->property("contentItem").value<QQuickItem *>();
        const FocusGraph graph = exploreFocus(view->view, QStringLiteral("trailer dialog"), {.scope = dialogContent});
        QVERIFY2(graph.clean(), qPrintable(graph.report()));
        QVERIFY(dialog->property("opened").toBool());

        // Escape closes it: the player is stopped and goes, never left paused
        // while the dialog closes; the focus comes back.
        const QPointer<MpvVideoItem> alive(video);
        QVERIFY(video->playing());
        bool paused = false;
        connect(video, &MpvVideoItem::playingChanged, this, [video, &paused] { paused = paused || !video->playing(); });
        QTest::keyClick(&view->view, Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 5000);
        QVERIFY(!paused);
        QTRY_VERIFY(button->hasActiveFocus());
        FocusNavigator::instance().detach();
    }
    // No mpv thread is left behind.
    QTRY_COMPARE_WITH_TIMEOUT(mpvThreadCount(), 0, 10000);
}

LV_TEST_MAIN(argc, argv)
{
    XServer x;
    if (!x.start({1280, 900})) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    drawOn(x);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The trailer's player trusts the test service as a local-service build does.
    qputenv("LV_TRUST_ANCHOR", sharedPki().caPemPath().toLocal8Bit());
    TitleGuiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_title_gui.moc"
