/*
 * Drives a PlaybackController as a player page would and checks what comes out at its edges. init
 * gives every test a new signed-in rig, make builds a controller over the rig's services, and
 * startAndWait runs its start to the end. The tests then speak for the player with
 * engine->publish, move the rig's clock to fire timers, and read back the engine's opens and
 * calls, the stored preferences and the progress saves the service received. Saves arrive through
 * the event loop, so expected ones are waited for, and a fixed wait comes before a check that no
 * more were sent.
 */
#include "playback_controller.h"
#include "support/playback_rig.h"

#include "support/fire_and_forget.h"

#include <QCoroSignal>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

using namespace lv;
using namespace lv::test;
using std::chrono::milliseconds;
namespace titles = lv::testservice::playbackTitles;

// Qt Test needs the type declared before it can serve as a data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The URL is built from the version and the quality, so two sources differing in either have
// different URLs and a comparison of URLs tells which was picked. Nothing opens it.
StreamSource source(const QString &quality, VersionType type = VersionType::subtitled)
{
    StreamSource s;
    s.quality = quality;
    s.type = type;
    s.url = QStringLiteral("https://127.0.0.1/%1-%2").arg(PlaybackController::versionName(type), quality);
    return s;
}

// A data row needs a value of exactly the column's type, which a bare std::nullopt is not.
std::optional<qint64> none() { return std::nullopt; }

} // namespace

// Holds the first subtitle download until the test opens it.
class Gate : public QObject
{
    Q_OBJECT
public:
    // Set by the first download that comes through, so that later ones pass without waiting.
    bool held = false;
    // Tells the test that a download has reached the gate. A release before that would be lost,
    // because nobody listens to the signal yet.
    bool waiting = false;
    void release() { Q_EMIT opened(); }
Q_SIGNALS:
    void opened();
};

// The playback controller against a fake engine and the test service, with a
// clock the tests move: start and resume, the preferred source, the start
// watchdog, progress saves, switches, subtitles, episodes and disposal.
class TestPlayerController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void preferredSource_data();
    void preferredSource();
    void start_data();
    void start();
    void startFailures_data();
    void startFailures();
    void signedOutSendsNothing();
    void watchdog_data();
    void watchdog();
    void progressSaves_data();
    void progressSaves();
    void closeSavesBeforeTheEngineGoes();
    void qualityAndVersionKeepThePosition();
    void versionWithoutSourcesChangesNothing();
    void seekBounds_data();
    void seekBounds();
    void togglePlayAfterCompletionStartsOver();
    void subtitleLanguagePerVersion_data();
    void subtitleLanguagePerVersion();
    void offIsStoredPerVersion();
    void nonWebSubtitleUrlsAreNotRead_data();
    void nonWebSubtitleUrlsAreNotRead();
    void subtitleOfALeftSourceIsDropped();
    void lateSubtitleOfAnEarlierChoiceIsDropped_data();
    void lateSubtitleOfAnEarlierChoiceIsDropped();
    void subtitleDownloadLimits_data();
    void subtitleDownloadLimits();
    void customRecordRestore_data();
    void customRecordRestore();
    void nextAndPrevious();
    void episodeChangeSavesOnlyThePlayingEpisode();
    void leftEpisodesLateStateIsDropped_data();
    void leftEpisodesLateStateIsDropped();
    void newEpisodeSentPastWhereTheLastWasLeftPlays_data();
    void newEpisodeSentPastWhereTheLastWasLeftPlays();
    void failedEpisodeChangeSavesNothingOfTheLeftOne_data();
    void failedEpisodeChangeSavesNothingOfTheLeftOne();
    void refusedOpenShowsAtOnce_data();
    void refusedOpenShowsAtOnce();
    void refusedSpeedLeavesTheOpenWhole();
    void disposal();
    void engineArrivingAfterTheControllerIsFreed();

private:
    std::unique_ptr<PlaybackController> make(qint64 id, std::optional<qint64> season = {},
                                             std::optional<qint64> episode = {}, bool signedIn = true);
    // Runs the event loop until start has finished, so the service's answers can come in
    // meanwhile. Tests that act during the start cannot use it and launch start on their own.
    void startAndWait(PlaybackController &controller) { QCoro::waitFor(controller.start()); }

    // Controllers hold pointers into the rig (preferences, repository, clock), so they must be
    // gone before it is. They are locals of the test functions, which end before cleanup runs.
    std::unique_ptr<PlaybackRig> m_rig;
};

// Runs before every data row too, so no preference, saved point or engine call carries over from
// one row to the next.
void TestPlayerController::init()
{
    m_rig = std::make_unique<PlaybackRig>();
    m_rig->rig.signIn();
}

void TestPlayerController::cleanup()
{
    m_rig.reset();
}

// An empty season or episode stays empty in the request, which leaves the choice of episode to the
// controller. Each controller makes its own engine through the factory, and m_rig->engine points
// to the newest one, so a test with several controllers sees the last started.
std::unique_ptr<PlaybackController> TestPlayerController::make(qint64 id, std::optional<qint64> season,
                                                               std::optional<qint64> episode, bool signedIn)
{
    PlaybackRequest request;
    request.contentId = id;
    request.title = QStringLiteral("Title %1").arg(id);
    request.season = season ? std::optional<int>(int(*season)) : std::nullopt;
    request.episode = episode ? std::optional<int>(int(*episode)) : std::nullopt;
    return std::make_unique<PlaybackController>(m_rig->services(), request, signedIn);
}

// The stored version narrows the list first; among what is left the height nearest the stored
// quality wins, with 720 as the target when no usable number is stored.
void TestPlayerController::preferredSource_data()
{
    QTest::addColumn<QList<StreamSource>>("sources");
    QTest::addColumn<QString>("storedVersion"); // empty: nothing stored
    QTest::addColumn<QString>("storedQuality");
    QTest::addColumn<int>("expected"); // index into sources

    const QList<StreamSource> three{source("480p"), source("720p"), source("1080p")};
    QTest::newRow("stored 1080") << three << "" << "1080" << 2;
    QTest::newRow("nothing stored: 720") << three << "" << "" << 1;
    QTest::newRow("stored text not a number: 720") << three << "" << "hd" << 1;
    // 480 is 240 away from 720 and 1080 is 360 away, so index 0 is expected.
    QTest::newRow("480 is nearer 720 than 1080") << QList<StreamSource>{source("480p"), source("1080p")} << "" << "" << 0;
    // Both heights are 180 away from 720.
    QTest::newRow("a tie keeps the first listed") << QList<StreamSource>{source("540p"), source("900p")} << "" << "" << 0;
    // The stored "0" matches a height of 0 exactly, while 1080p is 1080 away.
    QTest::newRow("HD has height 0") << QList<StreamSource>{source("HD"), source("1080p")} << "" << "0" << 0;
    // The stored 720 matches the first source exactly, yet the dubbed 480p is expected, since the
    // version has already ruled the first one out.
    QTest::newRow("stored version wins over quality")
        << QList<StreamSource>{source("720p", VersionType::subtitled), source("480p", VersionType::dubbed)} << "dubbed"
        << "720" << 1;
    // No source is dubbed, so the version rules nothing out and 720p is chosen from both.
    QTest::newRow("stored version without sources: all")
        << QList<StreamSource>{source("480p"), source("720p")} << "dubbed" << "" << 1;
    QTest::newRow("unknown stored version: all")
        << QList<StreamSource>{source("720p", VersionType::dubbed), source("720p")} << "Dubbed" << "" << 0;
}

void TestPlayerController::preferredSource()
{
    QFETCH(QList<StreamSource>, sources);
    QFETCH(QString, storedVersion);
    QFETCH(QString, storedQuality);
    QFETCH(int, expected);
    const auto chosen = PlaybackController::preferredSource(
        sources, storedVersion.isEmpty() ? std::nullopt : std::optional(storedVersion),
        storedQuality.isEmpty() ? std::nullopt : std::optional(storedQuality));
    QVERIFY(chosen);
    QCOMPARE(chosen->url, sources.at(expected).url);
}

