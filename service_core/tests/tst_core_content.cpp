/*
 * Checks the content repository against a test service held by a rig: the requests it sends, how
 * answers become models, how saved state carries from call to call, and how refusals and malformed
 * answers come back. Each test builds its own rig and reaches the repository through the rig's API
 * client, so service state lasts for one test, or for one row of a table-driven test. Calls are
 * awaited in place, and outcomeOf turns a result into a short text such as "success" or "server:"
 * with a code, which tables can compare. The file-level helpers name operations, switch users,
 * fake answers and search raw JSON.
 */
#include "providers.h"
#include "repositories/content_repository.h"
#include "support/outcome.h"
#include "support/service_rig.h"

#include "api/path_segment.h"

#include "catalogue_sample.h"
#include "content_endpoints.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

using namespace lv;
using namespace lv::test;
using testservice::BaseMode;
using testservice::Reply;
namespace samples = testservice::sampleTitles;

namespace {

// Prefix of the paths the service records. The request table leaves it out and requestsOnTheWire
// joins it on, while routes given to the service for overriding are written without it.
constexpr char kApi[] = "/wp-json/lv-api/v3";

// Runs one repository operation by name; answers its outcome.
QString run(ContentRepository &repo, const QString &op)
{
    // The names on the left are a contract with the two data tables: a row passes its op text here
    // unchanged, so renaming one means changing the rows that use it.
    if (op == "detail") return outcomeOf(await(repo.detail(samples::film)));
    if (op == "related") return outcomeOf(await(repo.related(samples::film)));
    if (op == "credits") return outcomeOf(await(repo.credits(samples::film)));
    if (op == "episodes") return outcomeOf(await(repo.episodes(samples::series)));
    if (op == "titleState") return outcomeOf(await(repo.titleState(samples::film)));
    if (op == "streams") return outcomeOf(await(repo.streams(samples::series)));
    if (op == "downloadOptions") return outcomeOf(await(repo.downloadOptions(samples::series)));
    // Position comes first, then duration, both in seconds; season and episode follow as optional
    // arguments. A film passes neither, and its request body then has no such keys.
    if (op == "saveProgress film") return outcomeOf(await(repo.saveProgress(samples::film, 600, 7680)));
    if (op == "saveProgress episode") return outcomeOf(await(repo.saveProgress(samples::series, 120, 3120, 1, 2)));
    // Leaves the episode out on purpose; progressRoundTrip expects the service to refuse this one
    // with lv_api_invalid_params.
    if (op == "saveProgress season only") return outcomeOf(await(repo.saveProgress(samples::series, 5, 60, 1)));
    if (op == "dismissProgress") return outcomeOf(await(repo.dismissProgress(samples::film)));
    if (op == "watchlist") return outcomeOf(await(repo.watchlist(1)));
    if (op == "watchlistIds") return outcomeOf(await(repo.watchlistIds()));
    if (op == "addToWatchlist") return outcomeOf(await(repo.addToWatchlist(samples::film)));
    if (op == "removeFromWatchlist") return outcomeOf(await(repo.removeFromWatchlist(samples::film)));
    // Page 3 of an empty history is still a success, and a page other than 1 shows that the
    // argument really reaches the query.
    if (op == "history") return outcomeOf(await(repo.history(3)));
    // A misspelt name ends the whole test program here instead of failing one row. qFatal does not
    // return, so no value is needed after it.
    qFatal("unknown operation %s", qPrintable(op));
}

// Puts another user into the session of a running rig. The service keeps its state, so a test can
// compare what two users see.
void signInAs(ServiceRig &rig, qint64 userId)
{
    const auto issued = rig.service.issueTokens(userId);
    QString error;
    // The issued tokens go through the JSON reader of TokenPair, so the keys here must be the ones
    // it reads; if it gives no pair, the text in error becomes the failure message.
    const auto pair = TokenPair::fromJson(QJsonObject{{"access_token", issued.accessToken},
                                                      {"refresh_token", issued.refreshToken},
                                                      {"expires_at", issued.expiresAt},
                                                      {"refresh_expires_at", issued.refreshExpiresAt}},
                                          &error);
    // A failing check returns from this helper alone. The failure is recorded, but the calling
    // test carries on with its next line.
    QVERIFY2(pair, qPrintable(error));
    // Blocks until the session has taken the new pair, so requests made after this helper returns
    // come after the change of user.
    QCoro::waitFor(rig.session.start(*pair, userId));
}

// An envelope of success whose "data" is the given JSON text, or has no "data" at all.
Reply answerWith(const QByteArray &data)
{
    // The text is pasted in without quotes, so it has to be valid JSON itself: null yields "data":
    // null, which the repository tells apart from a missing key. The word absent is a marker and
    // never reaches the body.
    const QByteArray body = data == "absent" ? QByteArray(R"({"success": true, "meta": {}})")
                                             : R"({"success": true, "meta": {}, "data": )" + data + "}";
    return Reply::rawAnswer(200, "application/json; charset=utf-8", body);
}

// Writes a set of ids as comparable text.
QString ids(const QSet<qint64> &set)
{
    // A QSet has no dependable order, so the ids are sorted as numbers first: a set of 7 and 5
    // gives "5,7", and an empty set gives an empty text.
    QList<qint64> sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList out;
    for (const qint64 id : sorted)
        out << QString::number(id);
    return out.join(QLatin1Char(','));
}

// Every title card in an answer, by id: the objects with an id, a title and a
// content type, wherever they sit (rows, heroes, credits, continue items).
void collectCards(const QJsonValue &value, const QString &where, QMap<qint64, QString> &cards)
{
    // Arrays and plain values are never cards themselves; an array only passes its elements on,
    // and anything that is neither array nor object ends the recursion.
    if (value.isArray()) {
        for (const QJsonValue &v : value.toArray())
            collectCards(v, where, cards);
        return;
    }
    if (!value.isObject())
        return;
    const QJsonObject o = value.toObject();
    const QString type = o.value("type").toString();
    // Qt reports JSON numbers as doubles, hence isDouble for an integer id. The test on type keeps
    // out other objects that have an id and a title. As the map is keyed by id, a title shown by
    // several lists counts once.
    if (o.value("id").isDouble() && o.value("title").isString() && (type == "movie" || type == "series"))
        cards.insert(o.value("id").toInteger(), where);
    // The search goes on inside a card as well, so titles nested in other titles or in wrapper
    // objects are found too.
    for (const QJsonValue &v : o)
        collectCards(v, where, cards);
}

// The media links of a stream or download answer.
int linkCount(const QJsonValue &value)
{
    // Numbers, texts and null fall through both branches and count as 0, which ends the recursion.
    int n = 0;
    if (value.isArray())
        for (const QJsonValue &v : value.toArray())
            n += linkCount(v);
    if (value.isObject()) {
        const QJsonObject o = value.toObject();
        // A "url" key counts only when its value is a text with the https scheme; anything else
        // under that key is searched like other values. Two sources, one with such a link and one
        // whose url is just "u", give 1.
        for (auto it = o.begin(); it != o.end(); ++it)
            n += it.key() == "url" && it.value().toString().startsWith("https://") ? 1 : linkCount(it.value());
    }
    return n;
}

} // namespace

