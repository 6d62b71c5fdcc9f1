// The home screen against the test service: its rows and their views, paging
// (also when the first page does not fill the view), the error view and the
// footer with their retries, and the keyboard through rows, their heading
// links and cards, every control of the page reached by the arrows alone.
#include "main/static_qml_modules.h"
#include "core/input/focus_navigator.h"
#include "feed_endpoints.h"
#include "features/home/home_provider.h"
#include "features/home/post_item.h"
#include "features/shell/shell_provider.h"
#include "playback_events.h"
#include "services/global_data_service.h"
#include "utils/app_fonts.h"

#include "kept_rows.h"
#include "sample_media.h"
#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <algorithm>
#include <QJsonArray>
#include <QJsonObject>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtQuickTest/quicktest.h>
#include <QUrlQuery>

using namespace lv;
using namespace lv::test;
using testservice::Call;
using testservice::Reply;

namespace {

const QByteArray kScene = R"(
import QtQuick
import Lumivor
import Lumivor.Browse
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    HomeScreen { anchors.fill: parent }
}
)";

int homeRequests(const testservice::TestService &service, int page = 0)
{
    int n = 0;
    for (const auto &r : service.requests())
        if (r.path.endsWith(QLatin1String("/home"))
            && (page == 0 || QUrlQuery(QString::fromLatin1(r.rawQuery)).queryItemValue("page") == QString::number(page)))
            ++n;
    return n;
}

// Every item below `item`, those views and repeaters made included.
QList<QQuickItem *> itemsUnder(QQuickItem *item)
{
    QList<QQuickItem *> out;
    for (QQuickItem *child : item->childItems())
        out << child << itemsUnder(child);
    return out;
}

} // namespace

class HomeScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void rowsOfTheServiceAreDrawn();
    void arrowsMoveThroughRowsAndCards();
    void focusEntersAtTheCardsAndReachesTheHero();
    void upFromARowReachesItsHeadingLink_data();
    void upFromARowReachesItsHeadingLink();
    void footerRetryByKeys();
    void upFromASliderInTheFirstRowStaysThere_data();
    void upFromASliderInTheFirstRowStaysThere();
    void everyControlReachableByKeys_data();
    void everyControlReachableByKeys();
    void enterOpensTheTitlePage();
    void silentReloadKeepsTheFocusedCard_data();
    void silentReloadKeepsTheFocusedCard();
    void verticalWheelOverARowScrollsThePage();
    void failedFirstLoadShowsTheErrorViewWithRetry();
    void failedLaterPageShowsTheFooterWithRetry();
    void shortFirstPageAsksForTheNext();
    void performanceModeDropsShadowsAndZoom();
    void returningToTheTabLoadsAnEmptyFeedAgain();

private:
    QQuickItem *find(const char *name) const { return m_view->find(name); }
    QQuickItem *focused() const { return m_view->view.activeFocusItem(); }
    void show()
    {
        m_view = std::make_unique<TestView>(kScene, QSize(1280, 800));
        QVERIFY(m_view->ready());
        FocusNavigator::instance().attach(&m_view->view);
    }
    void key(Qt::Key k) { QTest::keyClick(&m_view->view, k); }
    // The focus enters the page once its first row has drawn its cards.
    void enterPage()
    {
        QQuickItem *screen = find("homeScreen");
        QTRY_VERIFY(screen->property("initialFocus").value<QQuickItem *>());
        QVERIFY(FocusNavigator::instance().focusFirstIn(screen));
    }
    bool under(const char *name, QQuickItem *item) const
    {
        QQuickItem *area = find(name);
        return area && item && (area == item || area->isAncestorOf(item));
    }
    QQuickItem *rowList(const char *rowName) const
    {
        QQuickItem *row = find(rowName);
        return row ? row->findChild<QQuickItem *>("rowList") : nullptr;
    }
    // The focused card's index in its row list, -1 when the focus is elsewhere.
    int focusedIndex(QQuickItem *list) const
    {
        QVariant result;
        if (!list || !QMetaObject::invokeMethod(list, "focusedIndex", Q_RETURN_ARG(QVariant, result)))
            return -1;
        return result.toInt();
    }
    bool inside(QQuickItem *item, QQuickItem *area) const
    {
        const QRectF a = area->mapRectToScene(QRectF(0, 0, area->width(), area->height()));
        const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return a.adjusted(-1, -1, 1, 1).contains(r);
    }
    // Shows the page, enters it and walks the top-rated row by Left to the
    // card at `index`, scrolled fully in view.
    void focusTopRatedCard(int index)
    {
        show();
        QTRY_VERIFY_WITH_TIMEOUT(rowList("row_top-rated") && rowList("row_top-rated")->property("count").toInt() > index,
                                 5000);
        enterPage();
        QQuickItem *topRated = rowList("row_top-rated");
        QTRY_COMPARE(focusedIndex(topRated), 0);
        for (int i = 0; i < index; ++i)
            key(Qt::Key_Left);
        QTRY_COMPARE(focusedIndex(topRated), index);
        QTRY_VERIFY(inside(focused(), topRated));
    }

    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<SampleMedia> m_media;
    std::unique_ptr<TestView> m_view;
};

