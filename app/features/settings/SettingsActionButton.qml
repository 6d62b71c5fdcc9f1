import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor

// A full-width button of the settings dialog: an "iconsax" glyph and a title.
// While busy a small ring stands in for the glyph and a press does nothing; the
// button keeps the keyboard focus all the same.
Button {
    id: button
    property int glyph: 0
    property bool busy: false
    property color tint: Theme.primary
    signal activated()

    Layout.fillWidth: true
    implicitHeight: 52
    font.family: "IranYekan"
    font.pixelSize: 14
    Accessible.name: text

    onClicked: if (!busy) activated()
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSelectPressed: clicked()

    background: Rectangle {
        implicitHeight: 52
        radius: 12
        color: button.down ? Qt.darker(button.tint, 1.25) : button.hovered ? Qt.lighter(button.tint, 1.1) : button.tint
        opacity: button.busy ? 0.7 : 1
        border.color: button.visualFocus ? Theme.text : "transparent"
        border.width: 2
    }

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            Item {
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                LvIcon {
                    objectName: "buttonGlyph"
                    anchors.centerIn: parent
                    visible: !button.busy
                    glyph: button.glyph
                    size: 20
                    color: Theme.text
                }
                BusyIndicator {
                    objectName: "buttonRing"
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    padding: 0
                    visible: button.busy
                    running: visible
                    Material.accent: Theme.text
                }
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                textFormat: Text.PlainText
                font: button.font
                color: Theme.text
            }
        }
    }
}
