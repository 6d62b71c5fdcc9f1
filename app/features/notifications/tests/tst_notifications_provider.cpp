// The notifications' state: unread counts of a user and of a guest, the paged
// list with its seen step, read marks and clicks, and clearData dropping late
// answers.
#include "features/notifications/notification_provider.h"
#include "utils/external_url.h"
#include "utils/toast_utils.h"

#include "../../home/tests/scripted_answers.h"
#include "support/memory_store.h"

#include <QAbstractItemModelTester>
#include <QQuickItem>
#include <QTest>

using namespace lv;
using namespace lv::test;

namespace {

AppNotification notification(qint64 id, bool isNew, ActionType action = ActionType::none)
{
    AppNotification n;
    n.id = id;
    n.title = QStringLiteral("N%1").arg(id);
    n.body = QStringLiteral("B%1").arg(id);
    n.severity = NotificationSeverity::warning;
    n.isNew = isNew;
    n.action.type = action;
    if (action == ActionType::url)
        n.action.url = QStringLiteral("https://lv.test/news/%1").arg(id);
    return n;
}

ApiResult<Paged<AppNotification>> page(const QList<AppNotification> &items, bool hasMore)
{
    return ApiSuccess<Paged<AppNotification>>{{items, hasMore}, {}};
}

ApiResult<Paged<AppNotification>> unreadPage(const QList<qint64> &ids, bool hasMore)
{
    QList<AppNotification> items;
    for (qint64 id : ids)
        items.append(notification(id, true));
    return page(items, hasMore);
}

ApiResult<UnreadCount> count(qint64 n, std::optional<qint64> latest)
{
    return ApiSuccess<UnreadCount>{{n, latest}, {}};
}

QList<qint64> idsOf(const QList<NotificationModel> &items)
{
    QList<qint64> out;
    for (const NotificationModel &item : items)
        out.append(item.id);
    return out;
}

struct Rig
{
    ScriptedAnswers<Paged<AppNotification>> pages;
    ScriptedAnswers<UnreadCount> counts;
    ScriptedAnswers<qint64, qint64> seen;
    MemoryStore preferences;
    bool signedIn = true;
    NotificationProvider provider{nullptr,
                                  {[this](int p) { return pages.next(p); }, [this] { return counts.next(0); },
                                   [this](qint64 id) { return seen.next(id); }, [this] { return signedIn; },
                                   [this]() -> KeyValueStore & { return preferences; }}};
    QAbstractItemModelTester rows{provider.itemsModel(), QAbstractItemModelTester::FailureReportingMode::QtTest};

    // Opens the list with the first page answered and its seen step done.
    void listed(const QList<AppNotification> &items, bool hasMore = false)
    {
        provider.requestNotifications(true);
        pages.answer(pages.count() - 1, page(items, hasMore));
        if (signedIn && !items.isEmpty())
            seen.answer(seen.count() - 1, ApiSuccess<qint64>{0, {}});
    }
};

} // namespace

class NotificationsProviderTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void models();
    void unreadCount_data();
    void unreadCount();
    void firstPageIsMarkedSeen_data();
    void firstPageIsMarkedSeen();
    void paging();
    void readMarksAndClicks();
    void markAllAsRead();
    void lateAnswersAfterClearDataOrRefresh_data();
    void lateAnswersAfterClearDataOrRefresh();

private:
    std::unique_ptr<QQuickItem> m_toastHost;
    QStringList m_opened;
};

void NotificationsProviderTest::initTestCase()
{
    m_toastHost = std::make_unique<QQuickItem>();
    ToastUtils::instance().registerHost(m_toastHost.get());
    ExternalUrl::setOpener([this](const QUrl &url) { m_opened << url.toString(); });
}

void NotificationsProviderTest::models()
{
    AppNotification n = notification(7, true, ActionType::url);
    n.createdJalali = QStringLiteral("۱۴۰۳/۰۳/۰۱");
    const NotificationModel m = NotificationModel::fromV3(n);
    QCOMPARE(m.id, 7);
    QCOMPARE(m.severity, QString("warning"));
    QCOMPARE(m.status, QString("unread"));
    QCOMPARE(m.date, QString("۱۴۰۳/۰۳/۰۱"));
    QCOMPARE(m.action, n.action);
    const NotificationModel read = m.copyWith();
    QCOMPARE(read.status, QString("read"));
    NotificationModel back = read;
    back.status = m.status;
    QCOMPARE(back, m); // nothing else changed
    QCOMPARE(NotificationModel::fromV3(notification(8, false)).status, QString("read"));
    QCOMPARE(NotificationModel::fromV3(notification(8, false)).date, QString());
}