// The rows pair what the request asks for with what the service has saved, and name the file and
// the point that must be opened. Every expected file is dubbed 720p, as no version or quality is
// stored.
void TestPlayerController::start_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<std::optional<qint64>>("season");
    QTest::addColumn<std::optional<qint64>>("episode");
    // A saved point: season, episode (0: none), position and duration; position -1: nothing saved.
    QTest::addColumn<QList<qint64>>("saved");
    QTest::addColumn<QString>("file"); // the opened URL ends with it
    QTest::addColumn<qint64>("startMs");
    QTest::addColumn<QString>("caption");

    const qint64 film = titles::film, series = titles::series;
    QTest::newRow("film, nothing saved") << film << none() << none() << QList<qint64>{0, 0, -1, 0}
                                         << "/dubbed-720p.mp4" << qint64(0) << "";
    // Together with the next row this fixes the border of a resume: 14 s is too little to return
    // to, 15 s is enough.
    QTest::newRow("film, 14 s: from the start") << film << none() << none() << QList<qint64>{0, 0, 14, 5000}
                                                << "/dubbed-720p.mp4" << qint64(0) << "";
    QTest::newRow("film, 15 s: resumed") << film << none() << none() << QList<qint64>{0, 0, 15, 5000}
                                         << "/dubbed-720p.mp4" << qint64(15000) << "";
    // 10 s before the end of 5000 s counts as watched, so the film starts over instead of opening
    // on its last moments.
    QTest::newRow("film, completed: from the start") << film << none() << none() << QList<qint64>{0, 0, 4990, 5000}
                                                     << "/dubbed-720p.mp4" << qint64(0) << "";
    // The request names no episode, so the saved point picks it: season 2, episode 2, at 600 s,
    // which is 600000 ms.
    QTest::newRow("series, the resume point names the episode")
        << series << none() << none() << QList<qint64>{2, 2, 600, 2940} << "/s2e2-dubbed-720p.mp4" << qint64(600000)
        << "S2 E2";
    // The point lies at the very end of S1 E3 (3300 of 3300 s), so the episode after it is opened,
    // here the first of the next season.
    QTest::newRow("series, next-episode point: from its start")
        << series << none() << none() << QList<qint64>{1, 3, 3300, 3300} << "/s2e1-dubbed-720p.mp4" << qint64(0)
        << "S2 E1";
    // The asked episode wins over the saved one, and E2's 600 s must not be applied to E3.
    QTest::newRow("series, asked E3, resume at E2") << series << std::optional<qint64>(1) << std::optional<qint64>(3)
                                                    << QList<qint64>{1, 2, 600, 3000} << "/s1e3-dubbed-720p.mp4"
                                                    << qint64(0) << "S1 E3";
    QTest::newRow("series, asked the resumed episode") << series << std::optional<qint64>(1) << std::optional<qint64>(2)
                                                       << QList<qint64>{1, 2, 600, 3000} << "/s1e2-dubbed-720p.mp4"
                                                       << qint64(600000) << "S1 E2";
    // The saved point carries the same unlisted numbers, 9 and 9. Neither they nor their 600 s may
    // reach the episode opened in their place.
    QTest::newRow("series, unlisted episode: the first, from its start")
        << series << std::optional<qint64>(9) << std::optional<qint64>(9) << QList<qint64>{9, 9, 600, 3000}
        << "/s1e1-dubbed-720p.mp4" << qint64(0) << "S1 E1";
    QTest::newRow("series, nothing asked or saved") << series << none() << none() << QList<qint64>{0, 0, -1, 0}
                                                    << "/s1e1-dubbed-720p.mp4" << qint64(0) << "S1 E1";
}

void TestPlayerController::start()
{
    QFETCH(qint64, id);
    QFETCH(std::optional<qint64>, season);
    QFETCH(std::optional<qint64>, episode);
    QFETCH(QList<qint64>, saved);
    QFETCH(QString, file);
    QFETCH(qint64, startMs);
    QFETCH(QString, caption);

    // The service has to hold the point before the controller starts, because start is what reads
    // it. A 0 for season or episode is turned into an empty value, the form a film's point has.
    if (saved.at(2) >= 0)
        m_rig->saveProgress(id, saved.at(0) ? std::optional(saved.at(0)) : std::nullopt,
                            saved.at(1) ? std::optional(saved.at(1)) : std::nullopt, saved.at(2), saved.at(3));
    auto controller = make(id, season, episode);
    startAndWait(*controller);

    QCOMPARE(controller->phase(), PlaybackPhase::Ready);
    QVERIFY(m_rig->engine);
    // A single open shows that the start point is passed with the open itself and not reached by
    // opening a second time.
    QCOMPARE(m_rig->engine->opens.size(), 1);
    const FakeEngine::Open &open = m_rig->engine->opens.first();
    QVERIFY2(open.url.endsWith(file), qPrintable(open.url));
    QCOMPARE(open.start.count(), startMs);
    // A film has no caption, which reads as empty text here.
    QCOMPARE(open.caption.value_or(QString()), caption);
    QCOMPARE(open.title, std::optional(QStringLiteral("Title %1").arg(id)));
    // One start may ask the service for the viewer's state once, whichever episode it ends up
    // choosing.
    QCOMPARE(m_rig->requestsTo(QStringLiteral("/content/%1/me").arg(id)), 1);
}

// The second column tells the two kinds of failure apart: the service refusing the request, or the
// service answering with nothing that can be played.
void TestPlayerController::startFailures_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("serverFailure");

    QTest::newRow("streams refused") << testservice::sampleTitles::missing << true;
    QTest::newRow("film without sources") << titles::noSources << false;
    QTest::newRow("series without episodes") << titles::emptySeries << false;
}

// Both kinds end in the Failed phase. failure() holds an error only when the service gave one; a
// title with nothing to play leaves it empty.
void TestPlayerController::startFailures()
{
    QFETCH(qint64, id);
    QFETCH(bool, serverFailure);
    auto controller = make(id);
    int notifications = 0;
    connect(controller.get(), &PlaybackController::changed, this, [&] { ++notifications; });
    startAndWait(*controller);
    QCOMPARE(controller->phase(), PlaybackPhase::Failed);
    QCOMPARE(controller->failure().has_value(), serverFailure);
    if (serverFailure)
        QVERIFY(controller->failure()->server());
    QVERIFY(notifications >= 1);
    // Nothing was opened, so no engine was made.
    QCOMPARE(m_rig->factoryCalls, 0);
}

// Everything that would make a signed-in viewer's controller talk to the service is set up here: a
// saved point to resume, a tick while playing, and a close. Signed out, the point is not read and
// nothing is saved.
void TestPlayerController::signedOutSendsNothing()
{
    m_rig->saveProgress(titles::film, {}, {}, 600, 5000);
    auto controller = make(titles::film, {}, {}, false);
    startAndWait(*controller);
    QCOMPARE(m_rig->engine->opens.first().start.count(), 0);
    QCOMPARE(m_rig->requestsTo(QStringLiteral("/content/%1/me").arg(titles::film)), 0);
    m_rig->engine->publish(60000, 100000, true);
    // Just past the 20 s progress interval, so a tick falls due while the engine is playing.
    m_rig->clock.advanceSeconds(21);
    QCoro::waitFor(controller->close());
    // Leaves time for a save that should not exist to reach the service before the count.
    QTest::qWait(100);
    QCOMPARE(m_rig->saves(titles::film).size(), 0);
}

// The second row reports playing at 10 s and a pause straight after, so it shows that one sign of
// movement is enough to end the watch.
void TestPlayerController::watchdog_data()
{
    QTest::addColumn<qint64>("progressAtMs"); // a playing snapshot at this clock time; -1: none
    QTest::addColumn<bool>("stalled");

    QTest::newRow("nothing moves") << qint64(-1) << true;
    QTest::newRow("playing before 25 s") << qint64(10000) << false;
}

