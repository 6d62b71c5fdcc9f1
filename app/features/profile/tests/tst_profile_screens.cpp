// The account tabs in the shell's page host against the local test service:
// focus on opening, the dashboard form by keyboard, the verification dialog's
// countdown, ending sessions, and the easy-login approval through the
// confirmation and device-limit dialogs; the focus graph of each tab and dialog.
#include "main/static_qml_modules.h"
#include "core/input/focus_navigator.h"
#include "features/auth/device_limit_dialog.h"
#include "features/profile/easy_login_state.h"
#include "features/profile/profile_provider.h"
#include "features/profile/verification_modal_state.h"
#include "features/shell/shell_provider.h"
#include "services/plain_preferences.h"
#include "services/root_navigator.h"
#include "utils/toast_utils.h"
#include "utils/ui_format.h"

#include "account_endpoints.h"
#include "finance_endpoints.h"
#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

using namespace lv;
using namespace lv::test;
using testservice::Call;
using testservice::Reply;

namespace {

// Drives the account tabs by key presses in a window and compares what they show, where the focus
// lands and what the local test service was asked. For each test row init() builds a service, a
// signed-in session and a view; then openTab() chooses the tab, find() and popup() look objects up
// by objectName, and seen() reads the request log. The providers, the toast and the focus
// navigator are singletons that outlive a row, so init() and cleanup() put them back. Answers and
// focus changes arrive through the event loop, so tests wait for a state with the QTRY macros
// before comparing directly what depends on it.
const char kScene[] = R"(
import QtQuick
import Lumivor
Item {
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    RootStack { anchors.fill: parent; fadeMs: -1; home: RootNavigator.MainShell }
    ToastHost { anchors.fill: parent }
}
)";

// The shell's page host as the root screen, where the device-limit dialog opens.
const char kShell[] = R"(
import QtQuick
import Lumivor
Item {
    objectName: "mainShell"
    ShellPageHost { anchors.fill: parent }
}
)";

// Whether `item` lies inside `box` (its edges included), in the window.
bool inside(QQuickItem *item, QQuickItem *box)
{
    const QRectF at = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    // Layouts can place items at fractions of a pixel, so the box is grown by half a pixel on each
    // side. With a box ending at 200, an item ending at 200.3 passes and one ending at 200.6 does
    // not.
    const QRectF room = box->mapRectToScene(QRectF(0, 0, box->width(), box->height())).adjusted(-0.5, -0.5, 0.5, 0.5);
    return room.contains(at);
}

} // namespace

// Qt Test runs initTestCase() and cleanupTestCase() once, and init() and cleanup() around each row
// of each test. A row can therefore change routes, sessions or the form without the next one
// seeing it.
class ProfileScreensTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void tabsOpenWithTheFocusOnTheirFirstControl_data();
    void tabsOpenWithTheFocusOnTheirFirstControl();
    void dashboardFormByKeyboard();
    void editedContactIsVerifiedOnceSaved();
    void verificationCountdown();
    void alreadyVerifiedAsksForNoCode();
    void revokeWithToasts();
    void failedLoadIsAnErrorWithRetry_data();
    void failedLoadIsAnErrorWithRetry();
    void lastOtherSessionEndedLeavesTheFocusOnTheSidebar_data();
    void lastOtherSessionEndedLeavesTheFocusOnTheSidebar();
    void approvalThroughTheDeviceLimit();
    void enterDuringALookupStartsNoSecond();
    void leavingTheTabEmptiesTheField();
    void aPageOverTheTabKeepsWhatWasTyped_data();
    void aPageOverTheTabKeepsWhatWasTyped();
    void seventhCharacterIsRefused_data();
    void seventhCharacterIsRefused();
    void focusGraph_data();
    void focusGraph();
    void overlongServiceTextKeepsToItsBox();

private:
    void openTab(int index);
    QQuickItem *find(const char *name) const;
    // Null while no item has the focus, which happens for a moment when pages change, so waiting
    // code checks it before asking for a name.
    QQuickItem *focused() const { return m_view->view.activeFocusItem(); }
    void press(Qt::Key key) { QTest::keyClick(&m_view->view, key); }
    // Sends real key events, one for each plain Latin character, so the field's own filtering
    // takes part. Setting the text property would skip that path.
    void type(const char *text)
    {
        for (const char *c = text; *c; ++c)
            QTest::keyClick(&m_view->view, *c);
    }
    void clickOn(const char *name);
    // A hidden toast reads as empty, so a message left from an earlier step cannot satisfy a later
    // wait.
    QString toast() const { return ToastUtils::instance().isVisible() ? ToastUtils::instance().message() : QString(); }
    QList<testservice::LoggedRequest> seen(const QByteArray &method, const QString &endpoint) const;
    QObject *popup(const char *name) const;
    // A picture of the window for looking at, under LV_GRAB_DIR (default ./grabs).
    void grab(const QString &name);

    // Holds the settings file and the shell's QML for the whole run and is deleted with the test
    // object, so it has to outlive the rigs and views made for the rows.
    QTemporaryDir m_dir;
    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<TestView> m_view;
};

