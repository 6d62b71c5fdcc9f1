/*
 * Answers catalogue listing, filter panel, search and people requests from the in-memory sample
 * catalogue. Listing and panel share one path: filtersOf reads and checks the parameters, and
 * passes tests each title against them, so that the panel's counts agree with the listing.
 * Handlers validate first and reply with an error before touching the data. The search routes
 * share one SearchState, which addCatalogEndpoints creates and their handlers keep alive; the
 * other handlers hold no state between calls.
 */
#include "catalog_endpoints.h"

#include "catalogue_sample.h"
#include "listing_support.h"
#include "test_service.h"

#include <QJsonArray>

#include <algorithm>
#include <memory>

namespace lv::testservice {

namespace {

using catalogue::cardJson;

QString personMissingText() { return QStringLiteral("شخص مورد نظر پیدا نشد."); }

// One way to sort the listing: the request's value for it, the label shown in the panel, and the
// direction used when the request gives none.
struct SortSpec
{
    const char *key;
    const char *label;
    const char *defaultOrder;
};

// The table both checks the "sort" parameter and fills the panel. The comparison in catalog knows
// "imdb" and "title" by name and sorts by year for anything else, so a new row also needs a branch
// there.
const SortSpec kSorts[] = {
    {"newest", "جدیدترین", "desc"},
    {"imdb", "امتیاز IMDb", "desc"},
    {"title", "عنوان", "asc"},
};

// Null for an unknown key, which catalog reports as a bad parameter.
const SortSpec *sortNamed(const QString &key)
{
    for (const SortSpec &s : kSorts)
        if (key == QLatin1String(s.key))
            return &s;
    return nullptr;
}

// The filters of a catalogue request, as the service reads its parameters.
struct Filters
{
    // Empty means no section limit, the same as "all".
    QString scope;
    QString q;
    QStringList genres;
    QStringList genresNot;
    QStringList countries;
    QString type;
    // An unset optional means no bound, so zero can still be a real one.
    std::optional<qint64> yearFrom;
    std::optional<qint64> yearTo;
    std::optional<double> imdbMin;
    // Runtime in minutes: a minimum, as for every range but the year.
    std::optional<qint64> runtimeMin;
    // Holds keys of kFeatures only, namely those sent as "true".
    QStringList features;
};

// Request key and panel label of each switch. passes and panelOf compare these keys by name, so a
// new row has to be handled in both.
const char *const kFeatures[][2] = {{"free", "رایگان"}, {"dubbed", "دوبله"}, {"subtitled", "زیرنویس"}};

QStringList listParam(const Call &call, const char *name)
{
    // Empty parts are skipped, so "a,,b" gives two entries and an empty text gives an empty list,
    // which the filters read as no limit.
    return queryText(call, name).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// The sections archive links name: "all", "movies", "series", "free", or one
// term or topic as "genre:<slug>", "country:<slug>", "topic:<slug>".
bool scopeKnown(const QString &scope)
{
    if (QStringList{QStringLiteral("all"), QStringLiteral("movies"), QStringLiteral("series"), QStringLiteral("free")}
            .contains(scope))
        return true;
    // Everything after the first colon: "genre:drama" gives "drama".
    const QString slug = scope.section(QLatin1Char(':'), 1);
    if (scope.startsWith(QLatin1String("genre:")))
        return catalogue::genre(slug) != nullptr;
    if (scope.startsWith(QLatin1String("country:")))
        return catalogue::country(slug) != nullptr;
    if (scope.startsWith(QLatin1String("topic:")))
        return catalogue::topic(slug) != nullptr;
    return false;
}

// Expects a scope that is empty or has passed scopeKnown, since the topic lookup below is
// dereferenced without a check. An empty scope and "all" match none of the branches and let the
// title through.
bool inScope(const CatalogueTitle &t, const QString &scope)
{
    if (scope == QLatin1String("movies"))
        return !t.series;
    if (scope == QLatin1String("series"))
        return t.series;
    if (scope == QLatin1String("free"))
        return t.isFree;
    const QString slug = scope.section(QLatin1Char(':'), 1);
    if (scope.startsWith(QLatin1String("genre:")))
        return t.genres.contains(slug);
    if (scope.startsWith(QLatin1String("country:")))
        return t.country == slug;
    // The title is looked up by address, so it must be the catalogue's own object and not a copy.
    if (scope.startsWith(QLatin1String("topic:")))
        return catalogue::titlesOf(*catalogue::topic(slug)).contains(&t);
    return true;
}

// Sets `bad` to the first parameter the service cannot use.
Filters filtersOf(const Call &call, const char **bad)
{
    // Callers must look at `bad` before using the result: an unknown scope is still stored in it,
    // and inScope may not be given one.
    Filters f;
    *bad = nullptr;
    f.scope = queryText(call, "scope");
    if (!f.scope.isEmpty() && !scopeKnown(f.scope))
        *bad = "scope";
    // Trimmed, so a text of blanks alone sets no text filter.
    f.q = queryText(call, "q").trimmed();
    f.genres = listParam(call, "genres");
    f.genresNot = listParam(call, "genres_not");
    f.countries = listParam(call, "countries");
    f.type = queryText(call, "type");
    if (!f.type.isEmpty() && f.type != QLatin1String("movie") && f.type != QLatin1String("series"))
        *bad = "type";
    // Reads one optional number. A missing parameter leaves the field unset and is fine, while one
    // that is present but unreadable is reported. The test is on the optional and not on its
    // value, so 0 is accepted.
    const auto number = [&](const char *name, auto *out, auto read) {
        if (!call.query.contains(name))
            return;
        *out = read(call, name);
        if (!*out)
            *bad = name;
    };
    number("year_from", &f.yearFrom, queryInteger);
    number("year_to", &f.yearTo, queryInteger);
    number("imdb_min", &f.imdbMin, queryNumber);
    number("runtime", &f.runtimeMin, queryInteger);
    // A switch is on for "true" and off for "false" or an empty text; other values are refused.
    for (const auto &feature : kFeatures) {
        const QString value = queryText(call, feature[0]);
        if (value == QLatin1String("true"))
            f.features << QLatin1String(feature[0]);
        else if (!value.isEmpty() && value != QLatin1String("false"))
            *bad = feature[0];
    }
    return f;
}

// Names the filter that passes leaves out; "none" applies them all.
enum class Group { none, genres, countries, type, year, imdb, runtime, features };

// Whether a title passes the filters, leaving out one group's own (for its counts).
bool passes(const CatalogueTitle &t, const Filters &f, Group skip = Group::none)
{
    // Scope and search text belong to no group, so they also narrow the counts of each panel
    // option.
    if (!inScope(t, f.scope))
        return false;
    if (!f.q.isEmpty() && !t.title.contains(f.q, Qt::CaseInsensitive) && !t.titleFa.contains(f.q))
        return false;
    // Wanted and unwanted genres form one group and are skipped together. One wanted genre is
    // enough for a title to stay, but a single unwanted one removes it, even if it has a wanted
    // one too.
    if (skip != Group::genres) {
        if (!f.genres.isEmpty()
            && std::none_of(f.genres.cbegin(), f.genres.cend(), [&t](const QString &g) { return t.genres.contains(g); }))
            return false;
        if (std::any_of(f.genresNot.cbegin(), f.genresNot.cend(), [&t](const QString &g) { return t.genres.contains(g); }))
            return false;
    }
    if (skip != Group::countries && !f.countries.isEmpty() && !f.countries.contains(t.country))
        return false;
    // The type is "movie" or "series" by now, so comparing two booleans is enough: for "movie" the
    // left side is false, and a title with series set is dropped.
    if (skip != Group::type && !f.type.isEmpty() && (f.type == QLatin1String("series")) != t.series)
        return false;
    // Both ends are included: 2000 to 2010 keeps titles of 2000 and of 2010.
    if (skip != Group::year && ((f.yearFrom && t.year < *f.yearFrom) || (f.yearTo && t.year > *f.yearTo)))
        return false;
    if (skip != Group::imdb && f.imdbMin && t.imdb < *f.imdbMin)
        return false;
    if (skip != Group::runtime && f.runtimeMin && t.runtimeMinutes < *f.runtimeMin)
        return false;
    if (skip != Group::features) {
        // Features add up, unlike genres and countries: a title needs each one that was asked for.
        for (const QString &feature : f.features) {
            if ((feature == QLatin1String("free") && !t.isFree) || (feature == QLatin1String("dubbed") && !t.dubbed)
                || (feature == QLatin1String("subtitled") && !t.subtitled))
                return false;
        }
    }
    return true;
}

// Counts the titles an option would match under the other groups' filters. Its own group is left
// out, so that with "movie" chosen the "series" option still shows how many titles a switch would
// give, not zero.
qint64 countOf(const Filters &f, Group group, const std::function<bool(const CatalogueTitle &)> &has)
{
    return std::count_if(catalogue::titles().cbegin(), catalogue::titles().cend(),
                         [&](const CatalogueTitle &t) { return passes(t, f, group) && has(t); });
}

QJsonObject option(const QString &value, const QString &label, qint64 count)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}, {QStringLiteral("count"), count}};
}

