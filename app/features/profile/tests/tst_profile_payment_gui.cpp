// A plan bought end to end in the main shell on a private X server with
// OpenGL, against the test service, by keyboard: the yearly plan with its
// coupon on the subscription page, the waiting dialog until the browser paid on
// the service's page, the result dialog, and the purchase at the top of the
// history. Also the subscription page and the dashboard for the service's three
// subscriptions, the gold look of an active one with and without blur, and the
// round avatar. Grabs are saved under gui-grabs/ in the working directory.
#include "main/static_qml_modules.h"
#include "core/input/focus_navigator.h"
#include "features/profile/payment_controller.h"
#include "features/profile/profile_provider.h"
#include "features/shell/shell_provider.h"
#include "services/app_settings_service.h"
#include "services/plain_preferences.h"
#include "utils/app_fonts.h"
#include "utils/external_url.h"
#include "utils/toast_utils.h"

#include "catalogue_images.h"
#include "finance_endpoints.h"
#include "ui/app_rig.h"
#include "ui/grab_checks.h"
#include "ui/opengl_display.h"
#include "ui/shell_scene.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QScopeGuard>
#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace lv;
using namespace lv::test;
namespace sample = lv::testservice::sampleSubscription;

namespace {

// The browser as the app's opener: it records every page it is asked to open
// and loads it at once, as a browser would (the service then waits for the
// page's links), and pays by following the page's "pay" link.
class RecordingBrowser
{
public:
    bool open(const QUrl &url)
    {
        m_opened << url;
        QNetworkRequest request(url);
        request.setSslConfiguration(trustingTestCa());
        QNetworkReply *reply = m_web.get(request);
        QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply] {
            m_page = reply->readAll();
            reply->deleteLater();
        });
        return true;
    }

    const QList<QUrl> &opened() const { return m_opened; }

    // The answer of the last page's "pay" link, or nothing without one.
    QByteArray pay()
    {
        if (!QTest::qWaitFor([this] { return !m_page.isEmpty(); }, 5000))
            return {};
        const auto link = QRegularExpression(QStringLiteral("id=\"pay\" href=\"([^\"]+)\"")).match(QString::fromUtf8(m_page));
        if (!link.hasMatch())
            return {};
        QNetworkRequest request(m_opened.last().resolved(QUrl(link.captured(1))));
        request.setSslConfiguration(trustingTestCa());
        std::unique_ptr<QNetworkReply> reply(m_web.get(request));
        QSignalSpy done(reply.get(), &QNetworkReply::finished);
        done.wait(5000);
        return reply->readAll();
    }

private:
    QNetworkAccessManager m_web;
    QList<QUrl> m_opened;
    QByteArray m_page;
};

} // namespace

class ProfilePaymentGuiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void buyAPlanByKeyboard();
    void subscriptionStates_data();
    void subscriptionStates();
    void activeSubscriptionIsGoldInEveryMode_data();
    void activeSubscriptionIsGoldInEveryMode();
    void avatarIsARoundPicture();

private:
    void start(qint64 userId);
    QQuickItem *find(const char *name) const
    {
        return qobject_cast<QQuickItem *>(findInWindow(m_view->view.contentItem(), QString::fromUtf8(name)));
    }
    QObject *object(const char *name) const { return findInWindow(m_view->view.contentItem(), QString::fromUtf8(name)); }
    QString text(const char *name) const { return find(name) ? find(name)->property("text").toString() : QString(); }
    QString focusedName() const
    {
        QQuickItem *item = m_view->view.activeFocusItem();
        return item ? item->objectName() : QStringLiteral("nothing");
    }
    void press(Qt::Key key)
    {
        QTest::keyClick(&m_view->view, key);
        QTest::qWait(60);
    }
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(&m_view->view, *c);
    }
    // Presses `key` until the focus is on `name`, at most `times` times.
    bool moveFocusTo(const char *name, Qt::Key key, int times = 6)
    {
        for (int i = 0; i < times && focusedName() != QLatin1String(name); ++i)
            press(key);
        return focusedName() == QLatin1String(name);
    }
    // Saves a picture of the window once its images are in; false when
    // they never came or it shows next to nothing.
    bool grab(const QString &name);

    QTemporaryDir m_dir;
    QDir m_grabs;
    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<TestView> m_view;
    std::unique_ptr<RecordingBrowser> m_browser;
    std::unique_ptr<testservice::CatalogueImages> m_images; // plan icons and the avatar
};

void ProfilePaymentGuiTest::initTestCase()
{
    registerAppFonts();
    m_grabs = QDir(QDir::currentPath() + "/gui-grabs");
    QVERIFY(m_grabs.mkpath("."));
    PlainPreferences::instance().setFilePath(m_dir.filePath("settings.ini"));
    ToastUtils::instance().setDurationScale(20);
    QSslConfiguration::setDefaultConfiguration(trustingTestCa());
    m_images = std::make_unique<testservice::CatalogueImages>(sharedPki());
    QVERIFY(m_images->isListening());
}