// Qt Test calls the private slots in the order of declaration and runs a test once for each row of
// the slot with the same name plus _data. The class has no fields, so tests pass nothing to one
// another through it.
class ContentTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once ahead of the tests. The result of the call is not used, so it is made for its
    // effect alone.
    void initTestCase() { sharedPki(); }
    void requestsOnTheWire_data();
    void requestsOnTheWire();
    void titlePageAnswersRead();
    void streamAndDownloadAnswersRead();
    void watchlistRoundTrip();
    void watchlistPages();
    void progressRoundTrip();
    void everyListedTitleOpens();
    void malformedAnswers_data();
    void malformedAnswers();
    void serviceFailuresPassThrough();
    void providerBuildsOverTheClient();
};

void ContentTest::requestsOnTheWire_data()
{
    // Rows must supply their values in this column order and with these types, and QFETCH in the
    // test looks the columns up by the same names.
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("query");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("token");

    const QString film = QString::number(samples::film);
    const QString series = QString::number(samples::series);
    // The op serves twice, as the row's name in the test output and as the argument for run(), so
    // it has to be one of the names known there.
    const auto row = [](const char *op, const char *method, const QString &path, const char *query, const char *body,
                        bool token) {
        QTest::newRow(op) << QString(op) << QByteArray(method) << path << QByteArray(query) << QByteArray(body)
                          << token;
    };
    // The public ones go without the token although a user is signed in.
    row("detail", "GET", "/content/" + film, "", "", false);
    row("related", "GET", "/content/" + film + "/related", "", "", false);
    row("credits", "GET", "/content/" + film + "/credits", "", "", false);
    row("episodes", "GET", "/content/" + series + "/episodes", "", "", false);
    row("titleState", "GET", "/content/" + film + "/me", "", "", true);
    row("streams", "GET", "/content/" + series + "/streams", "", "", true);
    row("downloadOptions", "GET", "/content/" + series + "/downloads", "", "", true);
    // Bodies are compared as bytes, so the order of the keys and the lack of spaces count as much
    // as the values.
    row("saveProgress film", "PUT", "/content/" + film + "/progress", "",
        R"({"position_seconds":600,"duration_seconds":7680})", true);
    // With an episode given, season and episode come ahead of the two times in the body.
    row("saveProgress episode", "PUT", "/content/" + series + "/progress", "",
        R"({"season":1,"episode":2,"position_seconds":120,"duration_seconds":3120})", true);
    row("dismissProgress", "DELETE", "/content/" + film + "/progress", "", "", true);
    // The page size of 21 is also what watchlistPages builds on: its 25 titles split into 21 and
    // 4.
    row("watchlist", "GET", "/me/watchlist", "page=1&per_page=21", "", true);
    row("watchlistIds", "GET", "/me/watchlist/ids", "", "", true);
    row("addToWatchlist", "POST", "/me/watchlist", "", QByteArray(R"({"content_id":)") + film.toLatin1() + "}", true);
    row("removeFromWatchlist", "DELETE", "/me/watchlist/" + film, "", "", true);
    // The repository adds the page size and the in_progress filter itself; the caller gives only
    // the page number.
    row("history", "GET", "/me/history", "page=3&per_page=20&state=in_progress", "", true);
}

