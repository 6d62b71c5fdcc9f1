// A series through the real application driven by keys: its title page, the
// episodes page with the seasons in the sidebar, an episode played into the
// next one by itself, and back to the episodes.
#include "auth_endpoints.h"

#include "ui/journey.h"

#include <QJsonDocument>
#include <QJsonObject>

using namespace lv::test;
namespace sample = lv::testservice::sampleAuth;

class SeriesJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void seriesToTheNextEpisode();
};

void SeriesJourney::seriesToTheNextEpisode()
{
    const qint64 series = 1055; // the sample's feature series, in the top-rated row
    Journey j(QStringLiteral("series"));
    QVERIFY2(j.start({.media = true}), qPrintable(j.error()));
    QVERIFY2(j.signInWithPassword(QStringLiteral("sara"), sample::saraPassword()), qPrintable(j.error()));
    QVERIFY2(j.waitForRequest("GET", "/home"), qPrintable(j.error()));
    // Past the sign-in screen's fade.
    QVERIFY2(j.step(QStringLiteral("home"), 1500), qPrintable(j.error()));
    // The focus is on the top-rated row's first card; down to the next row,
    // back up and along the row to the series.
    QVERIFY2(j.waitForFocus(QStringLiteral("row_top-rated/postSlider/rowList")), qPrintable(j.error()));
    QVERIFY(j.key(QStringLiteral("Down")));
    QVERIFY2(j.waitForFocus(QStringLiteral("row_continue/")), qPrintable(j.error()));
    // Up passes the card's close button and the row's heading link.
    QVERIFY2(j.moveFocusUntil(QStringLiteral("Up"), QStringLiteral("row_top-rated/postSlider/rowList"), 4),
             qPrintable(j.error()));
    QVERIFY2(j.moveFocusUntil(QStringLiteral("Left"), QStringLiteral("name=movieCard%1 ").arg(series)), qPrintable(j.error()));

    // The title page; its play button opens the episodes with the seasons in the sidebar.
    QVERIFY(j.key(QStringLiteral("Return")));
    QVERIFY2(j.waitForPage(QStringLiteral("page contentDetail")), qPrintable(j.error()));
    QVERIFY2(j.waitForFocus(QStringLiteral("name=playButton ")), qPrintable(j.error()));
    QVERIFY2(j.waitForRequest("GET", QStringLiteral("/content/%1/me").arg(series)), qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("title-page"), 1500), qPrintable(j.error()));
    QVERIFY(j.key(QStringLiteral("Return")));
    QVERIFY2(j.waitForPage(QStringLiteral("page seriesEpisodes mode=seasons tab=0")), qPrintable(j.error()));
    QVERIFY2(j.waitForFocus(QStringLiteral("name=episodeRow1 ")), qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("episodes-page"), 1500), qPrintable(j.error()));

    // The first episode plays; near its end the second follows by itself.
    QVERIFY(j.key(QStringLiteral("Return")));
    QVERIFY2(j.waitForScreen(QStringLiteral("VideoPlayerScreenDesktop")), qPrintable(j.error()));
    QVERIFY2(j.waitUntil([&] { return j.pictureMoves(); }, 20000, QStringLiteral("the picture moving")), qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("episode-1"), 1000), qPrintable(j.error()));
    const int puts = j.requests("PUT", QStringLiteral("/content/%1/progress").arg(series));
    QVERIFY(j.key(QStringLiteral("Right")));
    const auto savedEpisode = [&](int episode) {
        for (const auto &request : j.service().requests()) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            if (request.method == "PUT" && request.path.endsWith(QStringLiteral("/content/%1/progress").arg(series))
                && body.value("season").toInteger() == 1 && body.value("episode").toInteger() == episode)
                return true;
        }
        return false;
    };
    QVERIFY2(j.waitUntil([&] { return savedEpisode(2); }, 40000, QStringLiteral("progress saved for the second episode")),
             qPrintable(j.error()));
    QVERIFY(j.requests("PUT", QStringLiteral("/content/%1/progress").arg(series)) > puts);
    QVERIFY2(savedEpisode(1), "the first episode's end was not saved");
    QVERIFY2(j.waitUntil([&] { return j.pictureMoves(); }, 20000, QStringLiteral("the next episode playing")),
             qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("episode-2"), 0), qPrintable(j.error()));

    // Back on the episodes page.
    QVERIFY(j.key(QStringLiteral("Escape")));
    QVERIFY2(j.waitForScreen(QStringLiteral("MainShell")), qPrintable(j.error()));
    QVERIFY2(j.waitForPage(QStringLiteral("page seriesEpisodes")), qPrintable(j.error()));
    QVERIFY2(j.step(QStringLiteral("episodes-page-again"), 1500), qPrintable(j.error()));
    QVERIFY2(j.uncaught().isEmpty(), qPrintable(j.uncaught().join('\n')));
}

LV_JOURNEY_MAIN(SeriesJourney)

#include "tst_journey_series.moc"
