// The browsing view models made from the service's cards: poster items, hero
// items, tiles and the filter maps they open.
#include "features/home/archive_info.h"
#include "features/home/hero_item_model.h"
#include "features/home/post_item.h"
#include "features/home/taxonomy_item.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace lv;

namespace {

// QJsonDocument::fromJson gives a null document for malformed text, and object() on that is empty.
// A typo in a test literal therefore shows up as missing fields, not as a parse error.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

ContentCard card(const char *text)
{
    return ContentCard::fromJson(json(text));
}

// Only an absent value prints as a dash; a present but empty string prints as nothing, so the two
// stay distinguishable in the expected text.
QString opt(const std::optional<QString> &v) { return v ? *v : QStringLiteral("-"); }
// QString::number keeps six significant digits and drops trailing zeros, so 7.5 prints as 7.5 and
// a rating of 8.0 would print as 8. That differs from imdbText(), which gives 8.0.
QString opt(const std::optional<double> &v) { return v ? QString::number(*v) : QStringLiteral("-"); }

QString describe(const PostItem &p)
{
    // The first arg() call fills the nine lowest markers in one pass and the second takes the two
    // left, %10 and %11. The second call scans text inserted by the first, so test titles and
    // posters must not contain markers such as %1.
    return QStringLiteral("%1 %2 '%3' poster=%4 sub=%5 year=%6 imdb=%7 rt=%8 mc=%9 free=%10 update=%11")
        .arg(QString::number(p.id), p.type, p.title, p.poster.isEmpty() ? QStringLiteral("-") : p.poster,
             opt(p.subtitle), opt(p.year), opt(p.imdb), opt(p.rottenTomatoes), opt(p.metacritic))
        .arg(p.isFree ? "yes" : "no", opt(p.updateReason));
}

} // namespace

// Qt Test finds slots by name: a slot ending in _data builds the table, and the slot without the
// suffix then runs once per row. A new table-driven test needs both names to match exactly, and
// its QFETCH names and types must match the columns.
class HomeViewModelsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void postItemFromCard_data();
    void postItemFromCard();
    void withPoster();
    void imdbChipText_data();
    void imdbChipText();
    void archiveFromLink_data();
    void archiveFromLink();
    void heroItem_data();
    void heroItem();
    void tileClickOrder_data();
    void tileClickOrder();
    void qmlReadsTheGadgets();
};

void HomeViewModelsTest::postItemFromCard_data()
{
    QTest::addColumn<QByteArray>("cardJson");
    QTest::addColumn<bool>("hideFree");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("expected");

    // The service's singular "movie" has to come out as "movies", while "series" stays as it is in
    // the next row.
    QTest::newRow("film: plural type, every field")
        << QByteArray(R"({"id":1001,"type":"movie","title":"Film","subtitle":"Sub","year":2021,
             "poster_url":"https://i.test/p.jpg","ratings":{"imdb":7.5,"rotten_tomatoes":91,"metacritic":77},"is_free":true})")
        << false << QString()
        << "1001 movies 'Film' poster=https://i.test/p.jpg sub=Sub year=2021 imdb=7.5 rt=91 mc=77 free=yes update=-";
    QTest::newRow("series without poster, year or ratings")
        << QByteArray(R"({"id":7,"type":"series","title":"S"})") << false << QString()
        << "7 series 'S' poster=- sub=- year=- imdb=- rt=- mc=- free=no update=-";
    // With hideFree set, a card whose is_free is true still yields free=no, and the other fields
    // are unaffected.
    QTest::newRow("free card of a free-only row hides its badge")
        << QByteArray(R"({"id":8,"type":"movie","title":"F","is_free":true})") << true << QString()
        << "8 movies 'F' poster=- sub=- year=- imdb=- rt=- mc=- free=no update=-";
    QTest::newRow("a card that is not free never shows it")
        << QByteArray(R"({"id":9,"type":"movie","title":"N","is_free":false})") << false << QString()
        << "9 movies 'N' poster=- sub=- year=- imdb=- rt=- mc=- free=no update=-";
    // The reason comes from the card options and not from the JSON; the non-Latin text must pass
    // through unchanged.
    QTest::newRow("update reason is copied")
        << QByteArray(R"({"id":10,"type":"series","title":"U"})") << false << QStringLiteral("فصل ۲")
        << "10 series 'U' poster=- sub=- year=- imdb=- rt=- mc=- free=no update=فصل ۲";
}

