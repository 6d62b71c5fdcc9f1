#include "android/video_player_tv_provider.h"
#include "player_preferences.h"
#include "support/fake_media3_host.h"
#include "support/loopback_messenger.h"
#include "support/playback_rig.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace lv;
using namespace lv::test;
namespace titles = lv::testservice::playbackTitles;

// The television form of the player page plays through the host's player:
// the controller's first open creates the engine on the host and opens the
// chosen source there; the host's states come back as the page's snapshot.
class TestMedia3Facade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playsThroughTheHost();
    void noEngineWhenTheHostRefuses();
    void openRefusedFailsTheStartAtOnce();

private:
    std::unique_ptr<VideoPlayerTvProvider> make();

    LoopbackMessenger m_messenger;
    std::unique_ptr<PlaybackRig> m_rig;
    std::unique_ptr<FakeMedia3Host> m_host;
    QTemporaryDir m_dir;
    std::unique_ptr<IniPlayerPreferences> m_prefs;
};

void TestMedia3Facade::initTestCase()
{
    BinaryMessenger::setDefaultMessenger(&m_messenger);
    m_prefs = std::make_unique<IniPlayerPreferences>(m_dir.filePath(QStringLiteral("prefs.ini")));
}

void TestMedia3Facade::init()
{
    m_rig = std::make_unique<PlaybackRig>();
    m_rig->rig.signIn();
    m_host = std::make_unique<FakeMedia3Host>(m_messenger);
}

void TestMedia3Facade::cleanup()
{
    m_host.reset();
    m_rig.reset();
}

std::unique_ptr<VideoPlayerTvProvider> TestMedia3Facade::make()
{
    PlayerFacade::Services services;
    services.corePreferences = &m_rig->preferences;
    services.repository = m_rig->repository.get();
    services.signedIn = [] { return true; };
    services.preferences = m_prefs.get();
    services.clock = &m_rig->clock;
    services.fetchSubtitle = m_rig->services().fetchSubtitle;
    return std::make_unique<VideoPlayerTvProvider>(PlaybackRequest{titles::film, QStringLiteral("Title"), {}, {}}, services);
}

void TestMedia3Facade::playsThroughTheHost()
{
    m_host->script = [](const HostCall &call) {
        QList<PlayerStateMessage> states;
        if (call.method == QLatin1String("open")) {
            PlayerStateMessage state;
            state.playerId = call.playerId();
            state.positionMs = 1200;
            state.durationMs = 20000;
            state.playing = true;
            state.videoWidth = 1280;
            state.videoHeight = 720;
            states << state;
        }
        return states;
    };
    auto facade = make();
    QTRY_COMPARE_WITH_TIMEOUT(m_host->callsOf(QStringLiteral("open")).size(), 1, 10000);
    QCOMPARE(m_host->callsOf(QStringLiteral("create")).size(), 1);
    const HostCall open = m_host->callsOf(QStringLiteral("open")).first();
    const auto *source = open.arguments.value(1).message<MediaSourceMessage>();
    QVERIFY(source);
    QVERIFY(facade->playback()->source());
    QCOMPARE(source->url, facade->playback()->source()->url);
    QCOMPARE(source->title, std::optional<QString>(QStringLiteral("Title")));
    QVERIFY(!source->subtitle); // a film has no caption
    QTRY_VERIFY(facade->playback()->snapshot().playing);
    QCOMPARE(facade->playback()->snapshot().width, 1280);
    QCOMPARE(facade->playback()->snapshot().position, std::chrono::milliseconds(1200));

    // Closing the page releases the host's player.
    const qint64 playerId = open.playerId();
    facade->dispose();
    facade.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_host->callsOf(QStringLiteral("dispose")).size(), 1, 10000);
    QCOMPARE(m_host->callsOf(QStringLiteral("dispose")).first().playerId(), playerId);
}

void TestMedia3Facade::noEngineWhenTheHostRefuses()
{
    m_host->answer(QStringLiteral("create"), FakeMedia3Host::Answer::Error);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^Media3Engine.create failed:.*ERROR_HOST")));
    auto facade = make();
    QTRY_COMPARE_WITH_TIMEOUT(m_host->callsOf(QStringLiteral("create")).size(), 1, 10000);
    // The error box with retry, as for a playback failure; no endless spinner.
    QTRY_VERIFY(facade->hasError());
    QVERIFY(!facade->isStreamLoading());
    QCOMPARE(facade->errorMessage(),
             QStringLiteral("پخش این فایل ممکن نشد.\nکیفیت دیگری را امتحان کنید یا دوباره تلاش کنید."));
    QVERIFY(facade->canRetry());
    QVERIFY(m_host->callsOf(QStringLiteral("open")).isEmpty());

    // The retry asks the host again, and plays once it agrees.
    m_host->answer(QStringLiteral("create"), FakeMedia3Host::Answer::Normally);
    QCoro::waitFor(facade->retryStreamAsync());
    QTRY_COMPARE_WITH_TIMEOUT(m_host->callsOf(QStringLiteral("open")).size(), 1, 10000);
    QCOMPARE(m_host->callsOf(QStringLiteral("create")).size(), 2);
    QVERIFY(!facade->hasError());
}

// The host refuses to open the chosen source: the start fails at once with
// the error box and retry, not a spinner until the start watchdog.
void TestMedia3Facade::openRefusedFailsTheStartAtOnce()
{
    m_host->answer(QStringLiteral("open"), FakeMedia3Host::Answer::Error);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                         "^PlaybackController.start failed: Media3Engine.open failed:.*ERROR_HOST")));
    auto facade = make();
    QTRY_COMPARE_WITH_TIMEOUT(m_host->callsOf(QStringLiteral("open")).size(), 1, 10000);
    QTRY_VERIFY(facade->hasError());
    QCOMPARE(facade->playback()->phase(), PlaybackPhase::Failed);
    QVERIFY(!facade->isStreamLoading());
    QCOMPARE(facade->playback()->currentError()->code(), m_host->error.code);
    QCOMPARE(facade->errorMessage(),
             QStringLiteral("پخش این فایل ممکن نشد.\nکیفیت دیگری را امتحان کنید یا دوباره تلاش کنید."));
    QVERIFY(facade->canRetry());

    // The retry runs the start again, and plays once the host agrees.
    m_host->answer(QStringLiteral("open"), FakeMedia3Host::Answer::Normally);
    QCoro::waitFor(facade->retryStreamAsync());
    QTRY_COMPARE(m_host->callsOf(QStringLiteral("open")).size(), 2);
    QCOMPARE(facade->playback()->phase(), PlaybackPhase::Ready);
    QVERIFY(!facade->hasError());
}

QTEST_GUILESS_MAIN(TestMedia3Facade)
#include "tst_player_media3_facade.moc"
