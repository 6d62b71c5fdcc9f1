/*
 * Answers the requests about a title (details, credits, episodes, streams, downloads, related
 * titles) and keeps each user's viewing progress and watchlist. Handlers look the title up in the
 * sample catalogue and turn it into JSON with the builders above them, while ContentState holds
 * what users change. Saved points are kept newest first, and both the resume point of a title and
 * the history list depend on that order. addContentEndpoints creates the state that the handlers
 * share, so it has to run before contentState is called.
 */
#include "content_endpoints.h"

#include "catalogue_sample.h"
#include "listing_support.h"
#include "service_texts.h"
#include "test_service.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <cmath>

namespace lv::testservice {

namespace {

QString notFoundText() { return QStringLiteral("عنوان مورد نظر پیدا نشد."); }
QString addedText() { return QStringLiteral("به لیست تماشا اضافه شد."); }
QString removedText() { return QStringLiteral("از لیست تماشا حذف شد."); }

using catalogue::cardJson;
using catalogue::termJson;

// detailJson takes these two by index and lists both for a title; dropOptionalFacts empties the
// list again for the sparse film.
const CatalogueTerm kLanguages[] = {{20, QStringLiteral("persian"), QStringLiteral("فارسی")},
                                    {21, QStringLiteral("english"), QStringLiteral("انگلیسی")}};

// The tail is filled in last because a later arg() also scans text put in by earlier ones. For
// title 1001 the tail "dl/fa.srt" ends the address with "/1001/dl/fa.srt".
QString mediaUrl(const CatalogueTitle &t, const QString &tail)
{
    return QStringLiteral("%1/%2/%3").arg(catalogue::mediaBase()).arg(t.id).arg(tail);
}

// Only case and spaces change, so "The Long Road" gives "the-long-road" while punctuation stays in
// the slug.
QString slugOf(const CatalogueTitle &t)
{
    return t.title.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

// What a description may hold: a script, a remote image and a link among the text.
QString richDescription(const CatalogueTitle &t)
{
    // The three values go in with one arg() call, which replaces them in a single pass, so a
    // percent sign followed by a digit in a title is not taken for a marker. The markers stand out
    // of order in the text: the image address is %3 and the id is %2.
    return QStringLiteral("<p><b>%1</b> برنده جایزه بهترین فیلم.</p><script>document.title = 'x'</script>"
                          "<img src=\"%3\">"
                          "<p>نقد و بررسی در <a href=\"https://lv.test/reviews/%2\">صفحه نقد</a>.</p>")
        .arg(t.titleFa, QString::number(t.id), mediaUrl(t, QStringLiteral("still.jpg")));
}

// Rounds to the nearest tenth: 7.96 becomes 79.6, then 80, then 8.0.
double oneDecimal(double score)
{
    return std::round(score * 10.0) / 10.0;
}

// The facts only a full title has, removed from the sparse ones.
void dropOptionalFacts(const CatalogueTitle &t, QJsonObject &detail)
{
    // The sparse film shows several ways a fact can be absent: a missing key, an empty array, a
    // zero score and the text "N/A". insert replaces the whole value under a key, so "plot" loses
    // its "fa" text and "media" keeps nothing but the poster.
    if (t.id == sampleTitles::sparseFilm) {
        for (const char *key : {"description", "awards", "budget", "runtime_minutes"})
            detail.remove(QLatin1String(key));
        detail.insert(QStringLiteral("age_rating"), QStringLiteral("N/A"));
        detail.insert(QStringLiteral("plot"), QJsonObject{{QStringLiteral("en"), QStringLiteral("The story of %1.").arg(t.title)}});
        detail.insert(QStringLiteral("media"), QJsonObject{{QStringLiteral("poster_url"), mediaUrl(t, QStringLiteral("poster.jpg"))}});
        detail.insert(QStringLiteral("ratings"), QJsonObject{{QStringLiteral("imdb"), t.imdb}, {QStringLiteral("users"), 0}});
        detail.insert(QStringLiteral("update_reasons"), QJsonArray{});
        // value() returns a copy, so the nested object is changed and then inserted again; without
        // that insert the detail would keep the old languages.
        QJsonObject taxonomies = detail.value(QStringLiteral("taxonomies")).toObject();
        taxonomies.insert(QStringLiteral("languages"), QJsonArray{});
        detail.insert(QStringLiteral("taxonomies"), taxonomies);
    } else if (t.id == sampleTitles::sparseSeries) {
        // Only tags and non-breaking spaces: nothing to read.
        detail.insert(QStringLiteral("description"), QStringLiteral("<p>&nbsp;</p> <div> </div>"));
        detail.remove(QStringLiteral("awards"));
        // Taken out, trimmed and put back, so the other images of the series stay, unlike those of
        // the sparse film.
        QJsonObject media = detail.value(QStringLiteral("media")).toObject();
        media.remove(QStringLiteral("trailer_url"));
        detail.insert(QStringLiteral("media"), media);
        // This needs the "series" object to be in the detail already, or the result would hold
        // just the status and the schedule.
        QJsonObject series = detail.value(QStringLiteral("series")).toObject();
        series.insert(QStringLiteral("status"), QStringLiteral("unknown"));
        series.remove(QStringLiteral("network"));
        series.insert(QStringLiteral("schedule_days"), QJsonArray{});
        detail.insert(QStringLiteral("series"), series);
    }
}

// The port is that of the request, so the trailer address leads back to the listener the client
// has just reached.
QJsonObject detailJson(const CatalogueTitle &t, quint16 port)
{
    QJsonArray genres;
    // A slug the catalogue doesn't know is left out, which can make the list shorter than the
    // title's own.
    for (const QString &slug : t.genres)
        if (const CatalogueTerm *g = catalogue::genre(slug))
            genres.append(termJson(*g));
    QJsonArray countries;
    if (const CatalogueTerm *c = catalogue::country(t.country))
        countries.append(termJson(*c));
    // The scores are derived from the imdb value. For 8.0 they are 88 for rotten_tomatoes, 72 for
    // metacritic, 8.2 for site and 7.7 for users, and the rank is 187; below 8 the rank is null.
    // The cap matters near the top: 9.5 * 11 is cut to 104 and limited to 100. Ids are derived
    // too: title 1001 has imdb_id "tt9001001" and the year 2021 has the term id 3021.
    QJsonObject detail{
        {QStringLiteral("id"), t.id},
        {QStringLiteral("type"), t.series ? QStringLiteral("series") : QStringLiteral("movie")},
        {QStringLiteral("title"), t.title},
        {QStringLiteral("title_fa"), t.titleFa},
        {QStringLiteral("share_url"), QStringLiteral("https://lv.test/title/%1").arg(slugOf(t))},
        {QStringLiteral("imdb_id"), QStringLiteral("tt%1").arg(9000000 + t.id)},
        {QStringLiteral("year"), t.year},
        {QStringLiteral("runtime_minutes"), t.runtimeMinutes},
        {QStringLiteral("age_rating"), t.ageRating},
        {QStringLiteral("is_free"), t.isFree},
        {QStringLiteral("has_dubbed"), t.dubbed},
        {QStringLiteral("has_subtitled"), t.subtitled},
        {QStringLiteral("has_stream"), true},
        {QStringLiteral("plot"), QJsonObject{{QStringLiteral("fa"), QStringLiteral("داستان %1.").arg(t.titleFa)},
                                             {QStringLiteral("en"), QStringLiteral("The story of %1.").arg(t.title)}}},
        {QStringLiteral("description"), QStringLiteral("<p>%1</p>").arg(t.titleFa)},
        {QStringLiteral("awards"), QStringLiteral("2 wins & 5 nominations")},
        {QStringLiteral("budget"), QJsonObject{{QStringLiteral("usd"), 12000000},
                                               {QStringLiteral("toman"), qint64(600000000000)}}},
        {QStringLiteral("media"),
         QJsonObject{{QStringLiteral("poster_url"), mediaUrl(t, QStringLiteral("poster.jpg"))},
                     {QStringLiteral("background_url"), mediaUrl(t, QStringLiteral("background.jpg"))},
                     {QStringLiteral("featured_url"), mediaUrl(t, QStringLiteral("featured.jpg"))},
                     // The service's own clip on the base that answers.
                     {QStringLiteral("trailer_url"), QStringLiteral("https://127.0.0.1:%1%2").arg(port).arg(QLatin1String(kTrailerPath))}}},
        {QStringLiteral("ratings"),
         QJsonObject{{QStringLiteral("imdb"), t.imdb},
                     {QStringLiteral("imdb_votes"), 154000},
                     // A percentage, as the service sends it.
                     {QStringLiteral("rotten_tomatoes"), qMin<qint64>(100, qint64(t.imdb * 11))},
                     {QStringLiteral("metacritic"), qint64(t.imdb * 9)},
                     // Scores out of 10 with one decimal, as people give them.
                     {QStringLiteral("site"), oneDecimal(qMin(10.0, t.imdb + 0.2))},
                     {QStringLiteral("users"), oneDecimal(t.imdb - 0.3)},
                     {QStringLiteral("user_votes"), 812},
                     {QStringLiteral("imdb_top250_rank"), t.imdb >= 8 ? QJsonValue(187) : QJsonValue()}}},
        {QStringLiteral("taxonomies"),
         QJsonObject{{QStringLiteral("genres"), genres},
                     {QStringLiteral("countries"), countries},
                     {QStringLiteral("languages"), QJsonArray{termJson(kLanguages[0]), termJson(kLanguages[1])}},
                     {QStringLiteral("years"), QJsonArray{QJsonObject{{QStringLiteral("id"), 1000 + t.year},
                                                                      {QStringLiteral("name"), QString::number(t.year)},
                                                                      {QStringLiteral("slug"), QString::number(t.year)}}}},
                     {QStringLiteral("categories"), QJsonArray{}}}},
        {QStringLiteral("update_reasons"),
         QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("افزودن زیرنویس")},
                                {QStringLiteral("date"), QStringLiteral("۱۴۰۲/۰۸/۱۲")},
                                {QStringLiteral("is_default"), true}}}},
    };
    // A film has no "series" key at all. The seasons carry just an episode count here; the
    // episodes themselves come from episodesJson.
    if (t.series) {
        QJsonArray seasons;
        for (const CatalogueSeason &s : t.seasons)
            seasons.append(QJsonObject{{QStringLiteral("number"), s.number},
                                       {QStringLiteral("title"), s.title},
                                       {QStringLiteral("episode_count"), s.episodes.size()}});
        detail.insert(QStringLiteral("series"),
                      QJsonObject{{QStringLiteral("status"), t.seriesStatus},
                                  {QStringLiteral("network"), QStringLiteral("Channel North")},
                                  {QStringLiteral("is_finished"), t.seriesStatus == QLatin1String("ended")},
                                  {QStringLiteral("schedule_days"), QJsonArray{QStringLiteral("شنبه"), QStringLiteral("چهارشنبه")}},
                                  {QStringLiteral("seasons"), seasons}});
    }
    // Replaces the plain description inserted above.
    if (t.id == catalogue::featureFilm)
        detail.insert(QStringLiteral("description"), richDescription(t));
    // Has to stay the last step, since it removes and rewrites keys set before it, the "series"
    // object among them.
    dropOptionalFacts(t, detail);
    return detail;
}

