/*
 * Checks how the home and topic feeds are read, first from JSON alone and then through
 * DiscoverRepository against a local test service. The describe() overloads flatten each model
 * into one line of text, so a table can hold the expected result, or the expected error, as a
 * plain string. The row and item tables show which faults are tolerated and which stop the read
 * with a ParseError. The service tests look at both ends: the request that arrived, with its path,
 * query and headers, and the result the repository returned. The last table swaps in hand-made
 * answers to show how a malformed one is reported.
 */
#include "api/path_segment.h"
#include "models/feed_models.h"
#include "models/lv_action.h"
#include "models/topic_models.h"
#include "repositories/discover_repository.h"
#include "support/describe.h"
#include "support/outcome.h"
#include "support/service_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;
using testservice::Reply;

namespace {


// The fields are split by bars, as in s|T|"imdb"|"asc"|free=true. Sort and order may be absent and
// then show as a dash.
QString describe(const ArchiveLink &a)
{
    return QStringLiteral("%1|%2|%3|%4|free=%5").arg(a.scope, a.title, s(a.sort), s(a.order), s(a.freeOnly));
}

// The archive is optional in several models, so this overload writes a dash for none and otherwise
// hands over to the one above.
QString describe(const std::optional<ArchiveLink> &a)
{
    return a ? describe(*a) : QStringLiteral("-");
}

// Values are shown whatever the action type is, so a test can see that a field is kept even where
// the type has no use for it.
QString describe(const LvAction &a)
{
    return QStringLiteral("%1 id=%2 slug=%3 archive=%4 url=%5")
        .arg(textForm(a.type), s(a.contentId), s(a.topicSlug), describe(a.archive), s(a.url));
}

// Absent genres give a dash and an empty list gives [], so the two cases stay apart in the tables.
// The plot is not shown.
QString describe(const HeroItem &h)
{
    return QStringLiteral("%1 backdrop=%2 year=%3 genres=%4 runtime=%5 age=%6 update=%7 imdb=%8")
        .arg(QString::number(h.content.id), s(h.backdropUrl), s(h.year),
             h.genres ? each(*h.genres, [](const Term &t) { return t.slug; }) : QStringLiteral("-"),
             s(h.runtimeMinutes), s(h.ageRating), s(h.updateReason),
             h.ratings.imdb ? QString::number(*h.ratings.imdb) : QStringLiteral("-"));
}

QString describe(const SeriesUpdateItem &i)
{
    return QStringLiteral("%1 backdrop=%2 update=%3").arg(QString::number(i.content.id), s(i.backdropUrl), s(i.updateReason));
}

QString describe(const TermCard &t)
{
    return QStringLiteral("%1 %2 %3 (%4) image=%5").arg(QString::number(t.id), t.name, t.slug, describe(t.archive), s(t.imageUrl));
}

QString describe(const TopicCard &t)
{
    return QStringLiteral("%1 %2 %3 image=%4").arg(QString::number(t.id), t.slug, t.title, s(t.imageUrl));
}

QString describe(const ImageSlide &i)
{
    return QStringLiteral("%1 title=%2 (%3)").arg(i.imageUrl, s(i.title), describe(i.action));
}

// as<T>() gives null when the widget holds another kind, so the chain stops at the branch that
// fits. The line begins with the name of the kind, then the id and the title; homeOnTheWire() and
// topicsOnTheWire() cut out that first word to compare kinds.
QString describe(const HomeWidget &w)
{
    const QString head = w.id() + QLatin1Char(' ') + s(w.title()) + QLatin1Char(' ');
    if (const auto *r = w.as<HeroWidget>())
        return "hero " + head + each(r->items, [](const HeroItem &i) { return describe(i); });
    // Cards are reduced to their ids, as the row's own fields are what matters here.
    if (const auto *r = w.as<ContentRowWidget>())
        return "content_row " + head + textForm(r->style) + " (" + describe(r->archive) + ") free=" + s(r->freeOnly)
               + ' ' + each(r->items, [](const ContentCard &c) { return QString::number(c.id); });
    if (const auto *r = w.as<SeriesUpdatesWidget>())
        return "series_updates " + head + '(' + describe(r->archive) + ") free=" + s(r->freeOnly) + ' '
               + each(r->items, [](const SeriesUpdateItem &i) { return describe(i); });
    // The row's taxonomy is optional, so one that is not recognised shows as a dash.
    if (const auto *r = w.as<TermRowWidget>())
        return "term_row " + head + (r->taxonomy ? textForm(*r->taxonomy) : QStringLiteral("-")) + ' '
               + each(r->items, [](const TermCard &t) { return describe(t); });
    if (const auto *r = w.as<TopicRowWidget>())
        return "topic_row " + head + each(r->items, [](const TopicCard &t) { return describe(t); });
    if (const auto *r = w.as<ImageSliderWidget>())
        return "image_slider " + head + each(r->slides, [](const ImageSlide &i) { return describe(i); });
    // Reached when the six casts above gave null, so the widget has to be a
    // ContinueWatchingWidget. Another kind of widget needs its own branch before this line, or r
    // would be null here.
    const auto *r = w.as<ContinueWatchingWidget>();
    return "continue_watching " + head
           + each(r->items, [](const ContinueItem &i) {
                 return QStringLiteral("%1@%2").arg(i.content.id).arg(i.resume.positionSeconds);
             });
}

// Shows slugs and titles but no id: the id is required in the JSON, yet the model does not keep
// it.
QString describe(const TopicGroup &g)
{
    return g.slug + ' ' + g.title + ' ' + each(g.children, [](const TopicCard &c) { return c.slug; });
}

QString describe(const TopicDetail &t)
{
    return t.title + " (" + describe(t.archive) + ')';
}

// Builds the full text that rows() and items() give for a ParseError, "error:" included. model is
// the innermost one being read: a bad field inside a term card names TermCard and not the
// HomeWidget around it.
QString failure(const char *model, const char *key, const QString &description)
{
    return QStringLiteral("error:ModelReadError\nCould not create `%1`.\nThere is a problem with \"%2\".\n%3")
        .arg(QLatin1String(model), QLatin1String(key), description);
}

// This card and the archive below hold just the fields that the rows need in order to succeed, so
// a row that fails does so through its own fault.
const char kCard[] = R"({"id":1,"type":"movie","title":"T"})";
const char kArchive[] = R"({"scope":"all","title":"A"})";

// The replacement is case-sensitive, so the "archive" keys stay and the bare word ARCHIVE becomes
// the object. No other text in the JSON may contain CARD or ARCHIVE in capitals.
QByteArray fill(const char *text)
{
    return QByteArray(text).replace("CARD", kCard).replace("ARCHIVE", kArchive);
}

} // namespace

class FeedTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest finds this slot by its name and runs it once before the first test, so sharedPki()
    // has been called before any ServiceRig is built.
    void initTestCase() { sharedPki(); }
    void rows_data();
    void rows();
    void items_data();
    void items();
    void pathSegment_data();
    void pathSegment();
    void homeOnTheWire();
    void topicsOnTheWire();
    void topicSlugsStayOneSegment_data();
    void topicSlugsStayOneSegment();
    void answerShapes_data();
    void answerShapes();
};

// ---- rows

void FeedTest::rows_data()
{
    QTest::addColumn<QByteArray>("json"); // the row list
    QTest::addColumn<QString>("expected"); // one row a line, or "error:" and the error text

    // The error text lists the values in this order, so the order counts in the two rows that use
    // it.
    const QString taxonomies = QStringLiteral("genres, countries, languages, categories");

    // No list at all means no rows, whereas a value of another type, as in the next row, is an
    // error.
    QTest::newRow("absent") << QByteArray("null") << "";
    QTest::newRow("not a list") << QByteArray("{}") << "error:Expected a list of rows, got an object.";
    // A row that is not an object is reported with its index, because no model has begun to read
    // it and there is no key to name.
    QTest::newRow("a null row") << QByteArray("[null]") << "error:Expected a row object at index 0, got null.";
    // Four rows go in and one comes out. The unknown type, the absent type and the number 7 are
    // each skipped without an error, while the known row stays even though it has no items.
    QTest::newRow("unknown, untyped and non-text types give no row")
        << fill(R"([{"id":"a","type":"banner_ad"},{"id":"b"},{"id":"c","type":7},{"id":"d","type":"topic_row"}])")
        << "topic_row d - []";
    // The fields common to all rows are read before the type is judged, so skipping an unknown
    // type does not hide a missing id.
    QTest::newRow("an unknown type without id still fails")
        << QByteArray(R"([{"type":"banner_ad"}])") << failure("HomeWidget", "id", "Expected a string, got nothing.");
    // The archive is among those common fields. The error names ArchiveLink, since the fault lies
    // inside it.
    QTest::newRow("an unknown type with a malformed archive still fails")
        << QByteArray(R"([{"id":"a","type":"banner_ad","archive":{"title":"A"}}])")
        << failure("ArchiveLink", "scope", "Expected a string, got nothing.");
    QTest::newRow("a title of the wrong type")
        << QByteArray(R"([{"id":"a","title":3,"type":"hero"}])")
        << failure("HomeWidget", "title", "Expected a string, got a number.");
    QTest::newRow("an archive that is a text") << QByteArray(R"([{"id":"a","type":"hero","archive":"x"}])")
                                               << failure("HomeWidget", "archive", "Expected an object, got a string.");
    // The hero widget has no place for an archive, so it does not appear in the result, though a
    // malformed one would still fail.
    QTest::newRow("hero: archive read, not kept")
        << fill(R"([{"id":"h","type":"hero","archive":ARCHIVE,"items":[{"content":CARD}]}])")
        << "hero h - [1 backdrop=- year=- genres=- runtime=- age=- update=- imdb=-]";
    QTest::newRow("content_row: style, archive and free-only")
        << fill(R"([{"id":"r","title":"T","type":"content_row","style":"ranked","archive":ARCHIVE,"free_only":true,"items":[CARD]}])")
        << "content_row r \"T\" RowStyle.ranked (all|A|-|-|free=false) free=true [1]";
    // In a row, free_only as a text counts as false. In an ArchiveLink the same value is an error;
    // see the item table.
    QTest::newRow("content_row: no style, free-only as a text")
        << fill(R"([{"id":"r","type":"content_row","free_only":"true"}])")
        << "content_row r - RowStyle.poster (-) free=false []";
    // Both the unknown name and the number fall back to the poster style. The expected text has
    // two lines because rows() joins the rows with a line break.
    QTest::newRow("content_row: unknown and non-text styles")
        << fill(R"([{"id":"r","type":"content_row","style":"huge"},{"id":"s","type":"content_row","style":2}])")
        << "content_row r - RowStyle.poster (-) free=false []\ncontent_row s - RowStyle.poster (-) free=false []";
    QTest::newRow("content_row: items an object")
        << QByteArray(R"([{"id":"r","type":"content_row","items":{}}])")
        << failure("HomeWidget", "items", "Expected an array, got an object.");
    // The element is not an object, so no card model has started, and the error names the list's
    // key in HomeWidget.
    QTest::newRow("content_row: a null card") << QByteArray(R"([{"id":"r","type":"content_row","items":[null]}])")
                                              << failure("HomeWidget", "items", "Expected an object, got null.");
    QTest::newRow("series_updates keeps archive and free-only")
        << fill(R"([{"id":"u","type":"series_updates","archive":ARCHIVE,"free_only":true,"items":[{"content":CARD,"update_reason":"new"}]}])")
        << "series_updates u - (all|A|-|-|free=false) free=true [1 backdrop=- update=\"new\"]";
    // The row's own taxonomy is lenient: "tags" becomes none. The taxonomy of a card is strict, as
    // the row "a card of an unknown taxonomy fails" shows.
    QTest::newRow("term_row: unknown row taxonomy, known card taxonomy")
        << fill(R"([{"id":"t","type":"term_row","terms_taxonomy":"tags","items":[{"taxonomy":"genres","id":4,"name":"N","slug":"n","archive":ARCHIVE,"count":3}]}])")
        << "term_row t - - [4 N n (all|A|-|-|free=false) image=-]";
    QTest::newRow("term_row: countries") << QByteArray(R"([{"id":"t","type":"term_row","terms_taxonomy":"countries"}])")
                                         << "term_row t - CatalogTaxonomy.countries []";
    QTest::newRow("term_row: a card of an unknown taxonomy fails")
        << fill(R"([{"id":"t","type":"term_row","items":[{"taxonomy":"tags","id":4,"name":"N","slug":"n","archive":ARCHIVE}]}])")
        << failure("TermCard", "taxonomy", "`tags` is not one of the supported values: " + taxonomies);
    // An absent value and an unsupported one give different texts, though both list the supported
    // values.
    QTest::newRow("term_row: a card without taxonomy fails")
        << fill(R"([{"id":"t","type":"term_row","items":[{"id":4,"name":"N","slug":"n","archive":ARCHIVE}]}])")
        << failure("TermCard", "taxonomy", "A value must be provided. Supported values: " + taxonomies);
    QTest::newRow("term_row: a card without archive fails")
        << QByteArray(R"([{"id":"t","type":"term_row","items":[{"taxonomy":"genres","id":4,"name":"N","slug":"n"}]}])")
        << failure("TermCard", "archive", "Expected an object, got nothing.");
    // The count is not part of the description, but its type is still checked.
    QTest::newRow("term_row: a count of the wrong type fails")
        << fill(R"([{"id":"t","type":"term_row","items":[{"taxonomy":"genres","id":4,"name":"N","slug":"n","archive":ARCHIVE,"count":"3"}]}])")
        << failure("TermCard", "count", "Expected an integer, got a string.");
    QTest::newRow("topic_row")
        << QByteArray(R"([{"id":"p","type":"topic_row","items":[{"id":8,"slug":"s","title":"T","image_url":"i"}]}])")
        << "topic_row p - [8 s T image=\"i\"]";
    // Slides are read from "slides", so an "items" list is passed over and the slider is empty
    // rather than malformed.
    QTest::newRow("image_slider: slides under items give none")
        << QByteArray(R"([{"id":"b","type":"image_slider","items":[{"image_url":"x"}]}])") << "image_slider b - []";
    // The first three slides end with the same action, none: it is absent in the first, null in
    // the second and of the unknown type "play" in the third. The last two keep the archive and
    // the topic slug.
    QTest::newRow("image_slider: actions")
        << fill(R"([{"id":"b","type":"image_slider","slides":[{"image_url":"1"},{"image_url":"2","action":null,"subtitle":"s"},{"image_url":"3","title":"T","action":{"type":"play"}},{"image_url":"4","action":{"type":"archive","archive":ARCHIVE}},{"image_url":"5","action":{"type":"topic","topic_slug":"k"}}]}])")
        << "image_slider b - [1 title=- (ActionType.none id=- slug=- archive=- url=-), "
           "2 title=- (ActionType.none id=- slug=- archive=- url=-), "
           "3 title=\"T\" (ActionType.none id=- slug=- archive=- url=-), "
           "4 title=- (ActionType.archive id=- slug=- archive=all|A|-|-|free=false url=-), "
           "5 title=- (ActionType.topic id=- slug=\"k\" archive=- url=-)]";
    QTest::newRow("image_slider: a slide without image fails")
        << QByteArray(R"([{"id":"b","type":"image_slider","slides":[{"title":"T"}]}])")
        << failure("ImageSlide", "image_url", "Expected a string, got nothing.");
    // The subtitle does not show in the description either; this row proves that it is read and
    // checked.
    QTest::newRow("image_slider: subtitle of the wrong type fails")
        << QByteArray(R"([{"id":"b","type":"image_slider","slides":[{"image_url":"x","subtitle":1}]}])")
        << failure("ImageSlide", "subtitle", "Expected a string, got a number.");
    // 1@60 is the card id and the resume position in seconds; the duration of 600 is not shown.
    QTest::newRow("continue_watching")
        << fill(R"([{"id":"c","type":"continue_watching","items":[{"content":CARD,"resume":{"position_seconds":60,"duration_seconds":600}}]}])")
        << "continue_watching c - [1@60]";
    QTest::newRow("continue_watching: an item without resume fails")
        << fill(R"([{"id":"c","type":"continue_watching","items":[{"content":CARD}]}])")
        << failure("ContinueItem", "resume", "Expected an object, got nothing.");
}

