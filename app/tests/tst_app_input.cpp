/*
 * Sends key and mouse input into small QML scenes and checks which item FocusNavigator leaves the
 * focus on, what gets activated and when its back signal is sent. A test sets the focus, sends
 * keys with QTest and reads the active focus item or a log array that the scene fills. init()
 * builds a shared scene and attaches the navigator to it; tests that need another layout build a
 * local TestView and attach the navigator to that instead. FocusNavigator and RootNavigator are
 * singletons that outlive a test, so cleanup() and a scope guard undo what was set on them.
 */
#include "main/static_qml_modules.h"
#include "core/input/focus_navigator.h"
#include "services/root_navigator.h"
#include "ui/test_view.h"

#include <QSignalSpy>
#include <QTemporaryDir>


using namespace lv;
using lv::test::TestView;

namespace {

// A mirrored 3 by 2 grid: a b c run from right to left, d e f under them; a
// mirrored row with items that cannot take the focus between r1 and r2; a
// text field; a plain focusable item with a clicked() signal.
const QByteArray kInputScene = R"(
import QtQuick
import QtQuick.Controls
Item {
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    property var log: []

    Grid {
        y: 10
        anchors.right: parent.right
        anchors.rightMargin: 10
        columns: 3
        spacing: 10
        Repeater {
            model: ["a", "b", "c", "d", "e", "f"]
            Button {
                objectName: modelData
                text: modelData
                width: 100
                height: 40
                onClicked: log.push(modelData)
            }
        }
    }
    Row {
        y: 120
        anchors.right: parent.right
        anchors.rightMargin: 10
        spacing: 10
        Button { objectName: "r1"; width: 80; height: 40; onClicked: log.push("r1") }
        Button { objectName: "disabled"; width: 80; height: 40; enabled: false }
        Button { objectName: "hidden"; width: 80; height: 40; visible: false }
        Button { objectName: "transparent"; width: 80; height: 40; opacity: 0 }
        Item { width: 80; height: 40; clip: true
            Button { objectName: "clippedAway"; x: 100; width: 80; height: 40 } }
        Button { objectName: "r2"; width: 80; height: 40 }
    }
    TextField { objectName: "field"; y: 200; x: 200; width: 200; text: "متن" }
    Rectangle {
        objectName: "card"
        y: 260; x: 200; width: 100; height: 60
        activeFocusOnTab: true
        signal clicked()
        onClicked: parent.log.push("card")
    }
    Popup { objectName: "notice"; x: 600; y: 300; closePolicy: Popup.NoAutoClose }
    // Not a popup, though it lives in the popups' layer (as the toasts do).
    Item { parent: Overlay.overlay; width: 10; height: 10 }
    Rectangle {
        objectName: "ownEnter"
        y: 330; x: 200; width: 100; height: 40
        activeFocusOnTab: true
        Keys.onSelectPressed: parent.log.push("ownEnter")
    }
    Button {
        objectName: "ownKeys"
        y: 260; x: 400; width: 100; height: 40
        Keys.onLeftPressed: (event) => event.accepted = true
    }
}
)";

} // namespace

// Qt Test calls the private slots in the order declared. A slot ending in _data fills the table
// for the slot of the same name, and init() and cleanup() run around each row, so a row starts
// with a new scene and an empty log.
class InputTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void arrowsMoveToNearest_data();
    void arrowsMoveToNearest();
    void arrowsWithoutFocusEnterTheChain();
    void itemsThatHandleArrowsKeepThem();
    void fieldArrows_data();
    void fieldArrows();
    void tabStepsOnFromAMultiLineField();
    void escapeLeavesAFieldBeforeItGoesBack();
    void escapeInADialogFieldLeavesItBeforeClosing();
    void shoulderButtonsStepBetweenAreas();
    void activationKeys_data();
    void activationKeys();
    void activationLeavesTextFieldsAlone();
    void tabSteps();
    void escapeAndBack();
    void movingScrollsTheTargetIntoView();
    void arrowsGoOnInsideAScrolledViewBeforeLeavingIt();
    void focusingTheFirstScrollsItIntoView();
    void arrowsAndActivationInsideAnOpenDialog();
    void arrowsMoveInsideAPopupStillFadingIn();
    void rootScreensAndTheFocus();
    void backClosesTheTopPopupFirst_data();
    void backClosesTheTopPopupFirst();
    void lostFocusGoesToTheNearestControl_data();
    void lostFocusGoesToTheNearestControl();
    void aPageGetsBackItsPlace();

private:
    // Null while no item of the shared window has the active focus.
    QQuickItem *focused() const { return m_view->view.activeFocusItem(); }
    // The scene pushes names into this array in place, which sends no change signal, so tests read
    // it again whenever they need the current entries.
    QStringList clicks() const { return m_view->root()->property("log").toStringList(); }
    // Gives the focus from code, with no tab reason attached, and confirms it arrived. A failed
    // QCOMPARE marks the test as failed but returns from this helper alone, so the calling test
    // runs on to its next line.
    void focus(const char *name)
    {
        m_view->find(name)->forceActiveFocus();
        QCOMPARE(focused(), m_view->find(name));
    }

    // Lives from init() to cleanup(). Tests with a local view leave this one in place and merely
    // point the navigator elsewhere.
    std::unique_ptr<TestView> m_view;
};

void InputTest::init()
{
    m_view = std::make_unique<TestView>(kInputScene, QSize(800, 400));
    QVERIFY(m_view->ready());
    // Tests with their own scene call attach() again without a detach() between, so a second
    // attach has to take over from the first window.
    FocusNavigator::instance().attach(&m_view->view);
}

// Detaches first, so the shared window is not destroyed while the navigator is still attached to
// it. A view local to a test is already gone by now: detach() then runs after the window it was
// attached to has been destroyed.
void InputTest::cleanup()
{
    FocusNavigator::instance().detach();
    m_view.reset();
}

