import QtQuick
import Lumivor
import Lumivor.Browse

// The live results: a row of titles and the people's rows. Opening any of
// them tells the search state, which counts a live list once.
Flickable {
    id: root
    required property SearchProvider provider
    readonly property Item firstResult: titles.count > 0 ? titles.itemAtIndex(0) : (people.count > 0 ? people.itemAt(0) : null)

    contentHeight: column.implicitHeight
    clip: true

    Column {
        id: column
        width: parent.width
        spacing: 12

        Text {
            visible: root.provider.results.count > 0
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: "فیلم\u200Cها و سریال\u200Cها"
            color: Theme.text
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontTitle
        }
        ListView {
            id: titles
            objectName: "searchTitles"
            visible: root.provider.results.count > 0
            width: parent.width
            height: 260
            orientation: ListView.Horizontal
            spacing: 16
            clip: true
            model: root.provider.results
            // The window's navigator moves the focus; the view's own keys
            // would move its current card instead, away from the focus.
            keyNavigationEnabled: false
            delegate: MovieCardDesktop {
                width: 140
                posterHeight: 210
                onClicked: root.provider.onResultOpened()
            }
        }
        Item { visible: root.provider.results.count > 0; width: 1; height: 12 }

        Text {
            visible: root.provider.people.count > 0
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: "اشخاص و عوامل"
            color: Theme.text
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontTitle
        }
        Repeater {
            id: people
            model: root.provider.people
            SearchResultItemDesktop {
                width: column.width
                onClicked: root.provider.onResultOpened()
            }
        }
    }
}