void FeedTest::rows()
{
    // The local variable json hides the helper of the same name, which is why the call below is
    // written ::json.
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    QString actual;
    // parseWidgets() throws for the list as a whole, so one bad row means no rows at all. Storing
    // either the lines or the error in one string lets a single comparison cover both outcomes.
    try {
        QStringList lines;
        for (const HomeWidget &w : parseWidgets(::json(json)))
            lines << describe(w);
        actual = lines.join('\n');
    } catch (const ParseError &e) {
        actual = "error:" + e.message();
    }
    QCOMPARE(actual, expected);
}

// ---- item models read on their own

void FeedTest::items_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected");

    // The runtime 95.5 is cut to 95, while the rating 7.5 keeps its fraction.
    QTest::newRow("hero: everything")
        << "HeroItem"
        << fill(R"({"content":CARD,"backdrop_url":"b","year":2001,"genres":[{"id":1,"name":"D","slug":"drama"}],"runtime_minutes":95.5,"age_rating":"R","plot":"p","update_reason":"u","ratings":{"imdb":7.5}})")
        << "1 backdrop=\"b\" year=2001 genres=[drama] runtime=95 age=\"R\" update=\"u\" imdb=7.5";
    // An empty list must not turn into an absent one: the result is [] and not a dash.
    QTest::newRow("hero: empty genres is a list") << "HeroItem" << fill(R"({"content":CARD,"genres":[]})")
                                                  << "1 backdrop=- year=- genres=[] runtime=- age=- update=- imdb=-";
    // The plot is missing from the description, so a wrong type is the way to show that it is
    // checked.
    QTest::newRow("hero: plot of the wrong type") << "HeroItem" << fill(R"({"content":CARD,"plot":{}})")
                                                  << failure("HeroItem", "plot", "Expected a string, got an object.");
    QTest::newRow("hero: no content") << "HeroItem" << QByteArray("{}")
                                      << failure("HeroItem", "content", "Expected an object, got nothing.");
    QTest::newRow("archive: everything")
        << "ArchiveLink" << QByteArray(R"({"scope":"s","title":"T","sort":"imdb","order":"asc","free_only":true})")
        << "s|T|\"imdb\"|\"asc\"|free=true";
    // Stricter than free_only in a row, where a text is taken as false.
    QTest::newRow("archive: free_only as a text fails")
        << "ArchiveLink" << QByteArray(R"({"scope":"s","title":"T","free_only":"true"})")
        << failure("ArchiveLink", "free_only", "Expected a boolean, got a string.");
    QTest::newRow("archive: no title") << "ArchiveLink" << QByteArray(R"({"scope":"s"})")
                                       << failure("ArchiveLink", "title", "Expected a string, got nothing.");
    // The type is url, yet the content id, the slug and the archive are kept too; the reader does
    // not clear what the type does not need.
    QTest::newRow("action: every value kept")
        << "LvAction" << fill(R"({"type":"url","content_id":4,"topic_slug":"t","archive":ARCHIVE,"url":"https://x"})")
        << "ActionType.url id=4 slug=\"t\" archive=all|A|-|-|free=false url=\"https://x\"";
    // Only the type is lenient: a number gives none, while a number as the url in the next row is
    // an error.
    QTest::newRow("action: a type that is not a text") << "LvAction" << QByteArray(R"({"type":3})")
                                                       << "ActionType.none id=- slug=- archive=- url=-";
    QTest::newRow("action: a url of the wrong type") << "LvAction" << QByteArray(R"({"type":"url","url":5})")
                                                     << failure("LvAction", "url", "Expected a string, got a number.");
    QTest::newRow("topic group: no children")
        << "TopicGroup" << QByteArray(R"({"id":1,"slug":"s","title":"T"})") << "s T []";
    QTest::newRow("topic group: a null child")
        << "TopicGroup" << QByteArray(R"({"id":1,"slug":"s","title":"T","children":[null]})")
        << failure("TopicGroup", "children", "Expected an object, got null.");
    // Leaving out the id is the way to show that it is still required, as the model gives no
    // access to it afterwards.
    QTest::newRow("topic group: id read, not kept") << "TopicGroup" << QByteArray(R"({"slug":"s","title":"T"})")
                                                    << failure("TopicGroup", "id", "Expected an integer, got nothing.");
    QTest::newRow("topic: no archive") << "TopicDetail" << QByteArray(R"({"id":1,"slug":"s","title":"T"})") << "T (-)";
    QTest::newRow("topic: archive")
        << "TopicDetail" << fill(R"({"id":1,"slug":"s","title":"T","parent":null,"children":[],"archive":ARCHIVE})")
        << "T (all|A|-|-|free=false)";
    // The parent is read as a TopicCard, so it needs a slug and a title of its own. Here it has
    // just an id, and the slug is the first thing found missing.
    QTest::newRow("topic: a malformed parent fails")
        << "TopicDetail" << QByteArray(R"({"id":1,"slug":"s","title":"T","parent":{"id":2}})")
        << failure("TopicCard", "slug", "Expected a string, got nothing.");
    QTest::newRow("topic: cover of the wrong type fails")
        << "TopicDetail" << QByteArray(R"({"id":1,"slug":"s","title":"T","cover_url":1})")
        << failure("TopicDetail", "cover_url", "Expected a string, got a number.");
}