// A row names the focused item, a key and the item expected afterwards; the same name at both ends
// means the key must leave the focus alone. In scene coordinates c starts at x 10, b at 120 and a
// at 230, with f, e and d under them; in the row below, r2 starts at 10 and r1 at 370.
void InputTest::arrowsMoveToNearest_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");

    // Physical directions in the mirrored grid: c b a / f e d (anchored to
    // the left, as the mirrored anchors.right puts it).
    QTest::newRow("a left → b") << "a" << int(Qt::Key_Left) << "b";
    QTest::newRow("b left → c") << "b" << int(Qt::Key_Left) << "c";
    QTest::newRow("b right → a") << "b" << int(Qt::Key_Right) << "a";
    // c is the leftmost item of its row, and the focus must neither wrap round to a nor drop to
    // another row.
    QTest::newRow("c left: nothing there") << "c" << int(Qt::Key_Left) << "c";
    // a ends at x 330 and the grid has nothing further right. r1 starts at 370, so it lies wholly
    // beyond that edge although it sits in a lower row.
    QTest::newRow("a right: none in the row, nearest beyond") << "a" << int(Qt::Key_Right) << "r1";
    QTest::newRow("a down → d") << "a" << int(Qt::Key_Down) << "d";
    QTest::newRow("e up → b") << "e" << int(Qt::Key_Up) << "b";
    QTest::newRow("f right → e") << "f" << int(Qt::Key_Right) << "e";
    // d spans x 230 to 330 and ends at y 100. r1 is 20 lower and 40 to the side, r2 is 20 lower
    // but 140 to the side. The text field overlaps d's columns, yet it starts 100 lower, so the
    // nearer row wins over the straight line down.
    QTest::newRow("d down → row start r1") << "d" << int(Qt::Key_Down) << "r1";
    // Disabled, invisible, transparent and clipped-away items are skipped.
    QTest::newRow("r1 left → r2") << "r1" << int(Qt::Key_Left) << "r2";
    // From right to left the row holds r1 at 370, the disabled button at 280, the transparent one
    // at 190, the clipping item at 100 and r2 at 10. The invisible button takes up no place, as a
    // Row leaves such items out. One key press has to cross the 280 pixels between r1 and r2, in
    // both directions.
    QTest::newRow("r2 right → r1") << "r2" << int(Qt::Key_Right) << "r1";
    // The bit 0x10000000 is this table's own mark for a key from the number pad. It shares no bit
    // with the arrow's key code, so the test can read it and strip it again.
    QTest::newRow("numpad arrow") << "a" << int(Qt::Key_Left) + 0x10000000 << "b";
}

void InputTest::arrowsMoveToNearest()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);

    focus(from.toLatin1());
    // Number pad arrows carry the same key code as the others and differ by KeypadModifier alone,
    // so the navigator must not insist on an empty set of modifiers.
    const Qt::KeyboardModifiers mods = (key & 0x10000000) ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(&m_view->view, Qt::Key(key & ~0x10000000), mods);
    QCOMPARE(focused()->objectName(), to);
    // Controls show their keyboard focus mark depending on the focus reason, and the tab reason is
    // one that turns it on. Where the focus stayed put, the reason is still the one focus() gave,
    // so it is not compared.
    if (to != from)
        QCOMPARE(focused()->property("focusReason").toInt(), int(Qt::TabFocusReason));
}

void InputTest::arrowsWithoutFocusEnterTheChain()
{
    // Parks the focus on the window's root item, so that no control has it when the key arrives.
    m_view->view.contentItem()->forceActiveFocus();
    QTest::keyClick(&m_view->view, Qt::Key_Down);
    QVERIFY(focused() && focused()->activeFocusOnTab());
    // The entry point is the first item in declaration order. That is a, the rightmost of the
    // mirrored row, and not c, which lies nearest the top left corner.
    QCOMPARE(focused()->objectName(), QStringLiteral("a"));
}

// ownKeys accepts Left in its own handler. The card lies to its left at the same height, so there
// is somewhere to go, and staying put shows that the item's handler comes before the navigator.
void InputTest::itemsThatHandleArrowsKeepThem()
{
    focus("ownKeys");
    QTest::keyClick(&m_view->view, Qt::Key_Left);
    QCOMPARE(focused()->objectName(), QStringLiteral("ownKeys"));
    // Up has no handler on this item and falls through to the navigator. The field starts at y
    // 200, while r1 ends at y 160, a full 100 above ownKeys, so the field is the nearer of the
    // two.
    QTest::keyClick(&m_view->view, Qt::Key_Up);
    QCOMPARE(focused()->objectName(), QStringLiteral("field"));
}

namespace {

// Left to right: a single-line field between two buttons, with buttons above
// and below; a multi-line field of two lines with a button under it.
const QByteArray kFieldScene = R"(
import QtQuick
import QtQuick.Controls
Item {
    Button { objectName: "above"; x: 150; y: 10; width: 100; height: 40 }
    Button { objectName: "left"; x: 10; y: 70; width: 100; height: 40 }
    TextField { objectName: "field"; x: 150; y: 70; width: 100; height: 40; text: "abc" }
    Button { objectName: "right"; x: 290; y: 70; width: 100; height: 40 }
    Button { objectName: "below"; x: 150; y: 130; width: 100; height: 40 }
    TextArea { objectName: "area"; x: 150; y: 190; width: 200; height: 80; text: "one\ntwo" }
    Button { objectName: "after"; x: 150; y: 290; width: 100; height: 40 }
}
)";

} // namespace

