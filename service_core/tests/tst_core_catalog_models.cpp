/*
 * Checks the catalogue, people, comment and notification models and their repositories in three
 * layers. The first builds CatalogQuery values and compares the parameters, counts, copies and
 * equality they yield. The second feeds JSON to a model's fromJson and compares a one-line
 * description, or the error text, with the expected string. The third calls repositories through a
 * ServiceRig and examines both the logged request and the decoded answer. Table-driven tests take
 * their rows from the _data slot of the same name, and the describe overloads turn a whole model
 * into text so that one string comparison covers many fields.
 */
#include "http/canonical_query.h"
#include "models/catalog_models.h"
#include "models/catalog_query.h"
#include "models/comment_models.h"
#include "models/notification_models.h"
#include "models/people_models.h"
#include "repositories/catalog_repository.h"
#include "repositories/comments_repository.h"
#include "repositories/notifications_repository.h"
#include "repositories/people_repository.h"
#include "support/describe.h"
#include "support/outcome.h"
#include "support/service_rig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <functional>

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;
using testservice::Reply;

// Lets a CatalogQuery travel inside a QVariant, which is how QtTest stores table cells for
// addColumn and QFETCH. The macro specialises a Qt template, so it has to stand at global scope,
// outside the unnamed namespace below.
Q_DECLARE_METATYPE(lv::CatalogQuery)

namespace {

// ---- compact descriptions, so that a table row states a whole model


QString describe(const SortOption &o) { return o.key + QLatin1Char('/') + o.label + QLatin1Char('/') + o.defaultOrder; }
QString describe(const FilterOption &o) { return QStringLiteral("%1/%2/%3").arg(o.value, o.label).arg(o.count); }
QString describe(const FilterRange &r) { return QStringLiteral("%1..%2 step %3").arg(r.min).arg(r.max).arg(r.step); }

// Uses the FilterOption and FilterRange overloads, so those must stay declared above it. A group
// without a range prints "-", which keeps an absent range apart from one that holds zeros.
QString describe(const FilterGroup &g)
{
    // All five texts go into one arg() call, which substitutes them in a single pass. With chained
    // calls, a label that happened to contain "%3" would be taken for the next placeholder.
    return QStringLiteral("%1 %2 %3 options=%4 range=%5")
        .arg(g.key, g.label, textForm(g.kind),
             each(g.options, [](const FilterOption &o) { return describe(o); }),
             g.range ? describe(*g.range) : QStringLiteral("-"));
}

// Groups appear by key only, since FilterGroup has rows of its own. The default order is not part
// of the text, so a row about it can only show up through an error. Optional texts come out
// quoted, or as "-" when absent.
QString describe(const CatalogFilters &f)
{
    return QStringLiteral("title=%1 total=%2 sorts=%3 default=%4 groups=%5")
        .arg(s(f.title))
        .arg(f.total)
        .arg(each(f.sorts, [](const SortOption &o) { return describe(o); }), s(f.defaultSort),
             each(f.groups, [](const FilterGroup &g) { return g.key; }));
}

// Cards are reduced to ids and people to names, enough to show which entries were read and in what
// order.
QString describe(const SearchResults &r)
{
    return QStringLiteral("content=%1 people=%2")
        .arg(each(r.content, [](const ContentCard &c) { return QString::number(c.id); }),
             each(r.people, [](const PersonCard &p) { return p.name; }));
}

// Roles and credit counts are left out of the text, so rows about them show only whether reading
// succeeds or which error it gives.
QString describe(const PersonDetail &p)
{
    // The first arg() call fills %1 to %9 with nine texts. The second then meets %10 and %11 as
    // the lowest placeholders left, so a field added in the middle means renumbering and moving
    // arguments between the calls.
    return QStringLiteral("%1 %2 fa=%3 image=%4 known=%5 bio=%6/%7 born=%8 died=%9 age=%10 place=%11")
        .arg(QString::number(p.id), p.name, s(p.nameFa), s(p.imageUrl), s(p.knownFor), s(p.bio.fa), s(p.bio.en),
             s(p.birthDateJalali), s(p.deathDateJalali))
        .arg(s(p.age), s(p.placeOfBirth));
}

// Replies are listed by id without descending into them, and the parent id is not shown. A missing
// rating, vote or date prints "-", while the flags print true or false.
QString describe(const Comment &c)
{
    // Placeholders are used up in ascending order: seven texts take %1 to %7, the two integers %8
    // and %9, and the last call %10 to %14. The order of the calls therefore matters as much as
    // the order of the arguments.
    return QStringLiteral("%1 by %2(%3,staff=%4) %5 spoiler=%6 rating=%7 %8/%9 vote=%10 mine=%11 %12 %13 replies=%14")
        .arg(QString::number(c.id), c.author.name, s(c.author.avatarUrl), s(c.author.isStaff), c.content, s(c.isSpoiler),
             s(c.rating))
        .arg(c.likes)
        .arg(c.dislikes)
        .arg(c.myVote ? textForm(*c.myVote) : QStringLiteral("-"), s(c.isMine), textForm(c.status), s(c.createdJalali),
             each(c.replies, [](const Comment &r) { return QString::number(r.id); }));
}

// Comments are given by id. An absent average prints "-" but the vote count prints 0, so an empty
// rating object reads "-/0". The user's own rating is not shown.
QString describe(const CommentsPage &p)
{
    return QStringLiteral("rating=%1/%2 open=%3 mine=%4 items=%5")
        .arg(s(p.rating.average))
        .arg(p.rating.votes)
        .arg(s(p.commentsOpen), each(p.mine, [](const Comment &c) { return QString::number(c.id); }),
             each(p.items, [](const Comment &c) { return QString::number(c.id); }));
}

QString describe(const VoteResult &v)
{
    return QStringLiteral("%1/%2 vote=%3").arg(v.likes).arg(v.dislikes).arg(v.myVote ? textForm(*v.myVote) : "-");
}

// Of an archive only the scope is printed. The result is embedded in the notification text below
// and is also compared directly in the notifications test.
QString describe(const LvAction &a)
{
    return QStringLiteral("%1 id=%2 slug=%3 archive=%4 url=%5")
        .arg(textForm(a.type), s(a.contentId), s(a.topicSlug), a.archive ? a.archive->scope : QStringLiteral("-"),
             s(a.url));
}

// The pinned flag and the action label are not printed, so a row that sets them proves only that
// their values are accepted.
QString describe(const AppNotification &n)
{
    return QStringLiteral("%1 %2 %3 %4 new=%5 action=(%6) date=%7")
        .arg(QString::number(n.id), n.title, n.body, textForm(n.severity), s(n.isNew), describe(n.action),
             s(n.createdJalali));
}

QString describe(const UnreadCount &u) { return QStringLiteral("count=%1 latest=%2").arg(u.count).arg(s(u.latestId)); }

// Builds a function that reads an M and describes it. It has to follow the describe overloads: a
// template sees the ordinary names declared before it, and later only argument-dependent lookup
// adds more, which searches the model's namespace and not this unnamed one.
template<typename M>
std::function<QString(const QJsonObject &)> reader()
{
    return [](const QJsonObject &o) { return describe(M::fromJson(o)); };
}

// Maps the model names used in the first column of readers_data to their readers. A name without
// an entry makes value() return an empty std::function, and calling that throws
// std::bad_function_call, so a new model needs an entry here before its first row.
const QHash<QString, std::function<QString(const QJsonObject &)>> &readerTable()
{
    // Built on the first call and kept until the program ends, which makes returning a reference
    // valid. PersonCredit has no describe overload and is given a lambda that prints just the id
    // of its content.
    static const QHash<QString, std::function<QString(const QJsonObject &)>> table{
        {"SortOption", reader<SortOption>()},
        {"FilterRange", reader<FilterRange>()},
        {"FilterGroup", reader<FilterGroup>()},
        {"CatalogFilters", reader<CatalogFilters>()},
        {"SearchResults", reader<SearchResults>()},
        {"PersonDetail", reader<PersonDetail>()},
        {"PersonCredit", [](const QJsonObject &o) { return QString::number(PersonCredit::fromJson(o).content.id); }},
        {"Comment", reader<Comment>()},
        {"CommentsPage", reader<CommentsPage>()},
        {"VoteResult", reader<VoteResult>()},
        {"AppNotification", reader<AppNotification>()},
        {"UnreadCount", reader<UnreadCount>()},
    };
    return table;
}

// Composes the text expected for a failed read, including the "error:" prefix that readers() puts
// before the exception's message. The model is the innermost one being read: a bad option inside a
// FilterGroup is reported as FilterOption.
QString failure(const char *model, const char *key, const QString &description)
{
    return QStringLiteral("error:ModelReadError\nCould not create `%1`.\nThere is a problem with \"%2\".\n%3")
        .arg(QLatin1String(model), QLatin1String(key), description);
}

// The card that withCard() puts into the search and credit rows. Its id is what the credit row
// expects to see printed as "1".
const char kCard[] = R"({"id":1,"type":"movie","title":"T"})";
const char kAuthor[] = R"({"name":"Ali"})";

// Replaces each CARD in the text with the card above. A text without that word comes back
// unchanged, which the row with null content relies on.
QByteArray withCard(const char *text)
{
    return QByteArray(text).replace("CARD", kCard);
}

// Builds a comment object with the required fields and appends further ones as raw JSON. The extra
// text must be empty or begin with a comma: comment("") gives
// {"id":5,"author":{"name":"Ali"},"content":"hi"}.
QByteArray comment(const char *extra)
{
    return QByteArray(R"({"id":5,"author":)") + kAuthor + R"(,"content":"hi")" + extra + "}";
}

// Gives parameters one comparable spelling, sorted by key and percent-encoded, so that expected
// strings do not depend on the order in which a query wrote them.
QString canonical(const QVariantMap &params)
{
    return CanonicalQuery::build(params).text;
}

// The JSON text of a request body as the service received it.
QByteArray bodyOf(const testservice::LoggedRequest &r)
{
    return r.body;
}

} // namespace

class CatalogModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs this slot once before the others, so sharedPki() has been called before the
    // first ServiceRig is made.
    void initTestCase() { sharedPki(); }

    void queryParams_data();
    void queryParams();
    void queryNumbersStayNumbers();
    void queryCounts_data();
    void queryCounts();
    void queryCopies();
    void queryEquality_data();
    void queryEquality();

    void readers_data();
    void readers();

    void catalogOnTheWire();
    void filtersAndSearchOnTheWire();
    void refusedFilterKeyIsAnErrorResult();
    void peopleOnTheWire();
    void commentsOnTheWire();
    void commentWrites();
    void notificationsOnTheWire();
    void answerShapes_data();
    void answerShapes();
};

// ---- CatalogQuery

void CatalogModelsTest::queryParams_data()
{
    // The two text columns differ only by sort and order. Filter parameters describe what is
    // selected, and the full set also says how the list is sorted.
    QTest::addColumn<CatalogQuery>("query");
    QTest::addColumn<QString>("filterParams"); // in their canonical query form
    QTest::addColumn<QString>("params");

    QTest::newRow("empty") << CatalogQuery{} << "" << "";
    // Each field leaves its own trace. The text " x " is trimmed to q=x, two genres are joined by
    // an encoded comma, and the feature becomes free=true. The exclusion gains the suffix _not and
    // the year splits into year_from and year_to. The imdb range keeps its lower bound 7.5 and
    // drops 9.0.
    QTest::newRow("every kind of filter")
        << CatalogQuery{.q = " x ",
                        .selected = {{"genres", {"A", "B"}}, {"features", {"free"}}},
                        .excluded = {{"countries", {"C"}}},
                        .ranges = {{"year", {qint64(1990), qint64(2000)}}, {"imdb", {7.5, 9.0}}},
                        .sort = "imdb",
                        .order = "desc"}
        << "countries_not=C&free=true&genres=A%2CB&imdb=7.5&q=x&year_from=1990&year_to=2000"
        << "countries_not=C&free=true&genres=A%2CB&imdb=7.5&order=desc&q=x&sort=imdb&year_from=1990&year_to=2000";
    // Three blanks trim to an empty text, and an empty text leaves the parameter out instead of
    // sending "q=". The colon of the scope is percent-encoded as %3A.
    QTest::newRow("scope passes through, blank q writes nothing")
        << CatalogQuery{.scope = "genre:drama", .q = "   "} << "scope=genre%3Adrama" << "scope=genre%3Adrama";
    QTest::newRow("empty sets write nothing")
        << CatalogQuery{.selected = {{"genres", {}}}, .excluded = {{"genres", {}}}} << "" << "";
    // The key "features" itself is not written. Its values turn into parameter names, so two of
    // them give two parameters, and the canonical form puts dubbed before free although free was
    // added first.
    QTest::newRow("each feature is a flag of its own")
        << CatalogQuery{.selected = {{"features", {"free", "dubbed"}}}} << "dubbed=true&free=true"
        << "dubbed=true&free=true";
    // The second "b" is dropped and the rest keep their order of insertion: b, a, b becomes "b,a".
    // Sorting the values would give "a,b" and fail this row.
    QTest::newRow("values joined in the order added")
        << CatalogQuery{.selected = {{"genres", {"b", "a", "b"}}}} << "genres=b%2Ca" << "genres=b%2Ca";
    QTest::newRow("year with only an upper bound")
        << CatalogQuery{.ranges = {{"year", {std::nullopt, qint64(2020)}}}} << "year_to=2020" << "year_to=2020";
    // The year is the range that is sent with both bounds. For imdb, 6 to 9 gives imdb=6, and
    // runtime, which has only an upper bound, gives no parameter at all.
    QTest::newRow("other range: the lower bound alone, an upper one never")
        << CatalogQuery{.ranges = {{"imdb", {qint64(6), qint64(9)}}, {"runtime", {std::nullopt, qint64(90)}}}}
        << "imdb=6" << "imdb=6";
    // A key that already ends in _min is sent under its own name without a further suffix. The
    // bound 9.0 is dropped, and votes_min writes nothing because it has no minimum.
    QTest::newRow("a _min range: the minimum alone")
        << CatalogQuery{.ranges = {{"imdb_min", {7.5, 9.0}}, {"votes_min", {std::nullopt, qint64(5)}}}}
        << "imdb_min=7.5" << "imdb_min=7.5";
    // The q field is written first and the selected filters after it into the same map, so a
    // filter that is itself called "q" wins.
    QTest::newRow("a later write replaces an earlier one")
        << CatalogQuery{.q = "x", .selected = {{"q", {"y"}}}} << "q=y" << "q=y";
    QTest::newRow("sort and order only in params")
        << CatalogQuery{.sort = "newest", .order = "asc"} << "" << "order=asc&sort=newest";
}

void CatalogModelsTest::queryParams()
{
    QFETCH(CatalogQuery, query);
    QFETCH(QString, filterParams);
    QFETCH(QString, params);
    // Both maps are compared in canonical form. It hides the value types, which is why
    // queryNumbersStayNumbers looks at those separately.
    QCOMPARE(canonical(query.filterParams()), filterParams);
    QCOMPARE(canonical(query.params()), params);
}

void CatalogModelsTest::queryNumbersStayNumbers()
{
    // One range with whole bounds and one with fractional bounds, because both must keep their
    // numeric type in the map. In the query text a number and its written form look alike, so
    // queryParams could not notice a conversion to text.
    const CatalogQuery query{.ranges = {{"year", {qint64(1990), std::nullopt}}, {"imdb", {7.5, std::nullopt}}}};
    const QVariantMap params = query.params();
    QCOMPARE(params.value("year_from").typeId(), QMetaType::LongLong);
    QCOMPARE(params.value("imdb").typeId(), QMetaType::Double);
}

