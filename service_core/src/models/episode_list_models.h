#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace lv {

// One episode of a season.
struct Episode
{
    qint64 number = 0; // within the season
    QString title;
    std::optional<qint64> durationSeconds;

    static Episode fromJson(const QJsonObject &object);
};

// One season, its episodes in the answer's order.
struct SeasonEpisodes
{
    qint64 number = 0;
    QString title;
    QList<Episode> episodes;

    static SeasonEpisodes fromJson(const QJsonObject &object);
};

// The episodes of a series by season, in the answer's order; nothing is sorted
// or de-duplicated ("season_numbers" is checked, not kept).
struct EpisodeList
{
    QList<SeasonEpisodes> seasons;

    static EpisodeList fromJson(const QJsonObject &object);
};

} // namespace lv