void TestPlayerController::watchdog()
{
    QFETCH(qint64, progressAtMs);
    QFETCH(bool, stalled);
    auto controller = make(titles::film);
    startAndWait(*controller);
    if (progressAtMs >= 0) {
        m_rig->clock.advanceMs(progressAtMs);
        m_rig->engine->publish(0, 0, true);
        m_rig->engine->publish(0, 0, false); // paused again at 0: the watchdog is gone all the same
    }
    // Takes the clock to 24.9 s in all, whatever was used above: after progress at 10000 ms it
    // moves on by 14900, without progress by the full 24900.
    m_rig->clock.advanceMs(24900 - qMax<qint64>(progressAtMs, 0));
    QTest::qWait(20);
    QVERIFY(!controller->transientError());
    m_rig->clock.advanceMs(200);
    QTest::qWait(20);
    QCOMPARE(controller->transientError().has_value(), stalled);
    if (!stalled)
        return;
    // The stall is shown over a player that stays Ready, so a slow start can still recover. The
    // error carries a code without a message.
    QCOMPARE(controller->currentError()->code(), QStringLiteral("STALLED_START"));
    QVERIFY(!controller->currentError()->message());
    QCOMPARE(controller->phase(), PlaybackPhase::Ready);
    // The position is still 0: the playing state alone is enough to take the error away.
    m_rig->engine->publish(0, 10000, true);
    QVERIFY(!controller->currentError());
}

// Each letter is one step, so a row reads as a short story of the playback, and the columns give
// the number of saves and the last one's position in seconds.
void TestPlayerController::progressSaves_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("saves");
    QTest::addColumn<qint64>("position"); // of the last save

    // p: a playing snapshot at 30 s of 100 s; s: paused there; t: the 20 s tick;
    // c: a completed snapshot; h: media under 1 s long; k: togglePlay.
    QTest::newRow("a tick while playing") << "pt" << 1 << qint64(30);
    // A paused player does not get further, so the tick sends nothing.
    QTest::newRow("a tick while paused") << "st" << 0 << qint64(0);
    // The position is the same at both ticks and is sent twice: ticks do not compare with the last
    // save.
    QTest::newRow("two ticks") << "ptt" << 2 << qint64(30);
    // The media is 900 ms long, so no progress in whole seconds could be given for it.
    QTest::newRow("under one second") << "ht" << 0 << qint64(0);
    // An engine may report its end more than once; the second completed snapshot must not save
    // again.
    QTest::newRow("completion saves once") << "cc" << 1 << qint64(100);
    // Toggling while playing is a pause, and the pause saves at once without waiting for a tick.
    QTest::newRow("pause through togglePlay") << "pk" << 1 << qint64(30);
}

// Plays the row's steps one by one on a started film and then compares the saves that reached the
// service.
void TestPlayerController::progressSaves()
{
    QFETCH(QString, steps);
    QFETCH(int, saves);
    QFETCH(qint64, position);
    auto controller = make(titles::film);
    startAndWait(*controller);
    FakeEngine *engine = m_rig->engine;
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'p': engine->publish(30000, 100000, true); break;
        case 's': engine->publish(30000, 100000, false); break;
        case 'h': engine->publish(500, 900, true); break;
        case 'c': engine->publish(100000, 100000, false, true); break;
        case 't': m_rig->clock.advanceMs(PlaybackController::kProgressIntervalMs); break;
        case 'k': QCoro::waitFor(controller->togglePlay()); break;
        }
        // Lets the work a step set going run before the next step changes the state.
        QTest::qWait(10);
    }
    // Waits for the expected saves first. The fixed wait that follows gives a surplus one time to
    // arrive, which the exact count then catches.
    if (saves > 0)
        QTRY_COMPARE(m_rig->saves(titles::film).size(), saves);
    QTest::qWait(150);
    const QList<QJsonObject> sent = m_rig->saves(titles::film);
    QCOMPARE(sent.size(), saves);
    if (saves == 0)
        return;
    const QJsonObject last = sent.last();
    // A film's save has these two fields and nothing else, so no season or episode is sent for it.
    // QJsonObject lists its keys sorted.
    QCOMPARE(last.keys(), (QStringList{"duration_seconds", "position_seconds"}));
    // Snapshots are in milliseconds and saves in whole seconds: 30000 becomes 30.
    QCOMPARE(last.value("position_seconds").toInteger(), position);
    QCOMPARE(last.value("duration_seconds").toInteger(), 100);
}

// Closing must have the last position at the service before the engine is disposed. The engine's
// dispose hook counts the saves received by then, which proves the order and not just that both
// happened.
void TestPlayerController::closeSavesBeforeTheEngineGoes()
{
    auto controller = make(titles::series, 1, 2);
    startAndWait(*controller);
    FakeEngine *engine = m_rig->engine;
    int savesAtDispose = -1;
    engine->onDispose = [&] { savesAtDispose = int(m_rig->saves(titles::series).size()); };
    engine->publish(61500, 3000000, true);
    QCoro::waitFor(controller->close());
    QCOMPARE(savesAtDispose, 1);
    const QJsonObject save = m_rig->saves(titles::series).first();
    QCOMPARE(save.value("season").toInteger(), 1);
    QCOMPARE(save.value("episode").toInteger(), 2);
    // 61500 ms is cut to 61 whole seconds, not rounded up to 62.
    QCOMPARE(save.value("position_seconds").toInteger(), 61);
    QVERIFY(controller->isDisposed());
    // close has already disposed the controller; a second dispose must not reach the engine again.
    // The engine can still be read here because the controller that owns it is alive.
    controller->dispose();
    QCOMPARE(engine->disposals, 1);
    // No timer runs after dispose.
    m_rig->clock.advanceSeconds(60);
    QTest::qWait(100);
    QCOMPARE(m_rig->saves(titles::series).size(), 1);
}

// Changing quality or version opens another file in the same engine, so the position, the speed
// and the preferred quality have to be carried over. The last published position, 42000 ms, is
// what both later opens must start at.
void TestPlayerController::qualityAndVersionKeepThePosition()
{
    auto controller = make(titles::film);
    startAndWait(*controller);
    FakeEngine *engine = m_rig->engine;
    engine->publish(42000, 100000, true);
    QCOMPARE(controller->qualities().size(), 3);
    // Qualities are listed from the highest down, so first() is a real change from the 720p the
    // start picked.
    QCOMPARE(controller->qualities().first().quality, QStringLiteral("1080p"));
    QCOMPARE(controller->versions(), (QList<VersionType>{VersionType::dubbed, VersionType::subtitled, VersionType::original}));

    QCoro::waitFor(controller->selectQuality(controller->qualities().first()));
    // Stored as a bare number, without the "p" of the source's quality.
    QCOMPARE(m_rig->preferences.values.value("player.quality"), QStringLiteral("1080"));
    QVERIFY(engine->opens.last().url.endsWith("/dubbed-1080p.mp4"));
    QCOMPARE(engine->opens.last().start.count(), 42000);

    QCoro::waitFor(controller->setSpeed(1.5));
    QCoro::waitFor(controller->selectVersion(VersionType::original));
    QCOMPARE(m_rig->preferences.values.value("player.version"), QStringLiteral("original"));
    // Choosing a version leaves the stored quality alone, which is why the original version is
    // opened at 1080p as well.
    QCOMPARE(m_rig->preferences.values.value("player.quality"), QStringLiteral("1080"));
    QVERIFY(engine->opens.last().url.endsWith("/original-1080p.mp4"));
    QCOMPARE(engine->opens.last().start.count(), 42000);
    // The speed is applied again after the open.
    QCOMPARE(engine->calls.last(), QStringLiteral("speed 1.5"));
    // One open for the start, one for the quality and one for the version.
    QCOMPARE(engine->opens.size(), 3);
}

// This episode has no original version. Asking for it must neither open anything nor store the
// choice, since a stored version is what later starts go by.
void TestPlayerController::versionWithoutSourcesChangesNothing()
{
    auto controller = make(titles::series, 1, 1);
    startAndWait(*controller);
    QCoro::waitFor(controller->selectVersion(VersionType::original));
    QCOMPARE(m_rig->engine->opens.size(), 1);
    QVERIFY(!m_rig->preferences.values.contains("player.version"));
}

// A target is held between 0 and the duration. While the duration is still 0 it is unknown, so
// there is no upper bound and 150000 passes unchanged.
void TestPlayerController::seekBounds_data()
{
    QTest::addColumn<qint64>("durationMs");
    QTest::addColumn<qint64>("targetMs");
    QTest::addColumn<qint64>("expectedMs");

    QTest::newRow("beyond the end") << qint64(100000) << qint64(150000) << qint64(100000);
    QTest::newRow("below zero") << qint64(100000) << qint64(-5000) << qint64(0);
    QTest::newRow("no duration yet") << qint64(0) << qint64(150000) << qint64(150000);
}