void ContentTest::requestsOnTheWire()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, query);
    QFETCH(QByteArray, body);
    QFETCH(bool, token);

    // A new rig for each row keeps the request log free of earlier rows, which the count of one
    // below depends on.
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    ContentRepository repo(*rig.api);

    QCOMPARE(run(repo, op), QString("success")); // the service's answer was read too
    // Exactly one request means that signing in left nothing in the log and that the operation
    // made no extra call. It also makes sure that first() below has an entry to return.
    QCOMPARE(rig.service.requests().size(), 1);
    const auto &seen = rig.service.requests().first();
    QVERIFY(seen.signatureValid);
    QCOMPARE(seen.method, method);
    QCOMPARE(seen.path, kApi + path);
    QCOMPARE(seen.rawQuery, query);
    QCOMPARE(seen.body, body);
    // Checked in both directions: a public call that sends the token fails just as a personal call
    // that lacks it.
    QCOMPARE(!seen.header("Authorization").isEmpty(), token);
    // The content type has to be there exactly when there is a body, so the GET and DELETE rows
    // must not send one.
    QCOMPARE(seen.header("content-type").isEmpty(), body.isEmpty());
}

void ContentTest::titlePageAnswersRead()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    ContentRepository repo(*rig.api);

    // The title page starts these together; each completes on its own.
    auto detailTask = repo.detail(samples::series);
    auto creditsTask = repo.credits(samples::film);
    auto relatedTask = repo.related(samples::film);
    auto stateTask = repo.titleState(samples::film);
    // Awaited in the reverse order of starting, so the test would notice if a task needed the ones
    // started before it to be awaited first.
    const auto state = await(std::move(stateTask));
    const auto related = await(std::move(relatedTask));
    const auto credits = await(std::move(creditsTask));
    const auto detail = await(std::move(detailTask));

    QVERIFY2(detail.isSuccess(), qPrintable(outcomeOf(detail)));
    const ContentDetail &d = detail.success()->data;
    QCOMPARE(d.id, samples::series);
    QCOMPARE(d.type, ContentType::series);
    QCOMPARE(d.title, QString("The Broken Mirror"));
    QVERIFY(d.hasDubbed && d.hasSubtitled && d.hasStream);
    QVERIFY(d.media.trailerUrl && d.media.trailerUrl->startsWith("https://"));
    QCOMPARE(d.taxonomies.genres.size(), 2);
    QCOMPARE(d.ratings.imdbTop250Rank, std::optional<qint64>(187));
    QVERIFY(d.series);
    QCOMPARE(d.series->status, SeriesStatus::renewed);
    QCOMPARE(d.series->scheduleDays.size(), 2);
    QVERIFY(!detail.success()->meta.requestId.isEmpty());

    QVERIFY2(credits.isSuccess(), qPrintable(outcomeOf(credits)));
    // The people whose own credits list the film, with their roles in it.
    QCOMPARE(credits.success()->data.people.size(), 2);
    QCOMPARE(credits.success()->data.people.first().id, qint64(5002));
    QCOMPARE(credits.success()->data.people.first().role, PersonRole::actor);
    QCOMPARE(credits.success()->data.people.last().id, qint64(5004));
    // Someone with two roles in the film is one entry holding both, which is why the count above
    // is two and not three. The order within the list is compared as well.
    QCOMPARE(credits.success()->data.people.last().roles, (QList<PersonRole>{PersonRole::actor, PersonRole::director}));
    QCOMPARE(credits.success()->data.dubStudios.size(), 1);
    QCOMPARE(credits.success()->data.dubStudios.first().cast.size(), 2);

    QVERIFY2(related.isSuccess(), qPrintable(outcomeOf(related)));
    QVERIFY(!related.success()->data.titles.isEmpty());
    QCOMPARE(related.success()->data.collections.size(), 1);
    QVERIFY(!related.success()->data.collections.first().items.isEmpty());

    QVERIFY2(state.isSuccess(), qPrintable(outcomeOf(state)));
    // Nothing has been saved in this rig, so a signed-in user gets a successful answer with no
    // resume point rather than a failure.
    QVERIFY(!state.success()->data.inWatchlist);
    QVERIFY(!state.success()->data.resume);

    const auto episodes = await(repo.episodes(samples::series));
    QVERIFY2(episodes.isSuccess(), qPrintable(outcomeOf(episodes)));
    const EpisodeList &list = episodes.success()->data;
    QCOMPARE(list.seasons.size(), 2);
    // List positions start at 0 while season numbers start at 1, so index 1 holds season 2.
    QCOMPARE(list.seasons[1].number, qint64(2));
    QCOMPARE(list.seasons[1].episodes.size(), 3);
    QCOMPARE(list.seasons[0].episodes[0].durationSeconds, std::optional<qint64>(3120));
}

