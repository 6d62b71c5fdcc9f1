import QtQuick
import Lumivor
import Lumivor.PlayerScreen

// A choice chip without a check mark: filled with the accent when selected.
FocusableControl {
    id: chip
    property string label
    property bool selected: false
    implicitWidth: text.implicitWidth + 28
    implicitHeight: 34
    focusRadius: 17
    Accessible.name: label

    Rectangle {
        anchors.fill: parent
        radius: 17
        color: chip.selected ? Theme.primary : Theme.playerWash
        Behavior on color { ColorAnimation { duration: 160 } }
    }
    Text {
        id: text
        anchors.centerIn: parent
        text: chip.label
        textFormat: Text.PlainText
        color: chip.selected ? Theme.text : Theme.textSubtle
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
    }
}
