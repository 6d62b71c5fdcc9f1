/*
 * Turns the service's episode list and title state into what the episodes page shows.
 * openSeriesEpisodes() fetches the list and hands it to the shell as the plain maps of
 * seasonMaps(). EpisodeRow::of() later reads one of those episode maps back, so the keys written
 * here and read there must stay the same. Progress comes apart from the list, as a hash that
 * progressIndex() keys by season and episode.
 */
#include "features/content/series_episodes.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "features/shell/shell_provider.h"
#include "repositories/content_repository.h"
#include "utils/toast_utils.h"

#include <QVariantList>

#include <algorithm>

namespace lv {

QList<QVariantMap> seasonMaps(const EpisodeList &list)
{
    QList<QVariantMap> out;
    for (const SeasonEpisodes &season : list.seasons) {
        QVariantList episodes;
        for (const Episode &e : season.episodes)
            episodes << QVariantMap{{QStringLiteral("number"), e.number},
                                    {QStringLiteral("title"), e.title},
                                    {QStringLiteral("duration_seconds"),
                                     e.durationSeconds ? QVariant(*e.durationSeconds) : QVariant()}};
        // A season without a title is named by its number: season 2 reads "فصل 2".
        const QString title = season.title.isEmpty() ? QStringLiteral("فصل ") + QString::number(season.number)
                                                     : season.title;
        out << QVariantMap{{QStringLiteral("season_title"), title},
                           {QStringLiteral("number"), season.number},
                           {QStringLiteral("episodes"), episodes}};
    }
    return out;
}

EpisodeProgressIndex progressIndex(const TitleState &state)
{
    EpisodeProgressIndex index;
    for (const EpisodeProgress &p : state.episodes)
        if (p.season && p.episode)
            index.insert({*p.season, *p.episode}, p);
    return index;
}

EpisodeRow EpisodeRow::of(const QVariantMap &episode, int index, const std::optional<EpisodeProgress> &progress)
{
    EpisodeRow row;
    const QVariant number = episode.value(QStringLiteral("number"));
    // An episode map without a number takes its place in the list, so index 0 becomes episode 1.
    row.episodeNumber = number.isValid() && !number.isNull() ? number.toLongLong() : index + 1;
    const QString title = episode.value(QStringLiteral("title")).toString();
    row.label = title.isEmpty() ? QStringLiteral("قسمت ") + QString::number(row.episodeNumber) : title;
    if (!progress)
        return row;
    // Sixteen seconds, not fifteen: a start that barely ran is not "seen".
    row.watched = progress->positionSeconds >= 16 || progress->completed;
    // A completed episode fills the bar whatever its percentage; otherwise 45 gives 0.45, and
    // anything over 100 stops at 1.0.
    row.bar = progress->completed ? 1.0 : std::clamp(double(progress->progressPercent) / 100.0, 0.0, 1.0);
    if (row.watched)
        row.badge = progress->completed
                        ? QStringLiteral("دیده شده")
                        : QString::number(progress->positionSeconds / 60) + QStringLiteral(" دقیقه دیده شده");
    return row;
}

// The strings come by value because the coroutine outlives the caller's arguments once it waits.
// Only the toasts need `context`: if it goes during the request, a list with seasons still opens
// the page.
QCoro::Task<> openSeriesEpisodes(QPointer<QObject> context, QString poster, qint64 seriesId, QString title,
                                 std::optional<QString> titleEn)
{
    // Taken before the wait: the shell outlives every page.
    ShellProvider &shell = ShellProvider::instance();
    const auto repository = Lv::read(contentRepositoryProvider);
    const ApiResult<EpisodeList> result = co_await repository->episodes(seriesId);
    if (const auto *success = result.success()) {
        if (!success->data.seasons.isEmpty()) {
            shell.openSeriesEpisodes(seriesId, title, poster, seasonMaps(success->data), titleEn);
            co_return;
        }
        if (context)
            ToastUtils::instance().showError(QStringLiteral("هنوز قسمتی برای این سریال منتشر نشده است."), context);
        co_return;
    }
    if (context)
        ToastUtils::instance().showError(FailureText::of(*result.failure()), context);
}

} // namespace lv