void ContentTest::streamAndDownloadAnswersRead()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    ContentRepository repo(*rig.api);

    const auto filmStreams = await(repo.streams(samples::film));
    QVERIFY2(filmStreams.isSuccess(), qPrintable(outcomeOf(filmStreams)));
    const StreamOptions &film = filmStreams.success()->data;
    QCOMPARE(film.type, ContentType::movie);
    QCOMPARE(film.sources.size(), 9); // three versions in three qualities
    QCOMPARE(film.sources[0].type, VersionType::dubbed);
    QCOMPARE(film.sources[0].height(), qint64(1080));
    // Finds the first subtitled source wherever it stands. The check against end() has to come
    // before the dereference, as a failed QVERIFY leaves the test there.
    const auto subtitled = std::find_if(film.sources.begin(), film.sources.end(),
                                        [](const StreamSource &s) { return s.type == VersionType::subtitled; });
    QVERIFY(subtitled != film.sources.end());
    QCOMPARE(subtitled->subtitles.size(), 2);
    QCOMPARE(subtitled->subtitles[0].language, QString("fa"));

    const auto seriesStreams = await(repo.streams(samples::series));
    QVERIFY2(seriesStreams.isSuccess(), qPrintable(outcomeOf(seriesStreams)));
    const StreamOptions &series = seriesStreams.success()->data;
    QCOMPARE(series.type, ContentType::series);
    // A series has no sources of its own; they hang on the episodes inside its seasons.
    QVERIFY(series.sources.isEmpty());
    QCOMPARE(series.seasons.size(), 2);
    // Episode 3 is the last of season 1, so the step forward crosses into season 2 instead of
    // looking for an episode 4.
    const auto next = series.next(1, 3);
    QVERIFY(next);
    QCOMPARE(next->seasonNumber, qint64(2));
    QCOMPARE(next->episode.sources.size(), 4);

    const auto filmDownloads = await(repo.downloadOptions(samples::film));
    QVERIFY2(filmDownloads.isSuccess(), qPrintable(outcomeOf(filmDownloads)));
    const DownloadOptions &films = filmDownloads.success()->data;
    QCOMPARE(films.versions.size(), 3);
    QVERIFY(films.seasons.isEmpty());
    // Three versions with three qualities each match the nine stream sources of the same film,
    // though here they are nested rather than flat.
    QCOMPARE(films.versions[0].qualities.size(), 3);
    QVERIFY(films.versions[0].qualities[0].file);
    QVERIFY(films.versions[0].qualities[0].file->size);

    const auto seriesDownloads = await(repo.downloadOptions(samples::series));
    QVERIFY2(seriesDownloads.isSuccess(), qPrintable(outcomeOf(seriesDownloads)));
    const DownloadOptions &packs = seriesDownloads.success()->data;
    QVERIFY(packs.versions.isEmpty());
    // Seasons are keyed by their number, not by position, so 2 below asks for season 2.
    QCOMPARE(packs.seasons.keys(), (QList<qint64>{1, 2}));
    const DownloadQuality &pack = packs.seasons.value(2)->at(0).qualities.at(0);
    QVERIFY(pack.file); // the whole season
    // Next to the file for the whole season, the same quality lists its single episodes under
    // their numbers, three of them as in the episode list of season 2.
    QCOMPARE(pack.episodes.keys(), (QList<qint64>{1, 2, 3}));

    // A title without downloads answers with success and an empty list. That differs from a title
    // whose plan is too low, which everyListedTitleOpens expects to be refused.
    const auto none = await(repo.downloadOptions(samples::freeFilm));
    QVERIFY2(none.isSuccess(), qPrintable(outcomeOf(none)));
    QVERIFY(none.success()->data.versions.isEmpty());
}