void CatalogModelsTest::queryCounts_data()
{
    // Counting goes by the entries stored in the query and not by the parameters it would write.
    // The two can differ, as the rows with unbounded and upper-only ranges show.
    QTest::addColumn<CatalogQuery>("query");
    QTest::addColumn<bool>("hasFilters");
    QTest::addColumn<int>("genres"); // activeCount("genres")

    // The search text and the sort order are not filters, so a query holding only these reports
    // none.
    QTest::newRow("empty") << CatalogQuery{.q = "x", .sort = "imdb"} << false << 0;
    QTest::newRow("empty set") << CatalogQuery{.selected = {{"genres", {}}}} << false << 0;
    // The parts of one key add up: two selected values, one excluded value and one range make 4.
    // The range counts as one even though it has no bounds.
    QTest::newRow("selected, excluded and a range of one key")
        << CatalogQuery{.selected = {{"genres", {"a", "b"}}},
                        .excluded = {{"genres", {"c"}}},
                        .ranges = {{"genres", {}}}}
        << true << 4;
    // The second expected value is 0 because activeCount is asked for "genres" and the range
    // belongs to "runtime".
    QTest::newRow("a range with no bounds counts") << CatalogQuery{.ranges = {{"runtime", {}}}} << true << 0;
    QTest::newRow("an upper bound that is never sent")
        << CatalogQuery{.ranges = {{"genres", {std::nullopt, qint64(9)}}}} << true << 1;
    QTest::newRow("only an exclusion") << CatalogQuery{.excluded = {{"countries", {"x"}}}} << true << 0;
}

// Besides the row's own key, each row also asks for a key that no query contains, which must count
// 0.
void CatalogModelsTest::queryCounts()
{
    QFETCH(CatalogQuery, query);
    QFETCH(bool, hasFilters);
    QFETCH(int, genres);
    QCOMPARE(query.hasFilters(), hasFilters);
    QCOMPARE(query.activeCount("genres"), genres);
    QCOMPARE(query.activeCount("missing"), 0);
}

void CatalogModelsTest::queryCopies()
{
    // All fields are set to something other than their defaults, so a field lost by copyWith or
    // cleared is visible in the parameters.
    const CatalogQuery query{.scope = "series",
                             .q = "old",
                             .selected = {{"genres", {"a"}}},
                             .excluded = {{"genres", {"b"}}},
                             .ranges = {{"year", {qint64(2000), std::nullopt}}},
                             .sort = "imdb",
                             .order = "desc"};

    // An absent argument keeps the field; the scope always stays.
    const CatalogQuery same = query.copyWith({});
    QCOMPARE(canonical(same.params()), canonical(query.params()));
    // A given map replaces the old one whole and is not merged with it. The selected genre "a"
    // disappears when countries=c arrives, while the excluded genre stays as genres_not=b because
    // that argument was absent.
    const CatalogQuery changed = query.copyWith({.q = "new", .selected = FilterSelections{{"countries", {"c"}}}});
    QCOMPARE(canonical(changed.params()),
             QStringLiteral("countries=c&genres_not=b&order=desc&q=new&scope=series&sort=imdb&year_from=2000"));

    // Selections, exclusions and ranges go, while scope, text, sort and order stay. Clearing the
    // filter panel thus keeps the user's search and ordering.
    const CatalogQuery cleared = query.cleared();
    QVERIFY(!cleared.hasFilters());
    QCOMPARE(canonical(cleared.params()), QStringLiteral("order=desc&q=old&scope=series&sort=imdb"));
}

void CatalogModelsTest::queryEquality_data()
{
    // The rows treat two queries as equal when they write the same parameters with equal values,
    // however their fields were filled.
    QTest::addColumn<CatalogQuery>("a");
    QTest::addColumn<CatalogQuery>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("keys in another order")
        << CatalogQuery{.selected = {{"genres", {"a"}}, {"countries", {"c"}}}}
        << CatalogQuery{.selected = {{"countries", {"c"}}, {"genres", {"a"}}}} << true;
    // The values of a key are joined in their stored order, so "a,b" and "b,a" are different
    // parameter values. The order of the keys in the row above has no such effect.
    QTest::newRow("values in another order")
        << CatalogQuery{.selected = {{"genres", {"a", "b"}}}} << CatalogQuery{.selected = {{"genres", {"b", "a"}}}}
        << false;
    QTest::newRow("an empty set and no key")
        << CatalogQuery{.selected = {{"genres", {}}}} << CatalogQuery{} << true;
    QTest::newRow("surrounding spaces of q") << CatalogQuery{.q = " x "} << CatalogQuery{.q = "x"} << true;
    // The bounds differ in type, qint64 against double, and must still compare equal. The hash
    // check in queryEquality then requires both to hash alike too.
    QTest::newRow("a whole number and the same fraction")
        << CatalogQuery{.ranges = {{"imdb", {qint64(7), std::nullopt}}}}
        << CatalogQuery{.ranges = {{"imdb", {7.0, std::nullopt}}}} << true;
    // Both sides write free=true, one through the features rule and one as an ordinary filter with
    // the value "true".
    QTest::newRow("a feature and a filter that write the same parameter")
        << CatalogQuery{.selected = {{"features", {"free"}}}} << CatalogQuery{.selected = {{"free", {"true"}}}}
        << true;
    QTest::newRow("another sort") << CatalogQuery{.sort = "imdb"} << CatalogQuery{.sort = "newest"} << false;
    // Both sides would read imdb=7 in canonical form, yet they must differ: the value is a number
    // on one side and a text on the other. Comparing canonical strings alone would therefore not
    // satisfy this row.
    QTest::newRow("a number and its text")
        << CatalogQuery{.ranges = {{"imdb", {qint64(7), std::nullopt}}}}
        << CatalogQuery{.selected = {{"imdb", {"7"}}}} << false;
    QTest::newRow("an extra parameter") << CatalogQuery{.q = "x"} << CatalogQuery{.q = "x", .order = "asc"} << false;
}

void CatalogModelsTest::queryEquality()
{
    // Equality is tested in both directions, since the operator could treat its two sides
    // differently, for instance when it compares numbers of different types.
    QFETCH(CatalogQuery, a);
    QFETCH(CatalogQuery, b);
    QFETCH(bool, equal);
    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
    // Hashes are compared only for equal queries. Unequal ones may collide without harm, but equal
    // ones with different hashes would be stored twice in a hash container. The seed must be the
    // same on both sides.
    if (equal)
        QCOMPARE(qHash(a, 11), qHash(b, 11));
    // Usable as a key.
    QSet<CatalogQuery> set{a, b};
    // The set drops the second query when it equals the first. This exercises equality and hash
    // together, as a cache keyed by query would.
    QCOMPARE(set.size(), equal ? 1 : 2);
}

// ---- readers

