import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor

// A setting with a title, an explanation and its switch. The switch shows
// `checked`; a change by the user is reported through toggled(value) only.
RowLayout {
    id: row
    property string title: ""
    property string subtitle: ""
    property bool checked: false
    signal toggled(bool value)

    Layout.fillWidth: true
    spacing: 12

    ColumnLayout {
        Layout.fillWidth: true
        spacing: 4
        Label {
            Layout.fillWidth: true
            text: row.title
            textFormat: Text.PlainText
            font.family: "IranYekanBold"
            font.pixelSize: 15
            color: Theme.text
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            text: row.subtitle
            textFormat: Text.PlainText
            font.family: "IranYekan"
            font.pixelSize: 12
            color: Theme.textFaint
            wrapMode: Text.WordWrap
        }
    }
    Switch {
        id: control
        objectName: row.objectName + "Toggle"
        checked: row.checked
        Material.accent: Theme.primary
        Accessible.name: row.title
        onToggled: {
            row.toggled(checked)
            // Back to what the setting says, should it have refused the change.
            checked = Qt.binding(function () { return row.checked })
        }
        Keys.onReturnPressed: { toggle(); toggled() }
        Keys.onEnterPressed: { toggle(); toggled() }
        Keys.onSelectPressed: { toggle(); toggled() }
    }
}
