// The search page as a view against the local test service, by keyboard: the
// field focused on opening, typed text searched after the pause, a result
// opened with Enter (remembered and counted once), Escape emptying it all,
// and the person page with its works grid.
#include "main/static_qml_modules.h"

#include "core/input/focus_navigator.h"
#include "features/people/person_provider.h"
#include "features/search/search_provider.h"
#include "features/shell/shell_navigator.h"
#include "features/shell/shell_provider.h"
#include "services/plain_preferences.h"
#include "utils/app_fonts.h"

#include "ui/app_rig.h"
#include "ui/test_view.h"

#include "catalogue_images.h"

#include <QDir>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace lv;
using namespace lv::test;

namespace {

const QByteArray kSearchScene = R"(
import QtQuick
import Lumivor
import Lumivor.Browse
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    SearchScreenDesktop { objectName: "page"; anchors.fill: parent; focus: true }
}
)";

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

SearchProvider *provider(TestView &view)
{
    return qobject_cast<SearchProvider *>(view.find("page")->property("provider").value<QObject *>());
}

} // namespace

class SearchScreenTest : public QObject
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
    void init() { m_rig = std::make_unique<AppRig>(); }
    void cleanup()
    {
        Lv::install(nullptr);
        m_rig.reset();
    }

    void typedOpenedAndReset()
    {
        TestView view(kSearchScene, {1280, 820});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        SearchProvider *search = provider(view);
        QVERIFY(search);
        QQuickItem *field = view.find("searchField");
        QTRY_VERIFY(field->hasActiveFocus());
        QTRY_VERIFY(search->suggestionsLoaded());
        QVERIFY(view.find("searchHint")->isVisible() || !search->trending().isEmpty());
        QVERIFY(m_grabs.exists() && view.view.grabWindow().save(m_grabs.filePath("search-suggestions.png")));

        for (const char c : QByteArray("River"))
            QTest::keyClick(&view.view, c);
        QCOMPARE(search->query(), QStringLiteral("River"));
        QTRY_VERIFY(!search->results().isEmpty());
        QVERIFY(!search->lastTracked());
        QTRY_VERIFY(view.find("searchTitles")->isVisible());
        QTest::qWait(300);
        QVERIFY(view.view.grabWindow().save(m_grabs.filePath("search-results.png")));

        // Tab reaches the first card; Enter opens the title and counts the list once.
        const QByteArray card = "movieCard" + QByteArray::number(search->results().first().id);
        QTRY_VERIFY(view.find(card.constData()));
        int tabs = 0;
        while (!view.find(card.constData())->hasActiveFocus() && tabs++ < 6)
            QTest::keyClick(&view.view, Qt::Key_Tab);
        QVERIFY(view.find(card.constData())->hasActiveFocus());
        QTest::keyClick(&view.view, Qt::Key_Return);
        QTRY_COMPARE(ShellProvider::instance().currentRoute(), AppRoute::ContentDetail);
        QVERIFY(search->lastTracked());
        QCOMPARE(search->recent().first(), QStringLiteral("River"));
        QCOMPARE(PlainPreferences::instance().readTextList("search_recent").value_or(QStringList()).first(),
                 QStringLiteral("River"));

        // Escape empties the field and the results.
        field->forceActiveFocus();
        QTest::keyClick(&view.view, Qt::Key_Escape);
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(search->query().isEmpty());
        QVERIFY(search->results().isEmpty());
        QVERIFY(view.find("recentChip0")->isVisible());
    }

    void personPageAndWorks()
    {
        PersonProvider::clearCacheForTests();
        TestView view(kPersonScene, {1280, 900});
        QVERIFY(view.ready());
        QObject *person = view.find("page")->property("provider").value<QObject *>();
        QTRY_VERIFY(!person->property("isLoading").toBool());
        QVERIFY(person->property("hasPerson").toBool());
        QVERIFY(view.find("personName")->isVisible());
        QVERIFY(view.find("personFacts")->isVisible());
        QVERIFY(view.find("personBiography")->isVisible());
        QVERIFY(PersonProvider::isCached(5002));
        QTest::qWait(300);
        QVERIFY(view.view.grabWindow().save(m_grabs.filePath("person-page.png")));

        // More than twelve films: "see all" by keyboard pushes the works grid with all of them.
        QQuickItem *seeAll = view.find("personMoviesSeeAll");
        QVERIFY(seeAll && seeAll->isVisible());
        seeAll->forceActiveFocus();
        QTRY_VERIFY(seeAll->hasActiveFocus());
        QTest::keyClick(&view.view, Qt::Key_Return);
        QTRY_VERIFY(!ShellNavigator::instance().plainRoutes().isEmpty());
        const auto pushed = ShellNavigator::instance().plainRoutes().last();
        QCOMPARE(pushed.route, PlainRoute::PersonWorks);
        QVERIFY(pushed.properties.value("items").toList().size() > 12);
        QCOMPARE(pushed.properties.value("title").toString(), QStringLiteral("فیلم\u200Cهای این شخص"));
        ShellNavigator::instance().pop();
    }

private:
    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<testservice::CatalogueImages> m_images; // posters from 127.0.0.1
    QTemporaryDir m_prefs;
    QDir m_grabs;
};

QTEST_MAIN(SearchScreenTest)
#include "tst_search_screen.moc"
