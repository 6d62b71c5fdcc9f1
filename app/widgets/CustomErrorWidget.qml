import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor

// The full-area error view: icon, title, the error's message and a retry button.
Item {
    id: view

    // Any value: a text is shown when it is Persian; anything else gets a
    // fixed sentence (see LvFormat.errorMessage).
    property var error
    readonly property string message: LvFormat.errorMessage(error)

    signal retry()

    implicitWidth: column.implicitWidth + 48
    implicitHeight: column.implicitHeight + 48

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(view.width - 48, 440)
        spacing: 16

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: 88
            implicitHeight: 88
            radius: width / 2
            color: Theme.errorWash

            LvIcon {
                anchors.centerIn: parent
                glyph: 0xEC84
                size: 44
                color: Theme.error
            }
        }
        Text {
            objectName: "errorTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "اوه! مشکلی پیش آمد"
            color: Theme.text
            font.family: "IranYekanBold"
            font.pixelSize: 20
        }
        Text {
            objectName: "errorMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: view.message
            textFormat: Text.PlainText
            color: Theme.textSubtle
            font.family: "IranYekan"
            font.pixelSize: 15
        }
        Button {
            objectName: "retryButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            highlighted: true
            Material.accent: Theme.primary
            text: "تلاش مجدد"
            font.family: "IranYekan"
            icon.source: LvIcons.source(0xEBA5)
            onClicked: view.retry()
        }
    }
}