// Works backwards from people to titles: it goes through the credits of each person and keeps
// those that point at this title. Cards follow the catalogue's order of people, and a person with
// two credit entries for one title would get two cards.
QJsonObject creditsJson(const CatalogueTitle &t)
{
    // The people whose credits list this title, as the people endpoints tell it.
    QJsonArray people;
    for (const CataloguePerson &p : catalogue::people())
        for (const CatalogueCredit &c : catalogue::credits(p.id))
            if (c.title->id == t.id) {
                QJsonObject card = catalogue::personCardJson(p);
                QJsonArray roles;
                for (const QString &r : c.roles)
                    roles.append(r);
                // "role" repeats the first entry of "roles". first() needs a list that isn't
                // empty, so a credit in the catalogue must name at least one role.
                card.insert(QStringLiteral("role"), c.roles.first());
                card.insert(QStringLiteral("roles"), roles);
                people.append(card);
            }
    QJsonArray studios;
    // Other titles get an empty "dub_studios" array. The second cast member has no "role" key, so
    // clients meet an entry without one.
    if (t.has("dubbed"))
        studios.append(QJsonObject{
            {QStringLiteral("name"), QStringLiteral("استودیو آوا")},
            {QStringLiteral("description"), QStringLiteral("دوبله اختصاصی")},
            {QStringLiteral("cast"),
             QJsonArray{QJsonObject{{QStringLiteral("name"), QStringLiteral("نازنین رحیمی")},
                                    {QStringLiteral("role"), QStringLiteral("مدیر دوبلاژ")}},
                        QJsonObject{{QStringLiteral("name"), QStringLiteral("بهرام کاوه")}}}}});
    return {{QStringLiteral("people"), people}, {QStringLiteral("dub_studios"), studios}};
}