// The snapshot before the seek carries an error, so the test also shows that seeking clears it.
void TestPlayerController::seekBounds()
{
    QFETCH(qint64, durationMs);
    QFETCH(qint64, targetMs);
    QFETCH(qint64, expectedMs);
    auto controller = make(titles::film);
    startAndWait(*controller);
    m_rig->engine->publish(10000, durationMs, true, false, PlaybackError(QStringLiteral("ERROR_CODE_MPV")));
    QCoro::waitFor(controller->seekTo(milliseconds(targetMs)));
    // The fake engine records the seek and reports nothing back, so this position was set by the
    // controller itself, ahead of the engine's own report.
    QCOMPARE(controller->snapshot().position.count(), expectedMs);
    QVERIFY(!controller->snapshot().error);
    QCOMPARE(m_rig->engine->calls.last(), QStringLiteral("seek %1").arg(expectedMs));
}

// At the end of a film a plain play would have nothing left to show, so the toggle goes back to 0
// first. The calls are cleared beforehand, which leaves just the toggle's own two, in order.
void TestPlayerController::togglePlayAfterCompletionStartsOver()
{
    auto controller = make(titles::film);
    startAndWait(*controller);
    m_rig->engine->publish(100000, 100000, false, true);
    m_rig->engine->calls.clear();
    QCoro::waitFor(controller->togglePlay());
    QCOMPARE(m_rig->engine->calls, (QStringList{"seek 0", "play"}));
}

// Each version keeps its subtitle choice under its own key: "player.subtitle" for subtitled, the
// same with the version's name added for dubbed and original. With nothing stored, subtitled falls
// back to fa and dubbed shows none.
void TestPlayerController::subtitleLanguagePerVersion_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("stored"); // key, value, key, value...
    QTest::addColumn<QString>("language");   // empty: none
    QTest::addColumn<QString>("file");       // the fetched URL ends with it; empty: nothing fetched

    QTest::newRow("subtitled, nothing stored: fa (UTF-8)") << "subtitled" << QStringList() << "fa" << "/subtitled-fa.srt";
    QTest::newRow("subtitled, en stored (UTF-16)")
        << "subtitled" << QStringList{"player.subtitle", "en"} << "en" << "/subtitled-en.srt";
    QTest::newRow("subtitled, off") << "subtitled" << QStringList{"player.subtitle", "off"} << "" << "";
    QTest::newRow("dubbed, nothing stored: none") << "dubbed" << QStringList() << "" << "";
    // A choice made for the subtitled version must not put subtitles on the dubbed one.
    QTest::newRow("dubbed, the subtitled key does not count")
        << "dubbed" << QStringList{"player.subtitle", "fa"} << "" << "";
    QTest::newRow("dubbed, fa under its own key (Windows-1256)")
        << "dubbed" << QStringList{"player.subtitle.dubbed", "fa"} << "fa" << "/dubbed-fa.srt";
    QTest::newRow("original, en under its own key")
        << "original" << QStringList{"player.subtitle.original", "en"} << "en" << "/original-en.srt";
    // The stored language stays chosen although the source has no file for it, so nothing is
    // fetched.
    QTest::newRow("a language the source lacks") << "original" << QStringList{"player.subtitle.original", "fa"} << "fa"
                                                 << "";
}

// Covers the whole way from a stored choice to the text on screen: the version picks the source,
// its key gives the language, the file is fetched and decoded, and a snapshot's position selects
// the cue.
void TestPlayerController::subtitleLanguagePerVersion()
{
    QFETCH(QString, version);
    QFETCH(QStringList, stored);
    QFETCH(QString, language);
    QFETCH(QString, file);
    m_rig->preferences.values.insert("player.version", version);
    // The list alternates keys and values, so it is taken in pairs; the bound keeps a key without
    // a value from being read past the end.
    for (int i = 0; i + 1 < stored.size(); i += 2)
        m_rig->preferences.values.insert(stored.at(i), stored.at(i + 1));
    auto controller = make(titles::film);
    startAndWait(*controller);
    QCOMPARE(controller->source()->type, *PlaybackController::versionNamed(version));
    QCOMPARE(controller->subtitleLanguage().value_or(QString()), language);
    if (file.isEmpty()) {
        QVERIFY(m_rig->fetched.isEmpty());
        QVERIFY(!controller->subtitleText());
        return;
    }
    QCOMPARE(m_rig->fetched.size(), 1);
    QVERIFY(m_rig->fetched.first().endsWith(file));
    // Every encoding reads as the same Persian cue.
    m_rig->engine->publish(1000, 20000, true);
    QCOMPARE(controller->subtitleText(), std::optional(testservice::MediaSamples::firstCueText()));
    // The delay shifts the cues: 1 s later, the first is not yet shown.
    QCoro::waitFor(controller->setSubtitleStyle(controller->subtitleStyle().copyWith(milliseconds(1500))));
    // No new snapshot is needed: the position is still 1000 ms, and a delay of 1500 ms puts it 500
    // ms before the subtitle file's own zero.
    QVERIFY(!controller->subtitleText());
    QVERIFY(m_rig->preferences.values.value("player.subtitle_style").contains("1500"));
}

// Turning subtitles off for one version has to be remembered as a choice, or the next start would
// fall back to fa. The inner block frees the first controller, so the later one knows only what
// was stored.
void TestPlayerController::offIsStoredPerVersion()
{
    {
        auto controller = make(titles::film);
        // Set after the controller is made and before it starts: the stored version is read by the
        // start.
        m_rig->preferences.values.insert("player.version", "subtitled");
        startAndWait(*controller);
        QCOMPARE(controller->subtitleLanguage(), std::optional(QStringLiteral("fa")));
        QCoro::waitFor(controller->selectSubtitle(std::nullopt));
        // Off is written as a value of its own, since a missing key would mean the default
        // language.
        QCOMPARE(m_rig->preferences.values.value("player.subtitle"), QStringLiteral("off"));
        QVERIFY(!controller->subtitleText());
        QCoro::waitFor(controller->selectVersion(VersionType::dubbed));
        QCoro::waitFor(controller->selectSubtitle(QStringLiteral("fa")));
        QCOMPARE(m_rig->preferences.values.value("player.subtitle.dubbed"), QStringLiteral("fa"));
        QCOMPARE(m_rig->preferences.values.value("player.subtitle"), QStringLiteral("off"));
    }
    // The switch to dubbed above was stored as the preferred version, so subtitled is put back for
    // the second start.
    m_rig->preferences.values.insert("player.version", "subtitled");
    auto later = make(titles::film);
    startAndWait(*later);
    QVERIFY(!later->subtitleLanguage());
}

// The title lists one subtitle as a plain path and the other as a file URL; the language picks
// which of the two is tried.
void TestPlayerController::nonWebSubtitleUrlsAreNotRead_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("a file path") << "fa";
    QTest::newRow("a file URL") << "en";
}

// A subtitle address that does not lead to the web must not make the player open a file on this
// machine. The file is really written, with a cue covering 0 to 9 s, so an empty subtitle at 1 s
// means that it was left unread.
void TestPlayerController::nonWebSubtitleUrlsAreNotRead()
{
    QFETCH(QString, language);
    QFile sidecar(QStringLiteral("/tmp/lv-player-sidecar.srt"));
    QVERIFY(sidecar.open(QIODevice::WriteOnly));
    sidecar.write("1\n00:00:00,000 --> 00:00:09,000\nnot to be read\n\n");
    sidecar.close();
    m_rig->preferences.values.insert("player.subtitle", language);
    auto controller = make(titles::localSubtitles, {}, {}, false);
    startAndWait(*controller);
    // The language still counts as chosen; what is left out is the reading.
    QCOMPARE(controller->subtitleLanguage(), std::optional(language));
    QVERIFY(m_rig->fetched.isEmpty());
    m_rig->engine->publish(1000, 20000, true);
    QVERIFY(!controller->subtitleText());
    sidecar.remove();
}

