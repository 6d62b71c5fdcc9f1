/*
 * Runs a player page through its life without picture, sound or waiting out its long timers:
 * make() wires a facade to preferences in memory, a test service and a clock that the tests move
 * by hand, and waitStarted() brings it to a settled state. From there a test calls commands or
 * emits snapshots on the engine as if playback had produced them, then compares the facade's
 * state, the stored preferences and the requests the service received. init() builds a new rig for
 * each data row, so requests and saves are counted afresh. Only the test of engine release uses
 * the real libmpv engine; the others put a fake one in its place.
 */
#include "playback_events.h"
#include "player_preferences.h"
#include "player_window.h"
#include "support/playback_rig.h"
#include "video_player_provider.h"

#include "media_kit_engine.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lv;
using namespace lv::test;
namespace titles = lv::testservice::playbackTitles;

namespace {

// Plain preferences in memory.
class MemoryPlayerPreferences : public PlayerPreferences
{
public:
    // One map serves numbers and texts; the read method picks the conversion. Tests also fill and
    // read it directly, past the interface.
    QHash<QString, QVariant> values;
    int writes = 0;

    std::optional<double> readReal(const QString &key) const override
    {
        // An absent key answers nullopt and not 0, so a stored volume of 0 can be told from no
        // stored volume.
        return values.contains(key) ? std::optional(values.value(key).toDouble()) : std::nullopt;
    }
    std::optional<QString> readText(const QString &key) const override
    {
        return values.contains(key) ? std::optional(values.value(key).toString()) : std::nullopt;
    }
    bool writeReal(const QString &key, double value) override
    {
        ++writes;
        values.insert(key, value);
        return true;
    }
    bool writeText(const QString &key, const QString &value) override
    {
        ++writes;
        values.insert(key, value);
        return true;
    }
};

// A window whose full-screen switch can be refused.
class FakeWindow : public PlayerWindow
{
public:
    bool refuse = false;
    bool fullScreen = false;
    // Counts requests, refused ones included.
    int asked = 0;
    bool isFullScreen() const override { return fullScreen; }
    bool setFullScreen(bool on) override
    {
        ++asked;
        // The flag changes before the signal goes out, so a listener that asks isFullScreen() sees
        // the new state. Asking for the state the window already has succeeds without a signal.
        if (!refuse && fullScreen != on) {
            fullScreen = on;
            Q_EMIT fullScreenChanged();
        }
        return !refuse;
    }
};

// The desktop facade whose factory hook answers a fake engine: the provider's
// own libmpv engine (without picture or sound) is then never taken.
class TestProvider : public VideoPlayerProvider
{
public:
    using VideoPlayerProvider::VideoPlayerProvider;

protected:
    // Keeps no pointer to the engine it makes; tests reach it through playback()->engine().
    QCoro::Task<PlayerEngine *> createEngine() override { co_return new FakeEngine; }
};

} // namespace

// The player facade and its desktop form against the test service: the hide
// timer, panels and popups, the error latch and retry, the automatic next
// episode, the close sequence, volume and mute, full screen, items.
class TestPlayerFacade : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs init() and cleanup() around each data row but calls a _data slot before init().
    // The rows are therefore built from constants and cannot use m_rig.
    void init();
    void cleanup();

    void hideTimer_data();
    void hideTimer();
    void panelsAndPopups_data();
    void panelsAndPopups();
    void errorLatchAndTexts_data();
    void errorLatchAndTexts();
    void retryAfterAFailedStartRunsTheStart();
    void retryAfterAPlaybackErrorReopens();
    void commandsIgnoredWhileAnErrorShows();
    void automaticNextEpisodeOnce();
    void noStepToAnEpisodeWithoutSources();
    void closeSequence_data();
    void closeSequence();
    void closePausesBeforeTheLastSave_data();
    void closePausesBeforeTheLastSave();
    void volumeAndMute_data();
    void volumeAndMute();
    void subtitleLook();
    void fullScreenFollowsTheWindow();
    void items();
    void episodeProgress();
    void engineReleasedWhenNeverTaken();

private:
    // Returns a facade whose start may still be running, so tests call waitStarted() next. Season
    // and episode stay empty for a film. With fakeEngine false the provider keeps its own libmpv
    // engine, with null outputs.
    std::unique_ptr<VideoPlayerProvider> make(qint64 id, std::optional<int> season = {}, std::optional<int> episode = {},
                                              PlayerWindow *window = nullptr, bool fakeEngine = true);
    // Until the start has opened a source (or failed).
    void waitStarted(PlayerFacade &facade);

    // Facades are given plain pointers into the rig and m_prefs and must not outlive them. They
    // are locals of the test functions, which have returned by the time cleanup() resets the rig.
    std::unique_ptr<PlaybackRig> m_rig;
    MemoryPlayerPreferences m_prefs;
    // Read through a callback whenever the facade asks, so changing it signs existing facades in
    // or out as well.
    bool m_signedIn = true;
};

