// The person page's state: the details and the pages of works side by side,
// the run-wide cache (also of a person whose works stopped at a failed page),
// and the view model's rules.
#include "../../archive/tests/held_answers.h"
#include "../../archive/tests/row_signals.h"
#include "features/people/person_provider.h"

#include <QSignalSpy>
#include <QTest>

using namespace lv;

namespace {

// One request for a page of works: what was asked, and the answer the test still holds back.
struct CreditsCall
{
    qint64 id = 0;
    int page = 0;
    HeldCall<ApiResult<Paged<PersonCredit>>> held;
};

// Stands in for the service: it records each request and answers nothing until the test releases
// it. That lets a test look at the provider between two answers and choose which comes first.
struct Fixture
{
    QList<qint64> personCalls;
    // Runs parallel to personCalls: entry n holds the answer to the n-th details request.
    QList<HeldCall<ApiResult<PersonDetail>>> personHeld;
    // One entry per page request, in the order asked, so its size is the number of requests and
    // last() is the newest.
    QList<CreditsCall> creditCalls;

    // Both functions capture this, so the fixture has to outlive every provider built from it. The
    // tests declare it first for that reason: locals are destroyed in reverse order.
    PeopleSource source()
    {
        return {[this](qint64 id) {
                    personCalls.append(id);
                    personHeld.append(HeldCall<ApiResult<PersonDetail>>{});
                    return personHeld.last().wait();
                },
                [this](qint64 id, int page) {
                    creditCalls.append({id, page, {}});
                    return creditCalls.last().held.wait();
                }};
    }
};

PersonDetail detail(qint64 id, const QString &name = QStringLiteral("Name"))
{
    PersonDetail d;
    d.id = id;
    d.name = name;
    return d;
}

// Makes count works of a single type with consecutive ids from first on: worksPage(100, 2, false,
// ContentType::series) holds the series 100 and 101.
ApiResult<Paged<PersonCredit>> worksPage(int first, int count, bool hasMore, ContentType type = ContentType::movie)
{
    QList<PersonCredit> credits;
    for (int i = 0; i < count; ++i) {
        PersonCredit credit;
        credit.content = card(first + i);
        credit.content.type = type;
        credits.append(credit);
    }
    return ApiSuccess<Paged<PersonCredit>>{{credits, hasMore}, {}};
}

} // namespace

class TestPersonProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The cache outlives a provider, and QTest runs this before each data row too. Without it the
    // second row would find person 5 already kept, and no request would be recorded.
    void init() { PersonProvider::clearCacheForTests(); }

    // The details are asked for at once, beside the first page; pages follow
    // one another until one says there is no more, one fails, or ten were read.
    void detailsAndPagesOfWorks_data()
    {
        QTest::addColumn<int>("pagesWithMore"); // pages answered with more to come
        QTest::addColumn<bool>("lastFails");
        QTest::addColumn<int>("expectedPages");
        QTest::addColumn<int>("expectedWorks");
        // Each page carries 21 works, so the expected works are 21 times the pages that succeeded.
        QTest::newRow("one page") << 0 << false << 1 << 21;
        QTest::newRow("three pages") << 2 << false << 3 << 63;
        // Even the tenth page says there is more, so only the provider's own limit can end the
        // reading here.
        QTest::newRow("ten pages and more on the service") << 10 << false << 10 << 210;
        // A failed page ends the works silently: the person is kept with those read before it.
        QTest::newRow("third page fails") << 2 << true << 3 << 42;
        // With no works at all the person is still shown and kept, as the details did arrive.
        QTest::newRow("first page fails") << 0 << true << 1 << 0;
    }
    void detailsAndPagesOfWorks()
    {
        QFETCH(int, pagesWithMore);
        QFETCH(bool, lastFails);
        QFETCH(int, expectedPages);
        QFETCH(int, expectedWorks);
        Fixture f;
        PersonProvider provider(f.source());
        // Loading is already reported before load() is called.
        QVERIFY(provider.isLoading());
        provider.load(5);
        QCOMPARE(f.personCalls, QList<qint64>{5});
        // The first page has been asked for while the details are still held, which shows the two
        // run side by side.
        QCOMPARE(f.creditCalls.size(), 1);
        f.personHeld[0].release(success(detail(5)));
        QVERIFY(provider.isLoading()); // the works are still loading

        // Answers the pages one by one. Ids start at page * 100, so page 1 has 100 to 120 and page
        // 2 has 200 to 220, and no work appears twice.
        for (int page = 1; page <= expectedPages; ++page) {
            // Exactly one new request per answer: a page asked for ahead of its turn would make
            // the size too large.
            QCOMPARE(f.creditCalls.size(), page);
            QCOMPARE(f.creditCalls.last().page, page);
            QCOMPARE(f.creditCalls.last().id, 5);
            // With pagesWithMore at 2, pages 1 and 2 announce more and page 3 does not.
            const bool more = page <= pagesWithMore;
            if (page == expectedPages && lastFails)
                f.creditCalls.last().held.release(serverFailure("down"));
            else
                f.creditCalls.last().held.release(worksPage(page * 100, 21, more));
        }
        // The last answer must not have led to another request.
        QCOMPARE(f.creditCalls.size(), expectedPages);
        QVERIFY(!provider.isLoading());
        QVERIFY(provider.hasPerson());
        // A failed page of works is not an error of the page; only failed details are, as the next
        // test shows.
        QVERIFY(!provider.hasError());
        QCOMPARE(provider.person()->movieCredits.size(), expectedWorks);
        QVERIFY(PersonProvider::isCached(5));

        // A second page for the same person shows the kept model at once, without a request.
        PersonProvider again(f.source());
        again.load(5);
        QCOMPARE(f.personCalls.size(), 1);
        QCOMPARE(f.creditCalls.size(), expectedPages);
        QVERIFY(!again.isLoading());
        QVERIFY(again.hasPerson());
        QCOMPARE(again.person()->movieCredits.size(), expectedWorks);
        QCOMPARE(again.movieModel()->total(), expectedWorks);
    }

    // Works that arrive do not make up for missing details: the error shows and nothing is cached,
    // so retry() has to ask for both again.
    void failedDetailsShowTheErrorAndRetry()
    {
        Fixture f;
        PersonProvider provider(f.source());
        provider.load(7);
        f.personHeld[0].release(serverFailure("down"));
        f.creditCalls[0].held.release(worksPage(1, 3, false));
        QVERIFY(provider.hasError());
        QVERIFY(!provider.hasPerson());
        QVERIFY(!PersonProvider::isCached(7));

        provider.retry();
        // retry() takes no id; the provider repeats the one from load().
        QCOMPARE(f.personCalls, (QList<qint64>{7, 7}));
        QVERIFY(!provider.hasError());
        f.personHeld[1].release(success(detail(7, "Seven")));
        // Index 1 is the retry's first page, because the first load asked for a single page.
        f.creditCalls[1].held.release(worksPage(1, 3, false));
        QCOMPARE(provider.title(), QStringLiteral("Seven"));
        QVERIFY(PersonProvider::isCached(7));
    }

    // Answers after dispose change nothing, and the pages stop.
    void disposedDropsTheAnswers()
    {
        Fixture f;
        PersonProvider provider(f.source());
        provider.load(9);
        // Attached after load(), so the signals of the load itself are not counted.
        QSignalSpy changes(&provider, &PersonProvider::changed);
        provider.dispose();
        f.personHeld[0].release(success(detail(9)));
        // This page says there is more, so a provider still at work would now ask for page 2.
        f.creditCalls[0].held.release(worksPage(1, 21, true));
        QCOMPARE(f.creditCalls.size(), 1);
        QVERIFY(!provider.hasPerson());
        QCOMPARE(changes.count(), 0);
        QVERIFY(!PersonProvider::isCached(9));
    }

    // What the page draws: the facts, the hero's chips and the first twelve
    // of each kind of work, as list models changed in place; the same person
    // again changes nothing.
    void rowsChangeInPlace()
    {
        Fixture f;
        PersonProvider provider(f.source());
        // The recorders are attached before load(), so they see the rows go in.
        RowSignals facts(provider.factModel());
        RowSignals chips(provider.chipModel());
        RowSignals movies(provider.movieModel());
        RowSignals series(provider.seriesModel());
        provider.load(3);
        PersonDetail d = detail(3);
        // The birth date and the place become the two facts; knownFor becomes a chip instead.
        d.birthDateJalali = "۱۳۴۰/۰۱/۰۱";
        d.placeOfBirth = "Tehran";
        d.knownFor = "Acting";
        f.personHeld[0].release(success(d));
        // The films and the series come on separate pages, and the provider sorts them into two
        // models by type.
        f.creditCalls[0].held.release(worksPage(1, 21, true));
        f.creditCalls[1].held.release(worksPage(100, 2, false, ContentType::series));
        QVERIFY(!provider.isLoading());
        QCOMPARE(facts.inserted, 2);
        QCOMPARE(provider.factModel()->data(provider.factModel()->index(1), PersonFactModel::ValueRole),
                 QVariant("Tehran"));
        QCOMPARE(chips.inserted, 1);
        // The row stops at kRowWorks, while total() and workList() still cover all 21 films.
        QCOMPARE(provider.movieModel()->count(), PersonProvider::kRowWorks);
        QCOMPARE(provider.movieModel()->total(), 21);
        QCOMPARE(provider.movieModel()->workList().size(), 21);
        QCOMPARE(provider.seriesModel()->count(), 2);
        QCOMPARE(provider.seriesModel()->data(provider.seriesModel()->index(1), PersonWorksModel::CardIdRole),
                 QVariant(qint64(101)));

        // Forgets the inserts of the first load, so that any signal seen below comes from retry().
        facts.clear();
        chips.clear();
        movies.clear();
        series.clear();
        provider.retry(); // cached now: the same person, shown at once
        QCOMPARE(f.personCalls.size(), 1);
        QVERIFY(facts.quiet() && chips.quiet() && movies.quiet() && series.quiet());

        // The works grid's own model: all the works it is handed.
        PersonWorksModel grid;
        RowSignals all(&grid);
        grid.setWorkList(provider.movieModel()->workList());
        QCOMPARE(grid.count(), 21);
        QCOMPARE(all.inserted, 21);
    }

    // Text that is blank or "N/A" counts as absent, and the remaining text is trimmed.
    void viewModel()
    {
        PersonDetail d = detail(1, "Ali");
        d.nameFa = "  ";
        d.placeOfBirth = "N/A";
        d.deathDateJalali = " ";
        d.birthDateJalali = "۱۳۵۰/۰۱/۰۱";
        // The blank Persian biography gives way to the English one, which loses its outer spaces
        // but keeps its tags.
        d.bio.fa = "   ";
        d.bio.en = " <b>Bio</b> ";
        d.age = 52;
        d.knownFor = " Acting ";
        QList<PersonCredit> credits;
        // Films 1 and 3 surround series 2, to show that the split by type keeps the order within
        // each type.
        for (const auto &[id, type] : {std::pair{1, ContentType::movie}, {2, ContentType::series}, {3, ContentType::movie}}) {
            PersonCredit c;
            c.content = card(id);
            c.content.type = type;
            credits.append(c);
        }
        const PersonDetailModel model = PersonDetailModel::fromV3(d, credits);
        QVERIFY(!model.nameFa);
        QCOMPARE(model.biography, QStringLiteral("<b>Bio</b>"));
        QCOMPARE(model.age, QStringLiteral("52"));
        QCOMPARE(model.knownFor, QStringLiteral("Acting"));
        // Only the birth date is left: the place is "N/A" and the death date is blank.
        QCOMPARE(model.facts().size(), 1);
        QCOMPARE(model.facts().first().label, QStringLiteral("تاریخ تولد"));
        // The chips have an empty label, and knownFor comes before the age.
        QCOMPARE(model.chips(), (QList<PersonFact>{{{}, 60518, "Acting"}, {{}, 60498, QStringLiteral("52 سال")}}));
        QCOMPARE(model.movieCredits.size(), 2);
        QCOMPARE(model.movieCredits.at(1).id, 3);
        QCOMPARE(model.seriesCredits.size(), 1);

        // With nothing but an id and a name, the optional parts stay unset rather than becoming
        // empty text or a zero age.
        PersonDetail bare = detail(2, "Bare");
        const PersonDetailModel empty = PersonDetailModel::fromV3(bare, {});
        QVERIFY(empty.facts().isEmpty());
        QVERIFY(!empty.biography);
        QVERIFY(!empty.age);
    }
};

QTEST_MAIN(TestPersonProvider)
#include "tst_person_provider.moc"
