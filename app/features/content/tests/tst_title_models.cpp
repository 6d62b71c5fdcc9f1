// The title page's view model, built from the service's JSON as the core reads
// it: texts, number texts, the budget line, series labels and which optional
// answers leave which lists empty; the description's sanitiser over hostile
// markup, each result drawn as the rich-text view would draw it; the page's
// lists as list models that a new list changes in place.
#include "features/content/content_detail_model.h"
#include "features/content/title_html.h"
#include "features/content/title_lists.h"

#include <QAbstractItemModelTester>
#include <QImage>
#include <QPointer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

using namespace lv;

namespace {

// Malformed text, or JSON that is not an object, becomes an empty object without any error. A typo
// in a sample would therefore look like an answer whose fields are all absent.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// A title with only what the reader requires, plus `extra`.
ContentDetail detailWith(const QJsonObject &extra, const char *type = "movie")
{
    // These are the defaults. The loop below inserts the extra keys afterwards, and
    // QJsonObject::insert replaces an existing key, so a test can also override the id, type or
    // title.
    QJsonObject o{{"id", 42}, {"type", type}, {"title", "The Silent River"}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        o.insert(it.key(), it.value());
    return ContentDetail::fromJson(o);
}

// The id is repeated in the title so that cards differ in both. The type is "movie"; a test that
// needs a series overwrites that key on the returned object.
QJsonObject card(qint64 id)
{
    return {{"id", id}, {"type", "movie"}, {"title", QStringLiteral("Card %1").arg(id)}};
}

// Maps an absent value to a marker the data tables can spell out. A present but empty string stays
// empty, so a failed comparison tells the two cases apart.
QString text(const std::optional<QString> &value)
{
    return value ? *value : QStringLiteral("<none>");
}

// What a model announces while it is watched, one line per signal, each model
// checked by the model tester meanwhile.
class Announcements
{
public:
    // Logs what happens from this call on, so a test fills the model first if the filling is not
    // to be recorded. The connections capture this object, which means a watched model must not
    // signal once it is gone.
    void watch(QAbstractItemModel *model, const QString &name)
    {
        // The tester examines the model at once and again on each change. In QtTest mode a broken
        // model contract, such as a wrong row count after an insertion, fails the running test.
        m_testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::QtTest));
        // Each connection below takes its own copy of this lambda, and with it the name, since
        // both are locals that end when the function returns.
        const auto log = [this, name](const QString &what) { lines << name + ": " + what; };
        // Qt's row ranges include both ends: appending one row to a list of two is logged as
        // "inserted 2-2", and filling an empty list with two rows as "inserted 0-1".
        QObject::connect(model, &QAbstractItemModel::rowsInserted, model, [log](const QModelIndex &, int first, int last) {
            log(QStringLiteral("inserted %1-%2").arg(first).arg(last));
        });
        QObject::connect(model, &QAbstractItemModel::rowsRemoved, model, [log](const QModelIndex &, int first, int last) {
            log(QStringLiteral("removed %1-%2").arg(first).arg(last));
        });
        // The changed roles are left out of the line, so the log tells which rows were announced
        // but not which of their values.
        QObject::connect(model, &QAbstractItemModel::dataChanged, model,
                         [log](const QModelIndex &from, const QModelIndex &to) {
            log(QStringLiteral("changed %1-%2").arg(from.row()).arg(to.row()));
        });
        // Resets and layout changes are logged although no test expects them. Where a test
        // compares the lines, a model that rebuilt itself would then show an extra line and fail.
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [log] { log(QStringLiteral("reset")); });
        QObject::connect(model, &QAbstractItemModel::layoutChanged, model, [log] { log(QStringLiteral("layout")); });
    }

    // One list for all models watched by the same object, so the order of signals between a parent
    // model and its nested models can be compared too.
    QStringList lines;

private:
    // The testers have no QObject parent; this vector owns them and keeps them checking for as
    // long as the log exists.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> m_testers;
};

// "a,b,c": people with those names, ids from their place in the alphabet.
QList<Person> people(const QString &names)
{
    QList<Person> out;
    // Empty parts are skipped so that an empty text means no people, not one nameless person.
    for (const QString &name : names.split(',', Qt::SkipEmptyParts)) {
        Person person;
        // Just the first letter counts: "b" gives 98 - 97 + 1 = 2, and so does "bee". This lets a
        // table row rename a person while the id stays the same. Names must not be empty and
        // should start with a lower-case letter.
        person.id = name.at(0).unicode() - 'a' + 1;
        person.name = name;
        out << person;
    }
    return out;
}

// Reads one role of every row as text, finding the role by the name QML would use. Numbers come
// out as digits; roles that hold a list of strings are read by the tests with toStringList
// instead.
QStringList column(const QAbstractItemModel &model, const QByteArray &role)
{
    // A name the model does not offer gives -1 rather than a default role, so a misspelt or
    // renamed role does not pick up another role's values.
    const int key = model.roleNames().key(role, -1);
    QStringList out;
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.data(model.index(row, 0), key).toString();
    return out;
}

DownloadLink episode(int number, const QString &url = QString())
{
    DownloadLink link;
    link.title = QStringLiteral("قسمت ") + QString::number(number);
    // Null and empty differ here. Leaving the argument out passes a null string and yields an
    // address made from the number, such as e2.mkv, while QString("") is kept and makes a link
    // without an address.
    link.url = url.isNull() ? QStringLiteral("https://dl.test/e%1.mkv").arg(number) : url;
    return link;
}