// The cursor column is a position in the text. "abc" runs from 0 to 3, so those are the two edges
// at which a sideways arrow may leave. In "one\ntwo" position 1 is on the first line, 4 begins the
// second, and 5 is inside it.
void InputTest::fieldArrows_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("after");
    QTest::newRow("left inside the text") << "field" << 1 << int(Qt::Key_Left) << "field";
    QTest::newRow("right inside the text") << "field" << 1 << int(Qt::Key_Right) << "field";
    QTest::newRow("left at the start") << "field" << 0 << int(Qt::Key_Left) << "left";
    QTest::newRow("right at the end") << "field" << 3 << int(Qt::Key_Right) << "right";
    // A single-line field has no line to move to, so Up and Down leave it wherever the cursor
    // stands; position 1 is neither edge.
    QTest::newRow("up out of one line") << "field" << 1 << int(Qt::Key_Up) << "above";
    QTest::newRow("down out of one line") << "field" << 1 << int(Qt::Key_Down) << "below";
    // The button named below ends at y 170 and the area starts at 190, so it is the area's
    // neighbour above.
    QTest::newRow("up from the first line") << "area" << 1 << int(Qt::Key_Up) << "below";
    QTest::newRow("down from the first line") << "area" << 1 << int(Qt::Key_Down) << "area";
    QTest::newRow("down from the last line") << "area" << 5 << int(Qt::Key_Down) << "after";
    QTest::newRow("up from the last line") << "area" << 5 << int(Qt::Key_Up) << "area";
}

// Compares where the focus ends, not where the cursor ends. In the rows that stay inside, the key
// belongs to the field's own cursor movement.
void InputTest::fieldArrows()
{
    QFETCH(QString, field);
    QFETCH(int, cursor);
    QFETCH(int, key);
    QFETCH(QString, after);
    TestView view(kFieldScene, {420, 340});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QQuickItem *item = view.find(field.toLatin1());
    item->forceActiveFocus();
    // The cursor must be in place before the key is sent, since its position decides whether the
    // arrow belongs to the text or to the navigator.
    item->setProperty("cursorPosition", cursor);
    QTest::keyClick(&view.view, Qt::Key(key));
    QCOMPARE(view.view.activeFocusItem()->objectName(), after);
}

// A multi-line text area would by itself take Tab as a character to insert. The navigator has to
// step first, forward to the next item in declaration order and with Shift to the one before.
void InputTest::tabStepsOnFromAMultiLineField()
{
    TestView view(kFieldScene, {420, 340});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QQuickItem *area = view.find("area");
    area->forceActiveFocus();
    QTest::keyClick(&view.view, Qt::Key_Tab);
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("after"));
    area->forceActiveFocus();
    QTest::keyClick(&view.view, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("below"));
    // Unchanged text shows that neither press also reached the area as typing.
    QCOMPARE(area->property("text").toString(), QStringLiteral("one\ntwo"));
}

// Two presses do two different things: the first one leaves the text field without sending back(),
// and the second, now on a button, sends it once. Otherwise someone typing would lose the page
// with a single Escape.
void InputTest::escapeLeavesAFieldBeforeItGoesBack()
{
    TestView view(kFieldScene, {420, 340});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QSignalSpy back(&FocusNavigator::instance(), &FocusNavigator::back);
    view.find("field")->forceActiveFocus();
    QTest::keyClick(&view.view, Qt::Key_Escape);
    // Above and below both lie 20 pixels from the field, left and right 40; of the two nearest,
    // the lower one is expected.
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("below"));
    QCOMPARE(back.count(), 0);
    QTest::keyClick(&view.view, Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
}

// The same two steps inside a popup, whose default close policy includes Escape. The navigator
// must take the first press before the popup sees it, or the dialog would close while its search
// field is still in use.
void InputTest::escapeInADialogFieldLeavesItBeforeClosing()
{
    TestView view(R"(
import QtQuick
import QtQuick.Controls
Item {
    Popup {
        objectName: "dialog"
        modal: true
        focus: true
        Column {
            TextField { objectName: "search"; width: 160 }
            Button { objectName: "option"; width: 160; height: 40 }
        }
    }
}
)",
                  {300, 200});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    // A Popup is a QObject but not an item, so it is looked up with findChild() instead of
    // view.find(), and opened by calling its QML method by name.
    auto *dialog = view.root()->findChild<QObject *>("dialog");
    QMetaObject::invokeMethod(dialog, "open");
    // opened turns true once the enter transition is done, so the keys below meet a settled
    // dialog.
    QTRY_VERIFY(dialog->property("opened").toBool());
    view.find("search")->forceActiveFocus();
    QTest::keyClick(&view.view, Qt::Key_Escape);
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("option"));
    QVERIFY(dialog->property("visible").toBool());
    QTest::keyClick(&view.view, Qt::Key_Escape);
    QTRY_VERIFY(!dialog->property("visible").toBool());
}