// The start opens the subtitled film and waits for its subtitle while the user moves on to the
// dubbed version. When the file arrives after all, its source is no longer the open one and its
// track must not be put on the new one.
void TestPlayerController::subtitleOfALeftSourceIsDropped()
{
    Gate gate;
    m_rig->preferences.values.insert("player.version", "subtitled");
    // With subtitles off for dubbed, a track found at the end can have come from nowhere but the
    // late file.
    m_rig->preferences.values.insert("player.subtitle.dubbed", "off");
    PlaybackController::Services services = m_rig->services();
    const SubtitleFetcher inner = services.fetchSubtitle;
    services.fetchSubtitle = [&gate, inner](QString url) -> QCoro::Task<std::optional<QByteArray>> {
        // Decided before the first co_await, so a second download coming in meanwhile finds the
        // gate taken and passes.
        const bool hold = !gate.held;
        gate.held = true;
        // The file is really fetched before it is held back, so what is delayed is a complete
        // answer and not a failed one.
        std::optional<QByteArray> bytes = co_await inner(url);
        if (hold) {
            gate.waiting = true;
            co_await qCoro(&gate, &Gate::opened);
        }
        co_return bytes;
    };
    PlaybackRequest request{titles::film, QStringLiteral("Film"), {}, {}};
    // Declared after the gate, so it is destroyed first and the gate outlives the downloads that
    // refer to it.
    PlaybackController controller(services, request, true);
    bool started = false;
    // Not waited for, because start cannot finish while the gate is shut. The controller and the
    // flag are passed as parameters: those live in the coroutine's frame, whereas captures would
    // vanish with the temporary lambda at the first suspension.
    fireAndForget([](PlaybackController &c, bool &done) -> QCoro::Task<> {
        co_await c.start();
        done = true;
    }(controller, started), QStringLiteral("start"));
    QTRY_VERIFY(gate.waiting);
    // start takes in the subtitle too, so it is still running here although the film is already
    // open.
    QVERIFY(!started);
    // The user switches away while the first file is on its way.
    QCoro::waitFor(controller.selectVersion(VersionType::dubbed));
    gate.release();
    QTRY_VERIFY(started);
    QCOMPARE(controller.source()->type, VersionType::dubbed);
    QVERIFY(!controller.hasSubtitleTrack());
}

// The newer choice is once a language with a file of its own and once no subtitle at all, as the
// late file could overwrite either.
void TestPlayerController::lateSubtitleOfAnEarlierChoiceIsDropped_data()
{
    QTest::addColumn<QString>("newer"); // the choice made while English is on its way; empty: off
    QTest::newRow("another language") << "fa";
    QTest::newRow("subtitles off") << "";
}

// English is chosen and its file is slow; the user chooses again before it
// arrives. The late file must not replace what was chosen after it.
void TestPlayerController::lateSubtitleOfAnEarlierChoiceIsDropped()
{
    QFETCH(QString, newer);
    Gate gate;
    m_rig->preferences.values.insert("player.version", "subtitled");
    PlaybackController::Services services = m_rig->services();
    // Does not ask the service: it makes up a file whose single cue names its language, so the
    // text shown tells which file won. English waits at the gate, everything else is answered at
    // once.
    services.fetchSubtitle = [&gate](QString url) -> QCoro::Task<std::optional<QByteArray>> {
        const QByteArray language = url.endsWith("-en.srt") ? "en" : "fa";
        if (language == "en") {
            gate.waiting = true;
            co_await qCoro(&gate, &Gate::opened);
        }
        co_return QByteArray("1\n00:00:00,000 --> 00:00:10,000\ncue " + language + "\n\n");
    };
    PlaybackController controller(services, PlaybackRequest{titles::film, QStringLiteral("Film"), {}, {}}, true);
    QCoro::waitFor(controller.start());
    QCOMPARE(controller.subtitleLanguage(), std::optional(QStringLiteral("fa")));

    bool englishDone = false;
    fireAndForget([](PlaybackController &c, bool &done) -> QCoro::Task<> {
        co_await c.selectSubtitle(QStringLiteral("en"));
        done = true;
    }(controller, englishDone), QStringLiteral("selectSubtitle"));
    QTRY_VERIFY(gate.waiting);
    // Runs to its end while English is still held, so the newer choice is fully in place before
    // the older file is let through.
    QCoro::waitFor(controller.selectSubtitle(newer.isEmpty() ? std::nullopt : std::optional(newer)));
    gate.release();
    QTRY_VERIFY(englishDone);

    m_rig->engine->publish(1000, 20000, true);
    // The language, the text shown and the stored preference must all agree on the newer choice.
    // At 1 s the cue from 0 to 10 s is due, so "cue fa" is expected for fa and no text for off.
    QCOMPARE(controller.subtitleLanguage().value_or(QString()), newer);
    QCOMPARE(controller.subtitleText().value_or(QString()), newer.isEmpty() ? QString() : "cue " + newer);
    QCOMPARE(m_rig->preferences.values.value("player.subtitle"), newer.isEmpty() ? QStringLiteral("off") : newer);
}

// The cap set in the test is 64 * 1024 = 65536 bytes, so 2000 bytes fit and 70000 do not.
void TestPlayerController::subtitleDownloadLimits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("taken");

    QTest::newRow("a small file") << "small" << int(testservice::MediaFault::None) << 2000 << true;
    QTest::newRow("over the cap") << "large" << int(testservice::MediaFault::None) << 70000 << false;
    // The download looks at the body and not at the HTTP status, so the bytes of a 404 answer are
    // handed on like any others.
    QTest::newRow("an error page is a body too") << "missing" << int(testservice::MediaFault::NotFound) << 100 << true;
    QTest::newRow("never answered: the overall time-out") << "stalled" << int(testservice::MediaFault::Stall) << 100
                                                          << false;
}

// Uses a download of its own with tight limits instead of the rig's, against a file put up for the
// row with the row's fault.
void TestPlayerController::subtitleDownloadLimits()
{
    QFETCH(QString, name);
    QFETCH(int, fault);
    QFETCH(int, size);
    QFETCH(bool, taken);
    auto &service = m_rig->rig.service;
    const QUrl place = service.media().add(service.port(0), QStringLiteral("/limits/%1.srt").arg(name),
                                           QByteArray(size, 'x'), "application/x-subrip");
    service.media().setFault(place, testservice::MediaFault(fault));
    // Short time-outs let the stalled row end within about a second; the file sizes are chosen
    // around maxBytes.
    SubtitleDownloadLimits limits;
    limits.maxBytes = 64 * 1024;
    limits.connectTimeoutMs = 800;
    limits.overallTimeoutMs = 800;
    SubtitleDownload download(limits);
    download.setSslConfiguration(trustingTestCa());
    const auto bytes = await(download.fetch(place.toString()));
    QCOMPARE(bytes.has_value(), taken);
}

// A record is kept when it can be read and its file exists, even if it is switched off; otherwise
// the start removes it. An unnamed record gets a default name.
void TestPlayerController::customRecordRestore_data()
{
    QTest::addColumn<QString>("record"); // %1: the path of a subtitle file
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("kept");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("name");

    QTest::newRow("on, named") << R"({"path":"%1","name":"mine.srt","on":true})" << true << true << true << "mine.srt";
    QTest::newRow("off") << R"({"path":"%1","name":"mine.srt","on":false})" << true << true << false << "mine.srt";
    QTest::newRow("no name") << R"({"path":"%1","on":true})" << true << true << true << "زیرنویس من";
    QTest::newRow("file gone") << R"({"path":"%1","on":true})" << false << false << false << "";
    QTest::newRow("malformed") << R"({"path":)" << true << false << false << "";
    QTest::newRow("path not a text") << R"({"path":5,"on":true})" << true << false << false << "";
}

