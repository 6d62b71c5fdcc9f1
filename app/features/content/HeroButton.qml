import QtQuick
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Title

// One of the hero's buttons: a filled or outlined box with an icon (or a small
// progress circle while busy) and a bold label.
FocusableControl {
    id: button
    property color fill: Theme.primary
    property color outline: "transparent"
    property int glyph: 0
    property bool busy: false
    property color busyColor: Theme.text
    property string label: ""
    property color labelColor: Theme.text
    property int labelSize: 12
    property real radius: 8

    focusRadius: radius
    Accessible.name: label
    opacity: enabled || busy ? 1 : 0.6

    Rectangle {
        anchors.fill: parent
        radius: button.radius
        color: button.fill
        border.width: button.outline.a > 0 ? 1 : 0
        border.color: button.outline
    }
    Row {
        anchors.centerIn: parent
        spacing: 8
        BusyIndicator {
            objectName: "buttonBusy"
            visible: button.busy
            running: visible
            width: 18
            height: 18
            padding: 0
            anchors.verticalCenter: parent.verticalCenter
            Material.accent: button.busyColor
        }
        LvIcon {
            visible: !button.busy && button.glyph !== 0
            glyph: button.glyph
            size: 18
            color: button.labelColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "buttonLabel"
            text: button.label
            textFormat: Text.PlainText
            font.family: Theme.fontFamilyBold
            font.bold: true
            font.pixelSize: button.labelSize
            color: button.labelColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
