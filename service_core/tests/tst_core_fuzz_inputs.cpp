// The fuzz target's inputs in the ordinary build: whatever inputs
// fuzz/regressions holds are replayed (scripts/fuzz keeps there each input that
// made a run fail; none has so far), and every sample answer of the test
// service must come and go through its reader. With LV_FUZZ_CORPUS_DIR set,
// those answers are also written there as the fuzz target's seed corpus.
#include "../../fuzz/reader_table.h"
#include "support/service_rig.h"

#include "content_endpoints.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTest>

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;

namespace {

// The path is fixed at compile time from the test's source directory, so the working directory the
// test runs in does not matter. If the folder is missing, the listing in regressions() is empty
// and that test skips.
QString regressionsDir()
{
    return QStringLiteral(QT_TESTCASE_SOURCEDIR "/../fuzz/regressions");
}

// QJsonDocument can only hold an array or an object, so a bare value is wrapped in a one-element
// array and the brackets are then cut off. The number 5 becomes "[5]", chopped(1) leaves "[5" and
// mid(1) leaves "5". The same works for strings, null and nested objects.
QByteArray compact(const QJsonValue &value)
{
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(1).mid(1);
}

// Builds one fuzz input: a selector byte holding the reader's index, then the JSON text. With
// index 2 and the text "{}" the result is three bytes, 2 followed by the two braces. An unknown
// name or an index that does not fit in one byte aborts the whole run, because a seed that selects
// the wrong reader would go unnoticed.
QByteArray input(const char *reader, const QByteArray &text)
{
    const int index = fuzz::indexOf(reader);
    if (index < 0 || index > 255)
        qFatal("no reader %s", reader);
    return char(index) + text;
}

} // namespace

// The replay test feeds stored files to the readers, while the sample test asks a running test
// service for each row's answer and feeds that to the reader the row names. Both rely on the same
// table of readers, whose names and size readerNamesAreUnique() checks.
class FuzzInputsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { sharedPki(); }
    void readerNamesAreUnique();
    void regressions();
    void sampleAnswers_data();
    void sampleAnswers();
};

// input() finds a reader by its name, so two readers with one name could not be told apart by the
// rows below. A repeated name collapses in the set: three readers with two distinct names give a
// set of 2 against a table of 3, and the comparison fails.
void FuzzInputsTest::readerNamesAreUnique()
{
    QSet<QByteArray> names;
    for (const fuzz::Reader &r : fuzz::readers())
        names.insert(r.name);
    QCOMPARE(qsizetype(names.size()), qsizetype(fuzz::readers().size()));
    QVERIFY(fuzz::readers().size() <= 256); // the first byte picks one
}