void HomeScreenTest::initTestCase()
{
    registerAppFonts();
    m_media = std::make_unique<SampleMedia>();
    m_rig = std::make_unique<AppRig>();
}

void HomeScreenTest::init()
{
    ShellProvider::instance().resetToInitialState();
    HomeProvider::instance().reset();
    GlobalDataService::instance().reset();
    m_rig->service.route("GET", QStringLiteral("/home"), &testservice::homePage);
    testservice::setHomeRowsPerPage(0);
    m_rig->service.clearLog();
}

void HomeScreenTest::cleanup()
{
    FocusNavigator::instance().detach();
    m_view.reset();
    if (Lv::services().session().state().isSignedIn())
        await(Lv::services().session().end());
}

void HomeScreenTest::cleanupTestCase()
{
    HomeProvider::instance().reset();
}

void HomeScreenTest::rowsOfTheServiceAreDrawn()
{
    m_rig->service.setAnswerDelay(0, 300);
    show();
    // The placeholder while the first page loads.
    QTRY_VERIFY(find("homeSkeleton") && find("homeSkeleton")->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(find("row_top-rated"), 5000);
    m_rig->service.setAnswerDelay(0, 0);
    QVERIFY(!find("homeSkeleton")->isVisible());
    QCOMPARE(homeRequests(m_rig->service, 1), 1); // first frame and visibility: one load

    // Ranked: 160 by 240 in a list 300 high; the hero slider is 550 high above it.
    QQuickItem *ranked = rowList("row_top-rated");
    QVERIFY(ranked);
    QCOMPARE(ranked->height(), 300.0);
    QTRY_VERIFY(find("movieCard1052") || ranked->property("count").toInt() == 10);
    QVERIFY(find("heroSlider"));
    QCOMPARE(find("heroSlider")->height(), 550.0);

    // Page 2 comes by scrolling: series updates, terms; a wide row is drawn as a poster row.
    auto *rows = find("feedRows");
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        rows->setProperty("contentY", rows->property("contentHeight").toReal());
        return find("row_newest-series") != nullptr;
    }(), 8000);
    QCOMPARE(rowList("row_newest-series")->height(), 270.0);
    QVERIFY(!find("row_promo")); // a kind this client does not know

    // A free-only row shows no free badge on any of its cards (which are built).
    QTRY_VERIFY(find("row_free"));
    QTRY_VERIFY(rowList("row_free")->property("count").toInt() > 0);
    // Counted card by card: a delegate still being made may hold its badge
    // before it carries its card's name.
    int cards = 0;
    for (QQuickItem *item : itemsUnder(find("row_free"))) {
        if (!item->objectName().startsWith(QLatin1String("movieCard")))
            continue;
        ++cards;
        const QList<QQuickItem *> inCard = itemsUnder(item);
        const auto badge = std::find_if(inCard.cbegin(), inCard.cend(), [](const QQuickItem *i) {
            return i->objectName() == QLatin1String("freeBadge");
        });
        QVERIFY2(badge != inCard.cend(), qPrintable(item->objectName()));
        QVERIFY2(!(*badge)->isVisible(), qPrintable(item->objectName()));
    }
    QVERIFY(cards > 0);
}

