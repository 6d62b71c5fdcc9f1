import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor

// Shown instead of the application when the boot step failed.
Rectangle {
    id: screen
    color: Theme.pageBackground
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Material.theme: Material.Dark
    Material.accent: Theme.primary
    Material.foreground: Theme.text

    readonly property color errorColor: Theme.failureError

    Rectangle {
        anchors.centerIn: parent
        width: 480
        height: content.implicitHeight + 48
        radius: 20
        color: Theme.surface

        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 24
            spacing: 16

            LvIcon {
                Layout.alignment: Qt.AlignHCenter
                glyph: 0xEC7E
                size: 48
                color: Theme.error
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "شروع برنامه با خطا مواجه شد"
                font.family: "IranYekanBold"
                font.pixelSize: 20
                color: Theme.text
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "دوباره تلاش کنید. اگر تکرار شد، برنامه را کامل ببندید و باز کنید یا آخرین نسخه را نصب کنید."
                font.family: "IranYekan"
                color: Theme.textDimmed
            }
            Rectangle {
                objectName: "summaryBox"
                Layout.fillWidth: true
                implicitHeight: summary.implicitHeight + 24
                radius: 10
                color: Theme.summaryBox
                LayoutMirroring.enabled: false
                LayoutMirroring.childrenInherit: true

                Text {
                    id: summary
                    objectName: "summary"
                    anchors.fill: parent
                    anchors.margins: 12
                    text: appBoot ? appBoot.errorSummary : ""
                    textFormat: Text.PlainText
                    color: screen.errorColor
                    font.family: "monospace"
                    font.pixelSize: 12
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 4
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: appBoot.copySummary()
                }
            }
            Button {
                id: retryButton
                objectName: "retryButton"
                Layout.fillWidth: true
                highlighted: true
                focus: true
                enabled: !(appBoot && appBoot.busy)
                text: "تلاش دوباره"
                font.family: "IranYekan"
                icon.source: appBoot && appBoot.busy ? "" : LvIcons.source(0xEBA5)
                onClicked: appBoot.retry()
                Keys.onReturnPressed: clicked()
                Keys.onEnterPressed: clicked()
                Keys.onSelectPressed: clicked()

                BusyIndicator {
                    objectName: "retryBusy"
                    anchors.centerIn: parent
                    width: 24
                    height: 24
                    visible: appBoot && appBoot.busy
                    running: visible
                    Material.accent: Theme.text
                }
            }
        }
    }

    Component.onCompleted: retryButton.forceActiveFocus()
}
