import QtQuick
import Lumivor

// A round icon button of the header: click cursor, hover and focus marks.
Item {
    id: button
    property int glyph: 0
    property color color: Theme.text
    signal clicked()

    implicitWidth: 44
    implicitHeight: 44
    activeFocusOnTab: enabled
    Accessible.role: Accessible.Button

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onSelectPressed: clicked()

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: mouse.containsMouse ? Theme.divider : "transparent"
        border.color: button.activeFocus ? Theme.primary : "transparent"
        border.width: 1.5
    }
    LvIcon {
        anchors.centerIn: parent
        glyph: button.glyph
        size: 22
        color: button.color
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }
}