void HomeScreenTest::arrowsMoveThroughRowsAndCards()
{
    // Right to left: Left moves on along the row, and the card is scrolled fully in view.
    focusTopRatedCard(6);
    if (QTest::currentTestFailed())
        return;
    QQuickItem *topRated = rowList("row_top-rated");
    key(Qt::Key_Right);
    QTRY_COMPARE(focusedIndex(topRated), 5);

    // Down lands in the next row with cards, near the card left.
    key(Qt::Key_Down);
    QQuickItem *updates = rowList("row_series-updates");
    QTRY_VERIFY(updates && focusedIndex(updates) >= 0);
    QTRY_VERIFY(inside(focused(), find("feedRows")));
    const int landed = focusedIndex(updates);
    key(Qt::Key_Left);
    QTRY_COMPARE(focusedIndex(updates), landed + 1);
    const int inUpdates = landed + 1;

    // Up again: past the row's heading link, the card last focused in the row
    // above, where that row was left.
    key(Qt::Key_Up);
    QTRY_COMPARE(focused(), find("row_series-updates")->findChild<QQuickItem *>("seeMore"));
    key(Qt::Key_Up);
    QTRY_COMPARE(focusedIndex(topRated), 5);
    QTRY_VERIFY(inside(focused(), topRated));
    key(Qt::Key_Down);
    QTRY_COMPARE(focusedIndex(updates), inUpdates);

    // Three rows down: each row with cards in turn, each card in view.
    key(Qt::Key_Down); // genres
    QTRY_VERIFY(rowList("row_genres") && focusedIndex(rowList("row_genres")) >= 0);
    key(Qt::Key_Down); // topics
    QTRY_VERIFY(rowList("row_topics") && focusedIndex(rowList("row_topics")) >= 0);
    QTRY_VERIFY(inside(focused(), find("feedRows")));
}

void HomeScreenTest::focusEntersAtTheCardsAndReachesTheHero()
{
    // The page takes the focus before its rows arrive: the first row of cards
    // takes it once they do.
    m_rig->service.setAnswerDelay(0, 300);
    show();
    find("homeScreen")->forceActiveFocus();
    QTRY_VERIFY_WITH_TIMEOUT(rowList("row_top-rated") && rowList("row_top-rated")->property("count").toInt() > 0, 5000);
    m_rig->service.setAnswerDelay(0, 0);
    QQuickItem *topRated = rowList("row_top-rated");
    QTRY_COMPARE(focusedIndex(topRated), 0);

    // Up: past the row's see-all link, the hero above; Down: back to the cards.
    QQuickItem *seeAll = find("row_top-rated")->findChild<QQuickItem *>("seeAll");
    QVERIFY(seeAll);
    key(Qt::Key_Up);
    QTRY_COMPARE(focused(), seeAll);
    key(Qt::Key_Up);
    QTRY_VERIFY(find("heroSlider")->hasActiveFocus());
    key(Qt::Key_Down);
    QTRY_COMPARE(focusedIndex(topRated), 0);

    // Down from the row's see-all link: the row's own cards, not the next row.
    key(Qt::Key_Left);
    QTRY_COMPARE(focusedIndex(topRated), 1);
    key(Qt::Key_Up);
    QTRY_COMPARE(focused(), seeAll);
    key(Qt::Key_Down);
    QTRY_COMPARE(focusedIndex(topRated), 1);
}

// Up from a row's cards: its heading link first, then the row above; Down
// from the link: back to the card left.
void HomeScreenTest::upFromARowReachesItsHeadingLink_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<int>("downs"); // from the page's first card
    QTest::addColumn<QByteArray>("above");
    QTest::newRow("poster row") << QByteArray("row_top-rated") << QByteArray("seeAll") << 0
                                << QByteArray("row_hero");
    QTest::newRow("series updates") << QByteArray("row_series-updates") << QByteArray("seeMore") << 1
                                    << QByteArray("row_top-rated");
}

