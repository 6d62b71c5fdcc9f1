// The notifications page in the main shell against the test service: the
// header's dot follows the unread count and goes once the page has marked the
// first page seen; a row opened by keyboard runs its action; more by the
// button; mark all with its toast; every control reached by the arrows
// alone. The grab goes to gui-grabs/.
#include "main/static_qml_modules.h"
#include "auth/auth_session.h"
#include "core/input/focus_navigator.h"
#include "features/auth/auth_provider.h"
#include "features/notifications/notification_provider.h"
#include "features/shell/shell_provider.h"
#include "features/watchlist/watchlist_provider.h"
#include "repositories/content_repository.h"
#include "services/session_manager.h"
#include "utils/app_fonts.h"
#include "utils/external_url.h"
#include "utils/toast_utils.h"

#include "catalogue_sample.h"
#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/shell_scene.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QDir>
#include <QJsonDocument>

using namespace lv;
using namespace lv::test;
using namespace lv::testservice;

class NotificationsScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void headerDotAndTheSeenStep();
    void openedRowRunsItsAction_data();
    void openedRowRunsItsAction();
    void moreByTheButtonAndMarkAll();
    void perUserResetEmptiesTheLists();
    void everyControlReachableByKeys_data();
    void everyControlReachableByKeys();

private:
    // A user of their own for each case: every user starts with 6 unseen (25 to 30).
    void signIn(qint64 user);
    void show();
    QQuickItem *find(const char *name) const { return m_view->find(name); }
    void openPage();

    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<TestView> m_view;
    QStringList m_opened;
    qint64 m_nextUser = 40;
};

void NotificationsScreenTest::initTestCase()
{
    registerAppFonts();
    QVERIFY(QDir().mkpath("gui-grabs"));
    m_rig = std::make_unique<AppRig>();
    ExternalUrl::setOpener([this](const QUrl &url) { m_opened << url.toString(); });
}

void NotificationsScreenTest::init()
{
    ShellProvider::instance().resetToInitialState();
    NotificationProvider::instance().clearData();
    ToastUtils::instance().reset();
    m_opened.clear();
    signIn(m_nextUser++);
    m_rig->service.clearLog();
}

void NotificationsScreenTest::cleanup()
{
    FocusNavigator::instance().detach();
    m_view.reset();
}

void NotificationsScreenTest::signIn(qint64 user)
{
    if (Lv::services().session().state().isSignedIn())
        await(Lv::services().session().end());
    QVERIFY(signInAs(m_rig->service, user));
}

void NotificationsScreenTest::show()
{
    m_view = std::make_unique<TestView>(shellScene(true), QSize(1280, 860));
    QVERIFY(m_view->ready());
    FocusNavigator::instance().attach(&m_view->view);
}

void NotificationsScreenTest::openPage()
{
    QTRY_VERIFY(find("headerNotifications"));
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, centreOf(find("headerNotifications")));
    QCOMPARE(ShellProvider::instance().currentRouteName(), QString("notifications"));
    QTRY_VERIFY(find("notificationRow30"));
    QTRY_VERIFY(!NotificationProvider::instance().isLoading());
}

void NotificationsScreenTest::headerDotAndTheSeenStep()
{
    show();
    // After the shell's first frame: the service's count lights the dot.
    QTRY_COMPARE(NotificationProvider::instance().unreadCount(), 6);
    QTRY_VERIFY(find("unreadDot")->isVisible());

    openPage();
    int seen = 0;
    for (const auto &r : m_rig->service.requests()) {
        if (r.method == "POST" && r.path.endsWith("/notifications/seen")) {
            ++seen;
            QCOMPARE(QJsonDocument::fromJson(r.body).object(), (QJsonObject{{"up_to_id", 30}}));
        }
    }
    QCOMPARE(seen, 1);
    QTRY_VERIFY(!find("unreadDot")->isVisible());
    QCOMPARE(NotificationProvider::instance().items().size(), 10);
    // Unread rows stand out until read: 25 and above were new.
    QVERIFY(find("notificationRow25")->property("unread").toBool());
    QVERIFY(!find("notificationRow24")->property("unread").toBool());
    QVERIFY(find("notificationMarkAll")->isVisible());
    QVERIFY(find("notificationMore")->isVisible());
    QTest::qWait(300); // the page's fade-in
    QVERIFY(m_view->view.grabWindow().save("gui-grabs/notifications.png"));
}

void NotificationsScreenTest::openedRowRunsItsAction_data()
{
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("opened"); // the browser's URL, or the route the shell shows
    QTest::newRow("unread, web address: opened at once") << qint64(29) << "https://lv.test/news";
    QTest::newRow("unread, title: its page") << qint64(26) << "contentDetail";
    QTest::newRow("unread, no action: only read") << qint64(25) << "notifications";
}

