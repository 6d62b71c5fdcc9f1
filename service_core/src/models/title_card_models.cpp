/*
 * Builds the structs for title cards, people, terms, resume points and watchlist answers from JSON
 * objects. A ContinueItem is read from a ContentCard and an EpisodeProgress, and a ContentCard
 * reads its CardRatings in turn. An error in a nested object therefore ends the outer read too.
 * Which reader call a key uses decides whether its absence fails, gives none or gives a default.
 */
#include "models/title_card_models.h"

// Each reader converts its keys in the model's key order; keys read and not
// stored are still type-checked, so a mistyped one fails the answer.

namespace lv {

CardRatings CardRatings::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "CardRatings");
    CardRatings m;
    m.imdb = r.optReal("imdb");
    m.rottenTomatoes = r.optInteger("rotten_tomatoes");
    m.metacritic = r.optInteger("metacritic");
    m.users = r.optReal("users");
    return m;
}

ContentCard ContentCard::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "ContentCard");
    ContentCard m;
    m.id = r.integer("id");
    // No fallback here: an absent or unknown type fails the card.
    m.type = r.enumeration("type", contentTypeTable());
    m.title = r.text("title");
    r.optText("title_fa");
    m.subtitle = r.optText("subtitle");
    m.year = r.optInteger("year");
    m.posterUrl = r.optText("poster_url");
    m.ratings = r.objectOr<CardRatings>("ratings");
    m.isFree = r.boolean("is_free", false);
    r.boolean("has_dubbed", false);
    r.boolean("has_subtitled", false);
    r.boolean("has_stream", false);
    // Another text or type gives SeriesStatus::unknown, so this key cannot fail the card.
    r.optEnumeration("series_status", seriesStatusTable(), SeriesStatus::unknown);
    return m;
}

Term Term::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "Term");
    Term m;
    m.id = r.integer("id");
    m.name = r.text("name");
    m.slug = r.text("slug");
    return m;
}

EpisodeProgress EpisodeProgress::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "EpisodeProgress");
    EpisodeProgress m;
    m.positionSeconds = r.integer("position_seconds");
    m.durationSeconds = r.integer("duration_seconds");
    m.season = r.optInteger("season");
    m.episode = r.optInteger("episode");
    // Taken as sent, not computed: position 30 of 120 without this key gives 0, not 25.
    m.progressPercent = r.integer("progress_percent", 0);
    m.completed = r.boolean("completed", false);
    m.isNextEpisode = r.boolean("is_next_episode", false);
    m.episodeTitle = r.optText("episode_title");
    return m;
}

ContinueItem ContinueItem::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "ContinueItem");
    ContinueItem m;
    m.content = r.object<ContentCard>("content");
    m.resume = r.object<EpisodeProgress>("resume");
    return m;
}

PersonCard PersonCard::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "PersonCard");
    PersonCard m;
    m.id = r.integer("id");
    m.name = r.text("name");
    // An absent, null or unknown role counts as actor.
    m.role = r.enumeration("role", personRoleTable(), PersonRole::actor, PersonRole::actor);
    m.nameFa = r.optText("name_fa");
    m.imageUrl = r.optText("image_url");
    // An absent list stays empty. Unknown entries become actor without removing duplicates, so two
    // of them give two actors; a null entry fails.
    m.roles = r.enumerations("roles", personRoleTable(), PersonRole::actor);
    return m;
}

WatchlistChange WatchlistChange::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "WatchlistChange");
    WatchlistChange m;
    m.message = r.text("message");
    m.inWatchlist = r.boolean("in_watchlist");
    // The count may be absent, but a text such as "5" fails the answer.
    r.optInteger("count");
    return m;
}

} // namespace lv