// Replays whatever the folder holds; a crash, a sanitizer report or an
// exception other than ParseError fails here.
void FuzzInputsTest::regressions()
{
    QFileInfoList files;
    // Dot files and Markdown notes may lie beside the inputs without being replayed. The suffix
    // comparison is case-sensitive, so only a lowercase "md" is left out.
    for (const QFileInfo &file : QDir(regressionsDir()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot))
        if (!file.fileName().startsWith(QLatin1Char('.')) && file.suffix() != QLatin1String("md"))
            files << file;
    // An empty folder is reported as a skip, so a run that replayed nothing does not look like one
    // that passed.
    if (files.isEmpty())
        QSKIP("fuzz/regressions holds no fault inputs: no fuzz run has failed yet");
    for (const QFileInfo &file : files) {
        QFile f(file.filePath());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        // Logged before the replay, so that if the input brings the process down, the last line of
        // output still names the file and its reader.
        qDebug().noquote() << file.fileName() << "->"
                           << fuzz::readerOf(reinterpret_cast<const uint8_t *>(bytes.constData()), bytes.size()).name;
        // The bytes go in whole, selector byte included, since runOne() takes the same layout that
        // input() writes.
        fuzz::runOne(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    }
}

// Each row names a reader and the request whose answer it must accept. The reader text has to
// match a name in the reader table exactly, or input() aborts the run when the row is reached. Row
// names must stay distinct as well, because they become file names in the seed corpus.
void FuzzInputsTest::sampleAnswers_data()
{
    QTest::addColumn<QString>("reader");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariantMap>("query");
    QTest::addColumn<QByteArray>("body");

    // The values are streamed in the order in which the columns were added, and the two must
    // change together. A row with a body is sent without its query, because sampleAnswers() passes
    // the query on only when the body is empty.
    const auto row = [](const char *name, const char *reader, const char *method, const QString &path,
                        QVariantMap query = {}, QByteArray body = {}) {
        QTest::newRow(name) << reader << method << path << query << body;
    };
    const QString film = QStringLiteral("/content/%1").arg(testservice::sampleTitles::film);
    const QString series = QStringLiteral("/content/%1").arg(testservice::sampleTitles::series);
    row("catalog", "CatalogRepository::catalogData", "GET", "/catalog", {{"page", 2}, {"sort", "imdb"}});
    row("catalog filtered", "CatalogRepository::catalogData", "GET", "/catalog", {{"genres", "drama"}, {"free", "true"}});
    row("filters", "CatalogRepository::filtersData", "GET", "/catalog/filters", {{"genres_not", "comedy"}});
    row("search", "CatalogRepository::searchData", "GET", "/search", {{"q", "Lost"}});
    row("trending", "CatalogRepository::trendingData", "GET", "/search/trending");
    // The temporary tag text lives only until the end of the call, which is enough because
    // newRow() keeps its own copy.
    for (int page = 1; page <= 3; ++page)
        row(qPrintable(QStringLiteral("home %1").arg(page)), "DiscoverRepository::homeData", "GET", "/home",
            {{"page", page}});
    row("topics", "DiscoverRepository::topicsData", "GET", "/topics");
    row("topic", "DiscoverRepository::topicData", "GET", "/topics/k-drama", {{"page", 1}});
    row("topic page 2", "DiscoverRepository::topicData", "GET", "/topics/award-winners", {{"page", 2}});
    row("comments", "CommentsRepository::listData", "GET", "/content/1001/comments", {{"page", 1}, {"sort", "top"}});
    row("comment posted", "CommentsRepository::postedData", "POST", "/content/1001/comments", {},
        R"({"content":"سلام","rating":8,"is_spoiler":true})");
    row("vote", "CommentsRepository::voteData", "PUT", "/comments/9001/vote", {}, R"({"vote":"dislike"})");
    row("person", "PeopleRepository::personData", "GET", "/people/5001");
    row("credits", "PeopleRepository::creditsData", "GET", "/people/5002/credits", {{"page", 1}, {"per_page", 21}});
    row("notifications", "NotificationsRepository::listData", "GET", "/notifications", {{"page", 1}});
    row("unread", "NotificationsRepository::unreadCountData", "GET", "/notifications/unread-count");
    row("seen", "NotificationsRepository::seenData", "POST", "/notifications/seen", {}, R"({"up_to_id":27})");
    row("plans", "FinanceRepository::plansData", "GET", "/plans");
    row("subscription", "FinanceRepository::subscriptionData", "GET", "/me/subscription");
    row("purchases", "FinanceRepository::purchasesData", "GET", "/me/purchases", {{"page", 1}, {"per_page", 20}});
    row("purchase", "FinanceRepository::purchaseData", "POST", "/purchases", {},
        R"({"plan_id":3,"coupon_code":"YEARLY","idempotency_key":"0123456789abcdef0123456789abcdef","app_return":""})");
    row("coupon", "FinanceRepository::couponData", "POST", "/coupons/validate", {}, R"({"plan_id":2,"code":"WELCOME"})");
    row("purchase status", "FinanceRepository::purchaseStatusData", "GET", "/purchases/1");

    // From here on the readers carry type names instead of a repository and method. Some rows ask
    // for the film and others for the series, and the episode list is asked of the series.
    row("content detail", "ContentDetail", "GET", film);
    row("content credits", "Credits", "GET", film + "/credits");
    row("related", "RelatedContent", "GET", film + "/related");
    row("episodes", "EpisodeList", "GET", series + "/episodes");
    row("title state", "TitleState", "GET", series + "/me");
    row("streams", "StreamOptions", "GET", series + "/streams");
    row("downloads", "DownloadOptions", "GET", film + "/downloads");
    row("history", "_list of ContinueItem", "GET", "/me/history", {{"state", "in_progress"}, {"page", 1}});
    row("watchlist", "_list of ContentCard", "GET", "/me/watchlist", {{"page", 1}});
    row("profile", "Profile", "GET", "/me");
    row("dashboard", "Dashboard", "GET", "/me/dashboard");
    row("sessions", "SessionsPage", "GET", "/me/sessions");
    row("server config", "ServerConfig", "GET", "/config");
}

void FuzzInputsTest::sampleAnswers()
{
    QFETCH(QString, reader);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QVariantMap, query);
    QFETCH(QByteArray, body);

    // Every row builds its own rig, so a row that posts a comment, votes or buys does not share a
    // rig with the next one. Signing in comes before the request because rows such as /me ask for
    // the user's own data.
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    // The body text is parsed and sent as a JSON object. Text that is not a valid object would
    // turn into an empty object here instead of failing, so a typo in a row shows up only through
    // the service's reply.
    ApiRequest request = body.isEmpty()
        ? ApiRequest::get(path, query, true)
        : ApiRequest::withBody(method, path, OrderedJsonObject::fromQJson(QJsonDocument::fromJson(body).object()), true);
    // get() is not told the row's method, so it is set here; a row without a body but with another
    // method than GET would otherwise go out as a GET.
    request.method = method;
    // Carries the answer's data out of send() unread, so that the reader under test runs below on
    // the very bytes that go into the seed.
    struct Answer
    {
        QJsonValue data;
    };
    const auto result = await(rig.api->send<Answer>(request, [](const QJsonValue &data) { return Answer{data}; }));
    if (!result.isSuccess())
        QFAIL(qPrintable(result.failure()->toString()));
    const QByteArray data = compact(result.success()->data.data);
    const QByteArray name = reader.toUtf8();
    const QByteArray seed = input(name.constData(), data);

    // The service's own answer must read.
    try {
        // The selector byte is converted to uchar before it is used as an index, since char may be
        // signed: index 200 would otherwise come back as -56. The reader receives only the JSON
        // text, without that byte.
        fuzz::readers()[uchar(seed.at(0))].read(data);
    } catch (const ParseError &e) {
        QFAIL(qPrintable(e.message()));
    }

    // Without the variable the row ends here, with its answer already checked; the steps below
    // only write seeds.
    const QString dir = qEnvironmentVariable("LV_FUZZ_CORPUS_DIR");
    if (dir.isEmpty())
        return;
    QVERIFY(QDir().mkpath(dir));
    // The client hands over just the data part, so the surrounding envelope is rebuilt by hand for
    // the "Envelope" reader. Its meta values are constants, which keeps that part identical
    // between runs.
    const QByteArray envelope = QJsonDocument(QJsonObject{{"success", true},
                                                          {"data", result.success()->data.data},
                                                          {"meta", QJsonObject{{"request_id", "r"},
                                                                               {"server_time", 1700000000},
                                                                               {"pagination", QJsonObject{{"page", 1},
                                                                                                          {"has_more", true}}}}}})
                                    .toJson(QJsonDocument::Compact);
    // The row "catalog filtered" yields the files "catalog-filtered" and
    // "catalog-filtered-envelope". Truncating on open lets a later run replace both, and a short
    // write fails the row.
    const QString stem = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    for (const auto &[file, bytes] : {std::pair{stem, seed}, {stem + "-envelope", input("Envelope", envelope)}}) {
        QFile out(dir + QLatin1Char('/') + file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(out.write(bytes), bytes.size());
    }
}

QTEST_GUILESS_MAIN(FuzzInputsTest)
#include "tst_core_fuzz_inputs.moc"