// Ctrl+Tab steps forward through the areas in declaration order and wraps after the last;
// Ctrl+Shift+Backtab steps the other way. Areas marked with region and those marked with enabled
// both count as stops.
void InputTest::shoulderButtonsStepBetweenAreas()
{
    // A sidebar whose arrows cross into the page, naming its selected entry;
    // a header; the page area, which arrows never leave.
    TestView view(R"(
import QtQuick
import QtQuick.Controls
import Lumivor
Item {
    Column {
        FocusArea.region: true
        property Item initialFocus: selected
        Button { objectName: "entry0"; width: 100; height: 40 }
        Button { id: selected; objectName: "entry1"; width: 100; height: 40 }
    }
    Row {
        x: 120
        FocusArea.region: true
        Button { objectName: "search"; width: 100; height: 40 }
    }
    Column {
        x: 120; y: 60
        FocusArea.enabled: true
        Button { objectName: "card0"; width: 100; height: 40 }
        Button { objectName: "card1"; width: 100; height: 40 }
    }
}
)",
                  {300, 200});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    // This local lambda hides the member of the same name, which would look at the shared scene's
    // window.
    const auto focused = [&] { return view.view.activeFocusItem()->objectName(); };
    view.find("card1")->forceActiveFocus();
    QTest::keyClick(&view.view, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(focused(), QStringLiteral("entry1")); // wraps to the first area, at its named control
    QTest::keyClick(&view.view, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(focused(), QStringLiteral("search"));
    // Back in an area, the focus finds the control the area last had.
    QTest::keyClick(&view.view, Qt::Key_Tab, Qt::ControlModifier);
    // card1 and not card0: the remembered control takes precedence over the area's first one.
    QCOMPARE(focused(), QStringLiteral("card1"));
    // Qt reports Tab with Shift held as Key_Backtab, so the backward step has to be recognised by
    // that key.
    QTest::keyClick(&view.view, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(focused(), QStringLiteral("search"));
}

// b is a Button, card a plain Rectangle that merely declares a clicked() signal, and ownEnter has
// no clicked() at all but handles Select itself. A row passes when the item logs its own name
// exactly once, whichever of these ways it took.
void InputTest::activationKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("item");
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier) << "b";
    QTest::newRow("Numpad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "b";
    QTest::newRow("Select") << int(Qt::Key_Select) << int(Qt::NoModifier) << "b";
    QTest::newRow("item with clicked()") << int(Qt::Key_Return) << int(Qt::NoModifier) << "card";
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << "b";
    QTest::newRow("own key handler") << int(Qt::Key_Select) << int(Qt::NoModifier) << "ownEnter";
}

// Presses the key once, then holds it down, and counts the log entries of both. The focus has to
// stay on the activated item.
void InputTest::activationKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, item);
    focus(item.toLatin1());
    QTest::keyClick(&m_view->view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks(), QStringList{item});
    QCOMPARE(focused()->objectName(), item);

    // A held key activates once: its repeats come as released and pressed again.
    QTest::keyPress(&m_view->view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The expected total is one entry from the click above and one from the press before this
    // loop, with none from the three repeats. ownEnter's handler would run for a repeated press
    // too, giving 1 + 1 + 3 = 5, so repeats must be held back before they reach the item.
    for (int i = 0; i < 3; ++i) {
        for (QEvent::Type type : {QEvent::KeyRelease, QEvent::KeyPress}) {
            // The last argument marks the event as an auto-repeat. QTest::keyPress() has no such
            // parameter, so the events are built and sent by hand.
            QKeyEvent repeat(type, key, Qt::KeyboardModifiers(modifiers), QString(), true);
            QCoreApplication::sendEvent(&m_view->view, &repeat);
        }
    }
    QTest::keyRelease(&m_view->view, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(clicks().size(), 2);
}

// The field can take the focus like a button, but activation keys must not turn into a click,
// alter its text or move the focus away.
void InputTest::activationLeavesTextFieldsAlone()
{
    focus("field");
    QQuickItem *field = m_view->find("field");
    QTest::keyClick(&m_view->view, Qt::Key_Return);
    QTest::keyClick(&m_view->view, Qt::Key_Select);
    QCOMPARE(field->property("text").toString(), QStringLiteral("متن"));
    QCOMPARE(focused(), field);
    QVERIFY(clicks().isEmpty());
}

void InputTest::tabSteps()
{
    // Tab follows declaration order, not position: from a it goes to b, which lies to the left in
    // this mirrored grid.
    focus("a");
    QTest::keyClick(&m_view->view, Qt::Key_Tab);
    QCOMPARE(focused()->objectName(), QStringLiteral("b"));
    QTest::keyClick(&m_view->view, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused()->objectName(), QStringLiteral("a"));
    // Past the disabled, hidden, transparent and clipped-away buttons.
    focus("r1");
    QTest::keyClick(&m_view->view, Qt::Key_Tab);
    QCOMPARE(focused()->objectName(), QStringLiteral("r2"));
    QTest::keyClick(&m_view->view, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(focused()->objectName(), QStringLiteral("r1"));
}

void InputTest::escapeAndBack()
{
    // The spy counts across the whole test, so the expected numbers below add up: Escape, the
    // mouse's back button and Key_Back bring it to 3.
    QSignalSpy back(&FocusNavigator::instance(), &FocusNavigator::back);
    focus("a");
    // With no popup open, Escape (the game pad's B) goes back.
    QTest::keyClick(&m_view->view, Qt::Key_Escape);
    QCOMPARE(back.count(), 1);
    // The point (5, 390) is bare background: the scene's items start at x 10 or further right, and
    // the lowest ends at y 370.
    QTest::mouseClick(&m_view->view, Qt::BackButton, {}, QPoint(5, 390));
    QCOMPARE(back.count(), 2);
    QTest::keyClick(&m_view->view, Qt::Key_Back);
    QCOMPARE(back.count(), 3);
    // Other mouse buttons are the page's.
    QTest::mouseClick(&m_view->view, Qt::LeftButton, {}, QPoint(5, 390));
    QCOMPARE(back.count(), 3);
    // An open popup takes them first, also while the focus is elsewhere: one
    // that must be answered stays open, and nothing goes back under it.
    auto *popup = m_view->root()->findChild<QObject *>("notice");
    // This popup has the policy NoAutoClose, so it can neither be closed by these keys nor skipped
    // by them.
    QMetaObject::invokeMethod(popup, "open");
    QTRY_VERIFY(popup->property("visible").toBool());
    focus("a");
    QTest::keyClick(&m_view->view, Qt::Key_Escape);
    QTest::keyClick(&m_view->view, Qt::Key_Back);
    QTest::mouseClick(&m_view->view, Qt::BackButton, {}, QPoint(5, 390));
    // Still 3 after three more inputs: the open popup used up each of them, even though the focus
    // was on a, outside it.
    QCOMPARE(back.count(), 3);
    QVERIFY(popup->property("opened").toBool());
}

// The list's own key navigation is switched off, so both the steps and the scrolling have to come
// from the navigator.
void InputTest::movingScrollsTheTargetIntoView()
{
    TestView view(R"(
import QtQuick
import QtQuick.Controls
ListView {
    objectName: "list"
    model: 20
    clip: true
    keyNavigationEnabled: false
    delegate: Button { objectName: "item" + index; width: 200; height: 50 }
}
)",
                  {220, 160});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    view.find("item0")->forceActiveFocus();
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(&view.view, Qt::Key_Down);
    QQuickItem *now = view.view.activeFocusItem();
    QCOMPARE(now->objectName(), QStringLiteral("item5"));
    // item5 covers 250 to 300 in the list's content, so it fits the 160 pixel window only if
    // contentY is between 140 and 250. The position is read without waiting, which means the
    // scroll has to be done when the key press returns.
    const QRectF r = now->mapRectToScene(QRectF(0, 0, now->width(), now->height()));
    QVERIFY2(r.top() >= 0 && r.bottom() <= 160, qPrintable(QStringLiteral("%1..%2").arg(r.top()).arg(r.bottom())));
}

// Entries stand 170 apart in a view 120 high, so the next one is always clipped away. From entry0,
// which ends at y 50, entry1 starts 120 lower and the button beside the list only 80 lower;
// distance alone would pick the button. Items that scrolling can bring into view must therefore be
// tried before those outside the view.
void InputTest::arrowsGoOnInsideAScrolledViewBeforeLeavingIt()
{
    // A short column of spaced entries (the sidebar's), each next one scrolled
    // out below, beside a button that lies nearer than the next entry does.
    TestView view(R"(
import QtQuick
import QtQuick.Controls
Item {
    Flickable {
        width: 200; height: 120
        clip: true
        contentHeight: column.height
        Column {
            id: column
            spacing: 120
            Repeater {
                model: 6
                Button { objectName: "entry" + index; width: 200; height: 50 }
            }
        }
    }
    Button { objectName: "beside"; x: 220; y: 130; width: 100; height: 40 }
}
)",
                  {400, 220});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    view.find("entry0")->forceActiveFocus();
    for (int i = 1; i < 6; ++i) {
        QTest::keyClick(&view.view, Qt::Key_Down);
        QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("entry%1").arg(i));
    }
    // At the list's end the arrow leaves it.
    QTest::keyClick(&view.view, Qt::Key_Down);
    // Scrolled to its end, the list shows entry5 at y 70 to 120, and the button starts at 130, so
    // it is now the next thing down.
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("beside"));
}

