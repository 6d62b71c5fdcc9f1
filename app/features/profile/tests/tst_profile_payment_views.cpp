// The payment views in the real shell against the local test service: a plan
// and a coupon chosen by keyboard alone, the waiting dialog closing itself
// once the purchase is paid through the service's page, the result dialog's
// copyable rows, the purchase history loading more and by arrows; the focus
// graph of the subscription tab, its dialogs and the history.
#include "main/static_qml_modules.h"
#include "core/input/focus_navigator.h"
#include "features/profile/payment_controller.h"
#include "features/profile/profile_provider.h"
#include "features/shell/shell_provider.h"
#include "services/plain_preferences.h"
#include "utils/external_url.h"
#include "utils/toast_utils.h"

#include "listing_support.h"
#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/shell_scene.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lv;
using namespace lv::test;
using testservice::Call;
using testservice::Reply;

// Each test loads the main shell into a window, signed in as user 7, and works on it as a user
// would, through keys and focus; items are found by object name. The shell, the profile, the
// toasts and the payment controller are single instances that outlive a test, so init() and
// cleanup() bring them back to a known state. No driven clock is set here: polls take their real
// time, which is why some waits are longer than the default.
class ProfilePaymentViewsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void planAndCouponByKeyboard();
    void planBadgesStandAtTheCardsStart();
    void paidThroughTheServicePage();
    void waitingDialogByKeys();
    void failedResultLeadsToTheHistory();
    void historyLoadsMore_data();
    void historyLoadsMore();
    void historyByArrows();
    void focusGraph_data();
    void focusGraph();

private:
    void openTab(int index);
    // Finds visual items. A dialog is an object but not an item, so the cast gives null for it;
    // object() finds those.
    QQuickItem *find(const char *name) const
    {
        return qobject_cast<QQuickItem *>(findInWindow(m_view->view.contentItem(), QString::fromUtf8(name)));
    }
    // For dialogs, and for checking that one is gone: it gives null once the dialog has been
    // destroyed.
    QObject *object(const char *name) const { return findInWindow(m_view->view.contentItem(), QString::fromUtf8(name)); }
    // Without a focused item this is "nothing", so a failed comparison tells that case from an
    // item without a name.
    QString focusedName() const
    {
        QQuickItem *item = m_view->view.activeFocusItem();
        return item ? item->objectName() : QStringLiteral("nothing");
    }
    // Does not wait for the outcome; a test uses QTRY where the reaction comes later.
    void press(Qt::Key key) { QTest::keyClick(&m_view->view, key); }
    // Sends the characters as key presses, so they are added to what the field holds unless its
    // text is selected first.
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(&m_view->view, *c);
    }
    // Empty while no toast shows, so the message of one already hidden does not match.
    QString toast() const { return ToastUtils::instance().isVisible() ? ToastUtils::instance().message() : QString(); }
    // A missing item reads as empty text, so comparing with an empty string would not prove that
    // the item exists.
    QString text(const char *name) const { return find(name) ? find(name)->property("text").toString() : QString(); }
    int asked(const QByteArray &method, const QString &endpoint) const;
    // What a browser does with the page: open it, then follow one of its links.
    void browse(const QUrl &url);
    void grab(const QString &name);

    // Holds the settings file of the run and is removed with the test object.
    QTemporaryDir m_dir;
    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<TestView> m_view;
    // The addresses handed to the opener. Nothing loads them by itself; a test passes one to
    // browse() when the user is to pay.
    QList<QUrl> m_opened;
};

// The settings path is set before the first rig and shell exist, so what they keep goes to the
// temporary directory.
void ProfilePaymentViewsTest::initTestCase()
{
    PlainPreferences::instance().setFilePath(m_dir.filePath("settings.ini"));
    ToastUtils::instance().setDurationScale(20);
}

