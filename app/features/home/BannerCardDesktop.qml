import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Browse

// One banner of the image slider: the picture, its title in a small label,
// a zoom and deeper shadow on hover (none in performance mode); a tap runs
// the slide's action.
Item {
    id: banner
    // An ImageSlideItem.
    property var slide
    // The slider's keyboard highlight is on this banner.
    property bool highlighted: false
    signal tapped()

    readonly property bool performanceMode: GlobalDataService.performanceMode
    readonly property bool isHovered: mouse.containsMouse
    readonly property bool lifted: isHovered && !performanceMode

    RectangularGlow {
        visible: !banner.performanceMode
        x: 0
        y: banner.lifted ? 6 : 3
        width: banner.width
        height: banner.height
        glowRadius: banner.lifted ? 16 : 8
        spread: 0
        cornerRadius: 16 + glowRadius
        color: banner.lifted ? Theme.bannerShadowHover : Theme.bannerShadow
        Behavior on glowRadius { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    }

    Item {
        id: face
        anchors.fill: parent
        Rectangle { anchors.fill: parent; radius: 16; color: Theme.posterPlaceholder }
        LvImage {
            objectName: "bannerImage"
            anchors.fill: parent
            source: banner.slide ? banner.slide.imageUrl : ""
            fadeDuration: 200
            decodeWidth: Screen.width / 2
            decodeHeight: 0
            fallbackDecodeSize: Qt.size(800, 0)
            placeholder: darkBox
            fallback: failedBox
            radius: 16
            zoom: banner.lifted ? 1.04 : 1.0
            Behavior on zoom { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        }
        // At the bottom right corner whatever the layout's direction; a long
        // title ends in an ellipsis inside the banner.
        Rectangle {
            objectName: "bannerLabel"
            visible: banner.slide !== undefined && banner.slide !== null && banner.slide.label !== ""
            LayoutMirroring.enabled: false
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            width: Math.min(label.implicitWidth, parent.width - 24 - 16) + 16
            height: label.implicitHeight + 8
            radius: 8
            color: Theme.bannerLabel
            Text {
                id: label
                anchors.centerIn: parent
                width: parent.width - 16
                text: parent.visible ? LvFormat.line(banner.slide.label) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamilyBold
                font.pixelSize: 13
                color: Theme.text
            }
        }
    }
    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        radius: 16
        color: "transparent"
        visible: banner.highlighted
        border.color: Theme.focusRing
        border.width: 1.5
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: banner.tapped()
    }

    Component {
        id: darkBox
        Rectangle { color: Theme.posterPlaceholder }
    }
    Component {
        id: failedBox
        Rectangle {
            color: Theme.posterPlaceholder
            LvIcon { anchors.centerIn: parent; glyph: 0xEABB; size: 32; color: Theme.iconFaint }
        }
    }
}
