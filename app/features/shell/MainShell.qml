import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor

// The screen the user works in after start-up: title bar, sidebar, header and
// the page host over ShellProvider's history.
Rectangle {
    id: shell
    objectName: "mainShell"
    color: "#0F0F0F"

    // The notification state holder comes with the browsing area; until then
    // there is nothing unread.
    readonly property int unreadCount: typeof NotificationProvider !== "undefined" ? NotificationProvider.unreadCount : 0

    Component.onCompleted: Qt.callLater(function () {
        if (typeof NotificationProvider !== "undefined")
            NotificationProvider.fetchUnreadCount()
        if (typeof PaymentController !== "undefined")
            PaymentController.restore()
    })

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        SystemWindowHeader {
            Layout.fillWidth: true
            Layout.preferredHeight: 36
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            DynamicSidebarDesktop {
                id: sidebar
                Layout.fillHeight: true
                Layout.preferredWidth: sidebar.shownWidth
                onSettingsRequested: settings.open()
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                AppHeaderDock {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 70
                    Layout.topMargin: 8
                    Layout.leftMargin: 8
                    Layout.rightMargin: 12
                    showBack: ShellProvider.currentRoute !== "home" || ShellProvider.sidebarMode === "profile"
                    title: ShellProvider.pageTitle
                    unreadCount: shell.unreadCount
                    onSearchClicked: ShellProvider.openSearch()
                    onBackClicked: ShellProvider.goBack()
                    onNotificationsClicked: ShellProvider.openNotifications()
                }

                ShellPageHost {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }
    }

    // The mouse's back button anywhere in the screen. Other buttons pass through.
    // (With the focus navigator attached to the window, it takes the button first
    // and reports it as back().)
    MouseArea {
        objectName: "backButtonArea"
        anchors.fill: parent
        z: 100
        acceptedButtons: Qt.BackButton
        onPressed: ShellProvider.goBack()
    }
    Connections {
        target: FocusNavigator
        function onBack() {
            if (shell.visible && !settings.visible)
                ShellProvider.goBack()
        }
    }

    SettingsDialogDesktop {
        id: settings
        backdrop: shell
    }
}
