// The episodes page's logic: season maps, the progress index and the rows as
// pure functions; opening the page and the page's progress against the local
// test service (guests ask nothing, closing a player of the same series loads
// again, a failure keeps what is shown, nothing after the page is gone).
#include "auth/auth_session.h"
#include "content_endpoints.h"
#include "features/content/series_episodes.h"
#include "features/content/series_episodes_screen.h"
#include "features/shell/shell_provider.h"
#include "playback_events.h"
#include "repositories/content_repository.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"
#include "ui/test_support.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace lv;
using namespace lv::test;
using namespace lv::testservice;

namespace {


// Season and episode are optional so that a case can build an entry lacking either one. The
// percent is set on its own and never computed from the position, so a case can pair any two
// values.
EpisodeProgress progress(std::optional<qint64> season, std::optional<qint64> episode, qint64 position,
                         qint64 percent = 0, bool completed = false)
{
    EpisodeProgress p;
    p.season = season;
    p.episode = episode;
    p.positionSeconds = position;
    p.progressPercent = percent;
    p.completed = completed;
    return p;
}

// The duration is fixed at 3000 s and the percent is passed in beside it, so callers keep the two
// in step by hand: 120 s goes with 4, 300 s with 10.
QJsonObject progressJson(qint64 season, qint64 episode, qint64 position, qint64 percent, bool completed)
{
    return {{"season", season},          {"episode", episode},       {"position_seconds", position},
            {"duration_seconds", 3000},  {"progress_percent", percent}, {"completed", completed},
            {"is_next_episode", false}};
}

// The title state of a series with these episode entries.
Reply stateWith(const QJsonArray &episodes)
{
    // A default QJsonValue is JSON null, so the title has no rating and nothing to resume; only
    // the episode entries differ between callers.
    return Reply::ok(QJsonObject{{"in_watchlist", false}, {"my_rating", QJsonValue()}, {"resume", QJsonValue()},
                                 {"episodes", episodes}});
}

// Carries the same three keys that seasonMapsKeepTheList expects of seasonMaps, so states fed by
// hand see the shape the real conversion gives.
QVariantMap seasonMap(qint64 number, QVariantList episodes)
{
    return {{"season_title", "فصل " + QString::number(number)}, {"number", number}, {"episodes", episodes}};
}

// The duration key is present but null, as seasonMaps leaves it for an episode without one. The
// default empty title makes a row fall back to a label built from its number.
QVariantMap episodeMap(qint64 number, const QString &title = {})
{
    return {{"number", number}, {"title", title}, {"duration_seconds", QVariant()}};
}

// One string per row in row order, empty for an unwatched episode, so comparing the list checks
// the number of rows as well as their text.
QStringList badges(const EpisodeRowModel &rows)
{
    QStringList out;
    for (const EpisodeRow &r : rows.rows())
        out << r.badge;
    return out;
}

} // namespace

// Runs against one AppRig at a time. The data-driven cases for maps, index, rows and header need
// no service; the others count requests in its log through seen(), which is why init clears that
// log and cleanup replaces the rig.
class TitleEpisodesTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void seasonMapsKeepTheList();
    void progressIndex_data();
    void progressIndex();
    void rows_data();
    void rows();
    void pageHeaderFromTheSeasonMap_data();
    void pageHeaderFromTheSeasonMap();
    void openSeriesEpisodes_data();
    void openSeriesEpisodes();
    void guestsAskNothing();
    void progressAcrossSeasonsAndReloads();
    void failedReloadKeepsTheIndexAndDisposedDropsAnswers();

private:
    void signIn() { QVERIFY(signInAs(m_rig->service, kUser)); }
    int seen(const QString &suffix) const;

    std::unique_ptr<AppRig> m_rig;
    // A bare item that stands as the toast host; as a member it outlives every case that may raise
    // a toast.
    QQuickItem m_toastHost;
};

// Runs once, before the first init, which already uses the rig's service.
void TitleEpisodesTest::initTestCase()
{
    m_rig = std::make_unique<AppRig>();
    ToastUtils::instance().reset();
    ToastUtils::instance().registerHost(&m_toastHost);
}