void CatalogModelsTest::readers_data()
{
    // A row names a reader from readerTable(), gives it one JSON object, and states the whole
    // result as text, so fields the JSON leaves out are checked at their defaults too.
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("expected"); // a description, or "error:" and the error text

    // The supported values as the error text lists them, order included. A new filter kind or vote
    // changes this string as well as the model.
    const QString kinds = QStringLiteral("single, multi, multi_exclude, range, toggles");
    const QString votes = QStringLiteral("like, dislike");

    // Catalogue panel.
    QTest::newRow("sort option") << "SortOption" << QByteArray(R"({"key":"imdb","label":"L","default_order":"asc"})")
                                 << "imdb/L/asc";
    // Without default_order an option sorts descending.
    QTest::newRow("sort option prescribes desc") << "SortOption" << QByteArray(R"({"key":"k","label":"L"})")
                                                 << "k/L/desc";
    QTest::newRow("range: integer min, no step") << "FilterRange" << QByteArray(R"({"min":1900,"max":2024})")
                                                 << "1900..2024 step 1";
    // A step of 0 could not move a slider, so it is read as 1, the same value a missing step gets.
    QTest::newRow("range: step 0 moves by 1") << "FilterRange" << QByteArray(R"({"min":0,"max":10,"step":0})")
                                              << "0..10 step 1";
    QTest::newRow("range without max") << "FilterRange" << QByteArray(R"({"min":0})")
                                       << failure("FilterRange", "max", "Expected a number, got nothing.");
    // The kind arrives as multi_exclude and is printed by its enum name. The second option has no
    // count and reads as 0, and the options keep the order of the JSON.
    QTest::newRow("group: multi_exclude with options")
        << "FilterGroup"
        << QByteArray(R"({"key":"genres","label":"G","kind":"multi_exclude","options":[{"value":"d","label":"D","count":3},{"value":"c","label":"C"}]})")
        << "genres G FilterKind.multiExclude options=[d/D/3, c/C/0] range=-";
    // A null list reads as an empty one, so sending "options":null is the same as leaving the key
    // out. The fractional step is kept as it is.
    QTest::newRow("group: range, null options")
        << "FilterGroup"
        << QByteArray(R"({"key":"year","label":"Y","kind":"range","options":null,"range":{"min":1,"max":2,"step":0.5}})")
        << "year Y FilterKind.range options=[] range=1..2 step 0.5";
    QTest::newRow("group: null range") << "FilterGroup"
                                       << QByteArray(R"({"key":"f","label":"F","kind":"toggles","range":null})")
                                       << "f F FilterKind.toggles options=[] range=-";
    // A group's kind is read strictly and an unknown value fails the whole group. Comment status
    // and notification severity behave differently: they fall back to a default, as later rows
    // show.
    QTest::newRow("group: unknown kind")
        << "FilterGroup" << QByteArray(R"({"key":"k","label":"L","kind":"slider"})")
        << failure("FilterGroup", "kind", "`slider` is not one of the supported values: " + kinds);
    QTest::newRow("group: no kind")
        << "FilterGroup" << QByteArray(R"({"key":"k","label":"L"})")
        << failure("FilterGroup", "kind", "A value must be provided. Supported values: " + kinds);
    QTest::newRow("group: option without label")
        << "FilterGroup" << QByteArray(R"({"key":"k","label":"L","kind":"multi","options":[{"value":"v"}]})")
        << failure("FilterOption", "label", "Expected a string, got nothing.");
    QTest::newRow("group: range without min")
        << "FilterGroup" << QByteArray(R"({"key":"k","label":"L","kind":"range","range":{"max":3}})")
        << failure("FilterRange", "min", "Expected a number, got nothing.");
    // An empty object is a valid panel: counts become 0, lists become empty and optional texts
    // stay absent.
    QTest::newRow("panel: defaults") << "CatalogFilters" << QByteArray("{}")
                                     << "title=- total=0 sorts=[] default=- groups=[]";
    QTest::newRow("panel")
        << "CatalogFilters"
        << QByteArray(R"({"title":"T","total":42,"sorts":[{"key":"imdb","label":"I"}],"default_sort":"imdb","default_order":"desc","groups":[{"key":"g","label":"G","kind":"single"}]})")
        << "title=\"T\" total=42 sorts=[imdb/I/desc] default=\"imdb\" groups=[g]";
    // The default order is not part of the description, so this error is what shows that the key
    // is read and its type checked.
    QTest::newRow("panel: default_order of the wrong type")
        << "CatalogFilters" << QByteArray(R"({"default_order":1})")
        << failure("CatalogFilters", "default_order", "Expected a string, got a number.");
    QTest::newRow("search: content null") << "SearchResults"
                                          << withCard(R"({"content":null,"people":[{"id":3,"name":"P"}]})")
                                          << "content=[] people=[P]";
    // An element that is not an object at all is reported against the list's key in the owning
    // model. When the element is an object with a bad field, the error names the element's own
    // model instead.
    QTest::newRow("search: a person that is not an object")
        << "SearchResults" << withCard(R"({"content":[CARD],"people":[7]})")
        << failure("SearchResults", "people", "Expected an object, got a number.");
    QTest::newRow("search: content_total of the wrong type")
        << "SearchResults" << QByteArray(R"({"content_total":"9"})")
        << failure("SearchResults", "content_total", "Expected an integer, got a string.");

    // People.
    QTest::newRow("person: the least")
        << "PersonDetail" << QByteArray(R"({"id":5,"name":"N"})")
        << "5 N fa=- image=- known=- bio=-/- born=- died=- age=- place=-";
    // The age 70.9 is cut to 70 and not rounded. The role "producer" is not among the supported
    // roles, yet the person is still read without an error.
    QTest::newRow("person: everything")
        << "PersonDetail"
        << QByteArray(R"({"id":5,"name":"N","name_fa":"ن","image_url":"i","roles":["actor","producer"],"known_for":"K","bio":{"fa":"ف","en":"e"},"birth_date_jalali":"b","death_date_jalali":"d","age":70.9,"place_of_birth":"P","credits_count":{"actor":3}})")
        << "5 N fa=\"ن\" image=\"i\" known=\"K\" bio=\"ف\"/\"e\" born=\"b\" died=\"d\" age=70 place=\"P\"";
    // Null is treated more strictly than an unknown role: the row above accepts "producer", while
    // a null entry fails the read.
    QTest::newRow("person: a null role")
        << "PersonDetail" << QByteArray(R"({"id":5,"name":"N","roles":[null]})")
        << failure("PersonDetail", "roles", "A value must be provided. Supported values: actor, director, writer");
    // The counts are read by a model of their own, so the error names CreditsCount and its key
    // instead of PersonDetail and credits_count.
    QTest::newRow("person: counts of the wrong type")
        << "PersonDetail" << QByteArray(R"({"id":5,"name":"N","credits_count":{"actor":"3"}})")
        << failure("CreditsCount", "actor", "Expected an integer, got a string.");
    QTest::newRow("person: bio not an object")
        << "PersonDetail" << QByteArray(R"({"id":5,"name":"N","bio":"text"})")
        << failure("PersonDetail", "bio", "Expected an object, got a string.");
    QTest::newRow("person: no name") << "PersonDetail" << QByteArray(R"({"id":5})")
                                     << failure("PersonDetail", "name", "Expected a string, got nothing.");
    QTest::newRow("credit") << "PersonCredit" << withCard(R"({"content":CARD,"roles":["writer"]})") << "1";
    QTest::newRow("credit without content") << "PersonCredit" << QByteArray(R"({"roles":[]})")
                                            << failure("PersonCredit", "content", "Expected an object, got nothing.");

    // Comments.
    QTest::newRow("comment: defaults") << "Comment" << comment("")
                                       << "5 by Ali(-,staff=false) hi spoiler=false rating=- 0/0 vote=- mine=false "
                                          "CommentStatus.approved - replies=[]";
    // The reply is read by the same rules as its parent comment and needs its own id, author and
    // content. Its remaining fields fall back to defaults.
    QTest::newRow("comment: everything")
        << "Comment"
        << comment(R"(,"parent_id":2,"is_spoiler":true,"rating":8,"likes":3,"dislikes":1,"my_vote":"dislike","is_mine":true,"status":"pending","created_jalali":"D","replies":[{"id":6,"author":{"name":"B","avatar_url":"a","is_staff":true},"content":"r"}])")
        << "5 by Ali(-,staff=false) hi spoiler=true rating=8 3/1 vote=CommentVote.dislike mine=true "
           "CommentStatus.pending \"D\" replies=[6]";
    // A status this client does not know reads as approved, so the comment still loads. A null
    // vote is the same as no vote.
    QTest::newRow("comment: unknown status") << "Comment" << comment(R"(,"status":"hidden","my_vote":null)")
                                             << "5 by Ali(-,staff=false) hi spoiler=false rating=- 0/0 vote=- "
                                                "mine=false CommentStatus.approved - replies=[]";
    // "none" is what the client sends to withdraw a vote, but it is not accepted in an answer,
    // where null or a missing key means no vote.
    QTest::newRow("comment: vote none")
        << "Comment" << comment(R"(,"my_vote":"none")")
        << failure("Comment", "my_vote", "`none` is not one of the supported values: " + votes);
    QTest::newRow("comment: a reply without author")
        << "Comment" << comment(R"(,"replies":[{"id":6,"content":"r"}])")
        << failure("Comment", "author", "Expected an object, got nothing.");
    QTest::newRow("comment: parent id of the wrong type")
        << "Comment" << comment(R"(,"parent_id":"2")")
        << failure("Comment", "parent_id", "Expected an integer, got a string.");
    // Only the boolean false closes the comments. The text "false" is not that boolean, so the
    // page stays open and no type error is raised.
    QTest::newRow("page: open unless false")
        << "CommentsPage" << QByteArray(R"({"rating":{"average":4.5,"votes":2},"comments_open":"false"})")
        << "rating=4.5/2 open=true mine=[] items=[]";
    // The rating object must be present but may be empty, which gives no average and 0 votes. The
    // comment from comment("") has id 5, hence mine=[5].
    QTest::newRow("page: closed")
        << "CommentsPage"
        << QByteArray(R"({"rating":{},"comments_open":false,"mine":[)" + comment("") + R"(],"items":null})")
        << "rating=-/0 open=false mine=[5] items=[]";
    QTest::newRow("page: no rating") << "CommentsPage" << QByteArray(R"({"items":[]})")
                                     << failure("CommentsPage", "rating", "Expected an object, got nothing.");
    // A null list is accepted as empty, but a null inside a list is an error.
    QTest::newRow("page: a null comment") << "CommentsPage" << QByteArray(R"({"rating":{},"items":[null]})")
                                          << failure("CommentsPage", "items", "Expected an object, got null.");
    QTest::newRow("page: my rating of the wrong type")
        << "CommentsPage" << QByteArray(R"({"rating":{"my_rating":"5"}})")
        << failure("RatingSummary", "my_rating", "Expected an integer, got a string.");
    // An answer without my_vote means that the user has no vote now, and the missing dislikes
    // count reads as 0.
    QTest::newRow("vote result: withdrawn") << "VoteResult" << QByteArray(R"({"likes":4})") << "4/0 vote=-";
    QTest::newRow("vote result: like") << "VoteResult" << QByteArray(R"({"likes":4,"dislikes":1,"my_vote":"like"})")
                                       << "4/1 vote=CommentVote.like";

    // Notifications.
    QTest::newRow("notification: defaults")
        << "AppNotification" << QByteArray(R"({"id":3,"title":"T","body":"B"})")
        << "3 T B NotificationSeverity.info new=false action=(ActionType.none id=- slug=- archive=- url=-) date=-";
    // Only content_id matters for this action type, and the remaining action fields stay absent.
    // The date is quoted because it is an optional text.
    QTest::newRow("notification: everything")
        << "AppNotification"
        << QByteArray(R"({"id":3,"title":"T","body":"B","severity":"danger","is_pinned":true,"is_new":true,"action_label":"L","action":{"type":"content","content_id":9},"created_jalali":"D"})")
        << "3 T B NotificationSeverity.danger new=true action=(ActionType.content id=9 slug=- archive=- url=-) "
           "date=\"D\"";
    // Unknown values fall back to info and none, so a newer service does not break the list. The
    // url of the unknown action is kept although its type becomes none.
    QTest::newRow("notification: unknown severity and action type")
        << "AppNotification"
        << QByteArray(R"({"id":3,"title":"T","body":"B","severity":"critical","action":{"type":"play","url":"u"}})")
        << "3 T B NotificationSeverity.info new=false action=(ActionType.none id=- slug=- archive=- url=\"u\") date=-";
    // The pinned flag is not printed, so its type check can be seen only through this error.
    QTest::newRow("notification: pinned as a text")
        << "AppNotification" << QByteArray(R"({"id":3,"title":"T","body":"B","is_pinned":"yes"})")
        << failure("AppNotification", "is_pinned", "Expected a boolean, got a string.");
    QTest::newRow("notification: content id as a text")
        << "AppNotification"
        << QByteArray(R"({"id":3,"title":"T","body":"B","action":{"type":"content","content_id":"9"}})")
        << failure("LvAction", "content_id", "Expected an integer, got a string.");
    QTest::newRow("notification: no body") << "AppNotification" << QByteArray(R"({"id":3,"title":"T"})")
                                           << failure("AppNotification", "body", "Expected a string, got nothing.");
    // No notifications is an ordinary state: the count is 0 and there is no latest id, as opposed
    // to an id of 0.
    QTest::newRow("unread: empty") << "UnreadCount" << QByteArray("{}") << "count=0 latest=-";
    QTest::newRow("unread") << "UnreadCount" << QByteArray(R"({"count":2,"latest_id":40})") << "count=2 latest=40";
}

