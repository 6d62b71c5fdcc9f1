#include "features/content/series_episodes.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "features/shell/shell_provider.h"
#include "repositories/content_repository.h"
#include "utils/toast_utils.h"

#include <QVariantList>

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
        const QString title = season.title.isEmpty() ? QStringLiteral("فصل ") + QString::number(season.number)
                                                     : season.title;
        out << QVariantMap{{QStringLiteral("season_title"), title},
                           {QStringLiteral("number"), season.number},
                           {QStringLiteral("episodes"), episodes}};
    }
    return out;
}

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
