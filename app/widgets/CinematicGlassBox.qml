import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivor

// The translucent panel behind headers, sidebars, dialogs and cards. With blur
// on and low-performance mode off, what lies behind it (the `backdrop` item) is
// blurred under its rounded area; otherwise it is a solid, almost opaque panel.
// A panel with a gradient of its own shows it in both forms.
Item {
    id: box

    property real radius: 16
    // Inner spacing between the panel's edge and its child.
    property real padding: 16
    // Outer spacing around the panel.
    property real margin: 0
    // The usual panel colour: 0xFF161618 at 40 %.
    property color color: Theme.glass
    property color borderColor: Theme.divider
    property real borderWidth: 1
    // An opaque fill of the panel's own in place of the glass: nothing behind
    // it is blurred, and the low-performance mode keeps it.
    property Gradient gradient: null
    // What the panel blurs: an item that is drawn behind it and does not hold
    // it. By default the backdrop layer of the screen on show; without one the
    // blurred form shows only its colour.
    property Item backdrop: GlassBackdrop.item

    default property alias content: holder.data

    readonly property bool blurred: AppSettingsService.enableBlur && !AppSettingsService.lowPerformanceMode
    // Gaussian sigma of the blur, the same for every panel.
    readonly property real blurSigma: 15

    implicitWidth: (holder.children.length > 0 ? holder.children[0].implicitWidth : 0) + 2 * (padding + margin)
    implicitHeight: (holder.children.length > 0 ? holder.children[0].implicitHeight : 0) + 2 * (padding + margin)

    Item {
        id: panel
        objectName: "glassPanel"
        anchors.fill: parent
        anchors.margins: box.margin

        Loader {
            id: blurLayer
            objectName: "glassBlur"
            anchors.fill: parent
            active: box.blurred && box.backdrop !== null && box.gradient === null
            sourceComponent: Item {
                // Read and blurred at half the panel's size, then drawn back
                // at full size: a blur this wide leaves no detail that the
                // half size loses, and it costs an eighth of the full one.
                ShaderEffectSource {
                    id: behind
                    anchors.fill: parent
                    visible: false
                    live: true
                    textureSize: Qt.size(Math.max(1, Math.ceil(panel.width / 2)), Math.max(1, Math.ceil(panel.height / 2)))
                    sourceItem: box.backdrop
                    // The part of the backdrop under the panel; re-read when either moves.
                    sourceRect: {
                        void (box.x + box.y + box.width + box.height + panel.width + panel.height);
                        void (box.backdrop ? box.backdrop.x + box.backdrop.y + box.backdrop.width + box.backdrop.height : 0);
                        return box.backdrop ? panel.mapToItem(box.backdrop, 0, 0, panel.width, panel.height)
                                            : Qt.rect(0, 0, 0, 0);
                    }
                }
                GaussianBlur {
                    id: blur
                    width: behind.textureSize.width
                    height: behind.textureSize.height
                    visible: false
                    source: behind
                    deviation: box.blurSigma / 2
                    radius: 16
                    samples: 33
                }
                Rectangle {
                    id: mask
                    anchors.fill: parent
                    radius: box.radius
                    visible: false
                }
                // Drawn from a texture kept between frames: the blur runs again
                // only when the backdrop under the panel or the panel's place
                // changes (the live sources above notice either), not on every
                // frame that something else on screen moves.
                OpacityMask {
                    anchors.fill: parent
                    source: blur
                    maskSource: mask
                    cached: true
                }
            }
        }

        Rectangle {
            objectName: "glassFill"
            anchors.fill: parent
            radius: box.radius
            // Solid form: 0xFF1E1E1E at 95 %, so nothing behind shows through.
            color: box.blurred ? box.color : Theme.glassSolid
            gradient: box.gradient
            border.color: box.borderColor
            border.width: box.borderWidth
        }

        Item {
            id: holder
            anchors.fill: parent
            anchors.margins: box.padding
        }
    }
}