// Seasons as text: "1:a(1,2)b(3)|2:" is season 1 with packs a (episodes 1
// and 2) and b (episode 3), then season 2 without packs.
QList<SeasonLinks> seasons(const QString &text)
{
    QList<SeasonLinks> out;
    // Works in two levels: the bars separate seasons, then the part before the first colon is the
    // season's number and the part after it lists the packs.
    for (const QString &part : text.split('|', Qt::SkipEmptyParts)) {
        SeasonLinks season;
        season.seasonTitle = QStringLiteral("فصل ") + part.section(':', 0, 0);
        // One word character names the pack and the brackets hold digits and commas. On
        // "a(1,2)b(3)" it matches twice: "a" with "1,2", then "b" with "3". A part such as "2:"
        // has nothing after the colon, so the season gets no packs.
        static const QRegularExpression pack(QStringLiteral("(\\w)\\(([0-9,]*)\\)"));
        for (auto it = pack.globalMatch(part.section(':', 1)); it.hasNext();) {
            const auto m = it.next();
            DownloadPack p;
            p.quality = m.captured(1);
            // Skipping empty parts makes "a()" a pack without episodes instead of one with an
            // episode 0.
            for (const QString &n : m.captured(2).split(',', Qt::SkipEmptyParts))
                p.episodes << episode(n.toInt());
            season.packs << p;
        }
        out << season;
    }
    return out;
}

} // namespace

// Qt Test runs each private slot as a test and calls the slot of the same name ending in _data
// first to get its rows. The class has no fields: each test builds its own models, so none depends
// on another having run.
class TitleModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data();
    void names();
    void numberTexts_data();
    void numberTexts();
    void budget_data();
    void budget();
    void grouped_data();
    void grouped();
    void seriesInfo_data();
    void seriesInfo();
    void missingAnswersLeaveListsEmpty();
    void relatedAndCollectionsKeepServiceOrder();
    void dubbingChips();
    void descriptionHtml_data();
    void descriptionHtml();
    void hostileMarkup_data();
    void hostileMarkup();
    void nestedHostileMarkupStaysInert();
    void listsChangeInPlace_data();
    void listsChangeInPlace();
    void nestedRowsKeepTheirModels();
    void collectionsKeepTheirRowModels();
    void rowRoles();
};

void TitleModelsTest::names_data()
{
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("titleFa");
    QTest::addColumn<QString>("plotFa");
    QTest::addColumn<QString>("ageRating");

    // White space around the Persian title and plot is cut, and the trimmed Persian title becomes
    // the page's main title.
    QTest::newRow("Persian title trimmed") << json(R"({"title_fa": "  رود خاموش ", "plot": {"fa": " داستان "}})")
                                           << "movie" << "رود خاموش" << "رود خاموش" << "داستان" << "<none>";
    // A title of spaces and a tab counts as missing: the main title falls back to the
    // international one and titleFa is absent, not empty. The age rating is trimmed as well.
    QTest::newRow("blank Persian title") << json(R"({"title_fa": " \t ", "age_rating": " R "})") << "movie"
                                         << "The Silent River" << "<none>" << "<none>" << "R";
    QTest::newRow("no Persian title") << QJsonObject() << "series" << "The Silent River" << "<none>" << "<none>"
                                      << "<none>";
}

void TitleModelsTest::names()
{
    QFETCH(QJsonObject, extra);
    QFETCH(QString, type);
    // The three empty braces are empty optionals for the credits, the related titles and the
    // user's state. The text behind qPrintable lives until the end of this statement, long enough
    // for detailWith to copy it into the JSON.
    const ContentDetailModel m = ContentDetailModel::fromV3(detailWith(extra, qPrintable(type)), {}, {}, {});
    QFETCH(QString, title);
    QCOMPARE(m.title, title);
    QFETCH(QString, titleFa);
    QCOMPARE(text(m.titleFa), titleFa);
    QFETCH(QString, plotFa);
    QCOMPARE(text(m.plotFa), plotFa);
    QFETCH(QString, ageRating);
    QCOMPARE(text(m.ageRating), ageRating);
    // The international title as it came; only a series is "series".
    QCOMPARE(m.titleEn, QStringLiteral("The Silent River"));
    // The service's singular "movie" becomes "movies" in the model, whereas "series" stays as it
    // is.
    QCOMPARE(m.type, type == "series" ? QStringLiteral("series") : QStringLiteral("movies"));
}

void TitleModelsTest::numberTexts_data()
{
    QTest::addColumn<QJsonObject>("extra");
    QTest::addColumn<QString>("imdb");
    QTest::addColumn<QString>("users");
    QTest::addColumn<QString>("rottenTomatoes");
    QTest::addColumn<QString>("metacritic");
    QTest::addColumn<QString>("top250");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("runtime");

    // The two user-facing scores keep one decimal even for a whole number, so 8 reads "8.0". The
    // percentage-like scores, the rank, the year and the runtime are written as plain integers.
    QTest::newRow("whole numbers in real fields")
        << json(R"({"ratings": {"imdb": 8, "users": 7, "rotten_tomatoes": 85, "metacritic": 72, "imdb_top250_rank": 187},
                    "year": 1999, "runtime_minutes": 124})")
        << "8.0" << "7.0" << "85" << "72" << "187" << "1999" << "124";
    QTest::newRow("fractions in their shortest form")
        << json(R"({"ratings": {"imdb": 7.5, "users": 6.25}})") << "7.5" << "6.25" << "<none>" << "<none>"
        << "<none>" << "<none>" << "<none>";
    // A float holds 0.1 as roughly 0.100000001, so the score has to stay a double until it is
    // printed. The users' score of 0 is a present value and reads "0.0", not absent.
    QTest::newRow("a tenth that floats would blur") << json(R"({"ratings": {"imdb": 0.1, "users": 0}})") << "0.1"
                                                     << "0.0" << "<none>" << "<none>" << "<none>" << "<none>"
                                                     << "<none>";
    QTest::newRow("no ratings") << QJsonObject() << "<none>" << "<none>" << "<none>" << "<none>" << "<none>"
                                << "<none>" << "<none>";
}

