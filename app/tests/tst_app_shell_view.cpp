#include "main/static_qml_modules.h"
#include "features/shell/pointy_rounded_hexagon.h"
#include "core/input/focus_navigator.h"
#include "features/shell/shell_page_scope.h"
#include "features/shell/shell_provider.h"
#include "services/global_data_service.h"
#include "services/session_manager.h"
#include "utils/external_url.h"

#include "ui/focus_graph.h"
#include "ui/app_rig.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QDir>
#include <QGuiApplication>
#include <QStyleHints>
#include <QQuickItemGrabResult>


using namespace lv;
using namespace lv::test;

namespace {

const QByteArray kShellScene = R"(
import QtQuick
import Lumivor
Item {
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    MainShell { anchors.fill: parent }
}
)";

} // namespace

class ShellViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void titleBarAndHeader();
    void tabsStayBuiltAndKnowWhetherTheyShow();
    void accountTabsBuiltOnFirstVisit();
    void pushedPagesAndTheMouseBackButton();
    void headerButtonsAndTitles();
    void sidebarWidthAndEntries();
    void seasonsSidebar();
    void logoutByKeyboard();
    void socialLinks();
    void hexagonOutline();
    void arrowsCrossTheRegions();
    void backWhereItChangesNothingReachesTheSidebar();
    void everyControlReachableByKeys_data();
    void everyControlReachableByKeys();
    void backClosesTheSettingsDialog();
    void windowGrab();
    void cleanupTestCase();

private:
    QQuickItem *find(const char *name) const { return m_view->find(name); }
    QQuickItem *page(qint64 id) const { return find(qPrintable("shellPage" + QString::number(id))); }
    // Sidebar rows are wider than the collapsed sidebar: they are clicked on their icon part.
    void click(QQuickItem *item)
    {
        QQuickItem *icon = findUnder(item, "iconPart");
        QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, centreOf(icon ? icon : item));
    }
    static bool under(const QQuickItem *area, const QQuickItem *item)
    {
        for (; item; item = item->parentItem())
            if (item == area)
                return true;
        return false;
    }
    void backButton() { QTest::mousePress(&m_view->view, Qt::BackButton, {}, QPoint(600, 400)); QTest::mouseRelease(&m_view->view, Qt::BackButton, {}, QPoint(600, 400)); }
    // Whether the view a tab loaded is told its page is the one in view.
    static bool tabShows(const QQuickItem *view)
    {
        const ShellPageScope *scope = ShellPageScope::of(view);
        return scope && scope->pageVisible();
    }
    QQuickItem *tabItem(const char *tab) const
    {
        QQuickItem *loader = find(tab);
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }

    // A core whose service is out of reach: the sidebar follows its session
    // (nobody signed in) and every load fails at once.
    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<TestView> m_view;
    QStringList m_log;
    QStringList m_opened;
};

void ShellViewTest::initTestCase()
{
    QGuiApplication::setApplicationVersion("1.4.2");
    m_rig = std::make_unique<AppRig>(testservice::BaseMode::Refuse);
    ShellProvider::instance().resetToInitialState();
    m_view = std::make_unique<TestView>(kShellScene, QSize(1280, 800));
    QVERIFY(m_view->ready());
    // As the application's window: the navigator takes the mouse's back button.
    FocusNavigator::instance().attach(&m_view->view);
    ExternalUrl::setOpener([this](const QUrl &url) { m_opened << url.toString(); });
}

void ShellViewTest::init()
{
    ShellProvider::instance().resetToInitialState();
    m_log.clear();
    m_opened.clear();
    // Every page but the root has faded out and gone.
    QTRY_VERIFY(!page(1) || !page(1)->isVisible());
    QTRY_COMPARE(page(0)->opacity(), 1.0); // the root has faded in
}

void ShellViewTest::cleanup()
{
    SessionManager::restoreDefaults();
}

void ShellViewTest::cleanupTestCase()
{
    FocusNavigator::instance().detach();
    m_view.reset();
    Lv::install(nullptr); // before the rig's stores go
    m_rig.reset();
}

