// The archive page, its grid and the filter dialog as views, against the local
// test service and its sample images: keyboard use, the dialog's one opening
// and its answers, the grid's columns. Drawn on a private X server with OpenGL,
// so the grabs (gui-grabs/ in the test's folder) show the posters' effects.
#include "main/static_qml_modules.h"

#include "core/input/focus_navigator.h"
#include "core/lv/global_providers.h"
#include "features/archive/archive_provider.h"
#include "features/archive/catalog_grid_layout.h"
#include "features/archive/filter_dialog_state.h"
#include "services/global_data_service.h"
#include "utils/app_fonts.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"
#include "ui/focus_graph.h"
#include "ui/opengl_display.h"
#include "ui/test_support.h"
#include "ui/test_view.h"

#include "catalogue_images.h"

#include <QScopeGuard>
#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QSslConfiguration>
#include <QStandardPaths>

using namespace lv;
using namespace lv::test;

namespace {

// The scene the page cases share; only the grid case builds its own. Mirroring is inherited by the
// whole page, so every row runs right to left: item 0 is the rightmost, Left goes to the next item
// and Right goes back. The arrow keys expected below depend on this.
const QByteArray kArchiveScene = R"(
import QtQuick
import Lumivor
import Lumivor.Browse
Rectangle {
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    ArchiveScreenDesktop { objectName: "page"; anchors.fill: parent }
}
)";

// Asks for the instance on each call instead of keeping a reference, because init and cleanup
// delete the archive between cases and a kept reference would dangle.
ArchiveProvider &archive()
{
    return ArchiveProvider::instance();
}

// Gives the item the focus directly, without walking to it, waits until it really has it and only
// then sends the key to the window. By default a failed QVERIFY returns from this helper alone, so
// the caller's next line still runs.
void press(QQuickView &view, QQuickItem *item, Qt::Key key = Qt::Key_Return)
{
    QVERIFY(item);
    item->forceActiveFocus();
    QTRY_VERIFY(item->hasActiveFocus());
    QTest::keyClick(&view, key);
}

// Turns a query into one comparable text. The map is ordered by key, so equal parameters give
// equal text: one chosen genre and nothing else gives "genres=drama".
QString screenParams(const CatalogQuery &q)
{
    QStringList parts;
    const QVariantMap map = q.params();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + "=" + it.value().toString();
    return parts.join('&');
}

// Searches the visual tree depth first and returns the first match, or null. Each child is tested
// before its own children and the starting item is not tested at all. For a name that repeats,
// such as "groupHeader", this yields the first one in tree order.
QQuickItem *itemNamed(QQuickItem *item, QLatin1String name)
{
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = itemNamed(child, name))
            return found;
    }
    return nullptr;
}

// Starts at the window's content item, so it finds controls of the page as well as those of an
// open popup. The name is only viewed, not copied, so its characters must live until the call
// returns; a temporary's constData() in the same expression is enough.
QQuickItem *popupItem(TestView &view, const char *name)
{
    // A popup's items sit under the window's overlay, outside the scene; those
    // a repeater made have no QObject parent, so the item tree is searched.
    return itemNamed(view.view.contentItem(), QLatin1String(name));
}

// Whether the item sits in an open popup (under the window's overlay).
bool dialogItemHolds(const QQuickItem *item)
{
    // Climbs the parents and tests each by class name, so no header for the overlay type is
    // needed. The loop ends at the item without a parent; a null item gives false.
    for (const QQuickItem *p = item; p && p->parentItem(); p = p->parentItem())
        if (p->parentItem()->inherits("QQuickOverlay"))
            return true;
    return false;
}

// Null when the dialog is not found or its property holds no FilterDialogState, so callers wait
// for it with QTRY_VERIFY. Ask again after each opening, since every opening starts a new draft.
FilterDialogState *dialogState(TestView &view)
{
    QObject *dialog = view.root()->findChild<QObject *>("advancedSearchModal");
    return dialog ? qobject_cast<FilterDialogState *>(dialog->property("dialogState").value<QObject *>()) : nullptr;
}

// Empty when nothing has the focus, and also when the focused item has no object name.
QString focusedName(TestView &view)
{
    return view.view.activeFocusItem() ? view.view.activeFocusItem()->objectName() : QString();
}

// Presses `key` until the focus is on `name`, at most `times` presses.
bool pressUntil(TestView &view, Qt::Key key, const QString &name, int times = 30)
{
    // The name is checked before each press, so nothing is sent when the focus is already there.
    // With times = 3 at most three keys go out, 20 ms apart, and the comparison after the loop
    // judges the last of them.
    for (int i = 0; i < times && focusedName(view) != name; ++i) {
        QTest::keyClick(&view.view, key);
        QTest::qWait(20);
    }
    return focusedName(view) == name;
}

