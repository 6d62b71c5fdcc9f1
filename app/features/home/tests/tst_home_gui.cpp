// The home tab inside the main shell on a private X server with OpenGL, against
// the test service and its sample images: grabs with performance mode off and
// on, and after the focus moved three rows down and two cards along. Saved
// under gui-grabs/ in the working directory.
#include "main/static_qml_modules.h"
#include "core/input/focus_navigator.h"
#include "features/home/home_provider.h"
#include "features/shell/shell_provider.h"
#include "services/global_data_service.h"
#include "utils/app_fonts.h"

#include "sample_media.h"
#include "ui/app_rig.h"
#include "ui/opengl_display.h"
#include "ui/grab_checks.h"
#include "ui/shell_scene.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include <QDir>

using namespace lv;
using namespace lv::test;

class HomeGuiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void grabs();

private:
    QDir m_grabs;
};

void HomeGuiTest::initTestCase()
{
    registerAppFonts();
    m_grabs = QDir(QDir::currentPath() + "/gui-grabs");
    QVERIFY(m_grabs.mkpath("."));
}

void HomeGuiTest::grabs()
{
    SampleMedia media;
    AppRig rig;
    ShellProvider::instance().resetToInitialState();
    TestView view(shellScene(), {1280, 800});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    // A search of the whole scene is slow enough to starve the first load when
    // repeated at every turn of the event loop: look twice a second.
    QVERIFY(QTest::qWaitFor([&] {
        QTest::qWait(500);
        return view.find("row_series-updates") != nullptr;
    }, 30000));
    QTRY_VERIFY_WITH_TIMEOUT(imagesSettled(view.view.contentItem()), 10000);
    QTest::qWait(500); // posters fade in

    const QImage home = view.view.grabWindow();
    QVERIFY(home.save(m_grabs.filePath("home.png")));
    QVERIFY(drawnShare(home) > 0.2);
    // The hero's corners, 24 px above and 4 px below: the page's colour just
    // outside their curves.
    {
        QQuickItem *hero = view.find("heroSlider");
        QVERIFY(hero);
        const QRect box = hero->mapRectToScene(QRectF(0, 0, hero->width(), hero->height())).toRect();
        const QColor page(0x0F, 0x0F, 0x0F);
        const QList<QPoint> outside{box.topLeft() + QPoint(3, 3), box.topRight() + QPoint(-3, 3),
                                    box.bottomLeft() + QPoint(0, 0), box.bottomRight() + QPoint(0, 0)};
        for (const QPoint &p : outside)
            QVERIFY2(QColor(home.pixel(p)) == page, qPrintable(QColor(home.pixel(p)).name()));
    }

    // Rows held as pictures during a slide change look as they do live.
    {
        QQuickItem *rows = view.find("feedRows");
        rows->setProperty("changingRows", 1);
        QTest::qWait(200);
        const QImage held = view.view.grabWindow();
        rows->setProperty("changingRows", 0);
        QVERIFY(held.save(m_grabs.filePath("home-rows-held.png")));
        const double heldChange = changedShare(home, held);
        QVERIFY2(heldChange < 0.002, qPrintable(QString::number(heldChange)));
    }

    // Performance mode: the same page, only the glass of the hero's arrows is
    // drawn without its blur.
    GlobalDataService::instance().togglePerformanceMode(true);
    QTest::qWait(400);
    const QImage plain = view.view.grabWindow();
    QVERIFY(plain.save(m_grabs.filePath("home-performance.png")));
    QVERIFY(drawnShare(plain) > 0.2);
    const double pageChange = changedShare(home, plain);
    QVERIFY2(pageChange < 0.02, qPrintable(QString::number(pageChange)));
    QQuickItem *arrow = view.find("heroPrevious");
    QVERIFY(arrow && arrow->isVisible());
    // Over the shaded corner of the backdrop the blur and the plain fill are
    // close in colour: a small step counts.
    const double glassChange = changedShare(grabbedPart(home, arrow), grabbedPart(plain, arrow), 2);
    QVERIFY2(glassChange > 0.1, qPrintable(QString::number(glassChange)));
    GlobalDataService::instance().togglePerformanceMode(false);

    QVERIFY(FocusNavigator::instance().focusFirstIn(view.find("homeScreen")));
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Down, Qt::Key_Down, Qt::Key_Left, Qt::Key_Left}) {
        QTest::keyClick(&view.view, k);
        QTest::qWait(350);
    }
    QTRY_VERIFY_WITH_TIMEOUT(imagesSettled(view.view.contentItem()), 10000);
    QTest::qWait(600);
    const QImage moved = view.view.grabWindow();
    QVERIFY(moved.save(m_grabs.filePath("home-focus-moved.png")));
    // The page scrolled to the focused card, which is drawn with its ring.
    QQuickItem *focused = view.view.activeFocusItem();
    QVERIFY(focused && !focused->objectName().isEmpty());
    QVERIFY(changedShare(grabbedPart(home, view.find("feedRows")), grabbedPart(moved, view.find("feedRows"))) > 0.2);
    const double ring = colourShare(grabbedPart(moved, focused, 3), Qt::white, 40);
    QVERIFY2(ring > 0.01, qPrintable(QString::number(ring)));
    // One more step along: the ring leaves the card it was on.
    QTest::keyClick(&view.view, Qt::Key_Left);
    QTRY_VERIFY(view.view.activeFocusItem() != focused);
    QTest::qWait(600);
    const QImage stepped = view.view.grabWindow();
    const double left = changedShare(grabbedPart(moved, focused, 3), grabbedPart(stepped, focused, 3));
    QVERIFY2(left > 0.01, qPrintable(QString::number(left)));

    // A title opened from this lower row and closed by Back: the same card
    // has the focus again and the feed has not moved.
    QQuickItem *card = view.view.activeFocusItem();
    QQuickItem *rows = view.find("feedRows");
    const qreal scrolled = rows->property("contentY").toReal();
    QVERIFY(scrolled > 0);
    ShellProvider &shell = ShellProvider::instance();
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(shell.history().size(), 2);
    QTRY_VERIFY(view.view.activeFocusItem() && !rows->isAncestorOf(view.view.activeFocusItem()));
    QTest::qWait(400);
    QTest::keyClick(&view.view, Qt::Key_Back);
    QTRY_COMPARE(shell.history().size(), 1);
    QTRY_COMPARE(view.view.activeFocusItem(), card);
    QTest::qWait(300);
    QCOMPARE(rows->property("contentY").toReal(), scrolled);

    // The arrows leave the page for the sidebar's chosen entry and the header,
    // each drawn with its focus ring, and come back to the card.
    const auto pressUntil = [&](Qt::Key key, const char *area) {
        QQuickItem *target = view.find(area);
        for (int i = 0; i < 12 && !target->isAncestorOf(view.view.activeFocusItem()); ++i) {
            QTest::keyClick(&view.view, key);
            QTest::qWait(150);
        }
        return target->isAncestorOf(view.view.activeFocusItem());
    };
    QVERIFY(pressUntil(Qt::Key_Right, "sidebar"));
    QCOMPARE(view.view.activeFocusItem(), view.find("navEntry0"));
    QTest::qWait(400);
    const QImage sidebar = view.view.grabWindow();
    QVERIFY(sidebar.save(m_grabs.filePath("home-sidebar-from-page.png")));
    QVERIFY2(colourShare(grabbedPart(sidebar, view.find("navEntry0"), 3), Qt::white, 40) > 0.01, "no ring");
    QTest::keyClick(&view.view, Qt::Key_Left);
    QTRY_VERIFY(rows->isAncestorOf(view.view.activeFocusItem()));
    QVERIFY(pressUntil(Qt::Key_Up, "appHeaderDock"));
    QTest::qWait(400);
    const QImage header = view.view.grabWindow();
    QVERIFY(header.save(m_grabs.filePath("home-header-from-page.png")));
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTRY_VERIFY(rows->isAncestorOf(view.view.activeFocusItem()) || view.find("homeScreen")->isAncestorOf(view.view.activeFocusItem()));
    FocusNavigator::instance().detach();
    HomeProvider::instance().reset();
}

LV_TEST_MAIN(argc, argv)
{
    return runOnPrivateDisplay<HomeGuiTest>(argc, argv, {1280, 800});
}

#include "tst_home_gui.moc"