void ShellViewTest::titleBarAndHeader()
{
    QQuickItem *bar = find("systemWindowHeader");
    QVERIFY(bar);
    QCOMPARE(bar->height(), 36.0);
    QCOMPARE(bar->y(), 0.0);
    QCOMPARE(find("versionText")->property("text").toString(), QString("Lumivor v1.4.2"));
    // Left to right although the screen is mirrored: the version at the left, close at the right.
    QVERIFY(find("versionText")->mapToScene({0, 0}).x() < 100);
    QVERIFY(find("closeButton")->mapToScene({0, 0}).x() > 1200);

    QQuickItem *header = find("appHeaderDock");
    QCOMPARE(header->height(), 70.0);
    QQuickItem *back = find("headerBack");
    QVERIFY(!back->isEnabled()); // the tab root in the main mode
    // The sidebar stands at the right edge.
    QQuickItem *sidebar = find("sidebar");
    QCOMPARE(qRound(sidebar->mapToScene({0, 0}).x() + sidebar->width()), 1280);
}

void ShellViewTest::tabsStayBuiltAndKnowWhetherTheyShow()
{
    ShellProvider &shell = ShellProvider::instance();
    QPointer<QQuickItem> archive = tabItem("mainTab1");
    QVERIFY(archive);
    QVERIFY(tabShows(tabItem("mainTab0")));
    QVERIFY(!tabShows(archive));

    click(find("navEntry1"));
    QCOMPARE(shell.mainTabIndex(), 1);
    QVERIFY(tabShows(archive));
    QVERIFY(archive->isVisible());
    QVERIFY(!tabShows(tabItem("mainTab0")));

    shell.openContent(5); // covered: not the tab in view, still built
    QVERIFY(!tabShows(archive));
    click(find("navEntry2"));
    click(find("navEntry1"));
    QCOMPARE(tabItem("mainTab1"), archive.data()); // the same page, state kept
}

void ShellViewTest::accountTabsBuiltOnFirstVisit()
{
    ShellProvider &shell = ShellProvider::instance();
    // The shell of this test is long-lived: if an earlier test opened the account
    // area its tabs exist; a fresh shell shows the rule.
    TestView fresh(kShellScene, QSize(1280, 800));
    QVERIFY(fresh.ready());
    QVERIFY(!fresh.find("profileTab0"));

    shell.switchToProfileMenu();
    QTRY_VERIFY(fresh.find("profileTab0"));
    QPointer<QQuickItem> dashboard = fresh.find("profileTab0")->property("item").value<QQuickItem *>();
    QVERIFY(tabShows(dashboard));
    shell.goBack(); // back to the main tabs
    QCOMPARE(shell.sidebarModeText(), QString("main"));
    QVERIFY(fresh.find("profileTab0"));
    QVERIFY(!tabShows(dashboard));
    shell.switchToProfileMenu();
    QCOMPARE(fresh.find("profileTab0")->property("item").value<QQuickItem *>(), dashboard.data());
}

void ShellViewTest::pushedPagesAndTheMouseBackButton()
{
    ShellProvider &shell = ShellProvider::instance();
    // On the home tab the back button changes nothing.
    backButton();
    QCOMPARE(shell.history().size(), 1);
    QCOMPARE(shell.mainTabIndex(), 0);

    // On another main tab it selects home.
    shell.setTabIndex(2);
    backButton();
    QCOMPARE(shell.mainTabIndex(), 0);

    // On a pushed page it closes the page with a fade.
    shell.openContent(42);
    QQuickItem *title = page(shell.topPage().id);
    QVERIFY(title);
    QQuickItem *screen = findUnder(title, "contentDetailScreen");
    QVERIFY(screen);
    QCOMPARE(screen->property("contentId").toLongLong(), 42);
    QCOMPARE(screen->property("contentType").toString(), QString("movies")); // the entry had none
    QTRY_COMPARE(title->opacity(), 1.0);
    QVERIFY(page(0)); // the tab root stays built below
    QVERIFY(find("headerBack")->isEnabled());

    const QString name = title->objectName();
    backButton();
    QCOMPARE(shell.history().size(), 1);
    QVERIFY(find(qPrintable(name))); // still there while it fades
    QTRY_VERIFY(!find(qPrintable(name)));
    QVERIFY(!find("headerBack")->isEnabled());
}