// Texts of the service far beyond any real length: every label keeps to its
// box (the subscription's percent and bar stay in it), and what is laid out
// or put in a field is cut first.
void ProfileScreensTest::overlongServiceTextKeepsToItsBox()
{
    const QString huge = QString(QStringLiteral("سایه ")).repeated(20000); // 100,000 characters
    // The overlong answers are registered before the tab opens, because opening it is what loads
    // them. The text is captured by value, so the handler does not depend on this function's
    // local.
    m_rig->service.route("GET", "/me/dashboard", [huge](const Call &) {
        return Reply::ok(QJsonObject{
            {"user", QJsonObject{{"display_name", huge}, {"email_verified", 1}, {"phone_verified", 1}}},
            {"subscription", QJsonObject{{"is_active", true}, {"remaining_days", 20}, {"plan_name", huge},
                                         {"expires_jalali", huge}, {"percent_remaining", 60}}},
            {"watchlist_count", 0},
            {"sessions", QJsonObject{{"active", 2}, {"max", 3}}},
            {"continue_watching", QJsonArray{}}});
    }, testservice::Access::SignedIn);
    m_rig->service.route("GET", "/me", [huge](const Call &) {
        return Reply::ok(QJsonObject{{"id", 7}, {"username", huge}, {"display_name", huge},
                                     {"email_verified", true}, {"phone_verified", true}, {"gender", "male"},
                                     {"has_password", true}, {"username_change", QJsonObject{{"can_change", true}}}});
    }, testservice::Access::SignedIn);
    const QJsonObject device{{"id", "d1"}, {"name", huge}, {"platform", huge}};
    m_rig->service.route("GET", "/me/sessions", [device, huge](const Call &) {
        const QJsonObject other{{"id", 2}, {"type", "app"}, {"device", device}, {"is_current", false},
                                {"is_online", false}, {"ip", huge}, {"last_seen_jalali", huge}};
        // The one session listed is not the current one, so its card does carry an end button,
        // which has to stay inside as well.
        return Reply::ok(QJsonObject{{"items", QJsonArray{other}}, {"max_sessions", 3}});
    }, testservice::Access::SignedIn);

    openTab(0);
    QQuickItem *box = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((box = find("subscriptionBox")) && find("percentText") && find("percentText")->isVisible(), 5000);
    // Layouts do their positioning in the polish step before a frame, so sizes read earlier could
    // still be those from before the texts arrived.
    QVERIFY(QQuickTest::qWaitForPolish(&m_view->view));
    for (const char *name : {"planName", "expiresLine", "percentText", "percentBar", "remainingLabel"}) {
        QQuickItem *item = find(name);
        QVERIFY2(item && inside(item, box), name);
    }
    // The line may be 8 characters longer than the cut, which leaves room for a little text
    // besides the service's own.
    QVERIFY(find("expiresLine")->property("text").toString().size() <= kLineTextMax + 8);
    QQuickItem *identity = find("identityPanel");
    for (const char *name : {"shownName", "usernameLine"}) {
        QQuickItem *item = find(name);
        QVERIFY2(item && inside(item, identity), name);
        // The spare character leaves room for what a label adds, such as the @ that follows the
        // username.
        QVERIFY(item->property("text").toString().size() <= kLineTextMax + 1);
    }
    // The form is filled from a different request than the subscription box, so it needs a wait of
    // its own.
    QTRY_VERIFY(!find("usernameFieldInput")->property("text").toString().isEmpty());
    // Exactly the limit: 100,000 characters are cut before they reach the field, not merely hidden
    // by it.
    QCOMPARE(find("usernameFieldInput")->property("text").toString().size(), kLineTextMax);
    grab(QStringLiteral("dashboard-overlong-texts"));

    openTab(1);
    QQuickItem *card = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((card = find("sessionCard0")) && card->isVisible(), 5000);
    QVERIFY(QQuickTest::qWaitForPolish(&m_view->view));
    for (const char *name : {"deviceName", "platformLine", "ipLine", "revokeButton"}) {
        // Cards repeat the same object names, so the search starts at this card and not at the
        // window.
        QQuickItem *item = findUnder(card, QString::fromLatin1(name));
        QVERIFY2(item && inside(item, card), name);
    }
    grab(QStringLiteral("sessions-overlong-texts"));
}

void ProfileScreensTest::initTestCase()
{
    // Set before any rig exists, so preferences are read and written in the temporary directory.
    PlainPreferences::instance().setFilePath(m_dir.filePath("settings.ini"));
    QFile shell(m_dir.filePath("Shell.qml"));
    QVERIFY(shell.open(QIODevice::WriteOnly));
    shell.write(kShell);
    // The buffered text has to be on disk before the navigator's screen is loaded from this file.
    shell.close();
    // The root stack loads its screens by address, so the small shell has to be a real file. It
    // takes the place of the full main shell and leaves the page host alone on the screen.
    RootNavigator::setScreenUrl(RootNavigator::Screen::MainShell, QUrl::fromLocalFile(shell.fileName()));
    ToastUtils::instance().setDurationScale(20); // toasts stay up while the test reads them
}

void ProfileScreensTest::init()
{
    m_rig = std::make_unique<AppRig>();
    // User 7 is the sample account whose name, address and sessions the tests expect. The session
    // starts before the view, so the pages find a signed-in user from the beginning.
    QVERIFY(startSessionAs(m_rig->service, 7));
    // Profile data, the chosen tab and the toast would otherwise carry over from the row before,
    // and a tab could show loaded data without asking for it.
    ProfileProvider::instance().clearProfileState();
    ShellProvider::instance().resetToInitialState();
    ToastUtils::instance().hide();
    // Made after the resets, so the scene's bindings first read the clean state.
    m_view = std::make_unique<TestView>(kScene, QSize(1280, 800));
    QVERIFY(m_view->ready());
    FocusNavigator::instance().attach(&m_view->view);
}

