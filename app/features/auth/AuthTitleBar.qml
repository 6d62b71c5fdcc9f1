import QtQuick
import QtQuick.Window
import Lumivor
import Lumivor.Account

// The sign-in screen's own title bar, left to right and transparent: a drag
// area over the free width, then minimise, maximise or restore, and close.
Item {
    id: bar
    objectName: "authTitleBar"
    implicitHeight: 36
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    // A region of the window: the arrows cross down into the form (the idle
    // screen opens the form on any arrow).
    FocusArea.region: true

    readonly property var window: bar.Window.window
    readonly property bool maximized: window !== null && window.visibility === Window.Maximized

    Item {
        objectName: "authDragArea"
        anchors.left: parent.left
        anchors.right: captions.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        DragHandler {
            target: null
            onActiveChanged: if (active && bar.window) bar.window.startSystemMove()
        }
    }

    Row {
        id: captions
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        CaptionButton {
            objectName: "authMinimizeButton"
            Accessible.name: "Minimise"
            onClicked: if (bar.window) bar.window.showMinimized()
            Rectangle { anchors.centerIn: parent; width: 10; height: 1; color: Theme.text }
        }
        CaptionButton {
            objectName: "authMaximizeButton"
            Accessible.name: "Maximise"
            onClicked: {
                if (!bar.window)
                    return
                if (bar.maximized)
                    bar.window.showNormal()
                else
                    bar.window.showMaximized()
            }
            Rectangle {
                anchors.centerIn: parent
                width: bar.maximized ? 8 : 10
                height: width
                color: "transparent"
                border.color: Theme.text
                border.width: 1
            }
        }
        CaptionButton {
            objectName: "authCloseButton"
            Accessible.name: "Close"
            hoverColor: Theme.closeHover
            onClicked: if (bar.window) bar.window.close()
            Rectangle { anchors.centerIn: parent; width: 13; height: 1; rotation: 45; color: Theme.text }
            Rectangle { anchors.centerIn: parent; width: 13; height: 1; rotation: -45; color: Theme.text }
        }
    }

    // Keys reach them as the mouse does.
    component CaptionButton: FocusableControl {
        id: caption
        property color hoverColor: Theme.captionHover
        width: 46
        height: bar.height
        focusRadius: 0
        Rectangle {
            z: -1
            anchors.fill: parent
            color: caption.hovered ? caption.hoverColor : "transparent"
        }
    }
}