// The providers are reset before the view is made, so the shell comes up in its initial state and
// not where the last test left it. The navigator comes last, as it needs the window.
void ProfilePaymentViewsTest::init()
{
    m_rig = std::make_unique<AppRig>();
    QVERIFY(startSessionAs(m_rig->service, 7));
    ProfileProvider::instance().clearProfileState();
    ShellProvider::instance().resetToInitialState();
    ToastUtils::instance().hide();
    m_opened.clear();
    // Claims success without loading anything, so the purchase stays pending until a test pays it.
    ExternalUrl::setOpener([this](const QUrl &url) {
        m_opened << url;
        return true;
    });
    m_view = std::make_unique<TestView>(shellScene(true), QSize(1280, 800));
    QVERIFY(m_view->ready());
    FocusNavigator::instance().attach(&m_view->view);
}

// The navigator lets go of the window before the window is destroyed. The rig goes last, because
// clearing the payment still has work to do.
void ProfilePaymentViewsTest::cleanup()
{
    FocusNavigator::instance().detach();
    m_view.reset();
    // The controller is a single instance: a purchase left pending, as waitingDialogByKeys may
    // leave in the store, would otherwise reach into the next test. The call is asynchronous, so
    // it is waited for.
    QCoro::waitFor(PaymentController::instance().clear());
    ExternalUrl::setOpener({});
    ToastUtils::instance().reset();
    m_rig.reset();
}

// cleanup() leaves the shell where the test ended, and init() resets it for the next one; after
// the last test that falls to this method.
void ProfilePaymentViewsTest::cleanupTestCase()
{
    ShellProvider::instance().resetToInitialState();
}

// An index names a tab within the sidebar's mode, so the mode is set first. In the profile menu 2
// is the subscription and 3 the purchase history.
void ProfilePaymentViewsTest::openTab(int index)
{
    ShellProvider &shell = ShellProvider::instance();
    if (shell.sidebarMode() != SidebarMode::Profile)
        shell.switchToProfileMenu();
    shell.setTabIndex(index);
}

// Counts the requests this test's service has received. Each comparison adds 0 or 1, and the path
// must end with the endpoint, so a longer path below it does not count.
int ProfilePaymentViewsTest::asked(const QByteArray &method, const QString &endpoint) const
{
    int n = 0;
    for (const auto &r : m_rig->service.requests())
        n += r.method == method && r.path.endsWith(QString(testservice::TestService::kApiPath) + endpoint);
    return n;
}

// Pays a purchase over the network, as the user's browser would. A failed check in here ends this
// method but not the test that called it, which runs on to its next check.
void ProfilePaymentViewsTest::browse(const QUrl &url)
{
    // Its own network manager keeps these requests apart from those of the application.
    QNetworkAccessManager web;
    auto get = [&web](const QUrl &at) {
        QNetworkRequest request(at);
        request.setSslConfiguration(trustingTestCa());
        // The body is read into the return value before the reply is deleted at the end of the
        // lambda.
        std::unique_ptr<QNetworkReply> reply(web.get(request));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        done.wait(5000);
        return reply->readAll();
    };
    const QByteArray page = get(url);
    // The page must link to its own address with "/pay" added: for /pay/LV-5 that is
    // /pay/LV-5/pay. The request below follows that link by building the same address.
    QVERIFY2(page.contains("href=\"" + url.path().toUtf8() + "/pay\""), page.constData());
    const QByteArray paid = get(QUrl(url.toString() + "/pay"));
    QVERIFY2(paid.contains("completed"), paid.constData());
}

