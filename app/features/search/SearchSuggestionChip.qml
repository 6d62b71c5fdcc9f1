import QtQuick
import Lumivor
import Lumivor.Browse

// A pill with a glyph and a text; with `removable` a close glyph that only
// removes. The fill brightens under the pointer.
FocusableControl {
    id: chip
    property string label
    property int glyph: 0
    property bool removable: false
    signal remove()

    width: chipRow.implicitWidth + 28
    height: 36
    focusRadius: 18
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        radius: 18
        color: chip.hovered ? Qt.rgba(1, 1, 1, 0.10) : Qt.rgba(1, 1, 1, 0.05)
        border.width: 1
        border.color: Theme.glassBorder
    }
    Row {
        id: chipRow
        anchors.centerIn: parent
        spacing: 6
        LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: chip.glyph; size: 16; color: Theme.textDimmed }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: chip.label
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }
        Item {
            visible: chip.removable
            anchors.verticalCenter: parent.verticalCenter
            width: 18
            height: 18
            LvIcon { anchors.centerIn: parent; glyph: 0xE9A2; size: 14; color: Theme.textMuted }
            MouseArea {
                objectName: "chipRemove"
                anchors.fill: parent
                anchors.margins: -4
                cursorShape: Qt.PointingHandCursor
                onClicked: chip.remove()
            }
        }
    }
}
