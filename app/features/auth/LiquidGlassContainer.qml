import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivor

// The sign-in panel: frosted glass that tilts towards the pointer.
Item {
    id: glass
    objectName: "liquidGlass"

    // What the glass blurs: an item drawn behind it that does not hold it.
    property Item backdrop: null
    default property alias content: holder.data
    readonly property real padding: 28

    // The tilt target, from the pointer over the panel; 0 when it leaves.
    property real targetX: 0
    property real targetY: 0
    property real tiltX: targetX
    property real tiltY: targetY
    Behavior on tiltX { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    Behavior on tiltY { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
    readonly property real highlight: Math.max(0, Math.min(0.15, 0.15 - 0.1 * targetX))
    readonly property bool blurred: AppSettingsService.enableBlur && !AppSettingsService.lowPerformanceMode

    width: 380
    implicitHeight: holder.childrenRect.height + 2 * padding

    HoverHandler {
        id: hover
        onPointChanged: if (hovered) {
            glass.targetX = (point.position.x - 190) / 190
            glass.targetY = (point.position.y - 300) / 300
        }
        onHoveredChanged: if (!hovered) {
            glass.targetX = 0
            glass.targetY = 0
        }
    }

    transform: Matrix4x4 {
        matrix: {
            const cx = glass.width / 2
            const cy = glass.height / 2
            const ax = -0.05 * glass.tiltY
            const ay = 0.05 * glass.tiltX
            // Depth into w (zero-based row 3, column 2): perspective only once
            // tilted; with the factor on y every tall panel would be a trapezoid.
            const m = Qt.matrix4x4(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.001, 1)
            // About the horizontal axis, then the vertical one.
            const rx = Qt.matrix4x4(1, 0, 0, 0, 0, Math.cos(ax), -Math.sin(ax), 0, 0, Math.sin(ax), Math.cos(ax), 0, 0, 0, 0, 1)
            const ry = Qt.matrix4x4(Math.cos(ay), 0, Math.sin(ay), 0, 0, 1, 0, 0, -Math.sin(ay), 0, Math.cos(ay), 0, 0, 0, 0, 1)
            const toCentre = Qt.matrix4x4(1, 0, 0, -cx, 0, 1, 0, -cy, 0, 0, 1, 0, 0, 0, 0, 1)
            const back = Qt.matrix4x4(1, 0, 0, cx, 0, 1, 0, cy, 0, 0, 1, 0, 0, 0, 0, 1)
            const t = back.times(m.times(rx.times(ry.times(toCentre))))
            // The depth a tilted corner gets is dropped (x, y and w stay): the
            // scene draws flat, and a corner outside its depth range is cut off.
            return Qt.matrix4x4(t.m11, t.m12, t.m13, t.m14, t.m21, t.m22, t.m23, t.m24,
                                0, 0, 0, 0, t.m41, t.m42, t.m43, t.m44)
        }
    }

    Loader {
        anchors.fill: parent
        active: glass.blurred && glass.backdrop !== null
        sourceComponent: Item {
            ShaderEffectSource {
                id: behind
                anchors.fill: parent
                visible: false
                live: true
                sourceItem: glass.backdrop
                sourceRect: {
                    void (glass.x + glass.y + glass.width + glass.height);
                    return glass.backdrop ? glass.mapToItem(glass.backdrop, 0, 0, glass.width, glass.height)
                                          : Qt.rect(0, 0, 0, 0)
                }
            }
            GaussianBlur {
                id: blur
                anchors.fill: parent
                visible: false
                source: behind
                deviation: 25
                radius: 50
                samples: 101
            }
            Rectangle { id: mask; anchors.fill: parent; radius: 24; visible: false }
            OpacityMask { anchors.fill: parent; source: blur; maskSource: mask }
        }
    }

    Rectangle {
        id: fill
        anchors.fill: parent
        radius: 24
        color: glass.blurred ? Theme.signInGlass : Theme.glassSolid
        border.color: Theme.glassBorder
        border.width: 0.5
    }
    Rectangle { id: shape; anchors.fill: parent; radius: 24; visible: false; color: Theme.text }
    LinearGradient {
        objectName: "glassHighlight"
        anchors.fill: parent
        source: shape
        start: Qt.point(0, 0)
        end: Qt.point(width, height)
        gradient: Gradient {
            GradientStop { position: 0; color: Qt.rgba(Theme.signInGlassHighlight.r, Theme.signInGlassHighlight.g, Theme.signInGlassHighlight.b, glass.highlight) }
            GradientStop { position: 1; color: Theme.signInGlassHighlightEnd }
        }
    }

    Item {
        id: holder
        x: glass.padding
        y: glass.padding
        width: glass.width - 2 * glass.padding
        height: childrenRect.height
    }
}