void ContentTest::watchlistRoundTrip()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    ContentRepository repo(*rig.api);

    // The series goes in before the film; the newest-first check on the page below rests on this
    // order.
    const auto added = await(repo.addToWatchlist(samples::series));
    QVERIFY2(added.isSuccess(), qPrintable(outcomeOf(added)));
    QCOMPARE(added.success()->data.message, QString("به لیست تماشا اضافه شد."));
    QVERIFY(added.success()->data.inWatchlist);
    QVERIFY(await(repo.addToWatchlist(samples::film)).isSuccess());

    const auto idsAfterAdd = await(repo.watchlistIds());
    QVERIFY2(idsAfterAdd.isSuccess(), qPrintable(outcomeOf(idsAfterAdd)));
    // ids() sorts by number, so this expected text holds because the film's id is lower than the
    // series' id; it says nothing about the order of adding.
    QCOMPARE(ids(idsAfterAdd.success()->data), QStringLiteral("%1,%2").arg(samples::film).arg(samples::series));
    const auto page = await(repo.watchlist(1));
    QVERIFY2(page.isSuccess(), qPrintable(outcomeOf(page)));
    QCOMPARE(page.success()->data.items.size(), 2);
    QCOMPARE(page.success()->data.items[0].id, samples::film); // newest first
    QVERIFY(!page.success()->data.hasMore);
    // The title's own state must agree with the list, since both report the same membership
    // through different endpoints.
    QVERIFY(await(repo.titleState(samples::series)).success()->data.inWatchlist);

    const auto removed = await(repo.removeFromWatchlist(samples::series));
    QVERIFY2(removed.isSuccess(), qPrintable(outcomeOf(removed)));
    QCOMPARE(removed.success()->data.message, QString("از لیست تماشا حذف شد."));
    QVERIFY(!removed.success()->data.inWatchlist);
    QCOMPARE(ids(await(repo.watchlistIds()).success()->data), QString::number(samples::film));

    // Another user has a watchlist of their own.
    signInAs(rig, 8);
    // Repository and service are the same objects as before and only the session changed, so the
    // empty text shows that the list follows the signed-in user.
    QCOMPARE(ids(await(repo.watchlistIds()).success()->data), QString());
}

void ContentTest::watchlistPages()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    QList<qint64> many;
    for (int i = 0; i < 25; ++i)
        many << testservice::catalogue::firstTitleId + i;
    // Fills the list directly in the service, without 25 requests. User 7 is the one that
    // rig.signIn() signs in, so the pages read below come from this list.
    testservice::contentState(rig.service).setWatchlist(7, many);
    ContentRepository repo(*rig.api);

    const auto first = await(repo.watchlist(1));
    QVERIFY2(first.isSuccess(), qPrintable(outcomeOf(first)));
    QCOMPARE(first.success()->data.items.size(), 21);
    QVERIFY(first.success()->data.hasMore);
    QVERIFY(first.success()->meta.pagination);
    QCOMPARE(first.success()->meta.pagination->page, qint64(1));

    const auto second = await(repo.watchlist(2));
    QVERIFY2(second.isSuccess(), qPrintable(outcomeOf(second)));
    QCOMPARE(second.success()->data.items.size(), 4);
    // The first page takes offsets 0 to 20 and the second 21 to 24, so the last of its four items
    // is firstTitleId + 24. The list is served in the order it was set.
    QCOMPARE(second.success()->data.items.last().id, testservice::catalogue::firstTitleId + 24);
    QVERIFY(!second.success()->data.hasMore);
}

void ContentTest::progressRoundTrip()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    ContentRepository repo(*rig.api);

    // Saved before the series, so the film must come second in the history further down.
    QVERIFY(await(repo.saveProgress(samples::film, 600, 7680)).isSuccess());
    const auto saved = await(repo.saveProgress(samples::series, 1500, 3000, 1, 2));
    QVERIFY2(saved.isSuccess(), qPrintable(outcomeOf(saved)));

    const auto state = await(repo.titleState(samples::series));
    QVERIFY2(state.isSuccess(), qPrintable(outcomeOf(state)));
    QVERIFY(state.success()->data.resume);
    const EpisodeProgress &resume = *state.success()->data.resume;
    QCOMPARE(resume.season, std::optional<qint64>(1));
    QCOMPARE(resume.episode, std::optional<qint64>(2));
    QCOMPARE(resume.positionSeconds, qint64(1500));
    // 1500 of 3000 seconds is 50 percent. The request carries no percentage, only the two times.
    QCOMPARE(resume.progressPercent, qint64(50));
    // Only the episode with a saved point is listed, not the whole series.
    QCOMPARE(state.success()->data.episodes.size(), 1);

    const auto history = await(repo.history(1));
    QVERIFY2(history.isSuccess(), qPrintable(outcomeOf(history)));
    // One item for each title with progress: the film and the series.
    QCOMPARE(history.success()->data.items.size(), 2);
    QCOMPARE(history.success()->data.items[0].content.id, samples::series); // newest first
    QCOMPARE(history.success()->data.items[1].resume.positionSeconds, qint64(600));
    QVERIFY(!history.success()->data.hasMore);

    // An episode watched to the end hands on to the next one, from its start.
    QVERIFY(await(repo.saveProgress(samples::series, 3000, 3000, 1, 3)).isSuccess());
    // The awaited result is a temporary that ends with this statement, so auto takes a copy of the
    // resume point; a reference into it would dangle.
    const auto handedOn = await(repo.titleState(samples::series)).success()->data.resume;
    QVERIFY(handedOn);
    QVERIFY(handedOn->isNextEpisode);
    // The finished episode was the last of season 1, so the next one is episode 1 of season 2, the
    // same step that next(1, 3) takes in the stream options.
    QCOMPARE(handedOn->season, std::optional<qint64>(2));
    QCOMPARE(handedOn->episode, std::optional<qint64>(1));

    // The service asks an episode's point to name its episode.
    QCOMPARE(run(repo, "saveProgress season only"), QString("server:lv_api_invalid_params"));

    // Dismissing names only the title. By now the series has points saved for episodes 2 and 3,
    // and this one call is enough to take it out of the history.
    QVERIFY(await(repo.dismissProgress(samples::series)).isSuccess());
    QVERIFY(await(repo.dismissProgress(samples::film)).isSuccess());
    QVERIFY(await(repo.history(1)).success()->data.items.isEmpty());
}

