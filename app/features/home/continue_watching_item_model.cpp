/*
 * Maps a history entry to the values a progress card shows, and derives the bar's fraction and the
 * series chip from them.
 */
#include "features/home/continue_watching_item_model.h"

#include <algorithm>

namespace lv {

ContinueWatchingItemModel ContinueWatchingItemModel::fromV3(const ContinueItem &item)
{
    ContinueWatchingItemModel model;
    // Every type other than series counts as a movie, which also keeps the episode chip empty.
    model.type = item.content.type == ContentType::series ? QStringLiteral("series") : QStringLiteral("movie");
    model.contentId = item.content.id;
    model.title = item.content.title;
    model.posterUrl = item.content.posterUrl.value_or(QString());
    // Integer division truncates toward zero, as the minutes are meant to.
    model.watchedMinutes = item.resume.positionSeconds / 60;
    model.progressPercent = item.resume.progressPercent;
    model.season = item.resume.season;
    model.episode = item.resume.episode;
    return model;
}

double ContinueWatchingItemModel::progress() const
{
    // 45 percent gives 0.45; a percent of 130 is held at 1.0 and a negative one at 0.0.
    return std::clamp(double(progressPercent) / 100.0, 0.0, 1.0);
}

QString ContinueWatchingItemModel::episodeChip() const
{
    if (type != QLatin1String("series") || !season || !episode)
        return {};
    return QStringLiteral("فصل ") + QString::number(*season) + QStringLiteral(" • قسمت ") + QString::number(*episode);
}

} // namespace lv
