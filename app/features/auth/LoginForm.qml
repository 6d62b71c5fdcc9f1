import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Account

// The password form.
Column {
    id: form
    objectName: "loginForm"
    required property CinematicAuthState authState
    readonly property Item initialFocus: identifier.field

    spacing: 14

    Label {
        width: parent.width
        text: "خوش آمدید"
        font.family: Theme.fontFamilyBold
        font.pixelSize: Theme.fontHeadline
        color: Theme.text
    }
    Label {
        width: parent.width
        text: "برای ادامه اطلاعات خود را وارد کنید"
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
        color: Theme.textDimmed
        wrapMode: Text.Wrap
    }
    Item { width: 1; height: 4 }
    AuthTextField {
        id: identifier
        objectName: "loginIdentifier"
        label: "نام کاربری، موبایل یا ایمیل"
        text: form.authState.loginIdentifier
        onTextChanged: form.authState.loginIdentifier = text
        onSubmitted: form.authState.signIn()
    }
    AuthTextField {
        objectName: "loginPassword"
        label: "رمز عبور"
        password: true
        obscured: form.authState.loginObscured
        text: form.authState.loginPassword
        onTextChanged: form.authState.loginPassword = text
        onSubmitted: form.authState.signIn()
        onToggleObscured: form.authState.toggleObscured("login")
    }
    AuthButton {
        objectName: "forgotPasswordButton"
        kind: "text"
        text: "رمز عبور را فراموش کردید؟"
        x: 0
        onClicked: form.authState.changeForm(CinematicAuthState.ForgotPassword)
    }
    AuthButton {
        objectName: "signInButton"
        width: parent.width
        text: "ورود به پلتفرم"
        busy: form.authState.busy
        enabled: form.authState.canSignIn
        onClicked: form.authState.signIn()
    }
    AuthButton {
        objectName: "easyLoginButton"
        width: parent.width
        kind: "outlined"
        glyph: 0xEB24
        text: "ورود با موبایل"
        onClicked: form.authState.changeForm(CinematicAuthState.EasyLogin)
    }
    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 4
        Label {
            text: "حساب ندارید یا رمز را نمی‌دانید؟"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontCaption + 1
            color: Theme.textDimmed
            anchors.verticalCenter: parent.verticalCenter
        }
        AuthButton {
            objectName: "codeLoginButton"
            kind: "text"
            text: "ورود با کد تأیید"
            onClicked: form.authState.changeForm(CinematicAuthState.Code)
        }
    }
}
