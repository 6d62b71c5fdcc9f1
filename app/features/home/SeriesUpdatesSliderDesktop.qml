import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Browse

// A row of wide backdrop cards of updated series, each with its update badge.
Item {
    id: slider
    objectName: "seriesUpdatesSlider"
    property string title
    // The PostItem cards, a RowCardsModel (the backdrop as poster, the update reason set).
    property RowCardsModel items: null
    property var archive
    readonly property alias list: cards
    readonly property Item headingLink: seeMore
    readonly property bool empty: !items || items.count === 0

    implicitHeight: empty ? 0 : heading.implicitHeight + 16 + cards.height
    visible: !empty

    function focusEntry(sceneX) { return cards.focusEntry(sceneX) }

    RowHeading {
        id: heading
        width: parent.width
        title: slider.title
        SeeMoreButton {
            id: seeMore
            visible: slider.archive !== undefined && slider.archive !== null
            archive: slider.archive
        }
    }

    RowList {
        id: cards
        y: heading.implicitHeight + 16
        width: parent.width
        height: 280
        spacing: 20
        model: slider.items
        delegate: SeriesCard {
            required property var modelData
            required property int index
            item: modelData
            onActiveFocusChanged: if (activeFocus) cards.lastFocusedIndex = index
        }
    }

    component SeeMoreButton: FocusableControl {
        id: seeMore
        property var archive
        objectName: "seeMore"
        activeFocusOnTab: visible
        width: seeMoreRow.implicitWidth + 12
        height: seeMoreRow.implicitHeight + 6
        focusRadius: 8
        readonly property color ink: hovered ? Theme.text : Theme.seeMore
        onClicked: ShellProvider.openSearchWithFilters(archive.filters)
        Row {
            id: seeMoreRow
            anchors.centerIn: parent
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "مشاهده بیشتر"
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: seeMore.ink
            }
            LvIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: 0xE931
                size: 16
                color: seeMore.ink
                // Onwards: to the left, whatever the reading direction.
                transform: Translate {
                    x: seeMore.hovered ? -4 : 0
                    Behavior on x { NumberAnimation { duration: 200 } }
                }
            }
        }
    }

    component SeriesCard: FocusableControl {
        id: card
        required property var item
        readonly property bool performanceMode: GlobalDataService.performanceMode
        readonly property bool hasReason: item.updateReason !== undefined && item.updateReason !== ""
        objectName: "seriesCard" + item.id
        width: 310
        height: 14 + 180 + 12 + titleText.implicitHeight
        focusRadius: 16
        Accessible.name: item.title
        onClicked: ShellProvider.openContent(item.id, item.type)

        RectangularGlow {
            visible: !card.performanceMode
            y: box.y + (card.hovered ? 6 : 4)
            width: box.width
            height: box.height
            glowRadius: card.hovered ? 8 : 5
            cornerRadius: 16 + glowRadius
            color: Theme.dropShadow
            opacity: card.hovered ? 0.6 : 0.35
            Behavior on opacity { NumberAnimation { duration: 250 } }
            Behavior on y { NumberAnimation { duration: 250 } }
        }
        Item {
            id: box
            y: 14
            width: 310
            height: 180
            LvImage {
                anchors.fill: parent
                source: card.item.poster
                decodeWidth: 310
                decodeHeight: 180
                fallbackDecodeSize: Qt.size(600, 0)
                radius: 16
                zoom: card.hovered && !card.performanceMode ? 1.07 : 1
                Behavior on zoom { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
            }
        }
        Text {
            id: titleText
            y: box.y + box.height + 12
            width: parent.width
            text: card.item.title
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamilyBold
            font.pixelSize: 15
            color: Theme.text
        }
        Rectangle {
            objectName: "updateBadge"
            visible: card.hasReason
            // 14 px in from the physical right, over the top edge of the image.
            x: parent.width - 14 - width
            LayoutMirroring.enabled: false
            y: 14 - height / 2
            width: reasonText.implicitWidth + 16
            height: reasonText.implicitHeight + 6
            radius: 10
            color: Theme.primary
            layer.enabled: visible && !card.performanceMode
            layer.effect: DropShadow { verticalOffset: 3; radius: 6; samples: 13; color: Theme.badgeShadow; cached: true }
            Text {
                id: reasonText
                anchors.centerIn: parent
                text: card.hasReason ? card.item.updateReason : ""
                textFormat: Text.PlainText
                font.family: Theme.fontFamilyBold
                font.pixelSize: 13
                color: Theme.text
            }
        }
    }
}
