import QtQuick
import QtQuick.Window
import Lumivor

// The one network image view: an http(s) address, decoded at the size it is
// shown times the pixel ratio, stored in the shared disk cache, fading in once
// loaded. While it loads the placeholder shows; when it fails, or the address
// is empty or not http(s), the fallback shows and nothing is requested.
// With rounded corners the picture is drawn through one shader that cuts them
// and zooms inside the box, so a card needs no offscreen layer to round it;
// only the placeholder or fallback goes through one while it shows.
Item {
    id: root

    property string source
    property int fillMode: Image.PreserveAspectCrop
    property int horizontalAlignment: Image.AlignHCenter
    property int verticalAlignment: Image.AlignVCenter
    // The decode size in logical pixels; 0 leaves that side to the aspect ratio.
    property real decodeWidth: width
    property real decodeHeight: height
    // Device pixels for a side whose decode size comes out below 1.
    property size fallbackDecodeSize: Qt.size(0, 0)
    property int fadeDuration: 200
    property Component placeholder: plainBox
    property Component fallback: iconBox
    // Rounded corners (cropping or stretching fill modes only), and for a
    // rounded picture a zoom about the centre that stays inside the box.
    property real radius: 0
    property real topLeftRadius: radius
    property real topRightRadius: radius
    property real bottomRightRadius: radius
    property real bottomLeftRadius: radius
    property real zoom: 1
    readonly property vector4d cornerRadii: {
        const most = Math.min(width, height) / 2
        return Qt.vector4d(Math.min(topLeftRadius, most), Math.min(topRightRadius, most),
                           Math.min(bottomRightRadius, most), Math.min(bottomLeftRadius, most))
    }
    readonly property bool rounded: cornerRadii.x > 0 || cornerRadii.y > 0 || cornerRadii.z > 0 || cornerRadii.w > 0

    readonly property bool loadable: NetworkImage.isLoadable(source)
    // Asked for once the box is laid out: a view being made passes through
    // 0x0 and half-set sizes, and each decode size would be a request of its own.
    readonly property bool laidOut: width > 0 && height > 0
    // Image.Null, Loading, Ready or Error; a refused address is an error.
    readonly property int status: loadable ? image.status : Image.Error
    readonly property bool failed: status === Image.Error

    clip: fillMode === Image.PreserveAspectCrop

    Loader {
        id: standIn
        anchors.fill: parent
        active: root.status !== Image.Ready || image.opacity < 1
        sourceComponent: root.failed ? root.fallback : root.placeholder
        // No stand-in (a view that draws its own behind): nothing to round.
        layer.enabled: root.rounded && item !== null
        layer.effect: ShaderEffect {
            readonly property size boxSize: Qt.size(width, height)
            readonly property vector4d radii: root.cornerRadii
            readonly property real zoom: 1
            readonly property vector4d crop: Qt.vector4d(0, 0, 1, 1)
            fragmentShader: "shaders/rounded_image.frag.qsb"
        }
    }

    Image {
        id: image
        // The screen's ratio; Qt multiplies a source size by it when decoding,
        // so the decode size in pixels is handed over divided by it.
        readonly property real ratio: Screen.devicePixelRatio > 0 ? Screen.devicePixelRatio : 1
        readonly property size pixels: NetworkImage.decodeSize(root.decodeWidth, root.decodeHeight, ratio, root.fallbackDecodeSize)

        anchors.fill: parent
        asynchronous: true
        fillMode: root.fillMode
        horizontalAlignment: root.horizontalAlignment
        verticalAlignment: root.verticalAlignment
        sourceSize: Qt.size(pixels.width / ratio, pixels.height / ratio)
        source: root.loadable && root.laidOut ? root.source : ""
        visible: !root.rounded
        opacity: status === Image.Ready ? 1 : 0
        Behavior on opacity {
            enabled: root.fadeDuration > 0
            NumberAnimation { duration: root.fadeDuration }
        }
    }

    ShaderEffect {
        anchors.fill: parent
        visible: root.rounded && image.status === Image.Ready
        opacity: image.opacity
        readonly property Item source: image
        readonly property size boxSize: Qt.size(width, height)
        readonly property vector4d radii: root.cornerRadii
        readonly property real zoom: Math.max(1, root.zoom)
        // The part of the texture that the fill mode shows, placed by the alignment.
        readonly property real shownX: image.paintedWidth > width ? width / image.paintedWidth : 1
        readonly property real shownY: image.paintedHeight > height ? height / image.paintedHeight : 1
        readonly property real alignX: root.horizontalAlignment === Image.AlignLeft ? 0 : root.horizontalAlignment === Image.AlignRight ? 1 : 0.5
        readonly property real alignY: root.verticalAlignment === Image.AlignTop ? 0 : root.verticalAlignment === Image.AlignBottom ? 1 : 0.5
        readonly property vector4d crop: Qt.vector4d((1 - shownX) * alignX, (1 - shownY) * alignY, shownX, shownY)
        fragmentShader: "shaders/rounded_image.frag.qsb"
    }

    Component {
        id: plainBox
        Rectangle { color: Theme.placeholder }
    }

    Component {
        id: iconBox
        Rectangle {
            color: Theme.placeholder
            LvIcon {
                anchors.centerIn: parent
                glyph: 0xEABB
                size: Math.max(16, Math.min(40, Math.min(parent.width, parent.height) / 3))
                color: Theme.iconFaint
            }
        }
    }
}