// "season_numbers" and "seasons" are filled in the same loop and keep the same order, so an index
// in one fits the other. A title without seasons gives two empty arrays.
QJsonObject episodesJson(const CatalogueTitle &t)
{
    QJsonArray numbers;
    QJsonArray seasons;
    for (const CatalogueSeason &s : t.seasons) {
        numbers.append(s.number);
        QJsonArray episodes;
        for (const CatalogueEpisode &e : s.episodes)
            episodes.append(QJsonObject{{QStringLiteral("number"), e.number},
                                        {QStringLiteral("title"), e.title},
                                        {QStringLiteral("duration_seconds"), e.durationSeconds}});
        seasons.append(QJsonObject{{QStringLiteral("number"), s.number},
                                   {QStringLiteral("title"), s.title},
                                   {QStringLiteral("episodes"), episodes}});
    }
    return {{QStringLiteral("season_numbers"), numbers}, {QStringLiteral("seasons"), seasons}};
}

// A version that is neither dubbed nor subtitled gets the original-language label, so a new kind
// of version needs its own case here.
QString versionLabel(const QString &version)
{
    if (version == QLatin1String("dubbed"))
        return QStringLiteral("دوبله فارسی");
    if (version == QLatin1String("subtitled"))
        return QStringLiteral("زیرنویس فارسی");
    return QStringLiteral("زبان اصلی");
}