void HomeScreenTest::upFromARowReachesItsHeadingLink()
{
    QFETCH(QByteArray, row);
    QFETCH(QByteArray, link);
    QFETCH(int, downs);
    QFETCH(QByteArray, above);
    testservice::setHomeRowsPerPage(20);
    show();
    QTRY_VERIFY_WITH_TIMEOUT(find("row_top-rated") && rowList("row_top-rated")->property("count").toInt() > 0, 5000);
    enterPage();
    QTRY_COMPARE(focusedIndex(rowList("row_top-rated")), 0);
    for (int i = 0; i < downs; ++i)
        key(Qt::Key_Down);
    QTRY_VERIFY(focusedIndex(rowList(row)) >= 0);
    key(Qt::Key_Left);
    const int card = focusedIndex(rowList(row));

    key(Qt::Key_Up);
    QQuickItem *heading = find(row)->findChild<QQuickItem *>(QString::fromLatin1(link));
    QVERIFY(heading && heading->isVisible());
    QTRY_COMPARE(focused(), heading);
    QTRY_VERIFY(inside(heading, find("feedRows")));
    // Alone in its line: Left and Right keep it rather than jump to another row.
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    QCOMPARE(focused(), heading);
    key(Qt::Key_Down);
    QTRY_COMPARE(focusedIndex(rowList(row)), card);
    key(Qt::Key_Up);
    QTRY_COMPARE(focused(), heading);
    key(Qt::Key_Up);
    QTRY_VERIFY(under(above, focused()));
}

// Down the rows to the footer's retry after a failed later page; Up from it
// goes back to the last row, not to the top of the page. The scroll that
// brings the retry into view asks for nothing, or the button would go from
// under the focus; a retry that fails again leaves the focus on the button.
void HomeScreenTest::footerRetryByKeys()
{
    testservice::setHomeRowsPerPage(8);
    const Reply failure = Reply::failure(500, QStringLiteral("oops"), QStringLiteral("صفحه بعد نیامد"), QStringLiteral("retry"));
    m_rig->service.route("GET", QStringLiteral("/home"), [failure](const Call &call) {
        return call.query.value("page").text == "1" ? testservice::homePage(call) : failure;
    });
    show();
    QTRY_VERIFY_WITH_TIMEOUT(find("row_top-rated") && rowList("row_top-rated")->property("count").toInt() > 0, 5000);
    enterPage();
    QQuickItem *retry = find("footerRetry");
    int beforeLanding = 0;
    for (int i = 0; i < 10 && focused() != retry; ++i) {
        // The scrolls on the way may ask again: each press waits for the answer.
        QTRY_VERIFY_WITH_TIMEOUT(!HomeProvider::instance().loadingMore(), 5000);
        beforeLanding = homeRequests(m_rig->service, 2);
        key(Qt::Key_Down);
        QTest::qWait(300); // each row scrolls in
    }
    QTRY_COMPARE(focused(), retry);
    QVERIFY(QQuickTest::qWaitForPolish(&m_view->view));
    QCOMPARE(homeRequests(m_rig->service, 2), beforeLanding);
    QVERIFY(!HomeProvider::instance().loadingMore() && retry->isVisible());
    key(Qt::Key_Left);
    QCOMPARE(focused(), retry);
    key(Qt::Key_Up);
    QTRY_VERIFY(focusedIndex(rowList("row_free")) >= 0);
    // Enter on the retry asks again.
    const int asked = homeRequests(m_rig->service, 2);
    key(Qt::Key_Down);
    QTRY_COMPARE(focused(), retry);
    key(Qt::Key_Return);
    QTRY_VERIFY(homeRequests(m_rig->service, 2) > asked);
    QTRY_VERIFY(!HomeProvider::instance().loadingMore() && retry->isVisible());
    QTRY_COMPARE(focused(), retry);
}

// The page's first row is a slider (the hero, or banners when a feed starts
// with them): Up from it goes nowhere, Down leaves it for the row below.
void HomeScreenTest::upFromASliderInTheFirstRowStaysThere_data()
{
    QTest::addColumn<QString>("firstRow");
    QTest::addColumn<QByteArray>("slider");
    QTest::newRow("hero") << "hero" << QByteArray("heroSlider");
    QTest::newRow("banners") << "banners" << QByteArray("imageSlider");
}

