// The watchlist tab against the test service: the grid and its paging (also
// when the first page does not fill the view, or comes before the view's next
// frame), removal by keys (Delete, or the card's remove button reached by
// Up) with its toast, the silent reload on returning to the tab, a refused
// removal, a failed later page asked for again only at the next trigger, the
// guest view opening the sign-in screen, and every control of
// the page reached by the arrows alone. Grabs go to gui-grabs/.
#include "main/static_qml_modules.h"
#include "auth/auth_session.h"
#include "auth/token_pair.h"
#include "core/input/focus_navigator.h"
#include "features/auth/auth_provider.h"
#include "features/profile/profile_provider.h"
#include "features/shell/shell_navigator.h"
#include "features/shell/shell_provider.h"
#include "features/watchlist/watchlist_provider.h"
#include "repositories/content_repository.h"
#include "utils/app_fonts.h"
#include "utils/toast_utils.h"

#include "catalogue_images.h"
#include "catalogue_sample.h"
#include "listing_support.h"
#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/test_view.h"

#include <QDir>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QUrlQuery>
#include <QtQuickTest/quicktest.h>

using namespace lv;
using namespace lv::test;
using namespace lv::testservice;

namespace {

constexpr int kSaved = 25; // a page of 21 and a second one

const QByteArray kScene = R"(
import QtQuick
import Lumivor
import Lumivor.Browse
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    ShellPageScope {
        objectName: "scope"
        anchors.fill: parent
        pageVisible: true
        WatchlistScreenDesktop { anchors.fill: parent }
    }
    ToastHost { anchors.fill: parent }
}
)";

} // namespace

class WatchlistScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void gridPagesAndSyncsTheIds_data();
    void gridPagesAndSyncsTheIds();
    void listComingBeforeItsFrameAsksNoMore();
    void removeByKeyboard_data();
    void removeByKeyboard();
    void refusedRemovalComesBack();
    void returningToTheTabReloadsSilently();
    void removingTheLastCardMovesTheFocusOn();
    void guestViewOpensTheSignIn();
    void everyControlReachableByKeys_data();
    void everyControlReachableByKeys();
    // Last: it leaves the list's route replaced.
    void failedLaterPageWaitsForTheNextTrigger_data();
    void failedLaterPageWaitsForTheNextTrigger();

private:
    void signIn(qint64 user = kUser);
    int watchlistPages(int page) const;
    void grab(TestView &view, const QString &name);
    WatchlistProvider &watchlist() { return WatchlistProvider::instance(); }
    WatchlistItemsModel &cards() { return *watchlist().itemsModel(); }

    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<CatalogueImages> m_images;
    QDir m_grabs;
    QList<qint64> m_saved; // newest first, as the service lists them
};

void WatchlistScreenTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    sharedPki();
    QSslConfiguration::setDefaultConfiguration(trustingTestCa());
    m_images = std::make_unique<CatalogueImages>(sharedPki());
    QVERIFY(m_images->isListening());
    registerAppFonts();
    m_grabs = QDir(QDir::currentPath() + "/gui-grabs");
    QVERIFY(m_grabs.mkpath("."));
    m_rig = std::make_unique<AppRig>();
    signIn();
    const auto content = Lv::read(contentRepositoryProvider);
    for (int i = 0; i < kSaved; ++i) {
        const qint64 id = catalogue::firstTitleId + i;
        QVERIFY(await(content->addToWatchlist(id)).isSuccess());
        m_saved.prepend(id);
    }
}

void WatchlistScreenTest::init()
{
    ToastUtils::instance().reset();
    ShellProvider::instance().resetToInitialState();
    ProfileProvider::instance().clearProfileState();
    // Every case starts with a watchlist of its own, made by the page.
    delete GlobalProviders::existing<WatchlistProvider>();
    m_rig->service.clearLog();
}

void WatchlistScreenTest::cleanup()
{
    FocusNavigator::instance().detach();
    delete GlobalProviders::existing<WatchlistProvider>();
}