// A subtitle file the user chose is remembered per title as a small JSON record. The test writes
// one, starts the film and checks what the start made of it, and then that choosing a service
// subtitle switches the custom one off.
void TestPlayerController::customRecordRestore()
{
    QFETCH(QString, record);
    QFETCH(bool, fileExists);
    QFETCH(bool, kept);
    QFETCH(bool, on);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath("mine.srt");
    if (fileExists) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:00,000 --> 00:00:05,000\nmy own line\n\n");
    }
    // A film's record has 0 for its season and episode.
    const QString key = QStringLiteral("player.custom_subtitle.%1:0:0").arg(titles::film);
    // Records without a place for the path are stored as they are, since QString::arg warns when
    // there is no marker to fill.
    m_rig->preferences.values.insert(key, record.contains("%1") ? record.arg(path) : record);
    m_rig->preferences.values.insert("player.version", "subtitled");
    auto controller = make(titles::film);
    startAndWait(*controller);
    QCOMPARE(m_rig->preferences.values.contains(key), kept);
    QCOMPARE(controller->customOn(), on);
    QCOMPARE(controller->customName().value_or(QString()), name);
    m_rig->engine->publish(1000, 20000, true);
    if (on) {
        QCOMPARE(controller->subtitleText(), std::optional(QStringLiteral("my own line")));
        // A custom file takes the place of the service's subtitles, so no service language is
        // chosen while it is on.
        QVERIFY(!controller->subtitleLanguage());
        // Choosing a service subtitle turns it off and keeps the record, marked off.
        QCoro::waitFor(controller->selectSubtitle(QStringLiteral("fa")));
        QVERIFY(!controller->customOn());
        // Compared as text, so the order of the fields counts too. In the unnamed row the default
        // name is now written into the record.
        QCOMPARE(m_rig->preferences.values.value(key),
                 QStringLiteral(R"({"path":"%1","name":"%2","on":false})").arg(path, name));
    } else {
        // With the custom file off or dropped, the subtitled version falls back to its fa file
        // from the service.
        QCOMPARE(controller->subtitleText(), std::optional(testservice::MediaSamples::firstCueText()));
    }
}

// Neighbours run across the seasons: after S1 E3 comes S2 E1, and before it S1 E2. At the end of
// the list, and for a film, there is none.
void TestPlayerController::nextAndPrevious()
{
    auto controller = make(titles::series, 1, 3);
    startAndWait(*controller);
    QCOMPARE(controller->next()->seasonNumber, 2);
    QCOMPARE(controller->next()->episode.number, 1);
    QCOMPARE(controller->previous()->episode.number, 2);
    QCoro::waitFor(controller->playPrevious());
    QVERIFY(m_rig->engine->opens.last().url.endsWith("/s1e2-dubbed-720p.mp4"));
    QCOMPARE(controller->episodeTitle(), std::optional(QStringLiteral("گذرگاه")));

    auto last = make(titles::series, 2, 3);
    startAndWait(*last);
    QVERIFY(!last->next());
    QCoro::waitFor(last->playNext());
    // Asking for a next episode where there is none does nothing. The rig's engine is now the one
    // of this second controller, so its one open is that of the start.
    QCOMPARE(m_rig->engine->opens.size(), 1);

    auto film = make(titles::film);
    startAndWait(*film);
    QVERIFY(!film->next() && !film->previous());

    // Neighbours listed without sources are not offered.
    auto gapped = make(titles::gappedSeries, 1, 2);
    startAndWait(*gapped);
    QCOMPARE(gapped->episode(), std::optional<qint64>(2));
    QVERIFY(!gapped->next() && !gapped->previous());
}

// At a change the episode being left is saved under its own numbers, and from then on saves belong
// to the new one. In between the engine may still speak of the old episode, and that must not be
// saved as progress of the new one.
void TestPlayerController::episodeChangeSavesOnlyThePlayingEpisode()
{
    auto controller = make(titles::series, 1, 3);
    startAndWait(*controller);
    FakeEngine *engine = m_rig->engine;
    engine->publish(600000, 3300000, true);
    QCoro::waitFor(controller->playNext());
    QList<QJsonObject> sent = m_rig->saves(titles::series);
    // Already at the service when playNext returns, so no waiting is needed here.
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().value("season").toInteger(), 1);
    QCOMPARE(sent.first().value("episode").toInteger(), 3);
    QCOMPARE(sent.first().value("position_seconds").toInteger(), 600);
    QVERIFY(engine->opens.last().url.endsWith("/s2e1-dubbed-720p.mp4"));
    QCOMPARE(engine->opens.last().start.count(), 0);
    QCOMPARE(engine->opens.last().caption, std::optional(QStringLiteral("S2 E1")));

    // The old episode's state is gone: its late end is not the new one's, and a
    // tick before the new one reports saves nothing.
    QCOMPARE(controller->snapshot().position.count(), 0);
    engine->publish(3300000, 3300000, false, true);
    QVERIFY(!controller->snapshot().completed);
    // A tick falls due while the new episode has not reported anything yet, so the number of saves
    // must stay at one.
    m_rig->clock.advanceMs(PlaybackController::kProgressIntervalMs);
    QTest::qWait(100);
    QCOMPARE(m_rig->saves(titles::series).size(), 1);
    engine->publish(30000, 3180000, true);
    m_rig->clock.advanceMs(PlaybackController::kProgressIntervalMs);
    QTRY_COMPARE(m_rig->saves(titles::series).size(), 2);
    sent = m_rig->saves(titles::series);
    QCOMPARE(sent.last().value("season").toInteger(), 2);
    QCOMPARE(sent.last().value("episode").toInteger(), 1);
    QCOMPARE(sent.last().value("position_seconds").toInteger(), 30);
}

// The columns give the point where the old episode was left, whether it had ended there, and the
// first position the new one reports.
void TestPlayerController::leftEpisodesLateStateIsDropped_data()
{
    QTest::addColumn<qint64>("leftAtMs");
    QTest::addColumn<bool>("leftCompleted");
    QTest::addColumn<qint64>("firstMs");
    QTest::newRow("next pressed mid-episode") << qint64(600000) << false << qint64(0);
    QTest::newRow("next by itself at the end") << qint64(3299000) << true << qint64(0);
    // The new episode's first report, 700 ms, lies beyond the 400 ms at which the old one was
    // left, so being further on must not by itself mark a report as the old episode's.
    QTest::newRow("left in its first second") << qint64(400) << false << qint64(700);
}

// The engine may report the left episode after the new one was opened: its end,
// and its last point when the file held at its end is unpaused. None of it is
// the new episode's position.
void TestPlayerController::leftEpisodesLateStateIsDropped()
{
    QFETCH(qint64, leftAtMs);
    QFETCH(bool, leftCompleted);
    QFETCH(qint64, firstMs);
    auto controller = make(titles::series, 1, 3);
    startAndWait(*controller);
    FakeEngine *engine = m_rig->engine;
    engine->publish(leftAtMs, 3300000, !leftCompleted, leftCompleted);
    QCoro::waitFor(controller->playNext());
    // Taken as a base, because how many saves the change itself sends depends on the row.
    const qsizetype before = m_rig->saves(titles::series).size();

    engine->publish(leftAtMs, 3300000, false, true);
    // At least one second in, so that a late report wrongly taken would be large enough to be
    // saved at the tick below.
    engine->publish(std::max<qint64>(leftAtMs, 1000), 3300000, true);
    QCOMPARE(controller->snapshot().position.count(), 0);
    QVERIFY(!controller->snapshot().completed);
    m_rig->clock.advanceMs(PlaybackController::kProgressIntervalMs);
    QTest::qWait(100);
    QCOMPARE(m_rig->saves(titles::series).size(), before);

    // The new episode from its beginning.
    engine->publish(firstMs, 3180000, true);
    QCOMPARE(controller->snapshot().position.count(), firstMs);
    engine->publish(12000, 3180000, true);
    m_rig->clock.advanceMs(PlaybackController::kProgressIntervalMs);
    QTRY_COMPARE(m_rig->saves(titles::series).size(), before + 1);
    const QJsonObject sent = m_rig->saves(titles::series).last();
    QCOMPARE(sent.value("episode").toInteger(), 1);
    QCOMPARE(sent.value("position_seconds").toInteger(), 12);
    QCOMPARE(sent.value("duration_seconds").toInteger(), 3180);
}