// Runs before each data row too, so no row inherits a page, a toast or a logged request from the
// one before.
void TitleEpisodesTest::init()
{
    ShellProvider::instance().resetToInitialState();
    // No toast left from an earlier case.
    ToastUtils::instance().reset();
    ToastUtils::instance().registerHost(&m_toastHost);
    // seen() counts from here, so the cases can compare with exact totals.
    m_rig->service.clearLog();
}

// The session is ended first, while the service it was opened against still exists; only then is
// the rig replaced.
void TitleEpisodesTest::cleanup()
{
    if (Lv::services().session().state().isSignedIn())
        await(Lv::services().session().end());
    // Routes a test replaced come back for the next one.
    m_rig.reset();
    // The reset above destroys the old rig before this builds the next; a bare assignment would
    // construct the new one while the old one was still alive.
    m_rig = std::make_unique<AppRig>();
}


// Matches the end of the path only: "/me" counts requests for any title, while "/content/<id>/me"
// counts those for one.
int TitleEpisodesTest::seen(const QString &suffix) const
{
    int n = 0;
    // The bool adds 1 for a match and 0 otherwise.
    for (const LoggedRequest &r : m_rig->service.requests())
        n += r.path.endsWith(suffix);
    return n;
}

void TitleEpisodesTest::seasonMapsKeepTheList()
{
    // Seasons 2 then 1 (not sorted), one with an empty title, one without
    // episodes; an episode without a duration.
    EpisodeList list;
    // Number 2 appears twice on purpose: seasons are not merged by number, so three entries must
    // give three maps in the order they came.
    list.seasons = {SeasonEpisodes{2, "", {Episode{3, "سوم", 1800}, Episode{1, "", std::nullopt}}},
                    SeasonEpisodes{1, "فصل اول", {}}, SeasonEpisodes{2, "تکرار", {}}};
    const QList<QVariantMap> maps = seasonMaps(list);
    QCOMPARE(maps.size(), 3);
    // The empty title is replaced by one made from the season's number, 2.
    QCOMPARE(maps[0].value("season_title").toString(), QStringLiteral("فصل 2"));
    QCOMPARE(maps[0].value("number").toLongLong(), 2);
    QCOMPARE(maps[1].value("season_title").toString(), QStringLiteral("فصل اول"));
    QCOMPARE(maps[2].value("season_title").toString(), QStringLiteral("تکرار"));
    QCOMPARE(maps[1].value("episodes").toList().size(), 0);
    // A QVariantMap returns its keys sorted, so the expected list is alphabetical; the comparison
    // also rules out extra keys.
    QCOMPARE(maps[0].keys(), (QStringList{"episodes", "number", "season_title"}));

    const QVariantList episodes = maps[0].value("episodes").toList();
    QCOMPARE(episodes.size(), 2);
    QCOMPARE(episodes[0].toMap(), (QVariantMap{{"number", 3}, {"title", "سوم"}, {"duration_seconds", 1800}}));
    const QVariantMap second = episodes[1].toMap();
    QCOMPARE(second.value("number").toLongLong(), 1);
    QCOMPARE(second.value("title").toString(), QString());
    // value() on a missing key gives a null variant as well, so the null check below proves
    // nothing about the key unless contains() holds first.
    QVERIFY(second.contains("duration_seconds"));
    QVERIFY(second.value("duration_seconds").isNull());
}

void TitleEpisodesTest::progressIndex_data()
{
    QTest::addColumn<QList<EpisodeProgress>>("entries");
    QTest::addColumn<QStringList>("index"); // "season:episode=position", sorted

    QTest::newRow("empty") << QList<EpisodeProgress>{} << QStringList{};
    QTest::newRow("one per episode, seasons apart")
        << QList<EpisodeProgress>{progress(1, 2, 30), progress(2, 2, 40)} << QStringList{"1:2=30", "2:2=40"};
    QTest::newRow("a later entry replaces an earlier one")
        << QList<EpisodeProgress>{progress(1, 1, 30), progress(1, 1, 90)} << QStringList{"1:1=90"};
    QTest::newRow("entries lacking a number are skipped")
        << QList<EpisodeProgress>{progress(std::nullopt, 1, 30), progress(1, std::nullopt, 40), progress(3, 4, 50)}
        << QStringList{"3:4=50"};
}

