import QtQuick
import Lumivor
import Lumivor.Browse

// A watchlist title: its poster card, and a round red remove button in the
// poster's top right corner that fades in while the pointer is over the card
// or the keys are on it. Up from the card reaches the button (a pad has no
// Delete), Down goes back; Delete on the focused card removes it too.
Item {
    id: cell
    // A PostItem.
    required property var item
    readonly property alias card: card
    readonly property bool hovered: hover.hovered || removeButton.hovered
    // The card or its button has the focus.
    readonly property bool holdsFocus: card.activeFocus || removeButton.activeFocus
    // Arrow keys on the card, for the grid to move the focus: (event) => {}.
    property var arrowHandler: null
    signal remove()
    signal focused()

    implicitWidth: card.width
    implicitHeight: card.height

    HoverHandler { id: hover }

    MovieCardDesktop {
        id: card
        item: cell.item
        width: 140
        posterHeight: 210
        onActiveFocusChanged: if (activeFocus) cell.focused()
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Delete) {
                cell.remove()
                event.accepted = true
            } else if (event.key === Qt.Key_Up && event.modifiers === Qt.NoModifier) {
                removeButton.forceActiveFocus(Qt.TabFocusReason)
                event.accepted = true
            } else if (cell.arrowHandler) {
                cell.arrowHandler(event)
            } else {
                event.accepted = false
            }
        }
    }

    FocusableControl {
        id: removeButton
        objectName: "watchlistRemove" + (cell.item ? cell.item.id : "")
        // The poster's physical top right corner, whatever the reading direction.
        x: card.width - width - 6
        LayoutMirroring.enabled: false
        y: 6
        width: 30
        height: 30
        focusRadius: 15
        readonly property bool shown: cell.hovered || cell.holdsFocus
        opacity: shown ? 1 : 0
        visible: shown || opacity > 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
        Accessible.name: "حذف از لیست تماشا"
        onClicked: cell.remove()
        // Down: back to the card; the other arrows move on from the card's cell.
        Keys.onPressed: (event) => {
            if (event.key === Qt.Key_Down && event.modifiers === Qt.NoModifier) {
                card.forceActiveFocus(Qt.TabFocusReason)
                event.accepted = true
            } else if (cell.arrowHandler && event.key !== Qt.Key_Delete) {
                cell.arrowHandler(event)
            } else {
                event.accepted = false
            }
        }
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: Theme.danger
        }
        LvIcon {
            anchors.centerIn: parent
            glyph: 0xEC44
            size: 16
            color: Theme.text
        }
    }
}
