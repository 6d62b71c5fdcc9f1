// Watching end to end, drawn for real (OpenGL under a private X server) against
// the local test service: from the title page's play button to the player
// page, its frames and the app's subtitle line, a quality switch that keeps
// the position, the panels, a seek, and back to the title page, which hears
// the close; then an episode from the episodes page that runs into the next
// one by itself, and back to that page, which hears the close too. Grabs are
// saved under grabs/player-page in the build tree.
#include "main/static_qml_modules.h"
#include "auth/auth_session.h"
#include "auth/token_pair.h"
#include "core/input/focus_navigator.h"
#include "features/auth/auth_provider.h"
#include "features/content/series_episodes.h"
#include "features/content/series_episodes_screen.h"
#include "repositories/content_repository.h"
#include "features/player/video_player_screen.h"
#include "services/root_navigator.h"
#include "utils/app_fonts.h"

#include "content_endpoints.h"
#include "media_samples.h"
#include "mpv_video_item.h"
#include "playback_endpoints.h"
#include "playback_events.h"
#include "video_player_provider.h"

#include "ui/app_rig.h"
#include "ui/opengl_display.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>

using namespace lv;
using namespace lv::test;
namespace titles = lv::testservice::playbackTitles;

namespace {


const QByteArray kScene = R"(
import QtQuick
import Lumivor
Item {
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    RootStack { anchors.fill: parent; home: RootNavigator.MainShell }
    ToastHost { anchors.fill: parent }
}
)";