void HomeScreenTest::upFromASliderInTheFirstRowStaysThere()
{
    QFETCH(QString, firstRow);
    QFETCH(QByteArray, slider);
    testservice::setHomeRowsPerPage(20);
    m_rig->service.route("GET", QStringLiteral("/home"), [firstRow](const Call &call) {
        Reply reply = testservice::homePage(call);
        QJsonObject data = reply.data.toObject();
        QJsonArray rows = data.value(QStringLiteral("widgets")).toArray();
        while (!rows.isEmpty() && rows.first()[QStringLiteral("id")].toString() != firstRow)
            rows.removeFirst();
        data.insert(QStringLiteral("widgets"), rows);
        reply.data = data;
        return reply;
    });
    show();
    QTRY_VERIFY_WITH_TIMEOUT(find(slider) && find(slider)->property("count").toInt() > 0, 5000);
    enterPage();
    QTRY_VERIFY(focused() && focused()->objectName().startsWith("movieCard"));
    QQuickItem *first = find(slider);
    for (int i = 0; i < 3 && !first->hasActiveFocus(); ++i) {
        key(Qt::Key_Up);
        QTest::qWait(50);
    }
    QTRY_VERIFY(first->hasActiveFocus());
    key(Qt::Key_Up);
    QTest::qWait(50);
    QVERIFY2(first->hasActiveFocus(), qPrintable(focusgraph::describe(focused())));
    key(Qt::Key_Down);
    QTRY_VERIFY(focused() && !under(slider, focused()) && under("feedRows", focused()));
}

// The page in its main states, alone as the shell's page area holds it: every
// control reached by the arrows from the page's first focus.
void HomeScreenTest::everyControlReachableByKeys_data()
{
    QTest::addColumn<QString>("state");
    QTest::newRow("hero and rows") << "rows";
    QTest::newRow("signed in, with continue watching") << "signed in";
    QTest::newRow("a later page failed") << "later page failed";
    QTest::newRow("the first load failed") << "first load failed";
}

void HomeScreenTest::everyControlReachableByKeys()
{
    QFETCH(QString, state);
    const Reply failure = Reply::failure(503, QStringLiteral("busy"), QStringLiteral("سرویس شلوغ است"), QStringLiteral("retry"));
    if (state == "rows" || state == "signed in") {
        testservice::setHomeRowsPerPage(20);
        if (state == "signed in")
            QVERIFY(signInAs(m_rig->service, kUser));
    } else if (state == "later page failed") {
        testservice::setHomeRowsPerPage(8);
        m_rig->service.route("GET", QStringLiteral("/home"), [failure](const Call &call) {
            return call.query.value("page").text == "1" ? testservice::homePage(call) : failure;
        });
    } else {
        m_rig->service.route("GET", QStringLiteral("/home"), [failure](const Call &) { return failure; });
    }
    show();
    QQuickItem *rows = nullptr;
    if (state == "first load failed") {
        QTRY_VERIFY_WITH_TIMEOUT(find("homeError") && find("homeError")->isVisible(), 5000);
        QVERIFY(FocusNavigator::instance().focusFirstIn(find("homeScreen")));
    } else {
        QTRY_VERIFY_WITH_TIMEOUT((rows = find("feedRows")) && find("row_top-rated"), 5000);
        // Every row laid out once, the failure shown at the end, then back to the top.
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            rows->setProperty("contentY", rows->property("contentHeight").toReal() + rows->property("originY").toReal()
                                              - rows->height());
            return !HomeProvider::instance().loadingMore()
                && (state != "later page failed" ? find("row_dubbed") != nullptr
                                                 : find("footerRetry") && find("footerRetry")->isVisible());
        }(), 8000);
        rows->setProperty("contentY", rows->property("originY").toReal() - rows->property("topMargin").toReal());
        keepRowsBuilt(m_view->view, rows);
        if (state == "signed in")
            QVERIFY(find("continueWatchingSlider"));
        enterPage();
        QTRY_VERIFY(focused() && focused()->objectName().startsWith("movieCard"));
    }
    const FocusGraph graph = exploreFocus(m_view->view, QStringLiteral("home, ") + QTest::currentDataTag());
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
    if (state == "later page failed")
        QTRY_VERIFY(!HomeProvider::instance().loadingMore() && find("footerRetry")->isVisible());
}

