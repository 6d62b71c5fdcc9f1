// The signed-in user's lists by keys through the real application: a title
// put on the watchlist and taken off in the watchlist tab; the notifications
// page with all marked read.
#include "ui/journey_keys.h"

using namespace lv::test;

#define STEP(expr) QVERIFY2(expr, qPrintable(j.error()))

class ListsJourney : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void watchlistAndNotifications();
};

void ListsJourney::watchlistAndNotifications()
{
    Journey j(QStringLiteral("watchlist-notifications"));
    STEP(j.start());
    STEP(signInByKeys(j));

    // A title from the archive onto the watchlist.
    STEP(focusUntil(j, QStringLiteral("shift+Tab"), QStringLiteral("name=navEntry1")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForFocus(QStringLiteral("name=movieCard")));
    const qint64 title = focusedId(j, QStringLiteral("movieCard"));
    QVERIFY(title > 0);
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("page contentDetail")));
    STEP(focusUntil(j, QStringLiteral("Tab"), QStringLiteral("name=watchlistButton"), 8));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForRequest(QStringLiteral("POST"), QStringLiteral("/me/watchlist")));
    // The button is disabled while the service answers and has the focus
    // back once it is done; Tab and Shift+Tab leave it and come back.
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/me/watchlist/ids")));
    STEP(j.waitForFocus(QStringLiteral("name=watchlistButton ")));
    QTest::qWait(300);
    STEP(focusUntil(j, QStringLiteral("Tab"), QStringLiteral("name=tab_"), 2));
    STEP(focusUntil(j, QStringLiteral("shift+Tab"), QStringLiteral("name=watchlistButton control=1"), 2));
    STEP(j.step(QStringLiteral("added"), 1000));

    // The watchlist tab lists it; Delete takes it off.
    STEP(focusUntil(j, QStringLiteral("shift+Tab"), QStringLiteral("name=navEntry3")));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("tab=3")));
    // Its first card takes the focus once the list shows.
    STEP(j.waitForFocus(QStringLiteral("/watchlistCard%1").arg(title)));
    STEP(j.step(QStringLiteral("watchlist"), 800));
    // Delete on the focused card: the remove button's action for the keys.
    STEP(j.key(QStringLiteral("Delete")));
    STEP(j.waitForRequest(QStringLiteral("DELETE"), QStringLiteral("/me/watchlist/%1").arg(title)));
    STEP(j.waitForToast(QStringLiteral("از لیست تماشا حذف شد")));
    // The list is empty now; the keys go on from the header.
    STEP(focusUntil(j, QStringLiteral("shift+Tab"), QStringLiteral("name=headerNotifications")));
    STEP(j.step(QStringLiteral("removed"), 800));

    // Notifications from the header, all marked read.
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForPage(QStringLiteral("page notifications")));
    STEP(j.waitForRequest(QStringLiteral("GET"), QStringLiteral("/notifications")));
    STEP(j.step(QStringLiteral("notifications"), 800));
    STEP(focusUntil(j, QStringLiteral("Tab"), QStringLiteral("name=notificationRow"), 4));
    STEP(j.step(QStringLiteral("notification-row"), 600));
    const int seen = j.requests(QStringLiteral("POST"), QStringLiteral("/notifications/seen"));
    STEP(focusUntil(j, QStringLiteral("shift+Tab"), QStringLiteral("name=notificationMarkAll"), 12));
    STEP(j.key(QStringLiteral("Return")));
    STEP(j.waitForRequest(QStringLiteral("POST"), QStringLiteral("/notifications/seen"), seen + 1));
    STEP(j.step(QStringLiteral("all-read"), 1000));
    QVERIFY2(j.uncaught().isEmpty(), qPrintable(j.uncaught().join('\n')));
}

LV_JOURNEY_MAIN(ListsJourney)

#include "tst_journey_lists.moc"
