import QtQuick
import QtQuick.Controls.Material
import Lumivor

// One sidebar entry: icon part at the start, then the title on one line.
Item {
    id: entry
    property string title: ""
    property int glyph: 0xEA5C
    // Drawn in a circle instead of the icon (a season's number).
    property string leading: ""
    property bool selected: false
    property bool dimmed: false
    readonly property bool hovered: mouse.containsMouse
    // The home tab, drawn on a hexagon.
    property bool isHome: false
    readonly property color accent: Theme.primary
    readonly property color dimColor: hovered ? Theme.textHover : Theme.textMuted
    signal clicked()

    implicitWidth: 220
    implicitHeight: 48
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: title

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Keys.onSpacePressed: clicked()
    Keys.onSelectPressed: clicked()

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: entry.selected ? Theme.primarySelected
                              : entry.hovered ? Theme.hoverFaint : "transparent"
        border.color: entry.activeFocus ? entry.accent : "transparent"
        border.width: 1.5
    }

    Item {
        id: iconPart
        objectName: "iconPart"
        width: 36
        height: 36
        anchors.left: parent.left
        anchors.leftMargin: 7
        anchors.verticalCenter: parent.verticalCenter

        PointyRoundedHexagonPainter {
            objectName: "homeHexagon"
            visible: entry.isHome
            anchors.centerIn: parent
            width: 32
            height: 36
            color: entry.selected ? entry.accent : Theme.divider
        }
        Rectangle {
            objectName: "leadingCircle"
            visible: entry.leading !== ""
            anchors.fill: parent
            radius: width / 2
            color: entry.selected ? entry.accent : "transparent"
            border.color: entry.selected ? "transparent" : Theme.faint
            border.width: 1
            Behavior on color { ColorAnimation { duration: 200 } }
            Text {
                anchors.centerIn: parent
                text: entry.leading
                textFormat: Text.PlainText
                color: Theme.text
                font.family: "IranYekan"
                font.pixelSize: 16
                font.weight: Font.Black
            }
        }
        LvIcon {
            visible: entry.leading === ""
            anchors.centerIn: parent
            glyph: entry.glyph
            size: entry.isHome ? 18 : 22
            color: entry.isHome ? (entry.selected ? Theme.text : entry.dimColor)
                                : entry.selected ? entry.accent : entry.dimColor
        }
    }

    Label {
        objectName: "entryTitle"
        anchors.left: iconPart.right
        // Starts beyond the collapsed width, so a collapsed sidebar shows no cut titles.
        anchors.leftMargin: 18
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        horizontalAlignment: Text.AlignLeft
        text: entry.title
        textFormat: Text.PlainText
        elide: Text.ElideRight
        maximumLineCount: 1
        font.family: entry.selected ? "IranYekanBold" : "IranYekan"
        font.bold: entry.selected
        font.pixelSize: 14
        color: entry.selected ? Theme.text : entry.dimmed ? Theme.textMuted : entry.dimColor
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: entry.clicked()
    }
}
