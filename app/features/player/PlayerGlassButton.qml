import QtQuick
import QtQuick.Controls
import Lumivor
import Lumivor.PlayerScreen

// A small dark glass button with a white glyph; Enter, Select and game pad A press it.
FocusableControl {
    id: button
    property string glyph
    // An "iconsax" code point drawn instead of the glyph text (0: none).
    property int icon: 0
    property color glyphColor: Theme.text
    property real glyphSize: 20
    // The button's name, for assistive tools.
    property string tip
    // Shown while the pointer rests on the button; none when empty.
    property string hoverTip
    width: 44
    height: 44
    focusRadius: Theme.radiusMedium
    Accessible.name: tip
    ToolTip.visible: hoverTip !== "" && hovered
    ToolTip.text: hoverTip

    CinematicGlassBox {
        anchors.fill: parent
        radius: Theme.radiusMedium
        padding: 0
        color: Theme.playerBar
        LvIcon {
            anchors.centerIn: parent
            visible: button.icon !== 0
            glyph: button.icon
            size: button.glyphSize + 2
            color: button.glyphColor
        }
        Text {
            anchors.fill: parent
            visible: button.icon === 0
            text: button.glyph
            textFormat: Text.PlainText
            color: button.glyphColor
            font.pixelSize: button.glyphSize
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
