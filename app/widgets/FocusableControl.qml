import QtQuick
import Lumivor

// A control that the keyboard, a remote and a game pad reach like the mouse:
// focusable, activated by Enter, Select, Space and game pad A (which arrives as
// Select), clickable with the click cursor, with a focus ring.
Item {
    id: control
    signal clicked()
    readonly property bool hovered: mouse.containsMouse
    property real focusRadius: 12

    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onSelectPressed: clicked()

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: control.clicked()
    }
    Rectangle {
        objectName: "focusRing"
        z: 1
        anchors.fill: parent
        radius: control.focusRadius
        color: "transparent"
        visible: control.activeFocus
        border.color: Theme.focusRing
        border.width: 1.5
    }
}