// Saves a picture for people to look at and checks nothing, so a picture that cannot be saved does
// not fail the test. LV_GRAB_DIR chooses the directory; otherwise it is grabs/ in the working
// directory.
void ProfilePaymentViewsTest::grab(const QString &name)
{
    const QString dir = qEnvironmentVariable("LV_GRAB_DIR", QDir::currentPath() + QStringLiteral("/grabs"));
    QDir().mkpath(dir);
    // Gives running transitions time to end before the picture is taken.
    QTest::qWait(300);
    m_view->view.grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The sums hang together: the yearly plan costs 1,290,000 and saves 498,000, so its full price is
// 1,788,000. The coupon takes off 300,000, which leaves 990,000 to pay and raises the saving to
// 798,000.
void ProfilePaymentViewsTest::planAndCouponByKeyboard()
{
    openTab(2);
    QTRY_VERIFY(find("planCard2"));
    // The focus reaches the first card once the plans are in; arrow keys sent before that would
    // start from somewhere else.
    QTRY_COMPARE(focusedName(), QString("planCard0"));
    QCOMPARE(text("payableAmount"), QString("399,000 تومان")); // the featured plan
    // Down to the yearly plan, Enter chooses it.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QCOMPARE(focusedName(), QString("planCard2"));
    press(Qt::Key_Return);
    QTRY_COMPARE(text("payableAmount"), QString("1,290,000 تومان"));
    QCOMPARE(text("savingAmount"), QString("498,000 تومان"));

    // Across to the purchase column and up to the coupon field.
    press(Qt::Key_Left);
    // Where Left lands in the column is left open. Up to four presses lead to the field, and the
    // check below fails if they do not.
    for (int i = 0; i < 4 && focusedName() != "couponFieldInput"; ++i)
        press(focusedName() == "applyCouponButton" ? Qt::Key_Right : Qt::Key_Up); // the field is beside its button
    QCOMPARE(focusedName(), QString("couponFieldInput"));
    press(Qt::Key_Return); // an empty field asks nothing
    // A request sent by mistake needs time to arrive before the count of zero means anything.
    QTest::qWait(50);
    QCOMPARE(asked("POST", "/coupons/validate"), 0);
    type("summer"); // expired
    press(Qt::Key_Return);
    QTRY_COMPARE(toast(), QString("مهلت استفاده از این کد تخفیف به پایان رسیده است."));
    QVERIFY(!find("couponApplied")->isVisible());
    // Selects "summer" so that typing replaces it; otherwise the field would hold "summeryearly".
    QTest::keySequence(&m_view->view, QKeySequence::SelectAll);
    type("yearly");
    press(Qt::Key_Return);
    QTRY_COMPARE(toast(), QString("کد تخفیف اعمال شد."));
    QTRY_VERIFY(find("couponApplied")->isVisible());
    // The code was typed in small letters; the text shows it in capitals.
    QCOMPARE(text("couponAppliedText"), QString("کد تخفیف YEARLY اعمال شد (300,000 تومان تخفیف)."));
    QCOMPARE(text("payableAmount"), QString("990,000 تومان"));
    QCOMPARE(text("savingAmount"), QString("798,000 تومان"));
    QVERIFY(find("renewalNote")->isVisible()); // the sample user's subscription runs
    grab("subscription_plans");

    // Another plan drops the coupon; the field keeps its text.
    find("planCard0")->forceActiveFocus();
    // The focus was set on the first card directly, since the way there by arrows has been covered
    // above. Enter then chooses that plan.
    press(Qt::Key_Return);
    QTRY_VERIFY(!find("couponApplied")->isVisible());
    QCOMPARE(text("couponFieldInput"), QString("yearly"));
}

// The layout runs right to left: a card's start is its right side.
void ProfilePaymentViewsTest::planBadgesStandAtTheCardsStart()
{
    openTab(2);
    QTRY_VERIFY(find("planCard2"));
    int badges = 0;
    for (int i = 0; i < 3; ++i) {
        QQuickItem *card = find(qPrintable(QString("planCard%1").arg(i)));
        QVERIFY(card);
        // The badge item exists on each of the three cards and is hidden where there is nothing to
        // show, hence the separate check of its visibility.
        auto *badge = card->findChild<QQuickItem *>("planBadge");
        QVERIFY(badge);
        if (!badge->isVisible())
            continue;
        ++badges;
        // In the card's own coordinates x still grows from left to right, whatever the layout's
        // direction. On a card 400 wide the badge must begin beyond 200 and end by 400.
        const QRectF at = badge->mapRectToItem(card, QRectF(0, 0, badge->width(), badge->height()));
        QVERIFY2(at.left() > card->width() / 2, qPrintable(QString("card %1: badge from x %2 of %3")
                                                               .arg(i).arg(at.left()).arg(card->width())));
        QVERIFY(at.right() <= card->width());
        QVERIFY(at.top() < 0 && at.bottom() > 0); // over the card's top edge
    }
    // Without this the test would pass if the loop had skipped all the cards.
    QVERIFY(badges > 0); // the sample has a featured plan and discounted ones
}

// The dialogs are not called up by the test: paying on the service's page changes the purchase,
// the controller's next poll sees it, and the views follow from its result.
void ProfilePaymentViewsTest::paidThroughTheServicePage()
{
    QSignalSpy completed(&PaymentEvents::instance(), &PaymentEvents::completed);
    openTab(2);
    // The button exists before it can be used, so both are waited for.
    QTRY_VERIFY(find("payButton") && find("payButton")->isEnabled());
    find("payButton")->forceActiveFocus();
    press(Qt::Key_Return);
    QTRY_COMPARE(m_opened.size(), 1);
    QObject *waiting = nullptr;
    // A popup reports opened once its opening transition is over, while visible is true earlier.
    // Keys and clicks sent after this meet the finished dialog.
    QTRY_VERIFY((waiting = object("paymentWaitingDialog")) && waiting->property("opened").toBool());
    // Clicking outside does nothing.
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, QPoint(20, 780));
    QVERIFY(waiting->property("visible").toBool());
    grab("payment_waiting");

    browse(m_opened.first());
    // The controller polls in real time here, so the wait must cover the rest of a 3 s pause, the
    // request and the closing of the dialog.
    QTRY_VERIFY_WITH_TIMEOUT(!object("paymentWaitingDialog"), 10000); // closed and gone
    QObject *result = nullptr;
    QTRY_VERIFY((result = object("paymentResultDialog")) && result->property("opened").toBool());
    QCOMPARE(text("resultTitle"), QString("خرید موفق"));
    QCOMPARE(text("resultMessage"), QString("اشتراک «اشتراک سه‌ماهه» برای شما فعال شد."));
    QVERIFY(find("bankReferenceRow")->isVisible());
    // One purchase, one event, however many polls it took.
    QCOMPARE(completed.size(), 1);
    grab("payment_result");

    // The tracking code's row copies; the amount's does not react.
    const QString code = find("orderCodeRow")->property("value").toString();
    QVERIFY(code.startsWith("LV-"));
    // Being disabled is what keeps the row from reacting; the code's row below is the one that
    // copies.
    QVERIFY(!find("amountRow")->isEnabled());
    find("orderCodeRow")->forceActiveFocus();
    press(Qt::Key_Return);
    QCOMPARE(QGuiApplication::clipboard()->text(), code);
    QTRY_COMPARE(toast(), QString("کپی شد."));

    // Closing it leaves the subscription tab.
    find("resultMainButton")->forceActiveFocus();
    press(Qt::Key_Return);
    QTRY_VERIFY(!object("paymentResultDialog"));
    // Checks only that the subscription tab was left, not which place the shell went to.
    QVERIFY(!(ShellProvider::instance().sidebarMode() == SidebarMode::Profile
              && ShellProvider::instance().currentTabIndex() == 2));
}