void TestPlayerFacade::init()
{
    m_rig = std::make_unique<PlaybackRig>();
    m_rig->rig.signIn();
    // The preferences are a member and survive the row; without this a volume stored by one row
    // would be loaded by the next.
    m_prefs.values.clear();
    m_signedIn = true;
}

void TestPlayerFacade::cleanup()
{
    m_rig.reset();
}

std::unique_ptr<VideoPlayerProvider> TestPlayerFacade::make(qint64 id, std::optional<int> season,
                                                            std::optional<int> episode, PlayerWindow *window,
                                                            bool fakeEngine)
{
    PlayerFacade::Services services;
    services.corePreferences = &m_rig->preferences;
    services.repository = m_rig->repository.get();
    services.signedIn = [this] { return m_signedIn; };
    services.preferences = &m_prefs;
    services.clock = &m_rig->clock;
    services.fetchSubtitle = m_rig->services().fetchSubtitle;
    PlaybackRequest request{id, QStringLiteral("Title"), season, episode};
    // The provider gets this factory in both forms. The null outputs let its libmpv engine exist
    // on a machine without display or sound card.
    const auto silent = [] {
        MediaKitEngineOptions options;
        options.videoOutput = QStringLiteral("null");
        options.audioOutput = QStringLiteral("null");
        return new MediaKitEngine(options);
    };
    if (fakeEngine)
        return std::make_unique<TestProvider>(request, services, window, silent);
    return std::make_unique<VideoPlayerProvider>(request, services, window, silent);
}

void TestPlayerFacade::waitStarted(PlayerFacade &facade)
{
    // Two waits, because leaving the Loading phase is not yet the settled state. After it the hide
    // timer has to run, unless the start failed or an open panel holds the timer back; tests that
    // advance the clock depend on that timer being armed.
    QTRY_VERIFY(facade.playback()->phase() != PlaybackPhase::Loading);
    QTRY_VERIFY(facade.hideTimerRunning() || facade.playback()->phase() == PlaybackPhase::Failed
                || facade.settingsOpen() || facade.episodesOpen());
}

void TestPlayerFacade::hideTimer_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QString>("tooltip");

    // w: 6 s pass; s: the settings panel toggles; q: the quality popup toggles;
    // m: the pointer moves; x: 3 s pass; f: fit toggles.
    QTest::newRow("hidden 6 s after the start") << "w" << false << "none";
    // 3 s pass, half of the 6 s limit.
    QTest::newRow("not before") << "x" << true << "none";
    // The command at 3 s starts the count again. At the end 6 s have passed in all, but only 3 s
    // since the command, so the controls still show.
    QTest::newRow("a command restarts it") << "xfx" << true << "none";
    QTest::newRow("the hide closes a popup") << "qw" << false << "none";
    QTest::newRow("an open panel keeps the controls") << "sww" << true << "none";
    // The first 6 s pass with the panel open and hide nothing. Closing the panel starts a full
    // count, which the second 6 s use up.
    QTest::newRow("closing the panel restarts it") << "swsw" << false << "none";
    QTest::newRow("the pointer brings them back") << "wm" << true << "none";
    QTest::newRow("and they hide again") << "wmw" << false << "none";
}

void TestPlayerFacade::hideTimer()
{
    QFETCH(QString, steps);
    QFETCH(bool, visible);
    QFETCH(QString, tooltip);
    auto facade = make(titles::film);
    waitStarted(*facade);
    QVERIFY(facade->controlsVisible());
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        // The clock is moved by hand, so the 6 s take no real time and the timer fires at an exact
        // point.
        case 'w': m_rig->clock.advanceMs(PlayerFacade::kHideAfterMs); break;
        case 'x': m_rig->clock.advanceMs(3000); break;
        case 's': facade->toggleSettingsPanel(); break;
        case 'q': facade->toggleTooltip(QStringLiteral("quality")); break;
        case 'm': facade->onPointerMove(); break;
        case 'f': facade->toggleFitCover(); break;
        }
        // Lets the event loop deliver what the step has set off before the next step runs.
        QTest::qWait(10);
    }
    QCOMPARE(facade->controlsVisible(), visible);
    QCOMPARE(facade->openTooltip(), tooltip);
}

