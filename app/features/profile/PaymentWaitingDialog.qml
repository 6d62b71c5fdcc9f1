import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// Stands over the application while a purchase is pending; it closes itself
// once the payment controller holds no pending purchase (finished, not found,
// dismissed or reset). A click outside does nothing.
Popup {
    id: dialog
    objectName: "paymentWaitingDialog"
    property bool closedOnce: false

    anchors.centerIn: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.NoAutoClose
    Overlay.modal: Rectangle { color: Theme.barrier }
    background: Item {}
    onOpened: {
        // The check action, even while the first check runs: a reflex Enter
        // must not dismiss the purchase the user came to pay.
        Qt.callLater(function() { FocusNavigator.focusFirstIn(checkButton) })
        follow()
    }

    function follow() {
        if (!PaymentController.hasPending && !closedOnce) {
            closedOnce = true
            close()
        }
    }
    Connections {
        target: PaymentController
        function onChanged() { dialog.follow() }
    }

    contentItem: CinematicGlassBox {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        implicitWidth: 420
        radius: Theme.radiusCard
        padding: 24
        color: Theme.panel

        ColumnLayout {
            width: 420 - 48
            spacing: 16

            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 40
                implicitHeight: 40
                running: dialog.visible
                Material.accent: Theme.primary
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: "در انتظار پرداخت..."
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontTitle
                color: Theme.text
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "پرداخت را در مرورگر کامل کنید؛ پس از آن نتیجه همینجا خودکار نمایش داده می‌شود."
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.textDimmed
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                ProfileButton {
                    id: checkButton
                    objectName: "checkAgainButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    glyph: 0xEBA5
                    text: PaymentController.isChecking ? "در حال بررسی..." : "بررسی دوباره"
                    held: PaymentController.isChecking
                    onClicked: if (!held) PaymentController.checkAgain()
                }
                ProfileButton {
                    id: closeButton
                    objectName: "waitingCloseButton"
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    textOnly: true
                    text: "بستن"
                    // Dismissing clears the pending purchase, which closes the dialog.
                    onClicked: PaymentController.dismiss()
                }
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "اگر پنجره را ببندید، نتیجه دفعه بعد که اپ را باز کنید نشان داده می‌شود."
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontCaption
                color: Theme.textFaint
            }
        }
    }
}
