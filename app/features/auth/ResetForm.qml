import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Account

// The password-reset form: ask for a code, confirm it, set a new password. The
// identifier is the password form's own field.
Column {
    id: form
    objectName: "resetForm"
    required property CinematicAuthState authState
    readonly property int step: authState.resetStep

    spacing: 14

    // The step's field: where a new step, or the form, puts the keys.
    readonly property Item initialFocus: step === 0 ? identifier.field : (step === 1 ? codeField.field : newPassword.field)
    onStepChanged: Qt.callLater(focusStep)
    function focusStep() {
        if (form.enabled)
            form.initialFocus.forceActiveFocus()
    }

    AuthFormHeader {
        objectName: "resetHeader"
        title: "بازیابی رمز"
        onBackClicked: form.authState.resetBack()
    }
    Label {
        objectName: "resetHint"
        width: parent.width
        text: form.step === 0 ? "ایمیل یا موبایل خود را وارد کنید."
            : (form.step === 1 ? "کد ارسال‌شده را وارد کنید." : "رمز جدید خود را وارد کنید.")
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
        color: Theme.textDimmed
        wrapMode: Text.Wrap
    }

    AuthTextField {
        id: identifier
        objectName: "resetIdentifier"
        visible: form.step === 0
        label: "ایمیل یا موبایل"
        text: form.authState.loginIdentifier
        onTextChanged: form.authState.loginIdentifier = text
        onSubmitted: form.authState.runResetStep()
    }

    AuthTextField {
        id: codeField
        objectName: "resetCode"
        visible: form.step === 1
        label: "کد تایید"
        text: form.authState.resetCode
        onTextChanged: form.authState.resetCode = text
        onSubmitted: form.authState.runResetStep()
    }
    ResendButton {
        objectName: "resetResendButton"
        visible: form.step === 1
        secondsLeft: form.authState.resendSecondsLeft
        label: form.authState.resendText
        onClicked: form.authState.resendCode()
    }

    AuthTextField {
        id: newPassword
        objectName: "newPassword"
        visible: form.step === 2
        label: "رمز عبور جدید"
        password: true
        obscured: form.authState.resetObscured
        text: form.authState.newPassword
        onTextChanged: form.authState.newPassword = text
        onSubmitted: form.authState.runResetStep()
        onToggleObscured: form.authState.toggleObscured("reset")
    }

    AuthButton {
        objectName: "resetMainButton"
        width: parent.width
        text: form.step === 0 ? "ارسال کد" : (form.step === 1 ? "بررسی کد" : "تغییر رمز")
        busy: form.authState.busy
        enabled: form.authState.canRunResetStep
        onClicked: form.authState.runResetStep()
    }
}
