/*
 * Drives one player page. Commands from the page become controller coroutines started through run,
 * and the controller's changed signal comes back into onPlayback, which compares what the page
 * shows with the last published copy and emits only on a difference. Changes to the facade's own
 * state go through notify, which emits changed without comparing. The constructor queues the
 * start, which reads the preferences before it starts the controller and then loads the progress
 * per episode for a signed-in user. dispose sets m_disposed, which later steps check, and hands
 * the controller to a closing task that outlives the page.
 */
#include "player_facade.h"

#include "clock_timer.h"
#include "playback_events.h"
#include "player_engine.h"
#include "player_preferences.h"

#include "api/failure_text.h"
#include "repositories/content_repository.h"
#include "support/clock.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace lv {

using std::chrono::milliseconds;

namespace {

// Must equal the initial value of m_openTooltip in the header, as closeTooltips takes any other
// value for an open popup.
const QString kNone = QStringLiteral("none");

// The first exact match wins, so of two "fa" entries the earlier one is used.
std::optional<QString> firstSubtitle(const StreamSource &source, const QString &language)
{
    for (const StreamSubtitle &subtitle : source.subtitles) {
        if (subtitle.language == language)
            return subtitle.url;
    }
    return std::nullopt;
}

// A failing task of a command must not escape: it is logged.
void run(QCoro::Task<> task, const char *what)
{
    fireAndForget(std::move(task), QString::fromLatin1(what));
}

} // namespace

// createEngine is pure virtual here, so nothing in this constructor may call it; the factory and
// the start are only prepared.
PlayerFacade::PlayerFacade(PlaybackRequest request, Services services, QObject *parent)
    : QObject(parent), m_request(std::move(request)), m_services(std::move(services))
{
    m_hideTimer = new ClockTimer(m_services.clock ? *m_services.clock : Clock::system(), this);
    // A missing signedIn function counts as signed out. The controller gets the answer of this
    // moment, while startFacade asks again.
    const bool signedIn = m_services.signedIn && m_services.signedIn();
    // The controller can outlive the page, so the factory holds a guarded pointer that turns null
    // instead of a bare this.
    QPointer<PlayerFacade> guard(this);
    PlaybackController::Services controllerServices;
    // The factory hook: a closed page gives no engine.
    controllerServices.engineFactory = [guard]() -> QCoro::Task<PlayerEngine *> {
        if (!guard || guard->m_disposed)
            co_return nullptr;
        co_return co_await guard->createEngine();
    };
    controllerServices.preferences = m_services.corePreferences;
    controllerServices.repository = m_services.repository;
    controllerServices.clock = m_services.clock;
    controllerServices.fetchSubtitle = m_services.fetchSubtitle;
    m_playback = new PlaybackController(std::move(controllerServices), m_request, signedIn, this);
    connect(m_playback, &PlaybackController::changed, this, &PlayerFacade::onPlayback);
    // On the next turn of the loop, once the derived form is complete.
    QMetaObject::invokeMethod(
        this, [this] { run(startFacade(), "PlayerFacade.start"); }, Qt::QueuedConnection);
}

// The derived part is already gone, so this reaches PlayerFacade::dispose and no override; after
// an earlier dispose it does nothing.
PlayerFacade::~PlayerFacade()
{
    dispose();
}

// --- start ---

QCoro::Task<> PlayerFacade::startFacade()
{
    // Tells after a co_await whether the facade still exists; no member may be read there before
    // self is checked.
    const auto self = guardThis(this);
    if (m_disposed)
        co_return;
    // The fallbacks repeat the header's initial values, so a missing key and a missing service
    // give the same look. Change both together.
    if (PlayerPreferences *prefs = m_services.preferences) {
        m_subtitleSize = prefs->readReal(QStringLiteral("pref_sub_size")).value_or(34);
        m_subtitleMargin = prefs->readReal(QStringLiteral("pref_sub_margin")).value_or(28);
        m_subtitleBgMode = prefs->readText(QStringLiteral("pref_sub_bg")).value_or(QStringLiteral("dim"));
        m_subtitleColor = prefs->readText(QStringLiteral("pref_sub_color")).value_or(QStringLiteral("white"));
        loadPlatformPrefs(*prefs);
    }
    if (m_disposed)
        co_return;
    // Publishes the loaded look now, so the page need not wait for the controller's start to show
    // it.
    notify();
    QPointer<PlaybackController> playback = m_playback;
    co_await playback->start();
    if (!self || m_disposed)
        co_return;
    // Not awaited, so the hide timer starts without waiting for the progress.
    if (m_services.signedIn && m_services.signedIn())
        run(loadEpisodeProgress(), "PlayerFacade.loadEpisodeProgress");
    startHideTimer();
}