void TestPlayerFacade::panelsAndPopups_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<bool>("settings");
    QTest::addColumn<bool>("episodes");
    QTest::addColumn<QString>("tooltip");

    QTest::newRow("settings") << QStringList{"settings"} << true << false << "none";
    QTest::newRow("settings twice") << QStringList{"settings", "settings"} << false << false << "none";
    QTest::newRow("episodes close settings") << QStringList{"settings", "episodes"} << false << true << "none";
    QTest::newRow("a panel closes the popup") << QStringList{"quality", "settings"} << true << false << "none";
    QTest::newRow("quality popup") << QStringList{"quality"} << false << false << "quality";
    QTest::newRow("the same popup again closes it") << QStringList{"quality", "quality"} << false << false << "none";
    QTest::newRow("another popup replaces it") << QStringList{"quality", "speed"} << false << false << "speed";
    // One command clears both kinds of overlay, the panel and the popup.
    QTest::newRow("closePanels closes everything") << QStringList{"episodes", "quality", "close"} << false << false
                                                   << "none";
}

void TestPlayerFacade::panelsAndPopups()
{
    QFETCH(QStringList, commands);
    QFETCH(bool, settings);
    QFETCH(bool, episodes);
    QFETCH(QString, tooltip);
    auto facade = make(titles::film);
    waitStarted(*facade);
    for (const QString &command : commands) {
        if (command == "settings")
            facade->toggleSettingsPanel();
        else if (command == "episodes")
            facade->toggleEpisodesPanel();
        else if (command == "close")
            facade->closePanels();
        else
            facade->toggleTooltip(command);
    }
    QCOMPARE(facade->settingsOpen(), settings);
    QCOMPARE(facade->episodesOpen(), episodes);
    QCOMPARE(facade->openTooltip(), tooltip);
    // Only a panel stops the hide timer; an open popup lets it run, which is why the timer can
    // close a popup along with the controls.
    QCOMPARE(facade->hideTimerRunning(), !settings && !episodes);
}

void TestPlayerFacade::errorLatchAndTexts_data()
{
    QTest::addColumn<qint64>("id");
    // With an empty code the start itself has to fail, and the test then skips the part that
    // publishes an error.
    QTest::addColumn<QString>("engineError"); // published by the engine; empty: none
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("canRetry");

    const QString general = QStringLiteral("پخش این فایل ممکن نشد.\nکیفیت دیگری را امتحان کنید یا دوباره تلاش کنید.");
    const QString network = QStringLiteral("ارتباط با سرور پخش قطع شد.\nلطفاً وضعیت اینترنت را بررسی کنید.");
    // A refusal that comes with the service's own text is shown as that text and cannot be
    // retried. The remaining rows use the facade's two texts: one for lost connections, one for
    // everything else.
    QTest::newRow("streams refused: the service's text, no retry")
        << testservice::sampleTitles::missing << "" << QStringLiteral("عنوان مورد نظر پیدا نشد.") << false;
    QTest::newRow("nothing to play: general, retry") << titles::noSources << "" << general << true;
    QTest::newRow("network error") << titles::film << "ERROR_CODE_IO_NETWORK_CONNECTION_FAILED" << network << true;
    QTest::newRow("time-out") << titles::film << "ERROR_CODE_IO_NETWORK_CONNECTION_TIMEOUT" << network << true;
    QTest::newRow("refused stream") << titles::film << "ERROR_CODE_IO_BAD_HTTP_STATUS" << general << true;
}

void TestPlayerFacade::errorLatchAndTexts()
{
    QFETCH(qint64, id);
    QFETCH(QString, engineError);
    QFETCH(QString, message);
    QFETCH(bool, canRetry);
    auto facade = make(id);
    waitStarted(*facade);
    if (!engineError.isEmpty()) {
        QVERIFY(!facade->hasError());
        // The controls are hidden first, so that finding them visible further down proves the
        // error brought them back.
        m_rig->clock.advanceMs(PlayerFacade::kHideAfterMs);
        QTRY_VERIFY(!facade->controlsVisible());
        // Emits the engine's signal from outside, as if libmpv had reported the error. The facade
        // must have latched it by the time the emit returns, since the next check does not wait.
        Q_EMIT facade->playback()->engine()->snapshots([&] {
            PlaybackSnapshot s;
            s.error = PlaybackError(engineError);
            return s;
        }());
    }
    QVERIFY(facade->hasError());
    QVERIFY(!facade->isStreamLoading());
    QCOMPARE(facade->errorMessage(), message);
    QCOMPARE(facade->canRetry(), canRetry);
    // The error forces the controls visible once, and the hide timer leaves them.
    QVERIFY(facade->controlsVisible());
    // Another full hide period passes. The controls must stay, or the user would be left with an
    // error and no way to act on it.
    m_rig->clock.advanceMs(PlayerFacade::kHideAfterMs);
    QTest::qWait(20);
    QVERIFY(facade->controlsVisible());
}