void WatchlistScreenTest::signIn(qint64 user)
{
    const auto issued = m_rig->service.issueTokens(user);
    QString error;
    const auto pair = lv::TokenPair::fromJson(QJsonObject{{"access_token", issued.accessToken},
                                                      {"refresh_token", issued.refreshToken},
                                                      {"expires_at", issued.expiresAt},
                                                      {"refresh_expires_at", issued.refreshExpiresAt}},
                                          &error);
    QVERIFY2(pair, qPrintable(error));
    await(Lv::services().session().start(*pair, user));
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
    QCOMPARE(AuthProvider::instance().status(), AuthProvider::AuthStatus::Authenticated);
}

int WatchlistScreenTest::watchlistPages(int page) const
{
    int n = 0;
    for (const auto &r : m_rig->service.requests())
        if (r.method == "GET" && r.path.endsWith(QLatin1String("/me/watchlist"))
            && QUrlQuery(QString::fromLatin1(r.rawQuery)).queryItemValue("page") == QString::number(page))
            ++n;
    return n;
}

void WatchlistScreenTest::grab(TestView &view, const QString &name)
{
    QTest::qWait(400); // posters fade in
    QVERIFY(view.view.grabWindow().save(m_grabs.filePath(name + ".png")));
}

// The first page fills a normal window: the second comes on scrolling near the
// end, once. A tall window shows every card of page 1 and asks for page 2 at once.
void WatchlistScreenTest::gridPagesAndSyncsTheIds_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("scrolled to the end") << 700 << 800;
    QTest::newRow("first page does not fill the view") << 1280 << 1500;
}

void WatchlistScreenTest::gridPagesAndSyncsTheIds()
{
    QFETCH(int, width);
    QFETCH(int, height);
    TestView view(kScene, {width, height});
    QVERIFY(view.ready());
    QTRY_COMPARE(watchlist().items().size() >= 21, true);
    QTRY_VERIFY(view.find("watchlistCard" + QByteArray::number(m_saved.first())));
    // The ids of the whole list, not only of page 1.
    QTRY_COMPARE(ProfileProvider::instance().watchlistedIds(), QSet<qint64>(m_saved.begin(), m_saved.end()));
    // The holder's first load and the shown tab's reload, the older one superseded.
    QCOMPARE(watchlistPages(1), 2);
    if (height == 800) {
        QTRY_VERIFY(!cards().loading());
        QTest::qWait(200);
        QCOMPARE(watchlistPages(2), 0);
        grab(view, "watchlist");
        auto *grid = view.find("watchlistGridView");
        QVERIFY(grid);
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    }
    QTRY_COMPARE(watchlist().items().size(), kSaved);
    QCOMPARE(watchlistPages(2), 1);
    QVERIFY(!cards().hasMore());
    QTest::qWait(200);
    QCOMPARE(watchlistPages(3), 0); // the service said there is no more
}

// Rows that come before the view's next frame (a busy machine; here a hidden
// window, which draws none) count by themselves, not by the empty view's last
// layout: a first page that fills the view asks for no second one.
void WatchlistScreenTest::listComingBeforeItsFrameAsksNoMore()
{
    TestView view(kScene, {700, 800});
    QVERIFY(view.ready());
    QTRY_VERIFY(view.find("watchlistCard" + QByteArray::number(m_saved.first())));
    QTRY_VERIFY(!cards().loading());
    auto *grid = view.find("watchlistGridView");
    QVERIFY(grid);
    // Emptied, as for another user, and laid out empty.
    watchlist().clearItems();
    QVERIFY(QQuickTest::qWaitForPolish(grid));
    view.view.hide();
    m_rig->service.clearLog();
    watchlist().requestFetch(true, false);
    QTRY_VERIFY(!cards().loading() && watchlist().items().size() >= 21);
    QTest::qWait(200);
    QCOMPARE(watchlistPages(1), 1);
    QCOMPARE(watchlistPages(2), 0);
    // Shown again, the end of the list still asks for the rest.
    view.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view.view));
    QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    QTRY_COMPARE(watchlist().items().size(), kSaved);
    QCOMPARE(watchlistPages(2), 1);
}

void WatchlistScreenTest::removeByKeyboard_data()
{
    QTest::addColumn<bool>("button");
    QTest::newRow("Delete on the card") << false;
    QTest::newRow("Select on its remove button") << true;
}

