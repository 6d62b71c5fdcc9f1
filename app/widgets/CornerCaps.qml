import QtQuick

// Rounds the corners of the box it fills by painting what lies behind the box
// (a plain colour) over them: a ring whose inner edge is the rounded box,
// clipped to the box. No layer and no mask, so a box whose content moves
// costs nothing more per frame than its content.
Item {
    id: caps
    property color color: Theme.pageBackground
    property real upperRadius: 0
    property real lowerRadius: 0

    Repeater {
        model: [caps.upperRadius, caps.lowerRadius]
        Item {
            required property int index
            required property real modelData
            readonly property real band: modelData + 2
            y: index === 0 ? 0 : caps.height / 2
            width: caps.width
            height: caps.height / 2
            clip: true
            visible: modelData > 0
            Rectangle {
                x: -parent.band
                y: (index === 0 ? 0 : -caps.height / 2) - parent.band
                width: caps.width + 2 * parent.band
                height: caps.height + 2 * parent.band
                radius: modelData + parent.band
                color: "transparent"
                border.width: parent.band
                border.color: caps.color
                antialiasing: true
            }
        }
    }
}
