import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Browse

// The person hero: the names and chips on the reading side, the photo on the
// other, over the stage backdrop darkened towards the text and the page below
// (a plain veil, without shadows, in low-performance mode).
Item {
    id: hero
    property var model
    // The info chips: what the person is known for, the age.
    required property PersonFactModel chips
    readonly property bool lowPerformance: AppSettingsService.lowPerformanceMode
    height: 480

    // Curved at the top only: the page continues below it.
    Item {
        id: backdrop
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Item {
                width: backdrop.width
                height: backdrop.height
                Rectangle { anchors.fill: parent; radius: 24 }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 24 }
            }
        }
        Image {
            objectName: "personHeroBackdrop"
            anchors.fill: parent
            source: "qrc:/Lumivor/assets/images/person-cpt.png"
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Rectangle {
            anchors.fill: parent
            visible: hero.lowPerformance
            color: Theme.titleVeil
        }
        Rectangle {
            anchors.fill: parent
            visible: !hero.lowPerformance
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: "transparent" }
                GradientStop { position: 1; color: Theme.pageBackground }
            }
        }
        Rectangle {
            anchors.fill: parent
            visible: !hero.lowPerformance
            gradient: Gradient {
                GradientStop { position: 0.75; color: "transparent" }
                GradientStop { position: 1; color: Theme.pageBackground }
            }
        }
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
            layer.enabled: !hero.lowPerformance
            layer.effect: DropShadow { verticalOffset: 2; radius: 8; samples: 17; color: Theme.shadow }
            width: parent.width
            text: hero.model ? hero.model.name : ""
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamilyBold
            font.pixelSize: 40
            font.weight: Font.Black
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            objectName: "personNameFa"
            layer.enabled: !hero.lowPerformance
            layer.effect: DropShadow { verticalOffset: 2; radius: 8; samples: 17; color: Theme.shadow }
            visible: text !== ""
            width: parent.width
            text: hero.model ? hero.model.nameFa : ""
            textFormat: Text.PlainText
            color: Theme.textDimmed
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontHeadline
            horizontalAlignment: Text.AlignLeft
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: hero.chips
                Rectangle {
                    id: chip
                    required property int glyph
                    required property string value
                    width: chipRow.implicitWidth + 20
                    height: 34
                    radius: 10
                    color: Theme.personChip
                    border.width: 1
                    border.color: Theme.faint
                    Row {
                        id: chipRow
                        anchors.centerIn: parent
                        spacing: 6
                        LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: chip.glyph; size: 16; color: Theme.text }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: chip.value
                            textFormat: Text.PlainText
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
        objectName: "personPhoto"
        anchors.right: parent.right
        anchors.rightMargin: 40
        anchors.verticalCenter: parent.verticalCenter
        width: 170
        height: 245
        readonly property string url: hero.model ? hero.model.imageUrl : ""
        // The shadow of the photo's shape, not of the masked photo itself.
        Rectangle {
            id: photoShape
            anchors.fill: parent
            radius: 16
            color: Theme.dropShadow
            visible: false
        }
        DropShadow {
            anchors.fill: photoShape
            visible: !hero.lowPerformance
            source: photoShape
            verticalOffset: 8
            radius: 20
            samples: 41
            color: Theme.posterShadow
        }
        Rectangle {
            id: photoBox
            anchors.fill: parent
            radius: 16
            color: photo.url !== "" ? Theme.posterFill : Theme.placeholder
            layer.enabled: true
            layer.effect: OpacityMask {
                maskSource: Rectangle { width: photoBox.width; height: photoBox.height; radius: 16 }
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
}