// Makes one source for each pair of version and quality: two versions in three qualities give six.
// The prefix is empty for a film and like "s1e2/" for an episode, which leads to
// "s1e2/dubbed/720p.m3u8". Spaces are taken out of the quality in the address, but stay in the
// "quality" field.
QJsonArray sourcesJson(const CatalogueTitle &t, const QString &where)
{
    QJsonArray sources;
    for (const QString &version : t.versions) {
        for (const QString &quality : t.qualities) {
            // Declared inside the loop so that each source starts with an empty list; versions
            // other than "subtitled" still carry the key, with an empty array.
            QJsonArray subtitles;
            if (version == QLatin1String("subtitled"))
                subtitles = {QJsonObject{{QStringLiteral("language"), QStringLiteral("fa")},
                                         {QStringLiteral("url"), mediaUrl(t, where + QStringLiteral("fa.vtt"))}},
                             QJsonObject{{QStringLiteral("language"), QStringLiteral("en")},
                                         {QStringLiteral("url"), mediaUrl(t, where + QStringLiteral("en.vtt"))}}};
            sources.append(QJsonObject{
                {QStringLiteral("type"), version},
                {QStringLiteral("quality"), quality},
                {QStringLiteral("label"), versionLabel(version)},
                {QStringLiteral("url"), mediaUrl(t, QStringLiteral("%1%2/%3.m3u8").arg(where, version, quality.simplified().remove(QLatin1Char(' '))))},
                {QStringLiteral("subtitles"), subtitles}});
        }
    }
    return sources;
}

QJsonObject streamsJson(const CatalogueTitle &t)
{
    // A film has its sources at the top level, with no prefix in their addresses, while a series
    // nests them by season and episode. Clients tell the two shapes apart by "type".
    if (!t.series)
        return {{QStringLiteral("type"), QStringLiteral("movie")}, {QStringLiteral("sources"), sourcesJson(t, {})}};
    QJsonArray numbers;
    QJsonArray seasons;
    for (const CatalogueSeason &s : t.seasons) {
        numbers.append(s.number);
        QJsonArray episodes;
        for (const CatalogueEpisode &e : s.episodes)
            episodes.append(QJsonObject{
                {QStringLiteral("number"), e.number},
                {QStringLiteral("title"), e.title},
                {QStringLiteral("sources"), sourcesJson(t, QStringLiteral("s%1e%2/").arg(s.number).arg(e.number))}});
        seasons.append(QJsonObject{{QStringLiteral("number"), s.number},
                                   {QStringLiteral("title"), s.title},
                                   {QStringLiteral("episodes"), episodes}});
    }
    return {{QStringLiteral("type"), QStringLiteral("series")},
            {QStringLiteral("season_numbers"), numbers},
            {QStringLiteral("seasons"), seasons}};
}

// Estimates a size from megabytes per minute: 90 minutes make 1980 MB in 1080p, 990 MB in 720p and
// 540 MB in a quality that names neither.
QString sizeText(const QString &quality, qint64 minutes)
{
    const double perMinute = quality.contains(QLatin1String("1080")) ? 22.0 : quality.contains(QLatin1String("720")) ? 11.0 : 6.0;
    return QStringLiteral("%1 MB").arg(qRound64(perMinute * minutes));
}

QJsonObject fileJson(const QString &url, const QString &size)
{
    return {{QStringLiteral("url"), url}, {QStringLiteral("size"), size}};
}