// Each group carries the same five keys: a group of options has a null range, and a range group
// has an empty list of options.
QJsonObject group(const char *key, const char *label, const char *kind, const QJsonArray &options,
                  const QJsonValue &range = QJsonValue())
{
    return {{QStringLiteral("key"), QLatin1String(key)},
            {QStringLiteral("label"), QString::fromUtf8(label)},
            {QStringLiteral("kind"), QLatin1String(kind)},
            {QStringLiteral("options"), options},
            {QStringLiteral("range"), range}};
}

QJsonObject range(double min, double max, double step)
{
    return {{QStringLiteral("min"), min}, {QStringLiteral("max"), max}, {QStringLiteral("step"), step}};
}

// Builds the panel for the current filters. Each option's count is a separate walk over all
// titles, which suits a small sample but grows with options times titles.
QJsonObject panelOf(const Filters &f)
{
    QJsonArray genreOptions;
    // The lambda holds the loop variable by reference, which works because countOf runs it before
    // returning.
    for (const CatalogueTerm &g : catalogue::genres())
        genreOptions.append(option(g.slug, g.name, countOf(f, Group::genres, [&g](const CatalogueTitle &t) {
                                       return t.genres.contains(g.slug);
                                   })));
    QJsonArray countryOptions;
    for (const CatalogueTerm &c : catalogue::countries())
        countryOptions.append(option(c.slug, c.name, countOf(f, Group::countries, [&c](const CatalogueTitle &t) {
                                         return t.country == c.slug;
                                     })));
    const QJsonArray typeOptions{
        option(QStringLiteral("movie"), QStringLiteral("فیلم"),
               countOf(f, Group::type, [](const CatalogueTitle &t) { return !t.series; })),
        option(QStringLiteral("series"), QStringLiteral("سریال"),
               countOf(f, Group::type, [](const CatalogueTitle &t) { return t.series; }))};
    QJsonArray featureOptions;
    for (const auto &feature : kFeatures) {
        const QString key = QLatin1String(feature[0]);
        featureOptions.append(option(key, QString::fromUtf8(feature[1]),
                                     countOf(f, Group::features, [&key](const CatalogueTitle &t) {
                                         // The last branch takes any key but "free" and "dubbed"
                                         // as "subtitled".
                                         return key == QLatin1String("free") ? t.isFree
                                                : key == QLatin1String("dubbed") ? t.dubbed
                                                                                 : t.subtitled;
                                     })));
    }
    QJsonArray sorts;
    for (const SortSpec &s : kSorts)
        sorts.append(QJsonObject{{QStringLiteral("key"), QLatin1String(s.key)},
                                 {QStringLiteral("label"), QString::fromUtf8(s.label)},
                                 {QStringLiteral("default_order"), QLatin1String(s.defaultOrder)}});
    // Nothing is skipped here, so this is the number of titles catalog finds for the same filters.
    const qint64 total = countOf(f, Group::none, [](const CatalogueTitle &) { return true; });
    // The default sort repeats the one catalog falls back to, and the two must stay in step. The
    // limits of the ranges below are constants, not taken from the titles left after filtering.
    return {{QStringLiteral("title"), QStringLiteral("فیلم‌ها و سریال‌ها")},
            {QStringLiteral("total"), total},
            {QStringLiteral("sorts"), sorts},
            {QStringLiteral("default_sort"), QStringLiteral("newest")},
            {QStringLiteral("default_order"), QStringLiteral("desc")},
            {QStringLiteral("groups"),
             QJsonArray{group("genres", "ژانر", "multi_exclude", genreOptions),
                        group("countries", "کشور", "multi", countryOptions),
                        group("type", "نوع", "single", typeOptions),
                        group("year", "سال ساخت", "range", {}, range(1990, 2024, 1)),
                        group("imdb_min", "حداقل امتیاز IMDb", "range", {}, range(0, 10, 0.5)),
                        group("runtime", "مدت (دقیقه)", "range", {}, range(20, 180, 5)),
                        group("features", "ویژگی‌ها", "toggles", featureOptions)}}};
}

