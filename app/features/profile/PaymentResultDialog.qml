import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// One finished purchase: success or failure, the amount, the tracking code and
// the bank's reference. A click outside closes it.
Popup {
    id: dialog
    objectName: "paymentResultDialog"
    property var purchase
    // The payment-history button's action, after the dialog closed.
    property var historyAction: null

    readonly property bool success: purchase ? purchase.completed : false
    readonly property color accent: success ? Theme.purchaseCompleted : Theme.error

    anchors.centerIn: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    Overlay.modal: Rectangle { color: Theme.barrier }
    background: Item {}
    onOpened: Qt.callLater(function() { FocusNavigator.focusFirstIn(mainButton) })

    contentItem: CinematicGlassBox {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        implicitWidth: 420
        radius: Theme.radiusCard
        padding: 24
        color: Theme.panel

        ColumnLayout {
            width: 420 - 48
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                width: 72
                height: 72
                radius: 36
                color: Qt.rgba(dialog.accent.r, dialog.accent.g, dialog.accent.b, 0.15)
                LvIcon {
                    anchors.centerIn: parent
                    glyph: dialog.success ? 0xEC32 : 0xE9C8
                    size: 36
                    color: dialog.accent
                }
            }
            Label {
                objectName: "resultTitle"
                Layout.alignment: Qt.AlignHCenter
                text: dialog.success ? "خرید موفق"
                                     : (dialog.purchase && dialog.purchase.statusLabel !== "" ? dialog.purchase.statusLabel : "پرداخت ناموفق بود")
                textFormat: Text.PlainText
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontTitle
                color: Theme.text
            }
            Label {
                objectName: "resultMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: {
                    if (!dialog.purchase)
                        return ""
                    if (dialog.success)
                        return dialog.purchase.planTitle !== "" ? "اشتراک «" + dialog.purchase.planTitle + "» برای شما فعال شد."
                                                                : "اشتراک شما فعال شد."
                    return dialog.purchase.failureMessage !== "" ? dialog.purchase.failureMessage : "پرداخت انجام نشد."
                }
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.textDimmed
            }
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: rows.implicitHeight + 12
                radius: Theme.radiusMedium
                color: Theme.hoverFaint
                ColumnLayout {
                    id: rows
                    anchors.fill: parent
                    anchors.margins: 6
                    spacing: 2
                    PaymentResultRow {
                        objectName: "amountRow"
                        Layout.fillWidth: true
                        label: "مبلغ"
                        value: dialog.purchase ? LvFormat.formatToman(dialog.purchase.amountToman) + " تومان" : ""
                    }
                    PaymentResultRow {
                        objectName: "orderCodeRow"
                        Layout.fillWidth: true
                        label: "کد پیگیری"
                        value: dialog.purchase ? dialog.purchase.orderCode : ""
                        copyable: true
                    }
                    PaymentResultRow {
                        objectName: "bankReferenceRow"
                        Layout.fillWidth: true
                        visible: dialog.purchase && dialog.purchase.bankReference !== ""
                        label: "کد رهگیری بانک"
                        value: dialog.purchase ? dialog.purchase.bankReference : ""
                        copyable: true
                    }
                }
            }
            ProfileButton {
                id: mainButton
                objectName: "resultMainButton"
                Layout.fillWidth: true
                text: dialog.success ? "شروع تماشا" : "بستن"
                fill: dialog.success ? Theme.primary : Theme.faint
                onClicked: dialog.close()
            }
            ProfileButton {
                objectName: "resultHistoryButton"
                Layout.alignment: Qt.AlignHCenter
                visible: !dialog.success
                textOnly: true
                text: "سوابق پرداخت"
                onClicked: {
                    const action = dialog.historyAction
                    dialog.close()
                    if (action)
                        action()
                }
            }
        }
    }
}