// Flattens the index to text such as "1:2=30" for season 1, episode 2 at 30 s, so a failure prints
// readable entries.
void TitleEpisodesTest::progressIndex()
{
    QFETCH(QList<EpisodeProgress>, entries);
    QFETCH(QStringList, index);
    TitleState state;
    state.episodes = entries;
    QStringList got;
    // Needs the lv:: prefix: inside this class the plain name finds the test slot progressIndex
    // instead.
    const EpisodeProgressIndex built = lv::progressIndex(state);
    for (auto it = built.cbegin(); it != built.cend(); ++it)
        got << QString("%1:%2=%3").arg(it.key().first).arg(it.key().second).arg(it->positionSeconds);
    // Sorted so that the result doesn't depend on the order in which the index iterates.
    got.sort();
    QCOMPARE(got, index);
}

void TitleEpisodesTest::rows_data()
{
    QTest::addColumn<QVariantMap>("episode");
    QTest::addColumn<int>("index");
    QTest::addColumn<std::optional<EpisodeProgress>>("progress");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("watched");
    QTest::addColumn<QString>("badge");
    QTest::addColumn<double>("bar");

    // The streamed type must match the column's type exactly, hence this typed empty optional here
    // and the qint64(...) casts in the rows.
    const std::optional<EpisodeProgress> none;
    QTest::newRow("no progress") << episodeMap(2, "گذرگاه") << 1 << none << qint64(2) << "گذرگاه" << false << ""
                                 << 0.0;
    QTest::newRow("empty title") << episodeMap(5) << 4 << none << qint64(5) << "قسمت 5" << false << "" << 0.0;
    // The index counts from 0, so place 6 gives number 7, and the empty title then gives a label
    // with that 7.
    QTest::newRow("no number: its place") << QVariantMap{{"title", ""}} << 6 << none << qint64(7) << "قسمت 7"
                                          << false << "" << 0.0;
    // The watched mark needs more than 15 s, but the bar doesn't: at 1 percent it still shows
    // 0.01.
    QTest::newRow("15 s is unwatched")
        << episodeMap(1, "آغاز") << 0 << std::optional(progress(1, 1, 15, 1)) << qint64(1) << "آغاز" << false << ""
        << 0.01;
    // One second past the limit. 16 / 60 is 0 whole minutes, so the badge says zero minutes rather
    // than staying empty.
    QTest::newRow("16 s is watched")
        << episodeMap(1, "آغاز") << 0 << std::optional(progress(1, 1, 16, 1)) << qint64(1) << "آغاز" << true
        << "0 دقیقه دیده شده" << 0.01;
    // 179 s is 2 minutes and 59 s; the badge says 2, not 3.
    QTest::newRow("whole minutes, remainder dropped")
        << episodeMap(1, "آغاز") << 0 << std::optional(progress(1, 1, 179, 40)) << qint64(1) << "آغاز" << true
        << "2 دقیقه دیده شده" << 0.4;
    // 5 s alone would count as unwatched and 40 percent would give 0.4; the completed flag
    // overrides both and changes the badge to one without minutes.
    QTest::newRow("completed at 40 %: a full bar")
        << episodeMap(1, "آغاز") << 0 << std::optional(progress(1, 1, 5, 40, true)) << qint64(1) << "آغاز" << true
        << "دیده شده" << 1.0;
    QTest::newRow("percent beyond 100 is clamped")
        << episodeMap(1, "آغاز") << 0 << std::optional(progress(1, 1, 600, 130)) << qint64(1) << "آغاز" << true
        << "10 دقیقه دیده شده" << 1.0;
    // Only the bar is affected, going from -5 to 0.0; watched and the one minute in the badge come
    // from the 60 s position.
    QTest::newRow("negative percent is clamped")
        << episodeMap(1, "آغاز") << 0 << std::optional(progress(1, 1, 60, -5)) << qint64(1) << "آغاز" << true
        << "1 دقیقه دیده شده" << 0.0;
}

