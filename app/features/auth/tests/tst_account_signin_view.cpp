// The sign-in screen in the root navigator against the test service: idle with
// the hint, the password form by keyboard, the hand-over to the shell, the
// device-limit dialog and a refused password; the screen's own buttons by the
// keys of a game pad, and the dialog's focus graph.
#include "main/static_qml_modules.h"
#include "features/auth/auth_provider.h"
#include "features/auth/cinematic_auth_state.h"

#include "auth_endpoints.h"
#include "core/input/focus_navigator.h"
#include "services/root_navigator.h"
#include "utils/app_fonts.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/sign_in_support.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QJsonDocument>
#include <QQuickWindow>
#include <QRegularExpression>

using namespace lv;
using namespace lv::test;
namespace sample = testservice::sampleAuth;

namespace {

QJsonObject lastLogin(const testservice::TestService &service)
{
    for (auto it = service.requests().crbegin(); it != service.requests().crend(); ++it)
        if (it->path.endsWith("/auth/login"))
            return QJsonDocument::fromJson(it->body).object();
    return {};
}

} // namespace

class SignInViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        sharedPki();
        registerAppFonts();
        QVERIFY(standInForTheShell(m_dir));
    }
    void init()
    {
        delete GlobalProviders::existing<AuthProvider>();
        ToastUtils::instance().reset();
    }
    void idleShowsTheHint();
    void keyOpensTheFormAndEscapeClosesIt();
    void signInHandsOverToTheShell();
    void deviceLimitByKeyboard_data();
    void deviceLimitByKeyboard();
    void deviceLimitGoesWithItsScreen();
    void wrongPasswordShowsTheServiceText();
    void screenButtonsByKeys();
    void deviceLimitFocusGraph();

private:
    QQuickItem *screen(const TestView &view) const { return topScreenIn(view); }
    CinematicAuthState *state(const TestView &view) const { return signInStateIn(view); }
    // Opens the form and types the identifier and password, the keyboard alone.
    void typeCredentials(TestView &view, const QString &identifier, const QString &password)
    {
        QTest::keyClick(&view.view, Qt::Key_Space);
        QTRY_VERIFY(state(view)->formShown());
        QTest::keyClick(&view.view, Qt::Key_Tab);
        QTRY_VERIFY(view.find("loginIdentifierInput")->hasActiveFocus());
        typeText(&view.view, identifier);
        QTest::keyClick(&view.view, Qt::Key_Tab);
        QTRY_VERIFY(view.find("loginPasswordInput")->hasActiveFocus());
        typeText(&view.view, password);
    }

    QTemporaryDir m_dir;
};

void SignInViewTest::idleShowsTheHint()
{
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    QTRY_VERIFY(screen(view) && screen(view)->objectName() == "cinematicAuthScreen");
    QCOMPARE(textOf(view.find("authHint")), "برای ورود یک کلید را فشار دهید");
    QTRY_COMPARE(view.find("authHint")->opacity(), 1.0);
    QVERIFY(screen(view)->hasActiveFocus());
    // The panel waits beyond the right edge.
    QVERIFY(view.find("authPanel")->x() >= 1100);
    QVERIFY(!view.find("authPanel")->isEnabled());
    QCOMPARE(view.find("muteIcon")->property("glyph").toInt(), 0xECA0);
    QCOMPARE(view.find("introVideo")->property("volume").toInt(), 0);

    // M toggles the sound and opens nothing; F5 does nothing, and Tab opens
    // nothing either: it steps to the screen's own buttons.
    QTest::keyClick(&view.view, Qt::Key_M);
    QCOMPARE(view.find("muteIcon")->property("glyph").toInt(), 0xEC9C);
    QCOMPARE(view.find("introVideo")->property("volume").toInt(), 100);
    QTest::keyClick(&view.view, Qt::Key_F5);
    QVERIFY(screen(view)->hasActiveFocus());
    QTest::keyClick(&view.view, Qt::Key_Tab);
    QVERIFY(!state(view)->formShown());
    QVERIFY(view.view.activeFocusItem() && view.view.activeFocusItem()->objectName().endsWith("Button"));
    QVERIFY(!view.find("authPanel")->isAncestorOf(view.view.activeFocusItem()));
}

void SignInViewTest::keyOpensTheFormAndEscapeClosesIt()
{
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    QTRY_VERIFY(screen(view) && screen(view)->objectName() == "cinematicAuthScreen");
    QTest::keyClick(&view.view, Qt::Key_K);
    QTRY_VERIFY(state(view)->formShown());
    // The panel's right edge comes to rest 64 px inside the window.
    QQuickItem *panel = view.find("authPanel");
    QTRY_COMPARE(panel->x() + panel->width(), 1100.0 - 64);
    QCOMPARE(textOf(view.find("authHint")).isEmpty(), false);
    QTRY_COMPARE(view.find("authHint")->opacity(), 0.0);
    // The key is not typed anywhere; the screen keeps the focus until Tab.
    QVERIFY(screen(view)->hasActiveFocus());
    QTest::keyClick(&view.view, Qt::Key_Tab);
    QTRY_VERIFY(view.find("loginIdentifierInput")->hasActiveFocus());
    typeText(&view.view, "a b");
    QCOMPARE(state(view)->loginIdentifier(), "a b"); // Space is typed in a field

    QTest::keyClick(&view.view, Qt::Key_Escape);
    QTRY_VERIFY(screen(view)->hasActiveFocus());
    QVERIFY(state(view)->formShown());
    QTest::keyClick(&view.view, Qt::Key_Escape);
    QTRY_VERIFY(!state(view)->formShown());
    QTRY_VERIFY(panel->x() >= 1100);
    QCOMPARE(state(view)->loginIdentifier(), "a b");
}