void HomeScreenTest::enterOpensTheTitlePage()
{
    show();
    QTRY_VERIFY_WITH_TIMEOUT(find("row_top-rated") && rowList("row_top-rated")->property("count").toInt() > 0, 5000);
    enterPage();
    QTRY_COMPARE(focusedIndex(rowList("row_top-rated")), 0);
    key(Qt::Key_Left);
    QTRY_COMPARE(focusedIndex(rowList("row_top-rated")), 1);
    const QVariant item = focused()->property("item");
    const qint64 id = item.value<PostItem>().id;
    QVERIFY(id >= 1001 && id <= 1060);

    for (Qt::Key k : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Select}) {
        ShellProvider::instance().resetToInitialState();
        key(k);
        const ShellSnapshot &top = ShellProvider::instance().topPage();
        QCOMPARE(top.route, AppRoute::ContentDetail);
        QCOMPARE(top.contentId.value_or(0), id);
        QCOMPARE(top.contentType.value_or(QString()), item.value<PostItem>().type);
    }
}

// A silent reload (a player closed) changes the cards in place: the focused
// card's view stays the same object with the focus, its row keeps its scroll
// position, and only a card the service changed is redrawn.
void HomeScreenTest::silentReloadKeepsTheFocusedCard_data()
{
    QTest::addColumn<int>("changed"); // the top-rated card the reload retitles, -1 for none
    QTest::newRow("same cards") << -1;
    QTest::newRow("another card changed") << 1;
    QTest::newRow("the focused card changed") << 6;
}

void HomeScreenTest::silentReloadKeepsTheFocusedCard()
{
    QFETCH(int, changed);
    const QString retitled = QStringLiteral("عنوان تازه");
    auto retitle = std::make_shared<bool>(false);
    m_rig->service.route("GET", QStringLiteral("/home"), [retitle, changed, retitled](const Call &call) {
        Reply reply = testservice::homePage(call);
        if (!*retitle || changed < 0)
            return reply;
        QJsonObject data = reply.data.toObject();
        QJsonArray widgets = data.value("widgets").toArray();
        for (qsizetype i = 0; i < widgets.size(); ++i) {
            QJsonObject row = widgets.at(i).toObject();
            if (row.value("id").toString() != QLatin1String("top-rated"))
                continue;
            QJsonArray items = row.value("items").toArray();
            QJsonObject card = items.at(changed).toObject();
            card.insert("title", retitled);
            items.replace(changed, card);
            row.insert("items", items);
            widgets.replace(i, row);
        }
        data.insert("widgets", widgets);
        reply.data = data;
        return reply;
    });
    focusTopRatedCard(6);
    if (QTest::currentTestFailed())
        return;
    QQuickItem *topRated = rowList("row_top-rated");
    QTest::qWait(300); // the scroll animation ends
    const QPointer<QQuickItem> card = focused();
    const qreal contentX = topRated->property("contentX").toReal();
    QVERIFY(contentX != 0);
    auto *cards = topRated->property("model").value<QAbstractItemModel *>();
    QVERIFY(cards);
    QSignalSpy cardChanges(cards, &QAbstractItemModel::dataChanged);
    QSignalSpy cardRemovals(cards, &QAbstractItemModel::rowsRemoved);
    QSignalSpy cardInsertions(cards, &QAbstractItemModel::rowsInserted);
    QSignalSpy rowChanges(HomeProvider::instance().rows(), &QAbstractItemModel::dataChanged);
    QSignalSpy reloaded(&HomeProvider::instance(), &WidgetFeed::changed);

    *retitle = true;
    const int loads = homeRequests(m_rig->service, 1);
    PlaybackEvents::notifyClosed(1);
    QTRY_COMPARE(homeRequests(m_rig->service, 1), loads + 1);
    QTRY_VERIFY(!reloaded.isEmpty());
    QVERIFY(QQuickTest::qWaitForPolish(&m_view->view));

    QVERIFY(card);
    QCOMPARE(focused(), card.data());
    QCOMPARE(focusedIndex(topRated), 6);
    QCOMPARE(topRated->property("contentX").toReal(), contentX);
    QCOMPARE(cardRemovals.count(), 0);
    QCOMPARE(cardInsertions.count(), 0);
    QCOMPARE(rowChanges.count(), 0); // the rows' own values are the same
    if (changed < 0) {
        QCOMPARE(cardChanges.count(), 0);
    } else {
        QCOMPARE(cardChanges.count(), 1);
        QCOMPARE(cardChanges.at(0).at(0).value<QModelIndex>().row(), changed);
        QCOMPARE(cards->index(changed, 0).data(cards->roleNames().key("modelData")).value<PostItem>().title, retitled);
        bool drawn = false;
        for (QQuickItem *item : itemsUnder(topRated))
            drawn = drawn || (item->isVisible() && item->property("text").toString() == retitled);
        QVERIFY2(drawn, "the changed title is drawn");
    }
    // The keys go on from the same card.
    key(Qt::Key_Left);
    QTRY_COMPARE(focusedIndex(topRated), 7);
}