// A reflex Enter on the waiting dialog asks again, never dismisses the purchase;
// the pay button keeps the focus under the dialog and has it back afterwards.
void ProfilePaymentViewsTest::waitingDialogByKeys()
{
    openTab(2);
    QTRY_VERIFY(find("payButton") && find("payButton")->isEnabled());
    find("payButton")->forceActiveFocus();
    press(Qt::Key_Return);
    QObject *waiting = nullptr;
    QTRY_VERIFY((waiting = object("paymentWaitingDialog")) && waiting->property("opened").toBool());
    // The dialog puts the focus on the button that asks again, not on the one that closes, which
    // is why a stray Enter does no harm.
    QTRY_COMPARE(focusedName(), QString("checkAgainButton"));
    // The page's focus scope remembers its button while the dialog has the active focus. That is
    // how the focus finds its way back in the last check.
    QVERIFY(find("payButton")->hasFocus()); // still the page's focus under the dialog

    // While the first check runs the button reads so and does nothing.
    QTRY_VERIFY(PaymentController::instance().isChecking());
    QCOMPARE(find("checkAgainButton")->property("text").toString(), QString("در حال بررسی..."));
    // Pressed while the check is running: the purchase must stay pending and the dialog open.
    press(Qt::Key_Return);
    QVERIFY(PaymentController::instance().hasPending());
    QVERIFY(waiting->property("visible").toBool());

    // Closing is the deliberate way out. It ends the pending state at once, without waiting for
    // the service.
    find("waitingCloseButton")->forceActiveFocus();
    press(Qt::Key_Return);
    QTRY_VERIFY(!object("paymentWaitingDialog"));
    QVERIFY(!PaymentController::instance().hasPending());
    QTRY_COMPARE(focusedName(), QString("payButton"));
}

