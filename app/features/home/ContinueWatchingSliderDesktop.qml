import QtQuick
import Lumivor
import Lumivor.Browse

// The home feed's continue-watching row: the heading with a link to the
// continue-watching tab, then the progress cards side by side. The row's
// items belong to the home feed; removing goes through `removeHandler`.
Item {
    id: row
    objectName: "continueWatchingSlider"
    property string title
    // The ContinueWatchingItemModel cards, a RowCardsModel.
    property RowCardsModel items: null
    // Takes a content id.
    property var removeHandler: null
    readonly property alias list: cards
    readonly property Item headingLink: seeAll
    readonly property bool empty: !items || items.count === 0

    implicitHeight: empty ? 0 : heading.implicitHeight + 16 + cards.height
    visible: !empty

    function focusEntry(sceneX) { return cards.focusEntry(sceneX) }

    RowHeading {
        id: heading
        width: parent.width
        title: row.title
        FocusableControl {
            id: seeAll
            objectName: "continueSeeAll"
            activeFocusOnTab: true
            width: seeAllRow.implicitWidth + 8
            height: seeAllRow.implicitHeight + 6
            focusRadius: 8
            onClicked: ShellProvider.setTabIndex(2)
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
        height: 180
        spacing: 16
        model: row.items
        delegate: ContinueWatchingDesktopCard {
            required property var modelData
            required property int index
            item: modelData
            width: 320
            height: 180
            onRemove: if (row.removeHandler) row.removeHandler(modelData.contentId)
            onActiveFocusChanged: if (activeFocus) cards.lastFocusedIndex = index
        }
    }
}
