import QtQuick
import Lumivor
import Lumivor.Title

// The collections the title belongs to: each its title and a row of cards.
Column {
    id: tab
    objectName: "collectionsTab"
    // A CollectionListModel.
    required property var collections

    spacing: 0

    Repeater {
        model: tab.collections
        delegate: Column {
            id: collection
            required property string title
            required property var items
            required property int index
            objectName: "collection" + index
            width: tab.width
            spacing: 16
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: collection.title
                textFormat: Text.PlainText
                font.family: Theme.fontFamilyBold
                font.bold: true
                font.pixelSize: 16
                color: Theme.text
            }
            TitleRowDesktop {
                width: parent.width
                items: collection.items
            }
            Item { width: 1; height: 8 }
        }
    }
}
