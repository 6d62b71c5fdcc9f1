// The person page and the works grid as views against the local test service,
// by keyboard, a remote's arrows and a game pad's: what the page shows, its
// first focus, every control reached by the arrows, the rows moved along by
// them, the top of the page brought back by Up, and "see all" pushing the
// grid. Drawn on a private X server with OpenGL, so the grabs (gui-grabs/ in
// the test's folder) show the posters.
#include "main/static_qml_modules.h"

#include "core/input/focus_navigator.h"
#include "features/home/post_item.h"
#include "features/people/person_provider.h"
#include "features/shell/shell_navigator.h"
#include "features/shell/shell_provider.h"
#include "services/app_settings_service.h"
#include "services/plain_preferences.h"
#include "utils/app_fonts.h"
#include "utils/external_url.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/grab_checks.h"
#include "ui/opengl_display.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include "catalogue_images.h"

#include <QDir>
#include <QGuiApplication>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace lv;
using namespace lv::test;

namespace {

const QByteArray kPersonScene = R"(
import QtQuick
import Lumivor
import Lumivor.Browse
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    PersonDetailScreenDesktop { objectName: "page"; anchors.fill: parent; personId: 5002 }
}
)";

// The works grid of the person's films, as "see all" pushes it.
const QByteArray kWorksScene = R"(
import QtQuick
import Lumivor
import Lumivor.Browse
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    PersonProvider { id: person; Component.onCompleted: load(5002) }
    PersonWorksScreenDesktop {
        objectName: "page"
        anchors.fill: parent
        title: "فیلم\u200Cهای این شخص"
        items: person.hasPerson ? person.person.movieCredits : []
    }
}
)";

const QByteArray kShellScene = R"(
import QtQuick
import Lumivor
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    MainShell { anchors.fill: parent }
}
)";

void press(QQuickView &view, QQuickItem *item)
{
    QVERIFY(item);
    item->forceActiveFocus();
    QTRY_VERIFY(item->hasActiveFocus());
    QTest::keyClick(&view, Qt::Key_Return);
}

QString focusedName(TestView &view)
{
    return view.view.activeFocusItem() ? view.view.activeFocusItem()->objectName() : QString();
}

QObject *personOf(TestView &view)
{
    return view.find("page")->property("provider").value<QObject *>();
}

// The name of the n-th film's card on the page.
QString filmCard(TestView &view, int n)
{
    const QVariantList films = personOf(view)->property("person").value<PersonDetailModel>().movieCreditList();
    return "movieCard" + QString::number(films.at(n).value<PostItem>().id);
}

// Whether the item shows whole inside the page's scrolling view and the window.
bool wholeInSight(QQuickItem *item, QQuickItem *view)
{
    const QRectF r = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QRectF v = view->mapRectToScene(QRectF(0, 0, view->width(), view->height()));
    return v.contains(r) && QRectF(0, 0, item->window()->width(), item->window()->height()).contains(r);
}

} // namespace

class PersonScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        sharedPki();
        QSslConfiguration::setDefaultConfiguration(trustingTestCa());
        m_images = std::make_unique<testservice::CatalogueImages>(sharedPki());
        QVERIFY(m_images->isListening());
        registerAppFonts();
        QVERIFY(m_prefs.isValid());
        PlainPreferences::instance().setFilePath(m_prefs.filePath("settings.ini"));
        m_grabs = QDir(QDir::currentPath() + "/gui-grabs");
        QVERIFY(m_grabs.mkpath("."));
    }
    void init()
    {
        m_rig = std::make_unique<AppRig>();
        ToastUtils::instance().reset();
        PersonProvider::clearCacheForTests();
    }
    void cleanup()
    {
        FocusNavigator::instance().detach();
        Lv::install(nullptr);
        m_rig.reset();
    }

    void personPageAndWorks()
    {
        TestView view(kPersonScene, {1280, 900});
        QVERIFY(view.ready());
        QObject *person = personOf(view);
        QTRY_VERIFY(!person->property("isLoading").toBool());
        QVERIFY(person->property("hasPerson").toBool());
        QVERIFY(view.find("personName")->isVisible());
        QVERIFY(view.find("personFacts")->isVisible());
        QVERIFY(view.find("personBiography")->isVisible());
        QVERIFY(PersonProvider::isCached(5002));
        grab(view, "person-page");
        // Low performance: a plain veil over the backdrop, no shadows.
        AppSettingsService::instance().setLowPerformanceMode(true);
        QTRY_VERIFY(!view.find("personName")->property("layer").value<QObject *>()->property("enabled").toBool());
        grab(view, "person-page-low-performance");
        AppSettingsService::instance().reset();

        // More than twelve films: "see all" by keyboard pushes the works grid with all of them.
        QQuickItem *seeAll = view.find("personMoviesSeeAll");
        QVERIFY(seeAll && seeAll->isVisible());
        press(view.view, seeAll);
        QTRY_VERIFY(!ShellNavigator::instance().plainRoutes().isEmpty());
        const auto pushed = ShellNavigator::instance().plainRoutes().last();
        QCOMPARE(pushed.route, PlainRoute::PersonWorks);
        QVERIFY(pushed.properties.value("items").toList().size() > 12);
        QCOMPARE(pushed.properties.value("title").toString(), QStringLiteral("فیلم\u200Cهای این شخص"));
        ShellNavigator::instance().pop();
    }

    // The person page and its works grid as the shell shows them.
    void personWorksInTheShell()
    {
        ShellProvider::instance().resetToInitialState();
        TestView view(kShellScene, {1280, 900});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        ShellProvider::instance().openPerson(5002);
        QTRY_VERIFY_WITH_TIMEOUT(view.find("personMoviesSeeAll") && view.find("personMoviesSeeAll")->isVisible(), 10000);
        // The first film takes the focus once the person shows, without a key.
        QTRY_VERIFY(view.view.activeFocusItem());
        QTRY_VERIFY2(view.view.activeFocusItem()->objectName().startsWith("movieCard"),
                     qPrintable(view.view.activeFocusItem()->objectName()));
        grab(view, "person-page-shell");
        press(view.view, view.find("personMoviesSeeAll"));
        QTRY_VERIFY(view.find("personWorksGrid") && view.find("personWorksGrid")->isVisible());
        // The first work takes the focus at the reading side; the arrow towards
        // the reading direction moves to the next one.
        QQuickItem *grid = view.find("personWorksGrid");
        const auto cardAt = [grid] {
            QQuickItem *cell = grid->property("currentItem").value<QQuickItem *>();
            return cell ? cell->property("card").value<QQuickItem *>() : nullptr;
        };
        QTRY_VERIFY(cardAt() && cardAt()->hasActiveFocus());
        QCOMPARE(grid->property("currentIndex").toInt(), 0);
        const QRectF first = cardAt()->mapRectToScene(QRectF(0, 0, cardAt()->width(), 1));
        QVERIFY2(first.right() > grid->mapRectToScene(QRectF(0, 0, grid->width(), 1)).right() - 40,
                 qPrintable(QString::number(first.right())));
        grab(view, "person-works-grid");
        QTest::keyClick(&view.view, Qt::Key_Left);
        QTRY_COMPARE(grid->property("currentIndex").toInt(), 1);
        QTRY_VERIFY(cardAt()->hasActiveFocus());
        QVERIFY(cardAt()->mapRectToScene(QRectF(0, 0, 1, 1)).left() < first.left());
        press(view.view, view.find("personWorksClose"));
        QTRY_VERIFY(ShellNavigator::instance().plainRoutes().isEmpty());
        ShellProvider::instance().goBack();
    }

    // From the page's first focus, every control in sight is reached by the
    // arrows, and none traps them.
    void arrowsReachEveryControl_data()
    {
        QTest::addColumn<QByteArray>("scene");
        QTest::newRow("person page") << kPersonScene;
        QTest::newRow("works grid") << kWorksScene;
    }
    void arrowsReachEveryControl()
    {
        QFETCH(QByteArray, scene);
        TestView view(scene, {1280, 900});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        QTRY_VERIFY_WITH_TIMEOUT(FocusNavigator::instance().focusFirstIn(view.find("page"))
                                     && focusedName(view).startsWith("movieCard"),
                                 10000);
        const FocusGraph graph = exploreFocus(view.view, QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY2(graph.clean(), qPrintable(graph.report()));
        QVERIFY(graph.controls > 12);
    }

    // Along a works row by the arrow that points there (right to left: the
    // first film is rightmost), also after the focus came in from elsewhere.
    void arrowsAlongTheWorks_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("to");
        QTest::newRow("first film to the second") << 0 << int(Qt::Key_Left) << 1;
        QTest::newRow("second film to the third") << 1 << int(Qt::Key_Left) << 2;
        QTest::newRow("third film back to the second") << 2 << int(Qt::Key_Right) << 1;
    }
    void arrowsAlongTheWorks()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(int, to);
        TestView view(kPersonScene, {1280, 900});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        QTRY_VERIFY(personOf(view)->property("hasPerson").toBool());
        QTRY_VERIFY(view.find(filmCard(view, from).toLatin1().constData()));
        QQuickItem *start = view.find(filmCard(view, from).toLatin1().constData());
        start->forceActiveFocus();
        QTRY_VERIFY(start->hasActiveFocus());
        QTest::keyClick(&view.view, Qt::Key(key));
        QTRY_COMPARE(focusedName(view), filmCard(view, to));
    }

    // The first film takes the focus and the page scrolls to it, past the
    // name and the photo: Up brings the top of the page back into sight on its
    // way to the header; Down goes back to the films, which scroll into sight.
    void upShowsThePageTop()
    {
        ShellProvider::instance().resetToInitialState();
        TestView view(kShellScene, {1280, 720});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        ShellProvider::instance().openPerson(5002);
        QTRY_VERIFY_WITH_TIMEOUT(view.find("personName") && view.find("personMoviesSeeAll")
                                     && view.find("personMoviesSeeAll")->isVisible(), 10000);
        QTRY_VERIFY2(focusedName(view).startsWith("movieCard"), qPrintable(focusedName(view)));
        QQuickItem *scroller = findUnder(view.find("personScreen"), "personScroll");
        QVERIFY(scroller);
        // The first film shows whole, the name above it scrolled away.
        QTRY_VERIFY(wholeInSight(view.view.activeFocusItem(), scroller));
        QTRY_VERIFY(!wholeInSight(view.find("personName"), scroller));
        for (int i = 0; i < 3 && !wholeInSight(view.find("personName"), scroller); ++i) {
            QTest::keyClick(&view.view, Qt::Key_Up);
            QTest::qWait(50);
        }
        QTRY_VERIFY(wholeInSight(view.find("personName"), scroller));
        QVERIFY(wholeInSight(view.find("personPhoto"), scroller));
        grab(view, "person-page-top-by-up");
        for (int i = 0; i < 3 && !focusedName(view).startsWith("movieCard"); ++i)
            QTest::keyClick(&view.view, Qt::Key_Down);
        QTRY_VERIFY2(focusedName(view).startsWith("movieCard"), qPrintable(focusedName(view)));
        QTRY_VERIFY(wholeInSight(view.view.activeFocusItem(), scroller));
        ShellProvider::instance().goBack();
    }

    // The biography's link is a control: Up from the first film reaches it,
    // Enter opens its page.
    void biographyLinkByKeys()
    {
        QStringList opened;
        ExternalUrl::setOpener([&opened](const QUrl &url) { opened << url.toString(); });
        const auto restore = qScopeGuard([] { ExternalUrl::setOpener(ExternalUrl::Opener()); });
        TestView view(kPersonScene, {1280, 900});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        QTRY_VERIFY_WITH_TIMEOUT(FocusNavigator::instance().focusFirstIn(view.find("page"))
                                     && focusedName(view).startsWith("movieCard"),
                                 10000);
        QTRY_VERIFY(view.find("biographyLink"));
        for (int i = 0; i < 6 && focusedName(view) != "biographyLink"; ++i)
            QTest::keyClick(&view.view, Qt::Key_Up);
        QCOMPARE(focusedName(view), QStringLiteral("biographyLink"));
        QTest::keyClick(&view.view, Qt::Key_Return);
        QCOMPARE(opened, QStringList{"https://people.lv.test/owen-hale"});
    }

private:
    // Waits for the posters in sight to arrive and fade in.
    void grab(TestView &view, const QString &name)
    {
        QTRY_VERIFY_WITH_TIMEOUT(imagesSettled(view.view.contentItem()), 10000);
        QTest::qWait(400);
        QVERIFY(view.view.grabWindow().save(m_grabs.filePath(name + ".png")));
    }

    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<testservice::CatalogueImages> m_images; // posters from 127.0.0.1
    QTemporaryDir m_prefs;
    QDir m_grabs;
};

LV_TEST_MAIN(argc, argv)
{
    return runOnPrivateDisplay<PersonScreenTest>(argc, argv, {1280, 900});
}
#include "tst_person_screen.moc"