void ProfilePaymentGuiTest::start(qint64 userId)
{
    m_rig = std::make_unique<AppRig>();
    QVERIFY(startSessionAs(m_rig->service, userId));
    ProfileProvider::instance().clearProfileState();
    ShellProvider::instance().resetToInitialState();
    ToastUtils::instance().hide();
    m_browser = std::make_unique<RecordingBrowser>();
    ExternalUrl::setOpener([browser = m_browser.get()](const QUrl &url) { return browser->open(url); });
    m_view = std::make_unique<TestView>(shellScene(true), QSize(1280, 800));
    QVERIFY(m_view->ready());
    FocusNavigator::instance().attach(&m_view->view);
}

void ProfilePaymentGuiTest::cleanup()
{
    FocusNavigator::instance().detach();
    m_view.reset();
    QCoro::waitFor(PaymentController::instance().clear());
    ExternalUrl::setOpener({});
    m_browser.reset();
    ToastUtils::instance().reset();
    ShellProvider::instance().resetToInitialState();
    m_rig.reset();
}

bool ProfilePaymentGuiTest::grab(const QString &name)
{
    // The plan icons come from the test service.
    if (!QTest::qWaitFor([this] { return imagesSettled(m_view->view.contentItem()); }, 10000))
        return false;
    QTest::qWait(400); // fades settle
    const QImage image = m_view->view.grabWindow();
    return image.save(m_grabs.filePath(name + QStringLiteral(".png"))) && drawnShare(image) > 0.2;
}

void ProfilePaymentGuiTest::buyAPlanByKeyboard()
{
    start(7);
    QSignalSpy completed(&PaymentEvents::instance(), &PaymentEvents::completed);
    ShellProvider::instance().openSubscription();
    QTRY_VERIFY_WITH_TIMEOUT(find("planCard2"), 10000);
    QTRY_COMPARE(focusedName(), QString("planCard0"));

    // The yearly plan, then its coupon.
    QVERIFY(moveFocusTo("planCard2", Qt::Key_Down, 2));
    press(Qt::Key_Return);
    QTRY_COMPARE(text("payableAmount"), QString("1,290,000 تومان"));
    press(Qt::Key_Left);
    for (int i = 0; i < 4 && focusedName() != "couponFieldInput"; ++i)
        press(focusedName() == "applyCouponButton" ? Qt::Key_Right : Qt::Key_Up);
    QCOMPARE(focusedName(), QString("couponFieldInput"));
    type("yearly");
    press(Qt::Key_Return);
    QTRY_VERIFY(find("couponApplied") && find("couponApplied")->isVisible());
    QTRY_COMPARE(focusedName(), QString("removeCouponButton")); // the box took the field's place
    QCOMPARE(text("payableAmount"), QString("990,000 تومان"));
    QCOMPARE(text("savingAmount"), QString("798,000 تومان"));
    QVERIFY(grab("payment-plans"));

    // Checkout: the payment page opens in the browser and the waiting dialog stands.
    QVERIFY2(moveFocusTo("payButton", Qt::Key_Down), qPrintable(focusedName()));
    press(Qt::Key_Return);
    QTRY_COMPARE(m_browser->opened().size(), 1);
    QVERIFY(m_browser->opened().first().path().startsWith("/pay/LV-"));
    QObject *waiting = nullptr;
    QTRY_VERIFY((waiting = object("paymentWaitingDialog")) && waiting->property("opened").toBool());
    QTest::qWait(3500); // a poll goes by: still pending while the page is open
    QVERIFY(object("paymentWaitingDialog"));
    QVERIFY(grab("payment-waiting"));

    // Paid in the browser: the next poll closes the waiting dialog, the result shows.
    QVERIFY(m_browser->pay().contains("completed"));
    QTRY_VERIFY_WITH_TIMEOUT(!object("paymentWaitingDialog"), 10000);
    QObject *result = nullptr;
    QTRY_VERIFY((result = object("paymentResultDialog")) && result->property("opened").toBool());
    QCOMPARE(text("resultTitle"), QString("خرید موفق"));
    QCOMPARE(text("resultMessage"), QString("اشتراک «اشتراک یک‌ساله» برای شما فعال شد."));
    QCOMPARE(find("amountRow")->property("value").toString(), QString("990,000 تومان"));
    const QString code = find("orderCodeRow")->property("value").toString();
    QCOMPARE(m_browser->opened().first().path(), "/pay/" + code);
    QVERIFY(find("bankReferenceRow")->isVisible());
    QCOMPARE(completed.size(), 1);
    QVERIFY(grab("payment-result"));

    // "شروع تماشا" closes it and leaves the subscription page.
    QVERIFY2(moveFocusTo("resultMainButton", Qt::Key_Down), qPrintable(focusedName()));
    press(Qt::Key_Return);
    QTRY_VERIFY(!object("paymentResultDialog"));
    QTRY_COMPARE(ShellProvider::instance().currentRoute(), AppRoute::Home);

    // The history lists it first, paid, with the coupon's discount.
    ShellProvider::instance().openPurchases();
    QTRY_VERIFY_WITH_TIMEOUT(find("historyList") && find("historyList")->isVisible(), 10000);
    QTRY_COMPARE(text("orderCode"), code);
    QCOMPARE(text("purchasePlan"), QString("اشتراک یک‌ساله"));
    QCOMPARE(text("purchaseAmount"), QString("990,000"));
    QQuickItem *pill = find("statusPill");
    QCOMPARE(pill->childItems().first()->property("text").toString(), QString("پرداخت موفق"));
    QVERIFY(grab("payment-history"));
}

