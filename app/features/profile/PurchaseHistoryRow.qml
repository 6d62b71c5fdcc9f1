import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// One purchase of the history: date, plan, amount, tracking code and state.
Item {
    id: row
    required property var purchase
    required property int index
    property var shares: [2, 3, 2, 3, 2]
    signal copyRequested()

    readonly property real inner: width - 24
    function cell(i) { return inner * shares[i] / 12 }
    readonly property color stateColor: ProfilePalette.statusColor(purchase.status)

    // From the two cells that may take two lines (the others fill the row).
    implicitHeight: Math.max(64, description.implicitHeight + 24, amount.implicitHeight + 24)

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.divider
    }

    Row {
        id: cells
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 12

        Label {
            width: row.cell(0)
            height: parent.height
            verticalAlignment: Text.AlignVCenter
            text: row.purchase.createdJalali !== "" ? row.purchase.createdJalali : "---"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.text
        }
        Column {
            id: description
            width: row.cell(1)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                width: parent.width - 8
                elide: Text.ElideRight
                text: row.purchase.planTitle !== "" ? row.purchase.planTitle : "نامشخص"
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontBody
                color: Theme.text
            }
            Label {
                width: parent.width - 8
                visible: row.purchase.status === 2 && row.purchase.failureMessage !== ""
                wrapMode: Text.Wrap
                text: row.purchase.failureMessage
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontCaption
                color: Theme.textFaint
            }
        }
        Column {
            id: amount
            width: row.cell(2)
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Label {
                text: LvFormat.formatToman(row.purchase.amountToman)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.text
            }
            Label {
                visible: row.purchase.discountToman > 0
                text: "تخفیف: " + LvFormat.formatToman(row.purchase.discountToman)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontCaption
                color: ProfilePalette.verified
            }
        }
        Item {
            width: row.cell(3)
            height: parent.height
            RowLayout {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 8
                spacing: 6
                Label {
                    objectName: "orderCode"
                    Layout.maximumWidth: parent.width - (copyButton.visible ? copyButton.width + 6 : 0)
                    // Codes read left to right.
                    LayoutMirroring.enabled: false
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    text: row.purchase.orderCode !== "" ? row.purchase.orderCode : "---"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.text
                }
                AccountIconButton {
                    id: copyButton
                    objectName: "copyCodeButton"
                    visible: row.purchase.orderCode !== ""
                    glyph: 0xED55
                    size: 16
                    tip: "کپی کد پیگیری"
                    onClicked: row.copyRequested()
                }
                Item { Layout.fillWidth: true }
            }
        }
        Item {
            width: row.cell(4)
            height: parent.height
            Rectangle {
                objectName: "statusPill"
                anchors.verticalCenter: parent.verticalCenter
                width: pillText.implicitWidth + 20
                height: 26
                radius: 13
                color: Qt.rgba(row.stateColor.r, row.stateColor.g, row.stateColor.b, 0.1)
                Label {
                    id: pillText
                    anchors.centerIn: parent
                    text: row.purchase.statusLabel
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: Theme.fontCaption
                    color: row.stateColor
                }
            }
        }
    }
}