void CatalogModelsTest::readers()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, json);
    QFETCH(QString, expected);
    // Kept so that a row with malformed JSON fails with the parser's own message. The check guards
    // the row itself, before any model is involved.
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    QVERIFY2(doc.isObject(), qPrintable(error.errorString()));
    QString actual;
    // Only ParseError becomes comparable text, which lets rows with and without an error share one
    // column. Another exception type would escape from here and not be mistaken for an expected
    // failure.
    try {
        actual = readerTable().value(model)(doc.object());
    } catch (const ParseError &e) {
        actual = "error:" + e.message();
    }
    QCOMPARE(actual, expected);
}

// ---- repositories against the test service

void CatalogModelsTest::catalogOnTheWire()
{
    // A fresh rig for each test keeps the request log separate, which is why exactly one catalogue
    // request is expected after the first call.
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    CatalogRepository repository(*rig.api);

    const auto first = await(repository.catalog(CatalogQuery{}));
    // This check must come before success() is dereferenced. On failure the macro leaves the test
    // function and prints the outcome, so the lines below run only with a result at hand.
    QVERIFY2(first.isSuccess(), qPrintable(outcomeOf(first)));
    QCOMPARE(first.success()->data.items.size(), 24);
    QVERIFY(first.success()->data.hasMore);
    const auto seen = rig.seen("/catalog");
    QCOMPARE(seen.size(), 1);
    QCOMPARE(seen[0].method, QByteArray("GET"));
    // An empty query contributes nothing, so what remains is the paging that the repository adds
    // itself: page 1 by default and 24 items a page.
    QCOMPARE(seen[0].rawQuery, QByteArray("page=1&per_page=24"));
    QVERIFY(seen[0].header("Authorization").isEmpty()); // never the token, even when signed in

    const auto last = await(repository.catalog(CatalogQuery{.sort = "imdb", .order = "desc"}, 3));
    QVERIFY2(last.isSuccess(), qPrintable(outcomeOf(last)));
    QCOMPARE(rig.seen("/catalog").last().rawQuery, QByteArray("order=desc&page=3&per_page=24&sort=imdb"));
    // Pages 1 and 2 hold 48 of the titles, which leaves 12 for page 3. It is the last page, so
    // hasMore must be false although the list is not empty.
    QCOMPARE(last.success()->data.items.size(), 12); // 60 titles
    QVERIFY(!last.success()->data.hasMore);
    QVERIFY(last.success()->meta.pagination);
    QCOMPARE(last.success()->meta.pagination->page, 3);

    // The service applies what the query says; page and size replace filter parameters of those names.
    const CatalogQuery query{.selected = {{"genres", {"drama"}}, {"page", {"9"}}},
                             .excluded = {{"genres", {"comedy"}}},
                             .ranges = {{"year", {qint64(2000), qint64(2020)}}, {"imdb_min", {6.5, 9.0}}},
                             .sort = "imdb",
                             .order = "asc"};
    const auto filtered = await(repository.catalog(query));
    QVERIFY2(filtered.isSuccess(), qPrintable(outcomeOf(filtered)));
    // The selected filter page=9 is gone and page=1 stands in its place, because paging is written
    // after the filters. Of the imdb_min range only 6.5 is sent, so the loop below checks no upper
    // rating.
    QCOMPARE(rig.seen("/catalog").last().rawQuery,
             QByteArray("genres=drama&genres_not=comedy&imdb_min=6.5&order=asc&page=1&per_page=24&sort=imdb&"
                        "year_from=2000&year_to=2020"));
    // A reference into the filtered result, which has to stay alive for as long as the cards are
    // used, including the comparison with the panel's total.
    const QList<ContentCard> &cards = filtered.success()->data.items;
    // Without this check an empty answer would pass the loop with nothing tested.
    QVERIFY(!cards.isEmpty());
    for (qsizetype i = 0; i < cards.size(); ++i) {
        QVERIFY(*cards[i].year >= 2000 && *cards[i].year <= 2020);
        QVERIFY(*cards[i].ratings.imdb >= 6.5);
        // Ascending order is asked for, so each rating must be at least the one before it. Equal
        // ratings are allowed, and the first card has no predecessor.
        if (i > 0)
            QVERIFY(*cards[i - 1].ratings.imdb <= *cards[i].ratings.imdb);
    }
    const auto panel = await(repository.filters(query));
    QVERIFY2(panel.isSuccess(), qPrintable(outcomeOf(panel)));
    // The panel's total counts the whole filtered result and the list holds a single page. The two
    // agree because this filter leaves few enough titles to fit on one page.
    QCOMPARE(panel.success()->data.total, cards.size());
}