void ProfileScreensTest::cleanup()
{
    // The navigator was attached to this view's window, so it lets go before the window is
    // destroyed.
    FocusNavigator::instance().detach();
    // The scene goes while the service it talks to still stands; the rig is destroyed last.
    m_view.reset();
    ToastUtils::instance().reset();
    m_rig.reset();
}

void ProfileScreensTest::cleanupTestCase()
{
    ShellProvider::instance().resetToInitialState();
}

void ProfileScreensTest::openTab(int index)
{
    ShellProvider &shell = ShellProvider::instance();
    // An index names an account tab only while the sidebar is in profile mode, so the mode comes
    // first. A later call in the same test changes just the index, as a user moving between tabs
    // would.
    if (shell.sidebarMode() != SidebarMode::Profile)
        shell.switchToProfileMenu();
    shell.setTabIndex(index);
}

void ProfileScreensTest::clickOn(const char *name)
{
    QQuickItem *item = find(name);
    // A failed check returns from this helper only. The test is marked as failed, but its next
    // lines still run.
    QVERIFY2(item, name);
    // No mouse is involved: the control is given the focus and then pressed with Return, the way a
    // keyboard or remote control works it.
    item->forceActiveFocus();
    press(Qt::Key_Return);
}

// The shell's pages are made by a repeater and open dialogs live in the
// window's overlay: neither is a QObject child of the scene's root, so the
// search walks the window's items and the objects each one owns.
QQuickItem *ProfileScreensTest::find(const char *name) const
{
    if (QQuickItem *item = m_view->find(name))
        return item;
    // The cast gives null for an object that is not an item, such as a popup. Dialogs themselves
    // are therefore looked up with popup(), and the controls inside them with find().
    return qobject_cast<QQuickItem *>(findInWindow(m_view->view.contentItem(), QString::fromUtf8(name)));
}

QObject *ProfileScreensTest::popup(const char *name) const
{
    return findInWindow(m_view->view.contentItem(), QString::fromUtf8(name));
}

void ProfileScreensTest::grab(const QString &name)
{
    // Pictures are an aid for the eye: nothing is compared with them, and one that cannot be saved
    // fails no test.
    const QString dir = qEnvironmentVariable("LV_GRAB_DIR", QDir::currentPath() + QStringLiteral("/grabs"));
    QDir().mkpath(dir);
    QTest::qWait(300); // fades and images settle
    m_view->view.grabWindow().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QList<testservice::LoggedRequest> ProfileScreensTest::seen(const QByteArray &method, const QString &endpoint) const
{
    QList<testservice::LoggedRequest> out;
    for (const auto &r : m_rig->service.requests())
        if (r.method == method && r.path.endsWith(QString(testservice::TestService::kApiPath) + endpoint))
            out << r;
    return out;
}

void ProfileScreensTest::tabsOpenWithTheFocusOnTheirFirstControl_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("first");
    QTest::newRow("dashboard") << 0 << "displayNameFieldInput";
    QTest::newRow("sessions") << 1 << "revokeAllButton";
    QTest::newRow("easy login") << 4 << "easyLoginCode";
}

void ProfileScreensTest::tabsOpenWithTheFocusOnTheirFirstControl()
{
    QFETCH(int, tab);
    QFETCH(QString, first);
    openTab(tab);
    if (tab == 1) // the button shows once there are other sessions
        QTRY_COMPARE(ProfileProvider::instance().sessions().size(), 3);
    // The condition is evaluated again until it holds, since the focus moves once the page is
    // ready. On failure the message names the item that had it instead.
    QTRY_VERIFY2(focused() && focused()->objectName() == first,
                 qPrintable(focused() ? focused()->objectName() : QString("nothing")));
}