void TestPlayerFacade::retryAfterAFailedStartRunsTheStart()
{
    auto facade = make(titles::noSources);
    waitStarted(*facade);
    // One request from the start and a second from the retry: without a source there is nothing to
    // reopen, so the streams are fetched again. After a playback error the count stays at 1, as
    // the next test shows.
    QCOMPARE(m_rig->requestsTo(QStringLiteral("/content/%1/streams").arg(titles::noSources)), 1);
    QCoro::waitFor(facade->retryStreamAsync());
    QCOMPARE(m_rig->requestsTo(QStringLiteral("/content/%1/streams").arg(titles::noSources)), 2);
}

void TestPlayerFacade::retryAfterAPlaybackErrorReopens()
{
    auto facade = make(titles::stalledFilm);
    waitStarted(*facade);
    QVERIFY(!facade->hasError());
    // The start watchdog is moved to its limit while the engine has reported no progress; its
    // error then takes the same path as one from the engine, and gets the general text and not the
    // network one.
    m_rig->clock.advanceMs(PlaybackController::kStartWatchdogMs);
    QTRY_VERIFY(facade->hasError());
    QCOMPARE(facade->playback()->currentError()->code(), QStringLiteral("STALLED_START"));
    QCOMPARE(facade->errorMessage(),
             QStringLiteral("پخش این فایل ممکن نشد.\nکیفیت دیگری را امتحان کنید یا دوباره تلاش کنید."));
    // Copied before the retry, to compare with the source that is open after it.
    const QString url = facade->playback()->source()->url;
    QCoro::waitFor(facade->retryStreamAsync());
    // The same source again; the streams are not asked for again.
    QCOMPARE(facade->playback()->source()->url, url);
    QCOMPARE(m_rig->requestsTo(QStringLiteral("/content/%1/streams").arg(titles::stalledFilm)), 1);
    QVERIFY(!facade->hasError());
}

void TestPlayerFacade::commandsIgnoredWhileAnErrorShows()
{
    auto facade = make(titles::noSources);
    waitStarted(*facade);
    // The start failed, so there is no media to seek in and the position must stay 0.
    facade->seekToSeconds(30);
    QCOMPARE(facade->playback()->snapshot().position.count(), 0);
    // Volume and panels stay available.
    facade->setVolumeDirect(40);
    QCOMPARE(facade->volume(), 40.0);
    facade->toggleSettingsPanel();
    QVERIFY(facade->settingsOpen());
}

void TestPlayerFacade::automaticNextEpisodeOnce()
{
    auto facade = make(titles::series, 1, 2);
    waitStarted(*facade);
    PlayerEngine *engine = facade->playback()->engine();
    // An end as the engine reports it: position equal to length, with the completed flag set.
    const auto completed = [engine] {
        PlaybackSnapshot s;
        s.position = s.duration = std::chrono::milliseconds(20000);
        s.completed = true;
        Q_EMIT engine->snapshots(s);
    };
    completed();
    // The second completion arrives while the step to the next episode may still be under way. It
    // must not count as the end of episode 3 and cause another step.
    completed();
    QTRY_COMPARE(facade->playback()->episode(), std::optional<qint64>(3));
    // Leaves time for a wrong second step to happen. The episode and the season are both compared,
    // so a step out of season 1 would show as well.
    QTest::qWait(200);
    QCOMPARE(facade->playback()->episode(), std::optional<qint64>(3));
    QCOMPARE(facade->playback()->season(), std::optional<qint64>(1));
    // The completion was saved against episode 2, and nothing else was.
    QTRY_VERIFY(!m_rig->saves(titles::series).isEmpty());
    // A save made after the step but with the old position would carry episode 3, so the episode
    // number of each save is compared.
    for (const QJsonObject &save : m_rig->saves(titles::series))
        QCOMPARE(save.value("episode").toInteger(), 2);

    // The last episode: nothing follows.
    auto last = make(titles::series, 2, 3);
    waitStarted(*last);
    PlayerEngine *lastEngine = last->playback()->engine();
    PlaybackSnapshot s;
    s.position = s.duration = std::chrono::milliseconds(20000);
    s.completed = true;
    Q_EMIT lastEngine->snapshots(s);
    QTest::qWait(200);
    QCOMPARE(last->playback()->episode(), std::optional<qint64>(3));
    QCOMPARE(last->playback()->season(), std::optional<qint64>(2));
}