// The button covers 300 to 350 in the content of a window 160 high, so contentY has to end up
// between 190 and 300. Here the focus is placed by a direct call and not by a key, and must scroll
// in the same way.
void InputTest::focusingTheFirstScrollsItIntoView()
{
    // A page whose first control lies below the fold of a short window.
    TestView view(R"(
import QtQuick
import QtQuick.Controls
Flickable {
    contentHeight: column.height
    clip: true
    Column {
        id: column
        Item { width: 200; height: 300 }
        Button { objectName: "first"; width: 200; height: 50 }
        Button { width: 200; height: 50 }
    }
}
)",
                  {220, 160});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    // The result tells whether a control to focus was found; the empty spacer above the button
    // does not count as one.
    QVERIFY(FocusNavigator::instance().focusFirstIn(view.root()));
    QQuickItem *now = view.view.activeFocusItem();
    QCOMPARE(now->objectName(), QStringLiteral("first"));
    const QRectF r = now->mapRectToScene(QRectF(0, 0, now->width(), now->height()));
    QVERIFY2(r.top() >= 0 && r.bottom() <= 160, qPrintable(QStringLiteral("%1..%2").arg(r.top()).arg(r.bottom())));
}

void InputTest::arrowsAndActivationInsideAnOpenDialog()
{
    // A modal dialog's own item takes every key it is given: the keys must
    // still move and activate inside it, and never leave it.
    TestView view(R"(
import QtQuick
import QtQuick.Controls
Item {
    property var log: []
    Button { objectName: "outside"; x: 10; y: 150; width: 80; height: 40 }
    Popup {
        objectName: "dialog"
        x: 100; y: 20
        modal: true
        focus: true
        Row {
            spacing: 10
            Button { objectName: "primary"; width: 80; height: 40 }
            Rectangle {
                objectName: "cancel"
                width: 80; height: 40
                activeFocusOnTab: true
                signal clicked()
                onClicked: log.push("cancel")
            }
        }
    }
}
)",
                  {400, 220});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    // Focused before the dialog opens, so that there is a control to give the focus back to at the
    // end.
    view.find("outside")->forceActiveFocus();
    auto *dialog = view.root()->findChild<QObject *>("dialog");
    QVERIFY(dialog);
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());
    QQuickItem *cancel = view.find("cancel");
    QVERIFY(cancel);
    // Starts on the plain Rectangle, so that the Return further down also shows activation through
    // a mere clicked() signal inside a popup.
    cancel->forceActiveFocus();
    QVERIFY(cancel->hasActiveFocus());

    QTest::keyClick(&view.view, Qt::Key_Left);
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("primary"));
    // The button outside lies to the lower left of the dialog, so a search over the whole window
    // would find it from here.
    QTest::keyClick(&view.view, Qt::Key_Left); // the dialog's edge: the page behind stays out of reach
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("primary"));
    QTest::keyClick(&view.view, Qt::Key_Right);
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("cancel"));
    QTest::keyClick(&view.view, Qt::Key_Return);
    QCOMPARE(view.root()->property("log").toStringList(), QStringList{"cancel"});
    // Tab goes round inside the dialog.
    for (const char *next : {"primary", "cancel", "primary"}) {
        // With two controls the third press has to be back at the first; leaving the dialog would
        // show as "outside".
        QTest::keyClick(&view.view, Qt::Key_Tab);
        QCOMPARE(view.view.activeFocusItem()->objectName(), QString::fromLatin1(next));
    }
    // Closed, it gives the focus back to the control it was opened from.
    QMetaObject::invokeMethod(dialog, "close");
    QTRY_VERIFY(!dialog->property("visible").toBool());
    QTRY_COMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("outside"));
}

