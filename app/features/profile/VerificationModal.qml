import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// The dashboard's dialog for a code to the mobile number or the e-mail
// address, or for a new password. A click outside closes it; its state is made
// at each opening and ends with the closing.
Popup {
    id: dialog
    objectName: "verificationModal"

    property int modalType: ModalType.VerifyPhone
    readonly property VerificationModalState modalState: content.item ? content.item.modalState : null

    function openFor(type) {
        modalType = type
        open()
    }

    anchors.centerIn: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Theme.barrier }
    background: Item {}

    onAboutToHide: if (modalState) modalState.dispose()

    contentItem: Loader {
        id: content
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        active: dialog.visible
        focus: true
        sourceComponent: panelComponent
    }

    Component {
        id: panelComponent

        CinematicGlassBox {
            id: panel
            objectName: "verificationPanel"
            property alias modalState: modalLogic
            implicitWidth: 400
            radius: Theme.radiusCard
            padding: 24
            color: Theme.panel
            focus: true

            VerificationModalState {
                id: modalLogic
                modalType: dialog.modalType
                onFinished: dialog.close()
            }

            Component.onCompleted: Qt.callLater(function() { FocusNavigator.focusFirstIn(column) })

            ColumnLayout {
                id: column
                // The user came to send a code: the dialog opens on its send
                // button, or on the first password field of a password change.
                readonly property Item initialFocus: currentPassword.visible ? currentPassword : primary
                width: 400 - 48
                spacing: 16

                RowLayout {
                    spacing: 12
                    Rectangle {
                        width: 44
                        height: 44
                        radius: Theme.radiusMedium
                        color: Theme.primaryWash
                        LvIcon { anchors.centerIn: parent; glyph: modalLogic.icon; size: 22; color: Theme.primary }
                    }
                    Label {
                        objectName: "verificationTitle"
                        Layout.fillWidth: true
                        text: modalLogic.title
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: Theme.fontTitle
                        color: Theme.text
                    }
                }

                ProfileField {
                    id: currentPassword
                    objectName: "currentPassword"
                    Layout.fillWidth: true
                    visible: modalLogic.modalType === ModalType.ChangePassword
                    label: "رمز عبور فعلی"
                    hidden: true
                    onSubmitted: primary.clicked()
                }
                ProfileField {
                    id: newPassword
                    objectName: "newPassword"
                    Layout.fillWidth: true
                    visible: modalLogic.modalType === ModalType.ChangePassword
                    label: "رمز عبور جدید (حداقل ۶ حرف)"
                    hidden: true
                    onSubmitted: primary.clicked()
                }

                Label {
                    objectName: "verificationIntro"
                    Layout.fillWidth: true
                    visible: modalLogic.modalType !== ModalType.ChangePassword && !modalLogic.codeSent
                    text: modalLogic.introText
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.textDimmed
                }

                ProfileField {
                    id: code
                    objectName: "verificationCode"
                    Layout.fillWidth: true
                    visible: modalLogic.modalType !== ModalType.ChangePassword && modalLogic.codeSent
                    label: "کد تایید ۶ رقمی"
                    onSubmitted: primary.clicked()
                    onVisibleChanged: if (visible) code.input.forceActiveFocus()
                }

                RowLayout {
                    Layout.fillWidth: true
                    visible: code.visible
                    spacing: 8
                    Label {
                        text: "کد را دریافت نکردید؟"
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontCaption
                        color: Theme.textFaint
                    }
                    Item { Layout.fillWidth: true }
                    Label {
                        objectName: "resendCountdown"
                        visible: modalLogic.countdown >= 1
                        text: "ارسال مجدد در " + modalLogic.countdownText
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontCaption
                        color: Theme.textDimmed
                    }
                    ProfileButton {
                        objectName: "resendButton"
                        visible: modalLogic.countdown < 1
                        textOnly: true
                        enabled: !modalLogic.busy
                        text: "ارسال مجدد کد"
                        onClicked: modalLogic.resendAction()
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    ProfileButton {
                        objectName: "verificationCancel"
                        Layout.fillWidth: true
                        fill: Theme.pill
                        text: "انصراف"
                        onClicked: dialog.close()
                    }
                    ProfileButton {
                        id: primary
                        objectName: "verificationPrimary"
                        Layout.fillWidth: true
                        text: modalLogic.primaryLabel
                        busy: modalLogic.busy
                        enabled: !modalLogic.busy
                        onClicked: modalLogic.primaryAction(code.text, currentPassword.text, newPassword.text)
                    }
                }
            }
        }
    }
}