// Episodes 1 and 3 are listed without sources: from episode 2 neither is
// offered, and its end does not run into one (the error box over a picture
// that plays on).
void TestPlayerFacade::noStepToAnEpisodeWithoutSources()
{
    auto facade = make(titles::gappedSeries, 1, 2);
    waitStarted(*facade);
    QCOMPARE(facade->playback()->episode(), std::optional<qint64>(2));
    QVERIFY(!facade->hasNextEpisode());
    QVERIFY(!facade->hasPrevEpisode());
    // Only the playing episode itself is left as an item; listed episodes without sources are not
    // offered.
    QCOMPARE(facade->allItems().size(), 1);

    PlaybackSnapshot s;
    s.position = s.duration = std::chrono::milliseconds(20000);
    s.completed = true;
    Q_EMIT facade->playback()->engine()->snapshots(s);
    // The commands are tried as well as the automatic step. None of the three may leave episode 2,
    // and the phase must stay Ready without an error.
    facade->playNextEpisode();
    facade->playPrevEpisode();
    QTest::qWait(200);
    QCOMPARE(facade->playback()->episode(), std::optional<qint64>(2));
    QCOMPARE(facade->playback()->phase(), PlaybackPhase::Ready);
    QVERIFY(!facade->hasError());
}

void TestPlayerFacade::closeSequence_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("played"); // a snapshot at 40 s of 100 s before the close
    QTest::addColumn<int>("saves");

    QTest::newRow("after playing: the save comes first") << titles::film << true << true << 1;
    QTest::newRow("signed out: nothing saved") << titles::film << false << true << 0;
    // No snapshot in this row: after a failed start the controller has taken no engine that could
    // publish one.
    QTest::newRow("a failed start") << titles::noSources << true << false << 0;
}

void TestPlayerFacade::closeSequence()
{
    QFETCH(qint64, id);
    QFETCH(bool, signedIn);
    QFETCH(bool, played);
    QFETCH(int, saves);
    m_signedIn = signedIn;
    // Declared before the facade, so it is destroyed after it and the facade's pointer to it stays
    // valid.
    FakeWindow window;
    auto facade = make(id, {}, {}, &window);
    waitStarted(*facade);
    if (played) {
        PlaybackSnapshot s;
        s.position = std::chrono::milliseconds(40000);
        s.duration = std::chrono::milliseconds(100000);
        Q_EMIT facade->playback()->engine()->snapshots(s);
    }
    facade->toggleFullscreen();
    QVERIFY(window.fullScreen);

    // Takes the number of saves at the moment closed is emitted. A 1 in it shows that the save had
    // reached the service before the signal, which a count taken afterwards could not show.
    QList<int> savesWhenClosed;
    const auto connection = connect(&PlaybackEvents::instance(), &PlaybackEvents::closed, this, [&](qint64 closed) {
        QCOMPARE(closed, id);
        savesWhenClosed << int(m_rig->saves(id).size());
    });
    int notifications = 0;
    // Connected after the switch to full screen, so only notifications caused by the close are
    // counted. None may come, as the page is already being torn down.
    connect(facade.get(), &PlayerFacade::changed, this, [&] { ++notifications; });
    facade->dispose();
    QVERIFY(!window.fullScreen); // full screen is left at once
    // The facade goes while its last save may still be under way; the rest of the sequence has to
    // finish without it and still emit closed.
    facade.reset();
    QTRY_COMPARE(savesWhenClosed.size(), 1);
    // The lambda refers to locals of this function while PlaybackEvents outlives it, so the
    // connection has to end here.
    disconnect(connection);
    QCOMPARE(savesWhenClosed.first(), saves);
    QCOMPARE(notifications, 0);
    if (saves)
        QCOMPARE(m_rig->saves(id).first().value("position_seconds").toInteger(), 40);
}

void TestPlayerFacade::closePausesBeforeTheLastSave_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::newRow("the save waits on the service") << true;
    QTest::newRow("signed out: nothing to save") << false;
}

