import QtQuick
import Lumivor
import Lumivor.Browse

// A pill with a glyph and a text; with `removable` a close glyph at its end,
// a control of its own that only removes, so that the arrows reach it too.
// The fill brightens under the pointer.
FocusScope {
    id: chip
    property string label
    property int glyph: 0
    property bool removable: false
    readonly property bool hovered: body.hovered || removeButton.hovered
    signal clicked()
    signal remove()

    // The focus on the chip itself, not on the part last focused in it (its
    // close glyph, when the arrows passed there).
    function focusChip(reason) { body.forceActiveFocus(reason) }

    width: body.width + (removable ? removeButton.width + 4 : 0)
    height: 36

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: chip.hovered ? Theme.chipHover : Theme.chip
        border.width: 1
        border.color: Theme.glassBorder
    }
    FocusableControl {
        id: body
        // Named as the chip: the focus is on this part when the chip has it.
        objectName: chip.objectName
        anchors.left: parent.left
        width: chipRow.implicitWidth + (chip.removable ? 18 : 28)
        height: parent.height
        focus: true
        focusRadius: 18
        Accessible.name: chip.label
        onClicked: chip.clicked()
        Row {
            id: chipRow
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
            LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: chip.glyph; size: 16; color: Theme.textDimmed }
            Text {
                // No wider than the row of chips it stands in: a long one ends in an ellipsis.
                readonly property real room: (chip.parent ? chip.parent.width : implicitWidth)
                                             - (chip.removable ? 18 + removeButton.width + 4 : 28) - 16 - chipRow.spacing
                objectName: "chipLabel"
                width: Math.max(0, Math.min(implicitWidth, room))
                anchors.verticalCenter: parent.verticalCenter
                text: chip.label
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
            }
        }
    }
    FocusableControl {
        id: removeButton
        objectName: chip.objectName + "Remove"
        visible: chip.removable
        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: 28
        height: 28
        focusRadius: 14
        Accessible.name: "حذف"
        onClicked: chip.remove()
        LvIcon { anchors.centerIn: parent; glyph: 0xE9A2; size: 14; color: removeButton.hovered ? Theme.text : Theme.textMuted }
    }
}