void WatchlistScreenTest::removeByKeyboard()
{
    QFETCH(bool, button);
    TestView view(kScene, {1280, 800});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    // The tab took the focus before its cards came: the first card takes it once it shows.
    view.find("scope")->forceActiveFocus();
    QTRY_VERIFY(view.find("watchlistCard" + QByteArray::number(m_saved.at(1))));
    const qint64 first = m_saved.at(0);
    const qint64 second = m_saved.at(1);
    QQuickItem *card = view.find("movieCard" + QByteArray::number(first));
    QVERIFY(card);
    QTRY_VERIFY(card->hasActiveFocus());
    // The remove button shows while the pointer is over the card or the keys are on it.
    QQuickItem *remove = view.find("watchlistRemove" + QByteArray::number(first));
    QQuickItem *otherRemove = view.find("watchlistRemove" + QByteArray::number(second));
    QVERIFY(remove && otherRemove);
    QTRY_COMPARE(remove->opacity(), 1.0);
    QCOMPARE(otherRemove->opacity(), 0.0);
    QTest::mouseMove(&view.view, view.find("movieCard" + QByteArray::number(second))->mapToScene(QPointF(70, 100)).toPoint());
    QTRY_COMPARE(otherRemove->opacity(), 1.0);
    QTest::mouseMove(&view.view, QPoint(2, 795));
    QTRY_COMPARE(otherRemove->opacity(), 0.0);

    if (button) {
        // Up reaches the card's button; from there Down goes back to the card
        // and Left (right to left: onwards) to the next card.
        QTest::keyClick(&view.view, Qt::Key_Up);
        QTRY_COMPARE(view.view.activeFocusItem(), remove);
        QTest::keyClick(&view.view, Qt::Key_Down);
        QTRY_COMPARE(view.view.activeFocusItem(), card);
        QTest::keyClick(&view.view, Qt::Key_Up);
        QTRY_COMPARE(view.view.activeFocusItem(), remove);
        QTest::keyClick(&view.view, Qt::Key_Left);
        QTRY_COMPARE(view.view.activeFocusItem(), view.find("movieCard" + QByteArray::number(second)));
        QTRY_COMPARE(remove->opacity(), 0.0);
        QTest::keyClick(&view.view, Qt::Key_Right);
        QTRY_COMPARE(view.view.activeFocusItem(), card);
        QTest::keyClick(&view.view, Qt::Key_Up);
        QTRY_COMPARE(view.view.activeFocusItem(), remove);
        QTest::keyClick(&view.view, Qt::Key_Select);
    } else {
        QTest::keyClick(&view.view, Qt::Key_Delete);
    }
    QCOMPARE(watchlist().items().first().id, second); // gone at once
    QVERIFY(!ProfileProvider::instance().isInWatchlist(first));
    QTRY_VERIFY(ToastUtils::instance().isVisible());
    QVERIFY(!ToastUtils::instance().isError());
    bool deleted = false;
    for (const auto &r : m_rig->service.requests())
        deleted |= r.method == "DELETE" && r.path.endsWith("/me/watchlist/" + QString::number(first));
    QVERIFY(deleted);
    // The focus stays in the grid, on the card now in the removed one's place.
    QTRY_VERIFY(view.view.activeFocusItem() == view.find("movieCard" + QByteArray::number(second)));

    // Put back at the service for the other cases.
    QVERIFY(await(Lv::read(contentRepositoryProvider)->addToWatchlist(first)).isSuccess());
}

void WatchlistScreenTest::refusedRemovalComesBack()
{
    m_rig->service.route("DELETE", QStringLiteral("/me/watchlist/{id}"), [](const Call &) {
        return Reply::failure(409, QStringLiteral("lv_watchlist_locked"), QStringLiteral("این عنوان قابل حذف نیست"), QStringLiteral("NONE"));
    });
    TestView view(kScene, {1280, 800});
    QVERIFY(view.ready());
    const qint64 third = m_saved.at(2);
    QTRY_VERIFY(view.find("watchlistRemove" + QByteArray::number(third)));
    QQuickItem *card = view.find("movieCard" + QByteArray::number(third));
    QTest::mouseMove(&view.view, card->mapToScene(QPointF(70, 100)).toPoint());
    QQuickItem *button = view.find("watchlistRemove" + QByteArray::number(third));
    QTRY_COMPARE(button->opacity(), 1.0);
    QTest::mouseClick(&view.view, Qt::LeftButton, {}, button->mapToScene(QPointF(15, 15)).toPoint());
    QTRY_VERIFY(ToastUtils::instance().isVisible());
    QVERIFY(ToastUtils::instance().isError());
    QCOMPARE(ToastUtils::instance().message(), QString("این عنوان قابل حذف نیست"));
    QCOMPARE(watchlist().items().at(2).id, third); // back at its place
    QVERIFY(ProfileProvider::instance().isInWatchlist(third));
}

