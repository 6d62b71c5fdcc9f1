// The watchlist tab and the notifications page inside the main shell on a
// private X server with OpenGL, against the test service and its sample
// images: the grid (with the remove button of the card under the pointer), the
// guest view, and the notifications list. Saved under gui-grabs/.
#include "main/static_qml_modules.h"
#include "core/input/focus_navigator.h"
#include "features/auth/auth_provider.h"
#include "features/shell/shell_provider.h"
#include "repositories/content_repository.h"
#include "utils/app_fonts.h"

#include "catalogue_images.h"
#include "catalogue_sample.h"
#include "ui/app_rig.h"
#include "ui/opengl_display.h"
#include "ui/shell_scene.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QDir>
#include <QSslConfiguration>
#include <QStandardPaths>

using namespace lv;
using namespace lv::test;

class WatchlistGuiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void grabs();

private:
    QDir m_grabs;
};

void WatchlistGuiTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    registerAppFonts();
    m_grabs = QDir(QDir::currentPath() + "/gui-grabs");
    QVERIFY(m_grabs.mkpath("."));
}

void WatchlistGuiTest::grabs()
{
    sharedPki();
    QSslConfiguration::setDefaultConfiguration(trustingTestCa());
    testservice::CatalogueImages images(sharedPki());
    QVERIFY(images.isListening());
    AppRig rig;
    QVERIFY(signInAs(rig.service, 7));
    const auto content = Lv::read(contentRepositoryProvider);
    for (int i = 0; i < 14; ++i)
        QVERIFY(await(content->addToWatchlist(testservice::catalogue::firstTitleId + 3 * i)).isSuccess());

    ShellProvider::instance().resetToInitialState();
    TestView view(shellScene(true), {1280, 800});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_VERIFY(view.find("navEntry3"));
    ShellProvider::instance().setTabIndex(3);
    QTRY_COMPARE(ShellProvider::instance().mainTabIndex(), 3);
    const QByteArray newest = QByteArray::number(testservice::catalogue::firstTitleId + 3 * 13);
    QTRY_VERIFY_WITH_TIMEOUT(view.find("watchlistCard" + newest), 10000);
    QTest::qWait(3000); // posters arrive and fade in
    // The home tab has cards of the same titles: the watchlist's own.
    QTest::mouseMove(&view.view, centreOf(view.find("watchlistCard" + newest)));
    QTRY_COMPARE(view.find("watchlistRemove" + newest)->opacity(), 1.0);
    QTest::qWait(300);
    QVERIFY(view.view.grabWindow().save(m_grabs.filePath("watchlist-gui.png")));
    // By keys: Up from the focused card reaches its remove button.
    QTest::mouseMove(&view.view, QPoint(640, 795));
    QVERIFY(FocusNavigator::instance().focusFirstIn(view.find("watchlistScreen")));
    QTRY_VERIFY(view.find("watchlistCard" + newest)->property("card").value<QQuickItem *>()->hasActiveFocus());
    QTest::keyClick(&view.view, Qt::Key_Up);
    QTRY_VERIFY(view.find("watchlistRemove" + newest)->hasActiveFocus());
    QTest::qWait(400);
    QVERIFY(view.view.grabWindow().save(m_grabs.filePath("watchlist-remove-focused.png")));

    QTest::mouseClick(&view.view, Qt::LeftButton, {}, centreOf(view.find("headerNotifications")));
    QTRY_VERIFY(view.find("notificationRow30"));
    QTest::qWait(600);
    QVERIFY(view.view.grabWindow().save(m_grabs.filePath("notifications-gui.png")));

    ShellProvider::instance().goBack();
    await(Lv::services().session().end());
    QCoro::waitFor(AuthProvider::instance().checkAuthStatus());
    QTRY_VERIFY(view.find("watchlistGuest"));
    QTest::qWait(600);
    QVERIFY(view.view.grabWindow().save(m_grabs.filePath("watchlist-guest-gui.png")));
    FocusNavigator::instance().detach();
}

LV_TEST_MAIN(argc, argv)
{
    return runOnPrivateDisplay<WatchlistGuiTest>(argc, argv, {1280, 800});
}

#include "tst_watchlist_gui.moc"