QJsonObject downloadsJson(const CatalogueTitle &t)
{
    // A title that can't be downloaded is still a successful answer: it has its type and an empty
    // list under the key that type uses, so clients can read it like a full one.
    if (!t.downloadable)
        return {{QStringLiteral("type"), t.series ? QStringLiteral("series") : QStringLiteral("movie")},
                {t.series ? QStringLiteral("seasons") : QStringLiteral("versions"), QJsonArray{}}};
    // Holds the fields that a film file and a season pack have in common; the callers add address
    // and size. "subtitle_kind" is null, not missing, for versions other than "subtitled".
    const auto qualityJson = [&t](const QString &version, const QString &quality) {
        QJsonObject q{{QStringLiteral("quality"), quality},
                      // Full HD in x265, the smaller qualities in x264.
                      {QStringLiteral("encoder"), quality.contains(QLatin1String("1080")) ? QStringLiteral("x265") : QStringLiteral("x264")},
                      {QStringLiteral("subtitle_kind"), version == QLatin1String("subtitled") ? QJsonValue(QStringLiteral("hardsub")) : QJsonValue()},
                      {QStringLiteral("description"), QStringLiteral("%1 %2").arg(versionLabel(version), quality)}};
        return q;
    };
    if (!t.series) {
        QJsonArray versions;
        for (const QString &version : t.versions) {
            QJsonArray files;
            for (const QString &quality : t.qualities) {
                QJsonObject q = qualityJson(version, quality);
                q.insert(QStringLiteral("url"), mediaUrl(t, QStringLiteral("dl/%1-%2.mkv").arg(version, quality)));
                q.insert(QStringLiteral("size"), sizeText(quality, t.runtimeMinutes));
                // The separate subtitle file is offered for films only; the season packs and
                // episode files below have no such key.
                if (version == QLatin1String("subtitled"))
                    q.insert(QStringLiteral("subtitle_url"), mediaUrl(t, QStringLiteral("dl/fa.srt")));
                files.append(q);
            }
            versions.append(QJsonObject{{QStringLiteral("type"), version},
                                        {QStringLiteral("label"), versionLabel(version)},
                                        {QStringLiteral("files"), files}});
        }
        return {{QStringLiteral("type"), QStringLiteral("movie")}, {QStringLiteral("versions"), versions}};
    }
    QJsonArray seasons;
    for (const CatalogueSeason &s : t.seasons) {
        QJsonArray versions;
        for (const QString &version : t.versions) {
            QJsonArray packs;
            for (const QString &quality : t.qualities) {
                // Starts as the pack of the season and receives the episode files further down, so
                // one object offers both ways to download this quality.
                QJsonObject q = qualityJson(version, quality);
                // The whole season as one pack, and one file per episode.
                q.insert(QStringLiteral("url"), mediaUrl(t, QStringLiteral("dl/s%1-%2-%3.zip").arg(s.number).arg(version, quality)));
                // The pack size uses the title's runtime for each episode: 10 episodes of 45
                // minutes in 720p give 11 * 450 = 4950 MB. An episode file uses its own duration
                // instead, so the file sizes need not add up to the pack size.
                q.insert(QStringLiteral("size"), sizeText(quality, t.runtimeMinutes * s.episodes.size()));
                QJsonArray episodes;
                for (const CatalogueEpisode &e : s.episodes) {
                    // The numbers fill %1 and %2 first, then the two strings take the markers that
                    // remain, giving "dl/s1e2-dubbed-720p.mkv". Whole minutes count for the size,
                    // so 2750 seconds are 45 minutes.
                    QJsonObject file = fileJson(
                        mediaUrl(t, QStringLiteral("dl/s%1e%2-%3-%4.mkv").arg(s.number).arg(e.number).arg(version, quality)),
                        sizeText(quality, e.durationSeconds / 60));
                    file.insert(QStringLiteral("number"), e.number);
                    episodes.append(file);
                }
                q.insert(QStringLiteral("episodes"), episodes);
                packs.append(q);
            }
            versions.append(QJsonObject{{QStringLiteral("type"), version},
                                        {QStringLiteral("label"), versionLabel(version)},
                                        {QStringLiteral("packs"), packs}});
        }
        seasons.append(QJsonObject{{QStringLiteral("number"), s.number}, {QStringLiteral("versions"), versions}});
    }
    return {{QStringLiteral("type"), QStringLiteral("series")}, {QStringLiteral("seasons"), seasons}};
}

// Shared by malformed and unknown ids, so a client can't tell the two apart.
Reply contentNotFound()
{
    return Reply::failure(404, QStringLiteral("content_not_found"), notFoundText(), QStringLiteral("NONE"));
}

// Names the parameter at fault in "param", so a client can point at one field although the message
// is the same for all of them.
Reply contentInvalidParams(const QString &param)
{
    return Reply::failure(400, QStringLiteral("lv_api_invalid_params"), texts::badRequest(), QStringLiteral("NONE"),
                          {{QStringLiteral("param"), param}});
}

// A path id is plain decimal digits.
std::optional<qint64> pathId(const Call &call, const QString &name = QStringLiteral("id"))
{
    // The limit of 18 digits keeps the largest id, 999999999999999999, within qint64, so the
    // conversion below can't overflow. Signs, spaces and an empty text don't match.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,18}$"));
    const QString text = call.pathParams.value(name);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    return text.toLongLong();
}

// The catalogue title the path's id names, if any.
const CatalogueTitle *titleAt(const Call &call)
{
    // Null stands for a malformed id as well as for an unknown one, so a handler needs a single
    // check before it uses the title.
    const auto id = pathId(call);
    return id ? catalogue::title(*id) : nullptr;
}

PageArgs contentPageArgs(const Call &call)
{
    PageArgs args;
    // A text that is no number converts to 0, and 0 or a negative page becomes page 1 instead of
    // an error.
    args.page = qMax<qint64>(1, call.query.value("page").text.toLongLong());
    // Limited to 1 to 50, so 200 gives 50 and 0 gives 1. Without the parameter the default in
    // PageArgs stays.
    if (call.query.contains("per_page"))
        args.perPage = qBound(qint64(1), call.query.value("per_page").text.toLongLong(), qint64(50));
    return args;
}