// In each row the new file begins at or after the point where the last episode was left, so its
// reports look much like late ones of the old episode.
void TestPlayerController::newEpisodeSentPastWhereTheLastWasLeftPlays_data()
{
    QTest::addColumn<qint64>("leftAtMs");
    QTest::addColumn<QString>("how"); // "retry": a failed change, then the start again; "seek": after the change
    QTest::addColumn<qint64>("pointMs"); // where the engine is sent

    QTest::newRow("retry resumes where it was left") << qint64(600000) << "retry" << qint64(600000);
    QTest::newRow("retry resumes past where it was left") << qint64(600000) << "retry" << qint64(900000);
    QTest::newRow("a seek past where the last was left") << qint64(60000) << "seek" << qint64(90000);
}

// The left episode's late state is told apart from the new one's also when the
// new one does not start at its beginning: the engine reports from where it
// was sent, and that is taken.
void TestPlayerController::newEpisodeSentPastWhereTheLastWasLeftPlays()
{
    QFETCH(qint64, leftAtMs);
    QFETCH(QString, how);
    QFETCH(qint64, pointMs);
    auto controller = make(titles::series, 1, 3);
    startAndWait(*controller);
    FakeEngine *engine = m_rig->engine;
    engine->publish(leftAtMs, 3300000, true);

    if (how == "retry") {
        // An episode the service lists without sources: the change fails.
        StreamEpisode empty = controller->next()->episode;
        // This clears a copy; the controller's own list of episodes keeps its sources.
        empty.sources.clear();
        QCoro::waitFor(controller->playEpisode(2, empty));
        QCOMPARE(controller->phase(), PlaybackPhase::Failed);
        // Without a newer point the start resumes from the 600 s that the failed change itself
        // saved. Otherwise the service is given the later one: 900000 ms is stored as 900 s.
        if (pointMs != leftAtMs) // watched further elsewhere meanwhile
            m_rig->saveProgress(titles::series, 1, 3, pointMs / 1000, 3300);
        // The request asked for S1 E3, so starting again goes back to that episode and not to the
        // one that failed.
        QCoro::waitFor(controller->start());
        QCOMPARE(controller->phase(), PlaybackPhase::Ready);
        QVERIFY(engine->opens.last().url.endsWith("/s1e3-dubbed-720p.mp4"));
        QCOMPARE(engine->opens.last().start.count(), pointMs);
    } else {
        QCoro::waitFor(controller->playNext());
        QCoro::waitFor(controller->seekTo(milliseconds(pointMs)));
    }
    // The left episode's end is still not taken.
    engine->publish(leftAtMs, 3300000, false, true);
    QVERIFY(!controller->snapshot().completed);

    // One second past the point the engine was sent to: this is the new file playing, so position,
    // duration and playing state must all be taken.
    engine->publish(pointMs + 1000, 3180000, true);
    QCOMPARE(controller->snapshot().position.count(), pointMs + 1000);
    QCOMPARE(controller->snapshot().duration.count(), 3180000);
    QVERIFY(controller->snapshot().playing);
    // And it goes on playing: the start watchdog finds it moving.
    m_rig->clock.advanceMs(PlaybackController::kStartWatchdogMs);
    QTest::qWait(20);
    QVERIFY(!controller->currentError());
}

// A row's steps run after the change has failed. The first save in every row is the one made when
// the episode was left, at 600 s.
void TestPlayerController::failedEpisodeChangeSavesNothingOfTheLeftOne_data()
{
    QTest::addColumn<bool>("fromCard"); // opened without an episode, resuming S1 E3 at 500 s
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("saves"); // every save: "season:episode@seconds", oldest first
    QTest::addColumn<QStringList>("opens"); // opens after the failed change: "caption file@seconds"

    // p: the engine goes on reporting the left episode (playing at 630 s); t: the
    // 20 s tick; c: close; r: the start again (the screen's retry once failed);
    // y: the controller's own retry; n: on to the next episode; q: the newly
    // opened episode reports 12 s, playing; w: S1 E1 was watched to 300 s
    // elsewhere meanwhile.
    const QString left = QStringLiteral("1:3@600"); // saved before the change, with the left one's numbers
    // The controller already carries the numbers 2:1 of the episode that failed. A tick that saved
    // now would write the old position under them.
    QTest::newRow("a tick") << false << "t" << QStringList{left} << QStringList{};
    QTest::newRow("the left one plays on, a tick") << false << "pt" << QStringList{left} << QStringList{};
    QTest::newRow("the close save") << false << "pc" << QStringList{left} << QStringList{};
    // The first tick saves nothing, as the change has failed. The start reopens S1 E3 at 600 s, so
    // the same report of 630 s then belongs to the open episode and the second tick saves it.
    QTest::newRow("a tick, then the start again")
        << false << "ptrpt" << QStringList{left, "1:3@630"} << QStringList{"S1 E3 s1e3-dubbed-720p.mp4@600"};
    // Nothing of the failed episode was opened, so the controller's own retry has no source to
    // open again.
    QTest::newRow("the controller's retry") << false << "ypt" << QStringList{left} << QStringList{};
    // Next is counted from the episode that failed, S2 E1, so S2 E2 is opened; its 12 s are saved
    // under 2:2.
    QTest::newRow("a tick, then on to the next")
        << false << "ptnqt" << QStringList{left, "2:2@12"} << QStringList{"S2 E2 s2e2-dubbed-720p.mp4@0"};
    // The start resumes another episode at a point before where this one was
    // left: the left one's later point is not that episode's.
    QTest::newRow("the start again resumes another episode")
        << true << "wrpt" << QStringList{left} << QStringList{"S1 E1 s1e1-dubbed-720p.mp4@300"};
}

// A change to an episode listed without sources fails, and the engine still
// holds the left episode: nothing of it is saved under the new numbers, and a
// later start or change saves the episode it opens, from where it opens it.
void TestPlayerController::failedEpisodeChangeSavesNothingOfTheLeftOne()
{
    // Brings S1 E3 to 600 s, lets the change to an emptied S2 E1 fail, and then plays the row's
    // steps.
    QFETCH(bool, fromCard);
    QFETCH(QString, steps);
    QFETCH(QStringList, saves);
    QFETCH(QStringList, opens);
    if (fromCard)
        m_rig->saveProgress(titles::series, 1, 3, 500, 3300);
    // Without an asked episode the start goes by the newest saved point, which is why a later
    // start can land on another episode.
    auto controller = fromCard ? make(titles::series) : make(titles::series, 1, 3);
    startAndWait(*controller);
    FakeEngine *engine = m_rig->engine;
    QCOMPARE(controller->episode(), std::optional<qint64>(3));
    engine->publish(600000, 3300000, true);
    StreamEpisode empty = controller->next()->episode;
    empty.sources.clear();
    QCoro::waitFor(controller->playEpisode(2, empty));
    QCOMPARE(controller->phase(), PlaybackPhase::Failed);
    // The new numbers are in place although nothing was opened for them.
    QCOMPARE(controller->episode(), std::optional<qint64>(1));
    // The left episode is held still behind the error, without sound.
    QCOMPARE(engine->calls.last(), QStringLiteral("pause"));
    // Opens from here on are the ones the steps caused.
    const qsizetype opened = engine->opens.size();

    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'p': engine->publish(630000, 3300000, true); break;
        case 'q': engine->publish(12000, 3180000, true); break;
        case 't': m_rig->clock.advanceMs(PlaybackController::kProgressIntervalMs); break;
        case 'c': QCoro::waitFor(controller->close()); break;
        case 'r': QCoro::waitFor(controller->start()); break;
        case 'y': QCoro::waitFor(controller->retry()); break;
        case 'n': QCoro::waitFor(controller->playNext()); break;
        // Written straight into the service's state, not sent as a request, so it does not show up
        // among the saves compared below.
        case 'w': m_rig->saveProgress(titles::series, 1, 1, 300, 3300); break;
        }
        QTest::qWait(50);
    }
    // At least as many, so that a surplus save does not end in a time-out here but shows up in the
    // comparison of the lists.
    QTRY_VERIFY(m_rig->saves(titles::series).size() >= saves.size());
    QTest::qWait(150);
    QStringList sent;
    for (const QJsonObject &save : m_rig->saves(titles::series))
        sent << QStringLiteral("%1:%2@%3")
                    .arg(save.value("season").toInteger())
                    .arg(save.value("episode").toInteger())
                    .arg(save.value("position_seconds").toInteger());
    QCOMPARE(sent, saves);
    QStringList reopened;
    // Each open is put as its caption, the last part of its URL and its start in seconds, for
    // example "S2 E2 s2e2-dubbed-720p.mp4@0".
    for (qsizetype i = opened; i < engine->opens.size(); ++i) {
        const FakeEngine::Open &o = engine->opens.at(i);
        reopened << QStringLiteral("%1 %2@%3")
                        .arg(o.caption.value_or(QString()), o.url.section(QLatin1Char('/'), -1))
                        .arg(o.start.count() / 1000);
    }
    QCOMPARE(reopened, opens);
}