void ProfileScreensTest::dashboardFormByKeyboard()
{
    openTab(0);
    // The loaded name shows that the first answer is in the form, so the direct comparisons below
    // have something to read.
    QTRY_COMPARE(find("displayNameFieldInput")->property("text").toString(), QString("کاربر آزمایشی"));
    QCOMPARE(find("usernameLine")->property("text").toString(), QString("user7@"));
    QVERIFY(find("verifyWarning")->isVisible()); // the e-mail is not verified
    QCOMPARE(find("planName")->property("text").toString(), QString("اشتراک سه‌ماهه"));
    QVERIFY(!find("renewSubscription")->isVisible()); // 25 % left
    grab("profile_dashboard");

    // A new display name, typed and saved by Enter: only it is sent.
    QQuickItem *name = find("displayNameFieldInput");
    QTRY_VERIFY(name->hasActiveFocus());
    // Selecting everything first makes the typing replace the loaded name instead of adding to it.
    QTest::keySequence(&m_view->view, QKeySequence::SelectAll);
    type("Sara");
    press(Qt::Key_Return);
    QTRY_COMPARE(toast(), QString("پروفایل شما به‌روزرسانی شد."));
    QCOMPARE(seen("PATCH", "/me").size(), 1);
    // The body is parsed and written again, so spacing does not matter.
    // ProfileDashboardState::fieldMap() includes gender and username as well, so unchanged values
    // have to be dropped before the request is made.
    QCOMPARE(QJsonDocument::fromJson(seen("PATCH", "/me").first().body).toJson(QJsonDocument::Compact),
             QByteArray(R"({"display_name":"Sara"})"));

    // Tab reaches the gender switch; choosing it and saving sends the gender alone.
    QQuickItem *female = find("gender_female");
    female->forceActiveFocus();
    press(Qt::Key_Space);
    clickOn("saveButton");
    QTRY_COMPARE(seen("PATCH", "/me").size(), 2);
    // The name saved before is not sent a second time: after the first save, "Sara" is the stored
    // value the form is compared with.
    QCOMPARE(QJsonDocument::fromJson(seen("PATCH", "/me").last().body).toJson(QJsonDocument::Compact),
             QByteArray(R"({"gender":"female"})"));

    // Unchanged: nothing is sent. (The save above ends with the reload; the button is busy until then.)
    QTRY_VERIFY(!ProfileProvider::instance().isLoading());
    QTRY_VERIFY(find("saveButton")->isEnabled());
    // Clears the message of the last save, so the next one seen belongs to the next press.
    ToastUtils::instance().hide();
    clickOn("saveButton");
    QTRY_COMPARE(toast(), QString("تغییری برای ذخیره وجود ندارد."));
    QCOMPARE(seen("PATCH", "/me").size(), 2);

    // Leaving the tab and coming back loads again and drops unsaved edits.
    const int loads = int(seen("GET", "/me").size());
    name->setProperty("text", "unsaved");
    openTab(1);
    openTab(0);
    QTRY_COMPARE(seen("GET", "/me").size(), loads + 1);
    // The field gets the name that was saved, not "unsaved". The same item pointer is used after
    // the round trip, so the page has to be kept while another tab is shown.
    QTRY_COMPARE(name->property("text").toString(), QString("Sara"));
}

void ProfileScreensTest::editedContactIsVerifiedOnceSaved()
{
    openTab(0);
    QTRY_COMPARE(find("emailFieldInput")->property("text").toString(), QString("user7@example.com"));
    // The form now differs from the stored address. A code would go to the stored one, so
    // verifying is refused until the new address is saved.
    find("emailFieldInput")->setProperty("text", "other@example.com");
    clickOn("emailVerifyButton");
    QTRY_COMPARE(toast(), QString("لطفاً ابتدا آدرس ایمیل را وارد و ذخیره کنید."));
    // The dialog object exists while closed, so its visible property can be read without opening
    // it.
    QVERIFY(!popup("verificationModal")->property("visible").toBool());
    QVERIFY(seen("POST", "/me/verify/email/otp").isEmpty());
}

void ProfileScreensTest::verificationCountdown()
{
    openTab(0);
    QTRY_COMPARE(find("emailFieldInput")->property("text").toString(), QString("user7@example.com"));
    clickOn("emailVerifyButton");
    QObject *modal = popup("verificationModal");
    QTRY_VERIFY(modal->property("opened").toBool());
    auto *state = modal->property("modalState").value<VerificationModalState *>();
    QVERIFY(state);
    // One tick in 86,400,000 ms, which still fits an int, means that no timer tick arrives during
    // the test. It is set before the code is sent, because sending starts the countdown.
    state->setTickIntervalMs(24 * 3600 * 1000); // the test is the clock
    QCOMPARE(find("verificationPrimary")->property("text").toString(), QString("ارسال کد"));
    // The user came to send the code: Enter right away sends it.
    QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QString("verificationPrimary"));

    clickOn("verificationPrimary");
    QTRY_VERIFY(state->codeSent());
    QCOMPARE(toast(), QString("کد تایید به ایمیل شما ارسال شد."));
    QCOMPARE(find("resendCountdown")->property("text").toString(), QString("ارسال مجدد در 02:00"));
    grab("profile_verification");
    // The countdown starts at 120 seconds. After 119 ticks one second is left and resending is
    // still hidden; the next tick reaches zero and shows the button.
    for (int i = 0; i < 119; ++i)
        state->tick();
    QCOMPARE(find("resendCountdown")->property("text").toString(), QString("ارسال مجدد در 00:01"));
    QVERIFY(!find("resendButton")->isVisible());
    state->tick();
    QVERIFY(find("resendButton")->isVisible());

    // The code typed into the code field, confirmed by Enter.
    QTRY_VERIFY(find("verificationCodeInput")->hasActiveFocus());
    // Nothing clicks into the field first: the dialog has to move the focus there by itself once
    // the code is sent.
    type("246810");
    press(Qt::Key_Return);
    QTRY_COMPARE(toast(), QString("ایمیل شما تایید شد."));
    QTRY_VERIFY(!modal->property("visible").toBool());
    // Closing the dialog and updating the form are separate effects, so the verified mark gets its
    // own wait.
    QTRY_VERIFY(find("emailVerify")->property("verified").toBool());
    // Verifying hid the button that opened the dialog: the focus is on the
    // address, not on the hidden button.
    QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QString("emailFieldInput"));
}

