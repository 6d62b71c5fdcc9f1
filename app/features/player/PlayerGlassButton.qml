import QtQuick
import Lumivor
import Lumivor.PlayerScreen

// A small dark glass button with a white glyph; Enter, Select and game pad A press it.
FocusableControl {
    id: button
    property string glyph
    property color glyphColor: Theme.text
    property real glyphSize: 20
    property string tip
    width: 44
    height: 44
    focusRadius: Theme.radiusMedium
    Accessible.name: tip

    CinematicGlassBox {
        anchors.fill: parent
        radius: Theme.radiusMedium
        padding: 0
        color: PlayerPalette.barTint
        Text {
            anchors.fill: parent
            text: button.glyph
            color: button.glyphColor
            font.pixelSize: button.glyphSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