// Transparent items are normally skipped, and here the popup's own opacity is 0. The navigator has
// to treat a popup that is fading in as usable, or its entries could not be reached.
void InputTest::arrowsMoveInsideAPopupStillFadingIn()
{
    // A menu opens transparent and fades in; on a slow machine the keys come
    // before its first frame. They must move among its entries all the same.
    TestView view(R"(
import QtQuick
import QtQuick.Controls
Item {
    Popup {
        objectName: "menu"
        focus: true
        enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 60000 } }
        Column {
            Button { objectName: "first"; width: 120; height: 40 }
            Button { objectName: "second"; width: 120; height: 40 }
        }
    }
}
)",
                  {300, 200});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    auto *menu = view.root()->findChild<QObject *>("menu");
    QVERIFY(menu);
    QMetaObject::invokeMethod(menu, "open");
    // Waits for visible and not for opened, as opened would come only after the 60 second
    // transition.
    QTRY_VERIFY(menu->property("visible").toBool());
    view.find("first")->forceActiveFocus();
    QVERIFY(view.find("first")->hasActiveFocus());
    // Confirms the premise: the fade has not moved yet, so the keys below really are sent to a
    // fully transparent popup.
    QCOMPARE(menu->property("opacity").toReal(), 0.0);

    QTest::keyClick(&view.view, Qt::Key_Down);
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("second"));
    QTest::keyClick(&view.view, Qt::Key_Up);
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("first"));
}

// Three screen slots of RootNavigator are pointed at QML files written here, so the focus rules of
// the screen stack can be checked with a few buttons. The slots keep their names, but what they
// show is made up for this test.
void InputTest::rootScreensAndTheFocus()
{
    // A screen with a field and a play button; a pushed page over it; a
    // screen that replaces it and has nothing to focus yet.
    QTemporaryDir dir;
    // Writes one screen into the temporary folder and returns its address, or an empty one if the
    // file cannot be opened. The file is closed when the lambda ends, before the stack loads it.
    const auto screen = [&](const char *name, const QByteArray &qml) {
        QFile file(dir.filePath(QString::fromLatin1(name) + ".qml"));
        if (!file.open(QIODevice::WriteOnly))
            return QUrl();
        file.write("import QtQuick\nimport QtQuick.Controls\n" + qml);
        return QUrl::fromLocalFile(file.fileName());
    };
    using S = RootNavigator::Screen;
    // The screen addresses are static and shared by the whole process, so the present ones are
    // kept for putting back.
    const QHash<S, QUrl> saved{{S::SplashScreen, RootNavigator::screenUrl(S::SplashScreen)},
                               {S::MainShell, RootNavigator::screenUrl(S::MainShell)},
                               {S::VideoPlayerScreenDesktop, RootNavigator::screenUrl(S::VideoPlayerScreenDesktop)}};
    RootNavigator::setScreenUrl(S::SplashScreen, screen("Title", R"(Item { objectName: "titleScreen"
        TextField { objectName: "field"; x: 10; y: 10; width: 200 }
        Button { objectName: "play"; x: 10; y: 80; width: 100; height: 40 }
        Button { objectName: "other"; x: 150; y: 80; width: 100; height: 40 } })"));
    RootNavigator::setScreenUrl(S::VideoPlayerScreenDesktop, screen("Player", R"(Item { objectName: "player"
        Button { objectName: "bar"; x: 10; y: 200; width: 100; height: 40 } })"));
    RootNavigator::setScreenUrl(S::MainShell, screen("Shell", R"(Item { objectName: "shell"
        Button { objectName: "notYet"; x: 300; y: 200; width: 100; height: 40; visible: false } })"));
    // Locals are destroyed in reverse order: the view first, then this guard runs, and the folder
    // goes last. The files therefore exist for as long as the stack may show them, and a failed
    // check that returns early restores the addresses as well.
    const auto restore = qScopeGuard([&] {
        for (auto it = saved.cbegin(); it != saved.cend(); ++it)
            RootNavigator::setScreenUrl(it.key(), it.value());
    });

    TestView view("import QtQuick\nimport Lumivor\nRootStack { fadeMs: 0 }\n", {500, 300});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    RootNavigator &root = RootNavigator::instance();
    QVERIFY(root.replaceAll(S::SplashScreen, 0));
    // Gives an empty name while nothing has the focus, so the retrying comparisons can wait
    // through a change of screens.
    const auto focusedName = [&] {
        return view.view.activeFocusItem() ? view.view.activeFocusItem()->objectName() : QString();
    };

    // Closing the pushed page gives the focus back to the control that opened it.
    view.find("play")->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(root.push(S::VideoPlayerScreenDesktop));
    // A pushed page takes the focus as a whole, on its root item; its first button gets it with
    // the next Tab.
    QTRY_COMPARE(focusedName(), QStringLiteral("player"));
    QTest::keyClick(&view.view, Qt::Key_Tab);
    QTRY_COMPARE(focusedName(), QStringLiteral("bar")); // not the covered screen's controls
    QVERIFY(root.pop());
    QTRY_COMPARE(focusedName(), QStringLiteral("play"));
    // A control gone meanwhile: the screen itself takes the focus.
    view.find("other")->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(root.push(S::VideoPlayerScreenDesktop));
    QTRY_COMPARE(focusedName(), QStringLiteral("player"));
    // Deleted outright while its screen is covered, so the remembered control must be tracked in a
    // way that notices its end.
    delete view.find("other");
    QVERIFY(root.pop());
    QTRY_COMPARE(focusedName(), QStringLiteral("titleScreen"));

    // While the replaced screen fades out, neither arrows nor Tab reach its controls.
    view.find("field")->forceActiveFocus(Qt::TabFocusReason);
    QVERIFY(root.replaceAll(S::MainShell, 3000));
    QTRY_COMPARE(focusedName(), QStringLiteral("shell"));
    QVERIFY(view.find("field") && view.find("field")->isVisible()); // still fading
    // The new screen's one button is still invisible and the old screen's controls are still
    // visible. With nowhere permitted to go, each key has to leave the focus on the new screen
    // itself.
    for (Qt::Key k : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Tab, Qt::Key_Backtab}) {
        QTest::keyClick(&view.view, k);
        QCOMPARE(focusedName(), QStringLiteral("shell"));
    }
    // Once it has a control, the chain finds it.
    view.find("notYet")->setVisible(true);
    QTest::keyClick(&view.view, Qt::Key_Down);
    QCOMPARE(focusedName(), QStringLiteral("notYet"));
}

