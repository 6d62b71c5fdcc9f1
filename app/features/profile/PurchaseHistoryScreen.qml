import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// Profile tab 3: the user's purchases, 20 to a page, with further pages as the
// list nears its end (or while the first pages do not fill it).
Item {
    id: screen
    objectName: "purchaseHistoryScreen"

    readonly property PurchasesProvider history: provider
    // Its first control: the first row's copy button.
    readonly property Item initialFocus: list


    PurchasesProvider { id: provider }
    readonly property PurchaseHistoryModel rows: provider.rows
    // Only a failed first page is an error view; a failed later page is a
    // line under the rows.
    readonly property string firstPageError: rows.firstPageFailed ? rows.errorText : ""
    readonly property string laterPageError: rows.laterPageFailed ? rows.errorText : ""
    Connections {
        target: screen.rows
        function onChanged() { Qt.callLater(screen.passHeldFocus) }
    }
    // A dialog that closes after the rows under it were remade (a finished
    // purchase reloads them) leaves the focus on nothing.
    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(screen.passHeldFocus) }
    }

    // The content comes after the tab took the focus: the focus, still on the
    // tab around this screen, moves to the first control once it shows. So it
    // does when a reload remade the rows under it and it fell onto the list.
    function passHeldFocus() {
        const held = screen.Window.activeFocusItem
        if (!held || held.activeFocusOnTab || !screen.initialFocus || !screen.initialFocus.visible)
            return
        let around = false
        for (let up = screen.parent; up && !around; up = up.parent)
            around = up === held
        if (around || screen.holds(list, held))
            FocusNavigator.focusFirstIn(screen.initialFocus)
    }
    function holds(area, item) {
        for (let up = item; up; up = up.parent)
            if (up === area)
                return true
        return false
    }


    CinematicGlassBox {
        anchors.fill: parent
        anchors.margins: 16
        radius: 20
        padding: 20

        ColumnLayout {
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            spacing: 0

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 14
                spacing: 12
                LvIcon { glyph: 0xEB93; size: 28; color: Theme.primary }
                Label {
                    text: "سوابق پرداخت"
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: Theme.fontTitle
                    color: Theme.text
                }
            }

            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }

            Rectangle {
                id: headings
                Layout.fillWidth: true
                implicitHeight: 40
                color: Theme.hoverFaint
                Row {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    Repeater {
                        model: ["تاریخ", "شرح / پلن", "مبلغ (تومان)", "کد پیگیری", "وضعیت"]
                        PurchaseHistoryCell {
                            required property string modelData
                            required property int index
                            column: index
                            Label {
                                width: parent.width
                                horizontalAlignment: Text.AlignLeft
                                elide: Text.ElideRight
                                text: modelData
                                textFormat: Text.PlainText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontCaption
                                color: Theme.textDimmed
                            }
                        }
                    }
                }
            }

            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                CustomErrorWidget {
                    objectName: "historyError"
                    anchors.fill: parent
                    visible: screen.rows.count === 0 && screen.firstPageError !== ""
                    error: screen.firstPageError
                    onRetry: screen.rows.retry()
                }
                BusyIndicator {
                    objectName: "historySpinner"
                    anchors.centerIn: parent
                    visible: screen.rows.count === 0 && screen.firstPageError === "" && (!screen.rows.loaded || screen.rows.loading)
                    running: visible
                    Material.accent: Theme.primary
                }
                Label {
                    objectName: "historyEmpty"
                    anchors.centerIn: parent
                    visible: screen.rows.count === 0 && screen.firstPageError === "" && screen.rows.loaded && !screen.rows.loading
                    text: "هیچ تراکنشی یافت نشد."
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.textFaint
                }

                ListView {
                    id: list
                    objectName: "historyList"
                    anchors.fill: parent
                    visible: screen.rows.count > 0
                    clip: true
                    model: screen.rows
                    boundsBehavior: Flickable.DragAndOvershootBounds
                    DesktopScrollBehavior.enabled: true
                    // The arrows go from row to row over the copy buttons (the
                    // focus scrolls the rows in); a list of its own Up and Down
                    // held them.
                    keyNavigationEnabled: false

                    // A scroll near the end asks for the next page; rows that
                    // do not fill the view ask on their own until a page fails.
                    // Computed when asked: a binding may not have followed yet.
                    function distanceToEnd() {
                        return Math.max(0, contentHeight - height - (contentY - originY))
                    }
                    function checkFilled() {
                        if (!visible)
                            return
                        // Rows inserted are laid out once per frame: measure them.
                        forceLayout()
                        provider.laidOut(distanceToEnd())
                    }
                    onContentYChanged: if (visible) provider.scrolledTo(distanceToEnd())
                    onContentHeightChanged: Qt.callLater(checkFilled)
                    onHeightChanged: Qt.callLater(checkFilled)
                    onVisibleChanged: Qt.callLater(checkFilled)

                    delegate: PurchaseHistoryRow {
                        width: ListView.view.width
                        onCopyRequested: provider.copyOrderCode(purchase.orderCode)
                        // The rows come after the model changed.
                        Component.onCompleted: Qt.callLater(screen.passHeldFocus)
                    }

                    footer: Item {
                        width: ListView.view.width
                        height: screen.rows.loadingMore || screen.laterPageError !== "" ? 64 : 0
                        BusyIndicator {
                            objectName: "moreSpinner"
                            anchors.centerIn: parent
                            visible: screen.rows.loadingMore
                            running: visible
                            Material.accent: Theme.primary
                        }
                        RowLayout {
                            anchors.centerIn: parent
                            visible: !screen.rows.loadingMore && screen.laterPageError !== ""
                            spacing: 12
                            Label {
                                text: screen.laterPageError
                                textFormat: Text.PlainText
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontBody
                                color: Theme.textDimmed
                            }
                            ProfileButton {
                                objectName: "moreRetryButton"
                                textOnly: true
                                text: "تلاش دوباره"
                                onClicked: screen.rows.loadMore()
                            }
                        }
                    }
                }
            }
        }
    }
}
