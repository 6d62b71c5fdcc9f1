// Journeys of watching, through the real application driven by keys: signed
// out to home through the device limit; home to a film and back to the row
// that continues it.
#include "auth_endpoints.h"

#include "ui/journey.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace lv::test;
namespace sample = lv::testservice::sampleAuth;


class WatchingJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signedOutToHome();
    void filmFromHome();
};

void WatchingJourney::signedOutToHome()
{
    Journey j(QStringLiteral("signed-out"));
    QVERIFY2(j.start(), qPrintable(j.error()));
    QVERIFY2(j.waitForScreen(QStringLiteral("CinematicAuthScreen"), 30000), qPrintable(j.error()));
    // The intro loop plays where the splash was black.
    QVERIFY2(j.waitUntil([&] { return Journey::blackShare(j.grab()) < 0.5; }, 15000, "the intro loop"), qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("intro"), 1200), qPrintable(j.error()));

    // A key opens the password form; Reza is at his limit of devices.
    QVERIFY(j.key(QStringLiteral("a")));
    QTest::qWait(800); // the panel slides in
    QVERIFY(j.key(QStringLiteral("Tab")));
    QVERIFY2(j.waitForFocus(QStringLiteral("name=loginIdentifierInput")), qPrintable(j.error()));
    QVERIFY(j.type(QStringLiteral("reza")));
    QVERIFY(j.key(QStringLiteral("Tab")));
    QVERIFY2(j.waitForFocus(QStringLiteral("name=loginPasswordInput")), qPrintable(j.error()));
    QVERIFY(j.type(sample::rezaPassword()));
    QVERIFY2(j.step(QStringLiteral("password-form")), qPrintable(j.error()));
    QVERIFY(j.key(QStringLiteral("Return")));
    QVERIFY2(j.waitForFocus(QStringLiteral("name=endSessionButton control=1 text=\"\" path=deviceLimitPanel/glassPanel/deviceLimitSessions/sessionRow0")),
             qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("device-limit")), qPrintable(j.error()));

    // Enter on the first session ends it and signs in in its place: home.
    QVERIFY(j.key(QStringLiteral("Return")));
    QVERIFY2(j.waitForScreen(QStringLiteral("MainShell")), qPrintable(j.error()));
    QVERIFY2(j.waitForPage(QStringLiteral("page home mode=main tab=0")), qPrintable(j.error()));
    QJsonObject login;
    for (const auto &request : j.service().requests())
        if (request.path.endsWith("/auth/login"))
            login = QJsonDocument::fromJson(request.body).object();
    QCOMPARE(login.value("replace_session_id").toInteger(), sample::rezaSessionIds[0]);
    QVERIFY2(j.waitForRequest("GET", "/home"), qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("home"), 1500), qPrintable(j.error()));
    QVERIFY2(j.uncaught().isEmpty(), qPrintable(j.uncaught().join('\n')));
}