// Builds a new map and swaps it in whole; a failed request leaves the old one as it was.
QCoro::Task<> PlayerFacade::loadEpisodeProgress()
{
    const auto self = guardThis(this);
    const ApiResult<TitleState> state = co_await m_services.repository->titleState(m_request.contentId);
    if (!self || m_disposed)
        co_return;
    const auto *ok = state.success();
    if (!ok)
        co_return;
    QHash<std::pair<qint64, qint64>, qint64> progress;
    for (const EpisodeProgress &entry : ok->data.episodes) {
        // An entry lacking either number has no key and is left out; of two entries with the same
        // key the later one stays.
        if (entry.season && entry.episode)
            progress.insert({*entry.season, *entry.episode}, entry.positionSeconds);
    }
    m_episodeProgress = progress;
    notify();
}

void PlayerFacade::loadPlatformPrefs(PlayerPreferences &) { }

void PlayerFacade::savePrefs()
{
    PlayerPreferences *prefs = m_services.preferences;
    if (!prefs)
        return;
    prefs->writeReal(QStringLiteral("pref_sub_size"), m_subtitleSize);
    prefs->writeReal(QStringLiteral("pref_sub_margin"), m_subtitleMargin);
    prefs->writeText(QStringLiteral("pref_sub_bg"), m_subtitleBgMode);
    prefs->writeText(QStringLiteral("pref_sub_color"), m_subtitleColor);
}

// --- the controller's notifications ---

void PlayerFacade::onPlayback()
{
    if (m_disposed)
        return;
    const PlaybackSnapshot &snapshot = m_playback->snapshot();
    // Several notifications may report the same completed episode, so its key is remembered. At
    // the end of season 2, episode 5 the key is "2:5" and the next episode starts; another report
    // of "2:5" is ignored, while "2:6" moves on again.
    if (snapshot.completed && isSeries() && hasNextEpisode()) {
        const QString key = QStringLiteral("%1:%2").arg(m_playback->season().value_or(0)).arg(m_playback->episode().value_or(0));
        if (m_lastAutoNextKey != key) {
            // Stored before the call, because starting the next episode may emit changed and enter
            // this slot again while the snapshot still says completed.
            m_lastAutoNextKey = key;
            playNextEpisode();
        }
    }
    // Brings the controls up once per error, so later notifications don't undo the user hiding
    // them. The flag falls when the error is gone, which arms it for the next one.
    if (hasError() && !m_errorShown) {
        m_errorShown = true;
        m_controlsVisible = true;
    } else if (!hasError()) {
        m_errorShown = false;
    }
    if (m_disposed)
        return;
    // A snapshot that differs only in its position leaves the list equal and emits nothing.
    // Controller state the page must react to has to be part of viewState.
    const QVariantList state = viewState();
    if (state != m_lastViewState) {
        m_lastViewState = state;
        Q_EMIT changed();
    }
    const QString text = subtitleTextValue();
    if (text != m_lastSubtitleText) {
        m_lastSubtitleText = text;
        Q_EMIT subtitleTextChanged();
    }
}

// Everything the page shows from the controller, but the position.
QVariantList PlayerFacade::viewState() const
{
    const PlaybackSnapshot &s = m_playback->snapshot();
    const std::optional<PlayableItem> current = currentItem();
    // The item is reduced to its key and url, so a new url counts as a change even under the same
    // key. Panels, tooltip and subtitle look are absent because their setters call notify;
    // m_controlsVisible is here because onPlayback itself can set it.
    return {int(m_playback->phase()), hasError(), isStreamLoading(), errorMessage(), canRetry(),
            current ? current->key() + current->url() : QString(), hasNextEpisode(), hasPrevEpisode(),
            playbackSpeed(), subtitleLang(), subtitlesEnabled(), subtitleLanguages(), subtitleDelayMs(),
            s.playing, s.completed, m_controlsVisible, m_playback->versions().size(),
            m_playback->sources().size(), m_playback->customOn()};
}

