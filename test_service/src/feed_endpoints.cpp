/*
 * Builds the home page and the topic pages as JSON rows computed from the sample catalogue. Each
 * paged request builds its full list of rows first, then cuts out the page asked for and reports
 * the total, so the order of rows decides what a page holds. Small helpers select and sort titles
 * and turn them into cards, and the row builders wrap these in a common shape. The only state kept
 * here is the number of home rows per page; a user's titles in progress come from the content
 * endpoints' state on each request.
 */
#include "feed_endpoints.h"

#include "catalogue_sample.h"
#include "content_endpoints.h"
#include "listing_support.h"
#include "test_service.h"

#include <QJsonArray>

#include <algorithm>
#include <tuple>

namespace lv::testservice {

namespace {

using namespace catalogue;

QString topicMissingText() { return QStringLiteral("موضوع مورد نظر پیدا نشد."); }

// A static shared by the whole process, not by one service: a changed value stays for later
// services until setHomeRowsPerPage is called again.
int &rowsPerHomePage()
{
    static int rows = 4;
    return rows;
}
constexpr int kRowsPerTopicPage = 2;

// The tail is given without a leading slash, which is added here.
QString media(const QString &tail)
{
    return mediaBase() + QLatin1Char('/') + tail;
}

// The shape shared by the rows of both pages. The key of the list is a parameter because the image
// slider keeps its entries under "slides" and the other rows under "items". Extras such as "style"
// or "archive" are inserted by the caller afterwards.
QJsonObject row(const QString &id, const char *type, const QString &title, const char *itemsKey,
                const QJsonArray &items)
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("type"), QLatin1String(type)},
            {QStringLiteral("title"), title},
            {QLatin1String(itemsKey), items}};
}

// Keeps the order of the list and stops at the limit, so a caller that wants the best or newest
// titles has to sort first.
QJsonArray cardsOf(const QList<const CatalogueTitle *> &list, int limit = 12)
{
    QJsonArray out;
    for (qsizetype i = 0; i < list.size() && i < limit; ++i)
        out.append(cardJson(*list.at(i)));
    return out;
}

// Returns pointers into the list that titles() gives, in catalogue order. They are valid only
// while that list stays in place, so it must not be rebuilt while a page is being put together.
template<typename Pred>
QList<const CatalogueTitle *> where(Pred pred)
{
    QList<const CatalogueTitle *> out;
    for (const CatalogueTitle &t : titles())
        if (pred(t))
            out << &t;
    return out;
}

// Highest rating first. The sort is stable, so equal ratings keep their incoming order and the
// answer is the same each time. The list is taken by value, which leaves the caller's order alone.
QList<const CatalogueTitle *> byImdb(QList<const CatalogueTitle *> list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const CatalogueTitle *a, const CatalogueTitle *b) { return a->imdb > b->imdb; });
    return list;
}

// Latest year first; titles of the same year keep their incoming order.
QList<const CatalogueTitle *> newest(QList<const CatalogueTitle *> list)
{
    std::stable_sort(list.begin(), list.end(),
                     [](const CatalogueTitle *a, const CatalogueTitle *b) { return a->year > b->year; });
    return list;
}

QJsonObject heroItem(const CatalogueTitle &t)
{
    QJsonArray genreTerms;
    // A slug without a matching genre is left out rather than sent as an empty term.
    for (const QString &slug : t.genres)
        if (const CatalogueTerm *g = genre(slug))
            genreTerms.append(termJson(*g));
    // Kept in a variable because the ratings are read back from it, so the copy beside the card
    // and the one inside it agree.
    const QJsonObject card = cardJson(t);
    return {{QStringLiteral("content"), card},
            {QStringLiteral("backdrop_url"), media(QStringLiteral("%1/backdrop.jpg").arg(t.id))},
            {QStringLiteral("year"), t.year},
            {QStringLiteral("genres"), genreTerms},
            {QStringLiteral("runtime_minutes"), t.runtimeMinutes},
            {QStringLiteral("age_rating"), t.ageRating},
            {QStringLiteral("plot"), QStringLiteral("داستان %1.").arg(t.titleFa)},
            {QStringLiteral("update_reason"), t.series ? QJsonValue(t.updateReason) : QJsonValue()},
            {QStringLiteral("ratings"), card.value(QStringLiteral("ratings"))}};
}