// The result is sent through the controller's signal, with no purchase made, since the views
// depend on that signal and not on how the payment went.
void ProfilePaymentViewsTest::failedResultLeadsToTheHistory()
{
    openTab(2);
    // Carries no bank reference, so the row for it must be hidden below.
    Purchase failed = Purchase::fromJson(QJsonObject{{"id", 3}, {"status", "failed"}, {"order_code", "LV-3"},
                                                     {"amount_toman", 149000}});
    Q_EMIT PaymentController::instance().results(failed);
    QObject *result = nullptr;
    QTRY_VERIFY((result = object("paymentResultDialog")) && result->property("opened").toBool());
    QCOMPARE(text("resultTitle"), QString("پرداخت ناموفق بود"));
    QCOMPARE(text("resultMessage"), QString("پرداخت انجام نشد."));
    QVERIFY(!find("bankReferenceRow")->isVisible());
    QCOMPARE(text("resultMainButton"), QString("بستن"));
    find("resultHistoryButton")->forceActiveFocus();
    press(Qt::Key_Return);
    QTRY_VERIFY(!object("paymentResultDialog"));
    QCOMPARE(ShellProvider::instance().sidebarMode(), SidebarMode::Profile);
    // 3 is the tab of the purchase history, the one openTab(3) shows.
    QCOMPARE(ShellProvider::instance().currentTabIndex(), 3);
}

void ProfilePaymentViewsTest::historyLoadsMore_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("perPage");
    QTest::addColumn<bool>("scroll");
    // 45 rows make pages of 20, 20 and 5; the test scrolls as far as the second.
    QTest::newRow("scrolled near the end") << 45 << 20 << true;
    // Nine rows in pages of three: a page is too short to scroll, so scrolling cannot be what
    // loads the next.
    QTest::newRow("first page does not fill the view") << 9 << 3 << false;
}

