import QtQuick
import Lumivor
import Lumivor.Browse

// The sort chips of the filtered catalogue and, once its first page is in,
// the number of matching titles. Hidden without sort options. The chip of the
// query's sort, else of the facets' default, is the selected one; when neither
// names an option, none is.
Item {
    id: bar
    required property CatalogFeed feed
    property int total: 0

    visible: feed && feed.sorts.count > 0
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
        model: bar.feed ? bar.feed.sorts : null
        delegate: FocusableControl {
            id: chip
            required property int index
            required property string key
            required property string label
            readonly property bool selected: key === bar.feed.chosenSortKey
            objectName: "sortChip" + index
            width: labelText.implicitWidth + 28
            height: 36
            focusRadius: 18
            onClicked: bar.feed.changeSort(key)
            Rectangle {
                anchors.fill: parent
                radius: 18
                color: chip.selected ? Theme.primaryWash : "transparent"
                border.width: 1
                border.color: chip.selected ? Theme.primary : Theme.glassBorder
            }
            Text {
                id: labelText
                anchors.centerIn: parent
                text: chip.label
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
