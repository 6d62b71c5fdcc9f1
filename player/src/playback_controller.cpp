/*
 * Runs one title's playback from the request to the last save. start() fetches the sources and the
 * resume point, picks an episode and a source, and open() hands that source to an engine made on
 * first need. Engine reports then arrive in onSnapshot(), which filters them into m_snapshot, the
 * state that reading, saving and seeking share. Most steps are coroutines, and the controller may
 * be disposed or deleted while one waits, so they check self and m_disposed before touching
 * members again. A set m_disposed is final: reports are ignored and changed() is no longer
 * emitted.
 */
#include "playback_controller.h"

#include "clock_timer.h"
#include "player_engine.h"

#include "repositories/content_repository.h"
#include "storage/key_value_store.h"
#include "support/clock.h"
#include "support/fire_and_forget.h"
#include "support/ordered_json.h"
#include "support/this_guard.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <exception>

namespace lv {

using std::chrono::milliseconds;

namespace {

const QString kStyleKey = QStringLiteral("player.subtitle_style");
const QString kVersionKey = QStringLiteral("player.version");
const QString kQualityKey = QStringLiteral("player.quality");
const QString kSubtitleKey = QStringLiteral("player.subtitle");
// Stored in place of a language, so that subtitles switched off can be told from a choice never
// made, where nothing is stored.
const QString kOff = QStringLiteral("off");

// Tells whether a subtitle still belongs to a source. loadSubtitle() asks this after its download,
// when another source may be open. URL and language must both match.
bool listsSubtitle(const StreamSource &source, const StreamSubtitle &subtitle)
{
    return std::any_of(source.subtitles.cbegin(), source.subtitles.cend(), [&](const StreamSubtitle &s) {
        return s.url == subtitle.url && s.language == subtitle.language;
    });
}

} // namespace

PlaybackController::PlaybackController(Services services, PlaybackRequest request, bool signedIn, QObject *parent)
    : QObject(parent),
      m_services(std::move(services)),
      m_clock(m_services.clock ? *m_services.clock : Clock::system()),
      m_request(std::move(request)),
      m_signedIn(signedIn)
{
    m_progressTimer = new ClockTimer(m_clock, this);
    m_watchdog = new ClockTimer(m_clock, this);
    if (!m_services.fetchSubtitle) {
        m_ownDownload = std::make_unique<SubtitleDownload>();
        // The lambda borrows the downloader that m_ownDownload owns. Both are members of this
        // controller, so a copy of the function must not be called after the controller is gone.
        SubtitleDownload *download = m_ownDownload.get();
        m_services.fetchSubtitle = [download](QString url) { return download->fetch(std::move(url)); };
    }
}

PlaybackController::~PlaybackController()
{
    // Harmless after close(), because dispose() does its work only once.
    dispose();
}

// --- the choice rules ---

std::optional<StreamSource> PlaybackController::closestQuality(const QList<StreamSource> &candidates, qint64 height)
{
    // Stays empty only for an empty list. The strict comparison keeps the earlier of two equally
    // near sources: for 900, both 720 and 1080 are 180 away and the one listed first wins.
    std::optional<StreamSource> best;
    qint64 bestDistance = 0;
    for (const StreamSource &candidate : candidates) {
        const qint64 distance = std::abs(candidate.height() - height);
        if (!best || distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<StreamSource> PlaybackController::preferredSource(const QList<StreamSource> &sources,
                                                                std::optional<QString> storedVersion,
                                                                std::optional<QString> storedQuality)
{
    // A stored version name that is not recognised counts as no preference, and a stored quality
    // that is not a number gives way to kDefaultHeight.
    const std::optional<VersionType> version = storedVersion ? versionNamed(*storedVersion) : std::nullopt;
    bool ok = false;
    const qint64 stored = storedQuality ? storedQuality->toLongLong(&ok) : 0;
    const qint64 height = ok ? stored : kDefaultHeight;
    QList<StreamSource> candidates;
    if (version) {
        for (const StreamSource &source : sources) {
            if (source.type == *version)
                candidates.append(source);
        }
    }
    // The version is a wish, the height a distance. With "dubbed" and "720" stored and only
    // subtitled sources listed, the subtitled source nearest 720 is taken rather than none.
    return closestQuality(candidates.isEmpty() ? sources : candidates, height);
}

QString PlaybackController::subtitleKey(VersionType version)
{
    // The subtitled version uses the bare key player.subtitle, the others add their name, as in
    // player.subtitle.dubbed. So a language chosen for one version leaves the others alone.
    return version == VersionType::subtitled ? kSubtitleKey : kSubtitleKey + QLatin1Char('.') + versionName(version);
}

QString PlaybackController::customKey(qint64 contentId, std::optional<qint64> season, std::optional<qint64> episode)
{
    // Missing numbers become 0: a film with id 12 gives player.custom_subtitle.12:0:0, and season
    // 1, episode 3 gives player.custom_subtitle.12:1:3.
    return QStringLiteral("player.custom_subtitle.%1:%2:%3").arg(contentId).arg(season.value_or(0)).arg(episode.value_or(0));
}

std::optional<VersionType> PlaybackController::versionNamed(const QString &name)
{
    // Looks names up through versionName(), so reading and writing a preference cannot drift
    // apart. A new version type has to be added to this list, or its stored name will not be
    // recognised.
    for (const VersionType version : {VersionType::dubbed, VersionType::subtitled, VersionType::original}) {
        if (versionName(version) == name)
            return version;
    }
    return std::nullopt;
}

QString PlaybackController::versionName(VersionType version)
{
    switch (version) {
    case VersionType::dubbed: return QStringLiteral("dubbed");
    case VersionType::subtitled: return QStringLiteral("subtitled");
    case VersionType::original: break;
    }
    return QStringLiteral("original");
}

// --- reading ---

std::optional<PlaybackError> PlaybackController::currentError() const
{
    // The engine's own error goes before one set here, such as a stalled start.
    return m_snapshot.error ? m_snapshot.error : m_transientError;
}

QList<StreamSource> PlaybackController::qualities() const
{
    QList<StreamSource> out;
    if (!m_source)
        return out;
    for (const StreamSource &source : m_sources) {
        if (source.type == m_source->type)
            out.append(source);
    }
    // Highest picture first; the stable sort keeps sources of equal height in the order they were
    // listed.
    std::stable_sort(out.begin(), out.end(),
                     [](const StreamSource &a, const StreamSource &b) { return a.height() > b.height(); });
    return out;
}

QList<VersionType> PlaybackController::versions() const
{
    QList<VersionType> out;
    for (const StreamSource &source : m_sources) {
        // The versions come out in order of first appearance, each once.
        if (!out.contains(source.type))
            out.append(source.type);
    }
    return out;
}

std::optional<QString> PlaybackController::subtitleText() const
{
    // An embedded track is decoded by the engine, which delivers the current text inside each
    // snapshot. The other two kinds are parsed files, searched here by time.
    if (m_selectedEmbeddedTrack)
        return m_snapshot.subtitle;
    const std::optional<SubtitleTrack> &track = m_customOn ? m_customTrack : m_subtitleTrack;
    if (!track)
        return std::nullopt;
    // A positive delay shows lines later: with 2 s of delay, position 10 s shows the line timed
    // for 8 s.
    return track->textAt(m_snapshot.position - m_style.delay);
}

namespace {

// An episode listed without sources is not offered: stepping to it could only fail.
std::optional<EpisodeInSeason> playable(std::optional<EpisodeInSeason> neighbour)
{
    if (neighbour && neighbour->episode.sources.isEmpty())
        return std::nullopt;
    return neighbour;
}

} // namespace

std::optional<EpisodeInSeason> PlaybackController::next() const
{
    if (!isSeries() || !m_season || !m_episode)
        return std::nullopt;
    return playable(m_options->next(*m_season, *m_episode));
}

std::optional<EpisodeInSeason> PlaybackController::previous() const
{
    if (!isSeries() || !m_season || !m_episode)
        return std::nullopt;
    return playable(m_options->previous(*m_season, *m_episode));
}

// --- start ---

QCoro::Task<> PlaybackController::start()
{
    // Becomes null when the controller is deleted during a wait, which the handler below must know
    // before it touches a member.
    const auto self = guardThis(this);
    // Also receives the EngineFailure that open() throws again, so a source refused at the start
    // ends in the Failed phase.
    try {
        co_await startSequence();
    } catch (const std::exception &e) {
        qDebug().noquote() << QStringLiteral("PlaybackController.start failed: ") + QString::fromUtf8(e.what())
                + QLatin1Char('\n');
        if (self && !m_disposed) {
            m_phase = PlaybackPhase::Failed;
            notify();
        }
    }
}

QCoro::Task<> PlaybackController::startSequence()
{
    const auto self = guardThis(this);
    if (const auto stored = co_await readPreference(kStyleKey); self && stored)
        m_style = SubtitleStyle::fromJson(*stored);
    if (!self || m_disposed)
        co_return;

    const ApiResult<StreamOptions> streams = co_await m_services.repository->streams(m_request.contentId);
    if (!self || m_disposed)
        co_return;
    if (const ApiFailure *failure = streams.failure()) {
        // Kept apart from the phase so the cause can be shown; the next successful pass through
        // open() clears it.
        m_failure = *failure;
        m_phase = PlaybackPhase::Failed;
        notify();
        co_return;
    }
    m_options = streams.success()->data;

    std::optional<qint64> targetSeason = m_request.season;
    std::optional<qint64> targetEpisode = m_request.episode;
    milliseconds startAt{0};
    // Resume points exist only for signed-in users. If this request returns a failure, playback
    // still starts, at the requested episode and from 0.
    if (m_signedIn) {
        const ApiResult<TitleState> state = co_await m_services.repository->titleState(m_request.contentId);
        if (!self || m_disposed)
            co_return;
        const bool film = m_options->type != ContentType::series;
        if (const auto *ok = state.success(); ok && ok->data.resume && !ok->data.resume->completed) {
            const EpisodeProgress &r = *ok->data.resume;
            const bool sameEpisode = r.season == targetSeason && r.episode == targetEpisode;
            // The saved point is used for a film, when no season was asked for, or when it belongs
            // to the very episode asked for. A request for season 2, episode 5 with progress saved
            // in season 1, episode 3 starts from 0.
            if (film || !m_request.season || sameEpisode) {
                if (!targetSeason)
                    targetSeason = r.season;
                if (!targetEpisode)
                    targetEpisode = r.episode;
                // A suggestion of the next episode supplies the numbers but no position. A
                // position below the minimum is ignored too; one that counts is turned from
                // seconds into milliseconds, 95 into 95000.
                if (!r.isNextEpisode && r.positionSeconds >= kResumeMinimumSeconds)
                    startAt = milliseconds(r.positionSeconds * 1000);
            }
        }
    }
    if (!self || m_disposed)
        co_return;

    if (m_options->type != ContentType::series) {
        if (m_options->sources.isEmpty()) {
            m_phase = PlaybackPhase::Failed;
            notify();
            co_return;
        }
        m_sources = m_options->sources;
        co_await openPreferred(startAt);
        co_return;
    }

    // Seasons without episodes are skipped. The result is both the fallback and the proof that the
    // series has an episode at all.
    std::optional<EpisodeInSeason> first;
    for (const StreamSeason &season : m_options->seasons) {
        if (!season.episodes.isEmpty()) {
            first = EpisodeInSeason{season.episodes.first(), season.number};
            break;
        }
    }
    if (!first) {
        m_phase = PlaybackPhase::Failed;
        notify();
        co_return;
    }
    if (targetSeason && targetEpisode) {
        if (const auto found = m_options->episode(*targetSeason, *targetEpisode)) {
            co_await playEpisodeAt(*targetSeason, *found, startAt);
            co_return;
        }
    }
    // The episode asked for is not listed: the first one plays from its beginning,
    // never at a point that belongs to another episode.
    co_await playEpisodeAt(first->seasonNumber, first->episode, milliseconds(0));
}

// Moves the controller to an episode before its source is opened. For a quick second change,
// suppose the engine was left at 20:00 and has reported nothing since: m_snapshot is blank, and
// the larger of 20:00 and 0 keeps the true point.
QCoro::Task<> PlaybackController::playEpisodeAt(qint64 seasonNumber, StreamEpisode episode, milliseconds start)
{
    const bool switching = m_season != seasonNumber || m_episode != episode.number;
    if (switching && m_engine) {
        // The last state is the previous episode's: it must not be saved as this
        // one's, also when this one cannot be opened and the engine holds the
        // previous one until a later open. A change before anything of the
        // last one was reported keeps the point where the engine's media was left.
        m_leftAt = m_staleEnd ? std::max(m_leftAt, m_snapshot.position) : m_snapshot.position;
        m_snapshot = PlaybackSnapshot();
        // The two flags end at different times: this one when the engine has opened the new source
        // or refused it, m_staleEnd when onSnapshot() accepts the first report of the new episode.
        m_switchingEpisode = true;
        m_staleEnd = true;
    }
    m_season = seasonNumber;
    m_episode = episode.number;
    m_episodeTitle = episode.title;
    m_sources = episode.sources;
    if (m_sources.isEmpty()) {
        // Nothing of this episode plays: no tick, no stall to report, and the
        // episode left neither goes on playing nor is heard behind the error.
        m_progressTimer->stop();
        m_watchdog->stop();
        // If an engine was already there, m_switchingEpisode stays set on this path, so
        // saveProgress() and retry() do nothing while the engine still holds the episode that was
        // left.
        m_phase = PlaybackPhase::Failed;
        notify();
        if (const QPointer<PlayerEngine> engine = m_engine)
            co_await engine->pause();
        co_return;
    }
    co_await openPreferred(start);
}

QCoro::Task<> PlaybackController::openPreferred(milliseconds start)
{
    const auto self = guardThis(this);
    const std::optional<QString> version = co_await readPreference(kVersionKey);
    if (!self)
        co_return;
    const std::optional<QString> quality = co_await readPreference(kQualityKey);
    if (!self || m_disposed)
        co_return;
    // Empty only when m_sources is empty, which both callers rule out beforehand.
    const std::optional<StreamSource> source = preferredSource(m_sources, version, quality);
    if (source)
        co_await open(*source, start);
}

namespace {

// Disposes of an engine that has no controller and deletes it afterwards, also when the disposal
// throws. It is a free function because it must run without a controller.
QCoro::Task<> disposeAndFree(PlayerEngine *engine)
{
    // The engine could be deleted by other hands during the wait; the pointer then reads null and
    // is left alone.
    const QPointer<PlayerEngine> guard(engine);
    try {
        co_await engine->dispose();
    } catch (const std::exception &e) {
        qDebug().noquote() << "PlayerEngine.dispose failed:" << e.what();
    }
    if (guard)
        guard->deleteLater();
}

} // namespace

// Opens a source at a position, for a start as well as for a change of quality, version or
// episode. The engine is made on the first call and reused, so later calls only replace its media.
// Speed, progress timer and subtitles follow in that order once the engine has accepted the
// source.
QCoro::Task<> PlaybackController::open(StreamSource source, milliseconds start)
{
    const auto self = guardThis(this);
    if (!m_engine) {
        PlayerEngine *engine = co_await m_services.engineFactory();
        if (!self) {
            // Nobody owns an engine that arrives after its controller went.
            if (engine)
                fireAndForget(disposeAndFree(engine), QStringLiteral("PlayerEngine.dispose"));
            co_return;
        }
        m_engine = engine;
        // As a child the engine is deleted with the controller at the latest.
        if (engine)
            engine->setParent(this);
    }
    // dispose() may have run while the engine was being made, when there was none to dispose of
    // yet; it is done here instead.
    if (m_disposed) {
        disposeEngine();
        co_return;
    }
    if (!m_engine) {
        // No engine could be made (a host that refuses): shown as a failure
        // with retry, which runs the start again and asks for an engine anew.
        m_switchingEpisode = false;
        m_phase = PlaybackPhase::Failed;
        notify();
        co_return;
    }
    // The engine outlasts each source, so a second connection would deliver every snapshot twice.
    if (!m_subscribed) {
        connect(m_engine.data(), &PlayerEngine::snapshots, this, &PlaybackController::onSnapshot);
        m_subscribed = true;
    }

    // Set before the engine is asked, so listeners see the new choice at once and retry() has this
    // source to open. The embedded tracks belonged to the old media.
    m_source = source;
    m_embeddedTracks.clear();
    m_selectedEmbeddedTrack.reset();
    m_phase = PlaybackPhase::Ready;
    m_failure.reset();
    notify();

    m_transientError.reset();
    // Runs once, not repeatedly. The first report that shows playing or a position above 0 stops
    // it.
    m_watchdog->start(kStartWatchdogMs, false, [this] { onWatchdog(); });

    std::optional<QString> caption;
    if (isSeries() && m_season && m_episode)
        caption = QStringLiteral("S%1 E%2").arg(*m_season).arg(*m_episode);
    // Noted before the wait, because the engine may report from the new point before open()
    // resumes.
    m_sentTo = start;
    try {
        co_await m_engine->open(source.url, start, caption, m_request.title);
    } catch (const EngineFailure &failure) {
        // Refused outright: shown at once, not after the start watchdog, and a
        // retry opens this source again (it is the open one now).
        if (self && !m_disposed) {
            m_watchdog->stop();
            m_switchingEpisode = false;
            m_transientError = failure.error();
            notify();
        }
        // Passed on so that the caller learns of it, and so that the steps below are skipped: no
        // progress timer or subtitles for a source that did not open.
        throw;
    }
    if (!self || m_disposed)
        co_return;
    // From here on snapshots are let through to the m_staleEnd test and progress may be saved
    // again.
    m_switchingEpisode = false;
    // The chosen speed is sent again after each open; 1.0 is taken as the engine's own starting
    // speed.
    if (m_speed != 1.0 && m_engine) {
        // A host that opened the source but refuses the speed plays at its
        // own: the rest of the open (progress, subtitles) still comes.
        try {
            co_await m_engine->setSpeed(m_speed);
        } catch (const EngineFailure &failure) {
            qDebug().noquote() << failure.what();
        }
    }
    if (!self || m_disposed)
        co_return;

    // Repeats until stopped or started again by the next open. While paused the position stands
    // still, so a tick saves nothing; togglePlay() saves at the pause itself.
    m_progressTimer->start(kProgressIntervalMs, true, [this] {
        if (m_snapshot.playing)
            fireAndForget(saveProgress(), QStringLiteral("PlaybackController.saveProgress"));
    });

    // The stored language is read only when the version changes. A mere change of quality keeps
    // what is selected now.
    if (m_subtitleVersion != source.type) {
        m_subtitleVersion = source.type;
        const std::optional<QString> stored = co_await readPreference(subtitleKey(source.type));
        if (!self || m_disposed)
            co_return;
        // Three cases: "off" gives no subtitle, another stored value is the language, and nothing
        // stored gives fa for the subtitled version and none for the others.
        if (stored)
            m_subtitleLanguage = *stored == kOff ? std::nullopt : stored;
        else if (source.type == VersionType::subtitled)
            m_subtitleLanguage = QStringLiteral("fa");
        else
            m_subtitleLanguage.reset();
    }
    co_await loadSubtitle();
    if (!self || m_disposed)
        co_return;
    // Comes after loadSubtitle() because a custom file that was left on replaces the track just
    // loaded.
    co_await restoreCustom();
    if (!self || m_disposed)
        co_return;
    notify();
}

// --- engine state ---

void PlaybackController::onSnapshot(const PlaybackSnapshot &snapshot)
{
    if (m_disposed)
        return;
    // Until the new episode is opened, and until the engine reports a point
    // before where the previous one was left, what it says is about the episode
    // that was left (its end, or its last point once unpaused there): it must
    // neither be saved as the new one's nor end the new one. The new one's
    // first second always passes; so does a report from where the engine was
    // sent, when that lies past the left point (a resume point, a seek).
    if (m_switchingEpisode)
        return;
    if (m_staleEnd) {
        // Suppose the last episode was left at 1200 s. A report at 0.5 s passes, one at 1200 s is
        // dropped, and after an open at 1500 s one at 1500 s passes. Left at 0.3 s, the limit is
        // raised to 1 s, so the new episode's first reports are not mistaken for old ones.
        const milliseconds left = std::max(m_leftAt, milliseconds(1000));
        const bool fromTheSentPoint = m_sentTo >= left && snapshot.position >= m_sentTo;
        if (snapshot.completed || (snapshot.position >= left && !fromTheSentPoint))
            return;
        m_staleEnd = false;
    }
    // Any sign of movement settles the start: the watchdog has nothing left to report and an
    // earlier stall message goes away.
    if (snapshot.playing || snapshot.position > milliseconds(0)) {
        m_watchdog->stop();
        m_transientError.reset();
    }
    const bool wasCompleted = m_snapshot.completed;
    m_snapshot = snapshot;
    // Only the step from not completed to completed saves, so repeated end reports save once.
    // m_snapshot is replaced first because saveProgress() reads it.
    if (snapshot.completed && !wasCompleted)
        fireAndForget(saveProgress(), QStringLiteral("PlaybackController.saveProgress"));
    notify();
}

void PlaybackController::onWatchdog()
{
    if (m_disposed)
        return;
    // An error from the engine says more than a stall, so it is not covered by one.
    if (m_snapshot.position == milliseconds(0) && !m_snapshot.playing && !m_snapshot.error) {
        m_transientError = PlaybackError(QStringLiteral("STALLED_START"));
        notify();
    }
}

// Sends the position in m_snapshot for the current title and episode. Callers that change the
// episode must call it before m_season and m_episode change.
QCoro::Task<> PlaybackController::saveProgress()
{
    if (!m_signedIn || m_switchingEpisode)
        co_return;
    const qint64 duration = m_snapshot.duration.count() / 1000;
    // Whole seconds: 900 ms counts as 0 and is not saved. This also stops a save from the blank
    // snapshot set at an episode change.
    if (duration < 1)
        co_return;
    const qint64 position = m_snapshot.position.count() / 1000;
    std::optional<qint64> season, episode;
    if (isSeries()) {
        season = m_season;
        episode = m_episode;
    }
    ContentRepository *repository = m_services.repository;
    // The answer is not looked at.
    co_await repository->saveProgress(m_request.contentId, position, duration, season, episode);
}

// --- transport ---

QCoro::Task<> PlaybackController::seekTo(milliseconds position)
{
    // Kept between 0 and the duration: -5 s becomes 0, and 70 s in a 60 s film becomes 60 s. While
    // the duration is unknown (0) there is no upper limit.
    milliseconds target = std::max(position, milliseconds(0));
    if (m_snapshot.duration > milliseconds(0) && target > m_snapshot.duration)
        target = m_snapshot.duration;
    PlaybackSnapshot moved = m_snapshot;
    moved.position = target;
    moved.completed = false;
    moved.error.reset();
    moved.subtitle.reset();
    // The target is shown before the engine gets there. Steps therefore add up: from 10:00, two
    // quick seekBy() calls of 10 s aim at 10:20, not twice at 10:10.
    m_snapshot = moved;
    // Lets onSnapshot() accept a report from this point while it is still filtering those of the
    // previous episode.
    m_sentTo = target;
    notify();
    if (m_engine)
        co_await m_engine->seekTo(target);
}

QCoro::Task<> PlaybackController::seekBy(milliseconds offset)
{
    co_await seekTo(m_snapshot.position + offset);
}

QCoro::Task<> PlaybackController::togglePlay()
{
    const auto self = guardThis(this);
    if (!m_engine)
        co_return;
    QPointer<PlayerEngine> engine = m_engine;
    if (m_snapshot.playing) {
        // The pause comes first, then the save, which is not waited for so that the network does
        // not hold up the button.
        co_await engine->pause();
        if (self && !m_disposed)
            fireAndForget(saveProgress(), QStringLiteral("PlaybackController.saveProgress"));
        co_return;
    }
    // At the end of the media playing starts over, so the engine is sent back to 0 before it is
    // told to play.
    if (m_snapshot.completed) {
        co_await engine->seekTo(milliseconds(0));
        if (!self || !engine)
            co_return;
    }
    co_await engine->play();
}

QCoro::Task<> PlaybackController::setSpeed(double rate)
{
    // Remembered even without an engine; open() applies it once there is one.
    m_speed = rate;
    notify();
    if (m_engine)
        co_await m_engine->setSpeed(rate);
}

// --- versions and qualities ---

QCoro::Task<> PlaybackController::selectQuality(StreamSource source)
{
    const auto self = guardThis(this);
    // The height is stored, not the label, because preferredSource() looks for the nearest height
    // in other titles.
    co_await writePreference(kQualityKey, QString::number(source.height()));
    if (!self || m_disposed)
        co_return;
    // The position is read after the write has ended, so playback goes on from where it is now and
    // not from where it was at the click.
    co_await open(source, m_snapshot.position);
}

QCoro::Task<> PlaybackController::selectVersion(VersionType version)
{
    QList<StreamSource> candidates;
    for (const StreamSource &source : m_sources) {
        if (source.type == version)
            candidates.append(source);
    }
    // A version that this title or episode does not have changes nothing, and the stored
    // preference stays.
    if (candidates.isEmpty())
        co_return;
    const auto self = guardThis(this);
    co_await writePreference(kVersionKey, versionName(version));
    if (!self || m_disposed)
        co_return;
    // Keeps the picture height as near as possible to the present one. Without an open source the
    // height 0 leads to the smallest. The candidates are not empty, so the result can be
    // dereferenced below.
    const std::optional<StreamSource> chosen = closestQuality(candidates, m_source ? m_source->height() : 0);
    co_await open(*chosen, m_snapshot.position);
}

QCoro::Task<> PlaybackController::retry()
{
    // While an episode change is under way (or failed), the open source is the
    // left episode's: reopened, it would play and be saved as the new one.
    if (m_source && !m_switchingEpisode)
        co_await open(*m_source, m_snapshot.position);
}

// --- subtitles ---

QCoro::Task<> PlaybackController::loadSubtitle()
{
    m_subtitleTrack.reset();
    // Counted up before the early returns, so switching subtitles off also outdates a running
    // download. If load 4 is fetching one language when another is chosen as load 5, the late
    // answer finds 4 against 5 and is dropped.
    const quint64 load = ++m_subtitleLoad;
    if (!m_source || !m_subtitleLanguage)
        co_return;
    std::optional<StreamSubtitle> chosen;
    // The first subtitle listed in the wanted language wins; if there is none, the track stays
    // empty.
    for (const StreamSubtitle &subtitle : m_source->subtitles) {
        if (subtitle.language == *m_subtitleLanguage) {
            chosen = subtitle;
            break;
        }
    }
    if (!chosen)
        co_return;
    const auto self = guardThis(this);
    std::optional<QByteArray> bytes;
    try {
        // Only web URLs: a path from the service is never read as a local file.
        if (SubtitleDownload::isWebUrl(chosen->url))
            bytes = co_await m_services.fetchSubtitle(chosen->url);
        else
            qDebug().noquote() << "subtitle: refused a URL that is not http(s)";
    } catch (const std::exception &) {
        // A failed download means no subtitle, never a failed playback.
        bytes.reset();
    }
    if (!self || m_disposed || !bytes)
        co_return;
    // A later choice (another language, off, the user's file) has overtaken this one.
    if (load != m_subtitleLoad)
        co_return;
    // The source may have changed during the download.
    if (!m_source || !listsSubtitle(*m_source, *chosen))
        co_return;
    m_subtitleTrack = SubtitleTrack::parse(*bytes);
}

QCoro::Task<> PlaybackController::clearEmbeddedTrack()
{
    if (!m_selectedEmbeddedTrack)
        co_return;
    // Cleared before the engine is asked, so subtitleText() stops showing the embedded text at
    // once.
    m_selectedEmbeddedTrack.reset();
    if (m_engine)
        co_await m_engine->selectTextTrack(std::nullopt);
}

QCoro::Task<> PlaybackController::selectSubtitle(std::optional<QString> language)
{
    const auto self = guardThis(this);
    m_subtitleLanguage = language;
    // The three kinds of subtitle exclude each other: the custom file and the embedded track are
    // put away before the listed one is loaded.
    co_await customOff();
    if (!self || m_disposed)
        co_return;
    co_await clearEmbeddedTrack();
    if (!self || m_disposed)
        co_return;
    const VersionType version = m_source ? m_source->type : VersionType::subtitled;
    // Stored under the version now open, with "off" for no language, the same form open() reads
    // back.
    co_await writePreference(subtitleKey(version), language.value_or(kOff));
    if (!self || m_disposed)
        co_return;
    co_await loadSubtitle();
    if (!self || m_disposed)
        co_return;
    notify();
}

// Brings back the subtitle file the user once chose for this film or episode. Its record is a JSON
// object with path, name and on.
QCoro::Task<> PlaybackController::restoreCustom()
{
    const QString key = customKey(m_request.contentId, m_season, m_episode);
    // The same film or episode again, for instance in another quality: the file is already in
    // memory, and reading the record anew could undo a choice made since.
    if (m_customKey == key)
        co_return;
    m_customKey = key;
    // Emptied before the wait, so the last episode's file is not shown over the new one meanwhile.
    m_customOn = false;
    m_customName.reset();
    m_customTrack.reset();
    m_customPath.reset();
    const auto self = guardThis(this);
    const std::optional<QString> record = co_await readPreference(key);
    if (!self || m_disposed || !record)
        co_return;

    const QJsonDocument document = QJsonDocument::fromJson(record->toUtf8());
    const QJsonObject object = document.object();
    const QJsonValue path = object.value(QStringLiteral("path"));
    bool usable = document.isObject() && path.isString();
    // The file has been moved or deleted: the record is removed, so the next opening does not look
    // for it again.
    if (usable && !QFileInfo(path.toString()).isFile()) {
        co_await m_services.preferences->remove(key);
        co_return;
    }
    QByteArray bytes;
    if (usable) {
        // The user picked this file: the one local path the player reads.
        QFile file(path.toString());
        usable = file.open(QIODevice::ReadOnly);
        if (usable)
            bytes = file.readAll();
        // A read that broke off counts as unusable, rather than showing the first part of the
        // file.
        usable = usable && file.error() == QFileDevice::NoError;
    }
    if (!usable) {
        co_await m_services.preferences->remove(key);
        co_return;
    }
    if (!self || m_disposed)
        co_return;
    m_customTrack = SubtitleTrack::parse(bytes);
    m_customPath = path.toString();
    const QJsonValue name = object.value(QStringLiteral("name"));
    m_customName = name.isString() ? name.toString() : QStringLiteral("زیرنویس من");
    // A file that was switched off stays loaded and can be selected later without being read
    // again.
    if (object.value(QStringLiteral("on")).toBool(false))
        co_await selectCustomSubtitle();
}

QCoro::Task<> PlaybackController::selectCustomSubtitle()
{
    if (!m_customTrack)
        co_return;
    const auto self = guardThis(this);
    m_subtitleLanguage.reset();
    m_subtitleTrack.reset();
    // Makes a subtitle download still on its way come too late; otherwise it would put a second
    // track beside the custom one.
    ++m_subtitleLoad;
    co_await clearEmbeddedTrack();
    if (!self || m_disposed)
        co_return;
    m_customOn = true;
    notify();
    co_await saveCustom();
}

QCoro::Task<> PlaybackController::saveCustom()
{
    // Without a path there is nothing that restoreCustom() could read back.
    if (!m_customPath)
        co_return;
    const OrderedJsonObject record{{QStringLiteral("path"), *m_customPath},
                                   {QStringLiteral("name"), m_customName.value_or(QString())},
                                   {QStringLiteral("on"), m_customOn}};
    co_await writePreference(customKey(m_request.contentId, m_season, m_episode),
                             QString::fromUtf8(OrderedJson(record).toJson()));
}

QCoro::Task<> PlaybackController::customOff()
{
    if (!m_customOn)
        co_return;
    // Changed before the save because saveCustom() writes the flag as it stands. The file and its
    // name stay in the record.
    m_customOn = false;
    co_await saveCustom();
}

QCoro::Task<> PlaybackController::setSubtitleStyle(SubtitleStyle style)
{
    // Takes effect at once, whether or not storing it succeeds.
    m_style = style;
    notify();
    co_await writePreference(kStyleKey, style.toJson());
}

// --- episodes ---

QCoro::Task<> PlaybackController::playEpisode(qint64 seasonNumber, StreamEpisode episode)
{
    const auto self = guardThis(this);
    // Saved first, while the season, the episode and the snapshot still belong to the episode
    // being left.
    co_await saveProgress();
    if (!self || m_disposed)
        co_return;
    co_await playEpisodeAt(seasonNumber, std::move(episode), milliseconds(0));
}

QCoro::Task<> PlaybackController::playNext()
{
    // At the last episode, or before one without sources, there is no target and nothing happens.
    if (const auto target = next())
        co_await playEpisode(target->seasonNumber, target->episode);
}

QCoro::Task<> PlaybackController::playPrevious()
{
    if (const auto target = previous())
        co_await playEpisode(target->seasonNumber, target->episode);
}

// --- closing ---

QCoro::Task<> PlaybackController::close()
{
    const auto self = guardThis(this);
    // Silent and still at once: nothing is seen or heard moving while the
    // last save waits on the network. The tick would only save it again.
    m_progressTimer->stop();
    // The engine is held in a local pointer and paused only while it can still be used. A pause
    // that fails must not prevent the save.
    if (const QPointer<PlayerEngine> engine = m_engine; engine && !m_disposed) {
        try {
            co_await engine->pause();
        } catch (const std::exception &e) {
            qDebug().noquote() << "PlaybackController.close: the pause failed:" << e.what();
        }
        if (!self)
            co_return;
    }
    try {
        co_await saveProgress();
    } catch (const std::exception &e) {
        qDebug().noquote() << "PlaybackController.close: the last save failed:" << e.what();
    }
    // Reached also after a failed save. The controller may be deleted during the wait, and its
    // destructor has then disposed of everything.
    if (self)
        dispose();
}

void PlaybackController::dispose()
{
    if (m_disposed)
        return;
    // Set before the rest, so that coroutines resuming later and calls made from here find the
    // controller closed.
    m_disposed = true;
    m_progressTimer->stop();
    m_watchdog->stop();
    if (m_engine && m_subscribed)
        disconnect(m_engine.data(), &PlayerEngine::snapshots, this, &PlaybackController::onSnapshot);
    m_subscribed = false;
    disposeEngine();
}

void PlaybackController::disposeEngine()
{
    if (!m_engine)
        return;
    // Not waited for, since the destructor comes this way too and cannot wait.
    fireAndForget(m_engine->dispose(), QStringLiteral("PlayerEngine.dispose"));
}

void PlaybackController::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

// --- preferences ---

QCoro::Task<std::optional<QString>> PlaybackController::readPreference(QString key)
{
    const StoreRead read = co_await m_services.preferences->read(std::move(key));
    // A failed read looks the same as a value never stored, so the caller falls back to its
    // default.
    co_return read.ok ? read.value : std::nullopt;
}

QCoro::Task<> PlaybackController::writePreference(QString key, QString value)
{
    // The key is passed without a move because the message below still needs it. A failed write is
    // only logged, and the setting holds for this session.
    const StoreStatus status = co_await m_services.preferences->write(key, std::move(value));
    if (!status.ok)
        qDebug().noquote() << "player: storing" << key << "failed:" << status.error;
}

} // namespace lv