// The route builds the pages itself and counts how often they are asked for. Both rows of the
// table check that more pages come when needed and that none is asked for twice.
void ProfilePaymentViewsTest::historyLoadsMore()
{
    QFETCH(int, total);
    QFETCH(int, perPage);
    QFETCH(bool, scroll);
    // Shared, because the route's lambda is kept by the service, which lives until cleanup(),
    // after this method's locals are gone.
    auto first = std::make_shared<int>(0); // page 1 asked for
    auto later = std::make_shared<int>(0); // pages after the first asked for
    m_rig->service.route("GET", "/me/purchases", [total, perPage, first, later](const Call &call) {
        QJsonArray all;
        // From the highest id down. Ids divisible by five have no order code, so among nine rows
        // id 5 is the one without.
        for (int i = total; i >= 1; --i)
            all.append(QJsonObject{{"id", i}, {"order_code", i % 5 ? QString("LV-%1").arg(100000 + i) : QString()},
                                   {"status", QStringList{"pending", "completed", "failed", "refunded"}[i % 4]},
                                   {"status_label", QString("وضعیت %1").arg(i % 4)},
                                   {"amount_toman", 149000}, {"discount_toman", i % 2 ? 0 : 20000},
                                   {"plan", QJsonObject{{"title", "اشتراک یک‌ماهه"}}},
                                   {"created_jalali", "۱۴۰۳/۰۳/۰۱"}});
        // The page number comes from the request and the page size from the table, so the test
        // decides how many rows arrive at a time.
        testservice::PageArgs args{testservice::queryText(call, "page").toLongLong(), perPage};
        *first += args.page == 1;
        *later += args.page > 1;
        return testservice::pageReply(all, args);
    }, testservice::Access::SignedIn);
    openTab(3);
    QTRY_VERIFY(find("historyList") && find("historyList")->isVisible());
    auto *list = find("historyList");
    if (scroll) {
        QTRY_COMPARE(list->property("count").toInt(), 20);
        // Leaves room for a surplus request, which the two counts below would then show.
        QTest::qWait(100);
        QCOMPARE(*first, 1); // showing the tab asks once
        QCOMPARE(*later, 0);
        grab("purchase_history");
        // The furthest the list can scroll: the height of its rows less the height of the view.
        const qreal end = list->property("contentHeight").toReal() - list->height();
        // 400 pixels before the end is still too far away to load more. The next step, at 250, is
        // near enough.
        list->setProperty("contentY", end - 400);
        QTest::qWait(50);
        QCOMPARE(*later, 0);
        list->setProperty("contentY", end - 250);
        // Moves again while the page is on its way. The count of one below shows that this asks
        // for nothing more.
        list->setProperty("contentY", end - 100);
        QTRY_COMPARE(list->property("count").toInt(), 40);
        QCOMPARE(*later, 1);
    } else {
        // Pages keep coming until the rows fill the view or nothing is left.
        QTRY_COMPARE(list->property("count").toInt(), total);
        QCOMPARE(*first, 1);
        // Pages 2 and 3 complete the nine rows, and no fourth page is asked for.
        QCOMPARE(*later, 2);
        // A row without a code shows "---" and no copy button; a code copies with its toast.
        QQuickItem *copy = find("copyCodeButton");
        QVERIFY(copy);
        copy->forceActiveFocus();
        // The button takes the focus directly and is pressed by Enter, so copying works without a
        // mouse.
        press(Qt::Key_Return);
        QTRY_COMPARE(toast(), QString("کد پیگیری کپی شد."));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("LV-"));
    }
}

