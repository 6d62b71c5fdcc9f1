// The episodes page drawn for real (OpenGL under a private X server) in the
// main shell against the local test service: the header and the rows of the
// first season with the user's progress, arrows and Enter on the rows (the
// player page is asked for that episode), the seasons sidebar reached by Tab
// choosing the second season on the same page, and a closing player of the
// series updating the rows; the pointer over a row and its click. Grabs of both seasons go under grabs/title.
#include "main/static_qml_modules.h"
#include "auth/auth_session.h"
#include "catalogue_images.h"
#include "catalogue_sample.h"
#include "content_endpoints.h"
#include "core/input/focus_navigator.h"
#include "features/auth/auth_provider.h"
#include "features/content/series_episodes.h"
#include "features/player/video_player_screen.h"
#include "features/shell/shell_provider.h"
#include "playback_events.h"
#include "repositories/content_repository.h"
#include "utils/app_fonts.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/test_support.h"
#include "ui/opengl_display.h"
#include "ui/test_view.h"

#include <QDir>
#include <QGuiApplication>
#include <QSslConfiguration>
#include <QTest>

#include <clocale>

using namespace lv;
using namespace lv::test;
using namespace lv::testservice;

namespace {


// The root stack records what the player page would be opened with.
const QByteArray kScene = R"(
import QtQuick
import Lumivor
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Item {
        id: rootStack
        objectName: "rootStack"
        property var pushedProperties: null
        property int pushes: 0
        function lvReplaceAll(url, fadeMs, properties) { return rootStack }
        function lvPush(url, properties) { pushedProperties = properties; pushes += 1; return rootStack }
        function lvPop() { return rootStack }
        Component.onCompleted: RootNavigator.attach(rootStack)
        Component.onDestruction: RootNavigator.detach(rootStack)
    }
    MainShell { anchors.fill: parent }
    ToastHost { anchors.fill: parent }
}
)";


bool isUnder(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

} // namespace

class TitleEpisodesViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void byKeyboardWithTheSeasonsSidebar();