void InputTest::backClosesTheTopPopupFirst_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("the remote's Back") << "Back";
    QTest::newRow("Escape, the pad's B") << "Escape";
    QTest::newRow("the mouse's back button") << "mouse";
}

// A menu opened over a dialog: each Back closes the top one alone, and only
// with nothing open does it go back; a dialog is rejected, as by Escape.
void InputTest::backClosesTheTopPopupFirst()
{
    // The three ways of going back run through the same steps, which press() picks by this name.
    QFETCH(QString, how);
    TestView view(R"(
import QtQuick
import QtQuick.Controls
Item {
    property var log: []
    Button {
        objectName: "page"; width: 80; height: 40
        // A tooltip is shown on focus, as on the account's buttons: it is no
        // place the user went to, Back passes it.
        ToolTip.visible: activeFocus
        ToolTip.delay: 0
        ToolTip.text: "hint"
    }
    Dialog {
        objectName: "dialog"
        x: 100; width: 200; height: 150
        modal: true
        closePolicy: Popup.CloseOnEscape
        onRejected: log.push("rejected")
        Button { objectName: "inDialog"; width: 80; height: 40 }
    }
    Popup {
        objectName: "menu"
        x: 150; y: 40
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        Button { objectName: "inMenu"; width: 80; height: 40 }
    }
}
)",
                  {400, 240});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    QSignalSpy back(&FocusNavigator::instance(), &FocusNavigator::back);
    auto *dialog = view.root()->findChild<QObject *>("dialog");
    auto *menu = view.root()->findChild<QObject *>("menu");
    // The focus is set by hand at each level, page, dialog and menu, so that closing a popup has a
    // definite control to return to.
    view.find("page")->forceActiveFocus();
    QMetaObject::invokeMethod(dialog, "open");
    QTRY_VERIFY(dialog->property("opened").toBool());
    view.find("inDialog")->forceActiveFocus();
    QMetaObject::invokeMethod(menu, "open");
    QTRY_VERIFY(menu->property("opened").toBool());
    view.find("inMenu")->forceActiveFocus();
    // The mouse press lands at (390, 230), outside both popups. The dialog's policy does not
    // include closing on an outside press, so in the mouse row its closing shows that the button
    // was understood as Back.
    const auto press = [&] {
        if (how == "mouse")
            QTest::mouseClick(&view.view, Qt::BackButton, {}, QPoint(390, 230));
        else
            QTest::keyClick(&view.view, how == "Back" ? Qt::Key_Back : Qt::Key_Escape);
    };

    press();
    QTRY_VERIFY(!menu->property("visible").toBool());
    // One press may close one popup, so the dialog must have been left untouched.
    QVERIFY(dialog->property("opened").toBool());
    QTRY_COMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("inDialog"));
    press();
    QTRY_VERIFY(!dialog->property("visible").toBool());
    // A single entry: the dialog went through its rejection once, and was not merely hidden.
    QCOMPARE(view.root()->property("log").toStringList(), QStringList{"rejected"});
    QCOMPARE(back.count(), 0);
    QTRY_COMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("page"));
    // Looks two levels under the window's root, where popups put their items, for a visible one
    // whose QObject parent is a tooltip. The type is matched by its class name.
    const auto tooltipShown = [&] {
        for (QQuickItem *layer : view.view.contentItem()->childItems())
            for (QQuickItem *item : layer->childItems())
                if (item->parent() && item->parent()->inherits("QQuickToolTip") && item->isVisible())
                    return true;
        return false;
    };
    // The returned focus brings the tooltip up again. Waiting for it makes sure the last press
    // meets an open tooltip, which must not count as a popup to close.
    QTRY_VERIFY(tooltipShown());
    press();
    QCOMPARE(back.count(), 1);
}

// A row gives the change made to the focused button and the name of the control that should have
// the focus in the end.
void InputTest::lostFocusGoesToTheNearestControl_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("lands");
    QTest::newRow("hidden") << "visible = false" << "near";
    QTest::newRow("removed") << "destroy()" << "near";
    QTest::newRow("faded out, still holding Qt's focus") << "opacity = 0" << "near";
    QTest::newRow("its view hidden") << "parent.visible = false" << "near";
    // Qt gives the focus back once it is enabled again.
    QTest::newRow("disabled while it waits") << "enabled = false" << "lost";
    // An error view's retry gives way to content that comes a little later.
    QTest::newRow("replaced by content that comes later") << "later" << "content";
}

