/*
 * Reads the episodes of a series top down, from the list through its seasons to the single
 * episode, with a StrictReader at each level.
 */
#include "models/episode_list_models.h"

#include "models/strict_reader.h"

namespace lv {

Episode Episode::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "Episode");
    Episode m;
    m.number = r.integer("number");
    m.title = r.text("title");
    // Stays empty when not given, so an unknown duration differs from 0 seconds.
    m.durationSeconds = r.optInteger("duration_seconds");
    return m;
}

SeasonEpisodes SeasonEpisodes::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "SeasonEpisodes");
    SeasonEpisodes m;
    m.number = r.integer("number");
    m.title = r.text("title");
    m.episodes = r.objectsOr<Episode>("episodes");
    return m;
}

EpisodeList EpisodeList::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "EpisodeList");
    EpisodeList m;
    r.integersOr("season_numbers");
    // Seasons come from this list alone.
    m.seasons = r.objectsOr<SeasonEpisodes>("seasons");
    return m;
}

} // namespace lv
