#pragma once

#include "video_player_provider.h"

#include "models/item_list_model.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QQuickItem>

#include <functional>
#include <memory>

namespace lv {

class ClockTimer;
class Clock;
class PlayerPreferences;
class PlayerWindow;

// The lists below follow their facade: each of its notifications changes only
// the rows that differ, so the delegates (and the focus on one) stay.

// One entry of the quality popup.
struct PlayerQualityRow
{
    PlayableItem item;
    bool current = false; // the source playing now
    friend bool operator==(const PlayerQualityRow &, const PlayerQualityRow &) = default;
};

// The current version's qualities, highest first.
class PlayerQualityList : public ItemListModel<PlayerQualityRow>
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { PlayableRole = Qt::UserRole + 1, LabelRole, UrlRole, CurrentRole };

    explicit PlayerQualityList(PlayerFacade *facade, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void refresh();

private:
    QPointer<PlayerFacade> m_facade;
};

// One chip of the settings panel's version section.
struct PlayerVersionRow
{
    QString name;  // "dubbed", "subtitled" or "original"
    QString label; // as the chip shows it
    bool selected = false; // the current item's version
    friend bool operator==(const PlayerVersionRow &, const PlayerVersionRow &) = default;
};

// The versions of the title, in the controller's order.
class PlayerVersionList : public ItemListModel<PlayerVersionRow>
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { NameRole = Qt::UserRole + 1, LabelRole, SelectedRole };

    explicit PlayerVersionList(PlayerFacade *facade, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void refresh();

private:
    QPointer<PlayerFacade> m_facade;
};

// One episode row of the episode panel.
struct PlayerEpisodeRow
{
    PlayableItem item;
    QString title;        // the episode's title, else "قسمت " and its number
    bool watched = false; // at least 16 s seen
    QString watchedText;  // whole minutes seen, with " دقیقه دیده شده"
    bool current = false; // the episode playing now
    friend bool operator==(const PlayerEpisodeRow &, const PlayerEpisodeRow &) = default;
};

// The episodes of one season, by ascending number.
class PlayerEpisodeList : public ItemListModel<PlayerEpisodeRow>
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { PlayableRole = Qt::UserRole + 1, TitleRole, WatchedRole, WatchedTextRole, CurrentRole };

    using ItemListModel::ItemListModel;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// One season section of the episode panel.
struct PlayerSeasonRow
{
    qint64 season = 0;
    QString title;        // the season's title, else "فصل " and its number
    bool current = false; // the season of the episode playing now
    PlayerEpisodeList *episodes = nullptr; // owned by the season list
    friend bool operator==(const PlayerSeasonRow &, const PlayerSeasonRow &) = default;
};

// The episode panel's sections: the series items of the current version,
// grouped by season (ascending), an episode number once per season; empty
// unless a series episode plays. Each section keeps its episode list while it
// stays, so progress that arrives changes only the rows it touches.
class PlayerSeasonList : public ItemListModel<PlayerSeasonRow>
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role { SeasonRole = Qt::UserRole + 1, TitleRole, CurrentRole, EpisodesRole };

    explicit PlayerSeasonList(PlayerFacade *facade, QObject *parent = nullptr);
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void refresh();

private:
    QPointer<PlayerFacade> m_facade;
};

// The player page's scope: makes the page's VideoPlayerProvider from the
// started core services when the page is built, and disposes it (the close
// sequence: full screen left, last save, player-closed event) when the page goes.
// Without the core services it waits for them a while, then reports them
// missing (the page's error box), and a retry waits again.
class PlayerPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(qint64 contentId MEMBER m_contentId)
    Q_PROPERTY(QString title MEMBER m_title)
    Q_PROPERTY(int season MEMBER m_season)
    Q_PROPERTY(int episode MEMBER m_episode)
    // The page's item, for the window it may put into full screen.
    Q_PROPERTY(QQuickItem *view MEMBER m_view)
    Q_PROPERTY(lv::VideoPlayerProvider *provider READ provider NOTIFY providerChanged)
    // What the popup and the panels list, made with the provider.
    Q_PROPERTY(lv::PlayerQualityList *qualities READ qualities NOTIFY providerChanged)
    Q_PROPERTY(lv::PlayerVersionList *versions READ versions NOTIFY providerChanged)
    Q_PROPERTY(lv::PlayerSeasonList *seasons READ seasons NOTIFY providerChanged)
    // The core services did not come within the wait: no provider, the error box.
    Q_PROPERTY(bool servicesMissing READ servicesMissing NOTIFY servicesMissingChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage CONSTANT)

public:
    static constexpr qint64 kServicesWaitMs = 10000;
    static constexpr qint64 kServicesPollMs = 250;

    explicit PlayerPageState(QObject *parent = nullptr);
    ~PlayerPageState() override;

    VideoPlayerProvider *provider() const { return m_provider; }
    PlayerQualityList *qualities() const { return m_qualities; }
    PlayerVersionList *versions() const { return m_versions; }
    PlayerSeasonList *seasons() const { return m_seasons; }
    bool servicesMissing() const { return m_servicesMissing; }
    QString errorMessage() const { return PlayerFacade::playbackFailedText(); }

    // The error box's retry while the core services are missing: waits again.
    Q_INVOKABLE void retry();

    // How a page makes its provider from the request, the core's services and
    // the window; tests give one over an engine and a clock of their own.
    using ProviderFactory =
        std::function<VideoPlayerProvider *(const PlaybackRequest &, PlayerFacade::Services, PlayerWindow *)>;
    static void setProviderFactory(ProviderFactory factory);
    // The clock of the wait for the core services; none: the system clock.
    static void setClock(Clock *clock);

    void classBegin() override { }
    void componentComplete() override;

Q_SIGNALS:
    void providerChanged();
    void servicesMissingChanged();

private:
    // False while the core services are not there.
    bool makeProvider();
    void waitForServices();

    qint64 m_contentId = 0;
    QString m_title;
    int m_season = 0;
    int m_episode = 0;
    QPointer<QQuickItem> m_view;
    QPointer<VideoPlayerProvider> m_provider;
    QPointer<PlayerQualityList> m_qualities;
    QPointer<PlayerVersionList> m_versions;
    QPointer<PlayerSeasonList> m_seasons;
    std::unique_ptr<PlayerPreferences> m_preferences;
    QPointer<PlayerWindow> m_window;
    ClockTimer *m_servicesWait = nullptr;
    bool m_servicesMissing = false;
};

} // namespace lv
