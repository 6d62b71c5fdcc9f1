import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor

// The forms' buttons: filled with the accent (the main button), outlined, or
// plain text. The main button shows a small spinner instead of its text while busy.
FocusableControl {
    id: button
    property string text
    property int glyph: 0
    property bool busy: false
    // "filled", "outlined" or "text"
    property string kind: "filled"
    property color textColor: kind === "filled" ? Theme.text : (kind === "text" ? Theme.primary : Theme.text)

    implicitWidth: kind === "text" ? label.implicitWidth + 8 : 200
    implicitHeight: kind === "text" ? 28 : 46
    focusRadius: Theme.radiusMedium
    opacity: enabled ? 1 : 0.45

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusMedium
        visible: button.kind !== "text"
        color: button.kind === "filled" ? Theme.primary : (button.hovered ? Theme.hover : "transparent")
        border.width: button.kind === "outlined" ? 1 : 0
        border.color: Theme.signInFieldBorder
    }

    Row {
        anchors.centerIn: parent
        spacing: 8
        visible: !button.busy
        LvIcon {
            visible: button.glyph !== 0
            glyph: button.glyph
            size: 20
            color: button.textColor
            anchors.verticalCenter: parent.verticalCenter
        }
        Label {
            id: label
            text: button.text
            textFormat: Text.PlainText
            font.family: button.kind === "text" ? Theme.fontFamily : Theme.fontFamilyBold
            font.pixelSize: button.kind === "text" ? Theme.fontCaption + 1 : Theme.fontBody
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
