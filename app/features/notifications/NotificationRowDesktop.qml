import QtQuick
import Lumivor

// One notification: icon, title with its date at the far end, the body below.
// An unread one stands out (darker panel, accent border and icon, the heaviest
// title, a red dot). Only an unread row or one with an action takes clicks.
FocusableControl {
    id: row
    required property var notificationId
    required property string title
    required property string body
    required property string date
    required property bool unread
    required property bool clickable
    signal activated()

    objectName: "notificationRow" + notificationId
    enabled: clickable
    focusRadius: 16
    implicitHeight: content.implicitHeight + 32
    height: implicitHeight
    Accessible.name: title
    onClicked: activated()

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: row.unread ? Theme.panel : Theme.hoverFaint
        border.color: row.unread ? Theme.primaryBorder : Theme.divider
        border.width: 1
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on border.color { ColorAnimation { duration: 200 } }
    }

    Row {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 14

        Rectangle {
            objectName: "notificationIcon"
            width: 44
            height: 44
            radius: 22
            color: row.unread ? Qt.rgba(Theme.primary.r, Theme.primary.g, Theme.primary.b, 0.15) : Theme.hover
            Behavior on color { ColorAnimation { duration: 200 } }
            LvIcon {
                anchors.centerIn: parent
                glyph: 0xEB55
                size: 22
                color: row.unread ? Theme.primary : Theme.textMuted
            }
        }

        Column {
            width: content.width - 44 - content.spacing - (dot.visible ? dot.width + content.spacing : 0)
            spacing: 6
            Item {
                width: parent.width
                height: Math.max(titleText.implicitHeight, dateText.implicitHeight)
                Text {
                    id: titleText
                    anchors.left: parent.left
                    anchors.right: dateText.left
                    anchors.rightMargin: 12
                    text: row.title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.text
                    font.family: Theme.fontFamilyBold
                    font.weight: row.unread ? Font.Black : Font.Bold
                    font.pixelSize: Theme.fontBodyLarge
                }
                Text {
                    id: dateText
                    objectName: "notificationDate"
                    anchors.right: parent.right
                    anchors.verticalCenter: titleText.verticalCenter
                    text: row.date
                    textFormat: Text.PlainText
                    color: Theme.textMuted
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontCaption
                }
            }
            Text {
                width: parent.width
                text: row.body
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                color: row.unread ? Theme.textDimmed : Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                Behavior on color { ColorAnimation { duration: 200 } }
            }
        }

        Rectangle {
            id: dot
            objectName: "notificationUnreadDot"
            anchors.verticalCenter: parent.verticalCenter
            visible: row.unread
            width: 8
            height: 8
            radius: 4
            color: Theme.error
        }
    }
}