// Facets with a country group long enough for its own search field.
QJsonObject manyCountriesPanel()
{
    const auto option = [](const char *value, const char *label, int count) {
        return QJsonObject{{"value", value}, {"label", QString::fromUtf8(label)}, {"count", count}};
    };
    // Neither group below passes a range, so "range" is sent as a JSON null for both.
    const auto group = [](const char *key, const char *label, const char *kind, const QJsonArray &options,
                          const QJsonValue &range = {}) {
        return QJsonObject{{"key", key}, {"label", QString::fromUtf8(label)}, {"kind", kind},
                           {"options", options}, {"range", range}};
    };
    // The order and the labels matter to dialogOptionSearchLeftByDown: it walks the options in
    // this order, and only the labels of Iran and Italy contain "ای". The three options with a
    // count of 0 are expected to take the focus like the others.
    const QJsonArray countries{option("usa", "آمریکا", 12),   option("iran", "ایران", 12),
                               option("france", "فرانسه", 12), option("japan", "ژاپن", 12),
                               option("korea", "کره جنوبی", 12), option("italy", "ایتالیا", 0),
                               option("spain", "اسپانیا", 0),   option("germany", "آلمان", 0)};
    // Genres come first and countries second, which is why the keyboard walk needs a second Down
    // to reach the countries' header.
    return {{"title", QString::fromUtf8("فیلم‌ها و سریال‌ها")},
            {"total", 60},
            {"sorts", QJsonArray{QJsonObject{{"key", "newest"}, {"label", QString::fromUtf8("جدیدترین")},
                                             {"default_order", "desc"}}}},
            {"default_sort", "newest"},
            {"default_order", "desc"},
            {"groups", QJsonArray{group("genres", "ژانر", "multi_exclude",
                                        QJsonArray{option("drama", "درام", 20), option("comedy", "کمدی", 20)}),
                                  group("countries", "کشور", "multi", countries)}}};
}

} // namespace

// Qt Test runs each private slot as a case and takes its rows from the slot with the same name and
// "_data". init and cleanup run around every row, so each row has its own rig and archive, while
// the image service and the grabs folder serve the whole run.
class ArchiveScreenTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void tabsSortAndChipsByKeyboard();
    void filterDialog();
    void gridColumns_data();
    void gridColumns();
    void arrowsReachEveryControl_data();
    void arrowsReachEveryControl();
    void dialogArrowsReachEveryControl_data();
    void dialogArrowsReachEveryControl();
    void dialogOptionSearchLeftByDown();
    void arrowsAlongTheRows_data();
    void arrowsAlongTheRows();
    void rangeThumbsByArrows();
    void focusAfterAction_data();
    void focusAfterAction();

private:
    void grab(TestView &view, const QString &name);
    // Made in init and destroyed in cleanup after the archive. Cases that need other answers
    // replace routes on its service.
    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<testservice::CatalogueImages> m_images; // posters from 127.0.0.1
    QDir m_grabs;
};

// Runs once, before any rig or view exists. The order counts: paths and certificates are set up
// before anything can read a file location or open a connection.
void ArchiveScreenTest::initTestCase()
{
    // Sends the standard locations to Qt's test folders, so a run does not touch the user's own
    // settings and cache.
    QStandardPaths::setTestModeEnabled(true);
    sharedPki();
    // The default configuration applies to connections made afterwards, so it has to be set before
    // the first request.
    QSslConfiguration::setDefaultConfiguration(trustingTestCa());
    m_images = std::make_unique<testservice::CatalogueImages>(sharedPki());
    QVERIFY(m_images->isListening());
    registerAppFonts();
    m_grabs = QDir(QDir::currentPath() + "/gui-grabs");
    // mkpath(".") creates the folder itself and also succeeds when it is already there.
    QVERIFY(m_grabs.mkpath("."));
}

void ArchiveScreenTest::init()
{
    // The rig is built before a case first asks for the archive, so the archive is created with
    // the rig in place.
    m_rig = std::make_unique<AppRig>();
    // Every case starts with an archive of its own.
    delete GlobalProviders::existing<ArchiveProvider>();
    ToastUtils::instance().reset();
}

// Runs after a failed case too. The test's view is a local variable and is gone by now, so no
// scene uses the archive when it is deleted. The rig was made first and goes last.
void ArchiveScreenTest::cleanup()
{
    delete GlobalProviders::existing<ArchiveProvider>();
    Lv::install(nullptr);
    m_rig.reset();
}

void ArchiveScreenTest::grab(TestView &view, const QString &name)
{
    QTest::qWait(400); // posters fade in
    // A grab of the same name from an earlier run is replaced. save() takes the format from the
    // suffix and returns false when it cannot write.
    QVERIFY(view.view.grabWindow().save(m_grabs.filePath(name + ".png")));
}