void FeedTest::items()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    // toObject() gives an empty object for a value that is not one, so a mistake in a table would
    // show up as a missing field.
    const QJsonObject object = ::json(json).toObject();
    QString actual;
    try {
        // The last else takes any other name, so a misspelt model in the table would be read as a
        // TopicDetail.
        if (model == "HeroItem")
            actual = describe(HeroItem::fromJson(object));
        else if (model == "ArchiveLink")
            actual = describe(ArchiveLink::fromJson(object));
        else if (model == "LvAction")
            actual = describe(LvAction::fromJson(object));
        else if (model == "TopicGroup")
            actual = describe(TopicGroup::fromJson(object));
        else
            actual = describe(TopicDetail::fromJson(object));
    } catch (const ParseError &e) {
        actual = "error:" + e.message();
    }
    QCOMPARE(actual, expected);
}

// ---- the topic slug as one path segment

void FeedTest::pathSegment_data()
{
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("segment");
    QTest::newRow("plain") << "k-drama" << "k-drama";
    // A plain slash would split the slug into two path segments; as %2F it stays inside one.
    QTest::newRow("slash") << "a/b" << "a%2Fb";
    QTest::newRow("space") << "a b" << "a%20b";
    // These marks may stand in a path segment as they are, so they are not encoded.
    QTest::newRow("marks kept") << "it's_(new)!*~." << "it's_(new)!*~.";
    // Left as they are, ? and # would end the path, and the rest of the slug would be read as a
    // query or a fragment.
    QTest::newRow("query and fragment marks") << "a?b#c&d=e+f" << "a%3Fb%23c%26d%3De%2Bf";
    // The escapes are of UTF-8 bytes: four letters of two bytes each give eight escapes, the first
    // letter being %D9%81.
    QTest::newRow("Persian") << "فیلم" << "%D9%81%DB%8C%D9%84%D9%85";
    // The percent sign is encoded as well, so %d9 becomes %25d9 and decoding once gives back the
    // same text. It also means that a slug must be encoded just once.
    QTest::newRow("already encoded text stays text") << "%d9%81" << "%25d9%2581";
    // Dots are kept, and this slug is no dot segment. The slugs "." and ".." are refused; see
    // topicSlugsStayOneSegment_data().
    QTest::newRow("dots among other marks") << "..a" << "..a";
}

