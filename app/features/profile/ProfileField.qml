import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor

// A labelled one-line field of the account area. A read-only field is drawn
// dimmer and never takes the accent border; `trailing` holds a badge or a
// button at the field's end. Its implicit width does not follow its width, so
// two fields in a row share it instead of looping over each other's size.
Item {
    id: root
    property alias text: input.text
    property string label
    property int glyph: 0
    property bool readOnly: false
    property bool hidden: false
    property string placeholder
    default property alias trailing: trailingRow.data
    readonly property alias input: input
    signal submitted()

    implicitWidth: 160
    implicitHeight: caption.implicitHeight + 6 + box.height

    Label {
        id: caption
        width: parent.width
        text: root.label
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontCaption
        color: Theme.textDimmed
        elide: Text.ElideRight
    }

    Rectangle {
        id: box
        y: caption.implicitHeight + 6
        width: parent.width
        height: 46
        radius: Theme.radiusMedium
        color: Theme.fieldFill
        opacity: root.readOnly ? 0.6 : 1
        border.width: input.activeFocus && !root.readOnly ? 1.5 : 1
        border.color: input.activeFocus && !root.readOnly ? Theme.primary : Theme.fieldBorder

        LvIcon {
            id: icon
            visible: root.glyph !== 0
            glyph: root.glyph
            size: 18
            color: Theme.textFaint
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
        }
        TextField {
            id: input
            objectName: root.objectName + "Input"
            anchors.left: icon.visible ? icon.right : parent.left
            anchors.right: trailingRow.left
            anchors.leftMargin: 10
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            background: Item {}
            padding: 0
            topPadding: 0
            bottomPadding: 0
            readOnly: root.readOnly
            placeholderText: root.placeholder
            placeholderTextColor: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.text
            selectByMouse: true
            echoMode: root.hidden ? TextInput.Password : TextInput.Normal
            passwordCharacter: "•"
            // Mirrored with the layout: the text starts at the reading side.
            horizontalAlignment: Text.AlignLeft
            activeFocusOnTab: true
            Keys.onReturnPressed: root.submitted()
            Keys.onEnterPressed: root.submitted()
        }
        Row {
            id: trailingRow
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 6
        }
    }
}