// Serves state that viewState does not hold, such as an open panel. Storing the fresh list keeps
// the next onPlayback from emitting the same change again.
void PlayerFacade::notify()
{
    if (m_disposed)
        return;
    m_lastViewState = viewState();
    Q_EMIT changed();
    const QString text = subtitleTextValue();
    if (text != m_lastSubtitleText) {
        m_lastSubtitleText = text;
        Q_EMIT subtitleTextChanged();
    }
}

// --- commands ---

void PlayerFacade::playOrPause()
{
    // Dropped while an error stands; retryStream has no such check and is the way on.
    if (hasError())
        return;
    run(m_playback->togglePlay(), "PlaybackController.togglePlay");
    startHideTimer();
}

void PlayerFacade::seekRelativeSeconds(int seconds)
{
    if (hasError())
        return;
    // Widened before the multiplication, as an int would overflow from 2147484 seconds on. A
    // negative value goes back: -10 becomes -10000 ms.
    run(m_playback->seekBy(milliseconds(qint64(seconds) * 1000)), "PlaybackController.seekBy");
    startHideTimer();
}

void PlayerFacade::seekToSeconds(int seconds)
{
    if (hasError())
        return;
    run(m_playback->seekTo(milliseconds(qint64(seconds) * 1000)), "PlaybackController.seekTo");
    startHideTimer();
}

void PlayerFacade::setSpeed(double speed)
{
    run(m_playback->setSpeed(speed), "PlaybackController.setSpeed");
    startHideTimer();
}

void PlayerFacade::changeQuality(const PlayableItem &item)
{
    run(changeQualityAsync(item), "PlayerFacade.changeQuality");
}

// Takes the item by value, since the caller's object may be gone while the coroutine is suspended.
QCoro::Task<> PlayerFacade::changeQualityAsync(PlayableItem item)
{
    const std::optional<StreamSource> &current = m_playback->source();
    for (const StreamSource &source : m_playback->qualities()) {
        // The item is matched to a source by url. One that is not among the present qualities
        // changes nothing, and the source already in use is not selected again.
        if (source.url == item.url()) {
            if (!current || source.url != current->url)
                co_await m_playback->selectQuality(source);
            co_return;
        }
    }
}

void PlayerFacade::changeVariant(const QString &name)
{
    run(changeVariantAsync(name), "PlayerFacade.changeVariant");
}

// Accepts the names that getAvailableVariantsForCurrent hands out; a name that versionNamed does
// not know is ignored.
QCoro::Task<> PlayerFacade::changeVariantAsync(QString name)
{
    const std::optional<VersionType> version = PlaybackController::versionNamed(name);
    if (!version)
        co_return;
    const std::optional<StreamSource> &current = m_playback->source();
    // With no source yet the version is selected as well; only the version already in use is
    // skipped.
    if (!current || current->type != *version)
        co_await m_playback->selectVersion(*version);
}

void PlayerFacade::changeStream(const PlayableItem &item)
{
    run(changeStreamAsync(item), "PlayerFacade.changeStream");
}

// Needs both numbers, loaded options and the episode among them; if one is lacking, the playback
// stays as it is.
QCoro::Task<> PlayerFacade::changeStreamAsync(PlayableItem item)
{
    const std::optional<StreamOptions> &options = m_playback->options();
    if (!item.season() || !item.episode() || !options)
        co_return;
    if (const auto episode = options->episode(*item.season(), *item.episode()))
        co_await m_playback->playEpisode(*item.season(), *episode);
}

// Also called by onPlayback when an episode of a series ends.
void PlayerFacade::playNextEpisode()
{
    run(m_playback->playNext(), "PlaybackController.playNext");
}

void PlayerFacade::playPrevEpisode()
{
    run(m_playback->playPrevious(), "PlaybackController.playPrevious");
}

void PlayerFacade::retryStream()
{
    run(retryStreamAsync(), "PlayerFacade.retryStream");
}

