import QtQuick
import Lumivor
import Lumivor.Browse

// The sort chips of the filtered catalogue and, once its first page is in,
// the number of matching titles. Hidden without sort options.
Item {
    id: bar
    required property CatalogFeed feed
    property int total: 0
    readonly property var choices: feed ? feed.sortChoices : []

    visible: choices.length > 0
    height: visible ? 38 : 0

    ListView {
        anchors.left: parent.left
        anchors.right: total.left
        anchors.rightMargin: 12
        height: 38
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        keyNavigationEnabled: false
        model: bar.choices.length
        delegate: FocusableControl {
            id: chip
            required property int index
            readonly property var choice: bar.choices[index]
            readonly property bool selected: choice.key === bar.feed.currentSortKey
            objectName: "sortChip" + index
            width: label.implicitWidth + 28
            height: 36
            focusRadius: 18
            onClicked: bar.feed.changeSort(choice.key)
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: chip.selected ? Theme.primaryWash : "transparent"
                border.width: 1
                border.color: chip.selected ? Theme.primary : Theme.glassBorder
            }
            Text {
                id: label
                anchors.centerIn: parent
                text: chip.choice.label
                textFormat: Text.PlainText
                color: chip.selected ? Theme.primary : Theme.textDimmed
                font.family: chip.selected ? Theme.fontFamilyBold : Theme.fontFamily
                font.pixelSize: Theme.fontBody
            }
        }
    }
    Text {
        id: total
        objectName: "sortTotal"
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        visible: bar.feed && !bar.feed.loading && bar.total > 0
        text: bar.total + " عنوان"
        textFormat: Text.PlainText
        color: Theme.textMuted
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
    }
}
