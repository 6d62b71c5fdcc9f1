// The player page on the root navigator against the test service, over an
// engine the test drives: keys in each state, the bars, popups and panels by
// keyboard, the subtitle layer, the loading and error boxes, closing back to
// the calling page with its focus, and the focus graph of each state.
#include "main/static_qml_modules.h"
#include "auth/auth_session.h"
#include "auth/token_pair.h"
#include "core/input/focus_navigator.h"
#include "features/player/player_page_state.h"
#include "features/player/video_player_screen.h"
#include "services/root_navigator.h"
#include "utils/app_fonts.h"

#include "content_endpoints.h"
#include "media_samples.h"
#include "playback_endpoints.h"
#include "playback_events.h"
#include "player_preferences.h"
#include "player_window.h"
#include "subtitle_download.h"
#include "support/fake_engine.h"

#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/test_view.h"

#include <QAbstractItemModelTester>
#include <QKeyEvent>
#include <QtQuickTest/quicktest.h>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <clocale>
#include <memory>

using namespace lv;
using namespace lv::test;
namespace titles = lv::testservice::playbackTitles;

namespace {

const QByteArray kPageScene = R"(
import QtQuick
import Lumivor
Item {
    RootStack { anchors.fill: parent; home: RootNavigator.MainShell }
}
)";

// The calling page: two controls, the second one focused.
const QByteArray kCaller = R"(
import QtQuick
import Lumivor
FocusScope {
    objectName: "caller"
    Column {
        FocusableControl { objectName: "first"; width: 120; height: 40 }
        FocusableControl { objectName: "callerButton"; width: 120; height: 40; focus: true }
    }
}
)";

class MemoryPlayerPreferences : public PlayerPreferences
{
public:
    QHash<QString, QVariant> values;
    std::optional<double> readReal(const QString &key) const override
    {
        return values.contains(key) ? std::optional(values.value(key).toDouble()) : std::nullopt;
    }
    std::optional<QString> readText(const QString &key) const override
    {
        return values.contains(key) ? std::optional(values.value(key).toString()) : std::nullopt;
    }
    bool writeReal(const QString &key, double value) override { return values.insert(key, value), true; }
    bool writeText(const QString &key, const QString &value) override { return values.insert(key, value), true; }
};

class FakeWindow : public PlayerWindow
{
public:
    bool fullScreen = false;
    bool isFullScreen() const override { return fullScreen; }
    bool setFullScreen(bool on) override
    {
        if (fullScreen != on) {
            fullScreen = on;
            Q_EMIT fullScreenChanged();
        }
        return true;
    }
};

QPointer<FakeEngine> g_engine;

// The page's provider, whose controller plays through the engine the test drives.
class PageProvider : public VideoPlayerProvider
{
public:
    using VideoPlayerProvider::VideoPlayerProvider;

protected:
    QCoro::Task<PlayerEngine *> createEngine() override
    {
        g_engine = new FakeEngine;
        co_return g_engine.data();
    }
};

// Every shown item of that name under `item` (repeaters' items too).
QList<QQuickItem *> shownNamed(QQuickItem *item, QLatin1String name)
{
    QList<QQuickItem *> out;
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name && child->isVisible())
            out << child;
        out << shownNamed(child, name);
    }
    return out;
}

QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

QRectF sceneRectOf(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The texts on show in the window's popups (a hover tip is one).
QStringList popupTexts(QQuickItem *item, bool inPopup = false)
{
    QStringList out;
    if (!item->isVisible())
        return out;
    inPopup = inPopup || item->inherits("QQuickPopupItem");
    if (inPopup && item->inherits("QQuickText"))
        out << item->property("text").toString();
    for (QQuickItem *child : item->childItems())
        out << popupTexts(child, inPopup);
    return out;
}

// An episode row's second line as shown; empty when it has none.
QString secondLineOf(QQuickItem *row)
{
    const QList<QQuickItem *> lines = shownNamed(row, QLatin1String("episodeLine"));
    return lines.isEmpty() ? QString() : textOf(lines.first());
}

// Every change a list model announces, row by row.
struct ModelChanges
{
    explicit ModelChanges(QAbstractItemModel *model)
    {
        QObject::connect(model, &QAbstractItemModel::dataChanged, &context,
                         [this](const QModelIndex &from, const QModelIndex &to) {
                             for (int row = from.row(); row <= to.row(); ++row)
                                 changedRows << row;
                         });
        const auto count = [this] { ++structural; };
        QObject::connect(model, &QAbstractItemModel::rowsInserted, &context, count);
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, &context, count);
        QObject::connect(model, &QAbstractItemModel::rowsMoved, &context, count);
        QObject::connect(model, &QAbstractItemModel::modelReset, &context, count);
        QObject::connect(model, &QAbstractItemModel::layoutChanged, &context, count);
    }
    void clear()
    {
        changedRows.clear();
        structural = 0;
    }
    // The rows changed, each once, in order.
    QList<int> distinctRows() const
    {
        QList<int> rows = changedRows;
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }
    QObject context;
    QList<int> changedRows;
    int structural = 0; // inserts, removals, moves, resets
};

} // namespace

// The mouse's back button, among the keys of a table.
constexpr int kMouseBack = -1;

class PlayerPageTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void heldKeys();
    void escapeAndFullScreen_data();
    void escapeAndFullScreen();
    void topBarTitles_data();
    void topBarTitles();
    void enterOnThePage_data();
    void enterOnThePage();
    void barsByKeyboard();
    void spaceIsPlayAndPause_data();
    void spaceIsPlayAndPause();
    void closedPanelsOutOfReach();
    void slidersByKeyboard();
    void focusGraph_data();
    void focusGraph();
    void qualityPopupByKeyboard();
    void tapRules();
    void settingsPanelByKeyboard();
    void episodePanel();
    void episodeProgressWhileOpen();
    void listsFollowTheFacadeInPlace();
    void hoverTips_data();
    void hoverTips();
    void qualityListScrolls();
    void panelsScrollByMouse_data();
    void panelsScrollByMouse();
    void subtitleLayer_data();
    void subtitleLayer();
    void loadingThenPicture();
    void errorBoxes_data();
    void errorBoxes();
    void coreServicesMissing_data();
    void coreServicesMissing();
    void closingReturnsToTheCaller_data();
    void closingReturnsToTheCaller();

private:
    // Opens the player for a request above the caller and waits for its start.
    bool open(qint64 id, int season = 0, int episode = 0, const QString &titleEn = {});
    // The engine plays the clip at a position.
    void play(qint64 positionMs, bool playing = true);
    void press(int key, bool repeat = false);
    // Under gui-grabs/player-focus in the working folder.
    void saveGrab(QString name) const;
    // Presses the arrow until the named control has the focus (a few steps at most).
    bool moveTo(const char *name, int key);
    VideoPlayerProvider *facade() const;
    QQuickItem *page() const;
    PlayerPageState *pageState() const { return page() ? page()->findChild<PlayerPageState *>() : nullptr; }
    // A small window: the popup and the panels have less room than they list.
    void shrinkWindow();
    QQuickItem *focused() const { return m_view->view.activeFocusItem(); }
    bool focusedIs(const char *name) const { return focused() && focused()->objectName() == QLatin1String(name); }

    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<TestView> m_view;
    std::unique_ptr<testservice::MediaSamples> m_samples;
    ManualClock m_clock;
    MemoryPlayerPreferences m_prefs;
    FakeWindow m_window;
    SubtitleDownload m_download;
    QTemporaryDir m_dir;
    QPointer<VideoPlayerProvider> m_provider;
    QPointer<MediaKitEngine> m_ownEngine;
    std::unique_ptr<QSignalSpy> m_closed;
    bool m_made = false;
};

void PlayerPageTest::initTestCase()
{
    registerAppFonts();
    m_samples = std::make_unique<testservice::MediaSamples>(QStringLiteral(LV_MEDIA_CACHE_DIR));
    QVERIFY2(m_samples->prepare(), qPrintable(m_samples->error()));
    m_rig = std::make_unique<AppRig>();
    testservice::addPlaybackEndpoints(m_rig->service, 0,
                                      {m_samples->clip360(), m_samples->clip720(), m_samples->subtitleUtf8(),
                                       m_samples->subtitleUtf16(), m_samples->subtitleWindows1256()});
    m_download.setSslConfiguration(trustingTestCa());
    // Streams are for signed-in users.
    const auto issued = m_rig->service.issueTokens(7);
    QString error;
    const auto pair = TokenPair::fromJson(QJsonObject{{"access_token", issued.accessToken},
                                                      {"refresh_token", issued.refreshToken},
                                                      {"expires_at", issued.expiresAt},
                                                      {"refresh_expires_at", issued.refreshExpiresAt}},
                                          &error);
    QVERIFY2(pair, qPrintable(error));
    await(Lv::services().session().start(*pair, 7));

    QFile caller(m_dir.filePath(QStringLiteral("Caller.qml")));
    QVERIFY(caller.open(QIODevice::WriteOnly));
    caller.write(kCaller);
    caller.close();
    RootNavigator::setScreenUrl(RootNavigator::Screen::MainShell, QUrl::fromLocalFile(caller.fileName()));

    PlayerPageState::setClock(&m_clock);
    PlayerPageState::setProviderFactory([this](const PlaybackRequest &request, PlayerFacade::Services services,
                                               PlayerWindow *) -> VideoPlayerProvider * {
        services.clock = &m_clock;
        services.preferences = &m_prefs;
        services.fetchSubtitle = [this](QString url) { return m_download.fetch(url); };
        auto *provider = new PageProvider(request, services, &m_window, [] {
            MediaKitEngineOptions options;
            options.videoOutput = QStringLiteral("null");
            options.audioOutput = QStringLiteral("null");
            return new MediaKitEngine(options);
        });
        m_provider = provider;
        m_made = true;
        m_ownEngine = provider->engine();
        return provider;
    });
}