void TitleModelsTest::numberTexts()
{
    QFETCH(QJsonObject, extra);
    const ContentDetailModel m = ContentDetailModel::fromV3(detailWith(extra), {}, {}, {});
    QFETCH(QString, imdb);
    QCOMPARE(text(m.ratings.imdb), imdb);
    QFETCH(QString, users);
    QCOMPARE(text(m.ratings.users), users);
    QFETCH(QString, rottenTomatoes);
    QCOMPARE(text(m.ratings.rottenTomatoes), rottenTomatoes);
    QFETCH(QString, metacritic);
    QCOMPARE(text(m.ratings.metacritic), metacritic);
    QFETCH(QString, top250);
    // The rank arrives inside the service's ratings object but is kept with the extra facts in the
    // model, not beside the other scores.
    QCOMPARE(text(m.extraInfo.top250Rank), top250);
    QFETCH(QString, year);
    QCOMPARE(text(m.year), year);
    QFETCH(QString, runtime);
    QCOMPARE(text(m.runtime), runtime);
}

void TitleModelsTest::budget_data()
{
    QTest::addColumn<QJsonObject>("budget");
    QTest::addColumn<QString>("expected");
    // With both amounts present the dollars come first, joined to the tomans by a slash. The toman
    // amount exceeds 32 bits, so it also needs a 64-bit or floating type on the way.
    QTest::newRow("both") << json(R"({"usd": 12000000, "toman": 600000000000})")
                          << "12,000,000 دلار / 600,000,000,000 تومان";
    QTest::newRow("dollars only") << json(R"({"usd": 1500})") << "1,500 دلار";
    QTest::newRow("toman only") << json(R"({"toman": 999})") << "999 تومان";
    QTest::newRow("zero counts as present") << json(R"({"usd": 0})") << "0 دلار";
    // An explicit null is treated like a missing key, unlike the zero above, and without any
    // amount there is no line at all.
    QTest::newRow("neither") << json(R"({"usd": null})") << "<none>";
}

void TitleModelsTest::budget()
{
    QFETCH(QJsonObject, budget);
    const ContentExtraInfo info = ContentExtraInfo::fromV3(detailWith({{"budget", budget}}));
    QFETCH(QString, expected);
    QCOMPARE(text(info.budget), expected);
}

void TitleModelsTest::grouped_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("seven digits") << qint64(1234567) << "1,234,567";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("four digits") << qint64(1000) << "1,000";
    // The digit count is a multiple of three here, the case in which a careless loop would put a
    // comma in front of the first digit.
    QTest::newRow("six digits") << qint64(123456) << "123,456";
    QTest::newRow("zero") << qint64(0) << "0";
    // The sign must not count as a digit. Counting it would make "-123456" seven characters long
    // and put a separator straight after the minus, giving "-,123,456".
    QTest::newRow("negative, no comma after the sign") << qint64(-123456) << "-123,456";
    QTest::newRow("negative seven digits") << qint64(-1234567) << "-1,234,567";
}

void TitleModelsTest::grouped()
{
    QFETCH(qint64, value);
    QFETCH(QString, expected);
    QCOMPARE(ContentExtraInfo::grouped(value), expected);
}

void TitleModelsTest::seriesInfo_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("label");
    QTest::newRow("running") << "running" << "در حال پخش";
    QTest::newRow("ended") << "ended" << "پایان‌یافته";
    QTest::newRow("renewed") << "renewed" << "تمدیدشده";
    QTest::newRow("hiatus") << "hiatus" << "وقفه در پخش";
    QTest::newRow("unknown") << "unknown" << "<none>";
    // A status without a label of its own gives no text; the raw service word is not shown. The
    // rest of the series facts are still read, as the test checks for every row.
    QTest::newRow("a value the service added later") << "cancelled" << "<none>";
}

void TitleModelsTest::seriesInfo()
{
    QFETCH(QString, status);
    const QJsonObject series{{"status", status}, {"network", " Channel North "},
                             {"schedule_days", QJsonArray{"شنبه", "چهارشنبه"}}};
    const ContentDetailModel m = ContentDetailModel::fromV3(detailWith({{"series", series}}, "series"), {}, {}, {});
    // Stops the test before the optional is dereferenced below, because QVERIFY returns from the
    // function when it fails.
    QVERIFY(m.seriesInfo);
    QFETCH(QString, label);
    QCOMPARE(text(m.seriesInfo->status), label);
    QCOMPARE(text(m.seriesInfo->network), QStringLiteral(" Channel North ")); // as it came
    QCOMPARE(m.seriesInfo->scheduleDays, QStringList({"شنبه", "چهارشنبه"}));

    // A null series object gives no series facts, whatever the type.
    QVERIFY(!ContentDetailModel::fromV3(detailWith(json(R"({"series": null})"), "series"), {}, {}, {}).seriesInfo);
}

