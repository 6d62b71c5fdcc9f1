import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor

// The top of the code, reset and easy-login forms: a back button and the title.
Row {
    id: header
    property string title
    property alias backButton: back
    signal backClicked()

    spacing: 8
    width: parent ? parent.width : 300

    FocusableControl {
        id: back
        objectName: header.objectName + "Back"
        width: 36
        height: 36
        focusRadius: 18
        anchors.verticalCenter: parent.verticalCenter
        onClicked: header.backClicked()
        Rectangle {
            anchors.fill: parent
            radius: width / 2
            color: back.hovered ? Theme.hover : "transparent"
        }
        LvIcon {
            anchors.centerIn: parent
            // Back points to the start of a right-to-left line.
            glyph: 0xE936
            size: 22
            color: Theme.text
        }
    }
    Label {
        objectName: header.objectName + "Title"
        anchors.verticalCenter: parent.verticalCenter
        width: header.width - back.width - header.spacing
        text: header.title
        textFormat: Text.PlainText
        font.family: Theme.fontFamilyBold
        font.pixelSize: Theme.fontHeadline
        color: Theme.text
        elide: Text.ElideRight
    }
}
