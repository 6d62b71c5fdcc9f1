/*
 * Creates the player's provider for a page and presents its state to QML as lists of qualities,
 * versions and seasons with their episodes. Creation starts when the QML component is complete; if
 * the core services are missing, a timer tries again until they appear or the time is up, after
 * which retry() can start over. Once the provider exists, each list rebuilds its rows on the
 * provider's changed signal. The provider factory and the clock are shared by all pages in the
 * process, so they have to be set before a page completes.
 */
#include "player_page_state.h"

#include "video_player_screen.h"

#include "player_preferences.h"
#include "player_window.h"
#include "video_player_provider.h"

#include "clock_timer.h"

#include "auth/auth_session.h"
#include "core/lv/lv.h"
#include "repositories/content_repository.h"
#include "support/clock.h"

#include <QDebug>
#include <QGuiApplication>
#include <QMap>
#include <QQuickWindow>

#include <algorithm>

namespace lv {

namespace {

// Returns a reference, so setProviderFactory() can assign through it. While it is empty,
// makeProvider() creates a VideoPlayerProvider.
PlayerPageState::ProviderFactory &providerFactory()
{
    static PlayerPageState::ProviderFactory factory;
    return factory;
}

// A reference to the pointer, so setClock() can replace it. Null means the system clock.
Clock *&waitClock()
{
    static Clock *clock = nullptr;
    return clock;
}

} // namespace

// --- the quality popup's entries ---

PlayerQualityList::PlayerQualityList(PlayerFacade *facade, QObject *parent)
    : ItemListModel(parent), m_facade(facade)
{
    // Without a facade there is nothing to listen to, and refresh() returns at once, leaving the
    // list empty.
    if (facade)
        connect(facade, &PlayerFacade::changed, this, &PlayerQualityList::refresh);
    // Fills the list now, since the next changed signal may be a long time off.
    refresh();
}

void PlayerQualityList::refresh()
{
    if (!m_facade)
        return;
    const std::optional<PlayableItem> current = m_facade->currentItem();
    QList<PlayerQualityRow> rows;
    // The current quality is recognised by its url; with no current item, no row is marked.
    for (const PlayableItem &item : m_facade->availableQualitiesForCurrent())
        rows.append({item, current && item.url() == current->url()});
    updateRows(*this, rows);
}

QVariant PlayerQualityList::data(const QModelIndex &index, int role) const
{
    const PlayerQualityRow *row = itemAt(index);
    // An index without a row yields an invalid QVariant.
    if (!row)
        return {};
    switch (role) {
    case PlayableRole: return QVariant::fromValue(row->item);
    case LabelRole: return row->item.qualityLabel();
    case UrlRole: return row->item.url();
    case CurrentRole: return row->current;
    }
    return {};
}

QHash<int, QByteArray> PlayerQualityList::roleNames() const
{
    // QML delegates read the rows by these names, so a rename here has to be made there too.
    return {{PlayableRole, "playable"}, {LabelRole, "label"}, {UrlRole, "url"}, {CurrentRole, "current"}};
}

// --- the version chips ---

PlayerVersionList::PlayerVersionList(PlayerFacade *facade, QObject *parent)
    : ItemListModel(parent), m_facade(facade)
{
    if (facade)
        connect(facade, &PlayerFacade::changed, this, &PlayerVersionList::refresh);
    refresh();
}

void PlayerVersionList::refresh()
{
    if (!m_facade)
        return;
    const std::optional<PlayableItem> current = m_facade->currentItem();
    QList<PlayerVersionRow> rows;
    // The raw name is kept beside its label because the selection is compared by name; the label
    // is only for display.
    for (const QString &name : m_facade->getAvailableVariantsForCurrent())
        rows.append({name, VideoPlayerScreenDesktop::variantLabel(name), current && current->version() == name});
    updateRows(*this, rows);
}

QVariant PlayerVersionList::data(const QModelIndex &index, int role) const
{
    const PlayerVersionRow *row = itemAt(index);
    if (!row)
        return {};
    switch (role) {
    case NameRole: return row->name;
    case LabelRole: return row->label;
    case SelectedRole: return row->selected;
    }
    return {};
}

QHash<int, QByteArray> PlayerVersionList::roleNames() const
{
    return {{NameRole, "name"}, {LabelRole, "label"}, {SelectedRole, "selected"}};
}

// --- the episode panel ---

QVariant PlayerEpisodeList::data(const QModelIndex &index, int role) const
{
    // This list has no refresh of its own: PlayerSeasonList::refresh() fills it from outside.
    const PlayerEpisodeRow *row = itemAt(index);
    if (!row)
        return {};
    switch (role) {
    case PlayableRole: return QVariant::fromValue(row->item);
    case TitleRole: return row->title;
    case WatchedRole: return row->watched;
    case WatchedTextRole: return row->watchedText;
    case CurrentRole: return row->current;
    }
    return {};
}

QHash<int, QByteArray> PlayerEpisodeList::roleNames() const
{
    return {{PlayableRole, "playable"},
            {TitleRole, "title"},
            {WatchedRole, "watched"},
            {WatchedTextRole, "watchedText"},
            {CurrentRole, "current"}};
}

PlayerSeasonList::PlayerSeasonList(PlayerFacade *facade, QObject *parent)
    : ItemListModel(parent), m_facade(facade)
{
    if (facade)
        connect(facade, &PlayerFacade::changed, this, &PlayerSeasonList::refresh);
    refresh();
}

// Groups the episodes, builds one section per season, then drops the sections left over. When the
// current item is not part of a series, no groups form and the list becomes empty.
void PlayerSeasonList::refresh()
{
    if (!m_facade)
        return;
    // Grouped by season, an episode number once per season (the first listed).
    QMap<qint64, QList<PlayableItem>> groups;
    const std::optional<PlayableItem> current = m_facade->currentItem();
    if (current && current->isSeries()) {
        for (const PlayableItem &item : m_facade->allItems()) {
            // Only the version being played is listed; otherwise the first listed copy of an
            // episode might belong to another version.
            if (!item.isSeries() || item.version() != current->version())
                continue;
            // An item without a season goes under 0. QMap iterates by ascending key, so the
            // sections come out in season order whatever the order of the items.
            QList<PlayableItem> &group = groups[item.season().value_or(0)];
            // For episodes listed as 1, 2, 2 the second 2 is left out. Items without a number
            // count as 0, so a season keeps one of them at most.
            const bool listed = std::any_of(group.cbegin(), group.cend(), [&](const PlayableItem &other) {
                return other.episode().value_or(0) == item.episode().value_or(0);
            });
            if (!listed)
                group.append(item);
        }
    }

    QList<PlayerSeasonRow> sections;
    // Groups exist only if there is a current item, which is why current is used below without a
    // check.
    for (auto it = groups.begin(); it != groups.end(); ++it) {
        QList<PlayableItem> &group = it.value();
        std::stable_sort(group.begin(), group.end(), [](const PlayableItem &a, const PlayableItem &b) {
            return a.episode().value_or(0) < b.episode().value_or(0);
        });
        QList<PlayerEpisodeRow> rows;
        for (const PlayableItem &item : std::as_const(group)) {
            const qint64 episode = item.episode().value_or(0);
            // Progress is looked up by season and episode number, with 0 for a missing one, as in
            // the grouping above.
            const qint64 watched = m_facade->watchedSeconds(int(it.key()), int(episode));
            const QString title = item.episodeTitle().value_or(QString());
            // An episode counts as watched from 16 seconds on. The minutes are rounded down: 59
            // seconds give 0 and 125 give 2.
            rows.append({item,
                         title.isEmpty() ? QStringLiteral("قسمت %1").arg(episode) : title,
                         watched >= 16,
                         QStringLiteral("%1 دقیقه دیده شده").arg(watched / 60),
                         it.key() == current->season().value_or(0) && episode == current->episode().value_or(0)});
        }
        // A section keeps the episode list of the row it takes.
        const int at = int(sections.size());
        // Matched by position, not by season number: items() still holds the old rows here. Going
        // from two sections to three, the first two keep their lists and the third gets a new one.
        PlayerEpisodeList *episodes = at < count() ? items().at(at).episodes : nullptr;
        if (!episodes) {
            episodes = new PlayerEpisodeList(this);
            // QML receives this list through EpisodesRole; C++ ownership keeps the JavaScript
            // garbage collector from deleting it.
            QQmlEngine::setObjectOwnership(episodes, QQmlEngine::CppOwnership);
        }
        // Filled before the section itself is published, so a new section appears with its
        // episodes in place.
        updateRows(*episodes, rows);
        const QString seasonTitle = group.first().seasonTitle().value_or(QString());
        sections.append({it.key(),
                         seasonTitle.isEmpty() ? QStringLiteral("فصل %1").arg(it.key()) : seasonTitle,
                         it.key() == current->season().value_or(0),
                         episodes});
    }
    // Collected before updateRows() replaces the rows that hold these pointers. Shrinking from
    // three sections to one gathers the lists of rows 1 and 2.
    QList<PlayerEpisodeList *> dropped;
    for (int row = int(sections.size()); row < count(); ++row)
        dropped.append(items().at(row).episodes);
    updateRows(*this, sections);
    // After their sections are gone, so no delegate reads them any more.
    for (PlayerEpisodeList *episodes : std::as_const(dropped))
        episodes->deleteLater();
}

QVariant PlayerSeasonList::data(const QModelIndex &index, int role) const
{
    const PlayerSeasonRow *row = itemAt(index);
    if (!row)
        return {};
    switch (role) {
    case SeasonRole: return int(row->season);
    case TitleRole: return row->title;
    case CurrentRole: return row->current;
    case EpisodesRole: return QVariant::fromValue<QObject *>(row->episodes);
    }
    return {};
}

QHash<int, QByteArray> PlayerSeasonList::roleNames() const
{
    return {{SeasonRole, "season"}, {TitleRole, "title"}, {CurrentRole, "current"}, {EpisodesRole, "episodes"}};
}

// --- the page ---

PlayerPageState::PlayerPageState(QObject *parent) : QObject(parent) { }

// Applies to providers created from now on; an empty factory brings back the default.
void PlayerPageState::setProviderFactory(ProviderFactory factory)
{
    providerFactory() = std::move(factory);
}

// The clock is not owned, and a running wait keeps a reference to it, so it has to outlive that
// wait.
void PlayerPageState::setClock(Clock *clock)
{
    waitClock() = clock;
}

PlayerPageState::~PlayerPageState()
{
    // There is no provider if the services never came or the factory returned null.
    if (m_provider) {
        m_provider->dispose();
        m_provider->deleteLater();
    }
}

// QML calls this after the initial property values are set, so makeProvider() finds the content
// id, title, season and episode in place.
void PlayerPageState::componentComplete()
{
    if (!makeProvider())
        waitForServices();
}

void PlayerPageState::retry()
{
    // Does nothing while a provider exists or a wait is running, so repeated presses cannot create
    // a second provider.
    if (m_provider || (m_servicesWait && m_servicesWait->isActive()))
        return;
    // Cleared and announced before the new attempt, which may in turn begin another full wait.
    m_servicesMissing = false;
    Q_EMIT servicesMissingChanged();
    if (!makeProvider())
        waitForServices();
}

// The page may open while the core services are not (yet) there: it asks
// again now and then, and gives up into the error box, never a spinner for ever.
void PlayerPageState::waitForServices()
{
    Clock &clock = waitClock() ? *waitClock() : Clock::system();
    if (!m_servicesWait)
        m_servicesWait = new ClockTimer(clock, this);
    // Taken anew for each wait, so a retry gets the whole of kServicesWaitMs again.
    const qint64 since = clock.nowMs();
    m_servicesWait->start(kServicesPollMs, true, [this, &clock, since] {
        // Tried before the time is checked, so services that appear just at the last poll are
        // still used.
        if (makeProvider()) {
            m_servicesWait->stop();
        } else if (clock.nowMs() - since >= kServicesWaitMs) {
            // With the timer stopped, retry() is let through again.
            m_servicesWait->stop();
            qWarning().noquote() << "player page: the core services did not start";
            m_servicesMissing = true;
            Q_EMIT servicesMissingChanged();
        }
    });
}

// Returns false only when the services are missing, which tells the callers to wait. True means
// there is nothing left to wait for, even if the factory gave no provider.
bool PlayerPageState::makeProvider()
{
    PlayerFacade::Services services;
    // No member is set inside this block, so a failed attempt leaves the page unchanged and can be
    // repeated.
    try {
        services.repository = Lv::read(contentRepositoryProvider).get();
        LvCoreServices &core = Lv::services();
        services.corePreferences = &core.preferences();
        AuthSession *session = &core.session();
        // Asks the session at each call, so signing in or out while the page is open is noticed.
        services.signedIn = [session] { return session->state().isSignedIn(); };
    } catch (const StateError &) {
        return false;
    }
    m_preferences = std::make_unique<IniPlayerPreferences>();
    services.preferences = m_preferences.get();

    // Prefers the window the view is in, then the focused one. With neither, no window object is
    // created here.
    QWindow *window = m_view && m_view->window() ? m_view->window() : QGuiApplication::focusWindow();
    if (window)
        m_window = new QWindowPlayerWindow(window, this);

    PlaybackRequest request;
    request.contentId = m_contentId;
    request.title = m_title;
    // Only values above 0 are passed on: season 2 is set in the request, while 0 leaves it unset.
    if (m_season > 0)
        request.season = m_season;
    if (m_episode > 0)
        request.episode = m_episode;
    const ProviderFactory &factory = providerFactory();
    m_provider = factory ? factory(request, services, m_window) : new VideoPlayerProvider(request, services, m_window);
    // Ends here without lists or a signal, and returns true so that no polling starts.
    if (!m_provider)
        return true;
    QQmlEngine::setObjectOwnership(m_provider, QQmlEngine::CppOwnership);
    // The lists read the provider in their constructors, so they come after it. They come before
    // the signal so that QML finds all three when it reacts.
    m_qualities = new PlayerQualityList(m_provider, this);
    m_versions = new PlayerVersionList(m_provider, this);
    m_seasons = new PlayerSeasonList(m_provider, this);
    Q_EMIT providerChanged();
    return true;
}

} // namespace lv