// One sample catalogue: every title that any list shows opens its title page,
// episodes, streams and download links, and is the same title there.
void ContentTest::everyListedTitleOpens()
{
    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    ContentRepository repo(*rig.api);
    // Without these two calls the watchlist and the history would be empty, and their walks below
    // would add no cards.
    QVERIFY(await(repo.addToWatchlist(samples::film)).isSuccess());
    QVERIFY(await(repo.saveProgress(samples::series, 120, 3120, 1, 2)).isSuccess());

    QMap<qint64, QString> cards; // id -> the first list that showed it
    // Reads one list, page by page if it has pages, and gathers its cards. The query is taken by
    // value because the page number is written into it on each round.
    const auto walk = [&](const QString &path, QVariantMap query, bool paged) {
        for (qint64 page = 1;; ++page) {
            if (paged)
                query.insert("page", page);
            // Asks for the raw JSON instead of a model, so collectCards can look through answers
            // of quite different shapes with one piece of code.
            const auto result = await(rig.api->send<QJsonValue>(ApiRequest::get(path, query, true), rawData()));
            // Inside the lambda a failed check returns from the lambda only, and the walks after
            // it still run. The test on currentTestFailed() below is what stops the function then.
            QVERIFY2(result.isSuccess(), qPrintable(path + ": " + outcomeOf(result)));
            collectCards(result.success()->data, path, cards);
            const auto &pagination = result.success()->meta.pagination;
            if (!paged || !pagination || !pagination->hasMore)
                return;
            // The loop has no bound of its own. A list that still reports more after page 20 fails
            // here, so an answer that never ends its pages cannot keep the test running.
            QVERIFY2(page < 20, qPrintable(path));
        }
    };
    walk("/home", {}, true);
    walk("/catalog", {}, true);
    walk("/catalog", {{"sort", "imdb"}, {"type", "series"}}, true);
    walk("/search", {{"q", "The"}}, false);
    walk("/search/trending", {}, false);
    walk("/me/watchlist", {}, true);
    walk("/me/history", {{"state", "in_progress"}}, true);
    walk("/me/dashboard", {}, false);
    walk("/content/" + QString::number(samples::film) + "/related", {}, false);
    for (const auto &person : testservice::catalogue::people())
        walk("/people/" + QString::number(person.id) + "/credits", {}, true);
    // A slug is free text and is encoded to stay a single path segment; the numeric ids above need
    // no encoding.
    for (const auto &topic : testservice::catalogue::topics())
        walk("/topics/" + encodePathSegment(topic.slug), {}, true);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(cards.size(), testservice::catalogue::titleCount); // the lists reach the whole catalogue

    for (auto it = cards.cbegin(); it != cards.cend(); ++it) {
        const qint64 id = it.key();
        // Names the title and a list it came from, so a failure in this long loop can be traced to
        // its source.
        const QString seen = QStringLiteral("%1 (from %2)").arg(id).arg(it.value());
        const auto detail = await(repo.detail(id));
        QVERIFY2(detail.isSuccess(), qPrintable(seen + ": " + outcomeOf(detail)));
        QCOMPARE(detail.success()->data.id, id);
        QCOMPARE(detail.success()->data.title, testservice::catalogue::title(id)->title);
        const bool series = detail.success()->data.type == ContentType::series;
        // Only a series is asked for episodes, and it must have at least one season.
        if (series) {
            const auto episodes = await(repo.episodes(id));
            QVERIFY2(episodes.isSuccess(), qPrintable(seen + ": " + outcomeOf(episodes)));
            QVERIFY2(!episodes.success()->data.seasons.isEmpty(), qPrintable(seen));
        }
        QVERIFY2(await(repo.streams(id)).isSuccess(), qPrintable(seen));
        const auto downloads = await(repo.downloadOptions(id));
        if (id == samples::planOnly) {
            // Its downloads need a better plan: a refusal, not a list.
            QCOMPARE(outcomeOf(downloads), QStringLiteral("server:lv_subscription_required"));
        } else {
            QVERIFY2(downloads.isSuccess(), qPrintable(seen + ": " + outcomeOf(downloads)));
        }
        // A model can be read without trouble and still hold no link at all, so the raw answers
        // are searched for at least one real link.
        for (const char *tail : {"/streams", "/downloads"}) {
            if ((id == samples::freeFilm || id == samples::planOnly) && QByteArray(tail) == "/downloads")
                continue; // the title without downloads and the one that refuses them
            const auto raw = await(rig.api->send<QJsonValue>(
                ApiRequest::get("/content/" + QString::number(id) + tail, {}, true), rawData()));
            QVERIFY2(linkCount(raw.success()->data) > 0, qPrintable(seen + tail));
        }
    }
}

