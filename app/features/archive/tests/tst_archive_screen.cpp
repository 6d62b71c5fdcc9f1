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
#include "utils/app_fonts.h"
#include "utils/toast_utils.h"

#include "ui/app_rig.h"
#include "ui/opengl_display.h"
#include "ui/test_view.h"

#include "catalogue_images.h"

#include <QDir>
#include <QGuiApplication>
#include <QSslConfiguration>
#include <QStandardPaths>

using namespace lv;
using namespace lv::test;

namespace {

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

ArchiveProvider &archive()
{
    return ArchiveProvider::instance();
}

void press(QQuickView &view, QQuickItem *item, Qt::Key key = Qt::Key_Return)
{
    QVERIFY(item);
    item->forceActiveFocus();
    QTRY_VERIFY(item->hasActiveFocus());
    QTest::keyClick(&view, key);
}

QString screenParams(const CatalogQuery &q)
{
    QStringList parts;
    const QVariantMap map = q.params();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        parts << it.key() + "=" + it.value().toString();
    return parts.join('&');
}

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

QQuickItem *popupItem(TestView &view, const char *name)
{
    // A popup's items sit under the window's overlay, outside the scene; those
    // a repeater made have no QObject parent, so the item tree is searched.
    return itemNamed(view.view.contentItem(), QLatin1String(name));
}

// Whether the item sits in an open popup (under the window's overlay).
bool dialogItemHolds(const QQuickItem *item)
{
    for (const QQuickItem *p = item; p && p->parentItem(); p = p->parentItem())
        if (p->parentItem()->inherits("QQuickOverlay"))
            return true;
    return false;
}

FilterDialogState *dialogState(TestView &view)
{
    QObject *dialog = view.root()->findChild<QObject *>("advancedSearchModal");
    return dialog ? qobject_cast<FilterDialogState *>(dialog->property("dialogState").value<QObject *>()) : nullptr;
}

} // namespace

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

private:
    void grab(TestView &view, const QString &name);
    std::unique_ptr<AppRig> m_rig;
    std::unique_ptr<testservice::CatalogueImages> m_images; // posters from 127.0.0.1
    QDir m_grabs;
};

void ArchiveScreenTest::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    sharedPki();
    QSslConfiguration::setDefaultConfiguration(trustingTestCa());
    m_images = std::make_unique<testservice::CatalogueImages>(sharedPki());
    QVERIFY(m_images->isListening());
    registerAppFonts();
    m_grabs = QDir(QDir::currentPath() + "/gui-grabs");
    QVERIFY(m_grabs.mkpath("."));
}

void ArchiveScreenTest::init()
{
    m_rig = std::make_unique<AppRig>();
    // Every case starts with an archive of its own.
    delete GlobalProviders::existing<ArchiveProvider>();
    ToastUtils::instance().reset();
}

void ArchiveScreenTest::cleanup()
{
    delete GlobalProviders::existing<ArchiveProvider>();
    Lv::install(nullptr);
    m_rig.reset();
}

void ArchiveScreenTest::grab(TestView &view, const QString &name)
{
    QTest::qWait(400); // posters fade in
    QVERIFY(view.view.grabWindow().save(m_grabs.filePath(name + ".png")));
}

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
    QCOMPARE(archive().selectedTab(), archive().tabs().at(1).id);
    QTRY_VERIFY(!archive().isLoading());
    QVERIFY(!archive().subtopics().isEmpty());
    QTRY_VERIFY(view.find("archiveSubtopic1"));
    press(view.view, view.find("archiveSubtopic1"));
    QCOMPARE(archive().selectedSubtopic(), std::optional(archive().subtopics().first().slug));
    QTRY_VERIFY(!archive().isLoading());
    QVERIFY(archive().query().scope.has_value());
    // Arrows move between the chips; Enter on "all" goes back to the tab.
    QTest::keyClick(&view.view, Qt::Key_Right);
    QTRY_VERIFY(view.find("archiveSubtopic0")->hasActiveFocus());
    QTest::keyClick(&view.view, Qt::Key_Return);
    QCOMPARE(archive().selectedSubtopic(), std::nullopt);
    QTRY_VERIFY(!archive().isLoading());

    // The sort menu: the second option by the arrows.
    press(view.view, view.find("archiveTab0"));
    QTRY_VERIFY(!archive().isLoading());
    QQuickItem *sort = view.find("catalogSortButton");
    QVERIFY(sort && sort->isVisible());
    press(view.view, sort);
    QTRY_VERIFY(popupItem(view, "sortOption0") && popupItem(view, "sortOption0")->hasActiveFocus());
    QTest::keyClick(&view.view, Qt::Key_Down);
    QTest::keyClick(&view.view, Qt::Key_Return);
    QTRY_VERIFY(!archive().isLoading());
    QVERIFY(archive().userSorted());
    QCOMPARE(archive().query().sort, std::optional<QString>(archive().facets()->sorts.at(1).key));

    // Chips: two selected, one excluded and one range make a badge of 4.
    archive().applyLater(CatalogQuery{.selected = {{"genres", {"drama", "action"}}},
                                      .excluded = {{"countries", {"usa"}}},
                                      .ranges = {{"year", {qint64(2000), qint64(2022)}}},
                                      .sort = archive().query().sort,
                                      .order = archive().query().order});
    QTRY_VERIFY(!archive().isLoading());
    QCOMPARE(view.find("catalogFilterBadge")->isVisible(), true);
    QCOMPARE(archive().activeFilterCount(), 4);
    QTRY_VERIFY(view.find("filterChip3"));
    grab(view, "archive-chips");
    press(view.view, view.find("filterChipClose0"));
    QTRY_COMPARE(archive().activeFilterCount(), 3);
    QTRY_VERIFY(!archive().isLoading());
    QCOMPARE(screenParams(archive().query().cleared()), screenParams(CatalogQuery{.sort = archive().query().sort,
                                                                     .order = archive().query().order}));
    press(view.view, view.find("filterChipsClearAll"));
    QTRY_COMPARE(archive().activeFilterCount(), 0);
    QTRY_VERIFY(!view.find("catalogFilterChips")->isVisible());
}