// Checks the filters, page, sort and order in that sequence, and the first of these steps to fail
// decides the error. Only then are the titles filtered, sorted and turned into cards.
Reply catalog(const Call &call)
{
    const char *bad = nullptr;
    const Filters f = filtersOf(call, &bad);
    if (bad)
        return invalidParams(bad);
    const auto page = pageArgsOf(call, 24);
    if (!page)
        return invalidParams("page");
    const QString sortKey = queryText(call, "sort");
    // An empty sort counts as "newest"; only an unknown key is an error.
    const SortSpec *sort = sortNamed(sortKey.isEmpty() ? QStringLiteral("newest") : sortKey);
    if (!sort)
        return invalidParams("sort");
    // The sort's own direction applies only when the parameter is absent; one that is present must
    // be exactly "asc" or "desc".
    const QString order = call.query.contains("order") ? queryText(call, "order") : QLatin1String(sort->defaultOrder);
    if (order != QLatin1String("asc") && order != QLatin1String("desc"))
        return invalidParams("order");

    // Pointers into the catalogue, so sorting moves no titles.
    QList<const CatalogueTitle *> found;
    for (const CatalogueTitle &t : catalogue::titles())
        if (passes(t, f))
            found << &t;
    const QString key = QLatin1String(sort->key);
    // Always sorts upwards; the direction is applied afterwards. Titles with equal ratings or
    // names keep their catalogue order, and equal years are settled by id.
    std::stable_sort(found.begin(), found.end(), [&key](const CatalogueTitle *a, const CatalogueTitle *b) {
        if (key == QLatin1String("imdb"))
            return a->imdb < b->imdb;
        if (key == QLatin1String("title"))
            return a->title < b->title;
        return a->year != b->year ? a->year < b->year : a->id < b->id;
    });
    // Reversing also turns ties round: ratings A 7.0, B 8.1, C 7.0 sort to A, C, B and come out as
    // B, C, A.
    if (order == QLatin1String("desc"))
        std::reverse(found.begin(), found.end());
    QJsonArray cards;
    for (const CatalogueTitle *t : found)
        cards.append(cardJson(*t));
    return pageReply(cards, *page);
}