QCoro::Task<> PlayerFacade::retryStreamAsync()
{
    // In the Failed phase the whole start is run again. An engine error can also stand in another
    // phase, and then the controller's retry is enough.
    if (m_playback->phase() == PlaybackPhase::Failed)
        co_await m_playback->start();
    else
        co_await m_playback->retry();
}

void PlayerFacade::setSubtitlesEnabled(bool on)
{
    // Turning on keeps the language the controller has and otherwise takes "fa", the same fallback
    // as subtitleLang.
    if (on)
        run(m_playback->selectSubtitle(m_playback->subtitleLanguage().value_or(QStringLiteral("fa"))),
            "PlaybackController.selectSubtitle");
    else
        run(m_playback->selectSubtitle(std::nullopt), "PlaybackController.selectSubtitle");
    startHideTimer();
}

void PlayerFacade::setSubtitleLang(const QString &language)
{
    run(m_playback->selectSubtitle(language), "PlaybackController.selectSubtitle");
    startHideTimer();
}

// The parameter is named ms because the header's name for it would hide the milliseconds type used
// below.
void PlayerFacade::changeSubtitleDelay(int ms)
{
    const SubtitleStyle &style = m_playback->subtitleStyle();
    // The step is added to the delay in force and may lead below zero: at 300 ms, a step of -500
    // asks for -200 ms.
    run(m_playback->setSubtitleStyle(style.copyWith(style.delay + milliseconds(ms))),
        "PlaybackController.setSubtitleStyle");
    startHideTimer();
}

void PlayerFacade::changeSubtitleSizeRelative(double step)
{
    // From 34, a step of 50 stops at 80 instead of 84. The result is what gets saved, so the
    // stored size keeps to the range too.
    m_subtitleSize = std::clamp(m_subtitleSize + step, 16.0, 80.0);
    savePrefs();
    notify();
}

void PlayerFacade::changeSubtitleMarginRelative(double step)
{
    // From 28, a step of -40 stops at 0.
    m_subtitleMargin = std::clamp(m_subtitleMargin + step, 0.0, 300.0);
    savePrefs();
    notify();
}

void PlayerFacade::setSubtitleColor(const QString &name)
{
    m_subtitleColor = name;
    savePrefs();
    notify();
    startHideTimer();
}

void PlayerFacade::setSubtitleBgMode(const QString &name)
{
    m_subtitleBgMode = name;
    savePrefs();
    notify();
    startHideTimer();
}

// At most one side panel is open: opening either one closes the other.
void PlayerFacade::toggleSettingsPanel()
{
    closeTooltips();
    m_settingsOpen = !m_settingsOpen;
    m_episodesOpen = false;
    openPanelChanged(m_settingsOpen);
}

void PlayerFacade::toggleEpisodesPanel()
{
    closeTooltips();
    m_episodesOpen = !m_episodesOpen;
    m_settingsOpen = false;
    openPanelChanged(m_episodesOpen);
}

// Callers set both panel flags first, since notify publishes them and startHideTimer reads them.
// The controls stay up while a panel is open, and closing it begins a full new wait.
void PlayerFacade::openPanelChanged(bool open)
{
    m_controlsVisible = true;
    notify();
    if (open)
        m_hideTimer->stop();
    else
        startHideTimer();
}

void PlayerFacade::closePanels()
{
    // Cleared before startHideTimer, which would not start while a panel flag is set.
    m_settingsOpen = false;
    m_episodesOpen = false;
    closeTooltips();
    notify();
    startHideTimer();
}

// The name that is already open closes; another name replaces it, so one popup shows at a time.
void PlayerFacade::toggleTooltip(const QString &name)
{
    m_openTooltip = m_openTooltip == name ? kNone : name;
    notify();
    startHideTimer();
}

void PlayerFacade::closeTooltips()
{
    if (m_openTooltip != kNone) {
        m_openTooltip = kNone;
        notify();
    }
}

void PlayerFacade::toggleFitCover()
{
    m_fitCover = !m_fitCover;
    notify();
    startHideTimer();
}

