import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Browse

// The poster card of every row and grid of titles: the rounded poster with its
// badges, the title and the year under it. Enter, Select, game pad A and a
// click anywhere on it open the title page.
FocusableControl {
    id: card
    // A PostItem.
    required property var item
    property real posterHeight: 210

    readonly property bool performanceMode: GlobalDataService.performanceMode
    readonly property bool zoomed: hovered && !performanceMode
    readonly property bool hasPoster: item && item.poster !== ""

    implicitWidth: 140
    implicitHeight: posterHeight + 10 + titleLine.implicitHeight + (yearLine.visible ? yearLine.implicitHeight : 0)
    height: implicitHeight
    focusRadius: 16
    objectName: "movieCard" + (item ? item.id : "")
    Accessible.name: item ? item.title : ""

    onClicked: if (item) ShellProvider.openContent(item.id, item.type)

    // One black shadow under the box; none in performance mode.
    RectangularGlow {
        objectName: "cardShadow"
        visible: !card.performanceMode
        x: 0
        y: posterBox.y + (card.hovered ? 6 : 3)
        width: posterBox.width
        height: posterBox.height
        glowRadius: card.hovered ? 8 : 4
        spread: 0
        cornerRadius: 16 + glowRadius
        color: Theme.dropShadow
        opacity: card.hovered ? 0.55 : 0.3
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        Behavior on glowRadius { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    }

    Item {
        id: posterBox
        objectName: "posterBox"
        width: card.width
        height: card.posterHeight
        // Badges sit by the physical corners whatever the reading direction.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        Rectangle {
            anchors.fill: parent
            radius: 16
            color: Theme.cardBackdrop
        }

        LvImage {
            id: poster
            objectName: "posterImage"
            anchors.fill: parent
            visible: card.hasPoster
            source: card.hasPoster ? card.item.poster : ""
            decodeWidth: card.width
            decodeHeight: card.posterHeight
            fallbackDecodeSize: Qt.size(350, 500)
            placeholder: Shimmer { }
            fallback: placeholderBox
            radius: 16
            zoom: card.zoomed ? 1.05 : 1.0
            Behavior on zoom { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        }
        Loader {
            anchors.fill: parent
            active: !card.hasPoster
            sourceComponent: placeholderBox
        }

        Rectangle {
            objectName: "freeBadge"
            visible: card.item ? card.item.isFree : false
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            width: freeText.implicitWidth + 16
            height: freeText.implicitHeight + 6
            radius: 8
            color: Theme.freeBadge
            layer.enabled: visible && !card.performanceMode
            layer.effect: DropShadow {
                verticalOffset: 2; radius: 4; samples: 9; color: Theme.badgeShadow; cached: true
            }
            Text {
                id: freeText
                anchors.centerIn: parent
                text: "رایگان"
                font.family: Theme.fontFamilyBold
                font.pixelSize: 11
                color: Theme.text
            }
        }

        Item {
            objectName: "imdbChip"
            visible: card.item ? card.item.imdbText !== "" : false
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.margins: 8
            width: 24 + capsule.width - 12
            height: 24
            Rectangle {
                id: capsule
                x: 12
                anchors.verticalCenter: parent.verticalCenter
                width: ratingText.implicitWidth + 22
                height: 20
                radius: 10
                color: Theme.cardChip
                border.color: Theme.cardChipBorder
                border.width: 1
                Text {
                    id: ratingText
                    objectName: "imdbText"
                    x: 16
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.item ? card.item.imdbText : ""
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamilyBold
                    font.weight: Font.Black
                    font.pixelSize: 11
                    color: Theme.text
                }
            }
            RatingMark { width: 24; height: 24 }
        }
    }

    Column {
        y: posterBox.height + 10
        width: card.width
        Text {
            id: titleLine
            width: parent.width
            text: card.item ? card.item.title : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamilyBold
            font.pixelSize: 13
            color: Theme.text
        }
        Text {
            id: yearLine
            width: parent.width
            visible: card.item !== undefined && card.item.year !== undefined && card.item.year !== ""
            text: visible ? card.item.year : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            font.family: Theme.fontFamily
            font.pixelSize: 12
            color: Theme.cardYear
        }
    }

    Component {
        id: placeholderBox
        Rectangle {
            radius: 16
            color: Theme.posterPlaceholder
            LvIcon {
                anchors.centerIn: parent
                glyph: 0xEABB
                size: 32
                color: Theme.iconFaint
            }
        }
    }
}