// Walks one page through tab, subtopic, sort menu and filter chips. The steps build on each other:
// the sort chosen in the menu is carried into the query that makes the chips.
void ArchiveScreenTest::tabsSortAndChipsByKeyboard()
{
    TestView view(kArchiveScene, {1280, 820});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    // Topics, then the first page, after the first frame.
    QTRY_COMPARE(archive().items()->count(), 24);
    QVERIFY(archive().tabs().size() > 1);
    QTRY_VERIFY(view.find("movieCard" + QByteArray::number(archive().cards().first().id)));

    // A topic tab by keyboard, then its first subtopic.
    press(view.view, view.find("archiveTab1"));
    // Compared at once, without waiting: the selection has to change within the key press, and
    // only the load that follows is waited for.
    QCOMPARE(archive().selectedTab(), archive().tabs().at(1).id);
    QTRY_VERIFY(!archive().isLoading());
    QVERIFY(!archive().subtopics().isEmpty());
    QTRY_VERIFY(view.find("archiveSubtopic1"));
    press(view.view, view.find("archiveSubtopic1"));
    // Chip 0 is "all", so chip n stands for subtopic n - 1; archiveSubtopic1 is therefore the
    // first entry of the list.
    QCOMPARE(archive().selectedSubtopic(), std::optional(archive().subtopics().first().slug));
    QTRY_VERIFY(!archive().isLoading());
    QVERIFY(archive().query().scope.has_value());
    // Arrows move between the chips; Enter on "all" goes back to the tab.
    QTest::keyClick(&view.view, Qt::Key_Right);
    // Chip 0 lies to the right of chip 1 in the mirrored row, so Right goes back to it.
    QTRY_VERIFY(view.find("archiveSubtopic0")->hasActiveFocus());
    QTest::keyClick(&view.view, Qt::Key_Return);
    // No value means "all": the tab stays chosen without a subtopic.
    QCOMPARE(archive().selectedSubtopic(), std::nullopt);
    QTRY_VERIFY(!archive().isLoading());

    // The sort menu: the second option by the arrows.
    press(view.view, view.find("archiveTab0"));
    QTRY_VERIFY(!archive().isLoading());
    QQuickItem *sort = view.find("catalogSortButton");
    QVERIFY(sort && sort->isVisible());
    press(view.view, sort);
    // The menu puts the focus on its first option by itself; the single Down further below counts
    // from there.
    QTRY_VERIFY(popupItem(view, "sortOption0") && popupItem(view, "sortOption0")->hasActiveFocus());
    // The menu casts its shadow (none in performance mode, read when drawn).
    QQuickItem *shadow = popupItem(view, "catalogSortMenuShadow");
    QVERIFY(shadow && shadow->isVisible());
    grab(view, "archive-sort-menu");
    {
        // Performance mode is global state. The guard resets it when this inner block ends, also
        // when the check inside returns early, so later cases do not run with it. The check after
        // the block needs the mode to be off again.
        const auto back = qScopeGuard([] { GlobalDataService::instance().reset(); });
        GlobalDataService::instance().togglePerformanceMode(true);
        QVERIFY(!shadow->isVisible());
    }
    QVERIFY(shadow->isVisible());
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_VERIFY(!archive().isLoading());
    QVERIFY(archive().userSorted());
    // One Down from option 0 reaches option 1, so the query must carry the key of the second sort.
    QCOMPARE(archive().query().sort, std::optional<QString>(archive().facets()->sorts.at(1).key));

    // Chips: two selected, one excluded and one range make a badge of 4.
    archive().applyLater(CatalogQuery{.selected = {{"genres", {"drama", "action"}}},
                                      .excluded = {{"countries", {"usa"}}},
                                      .ranges = {{"year", {qint64(2000), qint64(2022)}}},
                                      .sort = archive().query().sort,
                                      .order = archive().query().order});
    QTRY_VERIFY(!archive().isLoading());
    QCOMPARE(view.find("catalogFilterBadge")->isVisible(), true);
    // Two selected genres, one excluded country and one year range: 2 + 1 + 1 = 4. The range
    // counts once although it has two bounds.
    QCOMPARE(archive().activeFilterCount(), 4);
    // Chips are numbered from 0, so filterChip3 is the fourth and its presence shows that all four
    // were made.
    QTRY_VERIFY(view.find("filterChip3"));
    grab(view, "archive-chips");
    press(view.view, view.find("filterChipClose0"));
    QTRY_COMPARE(archive().activeFilterCount(), 3);
    QTRY_VERIFY(!archive().isLoading());
    // cleared() must drop every filter and keep sort and order. It is compared as text with a
    // query that holds just these two.
    QCOMPARE(screenParams(archive().query().cleared()), screenParams(CatalogQuery{.sort = archive().query().sort,
                                                                     .order = archive().query().order}));
    press(view.view, view.find("filterChipsClearAll"));
    QTRY_COMPARE(archive().activeFilterCount(), 0);
    QTRY_VERIFY(!view.find("catalogFilterChips")->isVisible());
}