// The timer is restarted even if the controls were already visible, so repeated calls with true
// keep them up.
void PlayerFacade::setControlsVisible(bool visible)
{
    if (m_controlsVisible != visible) {
        m_controlsVisible = visible;
        notify();
    }
    if (visible)
        startHideTimer();
    else
        m_hideTimer->stop();
}

// Each call begins the wait anew, so the controls go 6 s after the last command and not after the
// first.
void PlayerFacade::startHideTimer()
{
    m_hideTimer->stop();
    if (m_settingsOpen || m_episodesOpen || m_disposed)
        return;
    m_hideTimer->start(kHideAfterMs, false, [this] {
        // The state is checked again because an error may have come up during the wait, and then
        // the controls stay.
        if (m_disposed || !m_controlsVisible || hasError())
            return;
        m_controlsVisible = false;
        m_openTooltip = kNone;
        notify();
    });
}

bool PlayerFacade::hideTimerRunning() const
{
    return m_hideTimer->isActive();
}

// --- queries ---

bool PlayerFacade::hasError() const
{
    // An error is either the controller's Failed phase or a current error in another phase. The
    // commands, the hide timer and onPlayback all go by this answer.
    return m_playback->phase() == PlaybackPhase::Failed || m_playback->currentError().has_value();
}

bool PlayerFacade::isStreamLoading() const
{
    switch (m_playback->phase()) {
    case PlaybackPhase::Loading: return true;
    case PlaybackPhase::Ready:
        // The duration is 0 while the engine reports none, so Ready alone does not end the
        // loading. A current error does, leaving the page to show the error instead.
        return m_playback->snapshot().duration == milliseconds(0) && !m_playback->currentError();
    case PlaybackPhase::Failed: break;
    }
    return false;
}

// The most particular text wins: the controller's failure, then a network error, then the general
// text. The general text is given even without an error, so hasError must be asked first.
QString PlayerFacade::errorMessage() const
{
    if (const auto &failure = m_playback->failure())
        return FailureText::of(*failure);
    const std::optional<PlaybackError> error = m_playback->currentError();
    if (error && error->isNetwork())
        return QStringLiteral("ارتباط با سرور پخش قطع شد.\nلطفاً وضعیت اینترنت را بررسی کنید.");
    return playbackFailedText();
}

QString PlayerFacade::playbackFailedText()
{
    return QStringLiteral("پخش این فایل ممکن نشد.\nکیفیت دیگری را امتحان کنید یا دوباره تلاش کنید.");
}

bool PlayerFacade::canRetry() const
{
    const auto &failure = m_playback->failure();
    // Without a failure, as with a mere engine error, a retry is allowed.
    return !(failure && failure->server());
}

std::optional<QString> PlayerFacade::seasonTitle(std::optional<qint64> season) const
{
    const auto &options = m_playback->options();
    if (!season || !options)
        return std::nullopt;
    for (const StreamSeason &s : options->seasons) {
        if (s.number == *season)
            return s.title.isEmpty() ? std::nullopt : std::optional(s.title);
    }
    return std::nullopt;
}

// Season and episode numbers that are left out are taken from what is playing; allItems passes
// them to describe other episodes.
PlayableItem PlayerFacade::item(const StreamSource &source, std::optional<qint64> season,
                                std::optional<qint64> episode, std::optional<QString> episodeTitle) const
{
    PlayableItem::Fields f;
    f.contentId = m_request.contentId;
    f.isSeries = isSeries();
    if (f.isSeries) {
        f.season = season ? season : m_playback->season();
        f.episode = episode ? episode : m_playback->episode();
        f.episodeTitle = episodeTitle ? episodeTitle : m_playback->episodeTitle();
        f.seasonTitle = seasonTitle(f.season);
    }
    f.qualityLabel = source.label.value_or(source.quality);
    f.version = PlaybackController::versionName(source.type);
    f.url = source.url;
    f.subtitleFa = firstSubtitle(source, QStringLiteral("fa"));
    f.subtitleEn = firstSubtitle(source, QStringLiteral("en"));
    return PlayableItem(std::move(f));
}

// Empty until the controller has a source; the page's property then gets a default PlayableItem.
std::optional<PlayableItem> PlayerFacade::currentItem() const
{
    if (!m_playback->source())
        return std::nullopt;
    return item(*m_playback->source());
}