void ContentTest::malformedAnswers_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("route");
    QTest::addColumn<QByteArray>("data"); // "absent" for an envelope without "data"
    QTest::addColumn<QString>("outcome");

    // Overrides replace the service's route of the same pattern.
    const QString detail = "/content/{id}";
    // A missing key is reported as "nothing" and an explicit null as "null". These texts are
    // compared whole, so a change of wording in the readers shows up here.
    QTest::newRow("detail without data") << "detail" << QByteArray("GET") << detail << QByteArray("absent")
                                         << "invalid:parse: Expected an object as the answer's data, got nothing.";
    QTest::newRow("detail data null") << "detail" << QByteArray("GET") << detail << QByteArray("null")
                                      << "invalid:parse: Expected an object as the answer's data, got null.";
    QTest::newRow("detail with a text id")
        << "detail" << QByteArray("GET") << detail << QByteArray(R"({"id": "101", "type": "movie", "title": "T"})")
        << "invalid:parse: ModelReadError\nCould not create `ContentDetail`.\nThere is a problem with \"id\".\n"
           "Expected an integer, got a string.";
    // Dismissing reads nothing from the data, so a missing value and one of the wrong type both
    // succeed.
    QTest::newRow("dismiss without data") << "dismissProgress" << QByteArray("DELETE") << detail + "/progress"
                                          << QByteArray("absent") << "success";
    QTest::newRow("dismiss with a list") << "dismissProgress" << QByteArray("DELETE") << detail + "/progress"
                                         << QByteArray("[1]") << "success";
    // Null where a list belongs is read as an empty list, while an object in its place, as in the
    // history row below, is an error. The detail call accepts neither null nor a missing value.
    QTest::newRow("watchlist data null") << "watchlist" << QByteArray("GET") << "/me/watchlist" << QByteArray("null")
                                         << "success";
    // One bad element fails the whole page rather than being left out, and the message gives its
    // index.
    QTest::newRow("watchlist with a null card") << "watchlist" << QByteArray("GET") << "/me/watchlist"
                                                << QByteArray("[null]")
                                                << "invalid:parse: Expected an object at index 0 of the list, got null.";
    QTest::newRow("history of an object") << "history" << QByteArray("GET") << "/me/history" << QByteArray("{}")
                                          << "invalid:parse: Expected a list as the answer's data, got an object.";
    // The content is complete, so the reading gets as far as resume and the message names that
    // key.
    QTest::newRow("history item without resume")
        << "history" << QByteArray("GET") << "/me/history"
        << QByteArray(R"([{"content": {"id": 1, "type": "movie", "title": "T"}}])")
        << "invalid:parse: ModelReadError\nCould not create `ContinueItem`.\nThere is a problem with \"resume\".\n"
           "Expected an object, got nothing.";
    // Fractions are cut off and repeats merge in the set: 5 and 5.0 both become 5, and 7.9 becomes
    // 7, which leaves "5,7".
    QTest::newRow("ids with repeats") << "watchlistIds" << QByteArray("GET") << "/me/watchlist/ids"
                                      << QByteArray(R"({"ids": [5, 5.0, 7.9]})") << "success 5,7";
    QTest::newRow("ids missing") << "watchlistIds" << QByteArray("GET") << "/me/watchlist/ids" << QByteArray("{}")
                                 << "invalid:parse: ids: expected a list, got nothing.";
    QTest::newRow("ids null") << "watchlistIds" << QByteArray("GET") << "/me/watchlist/ids"
                              << QByteArray(R"({"ids": null})") << "invalid:parse: ids: expected a list, got null.";
    QTest::newRow("ids a text") << "watchlistIds" << QByteArray("GET") << "/me/watchlist/ids"
                                << QByteArray(R"({"ids": "5"})") << "invalid:parse: ids: expected a list, got a string.";
    // The valid 5 does not rescue the answer; a single null makes the whole set fail.
    QTest::newRow("ids holding null") << "watchlistIds" << QByteArray("GET") << "/me/watchlist/ids"
                                      << QByteArray(R"({"ids": [5, null]})")
                                      << "invalid:parse: ids: expected a number, got null.";
    QTest::newRow("ids data absent") << "watchlistIds" << QByteArray("GET") << "/me/watchlist/ids"
                                     << QByteArray("absent")
                                     << "invalid:parse: Expected an object as the answer's data, got nothing.";
    // The quality has to be a text, so a bare 720 is refused rather than converted. The message
    // has a shorter form here, with model and field joined by a dot.
    QTest::newRow("streams with a number quality")
        << "streams" << QByteArray("GET") << "/content/{id}/streams"
        << QByteArray(R"({"sources": [{"type": "dubbed", "url": "u", "quality": 720}]})")
        << "invalid:parse: StreamSource.quality: expected a text";
    QTest::newRow("change without in_watchlist")
        << "addToWatchlist" << QByteArray("POST") << "/me/watchlist" << QByteArray(R"({"message": "ok"})")
        << "invalid:parse: ModelReadError\nCould not create `WatchlistChange`.\nThere is a problem with "
           "\"in_watchlist\".\nExpected a boolean, got nothing.";
    // The message names EpisodeProgress, the nested model where reading failed, and not the answer
    // around it.
    QTest::newRow("progress answer with a text position")
        << "saveProgress film" << QByteArray("PUT") << detail + "/progress"
        << QByteArray(R"({"saved": true, "progress": {"position_seconds": "1", "duration_seconds": 2}})")
        << "invalid:parse: ModelReadError\nCould not create `EpisodeProgress`.\nThere is a problem with "
           "\"position_seconds\".\nExpected an integer, got a string.";
}

