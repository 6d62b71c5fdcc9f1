import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// The dashboard's five most recent purchases.
CinematicGlassBox {
    id: box
    objectName: "recentPurchasesBox"
    property RecentPurchasesModel model

    radius: Theme.radiusCard
    padding: 20

    ColumnLayout {
        width: box.width - 40
        spacing: 10

        Label {
            text: "تراکنش‌های اخیر"
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontBodyLarge
            color: Theme.text
        }
        Label {
            objectName: "noPurchases"
            visible: !!box.model && box.model.loaded && box.model.count === 0 && !box.model.hasError
            text: "تراکنشی ثبت نشده است."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.textFaint
        }
        // A failed load with nothing listed: its text and a retry.
        RowLayout {
            Layout.fillWidth: true
            visible: !!box.model && box.model.hasError && box.model.count === 0
            spacing: 10
            Label {
                objectName: "recentError"
                Layout.fillWidth: true
                text: box.model ? LvFormat.errorMessage(box.model.errorText) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.textDimmed
            }
            ProfileButton {
                objectName: "recentRetry"
                textOnly: true
                text: "تلاش دوباره"
                onClicked: box.model.retry()
            }
        }
        Repeater {
            model: box.model
            RowLayout {
                required property int index
                required property string title
                required property string amountText
                required property int status
                objectName: "recentPurchase" + index
                Layout.fillWidth: true
                spacing: 10
                LvIcon { glyph: 0xEB93; size: 20; color: ProfilePalette.statusColor(status) }
                Label {
                    Layout.fillWidth: true
                    text: title
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.text
                }
                Label {
                    text: amountText
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.textDimmed
                }
            }
        }
    }
}