// The integer division rounds the percentage down. A point counts as completed from 95 percent on,
// compared by multiplication to avoid that rounding: of 1800 seconds, 1710 is completed and 1709
// is not, though it shows 94. A duration of 0 gives 0 percent and not completed. Season, episode
// and episode title are left out when there are none.
QJsonObject progressJson(qint64 position, qint64 duration, std::optional<qint64> season,
                         std::optional<qint64> episode, const QString &episodeTitle, bool isNext)
{
    const qint64 percent = duration > 0 ? position * 100 / duration : 0;
    QJsonObject o{{QStringLiteral("position_seconds"), position},
                  {QStringLiteral("duration_seconds"), duration},
                  {QStringLiteral("progress_percent"), percent},
                  {QStringLiteral("completed"), duration > 0 && position * 100 >= duration * 95},
                  {QStringLiteral("is_next_episode"), isNext}};
    if (season)
        o.insert(QStringLiteral("season"), *season);
    if (episode)
        o.insert(QStringLiteral("episode"), *episode);
    if (!episodeTitle.isEmpty())
        o.insert(QStringLiteral("episode_title"), episodeTitle);
    return o;
}

QJsonObject progressJson(const CatalogueTitle &t, const ContentState::Progress &p)
{
    // The title text is looked up at answer time, not saved with the point; an episode the title
    // doesn't have just leaves "episode_title" out.
    const CatalogueEpisode *e = p.season && p.episode ? t.episode(*p.season, *p.episode) : nullptr;
    return progressJson(p.positionSeconds, p.durationSeconds, p.season, p.episode, e ? e->title : QString(), false);
}

// Where to resume a title: its newest point, or the following episode once an
// episode is watched to the end; none for a film watched to the end.
std::optional<QJsonObject> resumeOf(const CatalogueTitle &t, const QList<ContentState::Progress> &saved)
{
    // The list is newest first, so the first point of this title decides and older ones are not
    // looked at. If episode 5 was left halfway after episode 6, episode 5 is what resumes.
    for (const ContentState::Progress &p : saved) {
        if (p.contentId != t.id)
            continue;
        const QJsonObject point = progressJson(t, p);
        if (!point.value(QStringLiteral("completed")).toBool())
            return point;
        // Nothing can follow a finished film, nor a point that doesn't name its episode.
        if (!t.series || !p.season || !p.episode)
            return std::nullopt;
        const auto next = t.after(*p.season, *p.episode);
        if (!next)
            return std::nullopt;
        // Starts the following episode at second 0. The season comes from next->first and not from
        // the finished point, so a change of season is carried over.
        return progressJson(0, next->second.durationSeconds, next->first, next->second.number, next->second.title,
                            true);
    }
    return std::nullopt;
}

} // namespace

// Keeps one point for each title, season and episode, with the latest at the front. Two empty
// optionals compare equal, so a film also has a single point that is replaced.
void ContentState::saveProgress(qint64 userId, const Progress &progress)
{
    QList<Progress> &saved = m_progress[userId];
    // The old point goes before the new one is added; in the other order the new one would match
    // and be removed as well.
    saved.removeIf([&progress](const Progress &p) {
        return p.contentId == progress.contentId && p.season == progress.season && p.episode == progress.episode;
    });
    saved.prepend(progress);
}

// Removes the points of all episodes of the title, so a series doesn't fall back to an older
// episode. The watchlist is left as it is.
void ContentState::dismissProgress(qint64 userId, qint64 contentId)
{
    m_progress[userId].removeIf([contentId](const Progress &p) { return p.contentId == contentId; });
}

// Lists each title once, in the order of its newest point. Finished films and series with no
// following episode are dropped, because resumeOf gives nothing for them.
QJsonArray inProgressItems(const ContentState &state, qint64 userId)
{
    const QList<ContentState::Progress> saved = state.progress(userId);
    QJsonArray items;
    QList<qint64> seen;
    for (const ContentState::Progress &p : saved) {
        // resumeOf searches the whole list itself, so visiting a title again for an older point
        // would add the same item twice.
        if (seen.contains(p.contentId))
            continue;
        seen << p.contentId;
        const CatalogueTitle *t = catalogue::title(p.contentId);
        const auto resume = t ? resumeOf(*t, saved) : std::nullopt;
        if (resume)
            items.append(QJsonObject{{QStringLiteral("content"), cardJson(*t)}, {QStringLiteral("resume"), *resume}});
    }
    return items;
}

// Finds the state by its type among the service's direct children, which spares callers from
// keeping a pointer. The process ends if addContentEndpoints has not run for this service.
ContentState &contentState(TestService &service)
{
    auto *state = service.findChild<ContentState *>(QString(), Qt::FindDirectChildrenOnly);
    if (!state)
        qFatal("the content endpoints are not installed");
    return *state;
}