// Closing silences the picture and the sound at once: the engine is paused
// before the last save goes out, and released only once it is answered.
void TestPlayerFacade::closePausesBeforeTheLastSave()
{
    QFETCH(bool, signedIn);
    m_signedIn = signedIn;
    auto facade = make(titles::film);
    waitStarted(*facade);
    // The cast holds because make() uses the fake engine unless told otherwise.
    auto *engine = static_cast<FakeEngine *>(facade->playback()->engine());
    engine->publish(40000, 100000, true);
    auto &service = m_rig->rig.service;
    // Replaces the answer to the progress save with one that is held back, so the test can look at
    // the state between sending the save and its answer.
    service.route("PUT", QStringLiteral("/content/{id}/progress"),
                  [](const testservice::Call &) { return testservice::Reply::hold(); }, testservice::Access::SignedIn);
    // Drops the calls made during the start; from here on the list shows only what closing does.
    engine->calls.clear();

    QStringList callsWhenClosed;
    const auto connection = connect(&PlaybackEvents::instance(), &PlaybackEvents::closed, this,
                                    [&](qint64) { callsWhenClosed = engine->calls; });
    facade->dispose();
    facade.reset();
    if (signedIn) {
        // Signed out there is no save to hold, and the sequence runs through without this stop.
        QTRY_COMPARE(service.heldCount(), 1);
        QTest::qWait(50);
        // The engine is still read after the facade has been destroyed, so it has to live until
        // the save is answered. Until then only the pause may have reached it.
        QCOMPARE(engine->calls, QStringList{"pause"});
        QVERIFY(callsWhenClosed.isEmpty());
        service.answerHeld(testservice::Reply::ok(QJsonObject{{QStringLiteral("saved"), true}}));
    }
    QTRY_VERIFY(!callsWhenClosed.isEmpty());
    disconnect(connection);
    // Both rows end in the same order, so leaving out the save does not change how the engine is
    // shut down.
    QCOMPARE(callsWhenClosed, (QStringList{"pause", "dispose"}));
    QCOMPARE(m_rig->saves(titles::film).size(), signedIn ? 1 : 0);
}

void TestPlayerFacade::volumeAndMute_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<double>("volume");

    // m: mute toggle; d: volume to 0 with the slider; +: 10 up; -: 10 down; s: the slider to 30.
    QTest::newRow("mute") << "m" << 0.0;
    QTest::newRow("unmute restores") << "sm m" << 30.0;
    // No level was remembered by a mute here, so unmuting falls back to 100.
    QTest::newRow("the slider to 0, then unmute: 100") << "d m" << 100.0;
    // Traced: 30, muted 0, slider 30, slider 0, then unmute. The last toggle returns to 30, the
    // level the earlier mute remembered, and not to 100.
    QTest::newRow("muted at 30, slider to 0, unmute: 30") << "smsd m" << 30.0;
    QTest::newRow("not above 100") << "+" << 100.0;
    QTest::newRow("not below 0") << "d-" << 0.0;
}

void TestPlayerFacade::volumeAndMute()
{
    QFETCH(QString, steps);
    QFETCH(double, volume);
    auto facade = make(titles::film);
    waitStarted(*facade);
    QCOMPARE(facade->volume(), 100.0);
    // The blank in some rows matches no case and does nothing; it only sets off the last step for
    // the reader.
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'm': facade->toggleMute(); break;
        case 'd': facade->setVolumeDirect(0); break;
        case 's': facade->setVolumeDirect(30); break;
        case '+': facade->changeVolumeRelative(10); break;
        case '-': facade->changeVolumeRelative(-10); break;
        }
    }
    QCOMPARE(facade->volume(), volume);
    // The stored number is the level heard, 0 when muted, so a page closed while muted opens
    // muted.
    QCOMPARE(m_prefs.values.value("pref_volume").toDouble(), volume);
    // The next page starts at the stored level.
    auto next = make(titles::film);
    waitStarted(*next);
    QCOMPARE(next->volume(), volume);
}