void ProfileScreensTest::alreadyVerifiedAsksForNoCode()
{
    // The channel is a placeholder in the route, so this answer stands for e-mail and phone alike.
    // It has to be in place before the send button is pressed.
    m_rig->service.route("POST", "/me/verify/{channel}/otp", [](const Call &) {
        // Verified meanwhile on another device; the answer still carries the code answer's keys.
        return Reply::ok(QJsonObject{{"channel", "email"}, {"otp_length", 6}, {"already_verified", true},
                                     {"message", "ایمیل شما قبلاً تایید شده است."}, {"resend_after_seconds", 0}});
    }, testservice::Access::SignedIn);
    openTab(0);
    QTRY_COMPARE(find("emailFieldInput")->property("text").toString(), QString("user7@example.com"));
    clickOn("emailVerifyButton");
    QObject *modal = popup("verificationModal");
    QTRY_VERIFY(modal->property("opened").toBool());
    clickOn("verificationPrimary");
    QTRY_COMPARE(toast(), QString("ایمیل شما قبلاً تایید شده است."));
    // Without a code to enter there is no second step, so the dialog closes by itself after the
    // message.
    QTRY_VERIFY(!modal->property("visible").toBool());
}

void ProfileScreensTest::revokeWithToasts()
{
    openTab(1);
    // The sample account has three sessions, so the card with index 2 means the whole list is
    // made.
    QTRY_VERIFY(find("sessionCard2"));
    QQuickItem *current = find("sessionCard0");
    // The current session comes first and offers neither an end button nor a last-seen time, since
    // it is the device in use.
    QVERIFY(!current->findChild<QQuickItem *>("revokeButton")->isVisible());
    QVERIFY(!current->findChild<QQuickItem *>("lastSeenRow")->isVisible());
    QCOMPARE(find("sessionCard2")->findChild<QQuickItem *>("platformLine")->property("text").toString(),
             QString("WEB"));
    grab("profile_sessions");

    // Looked up under its own card, because a search of the whole window could return the hidden
    // button of the current session.
    QQuickItem *revoke = find("sessionCard1")->findChild<QQuickItem *>("revokeButton");
    revoke->forceActiveFocus();
    press(Qt::Key_Return);
    QTRY_COMPARE(toast(), QString("نشست با موفقیت خاتمه یافت."));
    QTRY_COMPARE(ProfileProvider::instance().sessionsModel()->count(), 2);

    clickOn("revokeAllButton");
    // The count in the message is what was still left to end: three sessions, less this device,
    // less the one ended above.
    QTRY_COMPARE(toast(), QString("1 دستگاه خارج شد."));
    QTRY_VERIFY(!find("revokeAllButton")->isVisible());
    // Both endings changed the list in place. A reload after either would show up here as a second
    // request.
    QCOMPARE(seen("GET", "/me/sessions").size(), 1); // asked once
}

// A failed load is an error with retry, never an empty list, a blank tab or
// an inactive subscription; the retry recovers.
void ProfileScreensTest::failedLoadIsAnErrorWithRetry_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("refused"); // GET endpoints
    QTest::addColumn<QString>("error");       // what shows the error
    QTest::addColumn<QString>("standIn");     // what must not stand for the failure
    QTest::addColumn<QString>("retry");       // its retry; empty: the error view's own
    QTest::addColumn<QString>("recovered");   // shown once the retry was answered
    // Only the sessions request fails, and the empty retry column makes the test use the button
    // inside the error view.
    QTest::newRow("sessions") << 1 << QStringList{"/me/sessions"} << "sessionsError" << "sessionsList" << ""
                              << "sessionCard2";
    QTest::newRow("recent purchases") << 0 << QStringList{"/me/purchases"} << "recentError" << "noPurchases"
                                      << "recentRetry" << "recentPurchase3";
    // With the profile itself answered, the form stays and just the subscription box shows the
    // error.
    QTest::newRow("subscription") << 0 << QStringList{"/me/dashboard"} << "subscriptionError" << "noSubscription"
                                  << "subscriptionRetry" << "planName";
    // When both requests of a first load fail there is no form to show, so one error takes the
    // whole tab and its retry has to bring everything back.
    QTest::newRow("first dashboard load") << 0 << QStringList{"/me", "/me/dashboard"} << "dashboardError"
                                          << "noSubscription" << "" << "planName";
}

void ProfileScreensTest::failedLoadIsAnErrorWithRetry()
{
    QFETCH(int, tab);
    QFETCH(QStringList, refused);
    QFETCH(QString, error);
    QFETCH(QString, standIn);
    QFETCH(QString, retry);
    QFETCH(QString, recovered);
    const Reply refusal = Reply::failure(500, "lv_api_internal", "خطای سرور", "NONE");
    // The refusals replace the sample's routes before the tab opens, so already the first load
    // fails.
    for (const QString &endpoint : refused)
        m_rig->service.route("GET", endpoint, [refusal](const Call &) { return refusal; },
                             testservice::Access::SignedIn);
    openTab(tab);
    const QByteArray errorName = error.toUtf8();
    QTRY_VERIFY(find(errorName) && find(errorName)->isVisible());
    QVERIFY(!find(standIn.toUtf8())->isVisible());
    // One request shows that a failure is not repeated by itself; asking again is left to the
    // user.
    QTRY_COMPARE(seen("GET", refused.first()).size(), 1);
    grab("profile_failed_" + error);

    if (tab == 1) {
        // Coming back to the tab after a failure asks again.
        openTab(0);
        openTab(1);
        QTRY_COMPARE(seen("GET", "/me/sessions").size(), 2);
        QTRY_VERIFY(find(errorName)->isVisible());
    }

    // The service answers again.
    testservice::addAccountEndpoints(m_rig->service);
    testservice::addFinanceEndpoints(m_rig->service);
    // Counted just before the retry, because the sessions row has asked twice by now and the
    // others once. The retry must add exactly one: from 2 to 3, or from 1 to 2.
    const int asked = int(seen("GET", refused.first()).size());
    if (retry.isEmpty()) {
        QQuickItem *button = find(errorName)->findChild<QQuickItem *>("retryButton");
        QVERIFY(button);
        button->forceActiveFocus();
        press(Qt::Key_Return);
    } else {
        clickOn(retry.toUtf8());
    }
    QTRY_COMPARE(seen("GET", refused.first()).size(), asked + 1);
    QTRY_VERIFY(find(recovered.toUtf8()) && find(recovered.toUtf8())->isVisible());
    QVERIFY(!find(errorName)->isVisible());
    // The form took the error view's place, and the focus its retry had.
    if (error == "dashboardError")
        QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QString("displayNameFieldInput"));
}