void TitleEpisodesTest::rows()
{
    QFETCH(QVariantMap, episode);
    QFETCH(int, index);
    QFETCH(std::optional<EpisodeProgress>, progress);
    const EpisodeRow row = EpisodeRow::of(episode, index, progress);
    QTEST(row.episodeNumber, "number");
    QTEST(row.label, "label");
    QTEST(row.watched, "watched");
    QTEST(row.badge, "badge");
    QFETCH(double, bar);
    // An absolute tolerance, because some rows expect exactly 0.0, where a relative comparison
    // leaves no slack.
    QVERIFY2(qAbs(row.bar - bar) < 1e-9, qPrintable(QString::number(row.bar)));
}

// Season and international title are plain variants so that a row can pass none at all, which must
// read the same as a map without its keys: number 1, an unknown-season title and a count of 0.
void TitleEpisodesTest::pageHeaderFromTheSeasonMap_data()
{
    QTest::addColumn<QVariant>("season");
    QTest::addColumn<QVariant>("titleEn");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("seasonTitle");
    QTest::addColumn<qint64>("number");
    QTest::addColumn<QString>("count");

    QTest::newRow("a season, international title")
        << QVariant(seasonMap(2, {episodeMap(1), episodeMap(2)})) << QVariant("Series") << "Series" << "فصل 2"
        << qint64(2) << "2 قسمت";
    QTest::newRow("empty international title: the title")
        << QVariant(seasonMap(1, {})) << QVariant("") << "سریال" << "فصل 1" << qint64(1) << "0 قسمت";
    QTest::newRow("no season map") << QVariant() << QVariant() << "سریال" << "فصل نامشخص" << qint64(1) << "0 قسمت";
    QTest::newRow("a map without its keys")
        << QVariant(QVariantMap{}) << QVariant() << "سریال" << "فصل نامشخص" << qint64(1) << "0 قسمت";
}

// componentComplete is never called here: the header texts and the row count must follow from the
// setters alone.
void TitleEpisodesTest::pageHeaderFromTheSeasonMap()
{
    QFETCH(QVariant, season);
    QFETCH(QVariant, titleEn);
    SeriesEpisodesState state;
    state.setTitle("سریال");
    state.setTitleEn(titleEn);
    state.setSeason(season);
    QTEST(state.displayTitle(), "display");
    QTEST(state.seasonTitle(), "seasonTitle");
    QTEST(state.seasonNumber(), "number");
    QTEST(state.countText(), "count");
    // An invalid variant converts to an empty map and then an empty list, so this one expression
    // expects 0 for the rows without a season too.
    QCOMPARE(state.episodes()->count(), season.toMap().value("episodes").toList().size());
}

// contextGone rows repeat a failing row with the caller destroyed; the only expected difference is
// that the toast is not shown.
void TitleEpisodesTest::openSeriesEpisodes_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<bool>("contextGone");
    QTest::addColumn<bool>("opens");
    QTest::addColumn<QString>("toast");

    QTest::newRow("a series opens its page") << sampleTitles::series << false << true << "";
    // A film's episode list has no season.
    QTest::newRow("no season yet") << sampleTitles::film << false << false
                                   << "هنوز قسمتی برای این سریال منتشر نشده است.";
    QTest::newRow("no season, caller gone") << sampleTitles::film << true << false << "";
    QTest::newRow("the request fails") << sampleTitles::missing << false << false << "عنوان مورد نظر پیدا نشد.";
    QTest::newRow("fails, caller gone") << sampleTitles::missing << true << false << "";
}