void ArchiveScreenTest::filterDialog()
{
    TestView view(kArchiveScene, {1280, 820});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QTRY_COMPARE(archive().items()->count(), 24);
    const QString before = screenParams(archive().query());

    // Opened once even when asked twice.
    QObject *dialog = view.root()->findChild<QObject *>("advancedSearchModal");
    QVERIFY(dialog);
    press(view.view, view.find("catalogFilterButton"));
    QTRY_VERIFY(dialog->property("opened").toBool());
    QVariant again;
    QVERIFY(QMetaObject::invokeMethod(dialog, "show", Q_RETURN_ARG(QVariant, again),
                                      Q_ARG(QVariant, QVariant::fromValue<QObject *>(&archive()))));
    QCOMPARE(again.toBool(), false);
    QTRY_VERIFY(dialogState(view));
    FilterDialogState *state = dialogState(view);
    QCOMPARE(view.view.contentItem()->findChildren<QObject *>("filterPanel").size(), 1);
    // A control of the dialog holds the focus, not its panel.
    QTRY_VERIFY(view.view.activeFocusItem() && view.view.activeFocusItem()->activeFocusOnTab()
                && dialogItemHolds(view.view.activeFocusItem()));

    // A group opened by keyboard: its options are reached by Down and by Tab.
    press(view.view, popupItem(view, "groupHeader"));
    QTRY_COMPARE(state->expandedKey(), std::optional<QString>("genres"));
    QTRY_VERIFY(popupItem(view, "option_drama"));
    const auto focusedName = [&] { return view.view.activeFocusItem() ? view.view.activeFocusItem()->objectName() : QString(); };
    for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Tab}) {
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
    QTest::qWait(50);
    QCOMPARE(screenParams(archive().query()), before);

    // Again: the option, then apply by keyboard; the feed takes the answer.
    press(view.view, view.find("catalogFilterButton"));
    QTRY_VERIFY(dialogState(view));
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
    QCOMPARE(screenParams(archive().query()), "genres=drama");
    QCOMPARE(archive().facets()->total, archive().items()->count());
    grab(view, "archive-filtered");
}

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
    QCOMPARE(CatalogGridLayout::columns(width), columns);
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
    TestView view(scene, {width + 40, 640});
    QVERIFY(view.ready());
    archive().requestEnsureLoaded();
    QTRY_VERIFY(archive().items()->count() > columns);
    QQuickItem *grid = view.find("grid");
    QCOMPARE(grid->property("columns").toInt(), columns);
    // Right to left: the first card touches the right edge, the last of the row the left one.
    const auto cardOf = [&](int index) {
        return view.find(("movieCard" + QString::number(archive().cards().at(index).id)).toLatin1().constData());
    };
    QTRY_VERIFY(cardOf(0) && cardOf(columns - 1));
    const QRectF first = cardOf(0)->mapRectToItem(grid, QRectF(0, 0, 140, 1));
    const QRectF last = cardOf(columns - 1)->mapRectToItem(grid, QRectF(0, 0, 140, 1));
    QVERIFY2(qAbs(first.right() - width) < 0.5, qPrintable(QString::number(first.right())));
    QVERIFY2(qAbs(last.left()) < 0.5, qPrintable(QString::number(last.left())));
    QCOMPARE(cardOf(columns)->mapRectToItem(grid, QRectF(0, 0, 1, 1)).top(), 280.0);
}

LV_TEST_MAIN(argc, argv)
{
    return runOnPrivateDisplay<ArchiveScreenTest>(argc, argv, {2700, 900}); // wide enough for the widest grid case
}
#include "tst_archive_screen.moc"