// Only this device's card is left, which has no control: the focus leaves the
// page for the tab's sidebar entry rather than staying on the list.
void ProfileScreensTest::lastOtherSessionEndedLeavesTheFocusOnTheSidebar_data()
{
    QTest::addColumn<bool>("allAtOnce");
    QTest::newRow("its own button") << false;
    QTest::newRow("end all others") << true;
}

void ProfileScreensTest::lastOtherSessionEndedLeavesTheFocusOnTheSidebar()
{
    QFETCH(bool, allAtOnce);
    // The page asks the shell for the sidebar focus through this signal. The spy is connected
    // before the tab opens, so an early request would be counted too.
    QSignalSpy toSidebar(&ShellProvider::instance(), &ShellProvider::sidebarEntryFocusRequested);
    openTab(1);
    QTRY_VERIFY(find("sessionCard2"));
    QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QString("revokeAllButton"));

    // One of two others ended by its button: the header button takes the focus.
    find("sessionCard1")->findChild<QQuickItem *>("revokeButton")->forceActiveFocus();
    press(Qt::Key_Return);
    QTRY_COMPARE(ProfileProvider::instance().sessionsModel()->count(), 2);
    QTRY_COMPARE(focused() ? focused()->objectName() : QString(), QString("revokeAllButton"));
    // One other session is left, so the header button still has something to end and the focus
    // stays in the page.
    QCOMPARE(toSidebar.size(), 0);

    if (allAtOnce) {
        // The focus is already on the header button, as checked above, so Return presses it.
        press(Qt::Key_Return);
    } else {
        // The cards are numbered by row: with the first one gone, the remaining other session has
        // moved up to index 1.
        find("sessionCard1")->findChild<QQuickItem *>("revokeButton")->forceActiveFocus();
        press(Qt::Key_Return);
    }
    QTRY_COMPARE(ProfileProvider::instance().sessionsModel()->count(), 1);
    // Exactly one request on either path: a second would take the focus again after the user has
    // moved on.
    QTRY_COMPARE(toSidebar.size(), 1);
    QVERIFY(!find("revokeAllButton")->isVisible());
}

void ProfileScreensTest::approvalThroughTheDeviceLimit()
{
    openTab(4);
    QTRY_VERIFY(find("easyLoginCode")->hasActiveFocus());
    // Seven characters in lower case: the field turns them into capitals and refuses the last.
    type("k7m2pqx");
    QCOMPARE(find("easyLoginCode")->property("text").toString(), QString("K7M2PQ"));
    grab("profile_easy_login");
    press(Qt::Key_Return);

    QObject *confirm = popup("easyLoginConfirm");
    QTRY_VERIFY(confirm->property("opened").toBool());
    QCOMPARE(find("confirmDeviceName")->property("text").toString(), QString("تلویزیون اتاق نشیمن"));
    QCOMPARE(find("confirmPlatform")->property("text").toString(), QString("ANDROID_TV"));
    grab("profile_easy_login_confirm");

    // At the device limit the session choice opens; cancelling it keeps the dialog.
    QTRY_VERIFY(find("confirmApprove")->hasActiveFocus());
    press(Qt::Key_Return);
    QObject *limit = nullptr;
    // This dialog is made when needed and gone after closing, so the lookup is repeated until it
    // returns something. The confirmation dialog exists all the time and is watched through its
    // properties.
    QTRY_VERIFY((limit = popup("deviceLimitDialog")));
    QTRY_VERIFY(limit->property("opened").toBool());
    press(Qt::Key_Escape);
    QTRY_VERIFY(!popup("deviceLimitDialog"));
    QVERIFY(confirm->property("visible").toBool());
    // The button can be pressed again once the cancelled approval has ended, so this is waited for
    // before the second attempt.
    QTRY_VERIFY(find("confirmApprove")->isEnabled());

    clickOn("confirmApprove");
    // The first dialog object no longer exists, so the pointer has to be taken anew.
    QTRY_VERIFY((limit = popup("deviceLimitDialog")));
    auto *choice = limit->property("choice").value<DeviceLimitChoice *>();
    QVERIFY(choice);
    QCOMPARE(choice->count(), 3);
    // The choice is made on the dialog's state object, not by keys. The id names one of the three
    // sessions offered and comes back in the request below.
    choice->choose(103);

    QTRY_COMPARE(toast(), QString("ورود دستگاه تایید شد."));
    QTRY_VERIFY(!confirm->property("visible").toBool());
    QCOMPARE(find("easyLoginCode")->property("text").toString(), QString());
    const auto approvals = seen("POST", "/auth/easy-login/requests/K7M2PQ/approve");
    // Three requests: the first met the limit and was cancelled, the second met it again, and the
    // third carried the session to replace.
    QCOMPARE(approvals.size(), 3);
    QCOMPARE(approvals.last().body, QByteArray(R"({"replace_session_id":103})"));
}

