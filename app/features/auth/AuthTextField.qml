import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor

// A field of the sign-in forms: its label above an outlined one-line field
// whose border takes the accent colour while it has the focus. Text runs left
// to right unless rightToLeft; a password field hides its text while obscured
// and has an eye button at its end that flips that.
Column {
    id: root
    property alias text: input.text
    property string label
    property bool password: false
    property bool obscured: true
    property bool rightToLeft: false
    readonly property alias field: input
    signal submitted()
    signal toggleObscured()

    spacing: 6
    width: parent ? parent.width : 300

    Label {
        width: parent.width
        text: root.label
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontCaption + 1
        color: Theme.textDimmed
        horizontalAlignment: Text.AlignRight
        LayoutMirroring.enabled: false
    }

    Rectangle {
        width: parent.width
        height: 46
        radius: Theme.radiusMedium
        color: Theme.fieldFill
        border.width: input.activeFocus ? 1.5 : 1
        border.color: input.activeFocus ? Theme.primary : Theme.signInFieldBorder
        // Laid out physically: the text's own direction decides its side.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        TextField {
            id: input
            objectName: root.objectName + "Input"
            anchors.left: parent.left
            anchors.right: eye.visible ? eye.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            background: Item {}
            padding: 0
            topPadding: 0
            bottomPadding: 0
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.text
            selectByMouse: true
            echoMode: root.password && root.obscured ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            horizontalAlignment: root.rightToLeft ? Text.AlignRight : Text.AlignLeft
            activeFocusOnTab: true
            Keys.onReturnPressed: root.submitted()
            Keys.onEnterPressed: root.submitted()
        }

        FocusableControl {
            id: eye
            objectName: root.objectName + "Eye"
            visible: root.password
            width: 32
            height: 32
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            focusRadius: 16
            onClicked: root.toggleObscured()
            LvIcon {
                anchors.centerIn: parent
                glyph: root.obscured ? 0xEA93 : 0xEA95
                size: 20
                color: Theme.textDimmed
            }
        }
    }
}