void CatalogModelsTest::filtersAndSearchOnTheWire()
{
    ServiceRig rig({BaseMode::Normal});
    CatalogRepository repository(*rig.api);

    const auto panel = await(repository.filters(CatalogQuery{.scope = "series", .sort = "imdb", .order = "desc"}));
    QVERIFY2(panel.isSuccess(), qPrintable(outcomeOf(panel)));
    // The query has a sort and an order, but only the scope is sent: the panel is requested with
    // the filter parameters, since sorting changes neither its options nor its total.
    QCOMPARE(rig.seen("/catalog/filters").last().rawQuery, QByteArray("scope=series"));
    const CatalogFilters &f = panel.success()->data;
    QCOMPARE(f.total, 20);
    QCOMPARE(f.defaultSort, QStringLiteral("newest"));
    // The order of the groups is part of the expectation, and the next check depends on it when it
    // takes imdb_min by its index 4.
    QCOMPARE(each(f.groups, [](const FilterGroup &g) { return g.key + QLatin1Char(':') + textForm(g.kind); }),
             QStringLiteral("[genres:FilterKind.multiExclude, countries:FilterKind.multi, type:FilterKind.single, "
                            "year:FilterKind.range, imdb_min:FilterKind.range, runtime:FilterKind.range, features:FilterKind.toggles]"));
    QCOMPARE(describe(*f.groups[4].range), QStringLiteral("0..10 step 0.5"));

    // The live search sends no track flag and the text as typed.
    const auto live = await(repository.search(" Lost ", false));
    QVERIFY2(live.isSuccess(), qPrintable(outcomeOf(live)));
    // Unlike the q of a catalogue query, this text is not trimmed: both blanks arrive as %20.
    QCOMPARE(rig.seen("/search").last().rawQuery, QByteArray("q=%20Lost%20"));
    QCOMPARE(live.success()->data.content.size(), 6);
    const auto committed = await(repository.search("Owen", true));
    QVERIFY2(committed.isSuccess(), qPrintable(outcomeOf(committed)));
    // The flag is written only when it is true. A live search leaves it out altogether instead of
    // sending track=false.
    QCOMPARE(rig.seen("/search").last().rawQuery, QByteArray("q=Owen&track=true"));
    QCOMPARE(describe(committed.success()->data), QStringLiteral("content=[] people=[Owen Hale]"));

    const auto trending = await(repository.trending());
    QVERIFY2(trending.isSuccess(), qPrintable(outcomeOf(trending)));
    QCOMPARE(rig.seen("/search/trending").last().rawQuery, QByteArray());
    // Only the query texts are returned, and the comparison of lists also checks their order.
    QCOMPARE(trending.success()->data,
             (QStringList{"رود", "The Lost", "شب", "Mirror", "جاده طلایی", "Owen"}));
}

// A filter key or feature value from the service that the canonical query
// refuses makes an error result; nothing is sent.
void CatalogModelsTest::refusedFilterKeyIsAnErrorResult()
{
    ServiceRig rig({BaseMode::Normal});
    CatalogRepository repository(*rig.api);
    // The three queries reach the key check by different ways: a selected filter's key, a
    // feature's value that turns into a parameter name, and the key of a range.
    for (const CatalogQuery &query : {CatalogQuery{.selected = {{"genre-id", {"3"}}}},
                                      CatalogQuery{.selected = {{"features", {"4K"}}}},
                                      CatalogQuery{.ranges = {{"Year", {qint64(1), std::nullopt}}}}}) {
        const auto page = await(repository.catalog(query));
        QVERIFY(outcomeOf(page).startsWith("invalid:invalid_request: Invalid argument (query key)"));
        // The panel request goes through the same check as the list, so both calls must return an
        // error result instead of throwing.
        const auto panel = await(repository.filters(query));
        QVERIFY(outcomeOf(panel).startsWith("invalid:invalid_request: "));
    }
    // Counted once after the loop, so a request from either call for any of the three queries
    // would fail the test.
    QCOMPARE(rig.service.requests().size(), 0);
}

void CatalogModelsTest::peopleOnTheWire()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    PeopleRepository repository(*rig.api);

    const auto person = await(repository.person(5006));
    QVERIFY2(person.isSuccess(), qPrintable(outcomeOf(person)));
    QCOMPARE(rig.seen("/people/5006").last().rawQuery, QByteArray());
    // The rig is signed in, yet the request carries no token: person pages are fetched as public
    // data.
    QVERIFY(rig.seen("/people/5006").last().header("Authorization").isEmpty());
    // Comparing the full description checks the optional fields at once. Dates stay as the text
    // the service sent, with Persian digits, and are not converted.
    QCOMPARE(describe(person.success()->data),
             QStringLiteral("5006 Theo Brandt fa=\"تئو برانت\" image=\"https://media.lv.test/catalogue/people/5006.jpg\" "
                            "known=\"نویسندگی\" bio=\"<p>فیلمنامه‌نویس آلمانی.</p>\"/\"<p>German screenwriter.</p>\" "
                            "born=\"۱۳۱۹/۰۱/۲۵\" died=\"۱۳۹۸/۰۷/۰۲\" age=79 place=\"Hamburg, Germany\""));
    // A person with little known about them. Missing details must read as absent, printed "-", and
    // not as empty texts, which would print as a pair of quotes.
    const auto bare = await(repository.person(5008));
    QVERIFY2(bare.isSuccess(), qPrintable(outcomeOf(bare)));
    QCOMPARE(describe(bare.success()->data),
             QStringLiteral("5008 Nora Vance fa=- image=\"https://media.lv.test/catalogue/people/5008.jpg\" known=- "
                            "bio=-/- born=- died=- age=- place=-"));

    // 45 works: pages of 21.
    QList<qint64> ids;
    // 45 works at 21 a page make 21, 21 and 3, so hasMore is true on pages 1 and 2 and false on
    // page 3.
    for (int page = 1; page <= 3; ++page) {
        const auto credits = await(repository.credits(5002, page));
        QVERIFY2(credits.isSuccess(), qPrintable(outcomeOf(credits)));
        QCOMPARE(rig.seen("/people/5002/credits").last().rawQuery,
                 QStringLiteral("page=%1&per_page=21").arg(page).toUtf8());
        QCOMPARE(credits.success()->data.hasMore, page < 3);
        for (const PersonCredit &c : credits.success()->data.items)
            ids << c.content.id;
    }
    QCOMPARE(ids.size(), 45);
    // The total alone would also be right if one page repeated entries and another left some out.
    // Distinct ids rule that out.
    QCOMPARE(QSet<qint64>(ids.cbegin(), ids.cend()).size(), 45);

    // A person without works gives a successful empty page. An unknown person, asked for below,
    // gives a server error instead.
    const auto empty = await(repository.credits(5008, 1));
    QVERIFY2(empty.isSuccess(), qPrintable(outcomeOf(empty)));
    QVERIFY(empty.success()->data.items.isEmpty());
    QCOMPARE(outcomeOf(await(repository.person(5999))), QStringLiteral("server:people_not_found"));
}

