import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Account

// Easy login: the ticket's approval link as a QR code and its short code, the
// time left or the offline line; a spinner while a ticket comes, and the
// expired view with a new code on request.
Column {
    id: form
    objectName: "easyLoginForm"
    required property CinematicAuthState authState
    readonly property EasyLoginTicketState ticket: authState.easyLogin

    spacing: 14
    // No field here: the new code once expired, else back.
    readonly property Item initialFocus: regenerate.visible ? regenerate : header.backButton

    AuthFormHeader {
        id: header
        objectName: "easyLoginHeader"
        title: "ورود آسان"
        onBackClicked: form.authState.changeForm(CinematicAuthState.Login)
    }

    Item {
        objectName: "easyLoginLoading"
        visible: form.ticket.loading
        width: parent.width
        height: 200
        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }

    Column {
        objectName: "easyLoginExpired"
        visible: !form.ticket.loading && form.ticket.expired
        width: parent.width
        spacing: 16
        LvIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: 0xE9E7
            size: 64
            color: Theme.error
        }
        Label {
            objectName: "easyLoginExpiredText"
            anchors.horizontalCenter: parent.horizontalCenter
            text: "کد ورود منقضی شد"
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontTitle
            color: Theme.text
        }
        AuthButton {
            id: regenerate
            objectName: "regenerateButton"
            width: parent.width
            text: "تولید مجدد کد"
            onClicked: form.ticket.regenerate()
        }
    }

    Column {
        objectName: "easyLoginTicket"
        visible: !form.ticket.loading && !form.ticket.expired
        width: parent.width
        spacing: 14
        Label {
            objectName: "easyLoginScanHint"
            width: parent.width
            text: "کد زیر را توسط اپلیکیشن موبایل اسکن کنید:"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.textDimmed
            wrapMode: Text.Wrap
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 180 + 2 * 10
            height: width
            radius: Theme.radiusMedium
            color: Theme.qrCard
            QrCodeItem {
                objectName: "easyLoginQr"
                anchors.centerIn: parent
                width: 180
                height: 180
                text: form.ticket.approveUrl
            }
        }
        Label {
            objectName: "easyLoginCodeHint"
            width: parent.width
            text: "یا این کد را در موبایل وارد کنید:"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.textDimmed
            wrapMode: Text.Wrap
        }
        Rectangle {
            width: parent.width
            height: 56
            radius: Theme.radiusMedium
            color: Theme.fieldFill
            border.width: 1
            border.color: Theme.signInFieldBorder
            Label {
                objectName: "easyLoginShortCode"
                anchors.centerIn: parent
                text: form.ticket.shortCode
                textFormat: Text.PlainText
                font.family: "Courier"
                font.bold: true
                font.pixelSize: 28
                font.letterSpacing: 8
                color: Theme.text
                LayoutMirroring.enabled: false
            }
        }
        Label {
            objectName: "easyLoginStatus"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: form.ticket.offline ? "ارتباط با سرور برقرار نیست؛ دوباره تلاش می‌شود…"
                                      : "اعتبار کد: " + form.ticket.remainingText
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontCaption + 1
            color: form.ticket.offline ? Theme.warning : Theme.textMuted
            wrapMode: Text.Wrap
        }
    }
}