// Opens the dialog twice: the first time it is left by Escape and must change nothing, the second
// time it is applied and must change the archive's query.
void ArchiveScreenTest::filterDialog()
{
    TestView view(kArchiveScene, {1280, 820});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_COMPARE(archive().items()->count(), 24);
    // Kept as text, so the query after Escape can be compared with the one from before the dialog
    // opened.
    const QString before = screenParams(archive().query());

    // Opened once even when asked twice.
    QObject *dialog = view.root()->findChild<QObject *>("advancedSearchModal");
    QVERIFY(dialog);
    press(view.view, view.find("catalogFilterButton"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QVariant again;
    // Calls the dialog's show directly, as a second request while it is open. A QML function takes
    // and returns QVariant, hence the wrapping; the false it returns says that this call opened
    // nothing.
    QVERIFY(QMetaObject::invokeMethod(dialog, "show", Q_RETURN_ARG(QVariant, again),
                                      Q_ARG(QVariant, QVariant::fromValue<QObject *>(&archive()))));
    QCOMPARE(again.toBool(), false);
    QTRY_VERIFY(dialogState(view));
    FilterDialogState *state = dialogState(view);
    // Counts the panels in the window, which would show a second dialog content even if the return
    // value were right.
    QCOMPARE(view.view.contentItem()->findChildren<QObject *>("filterPanel").size(), 1);
    // A control of the dialog holds the focus, not its panel.
    QTRY_VERIFY(view.view.activeFocusItem() && view.view.activeFocusItem()->activeFocusOnTab()
                && dialogItemHolds(view.view.activeFocusItem()));

    // A group opened by keyboard: its options are reached by Down and by Tab.
    press(view.view, popupItem(view, "groupHeader"));
    QTRY_COMPARE(state->expandedKey(), std::optional<QString>("genres"));
    QTRY_VERIFY(popupItem(view, "option_drama"));
    // Hides the function of the same name at the top, so the checks below need not pass the view.
    const auto focusedName = [&] { return view.view.activeFocusItem() ? view.view.activeFocusItem()->objectName() : QString(); };
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Tab}) {
        // The focus goes back to the header before each key, so Down and Tab are both tried from
        // the same place.
        popupItem(view, "groupHeader")->forceActiveFocus();
        QTRY_COMPARE(focusedName(), QString("groupHeader"));
        QTest::keyClick(&view.view, key);
        QTRY_VERIFY2(focusedName().startsWith("option"), qPrintable(QString::number(key) + " " + focusedName()));
    }
    // An option chosen, then Escape: nothing changes.
    press(view.view, popupItem(view, "option_drama"));
    QCOMPARE(state->draft().selected.value("genres").values(), QStringList{"drama"});
    QTest::keyClick(&view.view, Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // Gives a wrongly applied draft time to reach the archive; without the pause the comparison
    // could pass too early.
    QTest::qWait(50);
    QCOMPARE(screenParams(archive().query()), before);

    // Again: the option, then apply by keyboard; the feed takes the answer.
    press(view.view, view.find("catalogFilterButton"));
    QTRY_VERIFY(dialogState(view));
    // Read anew, because the pointer from the first opening must not be used for the second.
    state = dialogState(view);
    QVERIFY(state->draft().selected.isEmpty()); // a new draft each opening
    press(view.view, popupItem(view, "groupHeader"));
    QTRY_VERIFY(popupItem(view, "option_drama"));
    press(view.view, popupItem(view, "option_drama"));
    // The counts follow the draft after the pause.
    QTRY_VERIFY(state->countGeneration() == 1 && state->total() < archive().facets()->total);
    QTest::qWait(300);
    grab(view, "archive-filter-dialog");
    press(view.view, popupItem(view, "filterApply"));
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QTRY_VERIFY(!archive().isLoading());
    // No sort or order was chosen in this case, so the genre is the only parameter in the text.
    QCOMPARE(screenParams(archive().query()), "genres=drama");
    // Holds because the filtered titles all fit in what is loaded; with further pages the total
    // would be larger than the item count.
    QCOMPARE(archive().facets()->total, archive().items()->count());
    grab(view, "archive-filtered");
}

// The widths sit on both sides of a change. The rows fit one column per full 156 pixels, up to 12:
// 467 gives 2 and 468 gives 3, 1871 gives 11 and 1872 gives 12. At 2600 the division would give
// 16, so that row checks the upper limit.
void ArchiveScreenTest::gridColumns_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");

    QTest::newRow("467") << 467 << 2;
    QTest::newRow("468") << 468 << 3;
    QTest::newRow("623") << 623 << 3;
    QTest::newRow("624") << 624 << 4;
    QTest::newRow("1000") << 1000 << 6;
    QTest::newRow("1871") << 1871 << 11;
    QTest::newRow("1872") << 1872 << 12;
    QTest::newRow("2600") << 2600 << 12;
}

void ArchiveScreenTest::gridColumns()
{
    QFETCH(int, width);
    QFETCH(int, columns);
    // Checks the calculation by itself first, so a failure here is told apart from one in the
    // drawn grid below.
    QCOMPARE(CatalogGridLayout::columns(width), columns);
    // The width is written into the QML text, so each row gets a scene with a grid of exactly that
    // width.
    const QByteArray scene = R"(
import QtQuick
import Lumivor
import Lumivor.Browse
Item {
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    CatalogGridDesktop { objectName: "grid"; width: )" + QByteArray::number(width) + R"(; height: 600; feed: ArchiveProvider }
}
)";
    // The window is 40 pixels wider than the grid, so even the widest row does not have to squeeze
    // it.
    TestView view(scene, {width + 40, 640});
    QVERIFY(view.ready());
    // This scene has no archive page in it, so the case asks for the first load itself.
    archive().requestEnsureLoaded();
    // Strictly more items than columns, because the last check needs the card at index `columns`,
    // the first one of the second row.
    QTRY_VERIFY(archive().items()->count() > columns);
    QQuickItem *grid = view.find("grid");
    QCOMPARE(grid->property("columns").toInt(), columns);
    // Right to left: the first card touches the right edge, the last of the row the left one.
    const auto cardOf = [&](int index) {
        // Cards are named after the title's id, not their position, so the index is first turned
        // into an id.
        return view.find(("movieCard" + QString::number(archive().cards().at(index).id)).toLatin1().constData());
    };
    QTRY_VERIFY(cardOf(0) && cardOf(columns - 1));
    // Maps a strip as wide as a card, 140 pixels, into the grid's coordinates. Its right edge must
    // meet the grid's width and, for the last card of the row, its left edge must meet 0, each
    // within half a pixel.
    const QRectF first = cardOf(0)->mapRectToItem(grid, QRectF(0, 0, 140, 1));
    const QRectF last = cardOf(columns - 1)->mapRectToItem(grid, QRectF(0, 0, 140, 1));
    QVERIFY2(qAbs(first.right() - width) < 0.5, qPrintable(QString::number(first.right())));
    QVERIFY2(qAbs(last.left()) < 0.5, qPrintable(QString::number(last.left())));
    // The second row has to start 280 pixels below the grid's top.
    QCOMPARE(cardOf(columns)->mapRectToItem(grid, QRectF(0, 0, 1, 1)).top(), 280.0);
}

