#pragma once

#include "playable_item.h"
#include "playback_controller.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <utility>

namespace lv {

class ClockTimer;
class PlayerPreferences;
struct EpisodeProgress;

// The state behind one player page: it owns the playback controller and adds
// the controls with their 6 s hide timer, the side panels and popups, the
// subtitle look kept in the plain preferences, the items per source and
// episode, the user's progress per episode, the error text and the retry rule.
// Closing saves the last progress and then publishes PlaybackEvents.closed.
//
// `changed` is emitted when something the page shows, other than the playing
// position, is different; the subtitle line has a signal of its own. The
// position and buffering are drawn from the engine's video item directly.
class PlayerFacade : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool controlsVisible READ controlsVisible NOTIFY changed)
    Q_PROPERTY(bool fitCover READ fitCover NOTIFY changed)
    Q_PROPERTY(bool settingsOpen READ settingsOpen NOTIFY changed)
    Q_PROPERTY(bool episodesOpen READ episodesOpen NOTIFY changed)
    Q_PROPERTY(QString openTooltip READ openTooltip NOTIFY changed)
    Q_PROPERTY(double subtitleSize READ subtitleSize NOTIFY changed)
    Q_PROPERTY(double subtitleMargin READ subtitleMargin NOTIFY changed)
    Q_PROPERTY(QString subtitleBgMode READ subtitleBgMode NOTIFY changed)
    Q_PROPERTY(QString subtitleColor READ subtitleColor NOTIFY changed)
    Q_PROPERTY(bool hasError READ hasError NOTIFY changed)
    Q_PROPERTY(bool isStreamLoading READ isStreamLoading NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
    Q_PROPERTY(bool canRetry READ canRetry NOTIFY changed)
    Q_PROPERTY(lv::PlayableItem currentItem READ currentItemValue NOTIFY changed)
    Q_PROPERTY(bool isSeries READ isSeries NOTIFY changed)
    Q_PROPERTY(bool hasNextEpisode READ hasNextEpisode NOTIFY changed)
    Q_PROPERTY(bool hasPrevEpisode READ hasPrevEpisode NOTIFY changed)
    Q_PROPERTY(double playbackSpeed READ playbackSpeed NOTIFY changed)
    Q_PROPERTY(QString subtitleLang READ subtitleLang NOTIFY changed)
    Q_PROPERTY(bool subtitlesEnabled READ subtitlesEnabled NOTIFY changed)
    Q_PROPERTY(QStringList subtitleLanguages READ subtitleLanguages NOTIFY changed)
    Q_PROPERTY(qint64 subtitleDelay READ subtitleDelayMs NOTIFY changed)
    Q_PROPERTY(QString subtitleText READ subtitleTextValue NOTIFY subtitleTextChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)

public:
    static constexpr qint64 kHideAfterMs = 6000;
    // The error text when nothing more particular is known.
    static QString playbackFailedText();

    struct Services
    {
        KeyValueStore *corePreferences = nullptr; // the "player." keys
        ContentRepository *repository = nullptr;
        std::function<bool()> signedIn;           // the core session, read when asked
        PlayerPreferences *preferences = nullptr; // the "pref_" keys
        Clock *clock = nullptr;                   // none: the system clock
        SubtitleFetcher fetchSubtitle;            // none: the controller's own download
    };

    PlayerFacade(PlaybackRequest request, Services services, QObject *parent = nullptr);
    ~PlayerFacade() override;

    PlaybackController *playback() const { return m_playback; }

    // Commands.
    Q_INVOKABLE void playOrPause();
    Q_INVOKABLE void seekRelativeSeconds(int seconds);
    Q_INVOKABLE void seekToSeconds(int seconds);
    Q_INVOKABLE void setSpeed(double speed);
    Q_INVOKABLE void changeQuality(const lv::PlayableItem &item);
    Q_INVOKABLE void changeVariant(const QString &name);
    Q_INVOKABLE void changeStream(const lv::PlayableItem &item);
    Q_INVOKABLE void playNextEpisode();
    Q_INVOKABLE void playPrevEpisode();
    Q_INVOKABLE void retryStream();
    Q_INVOKABLE void setSubtitlesEnabled(bool on);
    Q_INVOKABLE void setSubtitleLang(const QString &language);
    Q_INVOKABLE void changeSubtitleDelay(int milliseconds);
    Q_INVOKABLE void changeSubtitleSizeRelative(double step);
    Q_INVOKABLE void changeSubtitleMarginRelative(double step);
    Q_INVOKABLE void setSubtitleColor(const QString &name);
    Q_INVOKABLE void setSubtitleBgMode(const QString &name);
    Q_INVOKABLE void toggleSettingsPanel();
    Q_INVOKABLE void toggleEpisodesPanel();
    Q_INVOKABLE void closePanels();
    Q_INVOKABLE void toggleTooltip(const QString &name);
    Q_INVOKABLE void closeTooltips();
    Q_INVOKABLE void toggleFitCover();
    Q_INVOKABLE void setControlsVisible(bool visible);
    Q_INVOKABLE void startHideTimer();
    // The page is gone: the last save, then PlaybackEvents.closed. Safe twice.
    Q_INVOKABLE virtual void dispose();

    // The awaitable forms of the asynchronous commands.
    [[nodiscard]] QCoro::Task<> changeQualityAsync(PlayableItem item);
    [[nodiscard]] QCoro::Task<> changeVariantAsync(QString name);
    [[nodiscard]] QCoro::Task<> changeStreamAsync(PlayableItem item);
    [[nodiscard]] QCoro::Task<> retryStreamAsync();

    // Queries.
    bool controlsVisible() const { return m_controlsVisible; }
    bool fitCover() const { return m_fitCover; }
    bool settingsOpen() const { return m_settingsOpen; }
    bool episodesOpen() const { return m_episodesOpen; }
    QString openTooltip() const { return m_openTooltip; }
    double subtitleSize() const { return m_subtitleSize; }
    double subtitleMargin() const { return m_subtitleMargin; }
    QString subtitleBgMode() const { return m_subtitleBgMode; }
    QString subtitleColor() const { return m_subtitleColor; }
    bool hasError() const;
    bool isStreamLoading() const;
    QString errorMessage() const;
    bool canRetry() const;
    std::optional<PlayableItem> currentItem() const;
    QList<PlayableItem> allItems() const;
    Q_INVOKABLE QVariantList getAvailableQualitiesForCurrent() const;
    QList<PlayableItem> availableQualitiesForCurrent() const;
    Q_INVOKABLE QStringList getAvailableVariantsForCurrent() const;
    bool isSeries() const { return m_playback->isSeries(); }
    bool hasNextEpisode() const { return m_playback->next().has_value(); }
    bool hasPrevEpisode() const { return m_playback->previous().has_value(); }
    double playbackSpeed() const { return m_playback->speed(); }
    QString subtitleLang() const { return m_playback->subtitleLanguage().value_or(QStringLiteral("fa")); }
    bool subtitlesEnabled() const;
    QStringList subtitleLanguages() const;
    qint64 subtitleDelayMs() const { return m_playback->subtitleStyle().delay.count(); }
    std::optional<QString> subtitleText() const { return m_playback->subtitleText(); }
    Q_INVOKABLE qint64 watchedSeconds(int season, int episode) const;
    QString title() const { return m_request.title; }
    bool isPlaying() const { return m_playback->snapshot().playing; }
    bool isDisposed() const { return m_disposed; }
    bool hideTimerRunning() const;

Q_SIGNALS:
    void changed();
    void subtitleTextChanged();

protected:
    // The factory hook: the engine the controller takes at its first open.
    // The desktop form answers its libmpv engine; another form answers its own.
    [[nodiscard]] virtual QCoro::Task<PlayerEngine *> createEngine() = 0;
    virtual void loadPlatformPrefs(PlayerPreferences &preferences);
    virtual void savePrefs();
    void notify();
    PlayerPreferences *preferences() const { return m_services.preferences; }

private:
    [[nodiscard]] QCoro::Task<> startFacade();
    [[nodiscard]] QCoro::Task<> loadEpisodeProgress();
    void onPlayback();
    void openPanelChanged(bool open);
    PlayableItem item(const StreamSource &source, std::optional<qint64> season = std::nullopt,
                      std::optional<qint64> episode = std::nullopt,
                      std::optional<QString> episodeTitle = std::nullopt) const;
    std::optional<QString> seasonTitle(std::optional<qint64> season) const;
    PlayableItem currentItemValue() const { return currentItem().value_or(PlayableItem()); }
    QString subtitleTextValue() const { return subtitleText().value_or(QString()); }
    QVariantList viewState() const;

    PlaybackRequest m_request;
    Services m_services;
    PlaybackController *m_playback = nullptr;
    bool m_disposed = false;
    bool m_errorShown = false;
    std::optional<QString> m_lastAutoNextKey;
    QHash<std::pair<qint64, qint64>, qint64> m_episodeProgress; // (season, episode) -> seconds
    bool m_controlsVisible = true;
    ClockTimer *m_hideTimer = nullptr;
    bool m_fitCover = false;
    bool m_settingsOpen = false;
    bool m_episodesOpen = false;
    QString m_openTooltip = QStringLiteral("none");
    double m_subtitleSize = 34;
    double m_subtitleMargin = 28;
    QString m_subtitleBgMode = QStringLiteral("dim");
    QString m_subtitleColor = QStringLiteral("white");
    QVariantList m_lastViewState;
    QString m_lastSubtitleText;
};

} // namespace lv