// Takes the same filter parameters as catalog and refuses the same values, but does not look at
// page, sort or order.
Reply filters(const Call &call)
{
    const char *bad = nullptr;
    const Filters f = filtersOf(call, &bad);
    if (bad)
        return invalidParams(bad);
    return Reply::ok(panelOf(f));
}

// Search texts with their counts, held in memory only and starting from sample entries. Nothing
// here removes an entry, so each new tracked text makes the list longer.
struct SearchState
{
    QList<std::pair<QString, int>> trending{
        {QStringLiteral("رود"), 12}, {QStringLiteral("The Lost"), 9}, {QStringLiteral("شب"), 7},
        {QStringLiteral("Mirror"), 4}, {QStringLiteral("جاده طلایی"), 2}};

    void track(const QString &text)
    {
        // Case is ignored and the first spelling is kept: tracking "the lost" raises "The Lost"
        // from 9 to 10.
        for (auto &[query, count] : trending) {
            if (query.compare(text, Qt::CaseInsensitive) == 0) {
                ++count;
                return;
            }
        }
        trending.append({text, 1});
    }
};

Reply search(SearchState &state, const Call &call)
{
    const QString q = queryText(call, "q").trimmed();
    if (q.isEmpty())
        return invalidParams("q");
    // Counted before the lookup, so a tracked search that finds nothing is recorded as well.
    if (queryText(call, "track") == QLatin1String("true"))
        state.track(q);
    QJsonArray content;
    qint64 contentTotal = 0;
    for (const CatalogueTitle &t : catalogue::titles()) {
        if (t.title.contains(q, Qt::CaseInsensitive) || t.titleFa.contains(q)) {
            // The total keeps counting once the cards stop at 20: 35 matches give 20 cards and a
            // total of 35.
            if (++contentTotal <= 20)
                content.append(cardJson(t));
        }
    }
    QJsonArray people;
    qint64 peopleTotal = 0;
    for (const CataloguePerson &p : catalogue::people()) {
        if (p.name.contains(q, Qt::CaseInsensitive) || (!p.nameFa.isEmpty() && p.nameFa.contains(q))) {
            // The same scheme for people, with at most ten cards.
            if (++peopleTotal <= 10)
                people.append(catalogue::personCardJson(p));
        }
    }
    return Reply::ok(QJsonObject{{QStringLiteral("content"), content},
                                 {QStringLiteral("content_total"), contentTotal},
                                 {QStringLiteral("people"), people},
                                 {QStringLiteral("people_total"), peopleTotal}});
}

Reply trending(const SearchState &state)
{
    // Sorts a copy, so the shared list keeps the order in which texts were first seen. As the sort
    // is stable, texts with equal counts come out in that order.
    QList<std::pair<QString, int>> sorted = state.trending;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    QJsonArray out;
    for (qsizetype i = 0; i < sorted.size() && i < 10; ++i)
        out.append(QJsonObject{{QStringLiteral("query"), sorted.at(i).first},
                               {QStringLiteral("count"), sorted.at(i).second}});
    return Reply::ok(out);
}