void ProfilePaymentGuiTest::subscriptionStates_data()
{
    QTest::addColumn<qint64>("user");
    QTest::addColumn<QString>("badge"); // empty: none shown
    QTest::addColumn<bool>("nearlyOver");
    QTest::newRow("active") << qint64(7) << "اشتراک فعال: 23 روز باقیمانده" << false;
    QTest::newRow("nearly over") << sample::nearlyOverUserId << "اشتراک فعال: 4 روز باقیمانده" << true;
    QTest::newRow("none") << sample::noneUserId << QString() << false;
}

void ProfilePaymentGuiTest::subscriptionStates()
{
    QFETCH(qint64, user);
    QFETCH(QString, badge);
    QFETCH(bool, nearlyOver);
    start(user);
    const QString name = QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-');

    ShellProvider::instance().switchToProfileMenu();
    QTRY_VERIFY_WITH_TIMEOUT(find("subscriptionBox") && ProfileProvider::instance().hasProfileData()
                                 && !ProfileProvider::instance().isLoading(),
                             10000);
    QTRY_COMPARE(find("noSubscription")->isVisible(), badge.isEmpty());
    QCOMPARE(find("renewSubscription")->isVisible(), nearlyOver);
    if (!badge.isEmpty())
        QCOMPARE(text("remainingLabel"), nearlyOver ? QString("رو به اتمام") : QString("حجم باقیمانده"));
    QVERIFY(grab("dashboard-" + name));

    ShellProvider::instance().setTabIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(find("planCard2") && find("planCard2")->isVisible(), 10000);
    QQuickItem *active = find("activeBadge");
    QTRY_COMPARE(active->isVisible(), !badge.isEmpty());
    if (!badge.isEmpty())
        QCOMPARE(active->childItems().first()->property("text").toString(), badge);
    QCOMPARE(find("renewalNote")->isVisible(), !badge.isEmpty());
    QVERIFY(grab("subscription-" + name));
}

// Blur and the low-performance mode change the glass, not the gold look.
void ProfilePaymentGuiTest::activeSubscriptionIsGoldInEveryMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::newRow("blurred") << "blurred";
    QTest::newRow("blur off") << "blur off";
    QTest::newRow("low performance") << "low performance";
}

void ProfilePaymentGuiTest::activeSubscriptionIsGoldInEveryMode()
{
    QFETCH(QString, mode);
    AppSettingsService &settings = AppSettingsService::instance();
    const auto restore = qScopeGuard([&settings, blur = settings.enableBlur(), low = settings.lowPerformanceMode()] {
        settings.setEnableBlur(blur);
        settings.setLowPerformanceMode(low);
    });
    if (mode == "low performance")
        settings.setLowPerformanceMode(true);
    else
        settings.setEnableBlur(mode == "blurred");
    start(7);
    ShellProvider::instance().switchToProfileMenu();
    QTRY_VERIFY_WITH_TIMEOUT(find("planName") && text("planName") == QString("اشتراک سه‌ماهه"), 10000);
    const bool grabbed = grab("dashboard-gold-" + mode.replace(' ', '-'));
    QQuickItem *box = find("subscriptionBox");
    // Inside the box's padding, beside nothing it holds.
    const QColor fill(m_view->view.grabWindow().pixel(box->mapToScene({10, box->height() / 2}).toPoint()));
    QVERIFY(grabbed);
    QVERIFY2(fill.red() - fill.blue() > 20, qPrintable(fill.name()));
}

// The avatar is a circle of the picture: the corners of its box show the
// panel, as the panel beside the box does.
void ProfilePaymentGuiTest::avatarIsARoundPicture()
{
    start(7);
    ShellProvider::instance().switchToProfileMenu();
    QQuickItem *avatar = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((avatar = find("avatar")) && avatar->isVisible()
                                 && avatar->property("status").toInt() == 1, // Image.Ready
                             10000);
    QVERIFY(grab("dashboard-avatar"));
    const QImage window = m_view->view.grabWindow();
    const auto at = [&](qreal x, qreal y) { return QColor(window.pixel(avatar->mapToScene({x, y}).toPoint())); };
    const auto apart = [](const QColor &a, const QColor &b) {
        return qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue())));
    };
    const QColor panel = at(-4, 3), corner = at(3, 3), centre = at(avatar->width() / 2, avatar->height() / 2);
    const QString seen = panel.name() + " " + corner.name() + " " + centre.name();
    QVERIFY2(apart(corner, panel) <= 16, qPrintable(seen));
    QVERIFY2(apart(centre, panel) > 40, qPrintable(seen));
}

LV_TEST_MAIN(argc, argv)
{
    return runOnPrivateDisplay<ProfilePaymentGuiTest>(argc, argv, {1280, 800});
}

#include "tst_profile_payment_gui.moc"
