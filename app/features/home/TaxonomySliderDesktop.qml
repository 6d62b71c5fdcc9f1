import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Browse

// A row of term or topic tiles. A tile opens its topic page, else its
// archive's search, else a search by its id under the row's taxonomy key.
Item {
    id: slider
    objectName: "taxonomySlider"
    property string title
    // The TaxonomyItem cards, a RowCardsModel.
    property RowCardsModel items: null
    property string taxonomy: "genres"
    readonly property alias list: tiles
    readonly property bool empty: !items || items.count === 0

    implicitHeight: empty ? 0 : heading.implicitHeight + 16 + tiles.height
    visible: !empty

    function focusEntry(sceneX) { return tiles.focusEntry(sceneX) }

    function open(item) {
        if (item.topicSlug !== "")
            ShellProvider.openTopic(item.topicSlug)
        else
            ShellProvider.openSearchWithFilters(BrowseViews.tileFilters(item, slider.taxonomy))
    }

    RowHeading {
        id: heading
        width: parent.width
        title: slider.title
    }

    RowList {
        id: tiles
        y: heading.implicitHeight + 16
        width: parent.width
        height: 90
        spacing: 14
        model: slider.items
        delegate: TaxonomyCard {
            required property var modelData
            required property int index
            item: modelData
            onActiveFocusChanged: if (activeFocus) tiles.lastFocusedIndex = index
        }
    }

    component TaxonomyCard: FocusableControl {
        id: card
        required property var item
        readonly property bool performanceMode: GlobalDataService.performanceMode
        readonly property bool hasImage: item.image !== ""
        objectName: "tile" + item.id
        width: 185
        height: 90
        focusRadius: 16
        Accessible.name: item.name
        onClicked: slider.open(item)

        RectangularGlow {
            visible: !card.performanceMode
            y: card.hovered ? 5 : 2
            width: parent.width
            height: parent.height
            glowRadius: card.hovered ? 6 : 3
            cornerRadius: 16 + glowRadius
            color: Theme.dropShadow
            opacity: card.hovered ? 0.5 : 0.25
            Behavior on opacity { NumberAnimation { duration: 250 } }
        }
        Item {
            id: box
            anchors.fill: parent
            Rectangle { anchors.fill: parent; radius: 16; color: Theme.topicTile }
            Loader {
                anchors.fill: parent
                active: card.hasImage
                sourceComponent: Item {
                    LvImage {
                        anchors.fill: parent
                        source: card.item.image
                        decodeWidth: 185
                        decodeHeight: 0
                        fallbackDecodeSize: Qt.size(350, 0)
                        placeholder: darkBox
                        fallback: darkBox
                        radius: 16
                        zoom: card.hovered && !card.performanceMode ? 1.08 : 1
                        Behavior on zoom { NumberAnimation { duration: 300 } }
                    }
                    Rectangle { anchors.fill: parent; radius: 16; color: Theme.topicTileShade }
                }
            }
            Rectangle { anchors.fill: parent; radius: 16; color: Theme.topicTileVeil }
        }
        Text {
            anchors.centerIn: parent
            width: parent.width - 20
            text: card.item.name
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamilyBold
            font.pixelSize: 16
            color: Theme.text
        }
    }

    Component {
        id: darkBox
        Rectangle { color: Theme.topicTile }
    }
}