// The two cases differ in how the refusal gets out: a refused start is taken in and logged, a
// refused change is thrown to the caller.
void TestPlayerController::refusedOpenShowsAtOnce_data()
{
    QTest::addColumn<bool>("atStart"); // else on the change to the next episode
    QTest::newRow("the start") << true;
    QTest::newRow("an episode change") << false;
}

// An engine that cannot take a source at all (its host refuses): the error
// comes at once, not from the start watchdog, and the retry of the screen
// opens that source again.
void TestPlayerController::refusedOpenShowsAtOnce()
{
    QFETCH(bool, atStart);
    const PlaybackError refused(QStringLiteral("ERROR_HOST"), QStringLiteral("The host refused."));
    auto controller = make(titles::series, 1, 3);
    if (atStart) {
        // No engine exists yet; the rig's factory hands this to the one it makes, so the very
        // first open is refused.
        m_rig->refuseOpen = refused;
        // The start reports its failure through the log and does not throw. Qt Test fails the test
        // if the announced message does not come.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
                                             "^PlaybackController.start failed: FakeEngine.open failed: ERROR_HOST")));
        startAndWait(*controller);
    } else {
        startAndWait(*controller);
        m_rig->engine->publish(600000, 3300000, true);
        // The engine is already there, so the refusal is set on it directly and hits the next
        // open.
        m_rig->engine->refuseOpen = refused;
        bool threw = false;
        QCoro::waitFor([](PlaybackController &c, bool &threw) -> QCoro::Task<> {
            try {
                co_await c.playNext();
            } catch (const EngineFailure &) {
                threw = true;
            }
        }(*controller, threw));
        QVERIFY(threw); // to the caller, as every engine failure outside the start
    }
    FakeEngine *engine = m_rig->engine;
    // A refused start has nothing to fall back on and fails. A refused change leaves the player
    // Ready with the error shown, and the retry below depends on that difference.
    QCOMPARE(controller->phase(), atStart ? PlaybackPhase::Failed : PlaybackPhase::Ready);
    QCOMPARE(controller->currentError(), std::optional(refused));
    // The fake records an open before refusing it, so the last entry is the refused source.
    const QString refusedUrl = engine->opens.last().url;

    // The refusal would otherwise meet the retry as well.
    engine->refuseOpen.reset();
    // The screen's retry: the start again once failed, else the open source again.
    QCoro::waitFor(atStart ? controller->start() : controller->retry());
    QCOMPARE(engine->opens.last().url, refusedUrl);
    QVERIFY(refusedUrl.endsWith(atStart ? "/s1e3-dubbed-720p.mp4" : "/s2e1-dubbed-720p.mp4"));
    QCOMPARE(controller->phase(), PlaybackPhase::Ready);
    QVERIFY(!controller->currentError());
}

// A host that opened the next episode but refuses its speed: the episode
// plays on at the host's speed, with everything else an open brings.
void TestPlayerController::refusedSpeedLeavesTheOpenWhole()
{
    // The speed is chosen first so that the change of episode has one to apply again after its
    // open; that second application is what the engine refuses.
    auto controller = make(titles::series, 1, 3);
    startAndWait(*controller);
    QCoro::waitFor(controller->setSpeed(1.5));
    m_rig->engine->publish(600000, 3300000, true);
    m_rig->engine->refuseSpeed = PlaybackError(QStringLiteral("ERROR_HOST"), QStringLiteral("The host refused."));
    // The refusal must end in the log. Thrown out of playNext, it would cut short what follows the
    // open.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("FakeEngine.setSpeed failed: ERROR_HOST")));
    QCoro::waitFor(controller->playNext());
    QVERIFY(m_rig->engine->opens.last().url.endsWith("/s2e1-dubbed-720p.mp4"));
    QCOMPARE(controller->phase(), PlaybackPhase::Ready);
    QVERIFY(!controller->currentError());
    // The progress of the new episode is saved as the clock goes on.
    const qsizetype saved = m_rig->saves(titles::series).size();
    m_rig->engine->publish(30000, 3180000, true);
    m_rig->clock.advanceMs(PlaybackController::kProgressIntervalMs);
    QTRY_COMPARE(m_rig->saves(titles::series).size(), saved + 1);
    // Episode 1 is S2 E1, the one just opened; the left one was episode 3.
    QCOMPARE(m_rig->saves(titles::series).last().value("episode").toInteger(), 1);
}

// Covers both ends of a controller's life: closed before it had an engine, and disposed with one.
void TestPlayerController::disposal()
{
    // Closed while the start still waits for the service: no engine, no notification.
    {
        auto controller = make(titles::film);
        int notifications = 0;
        connect(controller.get(), &PlaybackController::changed, this, [&] { ++notifications; });
        bool done = false;
        fireAndForget([](PlaybackController &c, bool &done) -> QCoro::Task<> {
            co_await c.start();
            done = true;
        }(*controller, done), QStringLiteral("start"));
        // start has been launched but not waited for, so this closes the controller in the middle
        // of it. start must still come to its end, which the flag shows, without making an engine
        // or notifying anyone.
        QCoro::waitFor(controller->close());
        QTRY_VERIFY(done);
        QCOMPARE(notifications, 0);
        QCOMPARE(m_rig->factoryCalls, 0);
    }
    // Opened: the engine is disposed exactly once, also when dispose runs twice.
    auto controller = make(titles::film);
    startAndWait(*controller);
    QPointer<FakeEngine> engine = m_rig->engine;
    controller->dispose();
    controller->dispose();
    QCOMPARE(engine->disposals, 1);
    // A late report after dispose must be ignored, so the position stays at 0.
    engine->publish(5000, 10000, true);
    QCOMPARE(controller->snapshot().position.count(), 0);
    // dispose lets the engine go but does not free it; that happens with the controller, and the
    // QPointer turns null when it does.
    controller.reset();
    QVERIFY(!engine); // the controller owned it
}

void TestPlayerController::engineArrivingAfterTheControllerIsFreed()
{
    // The factory answers only after the controller is gone: nobody owns the engine then.
    PlaybackController::Services services = m_rig->services();
    QTimer release;
    release.setSingleShot(true);
    QPointer<FakeEngine> engine;
    bool asked = false;
    bool made = false;
    // Captures the locals by reference, so the test may not return before the factory is through
    // with them; waiting for made sees to that.
    services.engineFactory = [&]() -> QCoro::Task<PlayerEngine *> {
        asked = true;
        // 200 ms leave time to free the controller while the factory is still waiting.
        release.start(200);
        co_await qCoro(&release, &QTimer::timeout);
        engine = new FakeEngine;
        made = true;
        co_return engine.data();
    };
    PlaybackRequest request;
    request.contentId = titles::film;
    auto controller = std::make_unique<PlaybackController>(services, request, true);
    fireAndForget(controller->start(), QStringLiteral("start"));
    QTRY_VERIFY(asked);
    // start is suspended in the factory at this point. When it goes on, it has to notice that its
    // controller is gone and must not touch it.
    controller.reset();
    QTRY_VERIFY(made);
    // Waited for rather than checked at once, because the engine may be freed on a later turn of
    // the event loop.
    QTRY_VERIFY(!engine); // disposed, then freed
}

// Supplies main with an application object, whose event loop the waits need. The moc output is
// included below because the Q_OBJECT classes are declared in this .cpp and not in a header.
QTEST_MAIN(TestPlayerController)
#include "tst_player_controller.moc"
