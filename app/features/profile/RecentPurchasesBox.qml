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
            visible: !box.model || box.model.count === 0
            text: "تراکنشی ثبت نشده است."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.textFaint
        }
        Repeater {
            model: box.model
            RowLayout {
                required property string title
                required property string amountText
                required property int status
                Layout.fillWidth: true
                spacing: 10
                LvIcon { glyph: 0xEB93; size: 20; color: ProfilePalette.statusColor(status) }
                Label {
                    Layout.fillWidth: true
                    text: title
                    elide: Text.ElideRight
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.text
                }
                Label {
                    text: amountText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.textDimmed
                }
            }
        }
    }
}