// Builds the same title twice, first with the credits, related titles and user state, then without
// them. The full model proves that the samples do fill the lists, so the empty lists of the bare
// one come from the missing answers.
void TitleModelsTest::missingAnswersLeaveListsEmpty()
{
    const ContentDetail detail = detailWith({});
    const Credits credits = Credits::fromJson(json(R"({"people": [{"id": 5, "name": "Owen Hale", "role": "actor",
        "name_fa": "اوون هیل", "image_url": "https://img.test/5.jpg"}, {"id": 6, "name": "Ines Roca", "role": "actor"}],
        "dub_studios": [{"name": "استودیو آوا"}]})"));
    // The collection is given a card of its own because collections without items are dropped,
    // which would make the count below 0.
    const RelatedContent related = RelatedContent::fromJson(
        {{"titles", QJsonArray{card(1), card(2)}}, {"collections", QJsonArray{QJsonObject{{"id", 7}, {"title", "C"}, {"items", QJsonArray{card(3)}}}}}});
    TitleState inList;
    inList.inWatchlist = true;

    const ContentDetailModel full = ContentDetailModel::fromV3(detail, credits, related, inList);
    QCOMPARE(full.cast.size(), 2);
    // The international name, not the Persian one; no photo stays none.
    QCOMPARE(full.cast.at(0).name, QStringLiteral("Owen Hale"));
    QCOMPARE(text(full.cast.at(0).imageUrl), QStringLiteral("https://img.test/5.jpg"));
    QCOMPARE(text(full.cast.at(1).imageUrl), QStringLiteral("<none>"));
    QCOMPARE(full.dubStudios.size(), 1);
    QCOMPARE(full.related.size(), 2);
    QCOMPARE(full.collections.size(), 1);
    QVERIFY(full.inWatchlist);

    const ContentDetailModel bare = ContentDetailModel::fromV3(detail, std::nullopt, std::nullopt, std::nullopt);
    QVERIFY(bare.cast.isEmpty());
    QVERIFY(bare.dubStudios.isEmpty());
    QVERIFY(bare.related.isEmpty());
    QVERIFY(bare.collections.isEmpty());
    QVERIFY(!bare.inWatchlist);
    // A state read from {} is not in the watchlist either.
    QVERIFY(!ContentDetailModel::fromV3(detail, {}, {}, TitleState::fromJson({})).inWatchlist);
}

void TitleModelsTest::relatedAndCollectionsKeepServiceOrder()
{
    // The four collections cover a filled one, one with an empty list, one without the key and
    // another filled one. The first holds 11 before 10, so sorting by id would show.
    const QJsonArray collections{
        QJsonObject{{"id", 1}, {"title", "first"}, {"items", QJsonArray{card(11), card(10)}}},
        QJsonObject{{"id", 2}, {"title", "empty"}, {"items", QJsonArray{}}},
        QJsonObject{{"id", 3}, {"title", "no items key"}},
        QJsonObject{{"id", 4}, {"title", "last"}, {"items", QJsonArray{card(12)}}},
    };
    QJsonObject series = card(9);
    series.insert("type", "series");
    const RelatedContent related = RelatedContent::fromJson({{"titles", QJsonArray{card(3), series, card(1)}},
                                                             {"collections", collections}});
    const ContentDetailModel m = ContentDetailModel::fromV3(detailWith({}), std::nullopt, related, std::nullopt);
    QStringList order;
    for (const PostItem &item : m.related)
        order << QStringLiteral("%1:%2").arg(item.id).arg(item.type);
    // The ids 3, 9, 1 are in neither rising nor falling order and the series sits between two
    // films, so both sorting and grouping by type would break this text.
    QCOMPARE(order.join(' '), QStringLiteral("3:movies 9:series 1:movies"));
    // Of the four collections the two without cards are left out, and the remaining two close up,
    // putting "last" at index 1.
    QCOMPARE(m.collections.size(), 2);
    QCOMPARE(m.collections.at(0).title, QStringLiteral("first"));
    QCOMPARE(m.collections.at(0).items.at(0).id, 11);
    QCOMPARE(m.collections.at(1).title, QStringLiteral("last"));
}

void TitleModelsTest::dubbingChips()
{
    // The \n is inside a raw string, so it reaches the JSON parser as an escape and becomes a line
    // break. The cast covers a filled role, an empty role and no role key; the last two both give
    // a chip with the bare name.
    const Credits credits = Credits::fromJson(json(R"({"dub_studios": [{"name": "آوا", "description": "  \n ",
        "cast": [{"name": "نازنین", "role": "مدیر دوبلاژ"}, {"name": "بهرام", "role": ""}, {"name": "کاوه"}]}]})"));
    const ContentDetailModel m = ContentDetailModel::fromV3(detailWith({}), credits, std::nullopt, std::nullopt);
    const DubStudioView &view = m.dubStudios.at(0);
    QCOMPARE(view.name, QStringLiteral("آوا"));
    QCOMPARE(view.descriptionText(), QString()); // only white space: no description
    QCOMPARE(view.castChips(), QStringList({"نازنین (مدیر دوبلاژ)", "بهرام", "کاوه"}));
}