void TitleEpisodesTest::openSeriesEpisodes()
{
    QFETCH(qint64, id);
    QFETCH(bool, contextGone);
    QFETCH(bool, opens);
    QFETCH(QString, toast);
    ShellProvider &shell = ShellProvider::instance();
    shell.openContent(id, QString("series"));
    // Counted after the title's page is opened, so the check below sees only what the episodes
    // page adds.
    const qsizetype pages = shell.history().size();

    auto context = std::make_unique<QObject>();
    auto task = lv::openSeriesEpisodes(context.get(), "https://img.test/p.jpg", id, "سریال", QString("Series"));
    // Destroyed after the call has started but before its result is awaited, so the task finishes
    // with its caller gone. The request is still expected exactly once.
    if (contextGone)
        context.reset();
    QCoro::waitFor(std::move(task));

    QCOMPARE(ToastUtils::instance().message(), toast);
    QCOMPARE(ToastUtils::instance().isVisible(), !toast.isEmpty());
    QCOMPARE(shell.history().size(), pages + (opens ? 1 : 0));
    QCOMPARE(seen("/content/" + QString::number(id) + "/episodes"), 1);
    if (!opens)
        return;
    const ShellSnapshot &top = shell.topPage();
    QCOMPARE(shell.currentRouteName(), QString("seriesEpisodes"));
    QCOMPARE(top.currentSeriesId, id);
    QCOMPARE(top.currentSeriesTitle, QString("سریال"));
    QCOMPARE(top.currentSeriesTitleEn, std::optional<QString>("Series"));
    QCOMPARE(top.currentSeriesPoster, QString("https://img.test/p.jpg"));
    QCOMPARE(shell.seasonsTabIndex(), 0);
    // The service's two seasons of three episodes, in its order.
    QCOMPARE(top.currentSeasons.size(), 2);
    QCOMPARE(top.currentSeasons[0].value("season_title").toString(), QStringLiteral("فصل اول"));
    QCOMPARE(top.currentSeasons[1].value("number").toInt(), 2);
    const QVariantList second = top.currentSeasons[1].value("episodes").toList();
    QCOMPARE(second.size(), 3);
    QCOMPARE(second[2].toMap().value("title").toString(), QStringLiteral("پایان راه"));
    // The same 3420 s that progressAcrossSeasonsAndReloads saves as both position and duration to
    // finish episode 2x3.
    QCOMPARE(second[2].toMap().value("duration_seconds").toInt(), 3420);
}