void WatchingJourney::filmFromHome()
{
    const qint64 film = 1009; // the sample's feature film, fifth of the top-rated row
    Journey j(QStringLiteral("film"));
    QVERIFY2(j.start({.media = true}), qPrintable(j.error()));
    QVERIFY2(j.signInWithPassword(QStringLiteral("sara"), sample::saraPassword()), qPrintable(j.error()));
    QVERIFY2(j.waitForRequest("GET", "/home"), qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("home"), 1500), qPrintable(j.error()));

    // The focus is on the top-rated row's first card; Down the rows: continue
    // watching, series updates.
    QVERIFY2(j.waitForFocus(QStringLiteral("row_top-rated/postSlider/rowList")), qPrintable(j.error()));
    const QStringList rows{QStringLiteral("row_continue/"), QStringLiteral("row_series-updates/")};
    for (const QString &row : rows) {
        QVERIFY(j.key(QStringLiteral("Down")));
        QVERIFY2(j.waitForFocus(QStringLiteral("feedRows/") + row), qPrintable(j.error()));
        QVERIFY2(j.step(QStringLiteral("row-") + row.section('_', 1).chopped(1)), qPrintable(j.error()));
    }
    // Back up to the top-rated cards (past the rows' heading links and the
    // continue card's close button), along the row to the film, and open it.
    QVERIFY2(j.moveFocusUntil(QStringLiteral("Up"), QStringLiteral("row_top-rated/postSlider/rowList"), 8),
             qPrintable(j.error()));
    QVERIFY2(j.moveFocusUntil(QStringLiteral("Left"), QStringLiteral("name=movieCard%1 ").arg(film)), qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("film-card")), qPrintable(j.error()));
    QVERIFY(j.key(QStringLiteral("Return")));
    QVERIFY2(j.waitForPage(QStringLiteral("page contentDetail")), qPrintable(j.error()));
    QVERIFY2(j.waitForFocus(QStringLiteral("name=playButton")), qPrintable(j.error()));
    QVERIFY2(j.waitForRequest("GET", QStringLiteral("/content/%1/me").arg(film)), qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("title-page"), 1500), qPrintable(j.error()));
    QVERIFY2(j.focus().contains("name=playButton"), qPrintable(j.focus()));

    // Play: the player page over everything, the picture moving.
    QVERIFY(j.key(QStringLiteral("Return")));
    QVERIFY2(j.waitForScreen(QStringLiteral("VideoPlayerScreenDesktop")), qPrintable(j.error()));
    QVERIFY2(j.waitUntil([&] { return j.pictureMoves(); }, 20000, QStringLiteral("the picture moving")), qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("playing"), 1500), qPrintable(j.error()));
    // Seek 10 s on: the page has the keys while no bar control has the focus.
    QVERIFY2(j.focus().contains("name=focusNode "), qPrintable(j.focus()));
    QVERIFY(j.key(QStringLiteral("Right")));
    QVERIFY2(j.step(QStringLiteral("seek"), 600), qPrintable(j.error()));
    // Quality: Enter puts the keys in the bars, on play; along the bottom bar
    // to the quality button; its popup, the next entry.
    QVERIFY(j.key(QStringLiteral("Return")));
    QVERIFY2(j.waitForFocus(QStringLiteral("videoPlayerScreen/bottomBar")), qPrintable(j.error()));
    QVERIFY2(j.moveFocusUntil(QStringLiteral("Right"), QStringLiteral("name=qualityButton ")), qPrintable(j.error()));
    const int clipRequests = j.requests("GET", QStringLiteral(".mp4"));
    QVERIFY(j.key(QStringLiteral("Return")));
    QVERIFY2(j.waitForFocus(QStringLiteral("playerPopup")), qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("quality-popup")), qPrintable(j.error()));
    QVERIFY(j.key(QStringLiteral("Down Return")));
    QVERIFY2(j.waitForFocus(QStringLiteral("name=qualityButton ")), qPrintable(j.error()));
    // The other quality is another file, asked for from where the film was.
    QVERIFY2(j.waitForRequest("GET", QStringLiteral(".mp4"), clipRequests + 1), qPrintable(j.error()));
    QVERIFY2(j.waitUntil([&] { return j.pictureMoves(); }, 20000, QStringLiteral("the picture moving again")),
             qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("quality-changed"), 0), qPrintable(j.error()));

    // Close: back on the title page with the last progress saved, past the seek.
    const QString progressPath = QStringLiteral("/content/%1/progress").arg(film);
    QVERIFY(j.key(QStringLiteral("Escape")));
    QVERIFY2(j.waitForScreen(QStringLiteral("MainShell")), qPrintable(j.error()));
    QVERIFY2(j.waitForRequest("PUT", progressPath), qPrintable(j.error()));
    // The play button has the focus again.
    QVERIFY2(j.waitForFocus(QStringLiteral("name=playButton "), 3000), qPrintable(j.error()));
    qint64 saved = 0;
    for (const auto &request : j.service().requests())
        if (request.method == "PUT" && request.path.endsWith(progressPath))
            saved = QJsonDocument::fromJson(request.body).object().value("position_seconds").toInteger();
    QVERIFY2(saved >= 10 && saved < 19, qPrintable(QString::number(saved)));
    QVERIFY2(j.step(QStringLiteral("title-page-again")), qPrintable(j.error()));

    // Home again: its continue-watching row starts with the film.
    const int homeLoads = j.requests("GET", QStringLiteral("/home"));
    QVERIFY(j.key(QStringLiteral("XF86Back")));
    QVERIFY2(j.waitForPage(QStringLiteral("page home")), qPrintable(j.error()));
    QVERIFY2(homeLoads >= 2, "the home feed was not loaded again when the player closed");
    QVERIFY2(j.moveFocusUntil(QStringLiteral("Down"), QStringLiteral("row_continue/"), 4), qPrintable(j.error()));
    QVERIFY2(j.moveFocusUntil(QStringLiteral("Right"), QStringLiteral("name=continueCard%1 ").arg(film), 4),
             qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("continue-watching")), qPrintable(j.error()));
    QVERIFY2(j.uncaught().isEmpty(), qPrintable(j.uncaught().join('\n')));
}

LV_JOURNEY_MAIN(WatchingJourney)

#include "tst_journey_watching.moc"