void NotificationsScreenTest::openedRowRunsItsAction()
{
    QFETCH(qint64, id);
    QFETCH(QString, opened);
    show();
    openPage();
    QQuickItem *row = find(qPrintable("notificationRow" + QString::number(id)));
    QVERIFY(row);
    QVERIFY(row->property("unread").toBool());
    row->forceActiveFocus();
    QTest::keyClick(&m_view->view, Qt::Key_Return);
    if (opened.startsWith("https:")) {
        QCOMPARE(m_opened, QStringList{opened});
        QCOMPARE(ShellProvider::instance().currentRouteName(), QString("notifications"));
    } else {
        QVERIFY(m_opened.isEmpty());
        QCOMPARE(ShellProvider::instance().currentRouteName(), opened);
    }
    if (opened == "contentDetail")
        QCOMPARE(ShellProvider::instance().topPage().contentId, std::optional<qint64>(catalogue::firstTitleId + id));
    // Read on this device only.
    const auto &items = NotificationProvider::instance().items();
    const auto it = std::find_if(items.begin(), items.end(), [&](const NotificationModel &m) { return m.id == id; });
    QVERIFY(it != items.end());
    QCOMPARE(it->status, QString("read"));
    // Once read, a row without an action takes no click and no focus: the
    // focus goes on to another control of the page.
    QCOMPARE(row->property("clickable").toBool(), opened != "notifications");
    if (opened == "notifications") {
        QTRY_VERIFY(m_view->view.activeFocusItem() && m_view->view.activeFocusItem() != row);
        QQuickItem *held = m_view->view.activeFocusItem();
        QVERIFY2(held->activeFocusOnTab() && held->isVisible() && held->isEnabled(), qPrintable(held->objectName()));
    }
}

void NotificationsScreenTest::moreByTheButtonAndMarkAll()
{
    show();
    openPage();
    QQuickItem *more = find("notificationMore");
    more->forceActiveFocus();
    QTest::keyClick(&m_view->view, Qt::Key_Return);
    QTRY_COMPARE(NotificationProvider::instance().items().size(), 20);
    QTRY_VERIFY(more->isEnabled());
    QTest::keyClick(&m_view->view, Qt::Key_Return);
    QTRY_COMPARE(NotificationProvider::instance().items().size(), 30);
    QTRY_VERIFY(!find("notificationMore")->isVisible()); // the last page

    QQuickItem *markAll = find("notificationMarkAll");
    QVERIFY(markAll->isVisible());
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, centreOf(markAll));
    QTRY_VERIFY(!markAll->isVisible());
    QVERIFY(!NotificationProvider::instance().hasUnreadItems());
    QTRY_VERIFY(ToastUtils::instance().isVisible());
    QCOMPARE(ToastUtils::instance().message(), QString("همه اعلان\u200Cها خوانده شدند"));
    QVERIFY(!find("notificationRow30")->property("unread").toBool());
}

// Sign-out and session expiry: the notifications and the watchlist of the
// user before are gone from the shell's holders.
void NotificationsScreenTest::perUserResetEmptiesTheLists()
{
    QVERIFY(await(Lv::read(contentRepositoryProvider)->addToWatchlist(catalogue::firstTitleId)).isSuccess());
    delete GlobalProviders::existing<WatchlistProvider>(); // made again, for this user, by the new shell
    show();
    QTRY_COMPARE(NotificationProvider::instance().unreadCount(), 6);
    QTRY_COMPARE(WatchlistProvider::instance().items().size(), 1); // the main tabs are built with the shell
    openPage();
    SessionManager::clearUserState();
    QVERIFY(NotificationProvider::instance().items().isEmpty());
    QCOMPARE(NotificationProvider::instance().unreadCount(), 0);
    QVERIFY(WatchlistProvider::instance().items().isEmpty());
    QVERIFY(!find("unreadDot")->isVisible());
}

// The page as the shell shows it: from the page's first focus the arrows
// reach every control of the page, none a trap.
void NotificationsScreenTest::everyControlReachableByKeys_data()
{
    QTest::addColumn<bool>("everyPage");
    QTest::newRow("first page, some unread") << false;
    QTest::newRow("every page, all read") << true;
}

void NotificationsScreenTest::everyControlReachableByKeys()
{
    QFETCH(bool, everyPage);
    show();
    openPage();
    NotificationProvider &provider = NotificationProvider::instance();
    if (everyPage) {
        while (provider.hasMore()) {
            const auto loaded = provider.items().size();
            provider.requestNotifications(false);
            QTRY_VERIFY(!provider.isLoadingMore() && provider.items().size() > loaded);
        }
        QMetaObject::invokeMethod(find("notificationMarkAll"), "clicked");
        QTRY_VERIFY(!find("notificationMarkAll")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!ToastUtils::instance().isVisible(), 10000);
    }
    QQuickItem *page = find("notificationScreen");
    // Every row built and kept: the graph tells rows apart by identity, and
    // the list remaking what it scrolled away makes new ones.
    find("notificationList")->setProperty("cacheBuffer", 100000);
    QTRY_VERIFY(page->property("initialFocus").value<QQuickItem *>());
    QTest::qWait(300); // the page's fade-in
    QVERIFY(FocusNavigator::instance().focusFirstIn(page));
    const FocusGraph graph = exploreFocus(m_view->view, QStringLiteral("notifications, ") + QTest::currentDataTag());
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
}

QTEST_MAIN(NotificationsScreenTest)
#include "tst_notifications_screen.moc"
