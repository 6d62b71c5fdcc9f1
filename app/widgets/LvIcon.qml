import QtQuick
import Lumivor

// One "iconsax" glyph by code point, drawn in one colour. A code point without
// an icon leaves the box empty.
Item {
    id: icon
    property int glyph: 0
    property real size: 24
    property color color: Theme.text

    readonly property bool known: LvIcons.has(glyph)

    implicitWidth: size
    implicitHeight: size
    Accessible.ignored: true

    Image {
        anchors.centerIn: parent
        width: icon.size
        height: icon.size
        visible: icon.known
        source: icon.known ? LvIcons.tinted(icon.glyph, icon.color) : ""
        // Qt scales the requested size by the screen's pixel ratio.
        sourceSize: Qt.size(Math.ceil(icon.size), Math.ceil(icon.size))
        fillMode: Image.PreserveAspectFit
        smooth: true
        cache: true
    }
}