void ContentTest::malformedAnswers()
{
    QFETCH(QString, op);
    QFETCH(QByteArray, method);
    QFETCH(QString, route);
    QFETCH(QByteArray, data);
    QFETCH(QString, outcome);

    ServiceRig rig({BaseMode::Normal});
    rig.signIn();
    // The override has to be in place before the call is made. The handler captures the bytes by
    // copy, so it does not depend on this function's variable.
    rig.service.route(method, route, [data](const testservice::Call &) { return answerWith(data); });
    ContentRepository repo(*rig.api);

    // This operation has its own branch because its rows also expect the ids, as in "success 5,7",
    // where outcomeOf would report only the success.
    if (op == "watchlistIds") {
        const auto result = await(repo.watchlistIds());
        QCOMPARE(result.isSuccess() ? "success " + ids(result.success()->data) : reasonOf(*result.failure()), outcome);
    } else if (op == "watchlist") {
        const auto result = await(repo.watchlist(1));
        QCOMPARE(outcomeOf(result), outcome);
        // Success alone would not show what null data became, so this also makes sure that it is
        // an empty page with nothing after it.
        if (result.isSuccess()) {
            QVERIFY(result.success()->data.items.isEmpty());
            QVERIFY(!result.success()->data.hasMore);
        }
    } else {
        QCOMPARE(run(repo, op), outcome);
    }
    // A malformed answer must not lead to a second request.
    QCOMPARE(rig.service.requests().size(), 1);
}

void ContentTest::serviceFailuresPassThrough()
{
    // Stays signed out on purpose: the detail call is public and reaches its 404 without a user,
    // and the second call needs the missing token.
    ServiceRig rig({BaseMode::Normal});
    ContentRepository repo(*rig.api);

    const auto missing = await(repo.detail(samples::missing));
    QVERIFY(!missing.isSuccess());
    const ServerFailure *server = missing.failure()->server();
    // Tells a refusal by the service, which carries status, code and message, from other kinds of
    // failure such as an answer that could not be read.
    QVERIFY(server);
    QCOMPARE(server->status, 404);
    QCOMPARE(server->code, QString("content_not_found"));
    QCOMPARE(server->message, QString("عنوان مورد نظر پیدا نشد."));

    // Signed out, a call that wants the token still goes out, without one; the service decides.
    QCOMPARE(run(repo, "titleState"), QString("server:auth_unauthorized"));
    // One request for the missing title and one for the title state, so neither failure was
    // retried.
    QCOMPARE(rig.service.requests().size(), 2);
    QVERIFY(rig.service.requests().last().header("Authorization").isEmpty());
}

void ContentTest::providerBuildsOverTheClient()
{
    ServiceRig rig({BaseMode::Normal});
    ProviderContainer container;
    // The rig keeps ownership of the client, so the shared pointer gets a deleter that does
    // nothing; the default one would delete the client a second time. The container is declared
    // after the rig and is therefore destroyed before it.
    container.override(apiClientProvider, std::shared_ptr<ApiClient>(rig.api.get(), [](ApiClient *) {}));

    const std::shared_ptr<ContentRepository> repo = container.read(contentRepositoryProvider);
    QVERIFY(repo);
    // A second read must return the same object, so users of one container share one repository.
    QCOMPARE(container.read(contentRepositoryProvider), repo);
    QVERIFY(await(repo->detail(samples::freeFilm)).isSuccess());

    // Without the core services there is no client, so no repository either.
    ProviderContainer empty;
    QString error;
    // The failed read gives a null pointer and puts its reason into the text passed in, rather
    // than ending the program.
    QVERIFY(!empty.read(contentRepositoryProvider, &error));
    QVERIFY(!error.isEmpty());
}

// Supplies main() with a QCoreApplication and no GUI, so the tests run without a display. The
// include after it is needed because a class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_GUILESS_MAIN(ContentTest)
#include "tst_core_content.moc"