void NotificationsProviderTest::unreadCount_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("stored"); // "-": nothing stored
    QTest::addColumn<qint64>("count");
    QTest::addColumn<qint64>("latest"); // -1: none
    QTest::addColumn<int>("expected");
    QTest::newRow("signed in: the service's count") << true << "40" << qint64(5) << qint64(16) << 5;
    QTest::newRow("guest, newer than seen") << false << "15" << qint64(0) << qint64(16) << 1;
    QTest::newRow("guest, all seen") << false << "15" << qint64(9) << qint64(15) << 0;
    QTest::newRow("guest, no latest id") << false << "15" << qint64(9) << qint64(-1) << 0;
    QTest::newRow("guest, nothing stored") << false << "-" << qint64(0) << qint64(1) << 1;
    QTest::newRow("guest, stored text not a number") << false << "abc" << qint64(0) << qint64(1) << 1;
    QTest::newRow("guest, stored real") << false << "20.5" << qint64(0) << qint64(16) << 1;
}

void NotificationsProviderTest::unreadCount()
{
    QFETCH(bool, signedIn);
    QFETCH(QString, stored);
    QFETCH(qint64, count);
    QFETCH(qint64, latest);
    QFETCH(int, expected);
    Rig rig;
    rig.signedIn = signedIn;
    if (stored != "-")
        rig.preferences.values.insert("notifications.seen_id", stored);
    rig.provider.fetchUnreadCount();
    rig.counts.answer(0, ::count(count, latest < 0 ? std::nullopt : std::optional(latest)));
    QTRY_COMPARE(rig.provider.unreadCount(), expected);
    // A failed request keeps the count and notifies nothing.
    int notified = 0;
    connect(&rig.provider, &NotificationProvider::changed, this, [&] { ++notified; });
    rig.provider.fetchUnreadCount();
    rig.counts.answer(1, unreachable());
    QTest::qWait(1);
    QCOMPARE(rig.provider.unreadCount(), expected);
    QCOMPARE(notified, 0);
}

// Page 1 of a signed-in user sends one seen request with its highest id; a
// guest's goes to the preferences; an empty page marks nothing.
void NotificationsProviderTest::firstPageIsMarkedSeen_data()
{
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QList<qint64>>("ids");
    QTest::newRow("signed in") << true << QList<qint64>{28, 30, 29};
    QTest::newRow("guest") << false << QList<qint64>{28, 30, 29};
    QTest::newRow("signed in, empty page") << true << QList<qint64>{};
}

void NotificationsProviderTest::firstPageIsMarkedSeen()
{
    QFETCH(bool, signedIn);
    QFETCH(QList<qint64>, ids);
    Rig rig;
    rig.signedIn = signedIn;
    rig.provider.fetchUnreadCount();
    rig.counts.answer(0, count(6, 30));
    QTRY_COMPARE(rig.provider.unreadCount(), signedIn ? 6 : 1);
    const int before = rig.provider.unreadCount();

    rig.provider.requestNotifications(true);
    QVERIFY(rig.provider.isLoading());
    QCOMPARE(rig.pages.arg(0), 1);
    rig.pages.answer(0, unreadPage(ids, false));
    if (ids.isEmpty()) {
        QCOMPARE(rig.seen.count(), 0);
        QCOMPARE(rig.provider.unreadCount(), before);
        QVERIFY(!rig.provider.isLoading());
        QVERIFY(rig.provider.errorText().isEmpty()); // really empty
        return;
    }
    if (signedIn) {
        QCOMPARE(rig.seen.count(), 1);
        QCOMPARE(rig.seen.arg(0), 30);
        // The list shows once the seen step is done.
        QVERIFY(rig.provider.items().isEmpty());
        QVERIFY(rig.provider.isLoading());
        rig.seen.answer(0, unreachable()); // its failure is ignored
    } else {
        QTRY_COMPARE(rig.preferences.values.value("notifications.seen_id"), QString("30"));
        QCOMPARE(rig.seen.count(), 0);
    }
    QTRY_COMPARE(idsOf(rig.provider.items()), ids);
    QCOMPARE(rig.provider.unreadCount(), 0);
    QVERIFY(!rig.provider.isLoading());
    QCOMPARE(rig.provider.page(), 1);
}