void ProfileScreensTest::enterDuringALookupStartsNoSecond()
{
    // The reply is held back, which keeps the lookup under way for as long as the test needs.
    m_rig->service.route("GET", "/auth/easy-login/requests/{code}", [](const Call &) { return Reply::hold(); },
                         testservice::Access::SignedIn);
    openTab(4);
    QTRY_VERIFY(find("easyLoginCode")->hasActiveFocus());
    type("ABC234");
    press(Qt::Key_Return);
    QTRY_COMPARE(m_rig->service.heldCount(), 1);
    press(Qt::Key_Return);
    press(Qt::Key_Enter);
    // A request that must not come cannot be waited for, so a second one gets 200 ms to arrive
    // before the count.
    QTest::qWait(200);
    QCOMPARE(m_rig->service.heldCount(), 1);
    // The answer carries a device id and no name, so the dialog has to show its text for an
    // unknown device.
    m_rig->service.answerHeld(Reply::ok(QJsonObject{{"device", QJsonObject{{"id", "x"}}}}));
    QTRY_VERIFY(popup("easyLoginConfirm")->property("opened").toBool());
    QCOMPARE(find("confirmDeviceName")->property("text").toString(), QString("نامشخص"));
    QCOMPARE(seen("GET", "/auth/easy-login/requests/ABC234").size(), 1);

    // A code outside the alphabet never reaches the service.
    clickOn("confirmCancel");
    QTRY_VERIFY(!popup("easyLoginConfirm")->property("visible").toBool());
    // The code has the full six characters, so its length is no reason to refuse it.
    find("easyLoginCode")->setProperty("text", "AB12CD");
    clickOn("easyLoginCheck");
    QTRY_COMPARE(toast(), EasyLoginState::kInvalidCode);
    // The route still holds its replies, so a lookup sent by mistake would be counted here.
    QCOMPARE(m_rig->service.heldCount(), 0);
}

void ProfileScreensTest::leavingTheTabEmptiesTheField()
{
    openTab(4);
    QTRY_VERIFY(find("easyLoginCode")->hasActiveFocus());
    // Four characters are an unfinished code, so no lookup starts and the field is all there is to
    // clear.
    type("K7M2");
    openTab(0);
    openTab(4);
    QTRY_COMPARE(find("easyLoginCode")->property("text").toString(), QString());
}

// A page pushed over an account tab (search from the header) and closed again:
// the tab stayed the chosen one, so nothing reloads and nothing is emptied.
void ProfileScreensTest::aPageOverTheTabKeepsWhatWasTyped_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("typed"); // what the field shows after "k7m2"
    QTest::newRow("dashboard") << 0 << QByteArray("displayNameFieldInput") << "k7m2";
    QTest::newRow("easy-login approval") << 4 << QByteArray("easyLoginCode") << "K7M2";
}

void ProfileScreensTest::aPageOverTheTabKeepsWhatWasTyped()
{
    QFETCH(int, tab);
    QFETCH(QByteArray, field);
    QFETCH(QString, typed);
    openTab(tab);
    QQuickItem *input = nullptr;
    QTRY_VERIFY((input = find(field.constData())) && input->hasActiveFocus());
    if (tab == 0) {
        QTRY_COMPARE(input->property("text").toString(), QString("کاربر آزمایشی"));
        // A load still under way would write the stored name over the typed one, so it has to end
        // first.
        QTRY_VERIFY(!ProfileProvider::instance().isLoading());
    }
    QTest::keySequence(&m_view->view, QKeySequence::SelectAll);
    type("k7m2");
    QCOMPARE(input->property("text").toString(), typed);
    const qsizetype loads = seen("GET", "/me").size();

    ShellProvider::instance().openSearch();
    // The page is hidden, not destroyed: the same item is asked again after going back.
    QTRY_VERIFY(!input->isVisible());
    ShellProvider::instance().goBack();
    QTRY_VERIFY(input->isVisible());
    QTest::qWait(300); // a load or an emptying would have come by now
    QCOMPARE(input->property("text").toString(), typed);
    // The field alone could keep its text through a reload, so the number of loads is compared as
    // well.
    QCOMPARE(seen("GET", "/me").size(), loads);
}

void ProfileScreensTest::seventhCharacterIsRefused_data()
{
    QTest::addColumn<QList<int>>("caretKeys"); // pressed after the six characters
    QTest::newRow("at the start") << QList<int>{Qt::Key_Home};
    // The caret ends up behind the second character, inside the code.
    QTest::newRow("in the middle") << QList<int>{Qt::Key_Home, Qt::Key_Right, Qt::Key_Right};
    QTest::newRow("at the end") << QList<int>{};
}