// From the first row's copy button, Down goes from row to row, and nearing
// the end of the rows loads the next page.
void ProfilePaymentViewsTest::historyByArrows()
{
    // Counts requests for pages after the first; the loop below stops as soon as there is one.
    auto later = std::make_shared<int>(0);
    auto firstPages = std::make_shared<int>(0);
    m_rig->service.route("GET", "/me/purchases", [later, firstPages](const Call &call) {
        QJsonArray all;
        // All rows have a code and with it a copy button, so Down has a stop on each row.
        for (int i = 45; i >= 1; --i)
            all.append(QJsonObject{{"id", i}, {"order_code", QString("LV-%1").arg(100000 + i)}, {"status", "completed"},
                                   {"status_label", "موفق"}, {"amount_toman", 149000},
                                   {"plan", QJsonObject{{"title", "اشتراک یک‌ماهه"}}}});
        testservice::PageArgs args{testservice::queryText(call, "page").toLongLong(), 20};
        *later += args.page > 1;
        *firstPages += args.page == 1;
        return testservice::pageReply(all, args);
    }, testservice::Access::SignedIn);
    openTab(3);
    QTRY_VERIFY(find("historyList") && find("historyList")->property("count").toInt() == 20);
    // Opening the tab must itself bring the focus to a row; the arrows start from there.
    QTRY_COMPARE(focusedName(), QString("copyCodeButton"));
    auto *list = find("historyList");
    QQuickItem *first = m_view->view.activeFocusItem();
    // The first page has 20 rows, so 19 presses would reach its last. The loop normally ends
    // earlier, when nearing the end has asked for page 2.
    for (int i = 0; i < 19 && *later == 0; ++i) {
        QQuickItem *before = m_view->view.activeFocusItem();
        press(Qt::Key_Down);
        QCOMPARE(focusedName(), QString("copyCodeButton"));
        // All the buttons share one name, so the items themselves are compared to see that the
        // focus moved.
        QVERIFY2(m_view->view.activeFocusItem() != before, qPrintable(QString::number(i)));
        QTest::qWait(30); // a frame: the rows scrolled in are made
    }
    QVERIFY(m_view->view.activeFocusItem() != first);
    QTRY_COMPARE(list->property("count").toInt(), 40);
    // Asked for once, although several presses may fall near the end of the rows.
    QCOMPARE(*later, 1);
    // And back up again.
    press(Qt::Key_Up);
    QCOMPARE(focusedName(), QString("copyCodeButton"));

    // A reload changes the rows under the focus in place (the view, near the
    // end of page 1, asks for page 2 again): the focus stays on a row's
    // button, never on the bare list.
    QObject *rows = find("purchaseHistoryScreen")->property("rows").value<QObject *>();
    // The history object is known here just as a QObject, so its refresh is called by name, and
    // the call itself is checked.
    QVERIFY(QMetaObject::invokeMethod(find("purchaseHistoryScreen")->property("history").value<QObject *>(), "refresh"));
    // The first request came with the opening of the tab, the second from the refresh.
    QTRY_COMPARE(*firstPages, 2);
    QTRY_VERIFY(!rows->property("loading").toBool());
    QTRY_COMPARE(focusedName(), QString("copyCodeButton"));
    // Looks a second time after a pause, since the focus could still be lost when the new rows are
    // laid out.
    QTest::qWait(100);
    QCOMPARE(focusedName(), QString("copyCodeButton"));
    QQuickItem *before = m_view->view.activeFocusItem();
    press(Qt::Key_Down);
    QVERIFY(m_view->view.activeFocusItem() != before);
    QCOMPARE(focusedName(), QString("copyCodeButton"));

    // A finished purchase reloads them too, and shows its result over them.
    Q_EMIT PaymentController::instance().results(Purchase::fromJson(QJsonObject{
        {"id", 46}, {"status", "completed"}, {"order_code", "LV-100046"}, {"amount_toman", 149000}}));
    // The result appears over the history too, not just over the subscription tab where purchases
    // start.
    QTRY_VERIFY(object("paymentResultDialog") && object("paymentResultDialog")->property("opened").toBool());
    QTest::qWait(100);
    press(Qt::Key_Escape);
    QTRY_VERIFY(!object("paymentResultDialog"));
    // Closing the dialog gives the focus back to a row, even though the rows may have been
    // reloaded beneath it.
    QTRY_COMPARE(focusedName(), QString("copyCodeButton"));
}

// The subscription tab, its dialogs and the purchase history as they open in
// the shell, explored by arrows, Enter and Back from the focus they give.
void ProfilePaymentViewsTest::focusGraph_data()
{
    QTest::addColumn<int>("tab");
    // What to bring about before exploring; empty means the tab as it opens.
    QTest::addColumn<QString>("state");
    // The object name of the part explored: a screen, or a dialog.
    QTest::addColumn<QByteArray>("scope");
    QTest::newRow("subscription") << 2 << QString() << QByteArray("subscriptionScreen");
    QTest::newRow("subscription, coupon applied") << 2 << QString("coupon") << QByteArray("subscriptionScreen");
    QTest::newRow("payment waiting dialog") << 2 << QString("pay") << QByteArray("paymentWaitingDialog");
    QTest::newRow("payment result dialog") << 2 << QString("result") << QByteArray("paymentResultDialog");
    QTest::newRow("payment result dialog, failed") << 2 << QString("failed") << QByteArray("paymentResultDialog");
    QTest::newRow("purchase history") << 3 << QString() << QByteArray("purchaseHistoryScreen");
    QTest::newRow("purchase history, further page failed") << 3 << QString("failedPage")
                                                           << QByteArray("purchaseHistoryScreen");
}