void NotificationsProviderTest::paging()
{
    Rig rig;
    rig.listed({notification(30, false), notification(29, false)}, true);
    QVERIFY(rig.provider.hasMore());
    rig.provider.requestNotifications(false);
    rig.provider.requestNotifications(false); // one at a time
    QCOMPARE(rig.pages.count(), 2);
    QCOMPARE(rig.pages.arg(1), 2);
    QVERIFY(rig.provider.isLoadingMore());
    // A failed later page keeps the list, the page and the button.
    rig.pages.answer(1, unreachable());
    QCOMPARE(idsOf(rig.provider.items()), (QList<qint64>{30, 29}));
    QCOMPARE(rig.provider.page(), 1);
    QVERIFY(rig.provider.hasMore());
    QVERIFY(!rig.provider.isLoadingMore());
    QVERIFY(rig.provider.errorText().isEmpty());
    rig.provider.requestNotifications(false); // the same page again
    QCOMPARE(rig.pages.arg(2), 2);
    rig.pages.answer(2, page({notification(28, true), notification(30, false)}, true));
    QCOMPARE(idsOf(rig.provider.items()), (QList<qint64>{30, 29, 28, 30})); // appended as they come
    QCOMPARE(rig.seen.count(), 1); // only page 1 is marked seen
    QCOMPARE(rig.provider.page(), 2);
    // Has-more on an empty page hides the button.
    rig.provider.requestNotifications(false);
    rig.pages.answer(3, page({}, true));
    QVERIFY(!rig.provider.hasMore());
    rig.provider.requestNotifications(false);
    QCOMPARE(rig.pages.count(), 4);

    // A failed first page: the error, not the empty text; the count stays.
    rig.provider.fetchUnreadCount();
    rig.counts.answer(0, count(3, 31));
    QTRY_COMPARE(rig.provider.unreadCount(), 3);
    rig.provider.requestNotifications(true);
    QVERIFY(rig.provider.items().isEmpty()); // emptied at once
    rig.pages.answer(4, unreachable());
    QVERIFY(!rig.provider.errorText().isEmpty());
    QCOMPARE(rig.provider.unreadCount(), 3);
}

void NotificationsProviderTest::readMarksAndClicks()
{
    Rig rig;
    m_opened.clear();
    AppNotification badLink = notification(26, false, ActionType::url);
    badLink.action.url = QStringLiteral("file:///etc/passwd");
    rig.listed({notification(30, true), notification(29, false), notification(28, true, ActionType::url),
                notification(27, false, ActionType::url), badLink});
    rig.provider.fetchUnreadCount();
    rig.counts.answer(0, count(2, 30));
    QTRY_COMPARE(rig.provider.unreadCount(), 2);

    rig.provider.markAsRead(30);
    QCOMPARE(rig.provider.items().at(0).status, QString("read"));
    QCOMPARE(rig.provider.unreadCount(), 2); // a read mark is not a seen mark
    QVERIFY(rig.provider.hasUnreadItems());

    rig.provider.open(1); // read, no action: nothing
    QCOMPARE(rig.provider.items().at(1).status, QString("read"));
    QVERIFY(m_opened.isEmpty());
    rig.provider.open(2); // unread with a link: read, then opened at once
    QCOMPARE(rig.provider.items().at(2).status, QString("read"));
    QCOMPARE(m_opened, QStringList{"https://lv.test/news/28"});
    QVERIFY(!rig.provider.hasUnreadItems());
    rig.provider.open(3); // read with a link
    QCOMPARE(m_opened.size(), 2);
    rig.provider.open(4); // not http(s): never opened
    QCOMPARE(m_opened.size(), 2);
    QCOMPARE(rig.seen.count(), 1); // nothing is sent for reading
}

