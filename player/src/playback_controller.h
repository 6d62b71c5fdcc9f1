#pragma once

#include "playback_request.h"
#include "player_engine.h"
#include "playback_snapshot.h"
#include "subtitle_download.h"
#include "subtitle_style.h"
#include "subtitle_track.h"

#include "api/api_failure.h"
#include "models/playback_models.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace lv {

class Clock;
class ClockTimer;
class ContentRepository;
class KeyValueStore;

class PlaybackPhaseEnum
{
    Q_GADGET
public:
    enum class Phase { Loading, Ready, Failed };
    Q_ENUM(Phase)
};
using PlaybackPhase = PlaybackPhaseEnum::Phase;

// Makes the engine on the first open. The controller takes what it answers as
// its child and disposes it once.
using EngineFactory = std::function<QCoro::Task<PlayerEngine *>()>;

// The playback state machine of one player page: picks the version, quality
// and start position, opens the source on an engine, follows its snapshots,
// saves progress, loads sidecar and user-picked subtitles, switches quality,
// version, subtitle language and episode. `changed` is its one notification;
// none follows dispose().
class PlaybackController : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kResumeMinimumSeconds = 15;
    static constexpr qint64 kStartWatchdogMs = 25000;
    static constexpr qint64 kProgressIntervalMs = 20000;
    static constexpr qint64 kDefaultHeight = 720;

    struct Services
    {
        EngineFactory engineFactory;
        KeyValueStore *preferences = nullptr; // the core store: the "player." keys
        ContentRepository *repository = nullptr;
        Clock *clock = nullptr;        // none: the system clock
        SubtitleFetcher fetchSubtitle; // none: a SubtitleDownload of its own
    };

    PlaybackController(Services services, PlaybackRequest request, bool signedIn, QObject *parent = nullptr);
    ~PlaybackController() override;

    // Never throws; may run again after a failure.
    [[nodiscard]] QCoro::Task<> start();
    [[nodiscard]] QCoro::Task<> retry();
    [[nodiscard]] QCoro::Task<> selectQuality(StreamSource source);
    [[nodiscard]] QCoro::Task<> selectVersion(VersionType version);
    [[nodiscard]] QCoro::Task<> selectSubtitle(std::optional<QString> language);
    [[nodiscard]] QCoro::Task<> selectCustomSubtitle();
    [[nodiscard]] QCoro::Task<> setSubtitleStyle(SubtitleStyle style);
    [[nodiscard]] QCoro::Task<> setSpeed(double rate);
    [[nodiscard]] QCoro::Task<> seekTo(std::chrono::milliseconds position);
    [[nodiscard]] QCoro::Task<> seekBy(std::chrono::milliseconds offset);
    [[nodiscard]] QCoro::Task<> togglePlay();
    [[nodiscard]] QCoro::Task<> playEpisode(qint64 seasonNumber, StreamEpisode episode);
    [[nodiscard]] QCoro::Task<> playNext();
    [[nodiscard]] QCoro::Task<> playPrevious();
    [[nodiscard]] QCoro::Task<> saveProgress();
    // The last save, then dispose().
    [[nodiscard]] QCoro::Task<> close();
    void dispose();

    const PlaybackRequest &request() const { return m_request; }
    bool isSignedIn() const { return m_signedIn; }
    bool isDisposed() const { return m_disposed; }
    PlaybackPhase phase() const { return m_phase; }
    const std::optional<ApiFailure> &failure() const { return m_failure; }
    const std::optional<StreamOptions> &options() const { return m_options; }
    bool isSeries() const { return m_options && m_options->type == ContentType::series; }
    const PlaybackSnapshot &snapshot() const { return m_snapshot; }
    std::optional<qint64> season() const { return m_season; }
    std::optional<qint64> episode() const { return m_episode; }
    std::optional<QString> episodeTitle() const { return m_episodeTitle; }
    const QList<StreamSource> &sources() const { return m_sources; }
    const std::optional<StreamSource> &source() const { return m_source; }
    double speed() const { return m_speed; }
    std::optional<QString> subtitleLanguage() const { return m_subtitleLanguage; }
    bool hasSubtitleTrack() const { return m_subtitleTrack.has_value(); }
    const QStringList &embeddedTracks() const { return m_embeddedTracks; }
    std::optional<QString> selectedEmbeddedTrack() const { return m_selectedEmbeddedTrack; }
    bool customOn() const { return m_customOn; }
    std::optional<QString> customName() const { return m_customName; }
    const SubtitleStyle &subtitleStyle() const { return m_style; }
    const std::optional<PlaybackError> &transientError() const { return m_transientError; }
    // The snapshot's error, else the transient one.
    std::optional<PlaybackError> currentError() const;
    PlayerEngine *engine() const { return m_engine; }

    QList<StreamSource> qualities() const;
    QList<VersionType> versions() const;
    std::optional<QString> subtitleText() const;
    // The neighbouring episode, when it has sources.
    std::optional<EpisodeInSeason> next() const;
    std::optional<EpisodeInSeason> previous() const;

    // The choice rules, as pure functions.
    // A later candidate wins only when strictly nearer; ties keep the first.
    static std::optional<StreamSource> closestQuality(const QList<StreamSource> &candidates, qint64 height);
    static std::optional<StreamSource> preferredSource(const QList<StreamSource> &sources,
                                                       std::optional<QString> storedVersion,
                                                       std::optional<QString> storedQuality);
    static QString subtitleKey(VersionType version);
    static QString customKey(qint64 contentId, std::optional<qint64> season, std::optional<qint64> episode);
    static std::optional<VersionType> versionNamed(const QString &name);
    static QString versionName(VersionType version);

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] QCoro::Task<> startSequence();
    [[nodiscard]] QCoro::Task<> playEpisodeAt(qint64 seasonNumber, StreamEpisode episode, std::chrono::milliseconds start);
    [[nodiscard]] QCoro::Task<> openPreferred(std::chrono::milliseconds start);
    [[nodiscard]] QCoro::Task<> open(StreamSource source, std::chrono::milliseconds start);
    [[nodiscard]] QCoro::Task<> loadSubtitle();
    [[nodiscard]] QCoro::Task<> restoreCustom();
    [[nodiscard]] QCoro::Task<> saveCustom();
    [[nodiscard]] QCoro::Task<> customOff();
    [[nodiscard]] QCoro::Task<> clearEmbeddedTrack();
    [[nodiscard]] QCoro::Task<std::optional<QString>> readPreference(QString key);
    [[nodiscard]] QCoro::Task<> writePreference(QString key, QString value);
    void onSnapshot(const PlaybackSnapshot &snapshot);
    void onWatchdog();
    void notify();
    void disposeEngine();

    Services m_services;
    Clock &m_clock;
    PlaybackRequest m_request;
    bool m_signedIn = false;

    std::optional<VersionType> m_subtitleVersion;
    QPointer<PlayerEngine> m_engine;
    bool m_subscribed = false;
    ClockTimer *m_progressTimer = nullptr;
    ClockTimer *m_watchdog = nullptr;
    bool m_disposed = false;
    bool m_switchingEpisode = false; // no save until the new episode is opened
    bool m_staleEnd = false;         // the previous episode's state may still be reported
    std::chrono::milliseconds m_leftAt{0}; // where the previous episode was left
    std::chrono::milliseconds m_sentTo{0}; // where the engine was sent last: an open's start, a seek
    quint64 m_subtitleLoad = 0;            // a sidecar load applies only while it is the latest
    std::unique_ptr<SubtitleDownload> m_ownDownload;

    PlaybackPhase m_phase = PlaybackPhase::Loading;
    std::optional<ApiFailure> m_failure;
    std::optional<StreamOptions> m_options;
    PlaybackSnapshot m_snapshot;
    std::optional<qint64> m_season;
    std::optional<qint64> m_episode;
    std::optional<QString> m_episodeTitle;
    QList<StreamSource> m_sources;
    std::optional<StreamSource> m_source;
    double m_speed = 1.0;
    std::optional<QString> m_subtitleLanguage;
    std::optional<SubtitleTrack> m_subtitleTrack;
    QStringList m_embeddedTracks; // filled by no operation: the view draws sidecar subtitles
    std::optional<QString> m_selectedEmbeddedTrack;
    std::optional<QString> m_customName;
    bool m_customOn = false;
    std::optional<SubtitleTrack> m_customTrack;
    std::optional<QString> m_customPath;
    std::optional<QString> m_customKey;
    SubtitleStyle m_style;
    std::optional<PlaybackError> m_transientError;
};

} // namespace lv