// Brings the tab into the row's state, waits until its focus has settled, and then explores from
// there.
void ProfilePaymentViewsTest::focusGraph()
{
    QFETCH(int, tab);
    QFETCH(QString, state);
    QFETCH(QByteArray, scope);
    if (state == "failedPage") {
        // Set before the tab opens, because showing the history asks for its first page.
        m_rig->service.route("GET", "/me/purchases", [](const Call &call) {
            const qint64 page = testservice::queryText(call, "page").toLongLong();
            // The three rows of page 1 do not fill the view, so page 2 is asked for without
            // scrolling, fails, and brings up the retry button.
            if (page > 1)
                return Reply::failure(500, "server_error", "خطای سرور", "retry");
            QJsonArray all;
            for (int i = 6; i >= 1; --i)
                all.append(QJsonObject{{"id", i}, {"order_code", QString("LV-%1").arg(100000 + i)},
                                       {"status", "completed"}, {"status_label", "موفق"}, {"amount_toman", 149000},
                                       {"plan", QJsonObject{{"title", "اشتراک یک‌ماهه"}}}});
            return testservice::pageReply(all, testservice::PageArgs{page, 3});
        }, testservice::Access::SignedIn);
    }
    openTab(tab);
    if (tab == 2) {
        QTRY_VERIFY(find("planCard2"));
        // Waiting for the first card's focus keeps it from arriving late and taking the focus from
        // the item set below.
        QTRY_COMPARE(focusedName(), QString("planCard0"));
    }
    if (state == "coupon") {
        find("couponFieldInput")->forceActiveFocus();
        type("welcome");
        press(Qt::Key_Return);
        QTRY_VERIFY(find("couponApplied") && find("couponApplied")->isVisible());
        // The box of the applied coupon takes the field's place, and the focus must have moved on
        // to its button before exploring begins.
        QTRY_COMPARE(focusedName(), QString("removeCouponButton"));
    } else if (state == "pay") {
        QTRY_VERIFY(find("payButton")->isEnabled());
        find("payButton")->forceActiveFocus();
        press(Qt::Key_Return);
        QTRY_VERIFY(object("paymentWaitingDialog") && object("paymentWaitingDialog")->property("opened").toBool());
        QTRY_COMPARE(focusedName(), QString("checkAgainButton"));
    } else if (state == "result" || state == "failed") {
        // Sends the result by signal, as failedResultLeadsToTheHistory does; the two rows differ
        // in the status alone.
        Q_EMIT PaymentController::instance().results(Purchase::fromJson(QJsonObject{
            {"id", 3}, {"status", state == "result" ? "completed" : "failed"}, {"order_code", "LV-3"},
            {"amount_toman", 149000}}));
        QTRY_VERIFY(object("paymentResultDialog") && object("paymentResultDialog")->property("opened").toBool());
    }
    if (tab == 3) {
        QTRY_VERIFY(find("historyList") && find("historyList")->isVisible());
        // An empty list would offer no rows to explore.
        QTRY_VERIFY(find("historyList")->property("count").toInt() > 0);
    }
    if (state == "failedPage")
        QTRY_VERIFY(find("moreRetryButton") && find("moreRetryButton")->isVisible());
    QTest::qWait(400); // fades done
    QVERIFY(m_view->view.activeFocusItem());
    QQuickItem *scopeItem = find(scope.constData());
    // A dialog is not an item, so find() gave null for it; the item that holds its content is
    // explored instead.
    if (auto *popup = object(scope.constData()); popup && !scopeItem)
        scopeItem = popup->property("contentItem").value<QQuickItem *>();
    QVERIFY(scopeItem);
    // The scope limits the exploration to that screen or dialog, and the row's name goes into the
    // report.
    const FocusGraph graph = exploreFocus(m_view->view, QStringLiteral("account, ") + QTest::currentDataTag(),
                                          {.scope = scopeItem});
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
    // A graph with one stop could hardly show a fault, so at least two must be reached for the
    // result to count.
    QVERIFY(graph.reached > 1);
}

// Creates the GUI application that the window and the clipboard need.
QTEST_MAIN(ProfilePaymentViewsTest)
#include "tst_profile_payment_views.moc"
