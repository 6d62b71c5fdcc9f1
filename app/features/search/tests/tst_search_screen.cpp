// The search page as a view against the local test service, by keyboard and
// a remote's arrows: the field focused on opening, typed text searched after
// the pause, a result opened with Enter (remembered and counted once), Escape
// emptying it all, the advanced filter dialog opened from live search, every
// control of every state reached by the arrows, and where the focus goes after
// an action. Drawn on a private X server with OpenGL, so the grabs
// (gui-grabs/ in the test's folder) show the posters.
#include "main/static_qml_modules.h"

#include "core/input/focus_navigator.h"
#include "features/archive/filter_dialog_state.h"
#include "features/search/search_provider.h"
#include "features/shell/shell_provider.h"
#include "services/plain_preferences.h"
#include "utils/app_fonts.h"
#include "utils/toast_utils.h"
#include "utils/ui_format.h"

#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/grab_checks.h"
#include "ui/opengl_display.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include "catalogue_images.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

using namespace lv;
using namespace lv::test;

namespace {

// The page alone in a window. It is named "page" because provider() and the geometry checks look
// it up by that name. Mirroring is inherited by everything inside, so rows run from right to left
// and Left is the arrow that moves forward along them. The ToastHost gives toasts a place to be
// drawn.
const QByteArray kSearchScene = R"(
import QtQuick
import Lumivor
import Lumivor.Browse
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    SearchScreenDesktop { objectName: "page"; anchors.fill: parent; focus: true }
    ToastHost { anchors.fill: parent }
}
)";

// The same page inside the whole shell. Nothing here is named "page", so tests using this scene
// look up "searchScreen" instead, once ShellProvider has opened it.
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

// Reads the provider the page itself holds through its QML property, so a test drives and inspects
// the same object the view is bound to. It works only with kSearchScene. The cast gives null if
// the property holds some other type, which is why callers may check the result.
SearchProvider *provider(TestView &view)
{
    return qobject_cast<SearchProvider *>(view.find("page")->property("provider").value<QObject *>());
}

// Activates a control the way a keyboard user does: focus first, then Return, with no mouse event.
// Waiting for the focus matters because the key goes to whatever item holds it at that moment. A
// failed check returns from this helper only; the test is marked as failed but its remaining lines
// still run.
void press(QQuickView &view, QQuickItem *item)
{
    QVERIFY(item);
    item->forceActiveFocus();
    QTRY_VERIFY(item->hasActiveFocus());
    QTest::keyClick(&view, Qt::Key_Return);
}

// Sends one key click per byte, so it suits plain ASCII text only. A Persian letter takes several
// bytes in UTF-8 and would arrive as several wrong keys; fieldLeftByArrows sends its letter as a
// key event with text instead.
void typeText(QQuickView &view, const QByteArray &text)
{
    for (const char c : text)
        QTest::keyClick(&view, c);
}

// A popup's items sit under the window's overlay, outside the scene.
QQuickItem *popupItem(TestView &view, const char *name)
{
    return findUnder(view.view.contentItem(), QString::fromLatin1(name));
}

// Searches the QObject tree under the root by object name, not the visual tree, because a popup is
// a QObject but not an item. Its "opened" and "visible" properties are then read by name.
QObject *filterDialog(TestView &view)
{
    return view.root()->findChild<QObject *>("advancedSearchModal");
}

// Null while the dialog is not found or its property holds no FilterDialogState, so a test can
// poll this until the state is there.
FilterDialogState *dialogState(TestView &view)
{
    QObject *dialog = filterDialog(view);
    return dialog ? qobject_cast<FilterDialogState *>(dialog->property("dialogState").value<QObject *>()) : nullptr;
}

// Empty both when nothing has the focus and when the focused item has no object name, so a
// comparison with a real name fails in either case.
QString focusedName(TestView &view)
{
    return view.view.activeFocusItem() ? view.view.activeFocusItem()->objectName() : QString();
}

} // namespace