void ShellViewTest::headerButtonsAndTitles()
{
    ShellProvider &shell = ShellProvider::instance();
    click(find("headerNotifications"));
    QCOMPARE(shell.currentRouteName(), QString("notifications"));
    QTRY_VERIFY(find("headerSearch")->isVisible());
    click(find("headerSearch"));
    QCOMPARE(shell.currentRouteName(), QString("search"));
    QVERIFY(!find("unreadDot")->isVisible()); // nothing unread without the notification holder

    // A page that publishes a title shows it; closing it removes it.
    shell.openSubscription();
    QQuickItem *title = find("headerTitle");
    QTRY_COMPARE(title->property("text").toString(), QString("خرید اشتراک"));
    QTRY_COMPARE(shell.pageTitle().value_or(""), QString("خرید اشتراک"));
    const qint64 subscription = shell.topPage().id;
    click(find("headerBack"));
    QCOMPARE(shell.currentRouteName(), QString("search"));
    QCOMPARE(title->property("text").toString(), QString());
    QTRY_VERIFY(!page(subscription));
    shell.setPageTitle(subscription, std::nullopt);
    QVERIFY(!shell.pageTitle());

    // The account root shows back, which leaves the account area.
    shell.switchToProfileMenu();
    QVERIFY(find("headerBack")->isEnabled());
    QTRY_COMPARE(find("headerBack")->opacity(), 1.0);
    click(find("headerBack"));
    QCOMPARE(shell.sidebarModeText(), QString("main"));
}

void ShellViewTest::sidebarWidthAndEntries()
{
    ShellProvider &shell = ShellProvider::instance();
    QQuickItem *sidebar = find("sidebar");
    QCOMPARE(sidebar->width(), 70.0);
    QVERIFY(findUnder(find("navEntry0"), "homeHexagon")->isVisible());
    QVERIFY(!findUnder(find("navEntry1"), "homeHexagon")->isVisible());
    QCOMPARE(findUnder(find("navEntry3"), "entryTitle")->property("text").toString(), QString("لیست تماشا"));

    // The logo is clicked where the collapsed sidebar shows it: at its start (right) edge.
    QQuickItem *logo = find("sidebarLogo");
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {},
                      logo->mapToScene(QPointF(logo->width() - 35, logo->height() / 2)).toPoint());
    QVERIFY(shell.isSidebarExpanded());
    QTRY_COMPARE(sidebar->width(), 240.0);
    // Rows keep the full width while the sidebar is narrow: titles are clipped, not wrapped.
    QCOMPARE(find("navEntry1")->width(), find("navEntry2")->width());

    // After a title page from home the home entry stays chosen; choosing it closes the page.
    shell.openContent(9);
    QVERIFY(find("navEntry0")->property("selected").toBool());
    click(find("navEntry0"));
    QCOMPARE(shell.history().size(), 1);

    shell.toggleSidebar();
    QTRY_COMPARE(sidebar->width(), 70.0);
}

