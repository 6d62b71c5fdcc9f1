import QtQuick
import Lumivor
import Lumivor.Browse

// The facts panel (three to a row) and the biography, each only when it has
// something to show. The biography is Qt's rich-text subset without images;
// its links open only through the external-URL check.
Column {
    id: root
    required property PersonFactModel facts
    // The biography, already made safe for the rich-text view.
    property string biography: ""
    spacing: facts.count > 0 && biography !== "" ? 24 : 0

    Rectangle {
        objectName: "personFacts"
        visible: root.facts.count > 0
        width: parent.width
        height: visible ? grid.implicitHeight + 32 : 0
        radius: 16
        color: Theme.panel
        Grid {
            id: grid
            x: 16
            y: 16
            width: parent.width - 32
            columns: 3
            Repeater {
                model: root.facts
                Item {
                    id: cell
                    required property int index
                    required property string label
                    required property int glyph
                    required property string value
                    width: grid.width / 3
                    height: 64
                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        spacing: 10
                        LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: cell.glyph; size: 22; color: Theme.primary }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text { textFormat: Text.PlainText; text: cell.label; color: Theme.textMuted; font.family: Theme.fontFamily; font.pixelSize: Theme.fontCaption }
                            Text { textFormat: Text.PlainText; text: cell.value; color: Theme.text; font.family: Theme.fontFamilyBold; font.pixelSize: Theme.fontBody }
                        }
                    }
                    Rectangle {
                        visible: cell.index % 3 !== 2 && cell.index < root.facts.count - 1
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 1
                        height: 36
                        color: Theme.divider
                    }
                }
            }
        }
    }

    Column {
        visible: root.biography !== ""
        width: parent.width
        spacing: 12
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignLeft
            text: "بیوگرافی"
            color: Theme.text
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontTitle
        }
        Rectangle {
            width: parent.width
            height: bio.implicitHeight + 40
            radius: 16
            color: Theme.panel
            Text {
                id: bio
                objectName: "personBiography"
                x: 20
                y: 20
                width: parent.width - 40
                text: root.biography
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                lineHeight: 1.8
                color: Theme.textSubtle
                linkColor: Theme.primary
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                onLinkActivated: function(link) { ExternalUrl.openUrl(link) }
                RichTextLinks { text: bio; linkName: "biographyLink" }
            }
        }
    }
}