void HomeScreenTest::verticalWheelOverARowScrollsThePage()
{
    show();
    QTRY_VERIFY_WITH_TIMEOUT(find("row_top-rated") && rowList("row_top-rated")->property("count").toInt() > 0, 5000);
    QQuickItem *list = rowList("row_top-rated");
    QQuickItem *rows = find("feedRows");
    const qreal rowX = list->property("contentX").toReal();
    const qreal pageY = rows->property("contentY").toReal();
    const QPointF at = list->mapToScene(QPointF(list->width() / 2, list->height() / 3));
    QWheelEvent wheel(at, at, QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&m_view->view, &wheel);
    QTRY_VERIFY(rows->property("contentY").toReal() > pageY);
    QCOMPARE(list->property("contentX").toReal(), rowX);
}

void HomeScreenTest::failedFirstLoadShowsTheErrorViewWithRetry()
{
    m_rig->service.route("GET", QStringLiteral("/home"), [](const Call &) {
        return Reply::failure(503, QStringLiteral("busy"), QStringLiteral("سرویس شلوغ است"), QStringLiteral("retry"));
    });
    show();
    QTRY_VERIFY_WITH_TIMEOUT(find("homeError") && find("homeError")->isVisible(), 5000);
    QCOMPARE(find("homeError")->property("message").toString(), QStringLiteral("سرویس شلوغ است"));
    QVERIFY(!find("homeSkeleton")->isVisible());

    m_rig->service.route("GET", QStringLiteral("/home"), &testservice::homePage);
    QMetaObject::invokeMethod(find("homeError"), "retry");
    // The retry clears the error: the placeholder shows, then the rows.
    QVERIFY(!find("homeError")->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(find("row_top-rated"), 5000);
}

void HomeScreenTest::failedLaterPageShowsTheFooterWithRetry()
{
    bool failLater = true;
    bool holdLater = false;
    const Reply failure = Reply::failure(500, QStringLiteral("oops"), QStringLiteral("صفحه بعد نیامد"), QStringLiteral("retry"));
    m_rig->service.route("GET", QStringLiteral("/home"), [&](const Call &call) {
        if (call.query.value("page").text == "1")
            return testservice::homePage(call);
        if (holdLater)
            return Reply::hold();
        return failLater ? failure : testservice::homePage(call);
    });
    show();
    QTRY_VERIFY_WITH_TIMEOUT(find("row_top-rated"), 5000);
    auto *rows = find("feedRows");
    const auto end = [rows] {
        return rows->property("contentHeight").toReal() + rows->property("originY").toReal() - rows->height();
    };
    // Down to the end until the failure shows there; looked at before scrolling
    // on, since each scroll asks again and hides it. (Page 2 may already have
    // failed while the first rows were laid out, with the view still on top;
    // the view may stop a little above the end while the footer changes.)
    QQuickItem *footerError = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        if (!footerError)
            footerError = find("footerError");
        if (footerError && footerError->isVisible() && end() - rows->property("contentY").toReal() < 500)
            return true;
        rows->setProperty("contentY", rows->property("contentHeight").toReal());
        return false;
    }(), 8000);
    QVERIFY(!find("footerSpinner")->isVisible());
    QVERIFY(find("footerRetry")->isVisible());
    QVERIFY(HomeProvider::instance().hasMore());
    // The failure itself asks for nothing more; scrolling or the retry does.
    QTRY_VERIFY(!HomeProvider::instance().loadingMore() && footerError->isVisible());
    const int asked = homeRequests(m_rig->service, 2);
    QTest::qWait(300);
    // The view lays itself out after the failure (later on a busy machine).
    QVERIFY(QQuickTest::qWaitForPolish(&m_view->view));
    QCOMPARE(homeRequests(m_rig->service, 2), asked);
    QVERIFY(find("footerError")->isVisible());
    rows->setProperty("contentY", rows->property("contentY").toReal() - 20);
    QTRY_VERIFY(homeRequests(m_rig->service, 2) > asked);
    QTRY_VERIFY(find("footerError")->isVisible());

    // Standing at the very end when the page fails: the failure text is shorter
    // than the spinner, and the view moving back onto its shorter content is
    // no scroll.
    QTRY_VERIFY(!HomeProvider::instance().loadingMore());
    QVERIFY(QQuickTest::qWaitForPolish(&m_view->view));
    const qreal failedEnd = end();
    const int atEnd = homeRequests(m_rig->service, 2) + 1;
    holdLater = true;
    rows->setProperty("contentY", failedEnd - 20);
    QTRY_VERIFY(m_rig->service.heldCount() == 1 && end() > failedEnd);
    rows->setProperty("contentY", end());
    holdLater = false;
    QCOMPARE(m_rig->service.answerHeld(failure), 1);
    QTRY_VERIFY(!HomeProvider::instance().loadingMore() && find("footerError")->isVisible());
    QVERIFY(QQuickTest::qWaitForPolish(&m_view->view));
    QTest::qWait(300);
    QCOMPARE(homeRequests(m_rig->service, 2), atEnd);
    QVERIFY(!HomeProvider::instance().loadingMore());

    failLater = false;
    m_rig->service.setAnswerDelay(0, 400);
    QMetaObject::invokeMethod(find("footerRetry"), "clicked");
    QTRY_VERIFY(find("footerSpinner")->isVisible());
    QVERIFY(!find("footerError")->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(HomeProvider::instance().page() >= 2, 5000);
    m_rig->service.setAnswerDelay(0, 0);
}

