import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor

// One signed-in device: its platform icon, name, platform and address, the
// last visit of an offline device, and a sign-out button for every session
// but this device's.
Rectangle {
    id: card
    required property int index
    required property var sessionId
    required property bool isCurrent
    required property bool isOnline
    required property string platformText
    required property int platformGlyph
    required property string deviceName
    required property string ip
    required property string lastSeenAt
    signal revokeClicked()

    objectName: "sessionCard" + index
    implicitHeight: row.implicitHeight + 28
    radius: Theme.radiusMedium
    color: isCurrent ? Theme.primaryTint : Theme.hoverFaint
    border.color: isCurrent ? Theme.primaryBorder : Theme.divider

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 14
        spacing: 14

        Rectangle {
            width: 48
            height: 48
            radius: 24
            color: card.isCurrent ? Theme.primaryWash : Theme.hover
            LvIcon {
                objectName: "platformIcon"
                anchors.centerIn: parent
                glyph: card.platformGlyph
                size: 24
                color: card.isCurrent ? Theme.primary : Theme.textFaint
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "deviceName"
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: card.deviceName !== "" ? card.deviceName : "دستگاه ناشناس"
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: Theme.fontBody
                    color: Theme.text
                }
                Rectangle {
                    visible: card.isCurrent
                    implicitWidth: currentLabel.implicitWidth + 12
                    implicitHeight: 20
                    radius: 10
                    color: Theme.primary
                    Label {
                        id: currentLabel
                        objectName: "currentBadge"
                        anchors.centerIn: parent
                        text: "دستگاه فعلی"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontCaption - 1
                        color: Theme.text
                    }
                }
                // The lines start beside the icon and leave the rest empty.
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                LvIcon { glyph: 0xF8A5; size: 14; color: Theme.textFaint }
                Label {
                    objectName: "platformLine"
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: card.platformText.toUpperCase()
                    textFormat: Text.PlainText
                    font.family: "Courier"
                    font.pixelSize: Theme.fontCaption
                    color: Theme.textDimmed
                }
                Item { width: 8 }
                LvIcon { glyph: 0xF8A4; size: 14; color: Theme.textFaint }
                Label {
                    objectName: "ipLine"
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    text: card.ip !== "" ? card.ip : "نامشخص"
                    textFormat: Text.PlainText
                    font.family: "Courier"
                    font.pixelSize: Theme.fontCaption
                    color: Theme.textDimmed
                }
                Item { Layout.fillWidth: true }
            }
            RowLayout {
                objectName: "lastSeenRow"
                Layout.fillWidth: true
                visible: !card.isCurrent && !card.isOnline
                spacing: 6
                LvIcon { glyph: 0xF8A7; size: 14; color: Theme.textFaint }
                Label {
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: "بازدید: " + (card.lastSeenAt !== "" ? card.lastSeenAt : "---")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontCaption
                    color: Theme.textFaint
                }
                Item { Layout.fillWidth: true }
            }
        }

        FocusableControl {
            id: revoke
            objectName: "revokeButton"
            visible: !card.isCurrent
            width: 40
            height: 40
            focusRadius: 20
            Accessible.name: "خروج از این نشست"
            onClicked: card.revokeClicked()
            ToolTip.visible: hovered
            ToolTip.text: "خروج از این نشست"
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: revoke.hovered ? Theme.errorHover : "transparent"
            }
            LvIcon { anchors.centerIn: parent; glyph: 0xEAE9; size: 20; color: Theme.error }
        }
    }
}