void PlayerPageTest::init()
{
    m_closed = std::make_unique<QSignalSpy>(&PlaybackEvents::instance(), &PlaybackEvents::closed);
    m_made = false;
    m_prefs.values.clear();
    m_window.fullScreen = false;
    m_view = std::make_unique<TestView>(kPageScene, QSize(1280, 720));
    QVERIFY(m_view->ready());
    FocusNavigator::instance().attach(&m_view->view);
    QTRY_VERIFY(m_view->find("callerButton"));
    m_view->find("callerButton")->forceActiveFocus();
    QTRY_VERIFY(focusedIs("callerButton"));
}

void PlayerPageTest::cleanup()
{
    FocusNavigator::instance().detach();
    m_view.reset();
    QTRY_VERIFY(m_provider.isNull());
    // The page's close ends with its event; none is left for the next test.
    if (m_made)
        QTRY_VERIFY_WITH_TIMEOUT(!m_closed->isEmpty(), 10000);
}

bool PlayerPageTest::open(qint64 id, int season, int episode, const QString &titleEn)
{
    PlaybackRequest request;
    request.contentId = id;
    request.title = QStringLiteral("فیلم نمونه");
    if (season)
        request.season = season;
    if (episode)
        request.episode = episode;
    if (!VideoPlayerScreenDesktop::open(request, titleEn))
        return false;
    QTest::qWait(0);
    if (!QTest::qWaitFor([this] { return m_provider && m_provider->playback()->phase() != PlaybackPhase::Loading; }, 10000))
        return false;
    if (m_provider->playback()->phase() == PlaybackPhase::Failed)
        return true;
    return QTest::qWaitFor([] { return g_engine && !g_engine->opens.isEmpty(); }, 10000);
}

void PlayerPageTest::play(qint64 positionMs, bool playing)
{
    if (!g_engine)
        QFAIL("no engine");
    g_engine->publish(positionMs, 600'000, playing);
    QTest::qWait(20);
}

void PlayerPageTest::press(int key, bool repeat)
{
    // Through the window system, as a real key comes: shortcuts see it first.
    if (key == kMouseBack) {
        QTest::mouseClick(&m_view->view, Qt::BackButton, {}, QPoint(20, 20));
    } else if (!repeat) {
        QTest::keyClick(&m_view->view, Qt::Key(key));
    } else {
        const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
        QTest::simulateEvent(&m_view->view, true, key, Qt::NoModifier, text, true);
        QTest::simulateEvent(&m_view->view, false, key, Qt::NoModifier, text, true);
    }
    QTest::qWait(10);
}

void PlayerPageTest::saveGrab(QString name) const
{
    QTest::qWait(350); // past the page's fade and the panels' slide
    const QDir grabs(QDir::currentPath() + QStringLiteral("/gui-grabs/player-focus"));
    if (grabs.mkpath(QStringLiteral(".")))
        m_view->view.grabWindow().save(
            grabs.filePath(name.replace(QRegularExpression(QStringLiteral("\\W+")), QStringLiteral("-")) + QStringLiteral(".png")));
}

bool PlayerPageTest::moveTo(const char *name, int key)
{
    for (int i = 0; i < 12 && !focusedIs(name); ++i)
        press(key);
    return focusedIs(name);
}

VideoPlayerProvider *PlayerPageTest::facade() const
{
    return m_provider.data();
}

QQuickItem *PlayerPageTest::page() const
{
    return m_view->find("videoPlayerScreen");
}

// One key in a state of the page: what reaches the engine and the facade.
void PlayerPageTest::keys_data()
{
    QTest::addColumn<QString>("state"); // playing (the bars shown), hidden (the bars hidden), settings, error
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("calls"); // all the engine hears after the key
    QTest::addColumn<double>("volume");
    QTest::addColumn<bool>("fullScreen");
    QTest::addColumn<bool>("pageShown");

    const QStringList none;
    const QStringList pause{QStringLiteral("pause")};
    const QStringList forward{QStringLiteral("seek 40000")};
    const QStringList back{QStringLiteral("seek 20000")};
    // Closing: the page's close pauses and disposes the engine, nothing before.
    const QStringList close{QStringLiteral("pause"), QStringLiteral("dispose")};

    QTest::newRow("space pauses") << "playing" << int(Qt::Key_Space) << pause << 50.0 << false << true;
    QTest::newRow("right seeks forward") << "playing" << int(Qt::Key_Right) << forward << 50.0 << false << true;
    QTest::newRow("left seeks back") << "playing" << int(Qt::Key_Left) << back << 50.0 << false << true;
    QTest::newRow("up raises the volume") << "playing" << int(Qt::Key_Up) << none << 55.0 << false << true;
    QTest::newRow("down lowers it") << "playing" << int(Qt::Key_Down) << none << 45.0 << false << true;
    QTest::newRow("m mutes") << "playing" << int(Qt::Key_M) << none << 0.0 << false << true;
    QTest::newRow("f enters full screen") << "playing" << int(Qt::Key_F) << none << 50.0 << true << true;
    QTest::newRow("escape closes the page") << "playing" << int(Qt::Key_Escape) << close << 50.0 << false << false;
    QTest::newRow("the remote's back closes it") << "playing" << int(Qt::Key_Back) << close << 50.0 << false << false;
    QTest::newRow("so does the mouse's back button") << "playing" << kMouseBack << close << 50.0 << false << false;
    QTest::newRow("another key does nothing") << "playing" << int(Qt::Key_K) << none << 50.0 << false << true;
    QTest::newRow("hidden: space pauses") << "hidden" << int(Qt::Key_Space) << pause << 50.0 << false << true;
    QTest::newRow("hidden: right seeks forward") << "hidden" << int(Qt::Key_Right) << forward << 50.0 << false << true;
    QTest::newRow("hidden: left seeks back") << "hidden" << int(Qt::Key_Left) << back << 50.0 << false << true;
    QTest::newRow("hidden: up") << "hidden" << int(Qt::Key_Up) << none << 55.0 << false << true;
    QTest::newRow("hidden: down") << "hidden" << int(Qt::Key_Down) << none << 45.0 << false << true;
    QTest::newRow("hidden: m") << "hidden" << int(Qt::Key_M) << none << 0.0 << false << true;
    QTest::newRow("hidden: escape") << "hidden" << int(Qt::Key_Escape) << close << 50.0 << false << false;
    // An open panel holds the focus: arrows move it among the panel's controls.
    QTest::newRow("panel: up moves the focus") << "settings" << int(Qt::Key_Up) << none << 50.0 << false << true;
    QTest::newRow("panel: m") << "settings" << int(Qt::Key_M) << none << 0.0 << false << true;
    QTest::newRow("panel: f") << "settings" << int(Qt::Key_F) << none << 50.0 << true << true;
    QTest::newRow("panel: escape closes the panel") << "settings" << int(Qt::Key_Escape) << none << 50.0 << false << true;
    QTest::newRow("panel: the mouse's back button closes it") << "settings" << kMouseBack << none << 50.0 << false
                                                               << true;
    // While an error shows, play and seek do nothing; volume, F and Escape work.
    // Space is play and pause there too, not a press of the focused button.
    QTest::newRow("error: space does nothing") << "error" << int(Qt::Key_Space) << none << 50.0 << false << true;
    QTest::newRow("error: right") << "error" << int(Qt::Key_Right) << none << 50.0 << false << true;
    QTest::newRow("error: up") << "error" << int(Qt::Key_Up) << none << 55.0 << false << true;
    QTest::newRow("error: m") << "error" << int(Qt::Key_M) << none << 0.0 << false << true;
    QTest::newRow("error: f") << "error" << int(Qt::Key_F) << none << 50.0 << true << true;
    QTest::newRow("error: escape") << "error" << int(Qt::Key_Escape) << close << 50.0 << false << false;
}

void PlayerPageTest::keys()
{
    QFETCH(QString, state);
    QFETCH(int, key);
    QFETCH(QStringList, calls);
    QFETCH(double, volume);
    QFETCH(bool, fullScreen);
    QFETCH(bool, pageShown);
    m_prefs.values.insert(QStringLiteral("pref_volume"), 50.0);
    QVERIFY(open(titles::film));
    play(30'000);
    if (state == "settings") {
        facade()->toggleSettingsPanel();
    } else if (state == "hidden") {
        m_clock.advanceMs(PlayerFacade::kHideAfterMs);
        QTRY_VERIFY(!facade()->controlsVisible());
    } else if (state == "error") {
        PlaybackSnapshot failed;
        failed.position = std::chrono::milliseconds(30'000);
        failed.duration = std::chrono::milliseconds(600'000);
        failed.error = PlaybackError(QStringLiteral("ERROR_CODE_IO_BAD_HTTP_STATUS"));
        Q_EMIT g_engine->snapshots(failed);
        QTRY_VERIFY(facade()->hasError());
    }
    QTest::qWait(50);
    // What the engine heard until it was disposed (the page may close).
    const QPointer<FakeEngine> engine = g_engine;
    const auto heard = std::make_shared<QStringList>();
    engine->calls.clear();
    engine->onDispose = [engine, heard] { *heard = engine->calls; };
    press(key);
    if (!pageShown) {
        QTRY_COMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::MainShell);
        QTRY_VERIFY_WITH_TIMEOUT(engine.isNull(), 10000);
        QCOMPARE(*heard, calls);
        return;
    }
    QTRY_COMPARE(engine->calls, calls);
    // Nothing else follows, also later.
    QTest::qWait(150);
    QCOMPARE(engine->calls, calls);
    QCOMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::VideoPlayerScreenDesktop);
    QCOMPARE(facade()->volume(), volume);
    QCOMPARE(facade()->isFullscreen(), fullScreen);
    QCOMPARE(m_window.fullScreen, fullScreen);
    if (state == "settings")
        QCOMPARE(facade()->settingsOpen(), key != Qt::Key_Escape && key != kMouseBack);
}

// Held keys: Right seeks on every repeat, Space, M and F act once.
void PlayerPageTest::heldKeys()
{
    QVERIFY(open(titles::film));
    play(30'000);
    g_engine->calls.clear();
    press(Qt::Key_Right);
    press(Qt::Key_Right, true);
    press(Qt::Key_Right, true);
    QTRY_COMPARE(g_engine->calls.filter(QRegularExpression(QStringLiteral("^seek "))).size(), 3);
    const double volume = facade()->volume();
    press(Qt::Key_Down);
    press(Qt::Key_Down, true);
    QCOMPARE(facade()->volume(), volume - 10);
    g_engine->calls.clear();
    press(Qt::Key_Space);
    press(Qt::Key_Space, true);
    press(Qt::Key_Space, true);
    QTest::qWait(50);
    QCOMPARE(g_engine->calls, QStringList{QStringLiteral("pause")});
    const double before = facade()->volume();
    press(Qt::Key_M);
    press(Qt::Key_M, true);
    QCOMPARE(facade()->volume(), 0.0);
    press(Qt::Key_M);
    QCOMPARE(facade()->volume(), before);
    press(Qt::Key_F);
    press(Qt::Key_F, true);
    QVERIFY(facade()->isFullscreen());
    // A held Escape leaves full screen once and keeps the page.
    press(Qt::Key_Escape);
    press(Qt::Key_Escape, true);
    QVERIFY(!facade()->isFullscreen());
    QCOMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::VideoPlayerScreenDesktop);
}

void PlayerPageTest::escapeAndFullScreen_data()
{
    QTest::addColumn<QString>("steps"); // f: F key, e: Escape, b: the top bar's back button, q: quality popup
    QTest::addColumn<bool>("pageShown");
    QTest::addColumn<bool>("fullScreen"); // the window's, at the end

    QTest::newRow("full screen, escape leaves it") << "fe" << true << false;
    QTest::newRow("a second escape closes the page") << "fee" << false << false;
    QTest::newRow("back from full screen leaves it and closes") << "fb" << false << false;
    QTest::newRow("escape does not look at a popup") << "qe" << false << false;
}

void PlayerPageTest::escapeAndFullScreen()
{
    QFETCH(QString, steps);
    QFETCH(bool, pageShown);
    QFETCH(bool, fullScreen);
    QVERIFY(open(titles::film));
    play(5'000);
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'f': press(Qt::Key_F); break;
        case 'e': press(Qt::Key_Escape); break;
        case 'q': facade()->toggleTooltip(QStringLiteral("quality")); break;
        case 'b': {
            QQuickItem *back = m_view->find("backButton");
            QVERIFY(back);
            back->forceActiveFocus();
            press(Qt::Key_Return);
            break;
        }
        }
    }
    QTRY_COMPARE(RootNavigator::instance().topScreen() == RootNavigator::Screen::VideoPlayerScreenDesktop, pageShown);
    QCOMPARE(m_window.fullScreen, fullScreen);
}

void PlayerPageTest::topBarTitles_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<int>("season");
    QTest::addColumn<int>("episode");
    QTest::addColumn<QString>("titleEn");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("episodeLabel"); // empty: not shown

    QTest::newRow("no international title") << titles::film << 0 << 0 << "" << "فیلم نمونه" << "";
    QTest::newRow("a blank one") << titles::film << 0 << 0 << "  " << "فیلم نمونه" << "";
    QTest::newRow("the international title") << titles::film << 0 << 0 << "Sample" << "Sample" << "";
}