private:
    void signIn() { QVERIFY(signInAs(m_rig->service, kUser)); }
    QQuickItem *focused() const { return m_view->view.activeFocusItem(); }
    QQuickItem *row(QQuickItem *screen, int episode) const
    {
        return findUnder(screen, "episodeRow" + QString::number(episode));
    }
    QString text(QQuickItem *under, const char *name) const
    {
        QQuickItem *item = findUnder(under, name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    int meRequests() const;

    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<CatalogueImages> m_images;
    std::unique_ptr<TestView> m_view;
    QDir m_grabs;
};

void TitleEpisodesViewTest::initTestCase()
{
    m_grabs = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../grabs/title"));
    QVERIFY(m_grabs.mkpath(QStringLiteral(".")));
    // The poster comes from the catalogue's own media host.
    QSslConfiguration::setDefaultConfiguration(trustingTestCa());
    m_images = std::make_unique<CatalogueImages>(sharedPki());
    QVERIFY(m_images->isListening());
    registerAppFonts();
    ToastUtils::instance().reset();
    m_rig = std::make_unique<AppRig>();
    ShellProvider::instance().resetToInitialState();
    m_view = std::make_unique<TestView>(kScene, QSize(1280, 800));
    QVERIFY(m_view->ready());
    FocusNavigator::instance().attach(&m_view->view);
}

void TitleEpisodesViewTest::cleanupTestCase()
{
    FocusNavigator::instance().detach();
    m_view.reset();
    if (Lv::services().session().state().isSignedIn())
        await(Lv::services().session().end());
}


int TitleEpisodesViewTest::meRequests() const
{
    int n = 0;
    for (const LoggedRequest &r : m_rig->service.requests())
        n += r.path.endsWith("/content/" + QString::number(sampleTitles::series) + "/me");
    return n;
}

void TitleEpisodesViewTest::byKeyboardWithTheSeasonsSidebar()
{
    signIn();
    const qint64 id = sampleTitles::series;
    const auto *series = catalogue::title(id);
    QVERIFY(series);
    const auto repository = Lv::read(contentRepositoryProvider);
    // Half of 1x2, ten seconds of 1x1 (not yet seen), 2x3 to its end.
    QVERIFY(await(repository->saveProgress(id, 1500, 3000, 1, 2)).success());
    QVERIFY(await(repository->saveProgress(id, 10, 3120, 1, 1)).success());
    QVERIFY(await(repository->saveProgress(id, 3420, 3420, 2, 3)).success());
    m_rig->service.clearLog();

    const QString poster = catalogue::mediaBase() + "/" + QString::number(id) + "/poster.jpg";
    QObject caller;
    QCoro::waitFor(lv::openSeriesEpisodes(&caller, poster, id, series->titleFa, series->title));
    QCOMPARE(ShellProvider::instance().currentRouteName(), QString("seriesEpisodes"));

    QQuickItem *page = findUnder(m_view->root(), "shellPage" + QString::number(ShellProvider::instance().topPageId()));
    QTRY_VERIFY(findUnder(page, "seriesEpisodesScreen"));
    QQuickItem *screen = findUnder(page, "seriesEpisodesScreen");
    QCOMPARE(text(screen, "episodesTitle"), series->title);
    QCOMPARE(text(screen, "episodesSeasonTitle"), QStringLiteral("فصل اول"));
    QCOMPARE(text(screen, "episodesCount"), QStringLiteral("3 قسمت"));
    QTRY_VERIFY_WITH_TIMEOUT(findUnder(row(screen, 2), "episodeBadge")
                                 && findUnder(row(screen, 2), "episodeBadge")->isVisible(), 5000);
    QCOMPARE(meRequests(), 1);
    QCOMPARE(text(row(screen, 2), "episodeBadgeText"), QStringLiteral("25 دقیقه دیده شده"));
    QQuickItem *bar = findUnder(row(screen, 2), "episodeBar");
    QVERIFY(bar->isVisible());
    QVERIFY(qAbs(bar->width() - findUnder(row(screen, 2), "episodePanel")->width() * 0.5) < 1);
    QVERIFY(!findUnder(row(screen, 1), "episodeBadge")->isVisible()); // ten seconds
    QCOMPARE(text(row(screen, 1), "episodeLabel"), QStringLiteral("آغاز"));

    // The new page takes the focus on its first row; arrows step, Enter plays.
    QTRY_COMPARE(focused(), row(screen, 1));
    {
        const FocusGraph graph = exploreFocus(m_view->view, QStringLiteral("series episodes, first season"));
        QVERIFY2(graph.clean(), qPrintable(graph.report()));
        row(screen, 1)->forceActiveFocus();
    }
    QTest::keyClick(&m_view->view, Qt::Key_Down);
    QCOMPARE(focused(), row(screen, 2));
    QTest::keyClick(&m_view->view, Qt::Key_Down);
    QTest::keyClick(&m_view->view, Qt::Key_Down); // the last row keeps it
    QCOMPARE(focused(), row(screen, 3));
    QTest::keyClick(&m_view->view, Qt::Key_Up);
    QCOMPARE(focused(), row(screen, 2));
    QQuickItem *stack = findUnder(m_view->root(), "rootStack");
    QTest::keyClick(&m_view->view, Qt::Key_Return);
    QTRY_COMPARE(stack->property("pushes").toInt(), 1);
    PlaybackRequest request;
    request.contentId = id;
    request.title = series->titleFa; // the series' title, not the international one
    request.season = 1;
    request.episode = 2;
    QCOMPARE(stack->property("pushedProperties").toMap(),
             VideoPlayerScreenDesktop::pageProperties(request, series->title));

    QTest::qWait(400);
    QVERIFY(m_view->view.grabWindow().save(m_grabs.filePath("episodes.png")));

    // Tab reaches the seasons sidebar; its second entry chooses season 2 on the same page.
    QQuickItem *second = findUnder(m_view->root(), "navEntry1");
    QVERIFY(second);
    for (int i = 0; i < 30 && !isUnder(focused(), second); ++i)
        QTest::keyClick(&m_view->view, Qt::Key_Tab);
    QVERIFY2(isUnder(focused(), second), qPrintable(focused() ? focused()->objectName() : QString("nothing")));
    QTest::keyClick(&m_view->view, Qt::Key_Return);
    QCOMPARE(ShellProvider::instance().seasonsTabIndex(), 1);
    QTRY_COMPARE(text(screen, "episodesSeasonTitle"), QStringLiteral("فصل دوم"));
    QCOMPARE(findUnder(page, "seriesEpisodesScreen"), screen);
    QCOMPARE(text(row(screen, 3), "episodeBadgeText"), QStringLiteral("دیده شده"));
    QCOMPARE(findUnder(row(screen, 3), "episodeBar")->width(), findUnder(row(screen, 3), "episodePanel")->width());
    QVERIFY(!findUnder(row(screen, 2), "episodeBadge")->isVisible()); // 1x2's progress stays in season 1
    QCOMPARE(meRequests(), 1); // the index covers every season
    {
        const FocusGraph graph = exploreFocus(m_view->view, QStringLiteral("series episodes, second season"));
        QVERIFY2(graph.clean(), qPrintable(graph.report()));
    }

    // A player of this series closes after saving: the rows follow.
    QVERIFY(await(repository->saveProgress(id, 600, 2940, 2, 2)).success());
    PlaybackEvents::notifyClosed(id);
    QTRY_COMPARE(text(row(screen, 2), "episodeBadgeText"), QStringLiteral("10 دقیقه دیده شده"));
    QVERIFY(findUnder(row(screen, 2), "episodeBadge")->isVisible());
    QCOMPARE(meRequests(), 2);

    // The pointer over a row moves it 4 px to the left; a click plays that episode.
    QQuickItem *first = row(screen, 1);
    const qreal x = first->mapToScene({0, 0}).x();
    const QPoint over = first->mapToScene({first->width() / 2, first->height() / 2}).toPoint();
    QTest::mouseMove(&m_view->view, over);
    QTRY_COMPARE(first->mapToScene({0, 0}).x(), x - 4);
    QTest::qWait(300);
    QVERIFY(m_view->view.grabWindow().save(m_grabs.filePath("episodes-season2.png")));
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, over);
    QTRY_COMPARE(stack->property("pushes").toInt(), 2);
    request.season = 2;
    request.episode = 1;
    QCOMPARE(stack->property("pushedProperties").toMap(),
             VideoPlayerScreenDesktop::pageProperties(request, series->title));
}

LV_TEST_MAIN(argc, argv)
{
    XServer x;
    if (!x.start({1280, 800})) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    drawOn(x);
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    TitleEpisodesViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_title_episodes_view.moc"
