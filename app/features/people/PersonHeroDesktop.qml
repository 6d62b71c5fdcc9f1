import QtQuick
import Lumivor
import Lumivor.Browse

// The person hero: the names and chips on the reading side, the photo on the
// other, over a darkened backdrop (a plain veil in performance mode).
Item {
    id: hero
    property var model
    readonly property bool performanceMode: GlobalDataService.performanceMode
    height: 480
    clip: true

    Rectangle {
        anchors.fill: parent
        radius: 24
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Theme.glassBase }
            GradientStop { position: 1; color: Theme.pageBackground }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 24
        visible: hero.performanceMode
        color: Qt.rgba(0, 0, 0, 0.65)
    }

    Column {
        anchors.left: parent.left
        anchors.leftMargin: 40
        anchors.right: photo.left
        anchors.rightMargin: 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        Text {
            objectName: "personName"
            width: parent.width
            text: hero.model ? hero.model.name : ""
            color: Theme.text
            font.family: Theme.fontFamilyBold
            font.pixelSize: 40
            font.weight: Font.Black
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "personNameFa"
            visible: text !== ""
            width: parent.width
            text: hero.model ? hero.model.nameFa : ""
            color: Theme.textDimmed
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontHeadline
            horizontalAlignment: Text.AlignLeft
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: hero.model ? [
                    { glyph: 60518, text: hero.model.knownFor },
                    { glyph: 60498, text: hero.model.age !== "" ? hero.model.age + " سال" : "" }
                ].filter(function(chip) { return chip.text !== "" }) : []
                Rectangle {
                    required property var modelData
                    width: chipRow.implicitWidth + 20
                    height: 34
                    radius: 10
                    color: Qt.rgba(0, 0, 0, 0.45)
                    border.width: 1
                    border.color: Theme.faint
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: modelData.glyph; size: 16; color: Theme.text }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: modelData.text
                            color: Theme.text
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                        }
                    }
                }
            }
        }
    }

    Item {
        id: photo
        anchors.right: parent.right
        anchors.rightMargin: 40
        anchors.verticalCenter: parent.verticalCenter
        width: 170
        height: 245
        readonly property string url: hero.model ? hero.model.imageUrl : ""
        Rectangle {
            anchors.fill: parent
            radius: 16
            color: photo.url !== "" ? "#2A2A2A" : Theme.placeholder
        }
        LvIcon {
            anchors.centerIn: parent
            visible: photo.url === ""
            glyph: 60498
            size: 56
            color: Theme.iconFaint
        }
        LvImage {
            anchors.fill: parent
            visible: photo.url !== "" && !failed
            source: photo.url
        }
    }
}