void ProfileScreensTest::seventhCharacterIsRefused()
{
    QFETCH(QList<int>, caretKeys);
    openTab(4);
    QTRY_VERIFY(find("easyLoginCode")->hasActiveFocus());
    type("abc234");
    QCOMPARE(find("easyLoginCode")->property("text").toString(), QString("ABC234"));
    for (int key : caretKeys)
        press(Qt::Key(key));
    type("x");
    // The key has to be refused, not the text cut afterwards. With "x" at the start, inserting and
    // then keeping six characters would give XABC23 and push out the last character of the code.
    QCOMPARE(find("easyLoginCode")->property("text").toString(), QString("ABC234"));
    // A refused key must not be taken as a wish to leave the field.
    QVERIFY(find("easyLoginCode")->hasActiveFocus());
}

// Each account screen and dialog as it opens, explored by arrows from the
// focus it gives: every control reached, none a trap.
void ProfileScreensTest::focusGraph_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QByteArray>("opener"); // the button that opens a dialog, if any
    QTest::addColumn<QByteArray>("dialog");
    QTest::addColumn<int>("codeStep"); // 1: a code sent, 2: its countdown over
    QTest::addColumn<int>("daysLeft"); // of the subscription; -1: the sample's
    QTest::newRow("dashboard") << 0 << QByteArray() << QByteArray() << 0 << -1;
    QTest::newRow("dashboard, subscription nearly over") << 0 << QByteArray() << QByteArray() << 0 << 4;
    QTest::newRow("dashboard, no subscription") << 0 << QByteArray() << QByteArray() << 0 << 0;
    QTest::newRow("verification: send") << 0 << QByteArray("emailVerifyButton") << QByteArray("verificationPanel")
                                        << 0 << -1;
    QTest::newRow("verification: code") << 0 << QByteArray("emailVerifyButton") << QByteArray("verificationPanel")
                                        << 1 << -1;
    QTest::newRow("verification: resend") << 0 << QByteArray("emailVerifyButton") << QByteArray("verificationPanel")
                                          << 2 << -1;
    QTest::newRow("verification: password") << 0 << QByteArray("changePasswordButton")
                                            << QByteArray("verificationPanel") << 0 << -1;
    QTest::newRow("active sessions") << 1 << QByteArray() << QByteArray() << 0 << -1;
    QTest::newRow("easy-login approval") << 4 << QByteArray() << QByteArray() << 0 << -1;
    QTest::newRow("easy-login confirmation") << 4 << QByteArray("easyLoginCheck") << QByteArray("easyLoginConfirmPanel")
                                             << 0 << -1;
}

void ProfileScreensTest::focusGraph()
{
    QFETCH(int, tab);
    QFETCH(QByteArray, opener);
    QFETCH(QByteArray, dialog);
    QFETCH(int, codeStep);
    QFETCH(int, daysLeft);
    // Set before the tab opens, since the dashboard reads it on loading. With 0 days there is no
    // subscription and with 4 it is nearly over; -1 leaves the sample as it is.
    if (daysLeft >= 0)
        testservice::setSubscriptionDaysLeft(m_rig->service, 7, daysLeft);
    openTab(tab);
    if (tab == 0) {
        // The verify button works with the stored address, and late answers would still show or
        // hide controls, so the form has to be complete before anything is opened or explored.
        QTRY_COMPARE(find("emailFieldInput")->property("text").toString(), QString("user7@example.com"));
        QTRY_VERIFY(!ProfileProvider::instance().isLoading());
    }
    if (tab == 1)
        QTRY_COMPARE(ProfileProvider::instance().sessions().size(), 3);
    if (tab == 4) {
        QTRY_VERIFY(find("easyLoginCode")->hasActiveFocus());
        // A code the sample service knows, so the check button can open the confirmation in the
        // row that asks for it.
        type("K7M2PQ");
    }
    FocusGraphOptions options;
    if (!opener.isEmpty()) {
        clickOn(opener.constData());
        QTRY_VERIFY(find(dialog.constData()) && find(dialog.constData())->isVisible());
        // While a dialog is open the page behind it is out of reach, so the exploration is limited
        // to the dialog's panel.
        options.scope = find(dialog.constData());
    }
    if (codeStep > 0) {
        auto *state = popup("verificationModal")->property("modalState").value<VerificationModalState *>();
        QVERIFY(state);
        state->setTickIntervalMs(24 * 3600 * 1000); // the test is the clock
        clickOn("verificationPrimary");
        QTRY_VERIFY(state->codeSent());
        QTRY_VERIFY(find("verificationCodeInput")->hasActiveFocus());
        // For step 1 the condition fails at once and nothing ticks. For step 2 the 120 ticks use
        // up the 120 seconds, so the resend button becomes part of the graph.
        for (int i = 0; codeStep == 2 && i < 120; ++i)
            state->tick();
        QCOMPARE(find("resendButton")->isVisible(), codeStep == 2);
    }
    QTest::qWait(400); // fades done
    // The exploration starts from the focused item, so without one there would be nothing to
    // follow.
    QVERIFY(focused());
    const FocusGraph graph = exploreFocus(m_view->view, QStringLiteral("account, ") + QTest::currentDataTag(), options);
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
    // A single control with no way out and nothing around it would prove nothing, so at least two
    // have to be reached.
    QVERIFY(graph.reached > 1);
}

// Windows and key events need a full application with a display platform, unlike the tests of the
// plain rules.
QTEST_MAIN(ProfileScreensTest)
#include "tst_profile_screens.moc"