void ShellViewTest::seasonsSidebar()
{
    ShellProvider &shell = ShellProvider::instance();
    shell.openContent(9, "series");
    shell.openSeriesEpisodes(9, "سریال", "p.jpg",
                             {QVariantMap{{"season_title", "فصل اول"}, {"number", 1}},
                              QVariantMap{{"season_title", "فصل دوم"}, {"number", 2}}});
    QTRY_VERIFY(find("backToContent")->isVisible());
    QVERIFY(!find("sidebarBottom")->isVisible());
    QCOMPARE(findUnder(find("navEntry1"), "entryTitle")->property("text").toString(), QString("فصل دوم"));
    QVERIFY(findUnder(find("navEntry1"), "leadingCircle")->isVisible());
    QVERIFY(!find("navEntry2"));

    // Choosing a season hands the same episodes page that season.
    QQuickItem *episodes = page(shell.topPage().id);
    QTRY_VERIFY(findUnder(episodes, "seriesEpisodesScreen"));
    QQuickItem *screen = findUnder(episodes, "seriesEpisodesScreen");
    QCOMPARE(screen->property("season").toMap().value("number").toInt(), 1);
    click(find("navEntry1"));
    QCOMPARE(shell.seasonsTabIndex(), 1);
    QCOMPARE(findUnder(episodes, "seriesEpisodesScreen"), screen); // kept, with its state
    const QVariantMap season = screen->property("season").toMap();
    QCOMPARE(season.value("season_index").toInt(), 1);
    QCOMPARE(season.value("number").toInt(), 2);
    QCOMPARE(findUnder(screen, "episodesSeasonTitle")->property("text").toString(), QString("فصل دوم"));

    // Past the double-click interval: two quick clicks would be one double click.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    click(find("backToContent"));
    QCOMPARE(shell.currentRouteName(), QString("contentDetail"));
    QTRY_VERIFY(find("sidebarBottom")->isVisible());
}

void ShellViewTest::logoutByKeyboard()
{
    SessionManager::setImageCacheClear([] { return std::optional<QString>(); });
    SessionManager::setAuthReader([this]() -> SessionManager::SignOut {
        m_log << "read";
        return [this]() -> QCoro::Task<> {
            m_log << "signOut";
            return []() -> QCoro::Task<> { co_return; }();
        };
    });
    ShellProvider::instance().openContent(3);
    // The page's load fails (the service is out of reach) and gives its retry the focus.
    QTRY_VERIFY(m_view->view.activeFocusItem() && m_view->view.activeFocusItem()->objectName() == "retryButton");

    QQuickItem *profile = find("profilePill");
    QQuickItem *logout = find("logoutPill");
    QCOMPARE(profile->property("text").toString(), QString("کاربر")); // no user known
    QCOMPARE(logout->opacity(), 0.0);
    QVERIFY(!logout->isEnabled()); // hidden behind the profile pill
    profile->forceActiveFocus();
    QTRY_COMPARE(logout->opacity(), 1.0); // focus reveals it as hover does
    QTest::keyClick(&m_view->view, Qt::Key_Tab);
    QVERIFY(logout->hasActiveFocus());
    QTest::keyClick(&m_view->view, Qt::Key_Return);
    QTRY_COMPARE(m_log, (QStringList{"read", "signOut"}));
    QCOMPARE(ShellProvider::instance().history().size(), 1); // the per-user reset ran

    // The profile pill itself opens the account area.
    profile->forceActiveFocus();
    QTest::keyClick(&m_view->view, Qt::Key_Return);
    QCOMPARE(ShellProvider::instance().sidebarModeText(), QString("profile"));
}

void ShellViewTest::socialLinks()
{
    ShellProvider &shell = ShellProvider::instance();
    QQuickItem *row = find("socialLinks");
    GlobalDataService::instance().setSocials(std::nullopt, std::nullopt);
    QVERIFY(!row->isVisible());

    GlobalDataService::instance().setSocials(std::nullopt, QString("https://instagram.com/lumivor"));
    QVERIFY(row->isVisible());
    QVERIFY(!find("telegramButton")->isVisible());
    QCOMPARE(row->height(), 0.0); // collapsed: no links

    shell.toggleSidebar();
    QTRY_COMPARE(row->height(), 48.0);
    QQuickItem *instagram = find("instagramButton");
    // Alone, it sits in the middle of the row: no gap for the missing button.
    QCOMPARE(qRound(instagram->mapToItem(row, QPointF(instagram->width() / 2, 0)).x()), qRound(row->width() / 2));
    click(instagram);
    QCOMPARE(m_opened, (QStringList{"https://instagram.com/lumivor"}));

    GlobalDataService::instance().setSocials(QString("https://t.me/lumivor"), QString("https://instagram.com/lumivor"));
    QVERIFY(find("telegramButton")->isVisible());
    shell.toggleSidebar();
    QTRY_COMPARE(row->height(), 0.0);
}