void HomeScreenTest::shortFirstPageAsksForTheNext()
{
    // One row per page and a hero that takes no space yet: nothing fills the view.
    testservice::setHomeRowsPerPage(1);
    show();
    QTRY_VERIFY_WITH_TIMEOUT(HomeProvider::instance().page() >= 3, 8000);
    QTRY_VERIFY(find("row_top-rated") && find("row_series-updates"));
    // It stops once the view is filled: not every page was asked for.
    QTest::qWait(300);
    QVERIFY(HomeProvider::instance().hasMore());
}

void HomeScreenTest::performanceModeDropsShadowsAndZoom()
{
    show();
    QTRY_VERIFY_WITH_TIMEOUT(find("row_top-rated") && rowList("row_top-rated")->property("count").toInt() > 0, 5000);
    QTRY_VERIFY(find("cardShadow"));
    QQuickItem *card = find("cardShadow")->parentItem();
    QVERIFY(find("cardShadow")->isVisible());
    GlobalDataService::instance().togglePerformanceMode(true);
    QTRY_VERIFY(!find("cardShadow")->isVisible());
    // Hovered, the poster keeps its size.
    const QPointF centre = card->mapToScene(QPointF(card->width() / 2, 60));
    QTest::mouseMove(&m_view->view, centre.toPoint());
    QTRY_VERIFY(card->property("hovered").toBool());
    QTest::qWait(350);
    QCOMPARE(card->findChild<QQuickItem *>("posterImage")->property("zoom").toReal(), 1.0);
    GlobalDataService::instance().togglePerformanceMode(false);
    QTRY_COMPARE(card->findChild<QQuickItem *>("posterImage")->property("zoom").toReal(), 1.05);
}

void HomeScreenTest::returningToTheTabLoadsAnEmptyFeedAgain()
{
    testservice::setHomeRowsPerPage(0);
    m_rig->service.route("GET", QStringLiteral("/home"), [](const Call &) {
        return Reply::ok(QJsonObject{{QStringLiteral("widgets"), QJsonArray{}}}, {});
    });
    show();
    QTRY_COMPARE(homeRequests(m_rig->service), 1);
    QVERIFY(find("homeSkeleton")->isVisible()); // loaded, but nothing to show
    ShellProvider::instance().setTabIndex(1);
    QTest::qWait(100);
    QCOMPARE(homeRequests(m_rig->service), 1);
    ShellProvider::instance().setTabIndex(0);
    QTRY_COMPARE(homeRequests(m_rig->service), 2);
}

QTEST_MAIN(HomeScreenTest)
#include "tst_home_screen.moc"
