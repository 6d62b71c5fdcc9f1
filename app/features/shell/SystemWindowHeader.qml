import QtQuick
import QtQuick.Controls.Material
import QtQuick.Window
import Lumivor

// The application's own title bar, left to right: version, drag area, caption buttons.
Rectangle {
    id: bar
    objectName: "systemWindowHeader"
    implicitHeight: 36
    color: Theme.titleBar
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    // A region of the window: the arrows cross its edges, the shoulder buttons stop at it.
    FocusArea.region: true

    // "..." until the platform has told the application's version.
    property string version: "..."
    readonly property var window: bar.Window.window
    readonly property bool maximized: window !== null && window.visibility === Window.Maximized

    Component.onCompleted: {
        const known = Qt.application.version
        if (known)
            version = known
    }

    Text {
        id: versionText
        objectName: "versionText"
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        text: "Lumivor v" + bar.version
        textFormat: Text.PlainText
        font.family: "Courier"
        font.pixelSize: 11
        color: Theme.versionText
    }

    Item {
        objectName: "dragArea"
        anchors.left: versionText.right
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
            objectName: "minimizeButton"
            Accessible.name: "Minimise"
            onClicked: if (bar.window) bar.window.showMinimized()
            Rectangle { anchors.centerIn: parent; width: 10; height: 1; color: Theme.text }
        }
        CaptionButton {
            objectName: "maximizeButton"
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
                anchors.horizontalCenterOffset: bar.maximized ? 1 : 0
                anchors.verticalCenterOffset: bar.maximized ? -1 : 0
                width: bar.maximized ? 8 : 10
                height: width
                color: "transparent"
                border.color: Theme.text
                border.width: 1
            }
            Rectangle {
                visible: bar.maximized
                anchors.centerIn: parent
                anchors.horizontalCenterOffset: -1
                anchors.verticalCenterOffset: 1
                width: 8
                height: 8
                color: Theme.titleBar
                border.color: Theme.text
                border.width: 1
            }
        }
        CaptionButton {
            objectName: "closeButton"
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
        property color hoverColor: Theme.pressed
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
