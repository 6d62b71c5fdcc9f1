import QtQuick
import QtQuick.Controls
import Lumivor

// A small round icon button of the account area, with an optional tooltip.
FocusableControl {
    id: button
    property int glyph: 0
    property real size: 18
    property color color: Theme.textDimmed
    property string tip

    implicitWidth: size + 14
    implicitHeight: size + 14
    focusRadius: width / 2
    Accessible.name: tip
    ToolTip.visible: tip !== "" && (hovered || activeFocus)
    ToolTip.text: tip

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: button.hovered ? Theme.hover : "transparent"
    }
    LvIcon {
        anchors.centerIn: parent
        glyph: button.glyph
        size: button.size
        color: button.color
    }
}
