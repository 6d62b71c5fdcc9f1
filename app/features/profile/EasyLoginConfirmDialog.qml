import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// Asks whether the device that showed the code may sign in. Only its buttons
// close it; both wait while the approval runs.
Popup {
    id: dialog
    objectName: "easyLoginConfirm"
    property EasyLoginState loginState

    anchors.centerIn: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    Overlay.modal: Rectangle { color: Theme.barrierDeep }
    background: Item {}
    onOpened: Qt.callLater(function() { FocusNavigator.focusFirstIn(approveButton) })

    contentItem: CinematicGlassBox {
        objectName: "easyLoginConfirmPanel"
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        implicitWidth: 450
        radius: Theme.radiusCard
        padding: 24
        color: Theme.panel

        ColumnLayout {
            width: 450 - 48
            spacing: 16

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 64
                height: 64
                radius: 32
                color: Theme.primaryWash
                LvIcon { anchors.centerIn: parent; glyph: 0xEB33; size: 30; color: Theme.info }
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "تایید ورود دستگاه جدید"
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontTitle
                color: Theme.text
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "آیا مایل هستید دستگاه زیر وارد حساب کاربری شما شود؟"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.textDimmed
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: rows.implicitHeight + 24
                radius: Theme.radiusMedium
                color: Theme.summaryBox
                GridLayout {
                    id: rows
                    anchors.fill: parent
                    anchors.margins: 12
                    columns: 2
                    rowSpacing: 8
                    Label { text: "نام دستگاه:"; font.family: Theme.fontFamily; color: Theme.textDimmed }
                    Label {
                        objectName: "confirmDeviceName"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: dialog.loginState && dialog.loginState.deviceName !== "" ? dialog.loginState.deviceName : "نامشخص"
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamilyBold
                        color: Theme.text
                    }
                    Label { text: "پلتفرم:"; font.family: Theme.fontFamily; color: Theme.textDimmed }
                    Label {
                        objectName: "confirmPlatform"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignRight
                        text: dialog.loginState && dialog.loginState.platform !== "" ? dialog.loginState.platform.toUpperCase() : "نامشخص"
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamilyBold
                        color: Theme.text
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ProfileButton {
                    objectName: "confirmCancel"
                    Layout.fillWidth: true
                    fill: Theme.pill
                    text: "لغو"
                    enabled: !(dialog.loginState && dialog.loginState.dialogBusy)
                    onClicked: dialog.loginState.cancelDialog()
                }
                ProfileButton {
                    id: approveButton
                    objectName: "confirmApprove"
                    Layout.fillWidth: true
                    text: "تایید و ورود"
                    busy: dialog.loginState && dialog.loginState.dialogBusy
                    enabled: !(dialog.loginState && dialog.loginState.dialogBusy)
                    onClicked: dialog.loginState.approve()
                }
            }
        }
    }
}