void PlayerPageTest::topBarTitles()
{
    QFETCH(qint64, id);
    QFETCH(int, season);
    QFETCH(int, episode);
    QFETCH(QString, titleEn);
    QFETCH(QString, title);
    QFETCH(QString, episodeLabel);
    QVERIFY(open(id, season, episode, titleEn));
    QCOMPARE(textOf(m_view->find("pageTitle")), title);
    QQuickItem *label = m_view->find("episodeLabel");
    QVERIFY(label);
    QCOMPARE(label->isVisible(), !episodeLabel.isEmpty());
    if (!episodeLabel.isEmpty())
        QCOMPARE(textOf(label), episodeLabel);
    // A film has no episode buttons.
    for (const char *name : {"prevButton", "nextButton", "episodesButton"})
        QVERIFY2(!m_view->find(name)->isVisible(), name);
}

void PlayerPageTest::enterOnThePage_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("barsHidden");

    QTest::newRow("return, bars shown") << int(Qt::Key_Return) << false;
    QTest::newRow("return, bars hidden") << int(Qt::Key_Return) << true;
    QTest::newRow("numpad enter, bars hidden") << int(Qt::Key_Enter) << true;
    QTest::newRow("select (game pad A), bars hidden") << int(Qt::Key_Select) << true;
    QTest::newRow("select (game pad A), bars shown") << int(Qt::Key_Select) << false;
}