void TitleModelsTest::descriptionHtml_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("visible");
    QTest::newRow("plain paragraph") << "<p>متن</p>" << true;
    // The entity counts as white space in either letter case, so markup that would draw as an
    // empty box is reported as having no visible text.
    QTest::newRow("tags, nbsp and spaces only") << "<p>&nbsp;</p> <div>&NBSP; </div>\n" << false;
    QTest::newRow("a link's text") << "<a href=\"https://x.test\">l</a>" << true;
}

void TitleModelsTest::descriptionHtml()
{
    QFETCH(QString, html);
    QFETCH(bool, visible);
    QCOMPARE(TitleHtml::hasVisibleText(html), visible);
}

// Each row pairs an input with its exact expected output, so the rows also fix the details: kept
// tags are rewritten in lower case, and attributes go except for a link's accepted target.
// Brackets left over as text are escaped.
void TitleModelsTest::hostileMarkup_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("safe");
    QTest::newRow("text, lists and links kept")
        << "<p>a<br/>b</p><ul><li>c</li></ul><ol><li>d</ol><a href=\"https://x.test/p?a=1&amp;b=2\">e</a>"
        << "<p>a<br>b</p><ul><li>c</li></ul><ol><li>d</ol><a href=\"https://x.test/p?a=1&amp;b=2\">e</a>";
    QTest::newRow("nbsp kept") << "<p>&nbsp;</p> <div>&NBSP; </div>\n" << "<p>&nbsp;</p> <div>&NBSP; </div>\n";
    QTest::newRow("scripts with their text")
        << "<p>a</p><script type=\"x\">alert('b')</script><SCRIPT>c</SCRIPT >" << "<p>a</p>";
    // An end tag must match the whole name: "</scriptx>" inside the string does not end the
    // script, so the text up to the real "</script>" goes with it.
    QTest::newRow("a script's text naming its end tag")
        << "<script>var s = '</scriptx>'; </script>after" << "after";
    QTest::newRow("style block") << "<style>p { background-image: url(https://x.test/b.png) }</style>x" << "x";
    QTest::newRow("images, links kept")
        << "<img src=\"https://x.test/i.jpg\"><a href=\"https://x.test\">l</a><IMG SRC=x />"
        << "<a href=\"https://x.test\">l</a>";
    // A tag that is not kept loses its brackets but not its content. The table, row and cell
    // disappear while the cell's "u" remains, unlike a script or style block, which goes with all
    // it holds.
    QTest::newRow("style and background attributes")
        << "<p style=\"background-image: url(https://x.test/b.png)\">t</p><table background='b.png'><tr><td>u</td></tr></table>"
        << "<p>t</p>u";
    // The bracket inside the quoted title must not end the tag. Ending it there would leave "b'>"
    // behind as visible text.
    QTest::newRow("every other attribute")
        << "<p onclick=\"x()\" class=c STYLE='color:red'>t</p><span title='a>b'>u</span>" << "<p>t</p><span>u</span>";
    // The tag runs from the first "<" to the first ">", so "<im<img>" goes as one unknown tag.
    // What follows is plain text and its ">" is escaped, so the two halves cannot join into an
    // image.
    QTest::newRow("image nested in its own name")
        << "<im<img>g src=\"https://x.test/i.png\">" << "g src=\"https://x.test/i.png\"&gt;";
    // Here "<scr<script>" is a single tag with an unknown name, not the start of a script, so the
    // text after it is kept. Both "ipt>" remainders end up as text with an escaped bracket.
    QTest::newRow("script split by a script")
        << "<scr<script>ipt>alert(1)</scr</script>ipt>" << "ipt&gt;alert(1)ipt&gt;";
    QTest::newRow("script split by an image")
        << "<scr<img src=x>ipt>alert(1)</script>" << "ipt&gt;alert(1)";
    // A "<" followed by another "<" starts no tag and is escaped at once. Were it copied as it is,
    // removing the image behind it would leave "<img src=x>" in the output.
    QTest::newRow("a bracket before a tag") << "<<img src=x>img src=x>" << "&lt;img src=x&gt;";
    QTest::newRow("a spaced bracket stays text") << "< img src=\"https://x.test/i.png\">"
                                                  << "&lt; img src=\"https://x.test/i.png\"&gt;";
    QTest::newRow("entity-encoded brackets stay text")
        << "&lt;img src=\"https://x.test/i.png\"&gt;&#60;script&#62;" << "&lt;img src=\"https://x.test/i.png\"&gt;&#60;script&#62;";
    // Tag names, the scheme and the host become lower case, but the path keeps its "Y", since
    // paths may depend on letter case.
    QTest::newRow("upper case")
        << "<P>a</P><A HREF=\"HTTPS://X.TEST/Y\">b</A><IMG SRC=\"https://x.test/i.png\"><STYLE>p{}</STYLE>"
        << "<p>a</p><a href=\"https://x.test/Y\">b</a>";
    // A tag that is not finished takes the rest of the input with it, as do an open script and an
    // open comment below; the text before it is kept.
    QTest::newRow("unclosed image") << "<p>a<img src=\"https://x.test/i.png\"" << "<p>a";
    QTest::newRow("unclosed quote") << "<b>bold</b><a href=\"https://x.test/" << "<b>bold</b>";
    QTest::newRow("unclosed script") << "text<script>alert(1)" << "text";
    QTest::newRow("unclosed comment") << "ok<!-- <img src=x>" << "ok";
    // As in HTML, "<!-->" is already a complete comment. The image after it is therefore a real
    // tag that has to be removed, and the later "-->" is ordinary text.
    QTest::newRow("comments and declarations")
        << "<!--><img src=x>-->ok<!DOCTYPE html><?xml x?><!-- <img src=y> -->" << "--&gt;ok";
    QTest::newRow("svg with what it holds")
        << "<svg><image href=\"https://x.test/i.png\"/><text>s</text></svg>after" << "after";
    // The target is judged after its entities are decoded and the spaces around it cut, so
    // "&#x09;" and "&colon;" do not hide a scheme. An address without a scheme is refused too. The
    // link's text stays in each case.
    QTest::newRow("links to other schemes lose their target")
        << "<a href=\"javascript:alert(1)\">j</a><a href=\" https://x.test/ok \">k</a>"
           "<a href=\"jav&#x09;ascript:x\">t</a><a href=\"javascript&colon;x\">c</a><a href=\"data:text/html,x\">d</a>"
           "<a href=\"//x.test/p\">r</a><a href=\"file:///etc/passwd\">f</a>"
        << "<a>j</a><a href=\"https://x.test/ok\">k</a><a>t</a><a>c</a><a>d</a><a>r</a><a>f</a>";
    // The entities decode to an https address containing a quote and brackets. These are written
    // back percent-encoded, because a raw quote would end the attribute and let the rest be read
    // as markup.
    QTest::newRow("an encoded link target")
        << "<a href=\"&#104;ttps://x.test/&quot;&gt;&lt;img&gt;\">e</a>" << "<a href=\"https://x.test/%22%3E%3Cimg%3E\">e</a>";
}