// The page as the user meets it, from the focus it gives itself: every
// control in sight is reached by the arrows, none traps them.
void ArchiveScreenTest::arrowsReachEveryControl_data()
{
    // The tag names the row in messages, while this column chooses the preparation. "first page"
    // matches no branch and leaves the page as it loaded.
    QTest::addColumn<QString>("state");
    QTest::newRow("first page") << "first page";
    QTest::newRow("subtopics and filter chips") << "chips";
    QTest::newRow("next page failed") << "load more failed";
    QTest::newRow("sort menu") << "sort menu";
}

// Brings the page into the row's state, lets it choose its own starting focus and then has
// exploreFocus follow the keys from there.
void ArchiveScreenTest::arrowsReachEveryControl()
{
    QFETCH(QString, state);
    TestView view(kArchiveScene, {1280, 820});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_COMPARE(archive().items()->count(), 24);
    QTRY_VERIFY(view.find("movieCard" + QByteArray::number(archive().cards().first().id)));
    FocusGraphOptions options;
    if (state == "chips") {
        press(view.view, view.find("archiveTab1"));
        QTRY_VERIFY(!archive().isLoading() && !archive().subtopics().isEmpty());
        archive().applyLater(CatalogQuery{.selected = {{"genres", {"drama", "action"}}},
                                          .ranges = {{"year", {qint64(1990), qint64(2022)}}}});
        QTRY_VERIFY(!archive().isLoading() && archive().items()->count() > 0);
        // Two genres and one range make chips 0 to 2, so the last one shows that the row is
        // complete.
        QTRY_VERIFY(view.find("filterChip2") && view.find("archiveSubtopic1"));
    } else if (state == "load more failed") {
        // The route is replaced only after the first 24 items are there, so it is the next page
        // alone that fails.
        m_rig->service.route("GET", "/catalog", [](const testservice::Call &) {
            return testservice::Reply::failure(503, "DOWN", "فهرست در دسترس نیست", "");
        });
        archive().requestLoadMore();
        QTRY_VERIFY(archive().hasLoadMoreError());
        QTRY_VERIFY(view.find("catalogLoadMoreRetry") && view.find("catalogLoadMoreRetry")->isVisible());
    }
    // The page must pick a movie card as its first control, not a tab or a button above the grid.
    QVERIFY(FocusNavigator::instance().focusFirstIn(view.find("page")));
    QTRY_VERIFY(view.view.activeFocusItem() && view.view.activeFocusItem()->objectName().startsWith("movieCard"));
    if (state == "sort menu") {
        press(view.view, view.find("catalogSortButton"));
        QTRY_VERIFY(popupItem(view, "sortOption0") && popupItem(view, "sortOption0")->hasActiveFocus());
        // Limits the exploration to the menu's own items, since the page's controls behind it are
        // not meant to be reached while it is open.
        options.scope = view.root()->findChild<QObject *>("catalogSortMenu")->property("contentItem").value<QQuickItem *>();
    }
    const FocusGraph graph = exploreFocus(view.view, "archive, " + QString::fromLatin1(QTest::currentDataTag()), options);
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
    // A graph with hardly any controls could be clean for the wrong reason, so a least number is
    // asked for: 3 in the menu, 10 on the page.
    QVERIFY(graph.controls >= (state == "sort menu" ? 3 : 10));
}

// The filter dialog with each kind of group open.
void ArchiveScreenTest::dialogArrowsReachEveryControl_data()
{
    // An empty group leaves all groups closed. "chosen" gives the open group a value first, and
    // "manyCountries" swaps in the long country list.
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("chosen");
    QTest::addColumn<bool>("manyCountries");
    QTest::newRow("all closed") << QString() << false << false;
    QTest::newRow("genres, one chosen") << "genres" << true << false;
    QTest::newRow("countries, with their search field") << "countries" << false << true;
    QTest::newRow("type") << "type" << false << false;
    QTest::newRow("year, set") << "year" << true << false;
    QTest::newRow("minimum rating, set") << "imdb_min" << true << false;
    QTest::newRow("features") << "features" << false << false;
}