QJsonObject seriesUpdate(const CatalogueTitle &t)
{
    return {{QStringLiteral("content"), cardJson(t)},
            {QStringLiteral("backdrop_url"), media(QStringLiteral("%1/backdrop.jpg").arg(t.id))},
            {QStringLiteral("update_reason"), t.updateReason}};
}

// The scope is the prefix of the archive key: "genre:" with the term's slug opens the archive of
// that genre. The count is worked out by the caller, since each taxonomy matches titles in its own
// way.
QJsonObject termCard(const char *taxonomy, const char *scope, const CatalogueTerm &term, qint64 count)
{
    return {{QStringLiteral("taxonomy"), QLatin1String(taxonomy)},
            {QStringLiteral("id"), term.id},
            {QStringLiteral("name"), term.name},
            {QStringLiteral("slug"), term.slug},
            {QStringLiteral("archive"), archiveJson(QLatin1String(scope) + term.slug, term.name)},
            {QStringLiteral("image_url"), media(QStringLiteral("terms/%1.jpg").arg(term.slug))},
            {QStringLiteral("count"), count}};
}

// A standing entry for the continue-watching row. The percentage is a whole-number division that
// rounds down, so 1260 of 2700 seconds gives 46, and the duration must not be zero. A series is
// placed at season 1, episode 2, whichever title it is.
QJsonObject continueItem(const CatalogueTitle &t, qint64 position, qint64 duration)
{
    QJsonObject resume{{QStringLiteral("position_seconds"), position},
                       {QStringLiteral("duration_seconds"), duration},
                       {QStringLiteral("progress_percent"), qint64(position * 100 / duration)},
                       {QStringLiteral("completed"), false},
                       {QStringLiteral("is_next_episode"), false}};
    if (t.series) {
        resume.insert(QStringLiteral("season"), 1);
        resume.insert(QStringLiteral("episode"), 2);
        resume.insert(QStringLiteral("episode_title"), QStringLiteral("قسمت دوم"));
    }
    return {{QStringLiteral("content"), cardJson(t)}, {QStringLiteral("resume"), resume}};
}

// What a slide opens: the type, plus one value under a key that depends on the type. A null key
// leaves just the type.
QJsonObject action(const char *type, const char *key, const QJsonValue &value)
{
    QJsonObject a{{QStringLiteral("type"), QLatin1String(type)}};
    if (key)
        a.insert(QLatin1String(key), value);
    return a;
}