namespace {

// What the rich-text view would do with a fragment: every resource it asks
// for while laying out and drawing it.
class ResourceLog : public QTextDocument
{
public:
    // Addresses in the order they were requested; drawnResources adds the word "image" for every
    // image it finds in the finished document.
    QStringList asked;

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        Q_UNUSED(type)
        asked << name.toString();
        // Returning nothing without calling the base class means that the document loads no file
        // or address: the request is just noted.
        return {};
    }
};

// The resources drawing a fragment asks for, and an image in it as "image".
QStringList drawnResources(const QString &fragment)
{
    ResourceLog document;
    document.setHtml(fragment);
    // Drawing matters as well as parsing, since a resource such as a background image may be
    // requested only when it is laid out or painted. The fixed width and the canvas give the
    // document something to do both on.
    document.setTextWidth(400);
    QImage canvas(400, 400, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    document.drawContents(&painter);
    // Also looks for images in the parsed text itself, so one that requested nothing, for example
    // for lack of an address, is still reported.
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                document.asked << QStringLiteral("image");
    return document.asked;
}

// Empty when the fragment is inert: its tags are kept tags alone, a link's
// target http(s), and drawn it asks for nothing.
QString inertness(const QString &fragment)
{
    static const QRegularExpression tag(QStringLiteral(
        "^(</?(a|b|big|blockquote|br|cite|code|dd|dfn|div|dl|dt|em|h[1-6]|hr|i|kbd|li|ol|p|pre|s|samp|small|span"
        "|strong|sub|sup|tt|u|ul|var)>|<a href=\"https?://[^\"<>]+\">)"));
    // Every "<" has to begin a kept tag, so an unescaped one in plain text is reported too. The
    // match sees 300 characters from the bracket, hence a longer link tag would be reported as not
    // kept.
    for (qsizetype at = fragment.indexOf(u'<'); at >= 0; at = fragment.indexOf(u'<', at + 1))
        if (!tag.match(fragment.mid(at, 300)).hasMatch())
            return QStringLiteral("a tag that is not kept: ") + fragment.mid(at, 40);
    const QStringList asked = drawnResources(fragment);
    return asked.isEmpty() ? QString() : QStringLiteral("asks for ") + asked.join(' ');
}

} // namespace

void TitleModelsTest::hostileMarkup()
{
    QFETCH(QString, html);
    QFETCH(QString, safe);
    const QString out = TitleHtml::safeFragment(html);
    QCOMPARE(out, safe);
    QVERIFY2(inertness(out).isEmpty(), qPrintable(inertness(out)));
    // Once is enough: the fragment passes again unchanged.
    QCOMPARE(TitleHtml::safeFragment(out), out);
}