void ArchiveScreenTest::dialogArrowsReachEveryControl()
{
    QFETCH(QString, group);
    QFETCH(bool, chosen);
    QFETCH(bool, manyCountries);
    // The route has to be in place before the view is made, because showing the page is what loads
    // the filters.
    if (manyCountries)
        m_rig->service.route("GET", "/catalog/filters",
                             [](const testservice::Call &) { return testservice::Reply::ok(manyCountriesPanel()); });
    TestView view(kArchiveScene, {1280, 820});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_COMPARE(archive().items()->count(), 24);
    QTRY_VERIFY(archive().hasFacets());
    QObject *dialog = view.root()->findChild<QObject *>("advancedSearchModal");
    press(view.view, view.find("catalogFilterButton"));
    QTRY_VERIFY(dialog->property("opened").toBool() && dialogState(view));
    FilterDialogState *state = dialogState(view);
    if (!group.isEmpty()) {
        // Opened through the state, not by keys, so this case does not depend on the header's key
        // handling. "drama" in the last branch below fits because genres is the one chosen group
        // without a slider.
        state->toggleGroup(group);
        // Set, so that a slider's arrows (which move it) do not add controls midway.
        if (chosen && group == "year")
            state->setBounds(group, 2000, 2010);
        else if (chosen && group == "imdb_min")
            state->setMinimum(group, 6);
        else if (chosen)
            state->tapOption(group, "drama");
    }
    // Lets the opened group settle before the focus is checked and the exploration starts.
    QTest::qWait(100);
    QTRY_VERIFY(view.view.activeFocusItem() && view.view.activeFocusItem()->activeFocusOnTab()
                && dialogItemHolds(view.view.activeFocusItem()));
    // Explores the dialog's content only, starting from the control that holds the focus.
    const FocusGraph graph = exploreFocus(view.view, "archive filter dialog, " + QString::fromLatin1(QTest::currentDataTag()),
                                          {.scope = dialog->property("contentItem").value<QQuickItem *>()});
    QVERIFY2(graph.clean(), qPrintable(graph.report()));
    QVERIFY(graph.controls >= 8);
}

// A long option list: Down from its search field walks the options one by
// one to the apply button, also for the options a typed text kept; entered
// from below, Down goes on below the option that Up reached.
void ArchiveScreenTest::dialogOptionSearchLeftByDown()
{
    m_rig->service.route("GET", "/catalog/filters",
                         [](const testservice::Call &) { return testservice::Reply::ok(manyCountriesPanel()); });
    TestView view(kArchiveScene, {1280, 820});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_COMPARE(archive().items()->count(), 24);
    QTRY_VERIFY(archive().hasFacets());
    QObject *dialog = view.root()->findChild<QObject *>("advancedSearchModal");
    press(view.view, view.find("catalogFilterButton"));
    QTRY_VERIFY(dialog->property("opened").toBool() && dialogState(view));
    FilterDialogState *state = dialogState(view);
    QTRY_VERIFY(view.view.activeFocusItem() && view.view.activeFocusItem()->activeFocusOnTab()
                && dialogItemHolds(view.view.activeFocusItem()));

    // Down to the countries' header (the second group), Enter opens it.
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTRY_COMPARE(focusedName(view), QString("groupHeader"));
    QTest::keyClick(&view.view, Qt::Key_Down);
    // Both headers have the same name, so this alone cannot tell them apart. That the second Down
    // moved on is proved below, when Enter opens "countries" and not "genres".
    QTRY_COMPARE(focusedName(view), QString("groupHeader"));
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_COMPARE(state->expandedKey(), std::optional<QString>("countries"));
    QVERIFY(pressUntil(view, Qt::Key_Down, "optionSearch", 3));
    // The whole list, one option after the other, then the apply button.
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTRY_COMPARE(focusedName(view), QString("option_usa"));
    // Each option has to be the very next stop, in the order of manyCountriesPanel; a skipped or
    // repeated one fails at its name.
    for (const char *next : {"option_iran", "option_france", "option_japan", "option_korea", "option_italy",
                             "option_spain", "option_germany", "filterApply"}) {
        QTest::keyClick(&view.view, Qt::Key_Down);
        QTRY_COMPARE(focusedName(view), QString(next));
    }
    // From the apply button the way up passes eight options and then the field, nine presses, so
    // 10 is enough.
    QVERIFY(pressUntil(view, Qt::Key_Up, "optionSearch", 10));
    // "ای": Iran and Italy.
    for (const QString &letter : {QStringLiteral("ا"), QStringLiteral("ی")})
        QTest::sendKeyEvent(QTest::Click, &view.view, Qt::Key_unknown, letter, Qt::NoModifier);
    // The letters were sent as key events with text, since Persian letters have no Qt::Key of
    // their own. They reach the filter only because the field has the focus.
    QTRY_COMPARE(state->optionFilter(), QStringLiteral("ای"));
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTRY_COMPARE(focusedName(view), QString("option_iran"));
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTRY_COMPARE(focusedName(view), QString("option_italy"));
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_VERIFY(state->draft().selected.value("countries").values().contains("italy"));
    QTest::keyClick(&view.view, Qt::Key_Down);
    // Choosing Italy left the focus on it, and it is the last option kept by the filter, so one
    // Down reaches the apply button.
    QTRY_COMPARE(focusedName(view), QString("filterApply"));

    // Into the whole list from below: Down goes on below the option Up reached.
    state->setOptionFilter(QString());
    // Germany was hidden by the typed text, so its return shows that the whole list is back.
    QTRY_VERIFY(popupItem(view, "option_germany"));
    QTest::qWait(50);
    QTest::keyClick(&view.view, Qt::Key_Up);
    QQuickItem *above = view.view.activeFocusItem();
    // Any option will do here: the case does not fix which one Up reaches, only that Down then
    // goes on below it.
    QVERIFY2(above->objectName().startsWith("option_"), qPrintable(above->objectName()));
    // The height is read before the next key, so the two positions can be compared afterwards.
    const qreal aboveY = above->mapToScene(QPointF()).y();
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTest::qWait(50);
    QQuickItem *below = view.view.activeFocusItem();
    QVERIFY2(below != above && below->mapToScene(QPointF()).y() > aboveY,
             qPrintable(above->objectName() + " > " + below->objectName()));

    QVERIFY(pressUntil(view, Qt::Key_Down, "filterApply", 10));
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

// Each row of the page's top, from one control to its neighbour by the arrow
// that points there (right to left: the first is rightmost).
void ArchiveScreenTest::arrowsAlongTheRows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("chosen tab to the first") << "archiveTab1" << int(Qt::Key_Right) << "archiveTab0";
    QTest::newRow("first tab to the chosen") << "archiveTab0" << int(Qt::Key_Left) << "archiveTab1";
    QTest::newRow("\"all\" to the first subtopic") << "archiveSubtopic0" << int(Qt::Key_Left) << "archiveSubtopic1";
    QTest::newRow("subtopic back to \"all\"") << "archiveSubtopic1" << int(Qt::Key_Right) << "archiveSubtopic0";
    QTest::newRow("filter chip to the next") << "filterChipClose0" << int(Qt::Key_Left) << "filterChipClose1";
    QTest::newRow("last filter chip to remove all") << "filterChipClose2" << int(Qt::Key_Left) << "filterChipsClearAll";
}

