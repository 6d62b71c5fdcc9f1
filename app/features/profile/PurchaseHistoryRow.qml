import QtQuick
import QtQuick.Controls
import Lumivor
import Lumivor.Account

// One purchase of the history: date, plan, amount, tracking code and state, in
// the columns of the headings.
Item {
    id: row
    required property var purchase
    required property int index
    signal copyRequested()

    readonly property color stateColor: ProfilePalette.statusColor(purchase.status)

    // From the cells that may take two lines.
    implicitHeight: Math.max(64, description.implicitHeight + 24, amount.implicitHeight + 24)

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }

    Row {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12

        PurchaseHistoryCell {
            column: 0
            Label {
                objectName: "purchaseDate"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                text: row.purchase.createdJalali !== "" ? row.purchase.createdJalali : "---"
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.text
            }
        }
        PurchaseHistoryCell {
            id: description
            column: 1
            Label {
                objectName: "purchasePlan"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                text: row.purchase.planTitle !== "" ? row.purchase.planTitle : "نامشخص"
                textFormat: Text.PlainText
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontBody
                color: Theme.text
            }
            Label {
                width: parent.width
                visible: row.purchase.status === PurchaseState.Failed && row.purchase.failureMessage !== ""
                horizontalAlignment: Text.AlignLeft
                wrapMode: Text.Wrap
                text: row.purchase.failureMessage
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontCaption
                color: Theme.textFaint
            }
        }
        PurchaseHistoryCell {
            id: amount
            column: 2
            Label {
                objectName: "purchaseAmount"
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: LvFormat.formatToman(row.purchase.amountToman)
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.text
            }
            Label {
                width: parent.width
                visible: row.purchase.discountToman > 0
                horizontalAlignment: Text.AlignLeft
                text: "تخفیف: " + LvFormat.formatToman(row.purchase.discountToman)
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontCaption
                color: Theme.success
            }
        }
        PurchaseHistoryCell {
            id: code
            column: 3
            Row {
                anchors.left: parent.left
                spacing: 6
                Label {
                    objectName: "orderCode"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, code.lineWidth - (copyButton.visible ? copyButton.width + 6 : 0))
                    // Codes read left to right.
                    LayoutMirroring.enabled: false
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    text: row.purchase.orderCode !== "" ? row.purchase.orderCode : "---"
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.text
                }
                AccountIconButton {
                    id: copyButton
                    objectName: "copyCodeButton"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: row.purchase.orderCode !== ""
                    glyph: 0xED55
                    size: 16
                    tip: "کپی کد پیگیری"
                    onClicked: row.copyRequested()
                }
            }
        }
        PurchaseHistoryCell {
            column: 4
            Rectangle {
                objectName: "statusPill"
                anchors.left: parent.left
                width: Math.min(pillText.implicitWidth + 20, parent.width)
                height: 26
                radius: 13
                color: Qt.rgba(row.stateColor.r, row.stateColor.g, row.stateColor.b, 0.1)
                Label {
                    id: pillText
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, parent.width - 12)
                    elide: Text.ElideRight
                    text: row.purchase.statusLabel
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: Theme.fontCaption
                    color: row.stateColor
                }
            }
        }
    }
}