void TitleEpisodesTest::guestsAskNothing()
{
    SeriesEpisodesState state;
    // Checks the model's own consistency on each change of rows and reports a breach as a failure
    // of this case.
    QAbstractItemModelTester tester(state.episodes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    state.setSeriesId(sampleTitles::series);
    state.setSeason(seasonMap(1, {episodeMap(1), episodeMap(2)}));
    state.componentComplete();
    QCoro::waitFor(state.loadProgress());
    // Time for an unwanted request to reach the log; a count of 0 taken at once would prove
    // little.
    QTest::qWait(50);
    QCOMPARE(seen("/me"), 0);
    QCOMPARE(badges(*state.episodes()), (QStringList{"", ""}));
    // Nor does a closing player.
    PlaybackEvents::notifyClosed(sampleTitles::series);
    QTest::qWait(50);
    QCOMPARE(seen("/me"), 0);
}

void TitleEpisodesTest::progressAcrossSeasonsAndReloads()
{
    signIn();
    const qint64 id = sampleTitles::series;
    const QString me = "/content/" + QString::number(id) + "/me";
    // Saved through the service: 20 s into 1x2, and 2x3 watched to its end.
    const auto repository = Lv::read(contentRepositoryProvider);
    // The arguments after the id are position, duration, season and episode. 20 s is past the 15 s
    // limit but under a minute, hence the zero-minute badge expected below.
    QVERIFY(await(repository->saveProgress(id, 20, 3000, 1, 2)).success());
    QVERIFY(await(repository->saveProgress(id, 3420, 3420, 2, 3)).success());
    // Drops the requests made by signing in and saving, so the counts and the last entry below
    // belong to the page.
    m_rig->service.clearLog();

    SeriesEpisodesState state;
    QAbstractItemModelTester tester(state.episodes(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    state.setSeriesId(id);
    state.setTitle("سریال");
    state.setSeason(seasonMap(1, {episodeMap(1), episodeMap(2), episodeMap(3)}));
    state.componentComplete();
    // componentComplete hands back nothing to wait on, so the badges themselves are polled until
    // the answer has arrived.
    QTRY_COMPARE(badges(*state.episodes()), (QStringList{"", "0 دقیقه دیده شده", ""}));
    QCOMPARE(seen(me), 1);
    QCOMPARE(m_rig->service.requests().constLast().header("Authorization").startsWith("Bearer "), true);

    // Another season: the same index, no request.
    state.setSeason(seasonMap(2, {episodeMap(1), episodeMap(2), episodeMap(3), episodeMap(4)}));
    // Compared without waiting: the rows must be rebuilt at once from the index already held. Row
    // 2 stays empty although 1x2 has progress, since the season is part of the key.
    QCOMPARE(badges(*state.episodes()), (QStringList{"", "", "دیده شده", ""}));
    QCOMPARE(state.episodes()->rows().at(2).bar, 1.0);
    QCOMPARE(seen(me), 1);

    // A player of another title closes: nothing; of this series: the state again.
    PlaybackEvents::notifyClosed(sampleTitles::film);
    QTest::qWait(100);
    QCOMPARE(seen(me), 1);
    m_rig->service.route("GET", "/content/{id}/me", [](const Call &) {
        return stateWith({progressJson(2, 1, 16, 1, false), progressJson(2, 3, 100, 3, false)});
    });
    PlaybackEvents::notifyClosed(id);
    // 2x3 drops from completed to 100 s, one whole minute, so the new answer replaces the old
    // index instead of being merged into it.
    QTRY_COMPARE(badges(*state.episodes()), (QStringList{"0 دقیقه دیده شده", "", "1 دقیقه دیده شده", ""}));
    QCOMPARE(seen(me), 2);
}

void TitleEpisodesTest::failedReloadKeepsTheIndexAndDisposedDropsAnswers()
{
    signIn();
    const qint64 id = sampleTitles::series;
    const QString me = "/content/" + QString::number(id) + "/me";
    m_rig->service.route("GET", "/content/{id}/me", [](const Call &) {
        return stateWith({progressJson(1, 1, 120, 4, false)});
    });
    SeriesEpisodesState state;
    state.setSeriesId(id);
    state.setSeason(seasonMap(1, {episodeMap(1), episodeMap(2)}));
    state.componentComplete();
    QTRY_COMPARE(badges(*state.episodes()), (QStringList{"2 دقیقه دیده شده", ""}));

    // A failed answer keeps the rows as they were, without a word.
    m_rig->service.route("GET", "/content/{id}/me",
                         [](const Call &) { return Reply::failure(404, "content_not_found", "عنوان مورد نظر پیدا نشد.", "NONE"); });
    // Attached after the first load so that it counts only what the failed and the late answers
    // cause; both must leave it at 0.
    QSignalSpy changed(&state, &SeriesEpisodesState::changed);
    QCoro::waitFor(state.loadProgress());
    QCOMPARE(changed.size(), 0);
    QCOMPARE(badges(*state.episodes()), (QStringList{"2 دقیقه دیده شده", ""}));
    QCOMPARE(ToastUtils::instance().isVisible(), false);

    // An answer that comes after the page went changes nothing.
    m_rig->service.route("GET", "/content/{id}/me", [](const Call &) { return Reply::hold(); });
    PlaybackEvents::notifyClosed(id);
    // First load, failed reload and this one make 3. Disposing before the request has reached the
    // service would leave no held answer to test with.
    QTRY_COMPARE(seen(me), 3);
    state.dispose();
    // The 1 confirms that a request was really waiting. Had its answer been applied, the second
    // row would show 5 minutes for 300 s.
    QCOMPARE(m_rig->service.answerHeld(stateWith({progressJson(1, 2, 300, 10, false)})), 1);
    QTest::qWait(200);
    QCOMPARE(changed.size(), 0);
    QCOMPARE(badges(*state.episodes()), (QStringList{"2 دقیقه دیده شده", ""}));
    // And it no longer follows the player.
    PlaybackEvents::notifyClosed(id);
    QTest::qWait(100);
    QCOMPARE(seen(me), 3);
}

// The application is created before the test object, so m_toastHost, a QQuickItem, is built with
// it in place. The moc include is needed because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TitleEpisodesTest)
#include "tst_title_episodes.moc"