// near lies 30 pixels to the left of lost, the button of the other area 80 below it, and far
// beyond both, so near is the expected choice when lost goes away.
void InputTest::lostFocusGoesToTheNearestControl()
{
    QFETCH(QString, change);
    QFETCH(QString, lands);
    TestView view(R"QML(
import QtQuick
import QtQuick.Controls
import Lumivor
Item {
    function change(what) {
        const lost = box.children[0]
        if (what === "visible = false") lost.visible = false
        else if (what === "destroy()") lost.destroy()
        else if (what === "opacity = 0") lost.opacity = 0
        else if (what === "parent.visible = false") box.visible = false
        else if (what === "enabled = false") { lost.enabled = false; enableAgain.start() }
        else if (what === "later") { box.visible = false; arrive.start() }
    }
    Timer { id: enableAgain; interval: 300; onTriggered: box.children[0].enabled = true }
    Timer { id: arrive; interval: 300; onTriggered: content.active = true }
    Item {
        objectName: "page"
        width: 400; height: 200
        FocusArea.region: true
        Button { objectName: "far"; x: 300; width: 80; height: 40 }
        Button { objectName: "near"; x: 0; y: 100; width: 80; height: 40 }
        Item {
            id: box
            x: 110; y: 100; width: 80; height: 40
            Button { objectName: "lost"; width: 80; height: 40 }
        }
        Loader {
            id: content
            x: 200; y: 100
            active: false
            sourceComponent: Button { objectName: "content"; width: 80; height: 40 }
        }
    }
    Item {
        objectName: "elsewhere"
        y: 220; width: 400; height: 60
        FocusArea.region: true
        Button { objectName: "otherArea"; x: 110; width: 80; height: 40 }
    }
}
)QML",
                  {400, 300});
    QVERIFY(view.ready());
    FocusNavigator::instance().attach(&view.view);
    // With these two hidden, the one control left to find is in the other area. The focus still
    // has to end on the content that arrives 300 ms later in its own area.
    if (change == "later") {
        // The error view's retry was the page's only control.
        view.find("near")->setVisible(false);
        view.find("far")->setVisible(false);
    }
    view.find("lost")->forceActiveFocus();
    QVERIFY(view.find("lost")->hasActiveFocus());
    // An untyped parameter of a QML function is a QVariant on the C++ side, so the argument must
    // be passed as one for the call to match.
    QMetaObject::invokeMethod(view.root(), "change", Q_ARG(QVariant, change));
    const auto focusedName = [&] { return view.view.activeFocusItem() ? view.view.activeFocusItem()->objectName() : QString(); };
    // The button is enabled again after 300 ms. Half way through that pause the focus must not
    // have moved to near, or there would be nothing to return to.
    if (lands == "lost") {
        QTest::qWait(150);
        QVERIFY2(focusedName() != "near", qPrintable(focusedName()));
    }
    QTRY_COMPARE(focusedName(), lands);
    // Guards the fade-out row above all: an item with opacity 0 still counts as visible in Qt and
    // can keep the active focus, so both properties are checked.
    QVERIFY(view.view.activeFocusItem()->isVisible() && view.view.activeFocusItem()->opacity() > 0);
}

// Covered and uncovered, a page gets back the control it last had and stays
// scrolled where it was; a page never focused gets its first control.
void InputTest::aPageGetsBackItsPlace()
{
    TestView view(R"(
import QtQuick
import QtQuick.Controls
Item {
    Flickable {
        id: first
        objectName: "first"
        width: 300; height: 200
        contentHeight: column.height
        clip: true
        Column {
            id: column
            Repeater {
                model: 20
                Button { objectName: "row" + index; width: 200; height: 40 }
            }
        }
    }
    Item {
        objectName: "second"
        visible: !first.visible
        width: 300; height: 200
        Button { objectName: "other"; width: 200; height: 40 }
        Button { objectName: "other2"; y: 50; width: 200; height: 40 }
    }
}
)",
                  {300, 200});
    QVERIFY(view.ready());
    FocusNavigator &navigator = FocusNavigator::instance();
    navigator.attach(&view.view);
    QQuickItem *first = view.find("first");
    // The page starts at its first control, row0, so the twelve presses that follow end on row12.
    QVERIFY(navigator.focusFirstIn(first));
    for (int i = 0; i < 12; ++i)
        QTest::keyClick(&view.view, Qt::Key_Down);
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("row12"));
    // row12 covers 480 to 520 in the content and the view is 200 high, so it must have scrolled by
    // at least 320. The value is kept to compare with after the page has been covered.
    const qreal scrolled = first->property("contentY").toReal();
    QVERIFY(scrolled > 0);

    // Hiding the first page shows the second through its visible binding, so there is something to
    // focus by the next line.
    first->setVisible(false);
    QVERIFY(navigator.restoreFocusIn(view.find("second")));
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("other"));
    QTest::keyClick(&view.view, Qt::Key_Down);
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("other2"));

    first->setVisible(true);
    // first has a remembered control, so the call must go to row12 and not to row0 as
    // focusFirstIn() did, and without scrolling to a new place.
    QVERIFY(navigator.restoreFocusIn(first));
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("row12"));
    QCOMPARE(first->property("contentY").toReal(), scrolled);
    first->setVisible(false);
    QVERIFY(navigator.restoreFocusIn(view.find("second")));
    // The second page has its own memory: it was left on other2, and visiting the first page in
    // between must not have replaced that.
    QCOMPARE(view.view.activeFocusItem()->objectName(), QStringLiteral("other2"));
}

// Supplies main() with the application object the windows need and runs the whole class in one
// process. The .moc file is included after it because a class with Q_OBJECT is defined in this
// source file and not in a header.
QTEST_MAIN(InputTest)
#include "tst_app_input.moc"