// Each test function, and each data row, runs between init() and cleanup() with its own rig and
// builds its own view. The preferences file, the image server and the singletons last for the
// whole run, so tests that depend on the recent searches write "search_recent" before creating
// their view.
class SearchScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Sends QStandardPaths to test locations, so the run does not touch the user's own data.
        QStandardPaths::setTestModeEnabled(true);
        sharedPki();
        // The default configuration is what new TLS connections start from, so it is set before
        // the image server and the views exist. Without it the certificates of the local test
        // services would be refused.
        QSslConfiguration::setDefaultConfiguration(trustingTestCa());
        m_images = std::make_unique<testservice::CatalogueImages>(sharedPki());
        QVERIFY(m_images->isListening());
        registerAppFonts();
        QVERIFY(m_prefs.isValid());
        // Settings go to a file in a temporary directory. The directory is checked first, since an
        // invalid one would give an unusable path.
        PlainPreferences::instance().setFilePath(m_prefs.filePath("settings.ini"));
        m_grabs = QDir(QDir::currentPath() + "/gui-grabs");
        QVERIFY(m_grabs.mkpath("."));
    }
    void init()
    {
        // A fresh rig for each run also drops the routes an earlier test replaced on its service,
        // such as the failing filters or the empty trending list.
        m_rig = std::make_unique<AppRig>();
        // The toast state is a singleton and would otherwise carry over, letting a test see the
        // previous one's message.
        ToastUtils::instance().reset();
    }
    void cleanup()
    {
        // The install is cleared before the rig is destroyed. The views are locals of the test
        // functions, so they are already gone by this point.
        Lv::install(nullptr);
        m_rig.reset();
    }

    // One continuous session: type a title, open it, empty the page, then open a person. The later
    // steps rely on the earlier ones, since the recent chip checked after Escape exists only
    // because opening the title remembered "River".
    void typedOpenedAndReset()
    {
        TestView view(kSearchScene, {1280, 820});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        SearchProvider *search = provider(view);
        QVERIFY(search);
        QQuickItem *field = view.find("searchField");
        // The test has not touched the focus yet, so this proves that the page gives it to the
        // field by itself.
        QTRY_VERIFY(field->hasActiveFocus());
        QTRY_VERIFY(search->suggestionsLoaded());
        // Either outcome is accepted here: the hint or a list of most-searched texts. The blank
        // states are told apart in arrowsReachEveryControl.
        QVERIFY(view.find("searchHint")->isVisible() || !search->trending().isEmpty());
        QVERIFY(m_grabs.exists() && view.view.grabWindow().save(m_grabs.filePath("search-suggestions.png")));

        for (const char c : QByteArray("River"))
            QTest::keyClick(&view.view, c);
        // Compared without waiting: the query follows the keys at once, while the results arrive
        // later and are polled for.
        QCOMPARE(search->query(), QStringLiteral("River"));
        QTRY_VERIFY(!search->results().isEmpty());
        // Showing results does not count as a search; the flag is expected only after a result has
        // been opened.
        QVERIFY(!search->lastTracked());
        QTRY_VERIFY(view.find("searchTitles")->isVisible());
        grab(view, "search-results");

        // Tab reaches the first card; Enter opens the title and counts the list once.
        const QByteArray card = "movieCard" + QByteArray::number(search->results().first().id);
        QTRY_VERIFY(view.find(card.constData()));
        // At most six Tab presses: the condition tests the focus before each press, so the loop
        // stops as soon as the card has it. The check after the loop tells success from running
        // out of presses.
        int tabs = 0;
        while (!view.find(card.constData())->hasActiveFocus() && tabs++ < 6)
            QTest::keyClick(&view.view, Qt::Key_Tab);
        QVERIFY(view.find(card.constData())->hasActiveFocus());
        // Shift+Tab goes back to the field, and Tab on to the card again.
        for (const auto &[modifier, target] : {std::pair{Qt::ShiftModifier, field}, {Qt::NoModifier, view.find(card.constData())}}) {
            tabs = 0;
            while (!target->hasActiveFocus() && tabs++ < 6)
                QTest::keyClick(&view.view, Qt::Key_Tab, modifier);
            QVERIFY2(target->hasActiveFocus(), qPrintable(target->objectName()));
        }
        QTest::keyClick(&view.view, Qt::Key_Return);
        QTRY_COMPARE(ShellProvider::instance().currentRoute(), AppRoute::ContentDetail);
        QVERIFY(search->lastTracked());
        // Opening a result puts the typed text at the head of the recent searches. The next check
        // reads the preferences as well, so the list is known to be stored and not merely held by
        // the provider.
        QCOMPARE(search->recent().first(), QStringLiteral("River"));
        QCOMPARE(PlainPreferences::instance().readTextList("search_recent").value_or(QStringList()).first(),
                 QStringLiteral("River"));

        // Escape empties the field and the results.
        field->forceActiveFocus();
        // Escape is expected to act within the key event itself, so the text, the query and the
        // results are checked straight after it without polling.
        QTest::keyClick(&view.view, Qt::Key_Escape);
        QCOMPARE(field->property("text").toString(), QString());
        QVERIFY(search->query().isEmpty());
        QVERIFY(search->results().isEmpty());
        QVERIFY(view.find("recentChip0")->isVisible());
        grab(view, "search-recent");

        // A person row opened by keyboard: the person page, and the list counted.
        typeText(view.view, "Owen");
        // The row is named after the person's id in the test service's data. It is looked up again
        // on each poll because it exists only once the people have arrived.
        QTRY_VERIFY(view.find("personRow5002") && view.find("personRow5002")->isVisible());
        grab(view, "search-people");
        press(view.view, view.find("personRow5002"));
        QTRY_COMPARE(ShellProvider::instance().currentRoute(), AppRoute::PersonDetail);
        QVERIFY(search->lastTracked());
        // The newest search goes to the front, so "Owen" now stands before "River".
        QCOMPARE(search->recent().first(), QStringLiteral("Owen"));
    }

    // The advanced filter button in live search: the facets are fetched for the
    // typed text, one dialog opens for two quick presses, closing or applying
    // nothing keeps live mode, and a chosen genre turns to the filtered catalogue.
    void filterDialogFromLiveSearch()
    {
        TestView view(kSearchScene, {1280, 820});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        SearchProvider *search = provider(view);
        QTRY_VERIFY(view.find("searchField")->hasActiveFocus());
        typeText(view.view, "River");
        QTRY_VERIFY(!search->results().isEmpty());
        QObject *dialog = filterDialog(view);
        QVERIFY(dialog);

        press(view.view, view.find("searchFilterButton"));
        // The dialog waits for the facets, and openingFilters() is true in between. The second
        // Return falls in that gap, when a second request or dialog could be started.
        QVERIFY(search->openingFilters());
        QTest::keyClick(&view.view, Qt::Key_Return);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(dialogState(view));
        // A pause before counting, so that a second panel arriving late would still be found.
        // Counting at once could pass too early.
        QTest::qWait(200);
        QCOMPARE(view.view.contentItem()->findChildren<QObject *>("filterPanel").size(), 1);
        FilterDialogState *state = dialogState(view);
        // The draft holds the typed text and nothing else, which shows that opening the dialog
        // adds no filter or sort of its own.
        QCOMPARE(state->draft().params(), (QVariantMap{{"q", "River"}}));
        QVERIFY(state->hasGroups());
        QVERIFY(state->total() > 0);

        QTest::keyClick(&view.view, Qt::Key_Escape);
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(!search->filterMode());
        QCOMPARE(search->query(), QStringLiteral("River"));

        // Applied without a filter: still live, the text searched again.
        press(view.view, view.find("searchFilterButton"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(popupItem(view, "filterApply"));
        press(view.view, popupItem(view, "filterApply"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(!search->filterMode());
        // Results are waited for rather than compared at once, since the text is searched again
        // after the dialog closes.
        QTRY_VERIFY(!search->results().isEmpty());

        // A genre chosen by keyboard: the filtered catalogue keeps the typed text.
        press(view.view, view.find("searchFilterButton"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        QTRY_VERIFY(popupItem(view, "groupHeader"));
        // The group is opened first because its options are polled for only afterwards;
        // "option_drama" is then pressed like any other control.
        press(view.view, popupItem(view, "groupHeader"));
        QTRY_VERIFY(popupItem(view, "option_drama"));
        press(view.view, popupItem(view, "option_drama"));
        grab(view, "search-filter-dialog");
        press(view.view, popupItem(view, "filterApply"));
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QVERIFY(search->filterMode());
        // The feed's own query is read, not the dialog's draft, to prove that both the typed text
        // and the genre reached the catalogue request.
        const QVariantMap params = search->feed()->query().params();
        QCOMPARE(params.value("q"), QVariant("River"));
        QCOMPARE(params.value("genres"), QVariant("drama"));
        QTRY_VERIFY(!search->feed()->loading() && search->feed()->items()->count() > 0);
        QVERIFY(view.find("searchFilterBadge")->isVisible());
        QCOMPARE(field(view)->property("text").toString(), QStringLiteral("River"));
        grab(view, "search-filter-mode");
    }

    // The sort bar selects the query's sort, else the facets' default; when
    // neither names an option no chip is selected (not the first in their place).
    void sortBarSelection_data()
    {
        QTest::addColumn<QString>("defaultSort"); // empty: the facets give none
        QTest::addColumn<QString>("querySort");   // empty: the query has none
        QTest::addColumn<int>("selected");        // -1: no chip
        // The service lists "newest" at index 0 and "imdb" at index 1, and the chips are numbered
        // in that order. A default of "imdb" therefore selects chip 1, and a query sorted by
        // "newest" selects chip 0 even though the default names the other.
        QTest::newRow("the facets' default") << "imdb" << "" << 1;
        QTest::newRow("the query's sort over the default") << "imdb" << "newest" << 0;
        QTest::newRow("neither: none") << "" << "" << -1;
    }
    void sortBarSelection()
    {
        QFETCH(QString, defaultSort);
        QFETCH(QString, querySort);
        QFETCH(int, selected);
        // Replaced before the view is built, so the page cannot fetch the usual facets first. The
        // handler copies defaultSort because it is called later, when a request comes in.
        m_rig->service.route("GET", "/catalog/filters", [defaultSort](const testservice::Call &) {
            QJsonObject facets{
                {"total", 3},
                {"sorts", QJsonArray{QJsonObject{{"key", "newest"}, {"label", "جدیدترین"}, {"default_order", "desc"}},
                                     QJsonObject{{"key", "imdb"}, {"label", "امتیاز IMDb"}, {"default_order", "desc"}}}},
                {"groups", QJsonArray{}}};
            // With no default the key is left out of the answer altogether, rather than sent with
            // an empty value.
            if (!defaultSort.isEmpty())
                facets.insert("default_sort", defaultSort);
            return testservice::Reply::ok(facets);
        });
        TestView view(kSearchScene, {1280, 820});
        QVERIFY(view.ready());
        SearchProvider *search = provider(view);
        QTRY_VERIFY(search->suggestionsLoaded());
        // A genre is chosen so that the page enters filter mode, where the sort bar is checked. As
        // filterDialogFromLiveSearch shows, applying no filter leaves the page live.
        CatalogQuery query{.selected = {{"genres", {"drama"}}}};
        if (!querySort.isEmpty())
            query.sort = querySort;
        search->applyFilters(query);
        QTRY_VERIFY(search->filterMode() && !search->feed()->loading() && view.find("sortChip1"));
        // Exactly two chips prove that the bar was built from this test's facets; the rig's usual
        // ones give a third, which arrowsAlongTheRows uses.
        QVERIFY(!view.find("sortChip2"));
        // Each chip must match (i == selected), so a wrongly selected chip fails as much as a
        // missing selection. With -1 neither index matches and both chips have to be unselected.
        for (int i = 0; i < 2; ++i)
            QVERIFY2(view.find(QByteArray("sortChip") + QByteArray::number(i))->property("selected").toBool() == (i == selected),
                     qPrintable(QString::number(i)));
    }

    // When the facets cannot be fetched, the service's own message must appear as an error toast
    // and the page must stay as it was: no dialog, no filter mode, and openingFilters() back to
    // false.
    void filterOptionsFailureToast()
    {
        m_rig->service.route("GET", "/catalog/filters", [](const testservice::Call &) {
            return testservice::Reply::failure(503, "DOWN", "فیلترها در دسترس نیست", "");
        });
        TestView view(kSearchScene, {1280, 820});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        SearchProvider *search = provider(view);
        QTRY_VERIFY(search->suggestionsLoaded());
        press(view.view, view.find("searchFilterButton"));
        QTRY_VERIFY(ToastUtils::instance().isVisible());
        QVERIFY(ToastUtils::instance().isError());
        QCOMPARE(ToastUtils::instance().message(), QStringLiteral("فیلترها در دسترس نیست"));
        QVERIFY(!filterDialog(view)->property("visible").toBool());
        QVERIFY(!search->filterMode());
        QVERIFY(!search->openingFilters());
    }

    // A most-searched text far beyond any real length keeps to the row of
    // chips and is cut before it is laid out; choosing it searches for what
    // the chip shows.
    void overlongSuggestionKeepsToItsRow()
    {
        const QString huge = QString(QStringLiteral("سایه ")).repeated(20000); // 100,000 characters
        // The same text is placed in both lists before the view loads, so the recent chips and the
        // trending chips are both put to the test.
        PlainPreferences::instance().writeTextList("search_recent", QStringList{huge});
        m_rig->service.route("GET", "/search/trending", [huge](const testservice::Call &) {
            return testservice::Reply::ok(QJsonArray{QJsonObject{{"query", huge}, {"count", 9}},
                                                     QJsonObject{{"query", "River"}, {"count", 3}}});
        });
        TestView view(kSearchScene, {1280, 820});
        QVERIFY(view.ready());
        SearchProvider *search = provider(view);
        QTRY_VERIFY(search->suggestionsLoaded());
        QTRY_VERIFY(view.find("recentChip0") && view.find("trendingChip0") && view.find("trendingChip1"));
        // Item positions are settled in the polish step before a frame. Measuring earlier could
        // read sizes from before the layout.
        QVERIFY(QQuickTest::qWaitForPolish(&view.view));
        QQuickItem *page = view.find("page");
        // Both rectangles are mapped to scene coordinates, since a chip's own position is relative
        // to its parent and could not be compared with the page directly.
        const QRectF room = page->mapRectToScene(QRectF(0, 0, page->width(), page->height()));
        for (const char *name : {"recentChip0", "trendingChip0"}) {
            QQuickItem *chip = view.find(name);
            const QRectF at = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
            QVERIFY2(room.contains(at), name);
            QQuickItem *label = findUnder(chip, QStringLiteral("chipLabel"));
            // The length of the label's text is checked, not its look. An elided label would look
            // just as short while still holding, and laying out, all 100,000 characters.
            QVERIFY(label && label->property("text").toString().size() <= kLineTextMax);
        }
        grab(view, "search-overlong-suggestion");

        press(view.view, view.find("trendingChip0"));
        QTRY_VERIFY(!search->query().isEmpty());
        // The text is far longer than the limit, so the cut must give exactly kLineTextMax
        // characters, both in the query and in the field.
        QCOMPARE(search->query().size(), kLineTextMax);
        QCOMPARE(field(view)->property("text").toString().size(), kLineTextMax);
    }

    // Every state of the page, from the focus it gives (the field) or the one
    // the user left: every control in sight is reached by the arrows, none
    // traps them.
    void arrowsReachEveryControl_data()
    {
        QTest::addColumn<QString>("state");
        QTest::newRow("blank, no suggestions") << "hint";
        QTest::newRow("blank, recent and trending") << "suggestions";
        QTest::newRow("titles and people") << "results";
        QTest::newRow("filter mode") << "filter mode";
        QTest::newRow("filter dialog") << "dialog";
        QTest::newRow("in the shell, titles and people") << "shell";
    }
    void arrowsReachEveryControl()
    {
        QFETCH(QString, state);
        // Written for every row, also when empty, because the preferences file still holds what an
        // earlier test or row left there.
        PlainPreferences::instance().writeTextList("search_recent", state == "suggestions" ? QStringList{"River", "Owen"}
                                                                                          : QStringList{});
        // The hint needs both lists empty, so the trending route answers with an empty array, set
        // before the view asks for it.
        if (state == "hint")
            m_rig->service.route("GET", "/search/trending",
                                 [](const testservice::Call &) { return testservice::Reply::ok(QJsonArray{}); });
        // The shell's route lives in a singleton and may still point at a page opened by an
        // earlier test, such as the person page.
        ShellProvider::instance().resetToInitialState();
        TestView view(state == "shell" ? kShellScene : kSearchScene, {1280, 820});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        FocusGraphOptions options;
        if (state == "shell") {
            ShellProvider::instance().openSearch();
            // Ten seconds instead of the default five, as the whole shell has to load and then
            // create the search screen. The scope keeps the exploration to that screen, leaving
            // out the shell's own controls.
            QTRY_VERIFY_WITH_TIMEOUT(view.find("searchScreen") && view.find("searchField"), 10000);
            options.scope = view.find("searchScreen");
        }
        // provider() is not used here because it looks for "page", which the shell scene does not
        // have.
        SearchProvider *search = qobject_cast<SearchProvider *>(
            view.find(state == "shell" ? "searchScreen" : "page")->property("provider").value<QObject *>());
        QTRY_VERIFY(field(view)->hasActiveFocus());
        QTRY_VERIFY(search->suggestionsLoaded());
        if (state == "hint") {
            QVERIFY(view.find("searchHint")->isVisible());
        } else if (state == "suggestions") {
            QTRY_VERIFY(view.find("recentChip1") && view.find("trendingChip0"));
        } else if (state == "results" || state == "shell") {
            // A text chosen to match both titles and people in the test data, so that both kinds
            // of result are on the page together.
            typeText(view.view, "Ro");
            QTRY_VERIFY(!search->results().isEmpty() && !search->people().isEmpty());
            QTRY_VERIFY(view.find("searchTitles")->isVisible());
        } else if (state == "filter mode") {
            typeText(view.view, "River");
            // Two genres give two filter chips, filterChip0 and filterChip1, so there is a row of
            // them to move along.
            search->applyFilters(CatalogQuery{.q = "River", .selected = {{"genres", {"drama", "comedy"}}}});
            QTRY_VERIFY(search->filterMode() && !search->feed()->loading() && search->feed()->items()->count() > 0);
            QTRY_VERIFY(view.find("sortChip0") && view.find("filterChip1"));
            // Starts the exploration from the field, as in the other states of the page; the
            // content has just been replaced under it.
            field(view)->forceActiveFocus();
        } else if (state == "dialog") {
            typeText(view.view, "River");
            QTRY_VERIFY(!search->results().isEmpty());
            press(view.view, view.find("searchFilterButton"));
            QObject *dialog = filterDialog(view);
            QTRY_VERIFY(dialog->property("opened").toBool() && dialogState(view));
            // The genres are unfolded so that their options are among the controls to reach. The
            // wait that follows lets the focus rest on a real tab stop before the arrows start,
            // and the scope is then the popup's content, which lies outside the page.
            dialogState(view)->toggleGroup("genres");
            QTRY_VERIFY(view.view.activeFocusItem() && view.view.activeFocusItem()->activeFocusOnTab()
                        && popupItem(view, "option_drama"));
            options.scope = dialog->property("contentItem").value<QQuickItem *>();
        }
        QTest::qWait(100);
        const FocusGraph graph = exploreFocus(view.view, "search, " + QString::fromLatin1(QTest::currentDataTag()), options);
        QVERIFY2(graph.clean(), qPrintable(graph.report()));
        // A graph with no controls would have nothing to complain about, so a minimum is required
        // as well.
        QVERIFY(graph.controls >= 2);
        // The shell's state outlives this view, so the opened search is left again.
        if (state == "shell")
            ShellProvider::instance().goBack();
    }

    // A row of the page, from one control to its neighbour by the arrow that
    // points there (right to left: the first is rightmost).
    void arrowsAlongTheRows_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        // "card 1" stands for the result at index 1. The real object name contains the title's id,
        // which is known only once the results are loaded, so the test body translates it.
        QTest::newRow("title card to the next") << "results" << "card 1" << int(Qt::Key_Left) << "card 2";
        QTest::newRow("title card back") << "results" << "card 2" << int(Qt::Key_Right) << "card 1";
        QTest::newRow("sort chip to the next") << "filter mode" << "sortChip1" << int(Qt::Key_Left) << "sortChip2";
        QTest::newRow("recent chip to its remove glyph") << "suggestions" << "recentChip0" << int(Qt::Key_Left)
                                                         << "recentChip0Remove";
        QTest::newRow("remove glyph back to its chip") << "suggestions" << "recentChip0Remove" << int(Qt::Key_Right)
                                                       << "recentChip0";
        QTest::newRow("remove glyph on to the next chip") << "suggestions" << "recentChip0Remove" << int(Qt::Key_Left)
                                                          << "recentChip1";
    }
    void arrowsAlongTheRows()
    {
        QFETCH(QString, state);
        QFETCH(QString, from);
        QFETCH(int, key);
        QFETCH(QString, to);
        PlainPreferences::instance().writeTextList("search_recent", {"River", "Owen"});
        TestView view(kSearchScene, {1280, 820});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        SearchProvider *search = provider(view);
        QTRY_VERIFY(field(view)->hasActiveFocus() && search->suggestionsLoaded());
        if (state == "results") {
            typeText(view.view, "Ro");
            // More than three results, so the cards at index 1 and 2 used by the rows exist and
            // have neighbours.
            QTRY_VERIFY(search->results().size() > 3);
            // Takes the number after the five characters of "card " as an index: "card 2" becomes
            // "movieCard" followed by the id of results().at(2). Other names pass through
            // unchanged.
            const auto cardName = [search](const QString &name) {
                return name.startsWith("card ")
                    ? "movieCard" + QString::number(search->results().at(name.mid(5).toInt()).id)
                    : name;
            };
            from = cardName(from);
            to = cardName(to);
        } else if (state == "filter mode") {
            search->applyFilters(CatalogQuery{.selected = {{"genres", {"drama"}}}});
            QTRY_VERIFY(search->filterMode() && !search->feed()->loading());
        }
        QTRY_VERIFY(view.find(from.toUtf8().constData()) && view.find(from.toUtf8().constData())->isVisible());
        QQuickItem *start = view.find(from.toUtf8().constData());
        start->forceActiveFocus();
        QTRY_VERIFY(start->hasActiveFocus());
        // The row laid out: on a loaded machine its next chip can still be on
        // its way, or not yet placed by its Flow.
        QTRY_VERIFY(view.find(to.toUtf8().constData()) && FocusNavigator::inSight(view.find(to.toUtf8().constData())));
        // One more frame after the target is in sight, so the arrow is judged by positions that
        // have been drawn.
        QVERIFY(view.nextFrame());
        QTest::keyClick(&view.view, Qt::Key(key));
        QTRY_COMPARE(focusedName(view), to);
        if (to.endsWith("Remove"))
            grab(view, "search-recent-remove-focused");
    }

    // From the field, by the arrows: Down to what lies below it (the
    // suggestions, the results), to the side the clear glyph and the
    // advanced-filter button; the opposite arrow comes back to the box.
    void fieldLeftByArrows_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("to");
        // The target is a prefix: which chip or card lies nearest below the field depends on the
        // layout, so any name beginning with it is accepted. "trending" has no branch of its own
        // in the test; the empty recent list alone makes the most-searched chips the first thing
        // below.
        QTest::newRow("Down to the recent searches") << "suggestions" << int(Qt::Key_Down) << "recentChip";
        QTest::newRow("Down to the most searched") << "trending" << int(Qt::Key_Down) << "trendingChip";
        QTest::newRow("Down to the titles") << "results" << int(Qt::Key_Down) << "movieCard";
        QTest::newRow("Left to the filter button") << "suggestions" << int(Qt::Key_Left) << "searchFilterButton";
        QTest::newRow("Left past the text to the clear glyph") << "persian text" << int(Qt::Key_Left) << "searchClear";
    }
    void fieldLeftByArrows()
    {
        QFETCH(QString, state);
        QFETCH(int, key);
        QFETCH(QString, to);
        PlainPreferences::instance().writeTextList("search_recent",
                                                   state == "suggestions" ? QStringList{"River"} : QStringList{});
        TestView view(kSearchScene, {1280, 820});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        SearchProvider *search = provider(view);
        QTRY_VERIFY(field(view)->hasActiveFocus() && search->suggestionsLoaded());
        if (state == "results") {
            typeText(view.view, "Ro");
            QTRY_VERIFY(!search->results().isEmpty() && view.find("searchTitles")->isVisible());
        } else if (state == "persian text") {
            // Sent as a key event carrying text, since typeText handles single bytes only. After a
            // right-to-left letter the cursor stands at the left end of the text, so Left has
            // nothing more to cross and leaves the field.
            QTest::sendKeyEvent(QTest::Click, &view.view, Qt::Key_unknown, QStringLiteral("ر"), Qt::NoModifier);
            QTRY_VERIFY(view.find("searchClear")->isVisible());
        }
        QTest::qWait(50);
        QTest::keyClick(&view.view, Qt::Key(key));
        QTRY_VERIFY2(focusedName(view).startsWith(to), qPrintable(focusedName(view)));
        // Back into the box; Up may stop at the recent searches' heading on the way.
        QQuickItem *box = view.find("searchBox");
        // Up answers Down, and Right answers Left, the only other key in the rows. The loop stops
        // as soon as the box has the focus, with two presses at most.
        for (int i = 0; i < 2 && !box->hasActiveFocus(); ++i)
            QTest::keyClick(&view.view, key == Qt::Key_Down ? Qt::Key_Up : Qt::Key_Right);
        QTRY_VERIFY2(box->hasActiveFocus(), qPrintable(focusedName(view)));
    }

    // Where the focus goes after a suggestion chip's action, by keys: a
    // search chosen leaves it on the field, a removed recent search on the
    // next one, the cleared list on the most searched.
    void focusAfterSuggestion_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("then");
        QTest::addColumn<QStringList>("recent");
        // The body starts from River, Owen. Choosing recentChip1 moves Owen to the front, and
        // choosing a trending text adds it before both. Removing chip 0 leaves Owen, which then
        // becomes recentChip0; removing chip 1 leaves River, so the focus falls back to the chip
        // before it.
        QTest::newRow("recent chosen") << "recentChip1" << "searchField" << QStringList{"Owen", "River"};
        QTest::newRow("most searched chosen") << "trendingChip0" << "searchField" << QStringList{"رود", "River", "Owen"};
        QTest::newRow("first recent removed") << "recentChip0Remove" << "recentChip0" << QStringList{"Owen"};
        QTest::newRow("last recent removed") << "recentChip1Remove" << "recentChip0" << QStringList{"River"};
        QTest::newRow("recent cleared") << "recentClear" << "trendingChip0" << QStringList{};
    }
    void focusAfterSuggestion()
    {
        QFETCH(QString, control);
        QFETCH(QString, then);
        QFETCH(QStringList, recent);
        PlainPreferences::instance().writeTextList("search_recent", {"River", "Owen"});
        TestView view(kSearchScene, {1280, 820});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        SearchProvider *search = provider(view);
        QTRY_VERIFY(field(view)->hasActiveFocus() && search->suggestionsLoaded());
        QTRY_VERIFY(view.find(control.toUtf8().constData()));
        press(view.view, view.find(control.toUtf8().constData()));
        // The list is compared first, so the focus is judged only after the action has taken
        // effect.
        QTRY_COMPARE(search->recent(), recent);
        QTRY_VERIFY2(focusedName(view) == then, qPrintable(focusedName(view)));
        // The name alone could belong to an item that is already hidden, so the focused item must
        // also be visible.
        QVERIFY(view.view.activeFocusItem()->isVisible());
    }

    // The same in filter mode: a removed filter chip leaves the focus on the
    // next one, the last gone on the advanced-filter button, where the
    // dialog gives it back too.
    void focusAfterFilterAction_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("then");
        const int enter = Qt::Key_Return;
        // The name stays the same but the filter behind it changes: once the first of the two
        // genres is removed, the second becomes chip 0 and its close glyph takes the focus.
        QTest::newRow("filter chip removed") << "filterChipClose0" << enter << "filterChipClose0";
        QTest::newRow("all filters removed") << "filterChipsClearAll" << enter << "searchFilterButton";
        // Choosing a sort reloads the titles, and the focus must stay on the chip through it.
        QTest::newRow("sort chip") << "sortChip1" << enter << "sortChip1";
        QTest::newRow("filter dialog applied") << "filterApply" << enter << "searchFilterButton";
        QTest::newRow("filter dialog left by Escape") << "filterClose" << int(Qt::Key_Escape) << "searchFilterButton";
    }
    void focusAfterFilterAction()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        QFETCH(QString, then);
        TestView view(kSearchScene, {1280, 820});
        QVERIFY(view.ready());
        FocusNavigator::instance().attach(&view.view);
        SearchProvider *search = provider(view);
        QTRY_VERIFY(field(view)->hasActiveFocus() && search->suggestionsLoaded());
        search->applyFilters(CatalogQuery{.selected = {{"genres", {"drama", "comedy"}}}});
        QTRY_VERIFY(search->filterMode() && !search->feed()->loading() && view.find("filterChip1"));
        // Only "filterApply" and "filterClose" live in the dialog, so it is opened for those two.
        // "filterChipsClearAll" also begins with "filterChip" and is pressed on the page.
        if (!control.startsWith("filterChip") && !control.startsWith("sort")) {
            press(view.view, view.find("searchFilterButton"));
            QTRY_VERIFY(filterDialog(view)->property("opened").toBool() && popupItem(view, "filterApply"));
            QTRY_VERIFY(view.view.activeFocusItem() && view.view.activeFocusItem()->activeFocusOnTab());
        }
        QQuickItem *item = nullptr;
        // The assignment sits inside the polled condition so that the lookup is repeated until the
        // item exists and is visible. popupItem searches from the window's content item, so it
        // finds controls of the page and of the dialog alike.
        QTRY_VERIFY((item = popupItem(view, control.toUtf8().constData())) && item->isVisible());
        item->forceActiveFocus();
        QTRY_VERIFY(item->hasActiveFocus());
        QTest::keyClick(&view.view, Qt::Key(key));
        // For the rows without the dialog its half of the condition holds from the start, and only
        // the loading is waited for.
        QTRY_VERIFY(!filterDialog(view)->property("visible").toBool() && !search->feed()->loading());
        // Gives a late change of focus time to happen, so that a focus which is right only for a
        // moment does not pass.
        QTest::qWait(100);
        QTRY_VERIFY2(focusedName(view) == then, qPrintable(focusedName(view)));
        QVERIFY(FocusNavigator::inSight(view.view.activeFocusItem()));
    }

private:
    // Looked up by name on each call; it serves both scenes, since the field has the same name in
    // the shell.
    static QQuickItem *field(TestView &view) { return view.find("searchField"); }
    // Waits for the posters in sight to arrive and fade in.
    void grab(TestView &view, const QString &name)
    {
        // Saving is checked too, so an unwritable folder fails the test. As in press(), a failed
        // check ends only this helper.
        QTRY_VERIFY_WITH_TIMEOUT(imagesSettled(view.view.contentItem()), 10000);
        QTest::qWait(400);
        QVERIFY(view.view.grabWindow().save(m_grabs.filePath(name + ".png")));
    }

private:
    // Made in init() and destroyed in cleanup(), so its service and routes belong to a single test
    // run.
    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<testservice::CatalogueImages> m_images; // posters from 127.0.0.1
    // Removed with everything in it when the test object is destroyed, unlike m_grabs, whose
    // pictures stay in the working directory.
    QTemporaryDir m_prefs;
    QDir m_grabs;
};

// The private display is 1280 by 900, large enough for the 1280 by 820 views to fit whole.
LV_TEST_MAIN(argc, argv)
{
    return runOnPrivateDisplay<SearchScreenTest>(argc, argv, {1280, 900});
}
#include "tst_search_screen.moc"