// Null both for an id that is not a number and for one the catalogue does not have, so callers
// answer the two alike.
const CataloguePerson *personOf(const Call &call)
{
    bool ok = false;
    const qint64 id = call.pathParams.value(QStringLiteral("id")).toLongLong(&ok);
    return ok ? catalogue::person(id) : nullptr;
}

QJsonArray rolesJson(const QStringList &roles)
{
    QJsonArray out;
    for (const QString &r : roles)
        out.append(r);
    return out;
}

Reply person(const Call &call)
{
    const CataloguePerson *p = personOf(call);
    if (!p)
        return notFound("people_not_found", personMissingText());
    qint64 acted = 0, directed = 0, wrote = 0;
    for (const CatalogueCredit &c : catalogue::credits(p->id)) {
        // Each test adds 0 or 1. A credit as both actor and director counts under both, so the
        // three sums can exceed the number of credits.
        acted += c.roles.contains(QLatin1String("actor"));
        directed += c.roles.contains(QLatin1String("director"));
        wrote += c.roles.contains(QLatin1String("writer"));
    }
    // An empty text in the sample means unknown and is sent as null.
    const auto textOrNull = [](const QString &s) { return s.isEmpty() ? QJsonValue() : QJsonValue(s); };
    // The image address is taken from the person's card, so both replies show the same one. The
    // biography is null only when both languages are empty; with one of them it is an object whose
    // other entry is null. An age of 0 is sent as null too.
    return Reply::ok(QJsonObject{
        {QStringLiteral("id"), p->id},
        {QStringLiteral("name"), p->name},
        {QStringLiteral("name_fa"), textOrNull(p->nameFa)},
        {QStringLiteral("image_url"), catalogue::personCardJson(*p).value(QStringLiteral("image_url"))},
        {QStringLiteral("roles"), rolesJson(p->roles)},
        {QStringLiteral("known_for"), textOrNull(p->knownFor)},
        {QStringLiteral("bio"), p->bioFa.isEmpty() && p->bioEn.isEmpty()
                                    ? QJsonValue()
                                    : QJsonValue(QJsonObject{{QStringLiteral("fa"), textOrNull(p->bioFa)},
                                                             {QStringLiteral("en"), textOrNull(p->bioEn)}})},
        {QStringLiteral("birth_date_jalali"), textOrNull(p->birthJalali)},
        {QStringLiteral("death_date_jalali"), textOrNull(p->deathJalali)},
        {QStringLiteral("age"), p->age ? QJsonValue(p->age) : QJsonValue()},
        {QStringLiteral("place_of_birth"), textOrNull(p->placeOfBirth)},
        {QStringLiteral("credits_count"), QJsonObject{{QStringLiteral("actor"), acted},
                                                      {QStringLiteral("director"), directed},
                                                      {QStringLiteral("writer"), wrote}}}});
}

Reply credits(const Call &call)
{
    // The person is checked before the page, so an unknown id gives "not found" even when the page
    // is bad.
    const CataloguePerson *p = personOf(call);
    if (!p)
        return notFound("people_not_found", personMissingText());
    const auto page = pageArgsOf(call, 21);
    if (!page)
        return invalidParams("page");
    QJsonArray all;
    // Each credit must point to a title, as its card is built without a check.
    for (const CatalogueCredit &c : catalogue::credits(p->id))
        all.append(QJsonObject{{QStringLiteral("content"), cardJson(*c.title)},
                               {QStringLiteral("roles"), rolesJson(c.roles)}});
    return pageReply(all, *page);
}

} // namespace

void addCatalogEndpoints(TestService &service)
{
    // One state for each call of this function. Both search handlers hold a share of it, so it
    // lives as long as either of them and a tracked search shows up in the trending list.
    const auto state = std::make_shared<SearchState>();
    service.route("GET", QStringLiteral("/catalog"), &catalog);
    service.route("GET", QStringLiteral("/catalog/filters"), &filters);
    service.route("GET", QStringLiteral("/search"), [state](const Call &call) { return search(*state, call); });
    service.route("GET", QStringLiteral("/search/trending"), [state](const Call &) { return trending(*state); });
    service.route("GET", QStringLiteral("/people/{id}"), &person);
    service.route("GET", QStringLiteral("/people/{id}/credits"), &credits);
}

} // namespace lv::testservice
