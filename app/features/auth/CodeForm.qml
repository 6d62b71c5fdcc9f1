import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Account

// The one-time-code form: send the code, verify it, and register a new account
// when the identifier has none.
Column {
    id: form
    objectName: "codeForm"
    required property CinematicAuthState authState
    readonly property int step: authState.codeStep

    spacing: 14

    // The step's first field: where a new step, or the form, puts the keys.
    readonly property Item initialFocus: step === 0 ? identifier.field : (step === 1 ? codeField.field : displayName.field)
    onStepChanged: Qt.callLater(focusStep)
    function focusStep() {
        if (form.enabled)
            form.initialFocus.forceActiveFocus()
    }

    AuthFormHeader {
        objectName: "codeHeader"
        title: form.step === 2 ? "حساب جدید" : "ورود یا ثبت‌نام"
        onBackClicked: form.authState.codeBack()
    }
    Label {
        objectName: "codeHint"
        width: parent.width
        text: form.authState.codeHint
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBody
        color: Theme.textDimmed
        wrapMode: Text.Wrap
    }

    AuthTextField {
        id: identifier
        objectName: "codeIdentifier"
        visible: form.step === 0
        label: "شماره موبایل یا ایمیل"
        text: form.authState.codeIdentifier
        onTextChanged: form.authState.codeIdentifier = text
        onSubmitted: form.authState.runCodeStep()
    }

    AuthTextField {
        id: codeField
        objectName: "codeField"
        visible: form.step === 1
        label: "کد تایید"
        text: form.authState.code
        onTextChanged: form.authState.code = text
        onSubmitted: form.authState.runCodeStep()
    }
    ResendButton {
        objectName: "codeResendButton"
        visible: form.step === 1
        secondsLeft: form.authState.resendSecondsLeft
        label: form.authState.resendText
        onClicked: form.authState.resendCode()
    }

    AuthTextField {
        id: displayName
        objectName: "displayName"
        visible: form.step === 2
        label: "نام نمایشی"
        rightToLeft: true
        text: form.authState.displayName
        onTextChanged: form.authState.displayName = text
        onSubmitted: form.authState.runCodeStep()
    }
    AuthTextField {
        objectName: "username"
        visible: form.step === 2
        label: "نام کاربری (انگلیسی)"
        text: form.authState.username
        onTextChanged: form.authState.username = text
        onSubmitted: form.authState.runCodeStep()
    }
    GenderSwitch {
        visible: form.step === 2
        authState: form.authState
    }
    AuthTextField {
        objectName: "registerPassword"
        visible: form.step === 2
        label: "رمز عبور"
        password: true
        obscured: form.authState.registerObscured
        text: form.authState.registerPassword
        onTextChanged: form.authState.registerPassword = text
        onSubmitted: form.authState.runCodeStep()
        onToggleObscured: form.authState.toggleObscured("register")
    }
    Label {
        objectName: "registerNote"
        visible: form.step === 2
        width: parent.width
        text: "با ایجاد حساب، تمامی قوانین پلتفرم را می‌پذیرید."
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontCaption
        color: Theme.textMuted
        wrapMode: Text.Wrap
    }

    AuthButton {
        objectName: "codeMainButton"
        width: parent.width
        text: form.step === 0 ? "ارسال کد" : (form.step === 1 ? "ادامه" : "ایجاد حساب کاربری")
        busy: form.authState.busy
        enabled: form.authState.canRunCodeStep
        onClicked: form.authState.runCodeStep()
    }

    // "جنسیت" over a two-part switch; the chosen part takes the accent.
    component GenderSwitch: Column {
        id: gender
        required property CinematicAuthState authState
        width: parent.width
        spacing: 6
        Label {
            objectName: "genderLabel"
            width: parent.width
            text: "جنسیت"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontCaption + 1
            color: Theme.textDimmed
        }
        Rectangle {
            width: parent.width
            height: 44
            radius: Theme.radiusMedium
            color: Theme.fieldFill
            border.width: 1
            border.color: Theme.signInFieldBorder
            Row {
                anchors.fill: parent
                anchors.margins: 3
                Repeater {
                    model: [{ value: "male", text: "مرد" }, { value: "female", text: "زن" }]
                    delegate: FocusableControl {
                        id: part
                        required property var modelData
                        readonly property bool chosen: gender.authState.gender === modelData.value
                        objectName: "gender_" + modelData.value
                        width: (parent.width) / 2
                        height: parent.height
                        focusRadius: Theme.radiusSmall
                        onClicked: gender.authState.gender = modelData.value
                        Rectangle {
                            anchors.fill: parent
                            radius: Theme.radiusSmall
                            color: part.chosen ? Theme.primary : "transparent"
                            Behavior on color { ColorAnimation { duration: 200 } }
                        }
                        readonly property string text: modelData.text
                        Label {
                            anchors.centerIn: parent
                            text: part.text
                            textFormat: Text.PlainText
                            font.family: part.chosen ? Theme.fontFamilyBold : Theme.fontFamily
                            font.pixelSize: Theme.fontBody
                            color: Theme.text
                        }
                    }
                }
            }
        }
    }
}
