import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor

// The shell header: back, the top page's title, notifications and search.
CinematicGlassBox {
    id: dock
    objectName: "appHeaderDock"
    property bool showBack: false
    property var title
    property int unreadCount: 0
    signal searchClicked()
    signal backClicked()
    signal notificationsClicked()

    radius: 16
    padding: 0
    // A region of the window: the arrows cross its edges, the shoulder buttons stop at it.
    FocusArea.region: true

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        spacing: 8

        ShellIconButton {
            objectName: "headerBack"
            glyph: 0xE936
            // Keeps its place while hidden: it fades, and takes no clicks then.
            opacity: dock.showBack ? 1 : 0
            enabled: dock.showBack
            Behavior on opacity { NumberAnimation { duration: 300 } }
            onClicked: dock.backClicked()
        }

        // A new title cross-fades with the old one.
        Item {
            id: titleArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            property string shown: dock.title === undefined || dock.title === null ? "" : dock.title

            Label {
                textFormat: Text.PlainText
                id: previous
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: "IranYekanBold"
                font.bold: true
                font.pixelSize: 18
                color: Theme.text
                opacity: 0
            }
            Label {
                id: current
                objectName: "headerTitle"
                anchors.fill: parent
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                font: previous.font
                color: Theme.text
                text: titleArea.shown
                textFormat: Text.PlainText
            }
            ParallelAnimation {
                id: crossFade
                NumberAnimation { target: current; property: "opacity"; from: 0; to: 1; duration: 200 }
                NumberAnimation { target: previous; property: "opacity"; from: 1; to: 0; duration: 200 }
            }
            onShownChanged: {
                previous.text = current.text
                current.text = shown
                crossFade.restart()
            }
        }

        ShellIconButton {
            objectName: "headerNotifications"
            glyph: 0xEB55
            onClicked: dock.notificationsClicked()

            Rectangle {
                objectName: "unreadDot"
                visible: dock.unreadCount >= 1
                width: 9
                height: 9
                radius: 4.5
                color: Theme.error
                border.color: Theme.glassBase
                border.width: 1.5
                x: parent.width - width - 9
                y: 9
            }
        }

        ShellIconButton {
            objectName: "headerSearch"
            glyph: 0xEBCB
            onClicked: dock.searchClicked()
        }
    }
}