void ShellViewTest::hexagonOutline()
{
    const QPainterPath path = PointyRoundedHexagonPainter::outline({32, 36}, 4);
    QVERIFY(path.contains(QPointF(16, 18)));
    QVERIFY(!path.contains(QPointF(1, 1)));  // the box corners stay empty
    QVERIFY(!path.contains(QPointF(16, 0.5))); // the tip is rounded off
    QCOMPARE(path.boundingRect().left(), 0.0);
    QVERIFY(path.boundingRect().top() > 0);
    // Tiny boxes round by half an edge at most.
    QVERIFY(PointyRoundedHexagonPainter::outline({4, 4}, 4).boundingRect().width() <= 4);
}

// Right to left: the sidebar at the right, the header above the page, the
// title bar above both.
void ShellViewTest::arrowsCrossTheRegions()
{
    FocusNavigator::instance().attach(&m_view->view);
    const auto focused = [&] { return m_view->view.activeFocusItem(); };
    const auto press = [&](Qt::Key key) {
        QTest::keyClick(&m_view->view, key);
        QTest::qWait(20);
    };
    find("navEntry0")->forceActiveFocus();
    QTRY_VERIFY(find("navEntry0")->hasActiveFocus());

    // Inside the sidebar the arrows move along it; Enter chooses the entry
    // and the chosen tab's page takes the focus.
    press(Qt::Key_Down);
    QTRY_VERIFY(find("navEntry1")->hasActiveFocus());
    press(Qt::Key_Return);
    QTRY_COMPARE(ShellProvider::instance().mainTabIndex(), 1);
    QTRY_VERIFY(under(find("mainTab1"), focused()));
    const auto inPageArea = [&] { return under(find("mainTab1"), focused()); };

    // The page's edge toward the sidebar enters its chosen entry, however the
    // entries were left; the way back finds the page's last control again.
    QQuickItem *inPage = focused();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 8 && inPageArea(); ++i) {
            inPage = focused();
            press(Qt::Key_Right);
        }
        QCOMPARE(focused(), find("navEntry1"));
        if (round == 0)
            press(Qt::Key_Up); // left at the first entry this time
        press(Qt::Key_Left);
        QCOMPARE(focused(), inPage);
    }
    // The far edge holds the focus: nothing lies beyond it.
    for (int i = 0; i < 8; ++i)
        press(Qt::Key_Left);
    QVERIFY(inPageArea());
    inPage = focused();

    // The page's top enters the header; Down comes back to the same control.
    for (int i = 0; i < 8 && inPageArea(); ++i) {
        inPage = focused();
        press(Qt::Key_Up);
    }
    QVERIFY2(under(find("appHeaderDock"), focused()), qPrintable(focusgraph::describe(focused())));
    press(Qt::Key_Down);
    QCOMPARE(focused(), inPage);

    // From the header: the title bar above it, the sidebar beside it.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    QVERIFY2(under(find("systemWindowHeader"), focused()), qPrintable(focusgraph::describe(focused())));
    press(Qt::Key_Down);
    QVERIFY2(under(find("appHeaderDock"), focused()), qPrintable(focusgraph::describe(focused())));
    for (int i = 0; i < 6 && !under(find("sidebar"), focused()); ++i)
        press(Qt::Key_Right);
    QCOMPARE(focused(), find("navEntry1"));

    // Beside its logo the sidebar leads to the header, beside its entries to the page.
    press(Qt::Key_Up);
    press(Qt::Key_Up);
    QCOMPARE(focused(), find("logoToggle"));
    press(Qt::Key_Left);
    QVERIFY2(under(find("appHeaderDock"), focused()), qPrintable(focusgraph::describe(focused())));
    press(Qt::Key_Right);
    QCOMPARE(focused(), find("navEntry1"));
    press(Qt::Key_Down);
    QCOMPARE(focused(), find("navEntry2"));
    press(Qt::Key_Left);
    QCOMPARE(focused(), inPage);
    FocusNavigator::instance().detach();
}