void NotificationsProviderTest::markAllAsRead()
{
    Rig rig;
    ToastUtils::instance().hide();
    rig.listed({notification(30, false), notification(29, true), notification(31, true)});
    QCOMPARE(rig.seen.count(), 1);
    rig.provider.fetchUnreadCount();
    rig.counts.answer(0, count(4, 32)); // more came meanwhile
    QTRY_COMPARE(rig.provider.unreadCount(), 4);

    // One notification, and what it tells is already all read and seen.
    QObject page;
    QList<QPair<int, bool>> notified; // the count and whether any is unread, at each
    connect(&rig.provider, &NotificationProvider::changed, this,
            [&] { notified.append({rig.provider.unreadCount(), rig.provider.hasUnreadItems()}); });
    rig.provider.requestMarkAllAsRead(&page);
    for (const NotificationModel &item : rig.provider.items())
        QCOMPARE(item.status, QString("read"));
    QVERIFY(!rig.provider.hasUnreadItems());
    QCOMPARE(rig.seen.count(), 2);
    QCOMPARE(rig.seen.arg(1), 31);
    QCOMPARE(rig.provider.unreadCount(), 0);
    rig.seen.answer(1, ApiSuccess<qint64>{2, {}});
    QTRY_VERIFY(ToastUtils::instance().isVisible());
    QCOMPARE(ToastUtils::instance().message(), QString("همه اعلان\u200Cها خوانده شدند"));
    QCOMPARE(notified, (QList<QPair<int, bool>>{{0, false}}));

    // Nothing unread: nothing happens.
    ToastUtils::instance().hide();
    rig.provider.requestMarkAllAsRead(&page);
    QCOMPARE(rig.seen.count(), 2);
    QVERIFY(!ToastUtils::instance().isVisible());
}

// Answers asked for before clearData() or a newer refresh never land.
void NotificationsProviderTest::lateAnswersAfterClearDataOrRefresh_data()
{
    QTest::addColumn<QString>("late");
    QTest::newRow("first page after clearData") << "page";
    QTest::newRow("unread count after clearData") << "count";
    QTest::newRow("later page after clearData") << "morePage";
    QTest::newRow("later page after a refresh") << "refresh";
}

void NotificationsProviderTest::lateAnswersAfterClearDataOrRefresh()
{
    QFETCH(QString, late);
    Rig rig;
    if (late == "page") {
        rig.provider.requestNotifications(true);
        rig.provider.clearData();
        rig.pages.answer(0, unreadPage({30, 29}, true));
        QVERIFY(rig.provider.items().isEmpty());
        QCOMPARE(rig.seen.count(), 0);
        QVERIFY(!rig.provider.hasMore());
        QVERIFY(!rig.provider.isLoading()); // nothing left busy
        return;
    }
    if (late == "count") {
        rig.provider.fetchUnreadCount();
        rig.provider.clearData();
        rig.counts.answer(0, count(7, 30));
        QTest::qWait(1);
        QCOMPARE(rig.provider.unreadCount(), 0);
        return;
    }
    rig.listed({notification(30, false)}, true);
    rig.provider.requestNotifications(false);
    QCOMPARE(rig.pages.count(), 2);
    if (late == "morePage") {
        rig.provider.clearData();
        rig.pages.answer(1, unreadPage({20}, false));
        QVERIFY(rig.provider.items().isEmpty());
        QVERIFY(!rig.provider.isLoadingMore());
        return;
    }
    rig.provider.requestNotifications(true);
    rig.pages.answer(1, unreadPage({20}, false)); // the older later page
    QVERIFY(rig.provider.items().isEmpty());
    QVERIFY(rig.provider.isLoading());
    rig.pages.answer(2, page({notification(31, false)}, false));
    rig.seen.answer(1, ApiSuccess<qint64>{0, {}});
    QCOMPARE(idsOf(rig.provider.items()), (QList<qint64>{31}));
    QVERIFY(!rig.provider.isLoading());
    QVERIFY(!rig.provider.isLoadingMore());
}

QTEST_MAIN(NotificationsProviderTest)
#include "tst_notifications_provider.moc"