void CatalogModelsTest::commentsOnTheWire()
{
    ServiceRig rig({BaseMode::Normal});
    CommentsRepository repository(*rig.api);

    // A guest: no own comments.
    const auto guest = await(repository.list(1001, 1, "newest"));
    QVERIFY2(guest.isSuccess(), qPrintable(outcomeOf(guest)));
    QVERIFY(guest.success()->data.mine.isEmpty());

    // Signing in happens after the repository was made. The same repository must use the session
    // from now on, as the Authorization header below confirms.
    rig.signIn();
    const auto second = await(repository.list(1001, 2, "top"));
    QVERIFY2(second.isSuccess(), qPrintable(outcomeOf(second)));
    const auto seen = rig.seen("/content/1001/comments").last();
    QCOMPARE(seen.method, QByteArray("GET"));
    // No page size is sent here, unlike for the catalogue, so the 10 comments a page are the
    // service's own choice.
    QCOMPARE(seen.rawQuery, QByteArray("page=2&sort=top"));
    QVERIFY(seen.header("Authorization").startsWith("Bearer "));
    QCOMPARE(second.success()->data.items.size(), 10);
    QVERIFY(second.success()->data.hasMore);
    // The "top" order goes by likes minus dislikes and must not rise from one comment to the next.
    // Ties are allowed.
    for (qsizetype i = 1; i < second.success()->data.items.size(); ++i) {
        const Comment &a = second.success()->data.items[i - 1];
        const Comment &b = second.success()->data.items[i];
        QVERIFY(a.likes - a.dislikes >= b.likes - b.dislikes);
    }

    const auto first = await(repository.list(1001, 1, "newest"));
    QVERIFY2(first.isSuccess(), qPrintable(outcomeOf(first)));
    const CommentsPage &page = first.success()->data;
    // The guest saw no own comments on this title. The signed-in user sees one, and it is listed
    // although its status is still pending.
    QCOMPARE(page.mine.size(), 1);
    QVERIFY(page.mine[0].isMine);
    QCOMPARE(page.mine[0].status, CommentStatus::pending);
    QVERIFY(page.commentsOpen);
    QVERIFY(page.rating.average);
    QVERIFY(page.rating.votes > 0);
    // Replies come nested, with the staff's.
    bool staffReply = false;
    // Searches the replies of all comments on the page, since the position of the staff's reply is
    // not fixed by this test.
    for (const Comment &c : page.items)
        for (const Comment &r : c.replies)
            staffReply = staffReply || r.author.isStaff;
    QVERIFY(staffReply);

    // Closed comments are not an error: the page loads as usual and only the flag tells that
    // nothing can be added.
    const auto closed = await(repository.list(1003, 1, "newest"));
    QVERIFY2(closed.isSuccess(), qPrintable(outcomeOf(closed)));
    QVERIFY(!closed.success()->data.commentsOpen);
    // The sort name is passed on unchecked by the repository, so an unknown one is refused by the
    // service and comes back as a server error.
    QCOMPARE(outcomeOf(await(repository.list(1001, 1, "oldest"))), QStringLiteral("server:lv_api_invalid_params"));
}

void CatalogModelsTest::commentWrites()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    CommentsRepository repository(*rig.api);

    const auto posted = await(repository.post(1001, "سلام", false));
    QVERIFY2(posted.isSuccess(), qPrintable(outcomeOf(posted)));
    QCOMPARE(rig.seen("/content/1001/comments").last().method, QByteArray("POST"));
    // Parent and rating were not given and are left out of the body altogether, not sent as null.
    // The comparison is by bytes, so the UTF-8 text, the key order and the absence of spaces all
    // count.
    QCOMPARE(bodyOf(rig.seen("/content/1001/comments").last()), QByteArray(R"({"content":"سلام","is_spoiler":false})"));
    // Copied because its id is needed further down, where this very comment is edited and finally
    // removed.
    const Comment mine = posted.success()->data.comment;
    QVERIFY(mine.isMine);
    QCOMPARE(mine.status, CommentStatus::pending);
    QCOMPARE(posted.success()->data.message, QStringLiteral("دیدگاه شما ثبت شد و پس از تأیید نمایش داده می‌شود."));

    // A reply never carries a rating; the body still holds all four keys in order.
    const auto reply = await(repository.post(1001, "r", true, 9001, 7));
    QCOMPARE(outcomeOf(reply), QStringLiteral("server:comment_invalid_rating"));
    // The key order content, parent_id, rating, is_spoiler is not alphabetical. QJsonObject keeps
    // its keys sorted, so a body written from a plain QJsonObject would not match.
    QCOMPARE(bodyOf(rig.seen("/content/1001/comments").last()),
             QByteArray(R"({"content":"r","parent_id":9001,"rating":7,"is_spoiler":true})"));
    // The same parent is accepted once the rating is left out, which shows that the refusal above
    // came from the rating and not from the reply.
    const auto answer = await(repository.post(1001, "r", false, 9001));
    QVERIFY2(answer.isSuccess(), qPrintable(outcomeOf(answer)));

    const auto edited = await(repository.edit(mine.id, "ویرایش", true));
    QVERIFY2(edited.isSuccess(), qPrintable(outcomeOf(edited)));
    const auto patch = rig.seen(QStringLiteral("/comments/%1").arg(mine.id)).last();
    QCOMPARE(patch.method, QByteArray("PATCH"));
    // An edit without a rating sends it as null, while a new comment leaves the key out. Only the
    // explicit null states that the comment has no rating.
    QCOMPARE(bodyOf(patch), QByteArray(R"({"content":"ویرایش","rating":null,"is_spoiler":true})"));
    QCOMPARE(edited.success()->data.comment.content, QStringLiteral("ویرایش"));

    const auto liked = await(repository.vote(9002, CommentVote::like));
    QVERIFY2(liked.isSuccess(), qPrintable(outcomeOf(liked)));
    QCOMPARE(bodyOf(rig.seen("/comments/9002/vote").last()), QByteArray(R"({"vote":"like"})"));
    QCOMPARE(rig.seen("/comments/9002/vote").last().method, QByteArray("PUT"));
    QCOMPARE(liked.success()->data.myVote, CommentVote::like);
    // Giving no vote withdraws the earlier one. The request says "none" for it, and the answer
    // then has no vote at all, printed "-".
    const auto withdrawn = await(repository.vote(9002, std::nullopt));
    QVERIFY2(withdrawn.isSuccess(), qPrintable(outcomeOf(withdrawn)));
    QCOMPARE(bodyOf(rig.seen("/comments/9002/vote").last()), QByteArray(R"({"vote":"none"})"));
    // The expected counts come from the previous answer, so the test does not depend on the sample
    // numbers. If the like led to 4/1, the withdrawal must give 3/1.
    QCOMPARE(describe(withdrawn.success()->data),
             QStringLiteral("%1/%2 vote=-").arg(liked.success()->data.likes - 1).arg(liked.success()->data.dislikes));

    // Comment 9002 can be voted on but not deleted by this user, whereas the comment posted above
    // can be deleted.
    QCOMPARE(outcomeOf(await(repository.remove(9002))), QStringLiteral("server:comment_forbidden"));
    const auto removed = await(repository.remove(mine.id));
    QVERIFY2(removed.isSuccess(), qPrintable(outcomeOf(removed)));
    // Edit and delete share one path, so last() is needed to get the DELETE and not the earlier
    // PATCH.
    QCOMPARE(rig.seen(QStringLiteral("/comments/%1").arg(mine.id)).last().method, QByteArray("DELETE"));
    QCOMPARE(removed.success()->data, QStringLiteral("دیدگاه حذف شد."));
    // Every request in this test must carry the token, votes and deletions included, in contrast
    // to the catalogue and people requests.
    for (const auto &r : rig.service.requests())
        QVERIFY(r.header("Authorization").startsWith("Bearer "));
}

void CatalogModelsTest::notificationsOnTheWire()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    NotificationsRepository repository(*rig.api);

    const auto page = await(repository.list(1));
    QVERIFY2(page.isSuccess(), qPrintable(outcomeOf(page)));
    QCOMPARE(rig.seen("/notifications").last().rawQuery, QByteArray("page=1"));
    const QList<AppNotification> &items = page.success()->data.items;
    QCOMPARE(items.size(), 10);
    QVERIFY(page.success()->data.hasMore);
    // The ids run downwards from 30, so index 6 is id 24. Ids 30 to 25 are new, which agrees with
    // the unread count of 6 below.
    QCOMPARE(items[0].id, 30);
    QCOMPARE(items[0].isNew, true);
    QCOMPARE(items[6].isNew, false); // id 24 was seen
    QCOMPARE(describe(items[1].action), QStringLiteral("ActionType.url id=- slug=- archive=- url=\"https://lv.test/news\""));

    const auto unread = await(repository.unreadCount());
    QVERIFY2(unread.isSuccess(), qPrintable(outcomeOf(unread)));
    QCOMPARE(describe(unread.success()->data), QStringLiteral("count=6 latest=30"));

    // The id 42 lies above the newest notification, 30. The service accepts it and marks
    // everything up to there.
    const auto seen = await(repository.seen(42));
    QVERIFY2(seen.isSuccess(), qPrintable(outcomeOf(seen)));
    QCOMPARE(rig.seen("/notifications/seen").last().method, QByteArray("POST"));
    QCOMPARE(bodyOf(rig.seen("/notifications/seen").last()), QByteArray(R"({"up_to_id":42})"));
    // The result is the number of notifications that became seen, equal to the unread count just
    // before.
    QCOMPARE(seen.success()->data, 6);
    // Asked again to show that the change was kept. The count drops to 0 while the latest id stays
    // 30, because it names the newest notification and not the newest unread one.
    QCOMPARE(describe(await(repository.unreadCount()).success()->data), QStringLiteral("count=0 latest=30"));
    for (const auto &r : rig.service.requests())
        QVERIFY(r.header("Authorization").startsWith("Bearer "));
}

