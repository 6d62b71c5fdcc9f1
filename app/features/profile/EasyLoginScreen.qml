import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// Profile tab 4: approves another device's easy login by the short code that
// device shows. The field empties whenever the tab leaves the view.
Item {
    id: screen
    objectName: "easyLoginScreen"

    readonly property Item initialFocus: codeField
    readonly property EasyLoginState loginState: loginLogic

    EasyLoginState {
        id: loginLogic
        // The chosen tab, also while a pushed page covers it: closing that
        // page keeps the typed code.
        shown: ShellProvider.sidebarMode === Shell.Profile && ShellProvider.currentTabIndex === 4
        onClearCode: codeField.text = ""
        onConfirmRequested: confirm.open()
        onDialogClosed: confirm.close()
    }

    CinematicGlassBox {
        anchors.fill: parent
        anchors.margins: 16
        radius: Theme.radiusCard
        padding: 24

        Item {
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(450, parent.width)
                spacing: 18

                Rectangle {
                    Layout.alignment: Qt.AlignHCenter
                    width: 84
                    height: 84
                    radius: 42
                    color: Theme.primaryWash
                    LvIcon { anchors.centerIn: parent; glyph: 0xEBC2; size: 40; color: Theme.primary }
                }
                Label {
                    Layout.alignment: Qt.AlignHCenter
                    text: "ورود آسان (OOB)"
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: Theme.fontHeadline
                    color: Theme.text
                }
                Label {
                    Layout.fillWidth: true
                    text: "برای ورود یک دستگاه دیگر به حساب کاربری خود، کد ۶ رقمی نمایش داده شده روی آن دستگاه را در کادر زیر وارد کنید."
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.textDimmed
                }
                Rectangle {
                    Layout.fillWidth: true
                    height: 64
                    radius: Theme.radiusMedium
                    color: Theme.fieldFill
                    border.width: codeField.activeFocus ? 1.5 : 1
                    border.color: codeField.activeFocus ? Theme.primary : Theme.fieldBorder
                    TextField {
                        id: codeField
                        objectName: "easyLoginCode"
                        anchors.fill: parent
                        anchors.margins: 8
                        LayoutMirroring.enabled: false
                        background: Item {}
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: Theme.fontDisplay
                        font.letterSpacing: 10
                        color: Theme.text
                        placeholderText: "------"
                        placeholderTextColor: Theme.textMuted
                        inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText
                        EnterKey.type: Qt.EnterKeyDone
                        selectByMouse: true
                        // A seventh character is refused wherever it is typed
                        // (cutting the edit would keep it and drop the last);
                        // a longer paste brings its first characters only.
                        maximumLength: 6
                        // Every edit upper-cased; the caret stays.
                        onTextEdited: {
                            const shown = loginLogic.fieldText(text)
                            if (shown !== text) {
                                const caret = Math.min(cursorPosition, shown.length)
                                text = shown
                                cursorPosition = caret
                            }
                        }
                        Keys.onReturnPressed: loginLogic.check(text)
                        Keys.onEnterPressed: loginLogic.check(text)
                    }
                }
                ProfileButton {
                    objectName: "easyLoginCheck"
                    Layout.fillWidth: true
                    text: "بررسی و تایید"
                    busy: loginLogic.busy
                    enabled: !loginLogic.busy
                    onClicked: loginLogic.check(codeField.text)
                }
            }
        }
    }

    EasyLoginConfirmDialog {
        id: confirm
        loginState: loginLogic
        // Its approve button, disabled while the approval ran, gave the focus
        // to nothing: it goes back to the field, ready for the next code.
        onClosed: if (screen.visible) codeField.forceActiveFocus()
    }
}