void HomeViewModelsTest::postItemFromCard()
{
    QFETCH(QByteArray, cardJson);
    QFETCH(bool, hideFree);
    QFETCH(QString, reason);
    QFETCH(QString, expected);
    // An empty reason column stands for no reason at all, so a row cannot express a reason that is
    // present but empty.
    PostItem::CardOptions options{hideFree, reason.isEmpty() ? std::nullopt : std::optional<QString>(reason)};
    QCOMPARE(describe(PostItem::fromCard(card(cardJson.constData()), options)), expected);
}

void HomeViewModelsTest::withPoster()
{
    // Year, free flag, rating and update reason are all filled in, so that the whole-item
    // comparisons below have something to lose if withPoster drops a field.
    const PostItem item = PostItem::fromCard(card(R"({"id":3,"type":"series","title":"T","poster_url":"https://i.test/a.jpg",
        "year":2020,"is_free":true,"ratings":{"imdb":8}})"), {false, QStringLiteral("new")});
    // Both an absent and an empty replacement keep the poster the item already has.
    QCOMPARE(item.withPoster(std::nullopt), item);
    QCOMPARE(item.withPoster(QString()), item);
    PostItem expected = item;
    expected.poster = QStringLiteral("https://i.test/backdrop.jpg");
    QCOMPARE(item.withPoster(QStringLiteral("https://i.test/backdrop.jpg")), expected);
}

void HomeViewModelsTest::imdbChipText_data()
{
    // The column is a QVariant so that an invalid one can mean "no rating", which a plain double
    // could not tell apart from 0.0.
    QTest::addColumn<QVariant>("imdb");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << QVariant() << "";
    QTest::newRow("zero shows no chip") << QVariant(0.0) << "";
    QTest::newRow("negative") << QVariant(-1.0) << "";
    // Whole numbers gain ".0", but other values are neither padded nor rounded: 8.0 gives "8.0"
    // and 7.25 stays "7.25".
    QTest::newRow("whole number keeps a fraction") << QVariant(8.0) << "8.0";
    QTest::newRow("shortest form") << QVariant(7.25) << "7.25";
    QTest::newRow("one decimal") << QVariant(7.1) << "7.1";
    QTest::newRow("ten") << QVariant(10.0) << "10.0";
}

void HomeViewModelsTest::imdbChipText()
{
    QFETCH(QVariant, imdb);
    QFETCH(QString, text);
    PostItem item;
    if (imdb.isValid())
        item.imdb = imdb.toDouble();
    QCOMPARE(item.imdbText(), text);
}

void HomeViewModelsTest::archiveFromLink_data()
{
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<QVariantMap>("filters");
    // The maps are compared whole, so an extra key, such as an empty sort or a false free_only,
    // fails the row just as a missing one does.
    QTest::newRow("plain link: exactly scope and title")
        << QByteArray(R"({"scope":"series","title":"Series"})")
        << QVariantMap{{"scope", "series"}, {"title", "Series"}};
    QTest::newRow("sort, order and free only")
        << QByteArray(R"({"scope":"free","title":"Free","sort":"imdb","order":"desc","free_only":true})")
        << QVariantMap{{"scope", "free"}, {"title", "Free"}, {"sort", "imdb"}, {"order", "desc"}, {"free_only", true}};
    // Order is written even when there is no sort; each optional key depends on its own value
    // only.
    QTest::newRow("free only false is not written")
        << QByteArray(R"({"scope":"all","title":"All","order":"asc","free_only":false})")
        << QVariantMap{{"scope", "all"}, {"title", "All"}, {"order", "asc"}};
}

void HomeViewModelsTest::archiveFromLink()
{
    QFETCH(QByteArray, link);
    QFETCH(QVariantMap, filters);
    QCOMPARE(ArchiveInfo::fromLink(ArchiveLink::fromJson(json(link.constData()))).filters, filters);
}