void SignInViewTest::signInHandsOverToTheShell()
{
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    QTRY_VERIFY(screen(view) && screen(view)->objectName() == "cinematicAuthScreen");
    typeCredentials(view, "sara", sample::saraPassword());
    QVERIFY(view.find("signInButton")->isEnabled());
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::MainShell);
    QTRY_VERIFY_WITH_TIMEOUT(screen(view) && screen(view)->objectName() == "mainShell", 3000);
    QTRY_COMPARE(view.find("rootNavigator")->property("depth").toInt(), 1);
    QCOMPARE(AuthProvider::instance().displayName(), "سارا محمدی");
}

void SignInViewTest::deviceLimitByKeyboard_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("the second session, chosen by Tab and Enter") << true;
    QTest::newRow("Escape cancels") << false;
}

void SignInViewTest::deviceLimitByKeyboard()
{
    QFETCH(bool, choose);
    // The dialog's bindings read the choice until the dialog is gone.
    QTest::failOnWarning(QRegularExpression("TypeError"));
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    QTRY_VERIFY(screen(view) && screen(view)->objectName() == "cinematicAuthScreen");
    typeCredentials(view, "reza", sample::rezaPassword());
    QTest::keyClick(&view.view, Qt::Key_Return);

    QTRY_VERIFY(view.find("deviceLimitPanel") && view.find("deviceLimitPanel")->isVisible());
    QCOMPARE(textOf(view.find("deviceLimitTitle")), "سقف دستگاه‌ها پر است");
    QCOMPARE(textOf(view.find("deviceLimitMessage")),
             "سقف دستگاه‌های این حساب پر است. برای ادامه، یکی از نشست‌ها را خاتمه دهید.");
    QQuickItem *first = qobject_cast<QQuickItem *>(findInWindow(view.view.contentItem(), "sessionRow0"));
    QQuickItem *second = qobject_cast<QQuickItem *>(findInWindow(view.view.contentItem(), "sessionRow1"));
    QVERIFY(first && second);
    QCOMPARE(first->property("title").toString(), "REZA-LAPTOP");
    QCOMPARE(first->property("subtitle").toString(), "windows · ۱۴۰۳/۰۲/۱۵ - ۲۱:۴۰ · آنلاین");
    QCOMPARE(second->property("title").toString(), "web");
    QCOMPARE(second->property("subtitle").toString(), "web · ۱۴۰۳/۰۱/۲۸ - ۰۹:۱۲");
    // The first row's button has the focus when the dialog opens.
    QQuickItem *focused = view.view.activeFocusItem();
    QTRY_VERIFY((focused = view.view.activeFocusItem()) && focused->objectName() == "endSessionButton");

    if (!choose) {
        QTest::keyClick(&view.view, Qt::Key_Escape);
        QTRY_VERIFY(!view.find("deviceLimitPanel") || !view.find("deviceLimitPanel")->isVisible());
        QTest::qWait(300);
        QCOMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::CinematicAuthScreen);
        QCOMPARE(state(view)->loginIdentifier(), "reza");
        QCOMPARE(state(view)->loginPassword(), sample::rezaPassword());
        QVERIFY(!lastLogin(rig.service).contains("replace_session_id"));
        return;
    }
    QTest::keyClick(&view.view, Qt::Key_Tab);
    QTRY_VERIFY(second->isAncestorOf(view.view.activeFocusItem()));
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::MainShell);
    QCOMPARE(lastLogin(rig.service).value("replace_session_id").toInteger(), sample::rezaSessionIds[1]);
    QTRY_VERIFY(!view.find("deviceLimitPanel"));
}

// The screen that asked is replaced (a session expiry, a restart): its dialog
// goes with it, answering nothing, and the new screen is not covered.
void SignInViewTest::deviceLimitGoesWithItsScreen()
{
    QTest::failOnWarning(QRegularExpression("TypeError"));
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    QTRY_VERIFY(screen(view) && screen(view)->objectName() == "cinematicAuthScreen");
    QQuickItem *asking = screen(view);
    typeCredentials(view, "reza", sample::rezaPassword());
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_VERIFY(view.find("deviceLimitPanel") && view.find("deviceLimitPanel")->isVisible());

    QVERIFY(RootNavigator::instance().replaceAll(RootNavigator::Screen::CinematicAuthScreen, 600));
    QTRY_VERIFY(screen(view) && screen(view) != asking);
    QTRY_VERIFY(!view.find("deviceLimitPanel") || !view.find("deviceLimitPanel")->isVisible());
    QTest::qWait(800); // the old screen's fade is over
    QVERIFY(!view.find("deviceLimitPanel"));
    QVERIFY(!lastLogin(rig.service).contains("replace_session_id"));
    QTRY_VERIFY(screen(view)->hasActiveFocus());
}