// Enter, Select or A on the page itself bring up the bars with the focus on
// play and pause, and do nothing else.
void PlayerPageTest::enterOnThePage()
{
    QFETCH(int, key);
    QFETCH(bool, barsHidden);
    QVERIFY(open(titles::film));
    play(30'000);
    if (barsHidden) {
        m_clock.advanceMs(PlayerFacade::kHideAfterMs);
        QTRY_VERIFY(!facade()->controlsVisible());
    }
    QTRY_VERIFY(focusedIs("focusNode"));
    g_engine->calls.clear();
    press(key);
    QVERIFY(facade()->controlsVisible());
    QTRY_VERIFY(focusedIs("playButton"));
    QTRY_COMPARE(m_view->find("bottomBar")->opacity(), 1.0);
    QTest::qWait(50);
    QCOMPARE(g_engine->calls, QStringList());
    QCOMPARE(facade()->openTooltip(), QStringLiteral("none"));
    QVERIFY(!facade()->settingsOpen());
    QVERIFY(!facade()->isFullscreen());
}

// With a control of the bars focused, arrows move among the controls of both
// bars and each move keeps the bars up for another 6 s; once they hide, the
// focus is on the page again and the arrows seek, also when the bars come
// back by the mouse.
void PlayerPageTest::barsByKeyboard()
{
    QVERIFY(open(titles::film));
    play(30'000);
    QTRY_VERIFY(focusedIs("focusNode"));
    g_engine->calls.clear();
    press(Qt::Key_Return);
    QVERIFY(focusedIs("playButton"));
    const qint64 almost = PlayerFacade::kHideAfterMs - 1000;
    m_clock.advanceMs(almost);
    press(Qt::Key_Right);
    QVERIFY2(focusedIs("muteButton"), qPrintable(focused() ? focused()->objectName() : QString()));
    m_clock.advanceMs(almost);
    press(Qt::Key_Up);
    QVERIFY2(focusedIs("backButton"), qPrintable(focused() ? focused()->objectName() : QString()));
    m_clock.advanceMs(almost);
    press(Qt::Key_Right);
    QVERIFY(focusedIs("settingsButton"));
    m_clock.advanceMs(almost);
    press(Qt::Key_Down);
    QVERIFY(focusedIs("fullscreenButton"));
    m_clock.advanceMs(almost);
    press(Qt::Key_Left);
    QVERIFY(focusedIs("fitButton"));
    m_clock.advanceMs(almost);
    QVERIFY(facade()->controlsVisible());
    QCOMPARE(g_engine->calls, QStringList());
    QCOMPARE(facade()->volume(), 100.0);

    // The bars hide 6 s after the last move: the page takes the focus back.
    m_clock.advanceMs(PlayerFacade::kHideAfterMs - almost);
    QTRY_VERIFY(!facade()->controlsVisible());
    QTRY_VERIFY(focusedIs("focusNode"));
    press(Qt::Key_Right);
    QTRY_COMPARE(g_engine->calls.filter(QStringLiteral("seek")).size(), 1);
    // The mouse brings them back; the focus stays on the page.
    facade()->onPointerMove();
    QTRY_COMPARE(m_view->find("bottomBar")->opacity(), 1.0);
    QVERIFY(focusedIs("focusNode"));
    press(Qt::Key_Left);
    QTRY_COMPARE(g_engine->calls.filter(QStringLiteral("seek")).size(), 2);
    press(Qt::Key_Tab);
    QVERIFY2(focused() && (m_view->find("topBar")->isAncestorOf(focused())
                           || m_view->find("bottomBar")->isAncestorOf(focused())),
             "Tab enters the bars");
}

void PlayerPageTest::spaceIsPlayAndPause_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<bool>("inSettings");

    QTest::newRow("play button") << "playButton" << false;
    QTest::newRow("full screen button") << "fullscreenButton" << false;
    QTest::newRow("quality button") << "qualityButton" << false;
    QTest::newRow("back button") << "backButton" << false;
    QTest::newRow("settings button") << "settingsButton" << false;
    QTest::newRow("panel: close button") << "closeSettings" << true;
    QTest::newRow("panel: another version") << "variantChip" << true;
    QTest::newRow("panel: subtitle switch") << "subtitleSwitch" << true;
}

// Space pauses wherever the focus is on the page, once, and never presses the
// focused control.
void PlayerPageTest::spaceIsPlayAndPause()
{
    QFETCH(QString, control);
    QFETCH(bool, inSettings);
    QVERIFY(open(titles::film));
    play(30'000);
    if (inSettings) {
        facade()->toggleSettingsPanel();
        QTRY_VERIFY(focused() && m_view->find("settingsPanel")->isAncestorOf(focused()));
    }
    QTRY_COMPARE(m_view->find(inSettings ? "settingsPanel" : "bottomBar")->opacity(), 1.0);
    QQuickItem *target = m_view->find(control.toUtf8().constData());
    if (control == "variantChip") {
        const QList<QQuickItem *> chips = shownNamed(page(), QLatin1String("variantChip"));
        const auto other = std::find_if(chips.cbegin(), chips.cend(),
                                        [](QQuickItem *chip) { return !chip->property("selected").toBool(); });
        QVERIFY(other != chips.cend());
        target = *other;
    }
    QVERIFY(target);
    target->forceActiveFocus();
    QTest::qWait(20);
    g_engine->calls.clear();
    press(Qt::Key_Space);
    QTest::qWait(100);
    QCOMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::VideoPlayerScreenDesktop);
    QCOMPARE(g_engine->calls, QStringList{QStringLiteral("pause")});
    QVERIFY(!facade()->isFullscreen());
    QCOMPARE(facade()->openTooltip(), QStringLiteral("none"));
    QCOMPARE(facade()->settingsOpen(), inSettings);
    QVERIFY(!facade()->subtitlesEnabled());
    QVERIFY(target->hasActiveFocus());
}

// What is closed takes no focus: a closed side panel is hidden or disabled,
// also while it slides out, and Tab never lands in it.
void PlayerPageTest::closedPanelsOutOfReach()
{
    QVERIFY(open(titles::series, 1, 2));
    play(5'000);
    QQuickItem *settings = m_view->find("settingsPanel");
    QQuickItem *episodes = m_view->find("episodesPanel");
    const auto closed = [](QQuickItem *panel) { return !panel->isVisible() || !panel->isEnabled(); };
    QVERIFY(closed(settings));
    QVERIFY(closed(episodes));
    QTRY_VERIFY(focusedIs("focusNode"));
    press(Qt::Key_Return);
    QVERIFY(focusedIs("playButton"));
    press(Qt::Key_Up);
    QVERIFY(moveTo("settingsButton", Qt::Key_Right));
    press(Qt::Key_Return);
    QTRY_VERIFY(focused() && settings->isAncestorOf(focused()));
    press(Qt::Key_Escape);
    QVERIFY(!facade()->settingsOpen());
    QVERIFY2(closed(settings), "sliding out");
    QTRY_VERIFY(focusedIs("settingsButton"));
    // The bars come back as the panel goes: the arrows reach the lower one once it shows.
    QTRY_VERIFY(FocusNavigator::inSight(m_view->find("episodesButton")));
    press(Qt::Key_Down);
    QVERIFY(moveTo("episodesButton", Qt::Key_Left));
    press(Qt::Key_Return);
    QTRY_VERIFY(focused() && episodes->isAncestorOf(focused()));
    press(Qt::Key_Escape);
    QVERIFY(!facade()->episodesOpen());
    QVERIFY2(closed(episodes), "sliding out");
    QTRY_VERIFY(focusedIs("episodesButton"));
    for (int i = 0; i < 20; ++i) {
        press(Qt::Key_Tab);
        QVERIFY(focused());
        QVERIFY2(!settings->isAncestorOf(focused()) && !episodes->isAncestorOf(focused()), qPrintable(focused()->objectName()));
    }
    QTRY_COMPARE(settings->x(), page()->width() + 350);
    QVERIFY(closed(settings));
    QVERIFY(closed(episodes));
}

// The volume slider and the seek bar: the arrows pass them like any control;
// Enter takes one in hand, Left and Right then change it, and Enter or Escape
// let go.
void PlayerPageTest::slidersByKeyboard()
{
    m_prefs.values.insert(QStringLiteral("pref_volume"), 50.0);
    QVERIFY(open(titles::film));
    play(30'000);
    QTRY_VERIFY(focusedIs("focusNode"));
    press(Qt::Key_Return);
    QVERIFY(moveTo("volumeSlider", Qt::Key_Right));
    saveGrab(QStringLiteral("volume slider focused"));
    g_engine->calls.clear();
    press(Qt::Key_Right);
    QVERIFY(focusedIs("seekBar"));
    press(Qt::Key_Right);
    QVERIFY(focusedIs("qualityButton"));
    press(Qt::Key_Left);
    press(Qt::Key_Left);
    QVERIFY(focusedIs("volumeSlider"));
    QCOMPARE(facade()->volume(), 50.0);
    QCOMPARE(g_engine->calls, QStringList());

    press(Qt::Key_Return);
    saveGrab(QStringLiteral("volume slider in hand"));
    press(Qt::Key_Right);
    press(Qt::Key_Right);
    press(Qt::Key_Left);
    QCOMPARE(facade()->volume(), 55.0);
    QVERIFY(focusedIs("volumeSlider"));
    press(Qt::Key_Return);
    press(Qt::Key_Right);
    QVERIFY(focusedIs("seekBar"));
    QCOMPARE(facade()->volume(), 55.0);

    press(Qt::Key_Select);
    press(Qt::Key_Right);
    QTRY_COMPARE(g_engine->calls, QStringList{QStringLiteral("seek 40000")});
    QVERIFY(focusedIs("seekBar"));
    // Escape lets go first; the page stays.
    press(Qt::Key_Escape);
    QCOMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::VideoPlayerScreenDesktop);
    press(Qt::Key_Right);
    QVERIFY(focusedIs("qualityButton"));
    QCOMPARE(g_engine->calls.size(), 1);
}

void PlayerPageTest::focusGraph_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("atLeast"); // controls reached

    QTest::newRow("bars shown") << "bars shown" << 10;
    QTest::newRow("series, bars shown") << "series, bars shown" << 13;
    QTest::newRow("quality popup") << "quality popup" << 2;
    QTest::newRow("speed popup") << "speed popup" << 5;
    QTest::newRow("settings panel") << "settings panel" << 18;
    QTest::newRow("episodes panel") << "episodes panel" << 5;
    QTest::newRow("error box") << "error box" << 1;
}

// Every control of each state is reached by arrows from where the focus
// lands, and none holds the focus; popups and panels are counted alone.
void PlayerPageTest::focusGraph()
{
    QFETCH(QString, state);
    QFETCH(int, atLeast);
    const bool series = state.startsWith(QLatin1String("series")) || state == QLatin1String("episodes panel");
    QVERIFY(series ? open(titles::series, 1, 2) : open(titles::film));
    play(30'000);
    // All the settings panel's sections; the choice is kept for the next page.
    const auto subtitlesOff = qScopeGuard([this] {
        if (facade())
            facade()->setSubtitlesEnabled(false);
    });
    if (state == QLatin1String("settings panel"))
        facade()->setSubtitlesEnabled(true);
    QTRY_VERIFY(focusedIs("focusNode"));
    QQuickItem *scope = nullptr;
    if (state == QLatin1String("error box")) {
        PlaybackSnapshot failed;
        failed.position = std::chrono::milliseconds(30'000);
        failed.duration = std::chrono::milliseconds(600'000);
        failed.error = PlaybackError(QStringLiteral("ERROR_CODE_IO_BAD_HTTP_STATUS"));
        Q_EMIT g_engine->snapshots(failed);
        QTRY_VERIFY(focusedIs("errorButton"));
    } else {
        press(Qt::Key_Return);
        QVERIFY(focusedIs("playButton"));
        QTRY_COMPARE(m_view->find("bottomBar")->opacity(), 1.0);
    }
    if (state.endsWith(QLatin1String("popup"))) {
        const bool quality = state.startsWith(QLatin1String("quality"));
        QVERIFY(moveTo(quality ? "qualityButton" : "speedButton", Qt::Key_Right));
        press(Qt::Key_Return);
        QTRY_VERIFY(focusedIs(quality ? "qualityEntry" : "speedEntry"));
        QVERIFY(QQuickTest::qWaitForPolish(&m_view->view));
        scope = m_view->find("playerPopup");
    } else if (state.endsWith(QLatin1String("panel"))) {
        const bool settings = state.startsWith(QLatin1String("settings"));
        if (settings) {
            press(Qt::Key_Up);
            QVERIFY(moveTo("settingsButton", Qt::Key_Right));
        } else {
            QVERIFY(moveTo("episodesButton", Qt::Key_Right));
        }
        press(Qt::Key_Return);
        scope = m_view->find(settings ? "settingsPanel" : "episodesPanel");
        QTRY_VERIFY(focused() && scope->isAncestorOf(focused()));
        QTRY_COMPARE(scope->x(), page()->width() - scope->width());
    }
    saveGrab(state);
    // An open popup or panel holds the arrows.
    if (scope) {
        QQuickItem *first = focused();
        for (const int key : {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right}) {
            first->forceActiveFocus();
            for (int i = 0; i < 8; ++i) {
                press(key);
                QVERIFY2(focused() && scope->isAncestorOf(focused()), qPrintable(QString::number(key)));
            }
        }
        first->forceActiveFocus();
    }
    const FocusGraph graph = exploreFocus(m_view->view, QStringLiteral("player, ") + state, {.scope = scope});
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
    QVERIFY2(graph.reached >= atLeast, qPrintable(graph.report()));
}

// The quality popup by keyboard: Enter on its button opens it with the focus on
// the current entry; another entry picked by Enter switches at the same
// position; the focus comes back to the button.
void PlayerPageTest::qualityPopupByKeyboard()
{
    QVERIFY(open(titles::film));
    play(30'000);
    QQuickItem *quality = m_view->find("qualityButton");
    quality->forceActiveFocus();
    press(Qt::Key_Return);
    QCOMPARE(facade()->openTooltip(), QStringLiteral("quality"));
    QQuickItem *popup = m_view->find("playerPopup");
    QTRY_VERIFY(popup && popup->isVisible());
    QTRY_VERIFY(focusedIs("qualityEntry"));
    // The popup's column stacks its new entries at the next frame; until then
    // they all sit at one spot and an arrow finds no neighbour (a loaded
    // machine presses before that frame).
    QVERIFY(QQuickTest::qWaitForPolish(&m_view->view));
    // Above its button: its bottom centre 12 above the button's top centre.
    const QPointF buttonTop = quality->mapToItem(page(), QPointF(quality->width() / 2, 0));
    QCOMPARE(popup->x() + popup->width() / 2, buttonTop.x());
    QCOMPARE(popup->y() + popup->height(), buttonTop.y() - 12);
    QVERIFY(focused()->property("current").toBool());
    const QString before = facade()->currentItem()->url();
    press(Qt::Key_Down);
    QVERIFY(focusedIs("qualityEntry"));
    QVERIFY(!focused()->property("current").toBool());
    press(Qt::Key_Return);
    QCOMPARE(facade()->openTooltip(), QStringLiteral("none"));
    QTRY_VERIFY(facade()->currentItem()->url() != before);
    QTRY_COMPARE(g_engine->opens.size(), 2);
    QCOMPARE(g_engine->opens.last().url, facade()->currentItem()->url());
    QCOMPARE(g_engine->opens.last().start.count(), 30'000);
    QTRY_VERIFY(quality->hasActiveFocus());

    // The speed popup: "عادی" highlighted, 1.5x picked.
    QQuickItem *speed = m_view->find("speedButton");
    speed->forceActiveFocus();
    press(Qt::Key_Return);
    QTRY_VERIFY(focusedIs("speedEntry"));
    QVERIFY(QQuickTest::qWaitForPolish(&m_view->view));
    QVERIFY(focused()->property("current").toBool());
    QCOMPARE(focused()->property("label").toString(), QStringLiteral("عادی"));
    // Moving through the entries keeps the popup and the bars up.
    m_clock.advanceMs(PlayerFacade::kHideAfterMs - 1000);
    press(Qt::Key_Down);
    m_clock.advanceMs(PlayerFacade::kHideAfterMs - 1000);
    press(Qt::Key_Down);
    m_clock.advanceMs(PlayerFacade::kHideAfterMs - 1000);
    QCOMPARE(facade()->openTooltip(), QStringLiteral("speed"));
    QVERIFY(facade()->controlsVisible());
    QCOMPARE(focused()->property("label").toString(), QStringLiteral("1.5x"));
    press(Qt::Key_Return);
    QTRY_COMPARE(facade()->playbackSpeed(), 1.5);
    QTRY_VERIFY(speed->hasActiveFocus());
}

// Taps: with a popup open a tap only closes it, also on a bar's button; the
// next tap on the picture pauses.
void PlayerPageTest::tapRules()
{
    QVERIFY(open(titles::film));
    play(30'000);
    QQuickItem *quality = m_view->find("qualityButton");
    QQuickItem *speed = m_view->find("speedButton");
    QTRY_COMPARE(m_view->find("bottomBar")->opacity(), 1.0);
    QTest::qWait(300);
    const auto centre = [this](QQuickItem *item) {
        return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    };
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, centre(quality));
    QCOMPARE(facade()->openTooltip(), QStringLiteral("quality"));
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, centre(speed));
    QCOMPARE(facade()->openTooltip(), QStringLiteral("none"));
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, centre(speed));
    QCOMPARE(facade()->openTooltip(), QStringLiteral("speed"));
    g_engine->calls.clear();
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, QPoint(400, 300));
    QCOMPARE(facade()->openTooltip(), QStringLiteral("none"));
    QTest::qWait(30);
    QCOMPARE(g_engine->calls.size(), 0);
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, QPoint(400, 300));
    QTRY_COMPARE(g_engine->calls, QStringList{QStringLiteral("pause")});
    // A tap inside an open panel neither pauses nor closes it.
    facade()->toggleSettingsPanel();
    QQuickItem *panel = m_view->find("settingsPanel");
    QTRY_COMPARE(panel->x(), page()->width() - panel->width());
    g_engine->calls.clear();
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, panel->mapToScene(QPointF(160, panel->height() - 20)).toPoint());
    QVERIFY(facade()->settingsOpen());
    QCOMPARE(g_engine->calls.size(), 0);
    // Outside it, it closes the panel without pausing.
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, QPoint(300, 300));
    QVERIFY(!facade()->settingsOpen());
    QCOMPARE(g_engine->calls.size(), 0);
}

