/*
 * Turns the JSON objects of a title page into plain structs, one static fromJson per struct, with
 * no state shared between them. ContentDetail, Credits, RelatedContent and TitleState are the
 * outer objects, which nothing here nests. Their readers pull in the inner structs through the
 * objectOr, optObject and objectsOr templates, so an error deep inside a list surfaces from the
 * outermost call.
 */
#include "models/title_detail_models.h"

// Each reader converts its keys in the model's key order; keys read and not
// stored are still type-checked, so a mistyped one fails the whole title.

namespace lv {

ContentPlot ContentPlot::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "ContentPlot");
    ContentPlot m;
    m.fa = r.optText("fa");
    m.en = r.optText("en");
    return m;
}

// The two amounts are read independently, with no conversion between them: {"usd": 5000000} alone
// sets usd and leaves toman without a value.
ContentBudget ContentBudget::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "ContentBudget");
    ContentBudget m;
    m.usd = r.optInteger("usd");
    m.toman = r.optInteger("toman");
    return m;
}

ContentMedia ContentMedia::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "ContentMedia");
    ContentMedia m;
    m.posterUrl = r.optText("poster_url");
    m.backgroundUrl = r.optText("background_url");
    m.featuredUrl = r.optText("featured_url");
    m.trailerUrl = r.optText("trailer_url");
    return m;
}

// imdb, site and users are read as reals, the other five as integers. {"imdb": 8.1, "imdb_votes":
// 1200} fills two fields and leaves six empty, so a caller has to test each one before using it.
Ratings Ratings::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "Ratings");
    Ratings m;
    m.imdb = r.optReal("imdb");
    m.imdbVotes = r.optInteger("imdb_votes");
    m.rottenTomatoes = r.optInteger("rotten_tomatoes");
    m.metacritic = r.optInteger("metacritic");
    m.site = r.optReal("site");
    m.users = r.optReal("users");
    m.userVotes = r.optInteger("user_votes");
    m.imdbTop250Rank = r.optInteger("imdb_top250_rank");
    return m;
}

ContentTaxonomies ContentTaxonomies::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "ContentTaxonomies");
    ContentTaxonomies m;
    m.genres = r.objectsOr<Term>("genres");
    m.countries = r.objectsOr<Term>("countries");
    m.languages = r.objectsOr<Term>("languages");
    // Without these two calls a title with malformed years or categories would be accepted.
    r.objectsOr<Term>("years");
    r.objectsOr<Term>("categories");
    return m;
}

UpdateReason UpdateReason::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "UpdateReason");
    UpdateReason m;
    m.title = r.text("title");
    m.date = r.optText("date");
    r.boolean("is_default", false);
    return m;
}

// There is no field to fill, so the three reads are the whole job: a season either passes and
// becomes an empty value, or fails the series around it.
SeasonSummary SeasonSummary::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "SeasonSummary");
    r.integer("number");
    r.text("title");
    r.integer("episode_count", 0);
    return {};
}

SeriesInfo SeriesInfo::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "SeriesInfo");
    SeriesInfo m;
    // The unknown fallbacks keep a title readable when the service sends a status outside the
    // table: "paused" comes out as SeriesStatus::unknown, whereas an unlisted "type" in
    // ContentDetail is refused.
    m.status = r.enumeration("status", seriesStatusTable(), SeriesStatus::unknown, SeriesStatus::unknown);
    m.network = r.optText("network");
    // Not derived from status: {"status": "ended"} without this key gives SeriesStatus::ended
    // together with isFinished false.
    m.isFinished = r.boolean("is_finished", false);
    m.scheduleDays = r.textsOr("schedule_days");
    r.objectsOr<SeasonSummary>("seasons");
    return m;
}

ContentDetail ContentDetail::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "ContentDetail");
    ContentDetail m;
    // Read without a fallback, unlike the flags below; the struct's defaults 0 and movie are
    // overwritten in every title that is returned.
    m.id = r.integer("id");
    m.type = r.enumeration("type", contentTypeTable());
    m.title = r.text("title");
    m.titleFa = r.optText("title_fa");
    r.optText("share_url");
    r.optText("imdb_id");
    m.year = r.optInteger("year");
    m.runtimeMinutes = r.optInteger("runtime_minutes");
    m.ageRating = r.optText("age_rating");
    r.boolean("is_free", false);
    // A missing flag becomes false, so the model does not tell "not dubbed" from "not stated".
    m.hasDubbed = r.boolean("has_dubbed", false);
    m.hasSubtitled = r.boolean("has_subtitled", false);
    m.hasStream = r.boolean("has_stream", false);
    // plot, budget, media, ratings and taxonomies land in plain members, so a caller tests the
    // optionals and lists inside them, not the group itself.
    m.plot = r.objectOr<ContentPlot>("plot");
    m.description = r.optText("description");
    m.awards = r.optText("awards");
    m.budget = r.objectOr<ContentBudget>("budget");
    m.media = r.objectOr<ContentMedia>("media");
    m.ratings = r.objectOr<Ratings>("ratings");
    m.taxonomies = r.objectOr<ContentTaxonomies>("taxonomies");
    m.updateReasons = r.objectsOr<UpdateReason>("update_reasons");
    m.series = r.optObject<SeriesInfo>("series");
    return m;
}

DubCastMember DubCastMember::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "DubCastMember");
    DubCastMember m;
    m.name = r.text("name");
    m.role = r.optText("role");
    return m;
}

DubStudio DubStudio::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "DubStudio");
    DubStudio m;
    m.name = r.text("name");
    m.description = r.optText("description");
    // One bad cast entry fails its studio and, through the list of studios, the whole Credits
    // object.
    m.cast = r.objectsOr<DubCastMember>("cast");
    return m;
}

Credits Credits::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "Credits");
    Credits m;
    m.people = r.objectsOr<PersonCard>("people");
    m.dubStudios = r.objectsOr<DubStudio>("dub_studios");
    return m;
}

CollectionPreview CollectionPreview::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "CollectionPreview");
    CollectionPreview m;
    m.id = r.integer("id");
    m.title = r.text("title");
    r.optText("image_url");
    // The count is not kept, so items.size() is the number of titles in this preview and not the
    // size of the collection.
    r.integer("item_count", 0);
    m.items = r.objectsOr<ContentCard>("items");
    return m;
}

// The two lists are read independently and not merged, so the same title can stand in titles and
// inside a collection.
RelatedContent RelatedContent::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "RelatedContent");
    RelatedContent m;
    m.titles = r.objectsOr<ContentCard>("titles");
    m.collections = r.objectsOr<CollectionPreview>("collections");
    return m;
}

TitleState TitleState::fromJson(const QJsonObject &object)
{
    const StrictReader r(object, "TitleState");
    TitleState m;
    m.inWatchlist = r.boolean("in_watchlist", false);
    // TitleState has no field for the rating, so a caller cannot get it from this model.
    r.optInteger("my_rating");
    m.resume = r.optObject<EpisodeProgress>("resume");
    m.episodes = r.objectsOr<EpisodeProgress>("episodes");
    return m;
}

} // namespace lv
