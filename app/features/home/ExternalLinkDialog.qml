import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Browse

// Asks before a banner's web address leaves for the browser. Only "تایید و
// ورود" opens it; any other way out opens nothing.
Popup {
    id: dialog
    objectName: "externalLinkDialog"
    property string url
    readonly property bool performanceMode: GlobalDataService.performanceMode

    function ask(address) {
        url = address
        open()
    }

    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Theme.barrier }
    background: Item {}
    onOpened: Qt.callLater(() => FocusNavigator.focusFirstIn(confirm))

    contentItem: Item {
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        implicitWidth: 400
        implicitHeight: column.implicitHeight + 48

        RectangularGlow {
            visible: !dialog.performanceMode
            anchors.fill: panel
            glowRadius: 24
            spread: 0
            cornerRadius: 20 + glowRadius
            color: Theme.dropShadow
            opacity: 0.4
        }
        Rectangle {
            id: panel
            anchors.fill: parent
            radius: 20
            color: dialog.performanceMode ? Theme.linkDialogSolid : Theme.linkDialog
            border.color: Theme.linkDialogBorder
            border.width: 1
        }

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 14

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                implicitWidth: 60
                implicitHeight: 60
                radius: 30
                color: Theme.primaryWash
                LvIcon { anchors.centerIn: parent; glyph: 0xF8A4; size: 28; color: Theme.text }
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "خروج از برنامه"
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontTitle
                color: Theme.text
            }
            Text {
                objectName: "externalLinkMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: "شما در حال هدایت به مرورگر برای مشاهده این لینک هستید. آیا ادامه می\u200Cدهید؟"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.textDimmed
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 6
                spacing: 12
                DialogButton {
                    objectName: "externalLinkCancel"
                    Layout.fillWidth: true
                    text: "انصراف"
                    filled: false
                    onClicked: dialog.close()
                }
                DialogButton {
                    id: confirm
                    objectName: "externalLinkConfirm"
                    Layout.fillWidth: true
                    text: "تایید و ورود"
                    filled: true
                    onClicked: {
                        const address = dialog.url
                        dialog.close()
                        ExternalUrl.openUrl(address)
                    }
                }
            }
        }
    }

    component DialogButton: FocusableControl {
        property string text
        property bool filled: false
        implicitHeight: 44
        focusRadius: 12
        Rectangle {
            anchors.fill: parent
            radius: 12
            color: parent.filled ? Theme.primary : (parent.hovered ? Theme.hover : "transparent")
        }
        Text {
            anchors.centerIn: parent
            text: parent.text
            textFormat: Text.PlainText
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontBody
            color: Theme.text
        }
    }
}