void TestPlayerFacade::subtitleLook()
{
    m_prefs.values.insert("pref_sub_size", 10.0); // used unchanged until the next step
    auto facade = make(titles::film);
    waitStarted(*facade);
    QCOMPARE(facade->subtitleSize(), 10.0);
    QCOMPARE(facade->subtitleMargin(), 28.0);
    QCOMPARE(facade->subtitleBgMode(), QStringLiteral("dim"));
    facade->changeSubtitleSizeRelative(2);
    // The first step leads from the stored 10 to 16 and not to 12: the lower limit applies once
    // the size is changed, not when it is loaded.
    QCOMPARE(facade->subtitleSize(), 16.0);
    // 40 steps of 2 from 16 would reach 96; the size stops at 80.
    for (int i = 0; i < 40; ++i)
        facade->changeSubtitleSizeRelative(2);
    QCOMPARE(facade->subtitleSize(), 80.0);
    // Ten steps of -5 from 28 would reach -22; the margin stops at 0.
    for (int i = 0; i < 10; ++i)
        facade->changeSubtitleMarginRelative(-5);
    QCOMPARE(facade->subtitleMargin(), 0.0);
    facade->setSubtitleColor(QStringLiteral("cyan"));
    facade->setSubtitleBgMode(QStringLiteral("dark"));
    // Written all together.
    QCOMPARE(m_prefs.values.value("pref_sub_size").toDouble(), 80.0);
    QCOMPARE(m_prefs.values.value("pref_sub_margin").toDouble(), 0.0);
    QCOMPARE(m_prefs.values.value("pref_sub_color").toString(), QStringLiteral("cyan"));
    QCOMPARE(m_prefs.values.value("pref_sub_bg").toString(), QStringLiteral("dark"));
    // The volume was not touched in this test, yet its key is there, because a change to one of
    // these settings stores them all.
    QVERIFY(m_prefs.values.contains("pref_volume"));
    // The delay goes through the controller, without a bound, in 0.5 s steps.
    facade->changeSubtitleDelay(-500);
    // Waited for, as the new delay arrives through the controller and not from the call itself.
    // The second step adds to the first, giving -1000.
    QTRY_COMPARE(facade->subtitleDelayMs(), -500);
    facade->changeSubtitleDelay(-500);
    QTRY_COMPARE(facade->subtitleDelayMs(), -1000);
    // Subtitles: the switch, then a language.
    QCOMPARE(facade->subtitlesEnabled(), false); // the dubbed version opens without
    facade->setSubtitlesEnabled(true);
    QTRY_COMPARE(facade->subtitleLang(), QStringLiteral("fa"));
    QVERIFY(facade->subtitlesEnabled());
    facade->setSubtitlesEnabled(false);
    QTRY_VERIFY(!facade->subtitlesEnabled());
    // Switching subtitles off keeps the language, so switching them on again can return to it.
    QCOMPARE(facade->subtitleLang(), QStringLiteral("fa"));
}

void TestPlayerFacade::fullScreenFollowsTheWindow()
{
    FakeWindow window;
    window.refuse = true;
    auto facade = make(titles::film, {}, {}, &window);
    waitStarted(*facade);
    facade->toggleFullscreen();
    // The facade did ask the window; it must not take its own request for the result.
    QCOMPARE(window.asked, 1);
    // The window did not switch: the flag says so, and Escape still means close.
    QVERIFY(!facade->isFullscreen());
    window.refuse = false;
    facade->toggleFullscreen();
    QVERIFY(facade->isFullscreen());
    facade->toggleFullscreen();
    QVERIFY(!facade->isFullscreen());
    // The window manager's own switch reaches the flag.
    window.setFullScreen(true);
    QVERIFY(facade->isFullscreen());
}