// Prepares every row alike: the second tab with its subtopics, two genres and a year range. That
// gives chips 0 to 2, so each control named in the data exists whichever row runs.
void ArchiveScreenTest::arrowsAlongTheRows()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    TestView view(kArchiveScene, {1280, 820});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_COMPARE(archive().items()->count(), 24);
    press(view.view, view.find("archiveTab1"));
    QTRY_VERIFY(!archive().isLoading() && !archive().subtopics().isEmpty());
    archive().applyLater(CatalogQuery{.selected = {{"genres", {"drama", "action"}}},
                                      .ranges = {{"year", {qint64(1990), qint64(2022)}}}});
    QTRY_VERIFY(!archive().isLoading() && archive().items()->count() > 0);
    QTRY_VERIFY(view.find("filterChip2") && view.find("archiveSubtopic1"));
    QQuickItem *start = view.find(from.toUtf8().constData());
    start->forceActiveFocus();
    QTRY_VERIFY(start->hasActiveFocus());
    // The key travels as an int in the data and becomes a Qt::Key again here.
    QTest::keyClick(&view.view, Qt::Key(key));
    QTRY_COMPARE(focusedName(view), to);
}

// The year's two thumbs: Down from the open group's header reaches the first,
// steps to the second and on to the next group, Up back; the side arrows move
// the thumb that has the focus.
void ArchiveScreenTest::rangeThumbsByArrows()
{
    TestView view(kArchiveScene, {1280, 820});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_COMPARE(archive().items()->count(), 24);
    QTRY_VERIFY(archive().hasFacets());
    QObject *dialog = view.root()->findChild<QObject *>("advancedSearchModal");
    press(view.view, view.find("catalogFilterButton"));
    QTRY_VERIFY(dialog->property("opened").toBool() && dialogState(view));
    FilterDialogState *state = dialogState(view);
    QTRY_VERIFY(view.view.activeFocusItem() && view.view.activeFocusItem()->activeFocusOnTab());
    state->toggleGroup("year");
    QTRY_VERIFY(popupItem(view, "rangeTwoThumbs") && popupItem(view, "rangeTwoThumbs")->isVisible());
    QQuickItem *slider = popupItem(view, "rangeTwoThumbs");
    // Goes from the slider's "first" or "second" property to that end's handle, the item that
    // takes the focus. It is looked up at each call, so the checks see the present handle.
    const auto thumb = [slider](const char *which) {
        return slider->property(which).value<QObject *>()->property("handle").value<QQuickItem *>();
    };
    // Down from the year group's header to a thumb.
    QQuickItem *yearHeader = findUnder(popupItem(view, "filterGroup_year"), "groupHeader");
    // Every group's header has the same name, so it is searched under the year group's own item; a
    // search of the whole window would return the first group's header.
    QVERIFY(yearHeader);
    yearHeader->forceActiveFocus();
    QTRY_VERIFY(yearHeader->hasActiveFocus());
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTRY_VERIFY(thumb("first")->hasActiveFocus());
    // Right to left, Left raises the first thumb.
    QTest::keyClick(&view.view, Qt::Key_Left);
    // The draft stores both ends although one thumb was moved: first (1991, 2024), then Right on
    // the second thumb lowers 2024 to 2023. The extra parentheses keep the comma in the braces
    // from splitting the macro's argument.
    QTRY_VERIFY(state->draft().ranges.value("year") == (RangeBounds{qint64(1991), qint64(2024)}));
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTRY_VERIFY(thumb("second")->hasActiveFocus());
    QTest::keyClick(&view.view, Qt::Key_Right);
    QTRY_VERIFY(state->draft().ranges.value("year") == (RangeBounds{qint64(1991), qint64(2023)}));
    QTest::keyClick(&view.view, Qt::Key_Up);
    QTRY_VERIFY(thumb("first")->hasActiveFocus());
    // Each step waits for its move and for the dialog to stop scrolling: a
    // Down pressed while the dialog still scrolls can land elsewhere on a
    // loaded machine.
    const auto settled = [&view] {
        // A point far outside any window, so the first reading never counts as unmoved.
        QPointF last(-1e9, -1e9);
        for (int still = 0; still < 3;) {
            QTest::qWait(50);
            QQuickItem *focused = view.view.activeFocusItem();
            const QPointF at = focused ? focused->mapToScene(QPointF()) : QPointF();
            // Three equal readings in a row end the loop and any movement starts the count again.
            // With the first reading to compare against, that takes at least four readings, about
            // 200 ms.
            still = at == last ? still + 1 : 0;
            last = at;
        }
    };
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTRY_VERIFY(thumb("second")->hasActiveFocus());
    settled();
    QTest::keyClick(&view.view, Qt::Key_Down);
    // The group after the year is the minimum rating, and its header is again searched under its
    // own group.
    QQuickItem *nextHeader = findUnder(popupItem(view, "filterGroup_imdb_min"), "groupHeader");
    QTRY_VERIFY2(nextHeader->hasActiveFocus(), qPrintable(focusgraph::describe(view.view.activeFocusItem())));
}