void WatchlistScreenTest::returningToTheTabReloadsSilently()
{
    TestView view(kScene, {1280, 800});
    QVERIFY(view.ready());
    QTRY_VERIFY(view.find("watchlistCard" + QByteArray::number(m_saved.first())));
    QTRY_VERIFY(!cards().loading());
    const int before = watchlistPages(1); // the first load and the tab's own
    QQuickItem *scope = view.find("scope");
    QTest::qWait(100);
    QCOMPARE(watchlistPages(1), before); // staying on the tab loads nothing
    scope->setProperty("pageVisible", false);
    scope->setProperty("pageVisible", true);
    QTRY_COMPARE(watchlistPages(1), before + 1);
    // Without the loading view: the cards stay while it loads.
    QVERIFY(!view.find("watchlistSkeleton")->isVisible());
    QVERIFY(view.find("watchlistGridView")->isVisible());
    QTRY_VERIFY(!cards().loading());
    QVERIFY(view.find("watchlistGridView")->isVisible());
}

void WatchlistScreenTest::removingTheLastCardMovesTheFocusOn()
{
    // A user with one saved title, and a control after the page.
    constexpr qint64 kOther = kUser + 1;
    signIn(kOther);
    const qint64 only = catalogue::firstTitleId;
    QVERIFY(await(Lv::read(contentRepositoryProvider)->addToWatchlist(only)).isSuccess());
    QByteArray scene = kScene;
    scene.replace("    ToastHost {", "    FocusableControl { objectName: \"nextControl\"; y: 4; width: 40; height: 40 }\n    ToastHost {");
    TestView view(scene, {1280, 800});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_VERIFY(view.find("movieCard" + QByteArray::number(only)));
    QQuickItem *card = view.find("movieCard" + QByteArray::number(only));
    card->forceActiveFocus();
    QTRY_VERIFY(card->hasActiveFocus());
    QTest::keyClick(&view.view, Qt::Key_Delete);
    QTRY_VERIFY(view.find("watchlistEmpty")->isVisible());
    // The grid is hidden: the focus is on a control that shows, never on it.
    QTRY_COMPARE(view.view.activeFocusItem(), view.find("nextControl"));
    signIn();
}

void WatchlistScreenTest::guestViewOpensTheSignIn()
{
    await(Lv::services().session().end());
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
    TestView view(kScene, {1280, 800});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_VERIFY(view.find("watchlistGuest"));
    QVERIFY(!view.find("watchlistGrid"));
    QVERIFY(!GlobalProviders::existing<WatchlistProvider>()); // a guest's page loads nothing
    grab(view, "watchlist-guest");
    QQuickItem *button = view.find("watchlistSignIn");
    QVERIFY(button);
    button->forceActiveFocus();
    ShellNavigator &navigator = ShellNavigator::instance();
    QVERIFY(!navigator.canGoBack()); // the home tab's root
    const int routes = int(navigator.plainRoutes().size());
    QTest::keyClick(&view.view, Qt::Key_Return);
    QCOMPARE(navigator.plainRoutes().size(), routes + 1);
    QCOMPARE(navigator.plainRoutes().last().route, PlainRoute::SignIn);
    // In the page's place: Back has no page under it to return to.
    QVERIFY(!navigator.canGoBack());
    QVERIFY(!navigator.showsBackButton());
    navigator.back();
    QCOMPARE(navigator.plainRoutes().size(), routes + 1);
    signIn();
}

// The page alone, as the shell's page area holds it: every control reached by
// the arrows from the page's first focus, for a guest and for a user with
// every page of the list loaded.
void WatchlistScreenTest::everyControlReachableByKeys_data()
{
    QTest::addColumn<bool>("guest");
    QTest::newRow("guest") << true;
    QTest::newRow("signed in") << false;
}

