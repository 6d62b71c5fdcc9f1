#include "media_engine.h"
#include "media_kit_engine.h"
#include "playback_events.h"
#include "support/playback_rig.h"
#include "video_player_provider.h"

#include <QTest>

using namespace lv;
using namespace lv::test;
using std::chrono::milliseconds;
namespace titles = lv::testservice::playbackTitles;

// Real libmpv (no picture, no sound) through the desktop facade and the
// controller, playing the test service's clips over HTTPS to their end.
class TestPlayerPlayback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void filmToTheEndThenClose();
    void episodeEndStartsTheNext();

private:
    std::unique_ptr<VideoPlayerProvider> make(qint64 id, std::optional<int> season, std::optional<int> episode);

    std::unique_ptr<PlaybackRig> m_rig;
};

void TestPlayerPlayback::initTestCase()
{
    QVERIFY(initMediaEngine());
}

void TestPlayerPlayback::init()
{
    m_rig = std::make_unique<PlaybackRig>();
    m_rig->rig.signIn();
}

void TestPlayerPlayback::cleanup()
{
    m_rig.reset();
}

std::unique_ptr<VideoPlayerProvider> TestPlayerPlayback::make(qint64 id, std::optional<int> season,
                                                              std::optional<int> episode)
{
    PlayerFacade::Services services;
    services.corePreferences = &m_rig->preferences;
    services.repository = m_rig->repository.get();
    services.signedIn = [] { return true; };
    services.clock = &m_rig->clock;
    services.fetchSubtitle = m_rig->services().fetchSubtitle;
    return std::make_unique<VideoPlayerProvider>(PlaybackRequest{id, QStringLiteral("Title"), season, episode}, services,
                                                 nullptr, [] {
                                                     MediaKitEngineOptions options;
                                                     options.videoOutput = QStringLiteral("null");
                                                     options.audioOutput = QStringLiteral("null");
                                                     options.trustAnchorFile = sharedPki().caPemPath();
                                                     return new MediaKitEngine(options);
                                                 });
}

void TestPlayerPlayback::filmToTheEndThenClose()
{
    m_rig->preferences.values.insert("player.version", "subtitled");
    auto facade = make(titles::film, {}, {});
    PlaybackController *playback = facade->playback();
    QTRY_VERIFY_WITH_TIMEOUT(playback->snapshot().playing && playback->snapshot().duration > milliseconds(0), 15000);
    QVERIFY(playback->source()->url.endsWith("/subtitled-720p.mp4"));
    // The picture's size comes with the first decoded frame, which can follow
    // the start of playback on a loaded machine.
    QTRY_COMPARE_WITH_TIMEOUT(playback->snapshot().width, 1280, 5000);
    // The sidecar subtitle of the subtitled version, drawn by the app.
    QTRY_COMPARE_WITH_TIMEOUT(facade->subtitleText(), std::optional(testservice::MediaSamples::firstCueText()), 5000);
    // A tick of the 20 s timer while playing saves.
    m_rig->clock.advanceMs(PlaybackController::kProgressIntervalMs);
    QTRY_COMPARE(m_rig->saves(titles::film).size(), 1);

    facade->seekToSeconds(16);
    QTRY_VERIFY_WITH_TIMEOUT(playback->snapshot().completed, 15000);
    QTRY_COMPARE(m_rig->saves(titles::film).size(), 2);
    const QJsonObject completion = m_rig->saves(titles::film).last();
    QCOMPARE(completion.value("duration_seconds").toInteger(), testservice::MediaSamples::kClipSeconds);
    QVERIFY(completion.value("position_seconds").toInteger() >= testservice::MediaSamples::kClipSeconds - 1);

    QList<int> savesWhenClosed;
    // The connection ends with this scope, also when a check below returns early:
    // a later close must not reach the list on a finished stack frame.
    QObject scope;
    connect(&PlaybackEvents::instance(), &PlaybackEvents::closed, &scope,
            [&](qint64) { savesWhenClosed << int(m_rig->saves(titles::film).size()); });
    QPointer<MediaKitEngine> engine = facade->engine();
    facade->dispose();
    facade.reset();
    QTRY_COMPARE_WITH_TIMEOUT(savesWhenClosed.size(), 1, 10000);
    QCOMPARE(savesWhenClosed.first(), 3);
    QTRY_VERIFY(!engine);
    // What the service keeps: the film watched to its end.
    const auto kept = testservice::contentState(m_rig->rig.service).progress(7);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(kept.first().durationSeconds, testservice::MediaSamples::kClipSeconds);
}

void TestPlayerPlayback::episodeEndStartsTheNext()
{
    auto facade = make(titles::series, 1, 3);
    PlaybackController *playback = facade->playback();
    QTRY_VERIFY_WITH_TIMEOUT(playback->snapshot().playing && playback->snapshot().duration > milliseconds(0), 15000);
    facade->seekToSeconds(18);
    QTRY_COMPARE_WITH_TIMEOUT(playback->episode(), std::optional<qint64>(1), 15000);
    QCOMPARE(playback->season(), std::optional<qint64>(2));
    QTRY_VERIFY_WITH_TIMEOUT(playback->snapshot().playing && playback->snapshot().position > milliseconds(0), 15000);
    QVERIFY2(playback->source()->url.contains("/s2e1-"), qPrintable(playback->source()->url));
    // Season 1 episode 3 was saved at its end; nothing was saved against episode 2 x 1 yet.
    const QList<QJsonObject> saves = m_rig->saves(titles::series);
    QVERIFY(!saves.isEmpty());
    for (const QJsonObject &save : saves) {
        QCOMPARE(save.value("season").toInteger(), 1);
        QCOMPARE(save.value("episode").toInteger(), 3);
    }
}

QTEST_MAIN(TestPlayerPlayback)
#include "tst_player_playback.moc"
