import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor

// The forced update: versions, message, and the installer download.
Rectangle {
    id: card
    objectName: "updateCard"
    property var splashState
    width: 400
    height: column.implicitHeight + 48
    radius: 20
    color: Theme.surface

    // As on the notice card: the keys reach the card's first button at once.
    Component.onCompleted: Qt.callLater(focusDownload)
    function focusDownload() {
        if (visible && downloadButton.visible)
            downloadButton.forceActiveFocus(Qt.TabFocusReason)
    }

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 24
        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 72
            height: 72
            radius: 36
            color: Theme.primaryWash
            LvIcon { anchors.centerIn: parent; glyph: 0xE9D4; size: 34; color: Theme.primary }
        }
        Label {
            objectName: "updateTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "بروزرسانی جدید اجباری!"
            font.family: "IranYekanBold"
            font.pixelSize: 20
        }
        Row {
            objectName: "versionRow"
            Layout.alignment: Qt.AlignHCenter
            spacing: 10
            LayoutMirroring.enabled: false
            Label { textFormat: Text.PlainText; objectName: "currentVersion"; text: "v" + (card.splashState ? card.splashState.currentVersion : "") }
            Label { text: "→" }
            Label { textFormat: Text.PlainText; objectName: "latestVersion"; text: "v" + (card.splashState ? card.splashState.latestVersion : "") }
        }
        Label {
            objectName: "updateMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: card.splashState ? card.splashState.updateMessage : ""
            textFormat: Text.PlainText
            font.family: "IranYekan"
            color: Theme.textDimmed
        }
        ColumnLayout {
            Layout.fillWidth: true
            visible: card.splashState && card.splashState.downloading
            ProgressBar {
                Layout.fillWidth: true
                value: card.splashState ? card.splashState.progress : 0
            }
            Label {
                objectName: "progressText"
                Layout.alignment: Qt.AlignHCenter
                text: card.splashState ? card.splashState.progressText : ""
                textFormat: Text.PlainText
                font.family: "IranYekan"
            }
        }
        Button {
            id: downloadButton
            objectName: "downloadButton"
            Layout.fillWidth: true
            visible: !(card.splashState && card.splashState.downloading)
            highlighted: true
            text: "دانلود و نصب آپدیت"
            font.family: "IranYekan"
            icon.source: LvIcons.source(0xEA1E)
            onClicked: card.splashState.startDownloadAndInstall()
        }
        Button {
            objectName: "checkAgainButton"
            Layout.alignment: Qt.AlignHCenter
            visible: !(card.splashState && card.splashState.downloading)
            flat: true
            text: "بررسی دوباره"
            font.family: "IranYekan"
            onClicked: card.splashState.retry()
        }
    }
}
