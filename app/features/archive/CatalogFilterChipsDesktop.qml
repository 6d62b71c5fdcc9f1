import QtQuick
import Lumivor
import Lumivor.Browse

// The chips of a feed's active filters, each with its close button, and the
// red remove-all chip last; nothing while there are no filters.
Item {
    id: root
    objectName: "catalogFilterChips"
    required property CatalogFeed feed
    // What takes the focus when the last chip goes.
    property Item fallbackFocus: null
    signal clearAll()

    readonly property int chipCount: feed ? feed.chips.count : 0
    visible: chipCount > 0
    implicitHeight: visible ? 38 : 0

    // The row redraws when a chip goes: the focus goes to the close button now
    // at `index`, else the last one, else to fallbackFocus.
    function removeAt(index) {
        root.feed.removeFilterAt(index)
        Qt.callLater(root.focusChipAt, index)
    }
    function focusChipAt(index) {
        row.forceLayout()
        const chip = root.chipCount > 0 ? row.itemAtIndex(Math.min(index, root.chipCount - 1)) : null
        const next = chip ? chip.closeButton : root.fallbackFocus
        if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
    }

    ListView {
        id: row
        anchors.fill: parent
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        // The chips' close buttons take the arrows from the window's navigator.
        keyNavigationEnabled: false
        model: root.feed ? root.feed.chips : null
        delegate: Rectangle {
            id: chip
            required property int index
            required property string label
            readonly property alias closeButton: close
            objectName: "filterChip" + index
            height: 34
            width: chipRow.implicitWidth + 20
            radius: 17
            color: Theme.primaryTint
            border.color: Theme.primaryBorder
            border.width: 1
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.label
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                FocusableControl {
                    id: close
                    objectName: "filterChipClose" + chip.index
                    anchors.verticalCenter: parent.verticalCenter
                    width: 20
                    height: 20
                    focusRadius: 10
                    Accessible.name: "حذف"
                    onClicked: root.removeAt(chip.index)
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: parent.hovered ? Theme.faint : Theme.hover
                    }
                    LvIcon { anchors.centerIn: parent; glyph: 0xE9A2; size: 14; color: Theme.text }
                }
            }
        }
        footer: Item {
            width: removeAll.width + 8
            height: 34
            FocusableControl {
                id: removeAll
                objectName: "filterChipsClearAll"
                anchors.right: parent.right
                width: clearRow.implicitWidth + 24
                height: 34
                focusRadius: 17
                onClicked: {
                    root.clearAll()
                    Qt.callLater(root.focusChipAt, 0)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 17
                    color: Theme.errorWash
                    border.color: Theme.error
                    border.width: 1
                }
                Row {
                    id: clearRow
                    anchors.centerIn: parent
                    spacing: 6
                    LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: 0xEC44; size: 16; color: Theme.error }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "حذف همه"
                        color: Theme.error
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: 13
                    }
                }
            }
        }
    }
}