void FeedTest::pathSegment()
{
    QFETCH(QString, slug);
    QFETCH(QString, segment);
    QCOMPARE(encodePathSegment(slug), segment);
}

// ---- against the test service

void FeedTest::homeOnTheWire()
{
    // Declared before the repository, so it is destroyed after it; the repository is built on the
    // rig's api.
    ServiceRig rig({BaseMode::Normal});
    DiscoverRepository repository(*rig.api);

    const auto guest = await(repository.home(1));
    // On a failure this ends the test and prints the outcome, so success() below is not used
    // without a result.
    QVERIFY2(guest.isSuccess(), qPrintable(outcomeOf(guest)));
    // Taken before signIn(), so it can be set against the signed-in pages below, where a
    // "continue" row appears as well.
    QCOMPARE(each(guest.success()->data.items, [](const HomeWidget &w) { return w.id(); }),
             QStringLiteral("[hero, top-rated, series-updates, genres]"));

    rig.signIn();
    QStringList kinds;
    QStringList ids;
    for (int page = 1; page <= 3; ++page) {
        const auto result = await(repository.home(page));
        QVERIFY2(result.isSuccess(), qPrintable(outcomeOf(result)));
        // The guest request and the earlier pages went to the same path, so the last entry is the
        // one just made.
        const auto seen = rig.seen("/home").last();
        QCOMPARE(seen.rawQuery, QStringLiteral("page=%1").arg(page).toUtf8());
        QVERIFY(seen.header("Authorization").startsWith("Bearer "));
        // Pages 1 and 2 announce more, and page 3 is the end.
        QCOMPARE(result.success()->data.hasMore, page < 3);
        for (const HomeWidget &w : result.success()->data.items) {
            ids << w.id();
            kinds << describe(w).section(' ', 0, 0);
        }
    }
    // The service's "promo_strip" row is left out.
    QCOMPARE(ids, (QStringList{"hero", "top-rated", "continue", "series-updates", "genres", "topics", "banners", "free",
                               "newest-series", "countries", "dubbed"}));
    // Kinds repeat among the eleven rows, so they are compared as a set. It holds the seven kinds
    // that describe() knows, which means the sample exercises each of them.
    QCOMPARE(QSet<QString>(kinds.cbegin(), kinds.cend()),
             (QSet<QString>{"hero", "content_row", "series_updates", "term_row", "topic_row", "image_slider",
                            "continue_watching"}));

    const auto first = await(repository.home(1));
    // Rows are picked by position, so this and the indexes below depend on the order in the
    // service's sample. The index counts rows after unknown ones have been left out.
    const HomeWidget &top = first.success()->data.items[1];
    QCOMPARE(textForm(top.as<ContentRowWidget>()->style), QStringLiteral("RowStyle.ranked"));
    QCOMPARE(describe(top.as<ContentRowWidget>()->archive), QStringLiteral("all|برترین‌ها|\"imdb\"|\"desc\"|free=false"));
    const auto second = await(repository.home(2));
    const auto *slider = second.success()->data.items[2].as<ImageSliderWidget>();
    QVERIFY(slider);
    // The slides are compared by action type alone; the five of them cover the types content,
    // topic, archive, url and none.
    QCOMPARE(each(slider->slides, [](const ImageSlide &i) { return textForm(i.action.type); }),
             QStringLiteral("[ActionType.content, ActionType.topic, ActionType.archive, ActionType.url, ActionType.none]"));
    QVERIFY(second.success()->data.items[3].as<ContentRowWidget>()->freeOnly);
}

