import QtQuick
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Browse

// Below a feed's rows: a spinner while a later page loads, its failure with a
// retry button, else nothing. A scope, so that the focus on the retry stays in
// the footer while the spinner shows and is back on the button when it fails again.
FocusScope {
    id: footer
    objectName: "feedFooter"
    // A WidgetFeed.
    property var feed
    readonly property bool spinning: feed ? feed.loadingMore : false
    readonly property bool failed: !spinning && feed ? feed.hasLoadMoreError : false

    implicitHeight: spinning ? 32 + 80 : failed ? failedColumn.implicitHeight + 40 : 0

    BusyIndicator {
        objectName: "footerSpinner"
        anchors.centerIn: parent
        visible: footer.spinning
        running: visible
        width: 32
        height: 32
        Material.accent: Theme.primary
    }

    Column {
        id: failedColumn
        objectName: "footerError"
        anchors.centerIn: parent
        visible: footer.failed
        spacing: 12
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: footer.feed ? footer.feed.loadMoreError : ""
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: Theme.footerText
        }
        FocusableControl {
            objectName: "footerRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            activeFocusOnTab: visible
            width: retryRow.implicitWidth + 24
            height: retryRow.implicitHeight + 12
            focusRadius: 8
            onClicked: footer.feed.loadMore()
            Rectangle { anchors.fill: parent; radius: 8; color: parent.hovered ? Theme.hover : "transparent" }
            Row {
                id: retryRow
                anchors.centerIn: parent
                spacing: 6
                LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: 0xEBA5; size: 18; color: Theme.primary }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "تلاش دوباره"
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: 14
                    color: Theme.primary
                }
            }
        }
    }
}