// Each hostile piece put inside another at every place, and that inside a
// third: whatever a removal joins, nothing comes out that loads or runs.
void TitleModelsTest::nestedHostileMarkupStaysInert()
{
    // The order matters: the checks and the loop below pick the image, the style block and the
    // styled paragraph by index 0, 1 and 3.
    const QStringList pieces{
        QStringLiteral("<img src=\"https://x.test/i.png\">"),
        QStringLiteral("<style>p{background-image:url(https://x.test/b.png)}</style>"),
        QStringLiteral("<script>alert(1)</script>"),
        QStringLiteral("<p style=\"background-image:url(https://x.test/c.png)\">t</p>"),
        QStringLiteral("<a href=\"javascript:alert(1)\">j</a>"),
        QStringLiteral("<svg><image href=\"https://x.test/s.png\"/></svg>"),
        QStringLiteral("&lt;img src=x&gt;"),
    };
    // The drawing sees what the rich-text view would load.
    QVERIFY(drawnResources(pieces.at(0)).contains("https://x.test/i.png"));
    // Together with the check above, this proves that the log notices both an image and a style's
    // background. If it saw nothing, every input below would pass unexamined.
    QVERIFY(drawnResources(pieces.at(3)).contains("https://x.test/c.png"));
    int checked = 0;
    for (const QString &outer : pieces)
        for (const QString &inner : pieces)
            for (qsizetype at = 0; at <= outer.size(); ++at) {
                // The position runs from 0 to the full length, so the inner piece also lands
                // before and after the outer one. At 1 an outer image becomes "<", then the inner
                // piece, then "img src=...", the classic way to have a removal join two halves.
                const QString once = outer.left(at) + inner + outer.mid(at);
                for (const QString &third : {pieces.at(0), pieces.at(1), pieces.at(3)}) {
                    // The third piece is always cut in the middle, which keeps the number of
                    // inputs manageable; trying every position here as well would multiply it by
                    // the length of that piece.
                    const QString twice = third.left(third.size() / 2) + once + third.mid(third.size() / 2);
                    for (const QString &input : {once, twice}) {
                        const QString out = TitleHtml::safeFragment(input);
                        const QString problem = inertness(out);
                        QVERIFY2(problem.isEmpty(), qPrintable(input + QStringLiteral(" -> ") + out + QStringLiteral(": ") + problem));
                        // Counts checks rather than distinct inputs: the singly nested text is
                        // tried again for each third piece, so every position adds six.
                        ++checked;
                    }
                }
            }
    qInfo("%d nested inputs", checked);
}

void TitleModelsTest::listsChangeInPlace_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QStringList>("announced");
    QTest::newRow("a reload with the same list") << "a,b,c" << "a,b,c" << QStringList();
    // "b" and "bee" share the id 2 because the helper derives it from the first letter, so this
    // row is the same person with a new name.
    QTest::newRow("one changed") << "a,b,c" << "a,bee,c" << QStringList{"changed 1-1"};
    QTest::newRow("one more") << "a,b" << "a,b,c" << QStringList{"inserted 2-2"};
    // Surplus rows go one by one from the end, which gives two lines with falling indexes, whereas
    // new rows arrive as a single range, as in "inserted 0-1" below.
    QTest::newRow("two fewer") << "a,b,c" << "a" << QStringList{"removed 2-2", "removed 1-1"};
    QTest::newRow("first filled") << "" << "a,b" << QStringList{"inserted 0-1"};
    QTest::newRow("emptied (a new title)") << "a" << "" << QStringList{"removed 0-0"};
}

// A new list reaches the view as the row changes between the two, never as a
// reset: a reload that brings the same rows announces nothing.
void TitleModelsTest::listsChangeInPlace()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    CastListModel cast;
    // Filled before the spy and the log are attached, so both record just the second update.
    cast.update(people(before));
    QSignalSpy counted(&cast, &CastListModel::countChanged);
    Announcements log;
    log.watch(&cast, QStringLiteral("cast"));
    cast.update(people(after));
    QStringList expected;
    QFETCH(QStringList, announced);
    for (const QString &line : std::as_const(announced))
        expected << "cast: " + line;
    QCOMPARE(log.lines, expected);
    QCOMPARE(column(cast, "name"), after.split(',', Qt::SkipEmptyParts));
    QCOMPARE(cast.property("count").toInt(), people(after).size());
    // The count signal must come exactly when the sizes differ. Replacing "b" by "bee" changes a
    // row but not the count, so it must stay silent.
    QCOMPARE(!counted.isEmpty(), people(before).size() != people(after).size());
}

// Seasons hold their packs and packs their episodes as models of their own: a
// change deep down changes only what it touches, and a row that stays keeps
// its model (so the panels opened in it stay open); a row that goes frees it.
void TitleModelsTest::nestedRowsKeepTheirModels()
{
    SeasonLinkListModel model;
    model.update(seasons(QStringLiteral("1:a(1,2)b(3)|2:c(1)")));
    // Asks the model afresh on each call, so comparing its result with an earlier pointer shows
    // whether the row kept its nested model.
    const auto packsOf = [&model](int row) {
        return model.data(model.index(row), SeasonLinkListModel::PacksRole).value<DownloadPackListModel *>();
    };
    // A QPointer turns null when its object is deleted, which lets the end of the test see that
    // the removed season's model is gone without touching freed memory.
    QPointer<DownloadPackListModel> firstPacks = packsOf(0), secondPacks = packsOf(1);
    QVERIFY(firstPacks && secondPacks);
    QPointer<DownloadLinkListModel> episodesA = firstPacks->data(firstPacks->index(0), DownloadPackListModel::EpisodesRole)
                                                     .value<DownloadLinkListModel *>();
    QVERIFY(episodesA);
    QCOMPARE(column(*episodesA, "label"), QStringList({"قسمت 1", "قسمت 2"}));
    QCOMPARE(column(*firstPacks, "heading"), QStringList({"a (2 قسمت)", "b (1 قسمت)"}));

    Announcements announced;
    announced.watch(&model, QStringLiteral("seasons"));
    announced.watch(firstPacks, QStringLiteral("season 1"));
    announced.watch(secondPacks, QStringLiteral("season 2"));
    announced.watch(episodesA, QStringLiteral("pack a"));
    // Same links again: nothing.
    model.update(seasons(QStringLiteral("1:a(1,2)b(3)|2:c(1)")));
    QCOMPARE(announced.lines, QStringList());
    // One more episode in pack a, season 2 gone.
    model.update(seasons(QStringLiteral("1:a(1,2,4)b(3)")));
    // The change is announced from the inside out: the episode is inserted, then its pack's row
    // changes, its heading now counting three episodes, then the season's row. Season 2 goes last,
    // and pack b, which is unchanged, announces nothing.
    QCOMPARE(announced.lines, QStringList({"pack a: inserted 2-2", "season 1: changed 0-0", "seasons: changed 0-0",
                                           "seasons: removed 1-1"}));
    QCOMPARE(packsOf(0), firstPacks.data());
    QCOMPARE(firstPacks->data(firstPacks->index(0), DownloadPackListModel::EpisodesRole).value<DownloadLinkListModel *>(),
             episodesA.data());
    QCOMPARE(firstPacks->data(firstPacks->index(0), DownloadPackListModel::LinksRole).toStringList().size(), 3);
    // The wait runs the event loop, so the removed model may be deleted there and need not be gone
    // as soon as update returns.
    QTRY_VERIFY(secondPacks.isNull());
}