void ShellViewTest::backWhereItChangesNothingReachesTheSidebar()
{
    FocusNavigator::instance().attach(&m_view->view);
    ShellProvider &shell = ShellProvider::instance();
    const auto focusedName = [&] { return m_view->view.activeFocusItem()->objectName(); };
    // The game pad's B on a pushed page goes back to the tab root, whose page takes the focus.
    shell.openNotifications();
    const qint64 pushed = shell.topPageId();
    QTRY_VERIFY(page(pushed) && page(pushed)->opacity() == 1.0);
    QTRY_VERIFY(under(page(pushed), m_view->view.activeFocusItem()));
    QTest::keyClick(&m_view->view, Qt::Key_Escape);
    QTRY_COMPARE(shell.history().size(), 1);
    QTRY_VERIFY(under(page(0), m_view->view.activeFocusItem()));
    // On a later tab it goes to the home tab; there, where back changes nothing, to the chosen entry.
    shell.setTabIndex(2);
    QTRY_COMPARE(shell.mainTabIndex(), 2);
    QTest::keyClick(&m_view->view, Qt::Key_Escape);
    QTRY_COMPARE(shell.mainTabIndex(), 0);
    QTest::keyClick(&m_view->view, Qt::Key_Back);
    QTRY_COMPARE(focusedName(), QStringLiteral("navEntry0"));
    QCOMPARE(shell.history().size(), 1);
    // So does the game pad's B from the home page.
    QVERIFY(FocusNavigator::instance().focusFirstIn(page(0)));
    QVERIFY(under(page(0), m_view->view.activeFocusItem()));
    QTest::keyClick(&m_view->view, Qt::Key_Escape);
    QTRY_COMPARE(focusedName(), QStringLiteral("navEntry0"));
    // Choosing an entry gives its page the focus.
    QTest::keyClick(&m_view->view, Qt::Key_Down);
    QTRY_COMPARE(focusedName(), QStringLiteral("navEntry1"));
    QTest::keyClick(&m_view->view, Qt::Key_Select);
    QTRY_VERIFY(under(find("mainTab1"), m_view->view.activeFocusItem()));
}

void ShellViewTest::everyControlReachableByKeys_data()
{
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<QString>("mode");
    QTest::newRow("sidebar collapsed") << false << "main";
    QTest::newRow("sidebar expanded") << true << "main";
    QTest::newRow("account area") << true << "account";
    QTest::newRow("account area, collapsed") << false << "account";
    QTest::newRow("episodes page, three seasons") << true << "seasons";
}

// The whole shell from its page's first focus, by the arrows alone: the
// title bar, the header, every sidebar entry of the mode and the page.
void ShellViewTest::everyControlReachableByKeys()
{
    QFETCH(bool, expanded);
    QFETCH(QString, mode);
    ShellProvider &shell = ShellProvider::instance();
    if (shell.isSidebarExpanded() != expanded)
        shell.toggleSidebar();
    GlobalDataService::instance().setSocials(QString("https://t.me/lumivor"), QString("https://instagram.com/lumivor"));
    if (mode == "account")
        shell.switchToProfileMenu();
    if (mode == "seasons") {
        QVariantList seasons;
        for (int n = 1; n <= 3; ++n)
            seasons << QVariantMap{{"season_title", QStringLiteral("فصل %1").arg(n)}, {"number", n}};
        shell.openSeriesEpisodes(9, "سریال", "p.jpg", seasons);
    }
    QTest::qWait(400);
    FocusNavigator::instance().attach(&m_view->view);
    QVERIFY(FocusNavigator::instance().focusFirstIn(page(shell.topPageId())));
    const FocusGraph graph = exploreFocus(m_view->view, QStringLiteral("shell, ") + QTest::currentDataTag());
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
    const int entries = mode == "account" ? 5 : mode == "seasons" ? 3 : 4;
    for (int i = 0; i < entries; ++i)
        QVERIFY2(find(qPrintable(QStringLiteral("navEntry%1").arg(i)))->activeFocusOnTab(), qPrintable(graph.report()));
    QVERIFY(graph.reached > entries);
    if (shell.isSidebarExpanded())
        shell.toggleSidebar();
}