void addContentEndpoints(TestService &service)
{
    // The service is the parent and owns the state, and the handlers below keep the bare pointer.
    // Call this function once for a service: a second call would create a second state beside the
    // first.
    ContentState *state = new ContentState(&service);

    // A public route that answers the JSON that `answer` makes of the title.
    const auto titleRoute = [&service](const QString &path, QJsonObject (*answer)(const CatalogueTitle &),
                                                   Access access) {
        // The function pointer is captured by value because the handler outlives this helper and
        // its arguments.
        service.route("GET", path, [answer](const Call &call) {
            const CatalogueTitle *t = titleAt(call);
            return t ? Reply::ok(answer(*t)) : contentNotFound();
        }, access);
    };
    // Doesn't go through titleRoute, since detailJson also needs the port of the request.
    service.route("GET", QStringLiteral("/content/{id}"), [](const Call &call) {
        const CatalogueTitle *t = titleAt(call);
        return t ? Reply::ok(detailJson(*t, call.request.port)) : contentNotFound();
    });
    titleRoute(QStringLiteral("/content/{id}/credits"), creditsJson, Access::Public);
    titleRoute(QStringLiteral("/content/{id}/episodes"), episodesJson, Access::Public);
    titleRoute(QStringLiteral("/content/{id}/streams"), streamsJson, Access::SignedIn);
    service.route("GET", QStringLiteral("/content/{id}/downloads"), [](const Call &call) {
        const CatalogueTitle *t = titleAt(call);
        if (!t)
            return contentNotFound();
        // Checked after the lookup, so an unknown id gives 404 and only this title, which does
        // exist, gives 403.
        if (t->id == sampleTitles::planOnly)
            return Reply::failure(403, QStringLiteral("lv_subscription_required"),
                                  QStringLiteral("دانلود این عنوان با اشتراک ویژه ممکن است."), QStringLiteral("BUY_PLAN"));
        return Reply::ok(downloadsJson(*t));
    }, Access::SignedIn);

    service.route("GET", QStringLiteral("/content/{id}/related"), [](const Call &call) {
        const CatalogueTitle *t = titleAt(call);
        if (!t)
            return contentNotFound();
        QJsonArray titles;
        QJsonArray collected;
        // A title shares the list when its first genre is the same; further genres don't count.
        // The collection takes up to four others, among them same-genre titles that come after the
        // list is full: with eight of them at the front, six are listed and two go to the
        // collection.
        for (const CatalogueTitle &other : catalogue::titles()) {
            if (other.id == t->id)
                continue;
            if (titles.size() < 6 && other.genres.value(0) == t->genres.value(0))
                titles.append(cardJson(other));
            else if (collected.size() < 4)
                collected.append(cardJson(other));
        }
        // The single collection is sent even when it is empty, with an "item_count" that matches
        // its items.
        const QJsonArray collections{QJsonObject{
            {QStringLiteral("id"), 77},
            {QStringLiteral("title"), QStringLiteral("برگزیده منتقدان")},
            {QStringLiteral("image_url"), catalogue::mediaBase() + QStringLiteral("/collections/77.jpg")},
            {QStringLiteral("item_count"), collected.size()},
            {QStringLiteral("items"), collected}}};
        return Reply::ok(QJsonObject{{QStringLiteral("titles"), titles}, {QStringLiteral("collections"), collections}});
    });

    service.route("GET", QStringLiteral("/content/{id}/me"), [state](const Call &call) {
        const CatalogueTitle *t = titleAt(call);
        if (!t)
            return contentNotFound();
        // One copy serves both the episode list and the resume point, so the two agree within an
        // answer.
        const QList<ContentState::Progress> saved = state->progress(call.userId);
        QJsonArray episodes;
        // For a series each saved episode is listed, newest first and finished ones included,
        // whereas "resume" names a single point or is null.
        if (t->series)
            for (const ContentState::Progress &p : saved)
                if (p.contentId == t->id && p.season && p.episode)
                    episodes.append(progressJson(*t, p));
        const auto resume = resumeOf(*t, saved);
        return Reply::ok(QJsonObject{{QStringLiteral("in_watchlist"), state->watchlist(call.userId).contains(t->id)},
                                     {QStringLiteral("my_rating"), QJsonValue()},
                                     {QStringLiteral("resume"), resume ? QJsonValue(*resume) : QJsonValue()},
                                     {QStringLiteral("episodes"), episodes}});
    }, Access::SignedIn);

    service.route("PUT", QStringLiteral("/content/{id}/progress"), [state](const Call &call) {
        const CatalogueTitle *t = titleAt(call);
        if (!t)
            return contentNotFound();
        ContentState::Progress p;
        p.contentId = t->id;
        const auto position = bodyInteger(call, "position_seconds");
        const auto duration = bodyInteger(call, "duration_seconds");
        // Position 0 is accepted as the start, but the duration below must be above 0. The checks
        // run in a fixed order, so a body with several errors reports the first one.
        if (!position || *position < 0)
            return contentInvalidParams(QStringLiteral("position_seconds"));
        if (!duration || *duration <= 0)
            return contentInvalidParams(QStringLiteral("duration_seconds"));
        // A position past the end is cut to the duration: 2000 of 1800 seconds is stored as 1800
        // and counts as completed.
        p.positionSeconds = qMin(*position, *duration);
        p.durationSeconds = *duration;
        // For a film, a season or episode in the body is ignored and not stored, so its points
        // can't split into several.
        if (t->series) {
            // An episode's point names the episode.
            p.season = bodyInteger(call, "season");
            p.episode = bodyInteger(call, "episode");
            // A missing season is reported as "season"; once a season is given, the error names
            // "episode", even if it is the season that the title doesn't have.
            if (!p.season || !p.episode || !t->episode(*p.season, *p.episode))
                return contentInvalidParams(p.season ? QStringLiteral("episode") : QStringLiteral("season"));
        }
        // Saved after the last check, so a refused request leaves the earlier point in place.
        state->saveProgress(call.userId, p);
        return Reply::ok(QJsonObject{{QStringLiteral("saved"), true}, {QStringLiteral("progress"), progressJson(*t, p)}});
    }, Access::SignedIn);

    service.route("DELETE", QStringLiteral("/content/{id}/progress"), [state](const Call &call) {
        const CatalogueTitle *t = titleAt(call);
        if (!t)
            return contentNotFound();
        // The answer is the same when nothing was saved for the title, so repeating the request
        // does no harm.
        state->dismissProgress(call.userId, t->id);
        return Reply::ok(QJsonObject{{QStringLiteral("dismissed"), true}});
    }, Access::SignedIn);

    service.route("GET", QStringLiteral("/me/watchlist"), [state](const Call &call) {
        QJsonArray cards;
        // Ids that the catalogue doesn't know are skipped here, while the ids route below returns
        // the stored list unfiltered and without pages.
        for (const qint64 id : state->watchlist(call.userId))
            if (const CatalogueTitle *t = catalogue::title(id))
                cards.append(cardJson(*t));
        return pageReply(cards, contentPageArgs(call));
    }, Access::SignedIn);

    service.route("GET", QStringLiteral("/me/watchlist/ids"), [state](const Call &call) {
        QJsonArray ids;
        for (const qint64 id : state->watchlist(call.userId))
            ids.append(id);
        return Reply::ok(QJsonObject{{QStringLiteral("ids"), ids}});
    }, Access::SignedIn);

    service.route("POST", QStringLiteral("/me/watchlist"), [state](const Call &call) {
        const auto id = bodyInteger(call, "content_id");
        if (!id)
            return contentInvalidParams(QStringLiteral("content_id"));
        if (!catalogue::title(*id))
            return contentNotFound();
        QList<qint64> ids = state->watchlist(call.userId);
        // New titles go to the front. Adding one that is already there succeeds too, but keeps its
        // old position and leaves the count unchanged.
        if (!ids.contains(*id))
            ids.prepend(*id);
        state->setWatchlist(call.userId, ids);
        return Reply::ok(QJsonObject{{QStringLiteral("message"), addedText()},
                                     {QStringLiteral("in_watchlist"), true},
                                     {QStringLiteral("count"), ids.size()}});
    }, Access::SignedIn);

    service.route("DELETE", QStringLiteral("/me/watchlist/{id}"), [state](const Call &call) {
        const auto id = pathId(call);
        // The title must exist in the catalogue, but needn't be on the list: removing an absent
        // one succeeds with the same count.
        if (!id || !catalogue::title(*id))
            return contentNotFound();
        QList<qint64> ids = state->watchlist(call.userId);
        ids.removeAll(*id);
        state->setWatchlist(call.userId, ids);
        return Reply::ok(QJsonObject{{QStringLiteral("message"), removedText()},
                                     {QStringLiteral("in_watchlist"), false},
                                     {QStringLiteral("count"), ids.size()}});
    }, Access::SignedIn);

    service.route("GET", QStringLiteral("/me/history"), [state](const Call &call) {
        // The filter may be left out; a value other than "in_progress" is refused rather than
        // ignored.
        if (call.query.contains("state") && call.query.value("state").text != "in_progress")
            return contentInvalidParams(QStringLiteral("state"));
        // The items are built in full before the page is cut, because how many there are is known
        // only after finished titles have dropped out.
        return pageReply(inProgressItems(*state, call.userId), contentPageArgs(call));
    }, Access::SignedIn);
}

} // namespace lv::testservice