void FeedTest::topicsOnTheWire()
{
    ServiceRig rig({BaseMode::Normal});
    // Signed in on purpose: the topic requests must go out without an Authorization header even
    // though a session exists, unlike the home requests above.
    rig.signIn();
    DiscoverRepository repository(*rig.api);

    const auto groups = await(repository.topics());
    QVERIFY2(groups.isSuccess(), qPrintable(outcomeOf(groups)));
    QVERIFY(rig.seen("/topics").last().header("Authorization").isEmpty());
    // The slugs come through as plain text. One contains a slash and one looks percent-encoded,
    // and neither is decoded or changed on reading.
    QCOMPARE(each(groups.success()->data, [](const TopicGroup &g) { return describe(g); }),
             QStringLiteral("[collections مجموعه‌ها [award-winners, family-night, %d8%b9%d9%84%d9%85%db%8c], "
                            "world-cinema سینمای جهان [سینمای-ایران, k-drama, japan/anime]]"));

    const auto first = await(repository.topic("award-winners"));
    QVERIFY2(first.isSuccess(), qPrintable(outcomeOf(first)));
    const auto seen = rig.seen("/topics/award-winners").last();
    // topic() was called without a page, so its default has to be 1, and it is sent rather than
    // left out.
    QCOMPARE(seen.rawQuery, QByteArray("page=1"));
    QVERIFY(seen.header("Authorization").isEmpty());
    QCOMPARE(describe(first.success()->data.topic), QStringLiteral("برندگان جوایز (topic:award-winners|برندگان جوایز|-|-|free=false)"));
    QCOMPARE(each(first.success()->data.rows, [](const HomeWidget &w) { return describe(w).section(' ', 0, 0); }),
             QStringLiteral("[content_row, topic_row]"));
    // Together with the check after the second call this shows that hasMore follows the page asked
    // for: true on page 1, false on page 2.
    QVERIFY(first.success()->data.hasMore);
    const auto second = await(repository.topic("award-winners", 2));
    QVERIFY2(second.isSuccess(), qPrintable(outcomeOf(second)));
    QCOMPARE(rig.seen("/topics/award-winners").last().rawQuery, QByteArray("page=2"));
    QVERIFY(!second.success()->data.hasMore);

    // A group's page has no catalogue view of its own.
    const auto group = await(repository.topic("collections"));
    QVERIFY2(group.isSuccess(), qPrintable(outcomeOf(group)));
    QCOMPARE(describe(group.success()->data.topic), QStringLiteral("مجموعه‌ها (-)"));
    // An unknown slug comes back as a server failure with the service's own code, not as an
    // invalid response.
    QCOMPARE(outcomeOf(await(repository.topic("nothing-here"))), QStringLiteral("server:topic_not_found"));
}