void WatchlistScreenTest::everyControlReachableByKeys()
{
    QFETCH(bool, guest);
    if (guest) {
        await(Lv::services().session().end());
        QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
    }
    TestView view(kScene, {1280, 800});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QQuickItem *page = view.find("watchlistScreen");
    if (guest) {
        QTRY_VERIFY(view.find("watchlistSignIn"));
    } else {
        QTRY_VERIFY(view.find("watchlistGridView"));
        QQuickItem *grid = view.find("watchlistGridView");
        QTRY_VERIFY_WITH_TIMEOUT([&] {
            QMetaObject::invokeMethod(grid, "positionViewAtEnd");
            return watchlist().items().size() == kSaved && !cards().loadingMore();
        }(), 5000);
        QMetaObject::invokeMethod(grid, "positionViewAtBeginning");
        QTRY_VERIFY(page->property("initialFocus").value<QQuickItem *>());
    }
    QVERIFY(FocusNavigator::instance().focusFirstIn(page));
    QTRY_VERIFY(view.view.activeFocusItem() && view.view.activeFocusItem()->activeFocusOnTab());
    // A card's remove button shows (and can take the focus) only while its card
    // has the focus or the pointer: the graph reaches it by Up from its card.
    const FocusGraph graph = exploreFocus(view.view, QStringLiteral("watchlist, ") + QTest::currentDataTag());
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
    if (guest)
        signIn();
}

// A later page that fails is asked for once: neither the view left unfilled
// nor the end of the failed load asks again. The next scroll near the end
// (a view the first page fills) or the tab shown again (one it does not fill)
// asks for it again.
void WatchlistScreenTest::failedLaterPageWaitsForTheNextTrigger_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("scrolled to the end") << 700 << 800;
    QTest::newRow("first page does not fill the view") << 1280 << 1500;
}

void WatchlistScreenTest::failedLaterPageWaitsForTheNextTrigger()
{
    QFETCH(int, width);
    QFETCH(int, height);
    // The user's list as the service keeps it, its later pages failing while asked to.
    const auto failing = std::make_shared<bool>(true);
    m_rig->service.route("GET", QStringLiteral("/me/watchlist"), [failing, saved = m_saved](const Call &call) {
        const PageArgs args = pageArgsOf(call, 21).value_or(PageArgs{1, 21});
        if (*failing && args.page > 1)
            return Reply::failure(500, QStringLiteral("lv_internal"), QStringLiteral("خطای سرور"), QStringLiteral("NONE"));
        QJsonArray listed;
        for (qint64 id : saved)
            listed.append(catalogue::cardJson(*catalogue::title(id)));
        return pageReply(listed, args);
    }, Access::SignedIn);

    TestView view(kScene, {width, height});
    QVERIFY(view.ready());
    QTRY_VERIFY(view.find("watchlistCard" + QByteArray::number(m_saved.first())));
    QTRY_VERIFY(!cards().loading());
    auto *grid = view.find("watchlistGridView");
    QVERIFY(grid);
    const bool filled = height == 800;
    if (filled)
        QMetaObject::invokeMethod(grid, "positionViewAtEnd");
    QTRY_COMPARE(watchlistPages(2), 1);
    QTRY_VERIFY(cards().laterPageFailed());
    QTest::qWait(500);
    QCOMPARE(watchlistPages(2), 1);
    // The cards stay, without the first page's error view.
    QCOMPARE(watchlist().items().size(), 21);
    QVERIFY(grid->isVisible());
    QVERIFY(!view.find("watchlistError")->isVisible());

    *failing = false;
    if (filled) {
        // Scrolled away and back to the end of the content, as laid out by then.
        QTRY_VERIFY([&] {
            const qreal top = grid->property("originY").toReal();
            grid->setProperty("contentY", top);
            grid->setProperty("contentY", top + grid->property("contentHeight").toReal() - grid->height());
            return watchlistPages(2) == 2;
        }());
    } else {
        QQuickItem *scope = view.find("scope");
        scope->setProperty("pageVisible", false);
        scope->setProperty("pageVisible", true);
    }
    QTRY_COMPARE(watchlist().items().size(), kSaved);
    QCOMPARE(watchlistPages(2), 2);
    QVERIFY(!cards().hasError());
}

QTEST_MAIN(WatchlistScreenTest)
#include "tst_watchlist_screen.moc"