QByteArray titleScreen(qint64 contentId)
{
    return QByteArray(R"(
import QtQuick
import Lumivor
import Lumivor.Title
FocusScope {
    Rectangle { anchors.fill: parent; color: Theme.pageBackground }
    ContentDetailScreenDesktop { objectName: "titlePage"; anchors.fill: parent; anchors.margins: 24; focus: true; contentId: )")
        + QByteArray::number(contentId) + " }\n}\n";
}

QByteArray episodesScreen(qint64 seriesId)
{
    return QByteArray(R"(
import QtQuick
import Lumivor
import Lumivor.Title
FocusScope {
    Rectangle { anchors.fill: parent; color: Theme.pageBackground }
    SeriesEpisodesScreenDesktop { objectName: "episodesPage"; anchors.fill: parent; focus: true; title: "سریال نمونه"; seriesId: )")
        + QByteArray::number(seriesId) + " }\n}\n";
}


// Share of pixels that differ clearly between two grabs of one area.
double changedShare(const QImage &a, const QImage &b, const QRect &area)
{
    const QImage x = a.copy(area).convertToFormat(QImage::Format_RGB32);
    const QImage y = b.copy(area).convertToFormat(QImage::Format_RGB32);
    qint64 changed = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col)
            changed += qAbs(qGray(x.pixel(col, row)) - qGray(y.pixel(col, row))) > 24;
    return double(changed) / double(x.width() * x.height());
}

int putsTo(const testservice::TestService &service, qint64 id)
{
    int count = 0;
    for (const auto &r : service.requests())
        count += r.method == "PUT" && r.path.endsWith(QStringLiteral("/content/%1/progress").arg(id));
    return count;
}

int getsOf(const testservice::TestService &service, const QString &suffix)
{
    int count = 0;
    for (const auto &r : service.requests())
        count += r.method == "GET" && r.path.endsWith(suffix);
    return count;
}

} // namespace

class PlayerGuiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void filmFromTheTitlePage();
    void episodeRunsIntoTheNext();

private:
    QString grab(const QString &name) const { return m_grabs.filePath(name + QStringLiteral(".png")); }
    bool save(const QString &name) { return m_view->view.grabWindow().save(grab(name)); }
    void press(int key)
    {
        QTest::keyClick(&m_view->view, Qt::Key(key));
        QTest::qWait(20);
    }
    void showTitle(qint64 id);
    void showScreen(const QString &name, const QByteArray &qml);
    // The player page on top, its provider and its video item.
    bool playerShown();

    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<testservice::MediaSamples> m_samples;
    std::unique_ptr<TestView> m_view;
    QTemporaryDir m_dir;
    QDir m_grabs;
    QPointer<QQuickItem> m_page;
    QPointer<VideoPlayerProvider> m_facade;
    QPointer<MpvVideoItem> m_video;
};

void PlayerGuiTest::initTestCase()
{
    registerAppFonts();
    m_grabs = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/../grabs/player-page"));
    QVERIFY(m_grabs.mkpath(QStringLiteral(".")));
    m_samples = std::make_unique<testservice::MediaSamples>(QStringLiteral(LV_MEDIA_CACHE_DIR));
    QVERIFY2(m_samples->prepare(), qPrintable(m_samples->error()));
    m_rig = std::make_unique<AppRig>();
    testservice::addPlaybackEndpoints(m_rig->service, 0,
                                      {m_samples->clip360(), m_samples->clip720(), m_samples->subtitleUtf8(),
                                       m_samples->subtitleUtf16(), m_samples->subtitleWindows1256()});
    // Signed in, so that the player saves progress and loads the episodes' progress.
    const auto issued = m_rig->service.issueTokens(kUser);
    QString error;
    const auto pair = TokenPair::fromJson(QJsonObject{{"access_token", issued.accessToken},
                                                      {"refresh_token", issued.refreshToken},
                                                      {"expires_at", issued.expiresAt},
                                                      {"refresh_expires_at", issued.refreshExpiresAt}},
                                          &error);
    QVERIFY2(pair, qPrintable(error));
    await(Lv::services().session().start(*pair, kUser));
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
}

void PlayerGuiTest::cleanup()
{
    FocusNavigator::instance().detach();
    m_view.reset();
}

void PlayerGuiTest::showTitle(qint64 id)
{
    showScreen(QStringLiteral("Title%1.qml").arg(id), titleScreen(id));
}

void PlayerGuiTest::showScreen(const QString &name, const QByteArray &qml)
{
    QFile file(m_dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(qml);
    file.close();
    RootNavigator::setScreenUrl(RootNavigator::Screen::MainShell, QUrl::fromLocalFile(file.fileName()));
    m_view = std::make_unique<TestView>(kScene, QSize(1280, 720));
    QVERIFY(m_view->ready());
    FocusNavigator::instance().attach(&m_view->view);
}

bool PlayerGuiTest::playerShown()
{
    if (!QTest::qWaitFor([] { return RootNavigator::instance().topScreen() == RootNavigator::Screen::VideoPlayerScreenDesktop; }, 5000))
        return false;
    m_page = RootNavigator::instance().currentItem();
    if (!QTest::qWaitFor([this] { return m_page && m_page->property("facade").value<QObject *>(); }, 5000))
        return false;
    m_facade = qobject_cast<VideoPlayerProvider *>(m_page->property("facade").value<QObject *>());
    m_video = qobject_cast<MpvVideoItem *>(findUnder(m_page, QLatin1String("playerVideo")));
    return m_facade && m_video;
}

void PlayerGuiTest::filmFromTheTitlePage()
{
    const qint64 id = titles::film;
    showTitle(id);
    QQuickItem *titlePage = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((titlePage = m_view->find("titlePage")) != nullptr, 5000);
    QQuickItem *play = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((play = findUnder(titlePage, QLatin1String("playButton"))) && play->isVisible(), 10000);
    QTest::qWait(600);
    play->forceActiveFocus();
    QSignalSpy closed(&PlaybackEvents::instance(), &PlaybackEvents::closed);
    press(Qt::Key_Return);
    QVERIFY(playerShown());

    // Frames come, and the app draws the subtitle line over them.
    QTRY_VERIFY_WITH_TIMEOUT(m_video->playing() && m_video->position() > 1500, 20000);
    m_facade->setSubtitlesEnabled(true);
    QQuickItem *subtitle = findUnder(m_page, QLatin1String("subtitleBox"));
    QTRY_VERIFY_WITH_TIMEOUT(subtitle->isVisible(), 10000);
    const QImage first = m_view->view.grabWindow();
    const qint64 at = m_video->position();
    QTRY_VERIFY_WITH_TIMEOUT(m_video->position() > at + 1200, 10000);
    const QImage second = m_view->view.grabWindow();
    QVERIFY(second.save(grab(QStringLiteral("film-playing"))));
    const QRect picture(160, 120, 960, 360);
    QVERIFY2(changedShare(first, second, picture) > 0.005, qPrintable(QString::number(changedShare(first, second, picture))));
    QVERIFY(!findUnder(subtitle, QLatin1String("subtitleText"))->property("text").toString().isEmpty());

    // Quality by keyboard: the popup, another entry, the position kept.
    // The user moves the mouse: the bars are up for 6 s.
    m_facade->onPointerMove();
    QTRY_COMPARE(findUnder(m_page, QLatin1String("bottomBar"))->opacity(), 1.0);
    QQuickItem *quality = findUnder(m_page, QLatin1String("qualityButton"));
    quality->forceActiveFocus();
    press(Qt::Key_Return);
    QTRY_VERIFY(findUnder(m_page, QLatin1String("playerPopup"))->isVisible());
    QTest::qWait(300);
    QVERIFY(save(QStringLiteral("film-quality-popup")));
    const QString before = m_facade->currentItem()->url();
    const qint64 position = m_video->position();
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(m_facade->currentItem()->url() != before, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(m_video->playing() && m_video->position() >= position - 1000, 20000);
    QVERIFY2(m_video->position() < position + 5000, qPrintable(QString::number(m_video->position())));

    // The settings panel, by keyboard, then Escape.
    m_facade->onPointerMove();
    QTRY_COMPARE(findUnder(m_page, QLatin1String("topBar"))->opacity(), 1.0);
    QQuickItem *settings = findUnder(m_page, QLatin1String("settingsButton"));
    settings->forceActiveFocus();
    press(Qt::Key_Return);
    QVERIFY(m_facade->settingsOpen());
    QTest::qWait(500);
    QVERIFY(save(QStringLiteral("film-settings-panel")));
    press(Qt::Key_Escape);
    QVERIFY(!m_facade->settingsOpen());

    // A seek of 10 s from the page's own focus.
    findUnder(m_page, QLatin1String("focusNode"))->forceActiveFocus();
    const qint64 from = m_video->position();
    press(Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(m_video->position() >= from + 8000, 10000);
    QTest::qWait(300);
    QVERIFY(save(QStringLiteral("film-after-seek")));

    // Back to the title page: the focus on its play button, the last progress
    // saved, the close heard and the title state asked for again.
    const int puts = putsTo(m_rig->service, id);
    const QString statePath = QStringLiteral("/content/%1/me").arg(id);
    const int states = getsOf(m_rig->service, statePath);
    const QPointer<MpvVideoItem> video(m_video);
    press(Qt::Key_Escape);
    QTRY_COMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::MainShell);
    QTRY_VERIFY(play->hasActiveFocus());
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 10000);
    QCOMPARE(closed.first().first().toLongLong(), id);
    QVERIFY(putsTo(m_rig->service, id) > puts);
    QTRY_VERIFY_WITH_TIMEOUT(getsOf(m_rig->service, statePath) > states, 5000);
    QTRY_VERIFY(video.isNull());
    QTest::qWait(400);
    QVERIFY(save(QStringLiteral("film-back-on-the-title-page")));
}

void PlayerGuiTest::episodeRunsIntoTheNext()
{
    const qint64 id = titles::series;
    showScreen(QStringLiteral("Episodes.qml"), episodesScreen(id));
    // The first season as the shell hands it to the page.
    const ApiResult<EpisodeList> answer = await(Lv::read(contentRepositoryProvider)->episodes(id));
    QVERIFY(answer.success());
    const QList<QVariantMap> seasons = seasonMaps(answer.success()->data);
    QVERIFY(!seasons.isEmpty());
    QQuickItem *episodesPage = nullptr;
    QTRY_VERIFY((episodesPage = m_view->find("episodesPage")) != nullptr);
    episodesPage->setProperty("season", seasons.first());
    // The episodes page: the third row of the first season, by Enter.
    QQuickItem *list = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((list = m_view->find("episodesList")) && list->property("count").toInt() >= 3, 10000);
    QQuickItem *row = nullptr;
    QTRY_VERIFY((QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, 2)), row));
    auto *rows = qobject_cast<EpisodeRowModel *>(list->property("model").value<QObject *>());
    QVERIFY(rows);
    QVERIFY(!rows->data(rows->index(2), EpisodeRowModel::WatchedRole).toBool());
    row->forceActiveFocus();
    QSignalSpy closed(&PlaybackEvents::instance(), &PlaybackEvents::closed);
    press(Qt::Key_Return);
    QVERIFY(playerShown());
    QTRY_VERIFY_WITH_TIMEOUT(m_video->playing() && m_video->position() > 1000, 20000);
    QTRY_COMPARE(m_facade->currentItem()->episode().value_or(0), 3);
    QCOMPARE(m_facade->currentItem()->season().value_or(0), 1);

    // The episode list: seasons, the playing one marked.
    m_facade->onPointerMove();
    QTRY_COMPARE(findUnder(m_page, QLatin1String("bottomBar"))->opacity(), 1.0);
    QQuickItem *episodes = findUnder(m_page, QLatin1String("episodesButton"));
    QVERIFY(episodes && episodes->isVisible());
    episodes->forceActiveFocus();
    press(Qt::Key_Return);
    QVERIFY(m_facade->episodesOpen());
    QTest::qWait(500);
    QVERIFY(save(QStringLiteral("episode-panel")));
    press(Qt::Key_Escape);
    QVERIFY(!m_facade->episodesOpen());

    // Near the end; the next episode follows by itself.
    const auto next = m_facade->playback()->next();
    QVERIFY(next.has_value());
    m_facade->seekToSeconds(testservice::MediaSamples::kClipSeconds - 2);
    QTRY_VERIFY_WITH_TIMEOUT(m_facade->currentItem()->episode() != std::optional<qint64>(3)
                                 || m_facade->currentItem()->season() != std::optional<qint64>(1),
                             30000);
    QTRY_VERIFY_WITH_TIMEOUT(m_video->playing() && m_video->position() > 1000, 20000);
    QTest::qWait(300);
    QVERIFY(save(QStringLiteral("episode-next")));
    QCOMPARE(findUnder(m_page, QLatin1String("episodeLabel"))->isVisible(), true);

    // Back on the episodes page, its row focused again; it hears the close and
    // asks for the user's progress again.
    const QString statePath = QStringLiteral("/content/%1/me").arg(id);
    const int states = getsOf(m_rig->service, statePath);
    press(Qt::Key_Escape);
    QTRY_COMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::MainShell);
    QTRY_VERIFY(row->hasActiveFocus());
    QTRY_COMPARE_WITH_TIMEOUT(closed.size(), 1, 10000);
    QCOMPARE(closed.first().first().toLongLong(), id);
    QTRY_VERIFY_WITH_TIMEOUT(getsOf(m_rig->service, statePath) > states, 5000);
    // The episode watched to its end now shows as watched.
    QTRY_VERIFY(rows->data(rows->index(2), EpisodeRowModel::WatchedRole).toBool());
    QTest::qWait(400);
    QVERIFY(save(QStringLiteral("episode-back-on-the-episodes-page")));
}

LV_TEST_MAIN(argc, argv)
{
    XServer x;
    if (!x.start({1280, 720})) {
        std::fprintf(stderr, "Xvfb could not be started\n");
        return 1;
    }
    drawOn(x);
    // The player's plain preferences go to a folder of this run.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The player trusts the test service as a local-service build does.
    qputenv("LV_TRUST_ANCHOR", sharedPki().caPemPath().toLocal8Bit());
    // And its subtitle files, through the default trust as the app's start sets it.
    QSslConfiguration::setDefaultConfiguration(trustingTestCa());
    PlayerGuiTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_gui.moc"