// Answers of shapes the sample service never sends, through each reader.
void CatalogModelsTest::answerShapes_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QByteArray>("data"); // the envelope's data; empty: no "data" at all
    QTest::addColumn<bool>("hasMore");    // pagination's has_more, where there is one
    QTest::addColumn<QString>("outcome"); // "success:" and a summary, or the failure

    // The catalogue list accepts missing or null data as an empty page, which the credits and
    // notifications lists refuse further down. The pagination is read even when there are no
    // items.
    QTest::newRow("catalog: no data") << "catalog" << QByteArray() << true << "success:0 more=true";
    QTest::newRow("catalog: null, no pagination") << "catalog" << QByteArray("null") << false << "success:0 more=false";
    QTest::newRow("catalog: an object")
        << "catalog" << QByteArray("{}") << false
        << "invalid:parse: Expected a list as the answer's data, got an object.";
    // For the elements of a top-level list the error gives the index, since there is no key to
    // name.
    QTest::newRow("catalog: a null card") << "catalog" << QByteArray("[null]") << false
                                          << "invalid:parse: Expected an object at index 0 of the list, got null.";
    QTest::newRow("filters: null") << "filters" << QByteArray("null") << false
                                   << "invalid:parse: Expected an object as the answer's data, got null.";
    // Only the query texts are kept. The second entry has no count and is still accepted.
    QTest::newRow("trending") << "trending" << QByteArray(R"([{"query":"a","count":3},{"query":"b"}])") << false
                              << "success:a,b";
    QTest::newRow("trending: null") << "trending" << QByteArray("null") << false
                                    << "invalid:parse: Expected a list as the answer's data, got null.";
    QTest::newRow("trending: null query")
        << "trending" << QByteArray(R"([{"query":null}])") << false
        << "invalid:parse: ModelReadError\nCould not create `TrendingSearch`.\nThere is a problem with "
           "\"query\".\nExpected a string, got null.";
    QTest::newRow("credits: null") << "credits" << QByteArray("null") << false
                                   << "invalid:parse: Expected a list as the answer's data, got null.";
    // An empty page may still announce more, because hasMore comes from the pagination and is not
    // worked out from the number of items.
    QTest::newRow("credits: empty, more") << "credits" << QByteArray("[]") << true << "success:0 more=true";
    QTest::newRow("notifications: absent") << "notifications" << QByteArray() << false
                                           << "invalid:parse: Expected a list as the answer's data, got nothing.";
    // A missing count reads as 0 and a fraction is cut, so 3.9 becomes 3. Only a value of another
    // type is an error.
    QTest::newRow("seen: empty object") << "seen" << QByteArray("{}") << false << "success:0";
    QTest::newRow("seen: a fraction") << "seen" << QByteArray(R"({"count":3.9})") << false << "success:3";
    QTest::newRow("seen: a text")
        << "seen" << QByteArray(R"({"count":"3"})") << false
        << "invalid:parse: ModelReadError\nCould not create `NotificationsSeen`.\nThere is a problem with "
           "\"count\".\nExpected an integer, got a string.";
    // A missing message gives an empty text, so the deletion still counts as a success. The object
    // around it is required, as the next row shows.
    QTest::newRow("delete: no message") << "delete" << QByteArray("{}") << false << "success:";
    QTest::newRow("delete: null") << "delete" << QByteArray("null") << false
                                  << "invalid:parse: Expected an object as the answer's data, got null.";
    // Here the comments come inside an object and not as a bare list, and the row checks that
    // hasMore is still taken from the pagination beside it.
    QTest::newRow("comments: page with more") << "comments" << QByteArray(R"({"rating":{}})") << true
                                              << "success:rating=-/0 open=true mine=[] items=[] more=true";
    QTest::newRow("comments: an array") << "comments" << QByteArray("[]") << false
                                        << "invalid:parse: Expected an object as the answer's data, got an array.";
}

void CatalogModelsTest::answerShapes()
{
    QFETCH(QString, call);
    QFETCH(QByteArray, data);
    QFETCH(bool, hasMore);
    QFETCH(QString, outcome);

    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    // The cell is wrapped in brackets because a QJsonDocument holds only an array or an object at
    // its top level. "null" is parsed as "[null]" and element 0 is taken. An empty cell becomes
    // Undefined, meaning no data at all.
    const QJsonValue value = data.isEmpty() ? QJsonValue(QJsonValue::Undefined)
                                            : QJsonDocument::fromJson("[" + data + "]").array().at(0);
    // Captures copies, because the service keeps the handler and calls it later. When hasMore is
    // false no pagination is sent, so such rows also cover answers without one.
    const auto answer = [value, hasMore](const testservice::Call &) {
        Reply reply = Reply::ok(value, hasMore ? QJsonObject{{"pagination", QJsonObject{{"has_more", true}}}}
                                               : QJsonObject{});
        return reply;
    };
    // All routes get the same answer, so a row needs only its call name to choose the reader under
    // test. The first entry spells out std::pair to fix the element type for the braced ones after
    // it.
    for (const auto &[method, path] : {std::pair{"GET", "/catalog"}, {"GET", "/catalog/filters"},
                                       {"GET", "/search/trending"}, {"GET", "/people/{id}/credits"},
                                       {"GET", "/notifications"}, {"POST", "/notifications/seen"},
                                       {"DELETE", "/comments/{id}"}, {"GET", "/content/{id}/comments"}})
        rig.service.route(method, path, answer);

    CatalogRepository catalog(*rig.api);
    PeopleRepository people(*rig.api);
    NotificationsRepository notifications(*rig.api);
    CommentsRepository comments(*rig.api);
    // Generic because the catalogue, credits and notifications results have different item types
    // but share items and hasMore. A failed result is described by its outcome instead.
    const auto paged = [](const auto &result) {
        return result.isSuccess() ? QStringLiteral("success:%1 more=%2")
                                        .arg(result.success()->data.items.size())
                                        .arg(s(result.success()->data.hasMore))
                                  : outcomeOf(result);
    };
    QString actual;
    // Arguments such as id 1 are arbitrary, since the routes above answer regardless of them. A
    // misspelt call name leaves the text empty, and as no row expects an empty outcome, it fails
    // the comparison.
    if (call == "catalog")
        actual = paged(await(catalog.catalog({})));
    else if (call == "filters")
        actual = outcomeOf(await(catalog.filters({})));
    else if (call == "trending") {
        const auto r = await(catalog.trending());
        actual = r.isSuccess() ? "success:" + r.success()->data.join(',') : outcomeOf(r);
    } else if (call == "credits")
        actual = paged(await(people.credits(1, 1)));
    else if (call == "notifications")
        actual = paged(await(notifications.list(1)));
    else if (call == "seen") {
        const auto r = await(notifications.seen(1));
        actual = r.isSuccess() ? "success:" + QString::number(r.success()->data) : outcomeOf(r);
    } else if (call == "delete") {
        const auto r = await(comments.remove(1));
        actual = r.isSuccess() ? "success:" + r.success()->data : outcomeOf(r);
    } else if (call == "comments") {
        const auto r = await(comments.list(1, 1, "newest"));
        // The page description has no hasMore in it, so it is appended here.
        actual = r.isSuccess() ? "success:" + describe(r.success()->data) + " more=" + s(r.success()->data.hasMore)
                               : outcomeOf(r);
    }
    QCOMPARE(actual, outcome);
}

// Runs the tests with a QCoreApplication, which provides an event loop without needing a display.
// The moc output is included after it because that code needs the complete class definition.
QTEST_GUILESS_MAIN(CatalogModelsTest)
#include "tst_core_catalog_models.moc"