// The settings panel by keyboard: Enter on the settings button opens it with
// the focus inside; arrows stay in it; Enter on chips and steppers acts;
// Escape closes it and gives the focus back to the button.
void PlayerPageTest::settingsPanelByKeyboard()
{
    QVERIFY(open(titles::film));
    play(30'000);
    QQuickItem *settings = m_view->find("settingsButton");
    settings->forceActiveFocus();
    press(Qt::Key_Return);
    QVERIFY(facade()->settingsOpen());
    QQuickItem *panel = m_view->find("settingsPanel");
    QTRY_VERIFY(focused() && panel->isAncestorOf(focused()));
    // The bars are hidden while a panel is open.
    QTRY_COMPARE(m_view->find("bottomBar")->opacity(), 0.0);
    // Three versions: one chip each, the current one selected.
    const QList<QQuickItem *> chips = shownNamed(panel, QLatin1String("variantChip"));
    QCOMPARE(chips.size(), 3);
    int selected = 0;
    for (QQuickItem *chip : chips)
        selected += chip->property("selected").toBool();
    QCOMPARE(selected, 1);
    // Subtitles off hides their sections; the switch by keyboard brings them back.
    QVERIFY(!facade()->subtitlesEnabled());
    QVERIFY(!m_view->find("subtitleSections")->isVisible());
    QQuickItem *subtitleSwitch = m_view->find("subtitleSwitch");
    subtitleSwitch->forceActiveFocus();
    press(Qt::Key_Return);
    QTRY_VERIFY(facade()->subtitlesEnabled());
    QTRY_VERIFY(m_view->find("subtitleSections")->isVisible());
    // Arrows move among the panel's controls and never leave it.
    for (int i = 0; i < 12; ++i) {
        press(Qt::Key_Down);
        QVERIFY2(focused() && panel->isAncestorOf(focused()), "the focus stays in the panel");
    }
    // The size stepper: plus by keyboard.
    QQuickItem *plus = m_view->find("sizePlus");
    QQuickItem *minus = m_view->find("sizeMinus");
    QVERIFY(plus && minus);
    // Right to left: minus at the right end.
    QVERIFY(minus->mapToScene({0, 0}).x() > plus->mapToScene({0, 0}).x());
    plus->forceActiveFocus();
    press(Qt::Key_Return);
    QCOMPARE(facade()->subtitleSize(), 36.0);
    QCOMPARE(textOf(m_view->find("sizeValue")), QStringLiteral("36"));
    QQuickItem *delayMinus = m_view->find("delayMinus");
    delayMinus->forceActiveFocus();
    press(Qt::Key_Return);
    QTRY_COMPARE(textOf(m_view->find("delayValue")), QStringLiteral("-0.5 ثانیه"));
    // Escape closes the panel, keeps the page, and the focus is on the button again.
    press(Qt::Key_Escape);
    QVERIFY(!facade()->settingsOpen());
    QCOMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::VideoPlayerScreenDesktop);
    QTRY_VERIFY(settings->hasActiveFocus());
}

