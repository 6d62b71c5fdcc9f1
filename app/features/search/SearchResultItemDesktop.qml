import QtQuick
import Lumivor
import Lumivor.Browse

// One person of the live results: the round photo, the name and the Persian
// name; it opens the person page.
FocusableControl {
    id: row
    required property int personId
    required property string name
    required property string subtitle
    required property string imageUrl

    height: 64
    focusRadius: 12
    objectName: "personRow" + personId
    Accessible.name: name
    onClicked: ShellProvider.openPerson(personId)

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: row.hovered ? Theme.hover : "transparent"
    }
    Item {
        id: avatar
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        width: 48
        height: 48
        Rectangle { anchors.fill: parent; radius: 24; color: Theme.placeholder }
        LvIcon {
            anchors.centerIn: parent
            visible: row.imageUrl === "" || photo.failed
            glyph: 60498
            size: 24
            color: Theme.textMuted
        }
        LvImage {
            id: photo
            objectName: "personRowPhoto"
            anchors.fill: parent
            visible: row.imageUrl !== "" && !failed
            source: row.imageUrl
            radius: 24
        }
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 12
        anchors.right: arrow.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            text: row.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            color: Theme.text
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontBodyLarge
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            visible: row.subtitle !== ""
            width: parent.width
            text: row.subtitle
            textFormat: Text.PlainText
            elide: Text.ElideRight
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontCaption
            horizontalAlignment: Text.AlignLeft
        }
    }
    LvIcon {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        glyph: 59697
        size: 18
        color: Theme.textMuted
    }
}