void TestPlayerFacade::items()
{
    auto film = make(titles::film);
    waitStarted(*film);
    const auto current = film->currentItem();
    QVERIFY(current);
    QVERIFY(!current->season() && !current->episode() && !current->episodeTitle());
    // Key of a film: id, the word movie, quality, version. An episode has its numbers in place of
    // the word, such as s2e1.
    QCOMPARE(current->key(), QStringLiteral("%1_movie_720p_dubbed").arg(titles::film));
    // The list of items is for episodes; a film has none although it has a current item.
    QVERIFY(film->allItems().isEmpty());
    const QList<PlayableItem> qualities = film->availableQualitiesForCurrent();
    QCOMPARE(qualities.size(), 3);
    QVERIFY(qualities.first().url().endsWith("/dubbed-1080p.mp4"));
    // The label when the source has one, else the quality text.
    QCOMPARE(qualities.first().qualityLabel(), QStringLiteral("Full HD 1080p"));
    QCOMPARE(qualities.last().qualityLabel(), QStringLiteral("480p"));
    QCOMPARE(film->getAvailableVariantsForCurrent(), (QStringList{"dubbed", "subtitled", "original"}));
    // The quality that plays already changes nothing; another reopens at the position.
    QCoro::waitFor(film->changeQualityAsync(*current));
    QCOMPARE(film->playback()->source()->url, current->url());
    QCoro::waitFor(film->changeQualityAsync(qualities.first()));
    QCOMPARE(film->playback()->source()->url, qualities.first().url());
    // The version changes and with it the subtitle files, which belong to the version and not to
    // the film.
    QCoro::waitFor(film->changeVariantAsync(QStringLiteral("subtitled")));
    QCOMPARE(film->currentItem()->version(), QStringLiteral("subtitled"));
    QVERIFY(film->currentItem()->subtitleFa()->endsWith("/subtitled-fa.srt"));
    QVERIFY(film->currentItem()->subtitleEn()->endsWith("/subtitled-en.srt"));
    QCOMPARE(film->subtitleLanguages(), (QStringList{"fa", "en"}));

    // The film's change of version was stored as the user's choice. Removing it lets the series
    // open dubbed again, while the stored 1080p stays and shows in the key below.
    m_rig->preferences.values.remove("player.version");
    auto series = make(titles::series, 2, 1);
    waitStarted(*series);
    const QList<PlayableItem> all = series->allItems();
    // Three episodes in each of two seasons, in order: index 3 is therefore season 2, episode 1,
    // the one that was opened.
    QCOMPARE(all.size(), 6);
    QCOMPARE(all.at(3).seasonTitle(), std::optional(QStringLiteral("فصل دوم")));
    // The quality picked for the film above is the stored one now.
    QCOMPARE(all.at(3).key(), QStringLiteral("%1_s2e1_1080p_dubbed").arg(titles::series));
    QCOMPARE(series->currentItem()->episodeTitle(), std::optional(QStringLiteral("بازگشت")));
    // The item from the list and the current item are built separately and must be equal by value.
    // Equal items also need equal hashes, or they could not serve as keys of a QHash or QSet.
    QCOMPARE(all.at(3), *series->currentItem());
    QCOMPARE(qHash(all.at(3)), qHash(*series->currentItem()));
    QVERIFY(!(all.at(0) == all.at(3)));
    // Another episode through its item.
    QCoro::waitFor(series->changeStreamAsync(all.at(1)));
    QCOMPARE(series->playback()->episode(), std::optional<qint64>(2));
    QCOMPARE(series->playback()->season(), std::optional<qint64>(1));
}

void TestPlayerFacade::episodeProgress()
{
    // Saved before the facade exists, so its start finds them: 50 s watched of episode 1 and 10 s
    // of episode 2.
    m_rig->saveProgress(titles::series, 1, 1, 50, 3120);
    m_rig->saveProgress(titles::series, 1, 2, 10, 3000);
    auto facade = make(titles::series, 1, 3);
    waitStarted(*facade);
    // Waited for, as the progress comes from the service after the start. The checks after it rely
    // on the same answer.
    QTRY_COMPARE(facade->watchedSeconds(1, 1), 50);
    QCOMPARE(facade->watchedSeconds(1, 2), 10);
    // An episode without a save and a season that does not exist both answer 0.
    QCOMPARE(facade->watchedSeconds(2, 1), 0);
    QCOMPARE(facade->watchedSeconds(0, 1), 0);

    m_signedIn = false;
    auto guest = make(titles::series, 1, 3);
    waitStarted(*guest);
    // Waits before checking for 0, as a value that arrived late would otherwise go unnoticed.
    QTest::qWait(100);
    QCOMPARE(guest->watchedSeconds(1, 1), 0);
}

void TestPlayerFacade::engineReleasedWhenNeverTaken()
{
    // Nothing to play: the controller never asks for the engine, the page releases it.
    auto facade = make(titles::noSources, {}, {}, nullptr, false);
    waitStarted(*facade);
    // A QPointer becomes null when its object is deleted, so the test can look for the deletion
    // without touching freed memory.
    QPointer<MediaKitEngine> engine = facade->engine();
    QVERIFY(engine);
    // The facade has an engine but the controller has not taken it, so releasing it is left to the
    // facade.
    QVERIFY(!facade->playback()->engine());
    facade->dispose();
    // Disposed within the call, before the object is deleted. Deletion is waited for after the
    // reset, since it may need a turn of the event loop.
    QVERIFY(engine->isDisposed());
    facade.reset();
    QTRY_VERIFY(!engine);

    // Closed before the start got anywhere.
    auto early = make(titles::film, {}, {}, nullptr, false);
    QPointer<MediaKitEngine> earlyEngine = early->engine();
    early->dispose();
    QVERIFY(earlyEngine->isDisposed());
    early.reset();
    QTRY_VERIFY(!earlyEngine);
}

// Unlike the engine's tests this one runs with a GUI application object, which the desktop form of
// the player is built for.
QTEST_MAIN(TestPlayerFacade)
#include "tst_player_facade.moc"
