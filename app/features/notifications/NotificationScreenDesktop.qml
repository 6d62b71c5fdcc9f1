import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Browse

// The notifications page: the heading with "mark all read" while something is
// unread, then the list (more only by its button), a spinner while the first
// page loads, the error view with retry, or the empty text. The list is loaded
// from page 1 every time the page opens.
Item {
    id: page
    objectName: "notificationScreen"

    readonly property QtObject provider: NotificationProvider
    readonly property int count: provider.items.count
    readonly property Item initialFocus: list.visible && list.count > 0 ? list.firstFocusable() : markAll.visible ? markAll : null

    Component.onCompleted: Qt.callLater(function() { if (page) page.provider.requestNotifications(true) })

    Item {
        id: header
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24
        height: 44

        Text {
            objectName: "notificationHeading"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: "اعلان\u200Cهای شما"
            color: Theme.text
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontHeadline
        }

        FocusableControl {
            id: markAll
            objectName: "notificationMarkAll"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: page.provider.hasUnreadItems
            width: markAllRow.implicitWidth + 28
            height: 38
            focusRadius: Theme.radiusMedium
            Accessible.name: markAllText.text
            onClicked: page.provider.requestMarkAllAsRead(page)
            Rectangle {
                anchors.fill: parent
                radius: Theme.radiusMedium
                color: Theme.primaryTint
            }
            Row {
                id: markAllRow
                anchors.centerIn: parent
                spacing: 6
                LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: 0xEC32; size: 18; color: Theme.primary }
                Text {
                    id: markAllText
                    anchors.verticalCenter: parent.verticalCenter
                    text: "خواندن همه"
                    color: Theme.primary
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: Theme.fontBody
                }
            }
        }
    }

    Item {
        id: body
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24

        BusyIndicator {
            objectName: "notificationLoading"
            anchors.centerIn: parent
            visible: page.provider.isLoading && page.count === 0
            running: visible
            Material.accent: Theme.primary
        }

        CustomErrorWidget {
            objectName: "notificationError"
            anchors.fill: parent
            visible: !page.provider.isLoading && page.count === 0 && page.provider.errorText !== ""
            error: page.provider.errorText
            onRetry: page.provider.requestNotifications(true)
        }

        Column {
            objectName: "notificationEmpty"
            anchors.centerIn: parent
            spacing: 14
            visible: !page.provider.isLoading && page.count === 0 && page.provider.errorText === ""
            LvIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: 0xEB55
                size: 72
                color: Theme.iconFaint
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "هیچ اعلانی ندارید"
                color: Theme.textFaint
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBodyLarge
            }
        }

        ListView {
            id: list
            objectName: "notificationList"
            anchors.fill: parent
            visible: page.count > 0
            clip: true
            spacing: 12
            model: page.provider.items
            boundsBehavior: Flickable.DragAndOvershootBounds
            keyNavigationEnabled: false
            ScrollBar.vertical: ScrollBar { }

            function rowAt(index) { return itemAtIndex(index) }
            function firstFocusable() {
                for (let i = 0; i < count; ++i) {
                    const row = itemAtIndex(i)
                    if (row && row.enabled)
                        return row
                }
                return footerItem && footerItem.button.visible ? footerItem.button : null
            }
            // The next row that takes clicks, in `step` direction; the button after the last.
            function focusFrom(index, step) {
                for (let i = index + step; i >= 0 && i < count; i += step) {
                    positionViewAtIndex(i, ListView.Contain)
                    const row = itemAtIndex(i)
                    if (row && row.enabled) {
                        row.forceActiveFocus()
                        return true
                    }
                }
                if (step > 0 && footerItem && footerItem.button.visible && footerItem.button.enabled) {
                    positionViewAtEnd()
                    footerItem.button.forceActiveFocus()
                    return true
                }
                return false
            }

            // A row read without an action takes no clicks and drops out of
            // the keys: the focus goes to the next row that does (or the one before).
            function passFocusFrom(row) {
                if (!row || row.enabled || !page.visible)
                    return
                const held = page.Window.activeFocusItem
                if (held && held !== list && held !== page && held.activeFocusOnTab && held.visible)
                    return
                if (!focusFrom(row.index, 1) && !focusFrom(row.index, -1))
                    FocusNavigator.focusFirstIn(page)
            }

            delegate: NotificationRowDesktop {
                id: row
                required property int index
                width: list.width
                onActivated: {
                    page.provider.open(index)
                    Qt.callLater(list.passFocusFrom, row)
                }
                Keys.onUpPressed: (event) => { event.accepted = list.focusFrom(row.index, -1) }
                Keys.onDownPressed: (event) => { event.accepted = list.focusFrom(row.index, 1) }
            }

            footer: Item {
                readonly property alias button: more
                width: list.width
                height: page.provider.hasMore ? 68 : 12
                FocusableControl {
                    id: more
                    objectName: "notificationMore"
                    anchors.centerIn: parent
                    visible: page.provider.hasMore
                    enabled: !page.provider.isLoadingMore
                    width: 160
                    height: 40
                    focusRadius: Theme.radiusMedium
                    Accessible.name: moreText.text
                    onClicked: page.provider.requestNotifications(false)
                    Keys.onUpPressed: (event) => { event.accepted = list.focusFrom(list.count, -1) }
                    Text {
                        id: moreText
                        anchors.centerIn: parent
                        visible: !page.provider.isLoadingMore
                        text: "مشاهده بیشتر"
                        color: more.hovered ? Theme.text : Theme.primary
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: Theme.fontBody
                    }
                    BusyIndicator {
                        objectName: "notificationLoadingMore"
                        anchors.centerIn: parent
                        width: 24
                        height: 24
                        visible: page.provider.isLoadingMore
                        running: visible
                        Material.accent: Theme.primary
                    }
                }
            }
        }
    }
}
