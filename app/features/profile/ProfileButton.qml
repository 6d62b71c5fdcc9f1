import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor

// The account area's buttons: filled with a colour, or plain text. A busy
// button shows a small spinner in place of its text. A held button looks
// disabled and its handler ignores it, yet keeps the keyboard focus, so a
// button waiting on its own work never drops the focus onto nothing.
FocusableControl {
    id: button
    property string text
    property int glyph: 0
    property bool busy: false
    property bool textOnly: false
    property bool held: false
    property color fill: Theme.primary
    property color textColor: textOnly ? Theme.primary : Theme.text

    implicitWidth: textOnly ? row.implicitWidth + 12 : Math.max(140, row.implicitWidth + 32)
    implicitHeight: textOnly ? 32 : 44
    focusRadius: Theme.radiusMedium
    opacity: enabled && !held ? 1 : 0.45
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusMedium
        visible: !button.textOnly
        color: button.fill
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.hovered ? Theme.hover : "transparent"
        }
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8
        visible: !button.busy
        LvIcon {
            visible: button.glyph !== 0
            glyph: button.glyph
            size: 18
            color: button.textColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            text: button.text
            textFormat: Text.PlainText
            font.family: button.textOnly ? Theme.fontFamily : Theme.fontFamilyBold
            font.pixelSize: Theme.fontBody
            color: button.textColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    BusyIndicator {
        objectName: "buttonSpinner"
        anchors.centerIn: parent
        width: 24
        height: 24
        visible: button.busy
        running: button.busy
    }
}
