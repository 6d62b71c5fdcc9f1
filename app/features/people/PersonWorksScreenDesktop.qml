import QtQuick
import Lumivor
import Lumivor.Browse

// All of a person's films or series as a grid, pushed above the person page;
// the close button pops it.
FocusScope {
    id: screen
    objectName: "personWorksScreen"
    property string title
    // The PostItems of every work, as "see all" hands them over.
    property var items: []
    readonly property Item initialFocus: grid.count > 0 && grid.currentItem ? grid.currentItem.card : close

    Rectangle { anchors.fill: parent; color: Theme.pageBackground }

    Row {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 24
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
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontDisplay
        }
    }

    // Cells at most 160 wide (16 apart) fill the width, 260 high per 160 wide,
    // rows 24 apart. Each cell carries the gap on its end side, so the grid
    // reaches 16 beyond the page's margin there.
    GridView {
        id: grid
        objectName: "personWorksGrid"
        readonly property real usable: width - 16
        readonly property int columns: Math.max(1, Math.ceil(usable / (160 + 16)))
        readonly property real tileWidth: (usable - 16 * (columns - 1)) / columns
        anchors.top: header.bottom
        anchors.topMargin: 24
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24 - 16
        focus: true
        clip: true
        keyNavigationEnabled: true
        cellWidth: tileWidth + 16
        cellHeight: tileWidth * 260 / 160 + 24
        model: PersonWorksModel { works: screen.items }
        delegate: FocusScope {
            id: cell
            required property var item
            required property int index
            readonly property alias card: card
            width: grid.cellWidth
            height: grid.cellHeight
            Item {
                anchors.left: parent.left
                width: grid.tileWidth
                height: parent.height - 24
                MovieCardDesktop {
                    id: card
                    anchors.horizontalCenter: parent.horizontalCenter
                    item: cell.item
                    width: 140
                    posterHeight: 210
                    focus: true
                    onActiveFocusChanged: if (activeFocus) grid.currentIndex = cell.index
                }
            }
        }
    }
}
