import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// A label and its value in the result dialog; a copyable row puts the value on
// the clipboard when clicked or activated.
FocusableControl {
    id: row
    property string label
    property string value
    property bool copyable: false

    implicitHeight: 40
    enabled: copyable
    activeFocusOnTab: copyable
    focusRadius: Theme.radiusSmall
    Accessible.name: label
    onClicked: AccountClipboard.copyText(value, "کپی شد.")

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 8
        Label {
            text: row.label
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.textDimmed
        }
        Item { Layout.fillWidth: true }
        Label {
            objectName: "rowValue"
            text: row.value
            // Codes and amounts read left to right.
            LayoutMirroring.enabled: false
            textFormat: Text.PlainText
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontBody
            color: Theme.text
        }
        LvIcon {
            visible: row.copyable
            glyph: 0xED55
            size: 16
            color: Theme.textFaint
        }
    }
}
