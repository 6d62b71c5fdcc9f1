import QtQuick
import Lumivor
import Lumivor.Browse

// A box with a light band sweeping across it. Boxes of one placeholder share
// the sweep through `phase` and their place in `frame`, so the band runs over
// them as one.
Rectangle {
    id: box
    property color baseColor: Theme.shimmerBase
    property color highlightColor: Theme.shimmerHighlight
    // 0 … 1 across `frame`; runs by itself when no frame drives it.
    property real phase: ownSweep.phase
    property Item frame: null
    readonly property real bandWidth: 220

    color: baseColor
    clip: true

    QtObject {
        id: ownSweep
        property real phase: 0
        property NumberAnimation run: NumberAnimation {
            target: ownSweep; property: "phase"; from: 0; to: 1
            duration: 1500; loops: Animation.Infinite
            running: box.frame === null && box.visible
        }
    }

    // The box's left edge in the frame's coordinates.
    property real originX: 0
    function place() { originX = frame ? box.mapToItem(frame, 0, 0).x : 0 }
    onFrameChanged: place()
    onXChanged: place()
    onWidthChanged: place()
    Component.onCompleted: place()

    Rectangle {
        readonly property real span: (box.frame ? box.frame.width : box.width) + box.bandWidth * 2
        x: box.phase * span - box.bandWidth - box.originX
        width: box.bandWidth
        height: box.height
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.5; color: box.highlightColor }
            GradientStop { position: 1; color: "transparent" }
        }
    }
}
