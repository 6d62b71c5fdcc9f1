import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// One plan of the subscription screen: icon tile, name and description, the
// prices, and a badge for a recommended or discounted plan.
FocusableControl {
    id: card
    required property int index
    required property var planId
    required property string title
    required property string description
    required property var priceToman
    required property var finalToman
    required property bool isOnSale
    required property bool isFeatured
    required property string iconUrl
    property bool selected: false

    // The default icons cycle by the card's place in the list.
    function cycleGlyph(position) {
        switch (position % 4) {
        case 0: return 0xEA58
        case 1: return 0xEC0F
        case 2: return 0xEA05
        default: return 0xE9F3
        }
    }
    readonly property color tint: selected ? Theme.primary : Theme.textFaint

    implicitHeight: Math.max(88, body.implicitHeight + 32)
    focusRadius: Theme.radiusLarge
    Accessible.name: title

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusLarge
        color: card.selected ? Theme.primaryTint : Theme.hoverFaint
        border.width: card.selected ? 1.5 : 1
        border.color: card.selected ? Theme.primary : Theme.divider
        Behavior on color { ColorAnimation { duration: 200 } }
        Behavior on border.color { ColorAnimation { duration: 200 } }
    }

    RowLayout {
        id: body
        anchors.fill: parent
        anchors.margins: 16
        spacing: 14

        Rectangle {
            Layout.preferredWidth: 52
            Layout.preferredHeight: 52
            radius: Theme.radiusMedium
            color: card.selected ? Theme.primary : Theme.faint
            Behavior on color { ColorAnimation { duration: 200 } }
            LvIcon {
                anchors.centerIn: parent
                visible: !picture.visible
                glyph: card.cycleGlyph(card.index)
                size: 26
                color: card.selected ? Theme.primaryForeground : Theme.text
            }
            LvImage {
                id: picture
                anchors.fill: parent
                anchors.margins: 8
                visible: card.iconUrl !== "" && !failed
                source: card.iconUrl
                fillMode: Image.PreserveAspectFit
                fallback: null
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Label {
                Layout.fillWidth: true
                text: card.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontBodyLarge
                color: Theme.text
            }
            Label {
                Layout.fillWidth: true
                visible: card.description !== ""
                text: card.description
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontCaption
                color: Theme.textDimmed
            }
        }

        ColumnLayout {
            spacing: 2
            Label {
                objectName: "listPrice"
                Layout.alignment: Qt.AlignRight
                visible: card.finalToman < card.priceToman
                text: LvFormat.formatToman(card.priceToman)
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontCaption
                font.strikeout: true
                color: Theme.error
            }
            Row {
                Layout.alignment: Qt.AlignRight
                spacing: 6
                Label {
                    text: LvFormat.formatToman(card.finalToman)
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: Theme.fontTitle
                    color: card.selected ? Theme.primary : Theme.text
                }
                Label {
                    anchors.baseline: parent.children[0].baseline
                    text: "تومان"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontCaption
                    color: Theme.textDimmed
                }
            }
        }
    }

    // Overlaps the card's top edge near its start: anchored, so it moves to
    // the right in the right-to-left layout.
    Rectangle {
        objectName: "planBadge"
        visible: card.isFeatured || card.isOnSale
        anchors.left: parent.left
        anchors.leftMargin: 20
        y: -height / 2
        width: badgeText.implicitWidth + 16
        height: badgeText.implicitHeight + 4
        radius: height / 2
        color: card.isFeatured ? Theme.featuredPlan : Theme.error
        Label {
            id: badgeText
            anchors.centerIn: parent
            text: card.isFeatured ? "پیشنهادی" : "تخفیف ویژه"
            textFormat: Text.PlainText
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontCaption - 1
            color: card.isFeatured ? Theme.primaryForeground : Theme.text
        }
    }
}