// Gives one item per playable episode, in the order of the seasons, with a stream like the present
// one: the same version if there is one, then the closest quality by height.
QList<PlayableItem> PlayerFacade::allItems() const
{
    QList<PlayableItem> out;
    const auto &options = m_playback->options();
    const auto &current = m_playback->source();
    if (!isSeries() || !current)
        return out;
    for (const StreamSeason &season : options->seasons) {
        for (const StreamEpisode &episode : season.episodes) {
            // Also ensures that closestQuality below is given at least one source.
            if (episode.sources.isEmpty())
                continue;
            QList<StreamSource> candidates;
            for (const StreamSource &source : episode.sources) {
                if (source.type == current->type)
                    candidates.append(source);
            }
            // If the episode lacks the version in use, all its sources compete, so it still gets
            // an item.
            const auto chosen = PlaybackController::closestQuality(
                candidates.isEmpty() ? episode.sources : candidates, current->height());
            out.append(item(*chosen, season.number, episode.number, episode.title));
        }
    }
    return out;
}

QList<PlayableItem> PlayerFacade::availableQualitiesForCurrent() const
{
    QList<PlayableItem> out;
    for (const StreamSource &source : m_playback->qualities())
        out.append(item(source));
    return out;
}

// The same items wrapped for QML, which reads a QVariantList as an array.
QVariantList PlayerFacade::getAvailableQualitiesForCurrent() const
{
    QVariantList out;
    for (const PlayableItem &i : availableQualitiesForCurrent())
        out.append(QVariant::fromValue(i));
    return out;
}

QStringList PlayerFacade::getAvailableVariantsForCurrent() const
{
    QStringList out;
    for (const VersionType version : m_playback->versions())
        out.append(PlaybackController::versionName(version));
    return out;
}

bool PlayerFacade::subtitlesEnabled() const
{
    return m_playback->subtitleLanguage() || m_playback->selectedEmbeddedTrack() || m_playback->customOn();
}

QStringList PlayerFacade::subtitleLanguages() const
{
    QStringList out;
    if (const auto &source = m_playback->source()) {
        for (const StreamSubtitle &subtitle : source->subtitles) {
            if (!out.contains(subtitle.language))
                out.append(subtitle.language);
        }
    }
    // Embedded tracks are offered as "fa" whatever language they carry, and only once.
    if (!m_playback->embeddedTracks().isEmpty() && !out.contains(QStringLiteral("fa")))
        out.append(QStringLiteral("fa"));
    return out;
}

// Season or episode 0 stands for none.
qint64 PlayerFacade::watchedSeconds(int season, int episode) const
{
    if (season == 0 || episode == 0)
        return 0;
    return m_episodeProgress.value({season, episode}, 0);
}

// --- closing ---

void PlayerFacade::dispose()
{
    if (m_disposed)
        return;
    // Set before anything else, so code that runs during the closing already finds the page
    // closed.
    m_disposed = true;
    m_hideTimer->stop();
    const qint64 contentId = m_request.contentId;
    // The controller lives on while it saves, and its changes must no longer reach the page.
    disconnect(m_playback, &PlaybackController::changed, this, &PlayerFacade::onPlayback);
    // The controller outlives the page until its last save is done.
    QPointer<PlaybackController> playback = m_playback;
    // As a child object it would be deleted together with the page, before close is done.
    playback->setParent(nullptr);
    // The values are parameters and not captures: a coroutine copies parameters into its frame,
    // while captures would go with the lambda object at the end of this statement.
    fireAndForget(
        [](QPointer<PlaybackController> playback, qint64 contentId) -> QCoro::Task<> {
            // A failed close is logged and stops here, so the controller is still deleted and the
            // closing still published.
            try {
                if (playback)
                    co_await playback->close();
            } catch (const std::exception &e) {
                qDebug().noquote() << "PlayerFacade: closing the playback failed:" << e.what();
            }
            if (playback)
                playback->deleteLater();
            // Comes last, so that a listener reading the progress again does so after the save
            // attempt.
            PlaybackEvents::notifyClosed(contentId);
        }(playback, contentId),
        QStringLiteral("PlayerFacade.dispose"));
}

} // namespace lv