// The slug reaches the service, signed, as one segment and comes out as the slug.
void FeedTest::topicSlugsStayOneSegment_data()
{
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("path");  // empty: refused, nothing sent
    QTest::addColumn<QString>("title"); // empty: not a topic of the sample

    // The path column leaves out the API prefix, which the test puts in front before comparing.
    QTest::newRow("slash") << "japan/anime" << "/topics/japan%2Fanime" << "سینمای ژاپن";
    QTest::newRow("Persian")
        << "سینمای-ایران"
        << "/topics/%D8%B3%DB%8C%D9%86%D9%85%D8%A7%DB%8C-%D8%A7%DB%8C%D8%B1%D8%A7%D9%86" << "سینمای ایران";
    // Each percent sign turns into %25, so %d8 travels as %25d8. Decoded once, it is the slug
    // again; a second decoding would give Persian letters and miss the topic.
    QTest::newRow("a slug that is percent-encoded text")
        << "%d8%b9%d9%84%d9%85%db%8c" << "/topics/%25d8%25b9%25d9%2584%25d9%2585%25db%258c" << "دنیای علمی تخیلی";
    // No topic has this slug. The row checks the path on the wire and expects topic_not_found as
    // the answer.
    QTest::newRow("space and marks") << "it's (new)!" << "/topics/it's%20(new)!" << "";
    // In a URL, . and .. are steps within the path, and encoding leaves dots as they are. Such a
    // slug could not arrive as a segment of its own, so it is refused.
    QTest::newRow("dot segments are refused") << ".." << "" << "";
    QTest::newRow("one dot") << "." << "" << "";
    // An empty segment would leave the path ending in a slash without naming a topic.
    QTest::newRow("empty") << "" << "" << "";
}

void FeedTest::topicSlugsStayOneSegment()
{
    QFETCH(QString, slug);
    QFETCH(QString, path);
    QFETCH(QString, title);

    ServiceRig rig({BaseMode::Normal});
    DiscoverRepository repository(*rig.api);
    const auto result = await(repository.topic(slug));
    // The refusal comes back as an ordinary failure result and not as an exception, and the
    // request count proves that it happened before anything was sent.
    if (path.isEmpty()) {
        QCOMPARE(outcomeOf(result), QStringLiteral("invalid:invalid_request: not a path segment: \"%1\"").arg(slug));
        QCOMPARE(rig.service.requests().size(), 0);
        return;
    }
    // The rig is new for each row, so the count covers this call alone.
    QCOMPARE(rig.service.requests().size(), 1);
    const auto &seen = rig.service.requests().first();
    QCOMPARE(seen.path, QStringLiteral("/wp-json/lv-api/v3") + path);
    QVERIFY(seen.signatureValid);
    if (title.isEmpty()) {
        QCOMPARE(outcomeOf(result), QStringLiteral("server:topic_not_found"));
    } else {
        QVERIFY2(result.isSuccess(), qPrintable(outcomeOf(result)));
        QCOMPARE(result.success()->data.topic.title, title);
    }
}