// A collection's cards are a model of its own, kept while the collection stays.
void TitleModelsTest::collectionsKeepTheirRowModels()
{
    const auto item = [](qint64 id) {
        PostItem p;
        p.id = id;
        p.type = QStringLiteral("movies");
        p.title = QStringLiteral("Card %1").arg(id);
        return p;
    };
    CollectionListModel model;
    model.update({{QStringLiteral("first"), {item(1), item(2)}}, {QStringLiteral("second"), {item(3)}}});
    QPointer<PostItemListModel> cards =
        model.data(model.index(0), CollectionListModel::ItemsRole).value<PostItemListModel *>();
    QVERIFY(cards);
    Announcements announced;
    announced.watch(&model, QStringLiteral("collections"));
    announced.watch(cards, QStringLiteral("first"));
    // Only the second card differs, id 2 becoming 5, so the log should name that card's row and
    // its collection's row and nothing for the second collection.
    model.update({{QStringLiteral("first"), {item(1), item(5)}}, {QStringLiteral("second"), {item(3)}}});
    QCOMPARE(announced.lines, QStringList({"first: changed 1-1", "collections: changed 0-0"}));
    QCOMPARE(model.data(model.index(0), CollectionListModel::ItemsRole).value<PostItemListModel *>(), cards.data());
    QCOMPARE(column(*cards, "contentId"), QStringList({"1", "5"}));
    QCOMPARE(column(model, "title"), QStringList({"first", "second"}));
}

// What the rows give the views: a link's label (its title, else its quality,
// else a stand-in) and tags; a dubbing studio's texts; the sort chips, every
// comment order in its declared order with its own label.
void TitleModelsTest::rowRoles()
{
    DownloadLinkListModel links;
    // The lines of this log are not compared; it is attached for the model tester, which checks
    // the model while it is filled.
    Announcements announced;
    announced.watch(&links, QStringLiteral("links"));
    DownloadLink titled = episode(1), qualityOnly = episode(2), bare = episode(3, QString(""));
    qualityOnly.title.clear();
    qualityOnly.quality = QStringLiteral("1080p");
    qualityOnly.size = QStringLiteral("2 GB");
    bare.title.clear();
    links.update({titled, qualityOnly, bare});
    QCOMPARE(column(links, "label"), QStringList({"قسمت 1", "1080p", "قسمت / کیفیت"}));
    // The quality already serves as this link's label, so the tags hold the size alone and "1080p"
    // is not shown twice.
    QCOMPARE(links.data(links.index(1), DownloadLinkListModel::TagsRole).toStringList(), QStringList{"2 GB"});
    QCOMPARE(column(links, "url"), QStringList({titled.url, qualityOnly.url, QString()}));

    DubStudioListModel studios;
    Announcements studiosAnnounced;
    studiosAnnounced.watch(&studios, QStringLiteral("studios"));
    // Goes through the JSON reader and the view's own conversion, so the trimmed description and
    // the joined chip are checked as the page would get them.
    studios.update({DubStudioView::fromV3(DubStudio::fromJson(json(R"({"name": "آوا", "description": " خوب ",
        "cast": [{"name": "نازنین", "role": "مدیر دوبلاژ"}]})")))});
    QCOMPARE(column(studios, "name"), QStringList{"آوا"});
    QCOMPARE(column(studios, "description"), QStringList{"خوب"});
    QCOMPARE(studios.data(studios.index(0), DubStudioListModel::CastChipsRole).toStringList(),
             QStringList{"نازنین (مدیر دوبلاژ)"});

    CommentSortListModel sorts;
    Announcements sortsAnnounced;
    sortsAnnounced.watch(&sorts, QStringLiteral("sorts"));
    // This model is not filled by the test: its rows are there from the start. The zero-width
    // non-joiner is written as an escape because it would be invisible in the source.
    QCOMPARE(column(sorts, "label"), QStringList({QStringLiteral("جدیدترین"), QStringLiteral("محبوب\u200Cترین")}));
    QCOMPARE(column(sorts, "sort"), QStringList({QString::number(int(CommentSort::Newest)),
                                                 QString::number(int(CommentSort::Top))}));
}

// Laying out and painting the text documents needs a QGuiApplication, which this macro creates
// when the test is built with Qt Gui.
QTEST_MAIN(TitleModelsTest)
#include "tst_title_models.moc"