// A signed-in caller's continue-watching row: `ownItems` (the titles the user
// has in progress), then the sample's two standing entries not among them.
QJsonArray homeRows(bool signedIn, const QJsonArray &ownItems = {})
{
    const auto all = where([](const CatalogueTitle &) { return true; });
    const auto series = where([](const CatalogueTitle &t) { return t.series; });

    QJsonArray hero;
    for (const CatalogueTitle *t : byImdb(all).mid(0, 5))
        hero.append(heroItem(*t));

    // Ranked by the same order as the hero row, so its first five titles are the hero's titles.
    QJsonObject topRated = row(QStringLiteral("top-rated"), "content_row", QStringLiteral("برترین‌ها"), "items",
                               cardsOf(byImdb(all), 10));
    topRated.insert(QStringLiteral("style"), QStringLiteral("ranked"));
    topRated.insert(QStringLiteral("archive"),
                    archiveJson(QStringLiteral("all"), QStringLiteral("برترین‌ها"), QStringLiteral("imdb"),
                                QStringLiteral("desc")));

    QJsonArray updates;
    for (const CatalogueTitle *t : newest(series).mid(0, 8))
        updates.append(seriesUpdate(*t));
    QJsonObject seriesUpdates =
        row(QStringLiteral("series-updates"), "series_updates", QStringLiteral("سریال‌های به‌روز شده"), "items", updates);
    seriesUpdates.insert(QStringLiteral("archive"),
                         archiveJson(QStringLiteral("series"), QStringLiteral("سریال‌ها"), QStringLiteral("newest")));

    // Each count is taken over the whole catalogue, so a genre that no title uses still gets a
    // card, with a count of 0.
    QJsonArray genreCards;
    for (const CatalogueTerm &g : genres())
        genreCards.append(termCard("genres", "genre:", g, where([&g](const CatalogueTitle &t) {
                                                    return t.genres.contains(g.slug);
                                                }).size()));
    QJsonObject genreRow = row(QStringLiteral("genres"), "term_row", QStringLiteral("ژانرها"), "items", genreCards);
    genreRow.insert(QStringLiteral("terms_taxonomy"), QStringLiteral("genres"));

    // Only topics inside a group get a card here; the groups themselves are listed by "/topics".
    QJsonArray topicCards;
    for (const CatalogueTopic &t : topics())
        if (!t.group.isEmpty())
            topicCards.append(topicCardJson(t));

    // The slides cover the four kinds of action and also entries with fields left out: the second
    // has no subtitle, the third no title either, and the last is an image alone.
    const QJsonArray slides{
        QJsonObject{{QStringLiteral("image_url"), media(QStringLiteral("banners/1.jpg"))},
                    {QStringLiteral("title"), QStringLiteral("تازه‌ها")},
                    {QStringLiteral("subtitle"), QStringLiteral("هر هفته فیلم‌های تازه")},
                    {QStringLiteral("action"), action("content", "content_id", firstTitleId + 1)}},
        QJsonObject{{QStringLiteral("image_url"), media(QStringLiteral("banners/2.jpg"))},
                    {QStringLiteral("title"), QStringLiteral("سینمای ایران")},
                    {QStringLiteral("action"), action("topic", "topic_slug", QStringLiteral("سینمای-ایران"))}},
        QJsonObject{{QStringLiteral("image_url"), media(QStringLiteral("banners/3.jpg"))},
                    {QStringLiteral("action"), action("archive", "archive",
                                                      archiveJson(QStringLiteral("free"), QStringLiteral("رایگان‌ها"),
                                                                  {}, {}, true))}},
        QJsonObject{{QStringLiteral("image_url"), media(QStringLiteral("banners/4.jpg"))},
                    {QStringLiteral("title"), QStringLiteral("خرید اشتراک")},
                    {QStringLiteral("action"), action("url", "url", QStringLiteral("https://lv.test/plans"))}},
        QJsonObject{{QStringLiteral("image_url"), media(QStringLiteral("banners/5.jpg"))}},
    };

    QJsonObject freeRow = row(QStringLiteral("free"), "content_row", QStringLiteral("تماشای رایگان"), "items",
                              cardsOf(where([](const CatalogueTitle &t) { return t.isFree; })));
    freeRow.insert(QStringLiteral("free_only"), true);
    freeRow.insert(QStringLiteral("archive"),
                   archiveJson(QStringLiteral("free"), QStringLiteral("تماشای رایگان"), {}, {}, true));

    QJsonObject newestSeries = row(QStringLiteral("newest-series"), "content_row", QStringLiteral("تازه‌ترین سریال‌ها"),
                                   "items", cardsOf(newest(series)));
    newestSeries.insert(QStringLiteral("style"), QStringLiteral("wide"));
    newestSeries.insert(QStringLiteral("archive"),
                        archiveJson(QStringLiteral("series"), QStringLiteral("سریال‌ها"), QStringLiteral("newest"),
                                    QStringLiteral("desc")));

    QJsonArray countryCards;
    for (const CatalogueTerm &c : countries())
        countryCards.append(termCard("countries", "country:", c, where([&c](const CatalogueTitle &t) {
                                                         return t.country == c.slug;
                                                     }).size()));
    QJsonObject countryRow = row(QStringLiteral("countries"), "term_row", QStringLiteral("کشورها"), "items", countryCards);
    countryRow.insert(QStringLiteral("terms_taxonomy"), QStringLiteral("countries"));

    QJsonObject dubbed = row(QStringLiteral("dubbed"), "content_row", QStringLiteral("دوبله فارسی"), "items",
                             cardsOf(where([](const CatalogueTitle &t) { return t.dubbed; })));

    // From here the order is the order on the page. Signed out there are 11 rows; the continue row
    // makes 12 and goes third, pushing the later ones down by one. At 4 rows a page, "genres" is
    // thus on page 1 when signed out and on page 2 when signed in.
    QJsonArray rows{row(QStringLiteral("hero"), "hero", QString(), "items", hero), topRated};
    if (signedIn) {
        QJsonArray items = ownItems;
        // Looks through items by reference, so it also sees a standing entry appended earlier in
        // the loop. A title the user has in progress is therefore not listed twice, and the user's
        // own position is the one shown.
        const auto listed = [&items](qint64 id) {
            return std::any_of(items.cbegin(), items.cend(), [id](const QJsonValue &item) {
                return item[QStringLiteral("content")][QStringLiteral("id")].toInteger() == id;
            });
        };
        // The fourth and fifth titles of the catalogue, which must hold at least five. They follow
        // the user's own items and so are not placed by time.
        for (const auto &[t, position, duration] : {std::tuple{&titles().at(3), 1260, 2700},
                                                    std::tuple{&titles().at(4), 3000, 6000}})
            if (!listed(t->id))
                items.append(continueItem(*t, position, duration));
        rows.append(row(QStringLiteral("continue"), "continue_watching", QStringLiteral("ادامه تماشا"), "items", items));
    }
    rows.append(seriesUpdates);
    rows.append(genreRow);
    rows.append(row(QStringLiteral("topics"), "topic_row", QStringLiteral("موضوع‌ها"), "items", topicCards));
    rows.append(row(QStringLiteral("banners"), "image_slider", QString(), "slides", slides));
    rows.append(freeRow);
    // A kind of row a later version of the client shows.
    rows.append(row(QStringLiteral("promo"), "promo_strip", QStringLiteral("پیشنهاد ویژه"), "items", QJsonArray{}));
    rows.append(newestSeries);
    rows.append(countryRow);
    rows.append(dubbed);
    return rows;
}

} // namespace

