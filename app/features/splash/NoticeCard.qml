import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor

// No connection or maintenance, with a retry.
Rectangle {
    id: card
    objectName: "noticeCard"
    property var splashState
    width: 400
    height: column.implicitHeight + 48
    radius: 20
    color: Theme.surface

    // After every binding of the new notice has settled.
    // The tab reason makes the button draw its keyboard focus: at start-up
    // the keys are the way in.
    Component.onCompleted: Qt.callLater(focusRetry)
    function focusRetry() {
        if (visible && retryButton.visible)
            retryButton.forceActiveFocus(Qt.TabFocusReason)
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
            LvIcon {
                anchors.centerIn: parent
                glyph: card.splashState ? card.splashState.noticeGlyph : 0
                size: 34
                color: Theme.primary
            }
        }
        Label {
            objectName: "noticeTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: card.splashState ? card.splashState.noticeTitle : ""
            textFormat: Text.PlainText
            font.family: "IranYekanBold"
            font.pixelSize: 20
        }
        Label {
            objectName: "noticeMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: text.length > 0
            text: card.splashState ? card.splashState.noticeMessage : ""
            textFormat: Text.PlainText
            font.family: "IranYekan"
            color: Theme.textDimmed
        }
        Button {
            id: retryButton
            objectName: "noticeRetry"
            Layout.fillWidth: true
            visible: card.splashState && card.splashState.noticeRetry
            highlighted: true
            text: "تلاش دوباره"
            font.family: "IranYekan"
            icon.source: LvIcons.source(0xEBA5)
            onClicked: card.splashState.retry()
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
        }
    }
}