// Opened by keys from the sidebar, the settings dialog closes on Back and
// nothing else does: the page under it stays, the focus returns to the button.
void ShellViewTest::backClosesTheSettingsDialog()
{
    // Keys come to the active window; an earlier case's window may have taken that.
    m_view->view.requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(&m_view->view));
    FocusNavigator::instance().attach(&m_view->view);
    ShellProvider &shell = ShellProvider::instance();
    shell.setTabIndex(2);
    QTRY_VERIFY(under(find("mainTab2"), m_view->view.activeFocusItem()));
    QQuickItem *button = find("settingsButton");
    QVERIFY(button);
    button->forceActiveFocus();
    QTest::keyClick(&m_view->view, Qt::Key_Return);
    auto *dialog = m_view->root()->findChild<QObject *>("settingsDialog");
    QVERIFY(dialog);
    QTRY_VERIFY(dialog->property("opened").toBool());
    QTRY_VERIFY(m_view->view.activeFocusItem() && m_view->view.activeFocusItem() != button);
    for (Qt::Key key : {Qt::Key_Back, Qt::Key_Escape}) {
        QTest::keyClick(&m_view->view, key);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(shell.mainTabIndex(), 2);
        QTRY_COMPARE(m_view->view.activeFocusItem(), button);
        QTest::keyClick(&m_view->view, Qt::Key_Return);
        QTRY_VERIFY(dialog->property("opened").toBool());
    }
    QTest::keyClick(&m_view->view, Qt::Key_Back);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QTRY_COMPARE(m_view->view.activeFocusItem(), button);
    // Back at once after OK, while the dialog is still coming in: Qt leaves
    // the focus on the window's root.
    QTest::keyClick(&m_view->view, Qt::Key_Return);
    QTest::keyClick(&m_view->view, Qt::Key_Back);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QTRY_COMPARE(m_view->view.activeFocusItem(), button);
    QTest::keyClick(&m_view->view, Qt::Key_Return);
    QTRY_VERIFY(dialog->property("opened").toBool());
    backButton();
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QCOMPARE(shell.mainTabIndex(), 2);
    FocusNavigator::instance().detach();
}

// The shell as drawn, under gui-grabs/ of the working folder.
void ShellViewTest::windowGrab()
{
    QVERIFY(QDir().mkpath("gui-grabs"));
    const QString file = QDir::current().filePath("gui-grabs/shell.png");
    ShellProvider &shell = ShellProvider::instance();
    GlobalDataService::instance().setSocials(QString("https://t.me/lumivor"), QString("https://instagram.com/lumivor"));
    m_view->root()->forceActiveFocus(); // no pill keeps the focus of an earlier test
    shell.toggleSidebar();
    shell.openSubscription();
    QTest::qWait(800);
    QImage image = m_view->view.grabWindow();
    QVERIFY(!image.isNull());
    QVERIFY(image.save(file));
    shell.resetToInitialState();
    shell.setTabIndex(0);
    shell.openSeriesEpisodes(9, "سریال", "p.jpg",
                             {QVariantMap{{"season_title", "فصل اول"}, {"number", 1}},
                              QVariantMap{{"season_title", "فصل دوم"}, {"number", 2}}});
    QTest::qWait(800);
    QVERIFY(m_view->view.grabWindow().save(QString(file).replace(".png", "-seasons.png")));
}

QTEST_MAIN(ShellViewTest)
#include "tst_app_shell_view.moc"
