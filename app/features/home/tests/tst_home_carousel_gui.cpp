// The home tab's carousels, a topic page and the continue-watching tab inside
// the main shell on a private X server with OpenGL, against the test service
// and its sample images, signed in with titles in progress. Grabs are saved
// under gui-grabs/ in the working directory.
#include "main/static_qml_modules.h"
#include "catalogue_sample.h"
#include "core/input/focus_navigator.h"
#include "feed_endpoints.h"
#include "features/home/home_provider.h"
#include "features/shell/shell_provider.h"
#include "repositories/content_repository.h"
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

class CarouselGuiTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void grabs();

private:
    QDir m_grabs;
};

void CarouselGuiTest::initTestCase()
{
    registerAppFonts();
    m_grabs = QDir(QDir::currentPath() + "/gui-grabs");
    QVERIFY(m_grabs.mkpath("."));
}

void CarouselGuiTest::grabs()
{
    SampleMedia media;
    AppRig rig;
    QVERIFY(signInAs(rig.service, 9));
    int films = 0;
    for (const testservice::CatalogueTitle &t : testservice::catalogue::titles()) {
        if (t.series && t.episode(1, 2))
            QVERIFY(await(Lv::read(contentRepositoryProvider)->saveProgress(t.id, 900, 2400, 1, 2)).success());
        else if (!t.series && films++ < 4)
            QVERIFY(await(Lv::read(contentRepositoryProvider)->saveProgress(t.id, 1500 + films * 300, 6000)).success());
    }

    ShellProvider::instance().resetToInitialState();
    testservice::setHomeRowsPerPage(20);
    TestView view(shellScene(), {1280, 800});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_VERIFY_WITH_TIMEOUT(view.find("heroSlider") && view.find("heroSlider")->height() > 0, 10000);
    // The first slide's backdrop arrives (1: Image.Ready) and fades in.
    QTRY_VERIFY_WITH_TIMEOUT(findUnder(view.find("heroSlide0"), QStringLiteral("heroBackdrop"))
                                 && findUnder(view.find("heroSlide0"), QStringLiteral("heroBackdrop"))->property("status").toInt() == 1,
                             10000);
    QTest::qWait(500);
    const QImage home = view.view.grabWindow();
    QVERIFY(home.save(m_grabs.filePath("home-hero.png")));
    QVERIFY(drawnShare(home) > 0.3);

    // Down the feed: the continue-watching row and the banner slider.
    QQuickItem *rows = view.find("feedRows");
    QTRY_VERIFY_WITH_TIMEOUT(view.find("row_continue"), 5000);
    rows->setProperty("contentY", view.find("row_continue")->y() - 20);
    QTest::qWait(1500);
    const QImage continueRow = view.view.grabWindow();
    QVERIFY(continueRow.save(m_grabs.filePath("home-continue-row.png")));
    // The row's progress cards are drawn (panels, posters, titles).
    QQuickItem *continueCards = findUnder(view.find("row_continue"), QStringLiteral("rowList"));
    QVERIFY(continueCards);
    const double cardsDrawn = drawnShare(grabbedPart(continueRow, continueCards));
    QVERIFY2(cardsDrawn > 0.3, qPrintable(QString::number(cardsDrawn)));
    // By keys: from the first row's cards down to a progress card, up to its
    // close button, then to the row's heading link.
    QVERIFY(FocusNavigator::instance().focusFirstIn(view.find("homeScreen")));
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up}) {
        QTest::keyClick(&view.view, k);
        QTest::qWait(400);
    }
    QTRY_COMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("continueRemove"));
    QTest::qWait(400);
    const QImage closeFocused = view.view.grabWindow();
    QVERIFY(closeFocused.save(m_grabs.filePath("home-continue-close-focused.png")));
    // Each focused control shows its ring: its place changes when the focus comes and when it goes.
    QQuickItem *close = view.view.activeFocusItem();
    const double closeRing = colourShare(grabbedPart(closeFocused, close, 3), Qt::white, 40);
    QVERIFY2(closeRing > 0.02, qPrintable(QString::number(closeRing)));
    QTest::keyClick(&view.view, Qt::Key_Up);
    QTRY_COMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("continueSeeAll"));
    QTest::qWait(400);
    const QImage headingFocused = view.view.grabWindow();
    QVERIFY(headingFocused.save(m_grabs.filePath("home-continue-heading-focused.png")));
    QQuickItem *seeAll = view.view.activeFocusItem();
    const double linkChange = changedShare(grabbedPart(closeFocused, seeAll, 3), grabbedPart(headingFocused, seeAll, 3));
    QVERIFY2(linkChange > 0.02, qPrintable(QString::number(linkChange)));
    const double closeChange = changedShare(grabbedPart(closeFocused, close, 3), grabbedPart(headingFocused, close, 3));
    QVERIFY2(closeChange > 0.02, qPrintable(QString::number(closeChange)));
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        if (QQuickItem *s = view.find("row_banners"))
            rows->setProperty("contentY", s->y() - 220);
        else
            rows->setProperty("contentY", rows->property("contentY").toReal() + 400);
        return view.find("banner0") != nullptr;
    }(), 8000);
    QTest::qWait(1500);
    const QImage sliderGrab = view.view.grabWindow();
    QVERIFY(sliderGrab.save(m_grabs.filePath("home-slider.png")));
    // The first banner's picture fills its box.
    const double bannerDrawn = drawnShare(grabbedPart(sliderGrab, view.find("banner0")));
    QVERIFY2(bannerDrawn > 0.5, qPrintable(QString::number(bannerDrawn)));

    // The link dialog of the web banner.
    if (QQuickItem *slider = view.find("imageSlider")) {
        QObject *c = slider->findChild<QObject *>("sliderCarousel");
        QMetaObject::invokeMethod(c, "step", Q_ARG(int, 1));
        QTest::qWait(900);
        QQuickItem *banner = view.find("banner3");
        QVERIFY(banner);
        QTest::mouseClick(&view.view, Qt::LeftButton, {},
                          banner->mapToScene(QPointF(banner->width() / 2, banner->height() / 2)).toPoint());
        QTest::qWait(600);
        const QImage dialog = view.view.grabWindow();
        QVERIFY(dialog.save(m_grabs.filePath("home-link-dialog.png")));
        // The dialog stands over a dimmed page.
        QQuickItem *box = qobject_cast<QQuickItem *>(findInWindow(view.view.contentItem(), QStringLiteral("externalLinkMessage")));
        QVERIFY(box && box->isVisible());
        QVERIFY(drawnShare(grabbedPart(dialog, box)) > 0.05);
        QVERIFY2(meanLightness(dialog) < meanLightness(sliderGrab),
                 qPrintable(QStringLiteral("%1 %2").arg(meanLightness(dialog)).arg(meanLightness(sliderGrab))));
        QTest::keyClick(&view.view, Qt::Key_Escape);
        QTest::qWait(400);
    }

    // A topic page.
    const testservice::CatalogueTopic *topic = nullptr;
    for (const testservice::CatalogueTopic &t : testservice::catalogue::topics())
        if (!t.group.isEmpty() && !topic)
            topic = &t;
    ShellProvider::instance().openTopic(topic->slug);
    QTRY_VERIFY_WITH_TIMEOUT(view.find("topicScreen"), 5000);
    QTest::qWait(2000);
    const QImage topicPage = view.view.grabWindow();
    QVERIFY(topicPage.save(m_grabs.filePath("topic-page.png")));
    // The topic's rows are drawn in place of the home feed.
    QVERIFY(drawnShare(topicPage) > 0.2);
    QVERIFY(changedShare(topicPage, sliderGrab) > 0.2);
    QQuickItem *topicRows = findUnder(view.find("topicScreen"), QStringLiteral("feedRows"));
    QVERIFY(topicRows);
    QTRY_VERIFY_WITH_TIMEOUT([&] {
        QQuickItem *r = view.find("topicViewAll");
        if (QQuickItem *list = topicRows)
            list->setProperty("contentY", list->property("contentHeight").toReal() + list->property("originY").toReal()
                                              - list->height());
        return r && r->isVisible();
    }(), 8000);
    // Settled at the end of the page, with the button in view.
    QTest::qWait(1200);
    if (topicRows)
        topicRows->setProperty("contentY", topicRows->property("contentHeight").toReal()
                                               + topicRows->property("originY").toReal() - topicRows->height());
    QTest::qWait(600);
    const QImage topicEnd = view.view.grabWindow();
    QVERIFY(topicEnd.save(m_grabs.filePath("topic-page-end.png")));
    // The view-all button is drawn in sight (its outline and label).
    QQuickItem *viewAll = view.find("topicViewAll");
    QVERIFY(FocusNavigator::inSight(viewAll));
    const double buttonDrawn = drawnShare(grabbedPart(topicEnd, viewAll));
    QVERIFY2(buttonDrawn > 0.05, qPrintable(QString::number(buttonDrawn)));

    // The continue-watching tab.
    ShellProvider::instance().setTabIndex(2);
    QTRY_VERIFY_WITH_TIMEOUT(view.find("continueGrid") && view.find("continueGrid")->isVisible(), 5000);
    QTest::qWait(1800);
    const QImage tab = view.view.grabWindow();
    QVERIFY(tab.save(m_grabs.filePath("continue-watching-tab.png")));
    QVERIFY(drawnShare(tab) > 0.1);

    FocusNavigator::instance().detach();
    testservice::setHomeRowsPerPage(0);
    HomeProvider::instance().reset();
    await(Lv::services().session().end());
}

LV_TEST_MAIN(argc, argv)
{
    return runOnPrivateDisplay<CarouselGuiTest>(argc, argv, {1280, 800});
}

#include "tst_home_carousel_gui.moc"
