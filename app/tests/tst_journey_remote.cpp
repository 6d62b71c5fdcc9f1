// A whole session with what a remote control has: the arrows, Enter and Back
// (and once the mouse's back button, which is the same). Text is typed only
// where text must be entered (the sign-in form, the search field, the
// comment), as an on-screen keyboard would. No Tab, no shoulder buttons.
#include "content_endpoints.h"
#include "ui/journey_keys.h"

using namespace lv::test;
namespace sample = lv::testservice::sampleAuth;
namespace titles = lv::testservice::sampleTitles;

#define STEP(expr) QVERIFY2(expr, qPrintable(j.error()))

class RemoteJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everythingByArrows();
};

namespace {

// One press, and the focus moved.
bool press(Journey &j, const QString &key)
{
    const QString before = j.focus();
    return j.key(key) && j.waitUntil([&] { return j.focus() != before; }, 4000, QStringLiteral("the focus to move on %1").arg(key));
}

// The name a focus line gives the focused control.
QString focusedName(const Journey &j)
{
    const auto match = QRegularExpression(QStringLiteral("name=(\\S+) ")).match(j.focus());
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

void RemoteJourney::everythingByArrows()
{
    const qint64 film = titles::film; // "The Frozen River"
    const qint64 series = titles::series; // two seasons
    Journey j(QStringLiteral("remote"));
    JourneyOptions options;
    options.media = true;
    options.prepare = [](lv::testservice::TestService &service, int) {
        lv::testservice::contentState(service).setWatchlist(sample::saraId, {titles::series, titles::sparseFilm});
    };
    STEP(j.start(options));

    // Signed out: any key opens the form, Down enters it and goes from field to field.
    STEP(j.waitForScreen(QStringLiteral("CinematicAuthScreen"), 30000));
    STEP(j.waitUntil([&] { return Journey::blackShare(j.grab()) < 0.5; }, 15000, QStringLiteral("the intro loop")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=loginIdentifierInput"), 3));
    STEP(j.type(QStringLiteral("sara")));
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=loginPasswordInput"), 3));
    STEP(j.type(sample::saraPassword()));
    STEP(j.step(QStringLiteral("sign-in")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForScreen(QStringLiteral("MainShell")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/home")));
    STEP(j.waitForFocus(QStringLiteral("name=movieCard")));
    STEP(j.step(QStringLiteral("home"), 1500));

    // A title opened from a lower row; Back, and the mouse's back button the
    // second time, come back to the same card.
    const auto row = [&] {
        const auto match = QRegularExpression(QStringLiteral("/(row_[^/]+)/")).match(j.focus());
        return match.hasMatch() ? match.captured(1) : QString();
    };
    const QString firstRow = row();
    // A row below the loaded ones comes with the next page: on a busy machine
    // a Down there may move nothing yet, and is pressed again.
    const bool lowerRow = pressUntil(
        j, QStringLiteral("Down"),
        [&] { return row() != firstRow && j.focus().contains(QLatin1String("name=movieCard")); }, 12);
    QVERIFY2(lowerRow, qPrintable(j.focus()));
    STEP(press(j, QStringLiteral("Left")));
    const QString card = focusedName(j);
    QVERIFY2(card.startsWith(QLatin1String("movieCard")), qPrintable(j.focus()));
    STEP(j.step(QStringLiteral("lower-row"), 800));
    for (const bool mouse : {false, true}) {
        STEP(j.key(QStringLiteral("Return")));
        STEP(j.waitForPage(QStringLiteral("page contentDetail")));
        STEP(j.waitForFocus(QStringLiteral("name=playButton ")));
        STEP(mouse ? j.mouseBack() : j.key(QStringLiteral("XF86Back")));
        STEP(j.waitForPage(QStringLiteral("page home mode=main tab=0")));
        STEP(j.waitForFocus(QStringLiteral("name=%1 ").arg(card)));
    }
    STEP(j.step(QStringLiteral("back-on-the-card"), 800));

    // The arrow toward the sidebar enters it at the chosen entry; Down to the archive.
    STEP(focusUntil(j, QStringLiteral("Right"), QStringLiteral("name=navEntry0 "), 12));
    STEP(j.step(QStringLiteral("sidebar-from-page"), 400));
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=navEntry1 "), 2));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("page home mode=main tab=1")));
    STEP(j.waitForFocus(QStringLiteral("name=movieCard")));

    // The filter dialog, opened and closed by Back: the archive stays.
    STEP(focusUntil(j, QStringLiteral("Up"), QStringLiteral("name=archiveTab"), 4));
    STEP(along(j, QStringLiteral("name=catalogFilterButton "), 16));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForFocus(QStringLiteral("name=filterClose")));
    STEP(j.step(QStringLiteral("filter-dialog"), 600));
    STEP(j.key(QStringLiteral("XF86Back")));
    STEP(j.waitForFocus(QStringLiteral("name=catalogFilterButton ")));
    STEP(j.waitForPage(QStringLiteral("page home mode=main tab=1")));
    STEP(j.step(QStringLiteral("filter-dialog-closed"), 600));

    // The watchlist tab from the sidebar.
    STEP(focusUntil(j, QStringLiteral("Right"), QStringLiteral("name=navEntry1 "), 16));
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=navEntry3 "), 3));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("tab=3")));
    STEP(j.waitForFocus(QStringLiteral("/watchlistCard")));
    STEP(j.step(QStringLiteral("watchlist"), 800));

    // The series from the watchlist, its episodes, and the second season
    // chosen in the seasons sidebar by the arrow toward it.
    STEP(along(j, QStringLiteral("name=movieCard%1 ").arg(series)));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("page contentDetail")));
    STEP(j.waitForFocus(QStringLiteral("name=playButton ")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("page seriesEpisodes mode=seasons tab=0")));
    STEP(j.waitForFocus(QStringLiteral("name=episodeRow1 ")));
    STEP(focusUntil(j, QStringLiteral("Right"), QStringLiteral("name=navEntry0 "), 8));
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=navEntry1 "), 2));
    STEP(j.step(QStringLiteral("seasons-sidebar"), 400));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("page seriesEpisodes mode=seasons tab=1")));
    STEP(j.waitForFocus(QStringLiteral("name=episodeRow")));
    STEP(j.step(QStringLiteral("second-season"), 1200));
    // Back to the title page, Back to the watchlist.
    STEP(j.key(QStringLiteral("XF86Back")));
    STEP(j.waitForPage(QStringLiteral("page contentDetail")));
    STEP(j.key(QStringLiteral("XF86Back")));
    STEP(j.waitForPage(QStringLiteral("page home mode=main tab=3")));
    STEP(j.waitForFocus(QStringLiteral("name=movieCard%1 ").arg(series)));

    // The focused card's remove button is above it.
    const auto removable = QRegularExpression(QStringLiteral("watchlistCard(\\d+)")).match(j.focus());
    QVERIFY2(removable.hasMatch(), qPrintable(j.focus()));
    const qint64 removed = removable.captured(1).toLongLong();
    STEP(focusUntil(j, QStringLiteral("Up"), QStringLiteral("name=watchlistRemove%1 ").arg(removed), 2));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForRequest(QStringLiteral("DELETE"), QStringLiteral("/me/watchlist/%1").arg(removed)));
    STEP(j.waitForToast(QStringLiteral("از لیست تماشا حذف شد")));
    STEP(j.step(QStringLiteral("removed"), 800));

    // The account area from the sidebar's account item: the sessions tab and
    // the payment history, each entered from its page by the arrow toward the sidebar.
    STEP(focusUntil(j, QStringLiteral("Right"), QStringLiteral("name=navEntry3 "), 12));
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=profilePill"), 6));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("mode=profile tab=0")));
    STEP(j.waitForFocus(QStringLiteral("path=AppWindow/rootNavigator/mainShell/shellPageHost/")));
    STEP(focusUntil(j, QStringLiteral("Right"), QStringLiteral("name=navEntry0 "), 12));
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=navEntry1 "), 2));
    const int sessions = j.requests(QStringLiteral("GET"), QStringLiteral("/me/sessions"));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("mode=profile tab=1")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/me/sessions"), sessions + 1));
    // This device's session is the only one: its card has no control, the
    // sidebar entry keeps the focus.
    STEP(j.waitForFocus(QStringLiteral("name=navEntry1 ")));
    STEP(j.step(QStringLiteral("sessions-tab"), 800));
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=navEntry3 "), 3));
    const int purchases = j.requests(QStringLiteral("GET"), QStringLiteral("/me/purchases"));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("mode=profile tab=3")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/me/purchases"), purchases + 1));
    STEP(j.step(QStringLiteral("payment-history"), 800));
    // Back leaves the account area.
    STEP(j.key(QStringLiteral("XF86Back")));
    STEP(j.waitForPage(QStringLiteral("mode=main")));

    // Up from the page into the header, along to its search.
    STEP(j.waitForFocus(QStringLiteral("path=AppWindow/rootNavigator/mainShell/shellPageHost/")));
    STEP(focusUntil(j, QStringLiteral("Up"), QStringLiteral("mainShell/appHeaderDock/"), 16));
    STEP(j.step(QStringLiteral("header-from-page"), 400));
    STEP(along(j, QStringLiteral("name=headerSearch ")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("page search")));
    STEP(j.waitForFocus(QStringLiteral("name=searchField")));
    const int searches = j.requests(QStringLiteral("GET"), QStringLiteral("/search"));
    STEP(j.type(QStringLiteral("Frozen")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/search"), searches + 1));
    // Down from the field reaches the results; along them to the film.
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=movieCard"), 6));
    STEP(along(j, QStringLiteral("name=movieCard%1 ").arg(film)));
    STEP(j.step(QStringLiteral("search-result"), 800));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("page contentDetail")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/content/%1/me").arg(film)));
    STEP(j.waitForFocus(QStringLiteral("name=playButton ")));
    STEP(j.step(QStringLiteral("title-page"), 1200));

    // The comments tab, the composer, a score and the send button.
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=tab_"), 6));
    STEP(along(j, QStringLiteral("name=tab_comments ")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=composerField "), 4));
    STEP(j.type(QStringLiteral("Watched with the remote")));
    STEP(focusUntil(j, QStringLiteral("Down"), QStringLiteral("name=star"), 3));
    STEP(j.key(QStringLiteral("Return")));
    STEP(along(j, QStringLiteral("name=sendComment "), 16));
    STEP(j.step(QStringLiteral("composer"), 600));
    const int posts = j.requests(QStringLiteral("POST"), QStringLiteral("/content/%1/comments").arg(film));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForRequest(QStringLiteral("POST"), QStringLiteral("/content/%1/comments").arg(film), posts + 1));
    STEP(j.step(QStringLiteral("comment-sent"), 1000));

    // Up to the play button: the player.
    STEP(focusUntil(j, QStringLiteral("Up"), QStringLiteral("name=playButton "), 16));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForScreen(QStringLiteral("VideoPlayerScreenDesktop")));
    STEP(j.waitUntil([&] { return j.pictureMoves(); }, 20000, QStringLiteral("the picture moving")));
    // The bars hide after 6 s; Enter brings them back with the focus on play.
    QTest::qWait(7000);
    STEP(j.step(QStringLiteral("bars-hidden"), 0));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForFocus(QStringLiteral("name=playButton control=1")));
    STEP(j.waitForFocus(QStringLiteral("videoPlayerScreen/bottomBar")));
    STEP(j.step(QStringLiteral("bars-back"), 400));

    // The quality popup, the next quality: another file from where the film was.
    // The bars run left to right.
    STEP(focusUntil(j, QStringLiteral("Right"), QStringLiteral("name=qualityButton "), 12));
    const int clips = j.requests(QStringLiteral("GET"), QStringLiteral(".mp4"));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForFocus(QStringLiteral("playerPopup")));
    STEP(j.step(QStringLiteral("quality-popup")));
    STEP(j.key(QStringLiteral("Down")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral(".mp4"), clips + 1));
    STEP(j.waitUntil([&] { return j.pictureMoves(); }, 20000, QStringLiteral("the picture moving again")));

    // Up into the top bar, along to its settings button: the settings panel.
    // The bars may have hidden while the new quality loaded.
    if (!j.focus().contains(QLatin1String("videoPlayerScreen/bottomBar"))) {
        STEP(j.key(QStringLiteral("Return")));
        STEP(j.waitForFocus(QStringLiteral("videoPlayerScreen/bottomBar")));
    }
    STEP(focusUntil(j, QStringLiteral("Up"), QStringLiteral("videoPlayerScreen/topBar"), 3));
    STEP(along(j, QStringLiteral("name=settingsButton "), 6));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForFocus(QStringLiteral("/settingsPanel")));
    STEP(j.step(QStringLiteral("settings-panel"), 600));

    // Back closes the panel first, then leaves the player for the title page.
    STEP(j.key(QStringLiteral("XF86Back")));
    STEP(j.waitForFocus(QStringLiteral("name=settingsButton ")));
    STEP(j.key(QStringLiteral("XF86Back")));
    STEP(j.waitForScreen(QStringLiteral("MainShell")));
    STEP(j.waitForPage(QStringLiteral("page contentDetail")));
    STEP(j.step(QStringLiteral("player-left"), 800));
    QVERIFY2(j.uncaught().isEmpty(), qPrintable(j.uncaught().join('\n')));
}

LV_JOURNEY_MAIN(RemoteJourney)

#include "tst_journey_remote.moc"
