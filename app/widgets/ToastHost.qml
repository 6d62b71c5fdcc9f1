import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor

// Draws the toasts of ToastUtils above the page; fill the window with it and
// keep it above the navigator. It registers itself when created.
Item {
    id: host
    z: 1000

    // 24 px from the bottom and right; 380 px wide when the window has room,
    // else 24 px from both sides.
    readonly property real toastLeft: Math.max(24, width - 380 - 24)
    readonly property bool showing: ToastUtils.visible && ToastUtils.host === host

    Component.onCompleted: ToastUtils.registerHost(host)
    Component.onDestruction: ToastUtils.unregisterHost(host)

    Rectangle {
        id: toast
        objectName: "toast"
        visible: host.showing
        // x and y rather than anchors: the corner stays at the physical right in a mirrored layout.
        x: host.toastLeft
        y: host.height - 24 - height
        width: host.width - host.toastLeft - 24
        height: Math.max(48, row.implicitHeight + 24)
        radius: 8
        color: ToastUtils.isError ? Theme.danger : Theme.success

        // A soft edge under the toast, so it floats above the page.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.topMargin: 3
            anchors.bottomMargin: -3
            radius: parent.radius
            color: Theme.shadow
        }

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 12

            LvIcon {
                objectName: "toastIcon"
                glyph: ToastUtils.iconGlyph
                size: 22
                color: Theme.text
            }
            Text {
                objectName: "toastMessage"
                Layout.fillWidth: true
                text: ToastUtils.message
                textFormat: Text.PlainText
                color: Theme.text
                wrapMode: Text.Wrap
                font.family: "IranYekan"
                font.pixelSize: 14
            }
            Button {
                objectName: "toastAction"
                visible: ToastUtils.hasAction
                flat: true
                text: ToastUtils.actionLabel
                font.family: "IranYekanBold"
                Material.foreground: Theme.text
                onClicked: ToastUtils.triggerAction()
            }
        }

        NumberAnimation on opacity {
            id: entry
            from: 0
            to: 1
            duration: 150
            running: false
        }
        property int shownSerial: 0
        Connections {
            target: ToastUtils
            function onChanged() {
                if (host.showing && ToastUtils.serial !== toast.shownSerial) {
                    toast.shownSerial = ToastUtils.serial
                    entry.restart()
                }
            }
        }
    }
}