// The episode panel of a series: sections by season with the current one open
// and its episode marked; Enter on another row plays it.
void PlayerPageTest::episodePanel()
{
    QVERIFY(open(titles::series, 1, 2));
    play(5'000);
    QQuickItem *label = m_view->find("episodeLabel");
    QTRY_VERIFY(label->isVisible());
    QVERIFY(m_view->find("episodesButton")->isVisible());
    QVERIFY(m_view->find("prevButton")->isVisible());
    QVERIFY(m_view->find("nextButton")->isVisible());
    QQuickItem *button = m_view->find("episodesButton");
    button->forceActiveFocus();
    press(Qt::Key_Return);
    QVERIFY(facade()->episodesOpen());
    QQuickItem *panel = m_view->find("episodesPanel");
    QTRY_VERIFY(focused() && panel->isAncestorOf(focused()));
    QTRY_VERIFY(!shownNamed(panel, QLatin1String("episodeRow")).isEmpty());
    const QList<QQuickItem *> rows = shownNamed(panel, QLatin1String("episodeRow"));
    QCOMPARE(rows.size(), 3); // only the current season is open
    QList<QQuickItem *> current;
    for (QQuickItem *row : rows)
        if (row->property("current").toBool())
            current << row;
    QCOMPARE(current.size(), 1);
    // The focus starts on the playing episode; the next row plays by Enter.
    QTRY_VERIFY(focused() == current.first());
    QTRY_COMPARE(panel->x(), page()->width() - panel->width());
    press(Qt::Key_Down);
    QVERIFY(focused() != current.first() && panel->isAncestorOf(focused()));
    QVERIFY(focusedIs("episodeRow"));
    press(Qt::Key_Return);
    QTRY_VERIFY(!facade()->episodesOpen());
    QTRY_COMPARE(facade()->currentItem()->episode().value_or(0), 3);
}

// Progress that arrives while the episode panel is open shows on its rows at
// once, in place: the focus stays on the row it was on.
void PlayerPageTest::episodeProgressWhileOpen()
{
    const qint64 id = titles::series;
    auto &saved = testservice::contentState(m_rig->service);
    for (const auto &[episode, seconds] : {std::pair<qint64, qint64>{1, 130}, {3, 50}}) {
        testservice::ContentState::Progress p;
        p.contentId = id;
        p.season = 1;
        p.episode = episode;
        p.positionSeconds = seconds;
        p.durationSeconds = 3000;
        saved.saveProgress(kUser, p);
    }
    // Slow answers: the panel opens before the user's progress comes.
    m_rig->service.setAnswerDelay(0, 1500);
    const auto quick = qScopeGuard([this] { m_rig->service.setAnswerDelay(0, 0); });
    QVERIFY(open(id, 1, 2));
    play(5'000);
    QQuickItem *button = m_view->find("episodesButton");
    QTRY_VERIFY(button->isVisible());
    button->forceActiveFocus();
    press(Qt::Key_Return);
    QQuickItem *panel = m_view->find("episodesPanel");
    QTRY_COMPARE(shownNamed(panel, QLatin1String("episodeRow")).size(), 3);
    QVERIFY2(facade()->watchedSeconds(1, 1) == 0, "the progress came before the panel opened");
    const QList<QQuickItem *> rows = shownNamed(panel, QLatin1String("episodeRow"));
    QTRY_VERIFY(focused() == rows.at(1));
    QCOMPARE(secondLineOf(rows.at(0)), QString());
    QCOMPARE(secondLineOf(rows.at(1)), QStringLiteral("در حال پخش"));
    QCOMPARE(secondLineOf(rows.at(2)), QString());

    QTRY_VERIFY_WITH_TIMEOUT(facade()->watchedSeconds(1, 1) == 130, 10000);
    QTRY_COMPARE(secondLineOf(rows.at(0)), QStringLiteral("2 دقیقه دیده شده"));
    QCOMPARE(secondLineOf(rows.at(1)), QStringLiteral("در حال پخش"));
    QCOMPARE(secondLineOf(rows.at(2)), QStringLiteral("0 دقیقه دیده شده"));
    QCOMPARE(shownNamed(panel, QLatin1String("episodeRow")), rows);
    QVERIFY(focused() == rows.at(1));
    QVERIFY(facade()->episodesOpen());
}

// The qualities, versions and episode sections are list models that change
// only the rows that differ: a notification that changes none of them moves
// nothing, another quality, version or episode marks its rows in place.
void PlayerPageTest::listsFollowTheFacadeInPlace()
{
    QVERIFY(open(titles::series, 1, 2));
    play(5'000);
    PlayerPageState *state = pageState();
    QVERIFY(state);
    PlayerQualityList *qualities = state->qualities();
    PlayerVersionList *versions = state->versions();
    PlayerSeasonList *seasons = state->seasons();
    QVERIFY(qualities && versions && seasons);
    using Tester = QAbstractItemModelTester;
    const auto mode = Tester::FailureReportingMode::QtTest;
    Tester qualityTester(qualities, mode);
    Tester versionTester(versions, mode);
    Tester seasonTester(seasons, mode);
    QTRY_COMPARE(seasons->count(), 2);
    const auto episodesOf = [seasons](int row) {
        return qobject_cast<PlayerEpisodeList *>(
            seasons->data(seasons->index(row), PlayerSeasonList::EpisodesRole).value<QObject *>());
    };
    PlayerEpisodeList *first = episodesOf(0);
    PlayerEpisodeList *second = episodesOf(1);
    QVERIFY(first && second && first != second);
    Tester firstTester(first, mode);
    Tester secondTester(second, mode);
    QVERIFY(seasons->data(seasons->index(0), PlayerSeasonList::CurrentRole).toBool());
    QCOMPARE(first->count(), 3);
    const auto currentRows = [](QAbstractItemModel *model, int role) {
        QList<int> out;
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->data(model->index(row, 0), role).toBool())
                out << row;
        return out;
    };
    QCOMPARE(currentRows(first, PlayerEpisodeList::CurrentRole), QList<int>{1});
    QCOMPARE(currentRows(second, PlayerEpisodeList::CurrentRole), QList<int>());
    QCOMPARE(qualities->count(), 2);
    QCOMPARE(versions->count(), 2);
    QCOMPARE(currentRows(qualities, PlayerQualityList::CurrentRole).size(), 1);
    QCOMPARE(currentRows(versions, PlayerVersionList::SelectedRole).size(), 1);

    ModelChanges qualityChanges(qualities), versionChanges(versions), seasonChanges(seasons),
        firstChanges(first), secondChanges(second);
    const auto clearAll = [&] {
        for (ModelChanges *c : {&qualityChanges, &versionChanges, &seasonChanges, &firstChanges, &secondChanges})
            c->clear();
    };
    const auto structural = [&] {
        return qualityChanges.structural + versionChanges.structural + seasonChanges.structural
            + firstChanges.structural + secondChanges.structural;
    };

    // The title's progress comes after the start and marks the episodes: on
    // a busy machine later than the first frame. Counted from when it is in.
    const auto progressAsked = [this] {
        const auto &log = m_rig->service.requests();
        return std::any_of(log.cbegin(), log.cend(), [](const auto &r) { return r.path.endsWith(QLatin1String("/me")); });
    };
    QTRY_VERIFY(progressAsked());
    for (int quiet = 0; quiet < 6;) {
        const qsizetype before = firstChanges.changedRows.size() + secondChanges.changedRows.size();
        QTest::qWait(50);
        const qsizetype after = firstChanges.changedRows.size() + secondChanges.changedRows.size();
        quiet = after == before ? quiet + 1 : 0;
    }
    clearAll();

    // Notifications that change no listed value.
    facade()->toggleFitCover();
    facade()->toggleTooltip(QStringLiteral("quality"));
    facade()->closeTooltips();
    play(9'000);
    QTest::qWait(50);
    QCOMPARE(structural(), 0);
    for (ModelChanges *c : {&qualityChanges, &versionChanges, &seasonChanges, &firstChanges, &secondChanges})
        QCOMPARE(c->changedRows, QList<int>());

    // Another quality: its entry and the one before it change, nothing else.
    const int playing = currentRows(qualities, PlayerQualityList::CurrentRole).first();
    const int other = 1 - playing;
    QCoro::waitFor(facade()->changeQualityAsync(
        qualities->data(qualities->index(other), PlayerQualityList::PlayableRole).value<PlayableItem>()));
    QTRY_COMPARE(currentRows(qualities, PlayerQualityList::CurrentRole), QList<int>{other});
    QTest::qWait(50);
    QCOMPARE(qualityChanges.distinctRows(), (QList<int>{0, 1}));
    QCOMPARE(versionChanges.changedRows, QList<int>());
    QCOMPARE(seasonChanges.changedRows, QList<int>());
    QCOMPARE(structural(), 0);
    clearAll();

    // The next episode: the playing mark moves from one row to the next.
    QCoro::waitFor(facade()->playback()->playNext());
    QTRY_COMPARE(currentRows(first, PlayerEpisodeList::CurrentRole), QList<int>{2});
    QTest::qWait(50);
    QCOMPARE(firstChanges.distinctRows(), (QList<int>{1, 2}));
    QCOMPARE(secondChanges.changedRows, QList<int>());
    QCOMPARE(seasonChanges.changedRows, QList<int>());
    QCOMPARE(structural(), 0);
    QCOMPARE(episodesOf(0), first);
    clearAll();

    // Another version: its chip is marked in place, the sections keep their lists.
    const int chosen = currentRows(versions, PlayerVersionList::SelectedRole).first();
    const QString name = versions->data(versions->index(1 - chosen), PlayerVersionList::NameRole).toString();
    QCoro::waitFor(facade()->changeVariantAsync(name));
    QTRY_COMPARE(currentRows(versions, PlayerVersionList::SelectedRole), QList<int>{1 - chosen});
    QCOMPARE(structural(), 0);
    QCOMPARE(episodesOf(0), first);
    QCOMPARE(episodesOf(1), second);
    QCOMPARE(currentRows(first, PlayerEpisodeList::CurrentRole), QList<int>{2});
}

void PlayerPageTest::hoverTips_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("tip");

    QTest::newRow("episode list") << titles::series << "episodesButton" << QStringLiteral("قسمت‌های سریال");
    QTest::newRow("picture fit") << titles::film << "fitButton" << QStringLiteral("نسبت تصویر");
    QTest::newRow("full screen") << titles::film << "fullscreenButton" << QStringLiteral("تمام صفحه (F)");
}

// The pointer resting on these buttons shows their tip.
void PlayerPageTest::hoverTips()
{
    QFETCH(qint64, id);
    QFETCH(QString, button);
    QFETCH(QString, tip);
    QVERIFY(id == titles::series ? open(id, 1, 2) : open(id));
    play(5'000);
    QQuickItem *target = m_view->find(button.toUtf8().constData());
    QVERIFY(target);
    QTRY_VERIFY(target->isVisible());
    QTRY_COMPARE(m_view->find("bottomBar")->opacity(), 1.0);
    QTest::qWait(300); // the bar in its place
    QVERIFY(!popupTexts(m_view->view.contentItem()).contains(tip));
    const QPoint centre = sceneRectOf(target).center().toPoint();
    QTest::mouseMove(&m_view->view, centre - QPoint(10, 0));
    QTest::mouseMove(&m_view->view, centre);
    QTRY_VERIFY2(popupTexts(m_view->view.contentItem()).contains(tip),
                 qPrintable(popupTexts(m_view->view.contentItem()).join(QStringLiteral(" | "))));
    saveGrab(QStringLiteral("hover tip ") + button);
    // Away from the button, the tip goes.
    QTest::mouseMove(&m_view->view, QPoint(400, 200));
    QTRY_VERIFY(!popupTexts(m_view->view.contentItem()).contains(tip));
}

void PlayerPageTest::shrinkWindow()
{
    m_view->view.resize(1280, 240);
    QTRY_COMPARE(page()->height(), 240.0);
    QQuickItem *bar = m_view->find("bottomBar");
    QTRY_COMPARE(bar->y(), 240.0 - bar->height() - 20);
}

// In a window too low for all its entries the quality list stays between the
// page's top and its button and scrolls: every entry reached by Down shows.
void PlayerPageTest::qualityListScrolls()
{
    QVERIFY(open(titles::film));
    play(30'000);
    shrinkWindow();
    QQuickItem *quality = m_view->find("qualityButton");
    quality->forceActiveFocus();
    press(Qt::Key_Return);
    QTRY_VERIFY(focusedIs("qualityEntry"));
    QVERIFY(QQuickTest::qWaitForPolish(&m_view->view));
    QQuickItem *popup = m_view->find("playerPopup");
    const QRectF box = sceneRectOf(popup);
    QVERIFY2(box.top() >= 20, qPrintable(QString::number(box.top())));
    QCOMPARE(box.bottom(), sceneRectOf(quality).top() - 12);
    const QList<QQuickItem *> entries = shownNamed(popup, QLatin1String("qualityEntry"));
    QCOMPARE(entries.size(), 3);
    // From the first entry down to the last, each shows when it has the focus.
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_Up);
    QVERIFY(focused() == entries.first());
    const auto inside = [&box](QQuickItem *entry) { return box.contains(sceneRectOf(entry)); };
    QVERIFY2(!inside(entries.last()), "the list fits: nothing to scroll");
    saveGrab(QStringLiteral("quality list scrolled to its top"));
    for (QQuickItem *entry : entries) {
        QVERIFY(focused() == entry);
        QVERIFY2(inside(entry), qPrintable(entry->property("label").toString()));
        press(Qt::Key_Down);
    }
    QVERIFY(focused() == entries.last());
    saveGrab(QStringLiteral("quality list scrolled to its end"));
}

void PlayerPageTest::panelsScrollByMouse_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("list");
    QTest::newRow("settings") << "settingsPanel" << "settingsList";
    QTest::newRow("episodes") << "episodesPanel" << "episodeList";
}

// A side panel taller than the window is dragged with the mouse, as a finger would.
void PlayerPageTest::panelsScrollByMouse()
{
    QFETCH(QString, panel);
    QFETCH(QString, list);
    QVERIFY(open(titles::series, 1, 2));
    play(5'000);
    shrinkWindow();
    const bool settings = panel == "settingsPanel";
    // All the settings panel's sections; the choice is kept for the next page.
    const auto subtitlesOff = qScopeGuard([this] {
        if (facade())
            facade()->setSubtitlesEnabled(false);
    });
    if (settings) {
        facade()->setSubtitlesEnabled(true);
        facade()->toggleSettingsPanel();
    } else {
        facade()->toggleEpisodesPanel();
    }
    QQuickItem *side = m_view->find(panel.toUtf8().constData());
    QTRY_COMPARE(side->x(), page()->width() - side->width());
    QQuickItem *flickable = m_view->find(list.toUtf8().constData());
    QVERIFY(flickable);
    // The episode panel may have scrolled its playing row into sight: room
    // for the drag must remain below where it stands.
    const qreal before = flickable->property("contentY").toReal();
    QVERIFY2(flickable->property("contentHeight").toReal() - flickable->height() - before > 60,
             qPrintable(QStringLiteral("%1 of %2 in %3").arg(before).arg(flickable->property("contentHeight").toReal())
                            .arg(flickable->height())));
    const QPoint from = sceneRectOf(flickable).center().toPoint() + QPoint(0, 40);
    QTest::mousePress(&m_view->view, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(&m_view->view, from - QPoint(0, 8 * step), 16);
    QTest::mouseRelease(&m_view->view, Qt::LeftButton, {}, from - QPoint(0, 80), 16);
    QTRY_VERIFY(!flickable->property("moving").toBool());
    QVERIFY2(flickable->property("contentY").toReal() > before + 30,
             qPrintable(flickable->property("contentY").toString()));
    // The drag neither closed the panel nor pressed what it started on.
    QVERIFY(settings ? facade()->settingsOpen() : facade()->episodesOpen());
    QCOMPARE(facade()->subtitlesEnabled(), settings);
    QCOMPARE(facade()->subtitleSize(), 34.0);
    QCOMPARE(facade()->currentItem()->episode().value_or(0), 2);
}

void PlayerPageTest::subtitleLayer_data()
{
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QColor>("textColor");
    QTest::addColumn<QColor>("fill");

    QTest::newRow("default") << "white" << "dim" << QColor(Qt::white) << QColor::fromRgbF(0, 0, 0, 0.5);
    QTest::newRow("yellow on dark") << "yellow" << "dark" << QColor(0xFF, 0xEB, 0x3B) << QColor::fromRgbF(0, 0, 0, 0.85);
    QTest::newRow("cyan, no fill") << "cyan" << "transparent" << QColor(0x00, 0xE5, 0xFF) << QColor(Qt::transparent);
}

// The app draws the cue: its look from the settings, its band 80 higher while
// the bars show, nothing while off, loading or failed.
void PlayerPageTest::subtitleLayer()
{
    QFETCH(QString, color);
    QFETCH(QString, background);
    QFETCH(QColor, textColor);
    QFETCH(QColor, fill);
    m_prefs.values.insert(QStringLiteral("pref_sub_margin"), 40.0);
    QVERIFY(open(titles::film));
    play(5'000);
    facade()->setSubtitleColor(color);
    facade()->setSubtitleBgMode(background);
    facade()->setSubtitlesEnabled(true);
    QQuickItem *box = m_view->find("subtitleBox");
    QQuickItem *text = m_view->find("subtitleText");
    QQuickItem *band = m_view->find("subtitleBand");
    QTRY_VERIFY(box->isVisible());
    QVERIFY2(textOf(text).endsWith(QLatin1String(" 2")), qPrintable(textOf(text)));
    QCOMPARE(text->property("color").value<QColor>(), textColor);
    QCOMPARE(box->property("color").value<QColor>().rgba(), fill.rgba());
    QCOMPARE(text->property("font").value<QFont>().pixelSize(), 34);
    QCOMPARE(text->property("font").value<QFont>().weight(), QFont::Bold);
    // Raised over the bottom bar while the bars show, down once they hide.
    QTRY_COMPARE(page()->height() - (band->y() + band->height()), 40.0 + 80.0);
    m_clock.advanceMs(PlayerFacade::kHideAfterMs);
    QTRY_COMPARE(page()->height() - (band->y() + band->height()), 40.0);
    // Size by the settings.
    facade()->changeSubtitleSizeRelative(10);
    QTRY_COMPARE(text->property("font").value<QFont>().pixelSize(), 44);
    // Off: nothing drawn although a cue is current.
    facade()->setSubtitlesEnabled(false);
    QTRY_VERIFY(!box->isVisible());
    facade()->setSubtitlesEnabled(true);
    QTRY_VERIFY(box->isVisible());
    // Failed: nothing drawn either.
    PlaybackSnapshot failed;
    failed.position = std::chrono::milliseconds(5'000);
    failed.duration = std::chrono::milliseconds(600'000);
    failed.error = PlaybackError(QStringLiteral("ERROR_CODE_IO_BAD_HTTP_STATUS"));
    Q_EMIT g_engine->snapshots(failed);
    QTRY_VERIFY(facade()->hasError());
    QVERIFY(!box->isVisible());
}

// The loading box until a duration arrives, then the picture and the bars.
void PlayerPageTest::loadingThenPicture()
{
    QVERIFY(open(titles::film));
    QQuickItem *loading = m_view->find("loadingBox");
    QVERIFY(loading);
    QVERIFY(loading->isVisible());
    QVERIFY(!m_view->find("errorBox")->isVisible());
    // No duration yet, and the page's player says it is not playing: the
    // button offers play.
    QTRY_VERIFY(m_view->find("playerVideo")->property("playingKnown").toBool());
    QCOMPARE(m_view->find("playerVideo")->property("duration").toLongLong(), 0);
    QCOMPARE(m_view->find("playButton")->property("icon").toInt(), 0xED40);
    play(0);
    QTRY_VERIFY(!loading->isVisible());
    QVERIFY(m_view->find("bottomBar")->opacity() > 0);
}

void PlayerPageTest::errorBoxes_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("engineError"); // empty: the start itself fails
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("label");

    QTest::newRow("refused by the service: back")
        << testservice::sampleTitles::missing << "" << QStringLiteral("عنوان مورد نظر پیدا نشد.") << QStringLiteral("بازگشت");
    QTest::newRow("nothing to play: retry the start") << titles::noSources << ""
        << QStringLiteral("پخش این فایل ممکن نشد.\nکیفیت دیگری را امتحان کنید یا دوباره تلاش کنید.")
        << QStringLiteral("تلاش مجدد");
    QTest::newRow("network error: retry at the position") << titles::film << "ERROR_CODE_IO_NETWORK_CONNECTION_FAILED"
        << QStringLiteral("ارتباط با سرور پخش قطع شد.\nلطفاً وضعیت اینترنت را بررسی کنید.")
        << QStringLiteral("تلاش مجدد");
}

// The error box takes the focus; its one button retries or goes back.
void PlayerPageTest::errorBoxes()
{
    QFETCH(qint64, id);
    QFETCH(QString, engineError);
    QFETCH(QString, message);
    QFETCH(QString, label);
    QVERIFY(open(id));
    if (!engineError.isEmpty()) {
        play(30'000);
        PlaybackSnapshot failed;
        failed.position = std::chrono::milliseconds(30'000);
        failed.duration = std::chrono::milliseconds(600'000);
        failed.error = PlaybackError(engineError);
        Q_EMIT g_engine->snapshots(failed);
    }
    QQuickItem *box = m_view->find("errorBox");
    QTRY_VERIFY(box->isVisible());
    QVERIFY(!m_view->find("loadingBox")->isVisible());
    QCOMPARE(textOf(m_view->find("errorMessage")), message);
    QCOMPARE(textOf(m_view->find("errorLabel")), label);
    QVERIFY(m_view->find("errorIcon"));
    QCOMPARE(m_view->find("errorIcon")->property("glyph").toInt(), 0xF8B9); // Wi-Fi off
    // The bars hide, the cursor shows.
    QTRY_COMPARE(m_view->find("bottomBar")->opacity(), 0.0);
    QVERIFY(facade()->controlsVisible());
    QTRY_VERIFY(focusedIs("errorButton"));
    const int requests = int(m_rig->service.requests().size());
    press(Qt::Key_Return);
    if (label == QStringLiteral("بازگشت")) {
        QTRY_COMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::MainShell);
        QTRY_VERIFY(focusedIs("callerButton"));
        return;
    }
    if (engineError.isEmpty()) {
        // The whole start again: the stream options are asked for again.
        QTRY_VERIFY(m_rig->service.requests().size() > requests);
    } else {
        QTRY_COMPARE(g_engine->opens.size(), 2);
        QCOMPARE(g_engine->opens.last().start.count(), 30'000);
        play(30'000);
        QTRY_VERIFY(!box->isVisible());
    }
}

void PlayerPageTest::coreServicesMissing_data()
{
    QTest::addColumn<bool>("comeLate"); // within the wait; else never, until a retry
    QTest::newRow("never started: the error box, a retry waits again") << false;
    QTest::newRow("started during the wait") << true;
}

// The page opened while the core services are not there: the loading box for
// a while, then the error box with retry instead of a spinner for ever.
void PlayerPageTest::coreServicesMissing()
{
    QFETCH(bool, comeLate);
    const std::shared_ptr<LvCoreServices> core = Lv::read(lvCoreProvider);
    const auto reinstall = qScopeGuard([&core] {
        if (!Lv::isStarted())
            Lv::install(core);
    });
    Lv::install(nullptr);
    PlaybackRequest request;
    request.contentId = titles::film;
    request.title = QStringLiteral("فیلم");
    QVERIFY(VideoPlayerScreenDesktop::open(request));
    QTRY_VERIFY(page() && pageState());
    QQuickItem *loading = m_view->find("loadingBox");
    QQuickItem *box = m_view->find("errorBox");
    QVERIFY(loading->isVisible() && !box->isVisible());

    if (comeLate) {
        m_clock.advanceMs(PlayerPageState::kServicesWaitMs / 2);
        Lv::install(core);
        m_clock.advanceMs(PlayerPageState::kServicesPollMs);
    } else {
        QTest::ignoreMessage(QtWarningMsg, "player page: the core services did not start");
        m_clock.advanceMs(PlayerPageState::kServicesWaitMs);
        QTRY_VERIFY(box->isVisible());
        QVERIFY(!loading->isVisible());
        QVERIFY(!m_provider);
        QCOMPARE(textOf(m_view->find("errorMessage")), PlayerFacade::playbackFailedText());
        QCOMPARE(textOf(m_view->find("errorLabel")), QStringLiteral("تلاش مجدد"));
        QCOMPARE(m_view->find("errorIcon")->property("glyph").toInt(), 0xF8B9);
        QTRY_VERIFY(focusedIs("errorButton"));
        saveGrab(QStringLiteral("core services missing"));

        // Still missing: the retry waits again, then the error again.
        press(Qt::Key_Return);
        QTRY_VERIFY(loading->isVisible() && !box->isVisible());
        QTest::ignoreMessage(QtWarningMsg, "player page: the core services did not start");
        m_clock.advanceMs(PlayerPageState::kServicesWaitMs);
        QTRY_VERIFY(box->isVisible());
        QTRY_VERIFY(focusedIs("errorButton"));

        Lv::install(core);
        press(Qt::Key_Return);
    }
    // Then the page plays as ever.
    QTRY_VERIFY(m_provider);
    QTRY_VERIFY(g_engine && !g_engine->opens.isEmpty());
    QVERIFY(!box->isVisible());
    play(5'000);
    QTRY_VERIFY(!loading->isVisible());
}

void PlayerPageTest::closingReturnsToTheCaller_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<qint64>("id");
    QTest::newRow("escape") << "escape" << titles::film;
    QTest::newRow("back button") << "back" << titles::film;
    QTest::newRow("game pad B (Escape)") << "escape" << titles::series;
    QTest::newRow("while the start runs") << "early" << titles::film;
    QTest::newRow("after a failed start") << "escape" << titles::noSources;
}

// Every way out: the caller is shown with the focus where it was, the engine
// is gone and the player-closed event names the title.
void PlayerPageTest::closingReturnsToTheCaller()
{
    QFETCH(QString, how);
    QFETCH(qint64, id);
    QSignalSpy closed(&PlaybackEvents::instance(), &PlaybackEvents::closed);
    if (how == "early") {
        PlaybackRequest request;
        request.contentId = id;
        request.title = QStringLiteral("فیلم");
        QVERIFY(VideoPlayerScreenDesktop::open(request));
        QTRY_VERIFY(m_provider);
        QTRY_VERIFY(page() && page()->hasActiveFocus());
        press(Qt::Key_Escape);
    } else {
        QVERIFY(open(id));
        if (g_engine)
            play(5'000);
        QTRY_VERIFY(focused() && (page()->isAncestorOf(focused()) || focused() == page()));
        if (how == "back") {
            m_view->find("backButton")->forceActiveFocus();
            press(Qt::Key_Return);
        } else {
            page()->forceActiveFocus();
            press(Qt::Key_Escape);
        }
    }
    QTRY_COMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::MainShell);
    QTRY_VERIFY(focusedIs("callerButton"));
    QTRY_VERIFY(m_provider.isNull());
    QTRY_VERIFY(m_ownEngine.isNull());
    QTRY_VERIFY(g_engine.isNull());
    QTRY_COMPARE(closed.size(), 1);
    QCOMPARE(closed.first().first().toLongLong(), id);
}

LV_TEST_MAIN(argc, argv)
{
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    PlayerPageTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_page.moc"