// Where the focus is after a control's action, by keys: on a control in
// sight, the one that acted when it stays, else its nearest successor.
void ArchiveScreenTest::focusAfterAction_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("then");
    // The column holds an int and the data stream checks the type, so the enum is converted once
    // here and by a cast in the Escape rows.
    const int enter = Qt::Key_Return;
    QTest::newRow("topic tab") << "archiveTab0" << enter << "archiveTab0";
    QTest::newRow("subtopic") << "archiveSubtopic1" << enter << "archiveSubtopic1";
    // The name stays but the chip is another one: after the removal the next chip moves up to
    // index 0 and takes the focus.
    QTest::newRow("first filter chip removed") << "filterChipClose0" << enter << "filterChipClose0";
    // Nothing follows the last chip, so the one before it takes the focus.
    QTest::newRow("last filter chip removed") << "filterChipClose2" << enter << "filterChipClose1";
    // No chip is left to go to, so the focus is expected on the button that opens the filters.
    QTest::newRow("all filters removed") << "filterChipsClearAll" << enter << "catalogFilterButton";
    QTest::newRow("sort chosen") << "sortOption1" << enter << "catalogSortButton";
    QTest::newRow("sort menu left by Escape") << "sortOption1" << int(Qt::Key_Escape) << "catalogSortButton";
    QTest::newRow("filter dialog applied") << "filterApply" << enter << "catalogFilterButton";
    QTest::newRow("filter dialog closed") << "filterClose" << enter << "catalogFilterButton";
    QTest::newRow("filter dialog left by Escape") << "filterClose" << int(Qt::Key_Escape) << "catalogFilterButton";
}

// Uses the same preparation as arrowsAlongTheRows, then opens the popup that holds the control, if
// there is one, and acts on the control by key.
void ArchiveScreenTest::focusAfterAction()
{
    QFETCH(QString, control);
    QFETCH(int, key);
    QFETCH(QString, then);
    TestView view(kArchiveScene, {1280, 820});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_COMPARE(archive().items()->count(), 24);
    press(view.view, view.find("archiveTab1"));
    QTRY_VERIFY(!archive().isLoading() && !archive().subtopics().isEmpty());
    archive().applyLater(CatalogQuery{.selected = {{"genres", {"drama", "action"}}},
                                      .ranges = {{"year", {qint64(1990), qint64(2022)}}}});
    QTRY_VERIFY(!archive().isLoading() && archive().items()->count() > 0);
    QTRY_VERIFY(view.find("filterChip2") && view.find("archiveSubtopic1"));
    // The name decides what to open: "sortOption1" needs the menu, "filterApply" and "filterClose"
    // need the dialog. "filterChipClose0" and "filterChipsClearAll" also start with "filter" but
    // sit on the page, so the second branch leaves them out.
    if (control.startsWith("sort")) {
        press(view.view, view.find("catalogSortButton"));
        QTRY_VERIFY(popupItem(view, "sortOption0") && popupItem(view, "sortOption0")->hasActiveFocus());
    } else if (control.startsWith("filter") && !control.startsWith("filterChip")) {
        press(view.view, view.find("catalogFilterButton"));
        QTRY_VERIFY(view.view.activeFocusItem() && view.view.activeFocusItem()->activeFocusOnTab()
                    && dialogItemHolds(view.view.activeFocusItem()));
    }
    // popupItem searches the whole window, so this one call serves page and popup controls alike.
    // press gives the focus directly, so no arrows are needed to get to the second sort option.
    press(view.view, popupItem(view, control.toUtf8().constData()), Qt::Key(key));
    QTRY_VERIFY(!archive().isLoading());
    // Leaves time for a popup to close and for a late change of focus, so the check does not
    // accept a focus that is about to move.
    QTest::qWait(100);
    QTRY_VERIFY2(focusedName(view) == then, qPrintable(focusedName(view)));
    // The right name is not enough: the focused control must also be in sight, not scrolled away
    // or hidden.
    QVERIFY(FocusNavigator::inSight(view.view.activeFocusItem()));
}

LV_TEST_MAIN(argc, argv)
{
    // The widest grid case opens a window of 2600 + 40 = 2640 pixels, and the page cases are 820
    // high, so 2700 by 900 holds both.
    return runOnPrivateDisplay<ArchiveScreenTest>(argc, argv, {2700, 900}); // wide enough for the widest grid case
}
#include "tst_archive_screen.moc"