void FeedTest::answerShapes_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("data"); // empty: no "data" at all
    QTest::addColumn<bool>("hasMore");
    QTest::addColumn<QString>("outcome");

    // An object without "widgets" is a valid empty page, and hasMore is still taken from the meta.
    QTest::newRow("home: no widgets") << "home" << QByteArray("{}") << true << "success:0 more=true";
    // Without pagination in the meta, hasMore is false, so paging stops there.
    QTest::newRow("home: no pagination")
        << "home" << QByteArray(R"({"widgets":[{"id":"x","type":"hero"}]})") << false << "success:1 more=false";
    // The home data has to be an object. A wrong shape becomes an invalid response whose reason
    // starts with "parse:".
    QTest::newRow("home: an array") << "home" << QByteArray("[]") << false
                                    << "invalid:parse: Expected an object as the answer's data, got an array.";
    // The ParseError for a row does not leave the repository; its whole text, line breaks
    // included, becomes the reason of the failure.
    QTest::newRow("home: a bad row")
        << "home" << QByteArray(R"({"widgets":[{"type":"hero"}]})") << false
        << "invalid:parse: ModelReadError\nCould not create `HomeWidget`.\nThere is a problem with \"id\".\nExpected a "
           "string, got nothing.";
    // For the topic list, null and an absent "data" both mean an empty list. For a single topic
    // null is an error, as the last row shows.
    QTest::newRow("topics: null") << "topics" << QByteArray("null") << false << "success:0";
    QTest::newRow("topics: absent") << "topics" << QByteArray() << false << "success:0";
    QTest::newRow("topics: a null child")
        << "topics" << QByteArray(R"([{"id":1,"slug":"s","title":"T","children":[null]}])") << false
        << "invalid:parse: ModelReadError\nCould not create `TopicGroup`.\nThere is a problem with "
           "\"children\".\nExpected an object, got null.";
    // "topic" is required here, while "widgets" may be missing, as it is in the home rows.
    QTest::newRow("topic: no topic")
        << "topic" << QByteArray(R"({"widgets":[]})") << false
        << "invalid:parse: ModelReadError\nCould not create `TopicPage`.\nThere is a problem with \"topic\".\nExpected "
           "an object, got nothing.";
    // The count is of rows, so a topic_row without items still counts as one.
    QTest::newRow("topic: rows and more")
        << "topic" << QByteArray(R"({"topic":{"id":1,"slug":"s","title":"T"},"widgets":[{"id":"a","type":"topic_row"}]})")
        << true << "success:1 more=true";
    QTest::newRow("topic: null data") << "topic" << QByteArray("null") << false
                                      << "invalid:parse: Expected an object as the answer's data, got null.";
}

void FeedTest::answerShapes()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, data);
    QFETCH(bool, hasMore);
    QFETCH(QString, outcome);

    ServiceRig rig({BaseMode::Normal});
    // An empty byte array means no "data" key, which is passed on as Undefined. It differs from
    // the bytes "null", which json() turns into a real null.
    const QJsonValue value = data.isEmpty() ? QJsonValue(QJsonValue::Undefined) : json(data);
    // The handler is called later, when the request arrives, so it keeps its own copies of value
    // and hasMore.
    const auto answer = [value, hasMore](const testservice::Call &) {
        // When hasMore is false the meta is empty instead of saying has_more false, so these rows
        // also cover an answer without pagination.
        return Reply::ok(value, hasMore ? QJsonObject{{"pagination", QJsonObject{{"has_more", true}}}} : QJsonObject{});
    };
    // All three paths get the same answer, so the table's call column alone decides which reader
    // has to cope with it.
    for (const char *path : {"/home", "/topics", "/topics/{slug}"})
        rig.service.route("GET", path, answer);

    DiscoverRepository repository(*rig.api);
    QString actual;
    // A success is cut down to the number of entries and, for the paged calls, the more flag; for
    // anything else outcomeOf() gives the text.
    if (call == "home") {
        const auto r = await(repository.home(1));
        actual = r.isSuccess()
            ? QStringLiteral("success:%1 more=%2").arg(r.success()->data.items.size()).arg(s(r.success()->data.hasMore))
            : outcomeOf(r);
    } else if (call == "topics") {
        const auto r = await(repository.topics());
        actual = r.isSuccess() ? QStringLiteral("success:%1").arg(r.success()->data.size()) : outcomeOf(r);
    } else {
        // The slug itself is of no importance: the route with {slug} answers for it, and the topic
        // in the data comes from the table.
        const auto r = await(repository.topic("s"));
        actual = r.isSuccess()
            ? QStringLiteral("success:%1 more=%2").arg(r.success()->data.rows.size()).arg(s(r.success()->data.hasMore))
            : outcomeOf(r);
    }
    QCOMPARE(actual, outcome);
}

// No GUI is needed here either. The generated .moc has to be included after the class, since it
// uses its full definition.
QTEST_GUILESS_MAIN(FeedTest)
#include "tst_core_feed.moc"
