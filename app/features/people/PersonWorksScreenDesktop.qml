import QtQuick
import Lumivor
import Lumivor.Browse

// All of a person's films or series as a grid, pushed above the person page;
// the close button pops it.
FocusScope {
    id: screen
    objectName: "personWorksScreen"
    property string title
    property var items: []
    readonly property Item initialFocus: grid.count > 0 ? grid.itemAtIndex(0) : close

    Rectangle { anchors.fill: parent; color: Theme.pageBackground }

    Row {
        id: header
        x: 24
        y: 24
        spacing: 16
        FocusableControl {
            id: close
            objectName: "personWorksClose"
            width: 40
            height: 40
            focusRadius: 10
            onClicked: ShellNavigator.pop()
            Rectangle { anchors.fill: parent; radius: 10; color: close.hovered ? Theme.hover : Theme.hoverFaint }
            LvIcon { anchors.centerIn: parent; glyph: 0xE92D; size: 20; color: Theme.text }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: screen.title
            color: Theme.text
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontDisplay
        }
    }

    GridView {
        id: grid
        objectName: "personWorksGrid"
        anchors.top: header.bottom
        anchors.topMargin: 24
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        focus: true
        clip: true
        keyNavigationEnabled: true
        cellWidth: 160
        cellHeight: 260 + 24
        model: screen.items
        delegate: MovieCardDesktop {
            required property var modelData
            item: modelData
            width: 140
            posterHeight: 210
        }
    }
}
