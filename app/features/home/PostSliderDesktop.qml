import QtQuick
import Lumivor
import Lumivor.Browse

// A row of poster cards: the heading with its see-all link, then the cards
// side by side. Ranked rows have larger cards.
Item {
    id: slider
    objectName: "postSlider"
    property string title
    // The PostItem cards, a RowCardsModel.
    property RowCardsModel items: null
    property bool ranked: false
    // ArchiveInfo, or undefined for no see-all link.
    property var archive
    readonly property alias list: cards
    readonly property Item headingLink: seeAll

    readonly property real cardWidth: ranked ? 160 : 140
    readonly property real posterHeight: ranked ? 240 : 210
    readonly property bool empty: !items || items.count === 0

    implicitHeight: empty ? 0 : heading.implicitHeight + 16 + cards.height
    visible: !empty

    function focusEntry(sceneX) { return cards.focusEntry(sceneX) }

    RowHeading {
        id: heading
        width: parent.width
        title: slider.title
        FocusableControl {
            id: seeAll
            objectName: "seeAll"
            visible: slider.archive !== undefined && slider.archive !== null
            activeFocusOnTab: visible
            width: seeAllRow.implicitWidth + 8
            height: seeAllRow.implicitHeight + 6
            focusRadius: 8
            onClicked: ShellProvider.openSearchWithFilters(slider.archive.filters)
            Row {
                id: seeAllRow
                anchors.centerIn: parent
                spacing: 4
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "مشاهده همه"
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    color: Theme.seeAll
                }
                LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: 0xE931; size: 16; color: Theme.seeAll }
            }
        }
    }

    RowList {
        id: cards
        y: heading.implicitHeight + 16
        width: parent.width
        height: slider.posterHeight + 60
        spacing: 16
        model: slider.items
        delegate: MovieCardDesktop {
            required property var modelData
            required property int index
            item: modelData
            width: slider.cardWidth
            posterHeight: slider.posterHeight
            onActiveFocusChanged: if (activeFocus) cards.lastFocusedIndex = index
        }
    }
}