// The home page without titles of the caller's own; a signed-in caller still gets the two standing
// entries.
Reply homePage(const Call &call)
{
    return homePageFor(call, {});
}

Reply homePageFor(const Call &call, const QJsonArray &ownItems)
{
    // The page size is set by the service, so a request that names per_page is refused, whatever
    // its value, with the same error as a bad page.
    const auto page = pageArgsOf(call, rowsPerHomePage());
    if (!page || call.query.contains("per_page"))
        return invalidParams("page");
    // Goes by the prefix of the header, not by call.userId. The prefix decides whether the
    // continue row exists; the user decides only which items are handed in as ownItems.
    const bool signedIn = call.request.header("Authorization").startsWith("Bearer ");
    const QJsonArray rows = homeRows(signedIn, ownItems);
    return Reply::ok(QJsonObject{{QStringLiteral("widgets"), sliceOf(rows, *page)}},
                     {{QStringLiteral("pagination"), paginationOf(rows.size(), *page)}});
}

// Zero or a negative number brings back the default of 4, which a test can use to undo its change.
void setHomeRowsPerPage(int rows)
{
    rowsPerHomePage() = rows > 0 ? rows : 4;
}

namespace {

// An empty group marks a topic as a group, and a child names its group by slug. The nesting is one
// level deep: a topic below a child would appear nowhere in this answer.
Reply topicGroups()
{
    QJsonArray groups;
    for (const CatalogueTopic &g : topics()) {
        if (!g.group.isEmpty())
            continue;
        QJsonArray children;
        for (const CatalogueTopic &c : topics())
            if (c.group == g.slug)
                children.append(topicCardJson(c));
        QJsonObject group = topicCardJson(g);
        group.insert(QStringLiteral("children"), children);
        groups.append(group);
    }
    return Reply::ok(groups);
}

// Returns four rows for any topic, with empty lists where nothing matches, so the paging is the
// same for all: at 2 rows a page, "all" and "related" come first, then "best" and "series".
QJsonArray topicRows(const CatalogueTopic &topic)
{
    const auto list = titlesOf(topic);
    // Related are the topic's children and the others of its own group. The test for an empty
    // group matters: without it, every top-level group would count as a sibling of every other,
    // since their group fields are all empty.
    QJsonArray related;
    for (const CatalogueTopic &t : topics())
        if (t.slug != topic.slug && (t.group == topic.slug || (!topic.group.isEmpty() && t.group == topic.group)))
            related.append(topicCardJson(t));

    QJsonObject all = row(QStringLiteral("topic-%1-all").arg(topic.id), "content_row", topic.title, "items",
                          cardsOf(list, 24));
    QJsonObject best = row(QStringLiteral("topic-%1-best").arg(topic.id), "content_row", QStringLiteral("برترین‌ها"),
                           "items", cardsOf(byImdb(list), 10));
    best.insert(QStringLiteral("style"), QStringLiteral("ranked"));
    // Unlike the home page's updates, these are neither sorted by year nor capped at eight.
    QJsonArray updates;
    for (const CatalogueTitle *t : list)
        if (t->series)
            updates.append(seriesUpdate(*t));
    return {all, row(QStringLiteral("topic-%1-related").arg(topic.id), "topic_row", QStringLiteral("موضوع‌های مرتبط"),
                     "items", related),
            best,
            row(QStringLiteral("topic-%1-series").arg(topic.id), "series_updates", QStringLiteral("سریال‌ها"), "items",
                updates)};
}

Reply topicPage(const Call &call)
{
    // Qualified because the variable being declared already hides the function of the same name.
    // The slug is checked before the page, so an unknown topic with a bad page number answers
    // topic_not_found.
    const CatalogueTopic *topic = catalogue::topic(call.pathParams.value(QStringLiteral("slug")));
    if (!topic)
        return notFound("topic_not_found", topicMissingText());
    const auto page = pageArgsOf(call, kRowsPerTopicPage);
    if (!page || call.query.contains("per_page"))
        return invalidParams("page");
    // Stays null for a top-level group, and is then sent as a JSON null like the empty
    // description, so the keys are present in each answer.
    const CatalogueTopic *parent = nullptr;
    for (const CatalogueTopic &t : topics())
        if (t.slug == topic->group)
            parent = &t;
    QJsonArray children;
    for (const CatalogueTopic &c : topics())
        if (c.group == topic->slug)
            children.append(topicCardJson(c));
    const QJsonObject header{
        {QStringLiteral("id"), topic->id},
        {QStringLiteral("slug"), topic->slug},
        {QStringLiteral("title"), topic->title},
        {QStringLiteral("image_url"), media(QStringLiteral("topics/%1.jpg").arg(topic->id))},
        {QStringLiteral("description"), topic->description.isEmpty() ? QJsonValue() : QJsonValue(topic->description)},
        {QStringLiteral("cover_url"), media(QStringLiteral("topics/%1-cover.jpg").arg(topic->id))},
        {QStringLiteral("parent"), parent ? QJsonValue(topicCardJson(*parent)) : QJsonValue()},
        {QStringLiteral("children"), children},
        {QStringLiteral("archive"), topic->group.isEmpty() ? QJsonValue()
                                                           : QJsonValue(archiveJson(QStringLiteral("topic:") + topic->slug, topic->title))},
    };
    // Only the rows are paged; the header goes out whole with each page.
    const QJsonArray rows = topicRows(*topic);
    return Reply::ok(QJsonObject{{QStringLiteral("topic"), header}, {QStringLiteral("widgets"), sliceOf(rows, *page)}},
                     {{QStringLiteral("pagination"), paginationOf(rows.size(), *page)}});
}

} // namespace

// The home handler keeps a reference to the service, which must outlive its routes. The state is
// read on each request, so progress saved between two calls shows up in the second. A userId of 0
// means no known user, and no items are looked up.
void addFeedEndpoints(TestService &service)
{
    service.route("GET", QStringLiteral("/home"), [&service](const Call &call) {
        return homePageFor(call, call.userId ? inProgressItems(contentState(service), call.userId) : QJsonArray());
    });
    service.route("GET", QStringLiteral("/topics"), [](const Call &) { return topicGroups(); });
    service.route("GET", QStringLiteral("/topics/{slug}"), &topicPage);
}

} // namespace lv::testservice