void SignInViewTest::wrongPasswordShowsTheServiceText()
{
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    QTRY_VERIFY(screen(view) && screen(view)->objectName() == "cinematicAuthScreen");
    typeCredentials(view, "sara", "Sara-0000");
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_VERIFY(ToastUtils::instance().isVisible());
    QCOMPARE(ToastUtils::instance().message(), "نام کاربری یا رمز عبور اشتباه است.");
    QVERIFY(ToastUtils::instance().isError());
    QCOMPARE(RootNavigator::instance().topScreen(), RootNavigator::Screen::CinematicAuthScreen);
    QCOMPARE(state(view)->loginPassword(), "Sara-0000");
}

// The mute button and the title bar's buttons, by the keys of a game pad.
void SignInViewTest::screenButtonsByKeys()
{
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_VERIFY(screen(view) && screen(view)->objectName() == "cinematicAuthScreen");
    QTRY_VERIFY(screen(view)->hasActiveFocus());
    const auto focused = [&view] {
        QQuickItem *item = view.view.activeFocusItem();
        return item ? item->objectName() : QString();
    };

    // Idle, where every arrow opens the form: the shoulder reaches the title bar.
    QTest::keyClick(&view.view, Qt::Key_Tab, Qt::ControlModifier);
    QTRY_COMPARE(focused(), "authMinimizeButton");
    QTest::keyClick(&view.view, Qt::Key_Right);
    QCOMPARE(focused(), "authMaximizeButton");
    QTest::keyClick(&view.view, Qt::Key_Right);
    QCOMPARE(focused(), "authCloseButton");
    QTest::keyClick(&view.view, Qt::Key_Left);
    QTest::keyClick(&view.view, Qt::Key_Left);
    QCOMPARE(focused(), "authMinimizeButton");
    QTest::keyClick(&view.view, Qt::Key_Left);
    QCOMPARE(focused(), "muteButton");
    QVERIFY(!state(view)->formShown());
    {
        const QString dir = qEnvironmentVariable("LV_GRAB_DIR", QDir::currentPath() + QStringLiteral("/grabs"));
        QDir().mkpath(dir);
        QTest::qWait(300);
        view.view.grabWindow().save(dir + QStringLiteral("/signin_idle_mute_focused.png"));
    }

    // A sounds, Enter mutes again, M too; none of them opens the form.
    QVERIFY(state(view)->muted());
    QTest::keyClick(&view.view, Qt::Key_Select);
    QVERIFY(!state(view)->muted());
    QTest::keyClick(&view.view, Qt::Key_Return);
    QVERIFY(state(view)->muted());
    QTest::keyClick(&view.view, Qt::Key_M);
    QVERIFY(!state(view)->muted());
    QVERIFY(!state(view)->formShown());
    QTest::keyClick(&view.view, Qt::Key_Right);
    QVERIFY(focused().startsWith("auth"));

    // Escape gives the keys back to the screen, where a key opens the form;
    // from the form's top field Up reaches the title bar, and Enter maximises.
    QTest::keyClick(&view.view, Qt::Key_Escape);
    QTRY_VERIFY(screen(view)->hasActiveFocus());
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTRY_VERIFY(state(view)->formShown());
    // At once, the panel still sliding in: the next arrow enters the form.
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTRY_COMPARE(focused(), "loginIdentifierInput");
    QTest::keyClick(&view.view, Qt::Key_Up);
    QTRY_VERIFY(focused().startsWith("auth") && focused().endsWith("Button"));
    view.find("authMaximizeButton")->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(view.view.visibility(), QWindow::Maximized);
    QTest::keyClick(&view.view, Qt::Key_Select);
    QTRY_VERIFY(view.view.visibility() != QWindow::Maximized);
    QVERIFY(state(view)->formShown());
}

void SignInViewTest::deviceLimitFocusGraph()
{
    AppRig rig;
    TestView view(kSignInScene, {1100, 720});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_VERIFY(screen(view) && screen(view)->objectName() == "cinematicAuthScreen");
    typeCredentials(view, "reza", sample::rezaPassword());
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_VERIFY(view.find("deviceLimitPanel") && view.find("deviceLimitPanel")->isVisible());
    QTRY_VERIFY(view.view.activeFocusItem() && view.view.activeFocusItem()->objectName() == "endSessionButton");
    QTest::qWait(300);
    const FocusGraph graph =
        exploreFocus(view.view, "sign-in, device-limit dialog", {.scope = view.find("deviceLimitPanel")});
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
    QCOMPARE(graph.controls, 3); // both sessions' buttons and cancel
}

QTEST_MAIN(SignInViewTest)
#include "tst_account_signin_view.moc"
