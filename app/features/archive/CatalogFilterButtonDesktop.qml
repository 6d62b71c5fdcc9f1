import QtQuick
import Lumivor

// The filter button: "فیلترها", turned to the accent colour with a count badge
// while filters are active.
FocusableControl {
    id: button
    objectName: "catalogFilterButton"
    property int count: 0
    readonly property bool active: count > 0

    implicitWidth: content.implicitWidth + 28
    implicitHeight: 40
    focusRadius: Theme.radiusMedium
    Accessible.name: "فیلترها"

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusMedium
        color: button.hovered ? Theme.hover : Theme.hoverFaint
        border.width: 1
        border.color: button.active ? Theme.primaryBorder : Theme.glassBorder
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        LvIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xEA0C
            size: 18
            color: button.active ? Theme.primary : Theme.text
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "فیلترها"
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }
        Rectangle {
            objectName: "catalogFilterBadge"
            anchors.verticalCenter: parent.verticalCenter
            visible: button.active
            width: Math.max(20, badgeText.implicitWidth + 10)
            height: 20
            radius: 10
            color: Theme.primary
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: String(button.count)
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.pixelSize: 11
            }
        }
    }
}