void HomeViewModelsTest::heroItem_data()
{
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QString>("image");
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QStringList>("genres");
    QTest::addColumn<QString>("type");

    // Genres are expected as id and name, so {"id":3,"name":"Drama"} becomes "3 Drama".
    QTest::newRow("backdrop first") << QByteArray(R"({"content":{"id":1,"type":"movie","title":"A","poster_url":"https://i.test/p"},
        "backdrop_url":"https://i.test/b","runtime_minutes":95,"genres":[{"id":3,"name":"Drama","slug":"drama"},{"id":4,"name":"War","slug":"war"}]})")
        << "https://i.test/b" << "95" << QStringList{"3 Drama", "4 War"} << "movies";
    QTest::newRow("no backdrop: the poster") << QByteArray(R"({"content":{"id":2,"type":"series","title":"B","poster_url":"https://i.test/p"}})")
        << "https://i.test/p" << "-" << QStringList{} << "series";
    QTest::newRow("neither: empty") << QByteArray(R"({"content":{"id":3,"type":"movie","title":"C"}})")
        << "" << "-" << QStringList{} << "movies";
    // The fallback to the poster depends on the backdrop being absent, not on it being empty: an
    // empty backdrop_url gives an empty image although a poster exists.
    QTest::newRow("empty backdrop text counts as present") << QByteArray(R"({"content":{"id":4,"type":"movie","title":"D","poster_url":"https://i.test/p"},"backdrop_url":""})")
        << "" << "-" << QStringList{} << "movies";
}

void HomeViewModelsTest::heroItem()
{
    QFETCH(QByteArray, item);
    QFETCH(QString, image);
    QFETCH(QString, runtime);
    QFETCH(QStringList, genres);
    QFETCH(QString, type);
    const HeroItemModel model = HeroItemModel::fromV3(HeroItem::fromJson(json(item.constData())));
    QCOMPARE(model.image, image);
    QCOMPARE(opt(model.runtime), runtime);
    QCOMPARE(model.type, type);
    QStringList names;
    for (const TaxonomyItem &g : model.genres) {
        names << QStringLiteral("%1 %2").arg(g.id).arg(g.name);
        // The genre's JSON slug must not end up in topicSlug. clickTarget prefers a topic slug
        // over everything else, so a genre tile would then open a topic instead of its filters.
        QVERIFY(!g.image && !g.archive && !g.topicSlug);
    }
    QCOMPARE(names, genres);
}

void HomeViewModelsTest::tileClickOrder_data()
{
    QTest::addColumn<bool>("slug");
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("topic");
    QTest::addColumn<QVariantMap>("filters");
    const QVariantMap archived{{"scope", "genre:drama"}, {"title", "Drama"}};
    // When both are set, the target carries just the slug and its filter map stays empty.
    QTest::newRow("topic slug wins over an archive") << true << true << "iran" << QVariantMap{};
    QTest::newRow("archive of a term") << false << true << "" << archived;
    // The id is passed as text inside a one-element list, keyed by the taxonomy name given to
    // clickTarget: 42 under "countries" becomes {"countries": ["42"]}.
    QTest::newRow("neither: the row's taxonomy with the id")
        << false << false << "" << QVariantMap{{"countries", QVariantList{"42"}}};
}

void HomeViewModelsTest::tileClickOrder()
{
    QFETCH(bool, slug);
    QFETCH(bool, archive);
    QFETCH(QString, topic);
    QFETCH(QVariantMap, filters);
    TaxonomyItem tile{42, QStringLiteral("Drama"), {}, {}, {}};
    if (slug)
        tile.topicSlug = QStringLiteral("iran");
    if (archive)
        tile.archive = ArchiveInfo{{{"scope", "genre:drama"}, {"title", "Drama"}}};
    const TaxonomyItem::Target target = tile.clickTarget(QStringLiteral("countries"));
    // value_or folds an absent slug into an empty string, which is how the rows without a topic
    // write it.
    QCOMPARE(target.topicSlug.value_or(QString()), topic);
    QCOMPARE(target.searchFilters, filters);
}

void HomeViewModelsTest::qmlReadsTheGadgets()
{
    // Views read the optional fields as undefined, present ones as values.
    PostItem item = PostItem::fromCard(card(R"({"id":5,"type":"movie","title":"Q","year":1999,"ratings":{"imdb":8}})"));
    // The variant holds its own copy of the item and must outlive the reads, because the lambda
    // below passes a raw pointer into it.
    const QVariant value = QVariant::fromValue(item);
    const QMetaObject &meta = PostItem::staticMetaObject;
    auto read = [&](const char *name) { return meta.property(meta.indexOfProperty(name)).readOnGadget(value.constData()); };
    QCOMPARE(read("year").toString(), "1999");
    // An unset optional has to read as an invalid QVariant, since that is what QML sees as
    // undefined.
    QVERIFY(!read("subtitle").isValid());
    QCOMPARE(read("imdbText").toString(), "8.0");
    QCOMPARE(read("type").toString(), "movies");
}

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc include
// is needed because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(HomeViewModelsTest)
#include "tst_home_view_models.moc"
