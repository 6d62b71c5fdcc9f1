/*
 * Keeps one season's rows in step with two inputs that arrive on their own: the season map set by
 * the page and the progress fetched from the service. Either one leads to rebuildRows(), which
 * joins them by season and episode number and lets the row model report just the differences. The
 * first fetch waits for componentComplete(), and a closed player page of the same series starts
 * another. The changed() signal serves all of the state's notifying properties, so it comes after
 * the rows are up to date.
 */
#include "features/content/series_episodes_screen.h"

#include "auth/auth_session.h"
#include "core/lv/lv.h"
#include "features/player/video_player_screen.h"
#include "playback_events.h"
#include "repositories/content_repository.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

namespace lv {

int EpisodeRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant EpisodeRowModel::data(const QModelIndex &index, int role) const
{
    // Besides invalid rows this refuses child indexes, as the list is flat.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const EpisodeRow &row = m_rows.at(index.row());
    switch (role) {
    case EpisodeNumberRole: return row.episodeNumber;
    case LabelRole: return row.label;
    case WatchedRole: return row.watched;
    case BadgeRole: return row.badge;
    case BarRole: return row.bar;
    default: return {};
    }
}

QHash<int, QByteArray> EpisodeRowModel::roleNames() const
{
    return {{EpisodeNumberRole, "episodeNumber"},
            {LabelRole, "label"},
            {WatchedRole, "watched"},
            {BadgeRole, "badge"},
            {BarRole, "bar"}};
}

// Cuts the surplus first, so the comparison that follows stays within both lists, then appends
// what is new. Going from 5 rows to 3 removes rows 3 to 4 and compares rows 0 to 2; going from 3
// to 5 compares three and inserts rows 3 to 4.
void EpisodeRowModel::setRows(const QList<EpisodeRow> &rows)
{
    const qsizetype before = m_rows.size();
    if (rows.size() < before) {
        beginRemoveRows({}, int(rows.size()), int(before) - 1);
        m_rows.resize(rows.size());
        endRemoveRows();
    }
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (!(m_rows.at(i) == rows.at(i))) {
            m_rows[i] = rows.at(i);
            const QModelIndex at = index(int(i));
            Q_EMIT dataChanged(at, at);
        }
    if (rows.size() > m_rows.size()) {
        beginInsertRows({}, int(m_rows.size()), int(rows.size()) - 1);
        m_rows += rows.mid(m_rows.size());
        endInsertRows();
    }
    // Announced once and after the row signals, so a listener reads the final count.
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

SeriesEpisodesState::SeriesEpisodesState(QObject *parent) : PageScopedHolder(parent)
{
    // The player publishes the series' id for an episode, after its last save.
    m_closed = connect(&PlaybackEvents::instance(), &PlaybackEvents::closed, this, [this](qint64 contentId) {
        // A close before the first load needs no answer, since componentComplete() is still to
        // fetch.
        if (m_started && !isDisposed() && contentId == m_seriesId)
            fireAndForget(loadProgress(), QStringLiteral("episodes page: progress again"));
    });
}

SeriesEpisodesState::~SeriesEpisodesState()
{
    disconnect(m_closed);
}

void SeriesEpisodesState::disposed()
{
    // The page can be disposed before the object is destroyed, so the connection is cut here as
    // well as in the destructor; cutting it twice does no harm.
    disconnect(m_closed);
}

void SeriesEpisodesState::componentComplete()
{
    PageScopedHolder::componentComplete();
    if (m_started)
        return;
    // Set before the load starts, so a repeated completion can't start a second one. By now QML
    // has assigned the page's initial property values, the series id among them.
    m_started = true;
    fireAndForget(loadProgress(), QStringLiteral("episodes page: progress"));
}

void SeriesEpisodesState::setSeriesId(qint64 id)
{
    if (m_seriesId == id)
        return;
    m_seriesId = id;
    Q_EMIT changed();
}

void SeriesEpisodesState::setTitle(const QString &title)
{
    if (m_title == title)
        return;
    m_title = title;
    Q_EMIT changed();
}

void SeriesEpisodesState::setTitleEn(const QVariant &titleEn)
{
    const std::optional<QString> value =
        titleEn.isValid() && !titleEn.isNull() ? std::optional<QString>(titleEn.toString()) : std::nullopt;
    if (m_titleEn == value)
        return;
    m_titleEn = value;
    Q_EMIT changed();
}

void SeriesEpisodesState::setSeason(const QVariant &season)
{
    const std::optional<QVariantMap> value =
        season.isValid() && !season.isNull() ? std::optional<QVariantMap>(season.toMap()) : std::nullopt;
    if (m_season == value)
        return;
    m_season = value;
    // The rows follow the season at once with the progress already held, which covers the other
    // seasons too; no request is made.
    rebuildRows();
    Q_EMIT changed();
}

QString SeriesEpisodesState::displayTitle() const
{
    return m_titleEn && !m_titleEn->isEmpty() ? *m_titleEn : m_title;
}

QString SeriesEpisodesState::seasonTitle() const
{
    const QVariant title = m_season ? m_season->value(QStringLiteral("season_title")) : QVariant();
    return title.isValid() && !title.isNull() ? title.toString() : QStringLiteral("فصل نامشخص");
}

qint64 SeriesEpisodesState::seasonNumber() const
{
    const QVariant number = m_season ? m_season->value(QStringLiteral("number")) : QVariant();
    // Without a number the season counts as 1, both for the progress lookup and for playback.
    return number.isValid() && !number.isNull() ? number.toLongLong() : 1;
}

QVariantList SeriesEpisodesState::episodeMaps() const
{
    return m_season ? m_season->value(QStringLiteral("episodes")).toList() : QVariantList();
}

QString SeriesEpisodesState::countText() const
{
    return QString::number(episodeMaps().size()) + QStringLiteral(" قسمت");
}

void SeriesEpisodesState::rebuildRows()
{
    const QVariantList maps = episodeMaps();
    const qint64 season = seasonNumber();
    QList<EpisodeRow> rows;
    rows.reserve(maps.size());
    for (qsizetype i = 0; i < maps.size(); ++i) {
        const QVariantMap episode = maps.at(i).toMap();
        // Built first without progress because the row settles the episode number the lookup
        // needs. The third map of season 2, having no number, becomes episode 3 and is looked up
        // as (2, 3); a hit builds the row again with its badge and bar.
        EpisodeRow row = EpisodeRow::of(episode, int(i), std::nullopt);
        const auto found = m_progress.constFind({season, row.episodeNumber});
        if (found != m_progress.cend())
            row = EpisodeRow::of(episode, int(i), *found);
        rows << row;
    }
    m_rows.setRows(rows);
}

QCoro::Task<> SeriesEpisodesState::loadProgress()
{
    if (!Lv::services().session().state().isSignedIn())
        co_return;
    const auto repository = Lv::read(contentRepositoryProvider);
    // The page may be gone when the answer comes, so the guard is checked before any member is
    // touched after the wait.
    const auto self = guardThis(this);
    const ApiResult<TitleState> result = co_await repository->titleState(m_seriesId);
    if (!self || isDisposed())
        co_return;
    const auto *success = result.success();
    if (!success)
        co_return;
    m_progress = progressIndex(success->data);
    rebuildRows();
    Q_EMIT changed();
}

bool SeriesEpisodesState::playEpisode(int row) const
{
    if (row < 0 || row >= m_rows.count())
        return false;
    PlaybackRequest request;
    request.contentId = m_seriesId;
    request.title = m_title;
    request.season = int(seasonNumber());
    request.episode = int(m_rows.rows().at(row).episodeNumber);
    return VideoPlayerScreenDesktop::open(request, m_titleEn.value_or(QString()));
}

} // namespace lv
