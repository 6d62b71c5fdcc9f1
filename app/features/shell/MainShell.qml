import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Account
import Lumivor.Browse

// The screen the user works in after start-up: title bar, sidebar, header and
// the page host over ShellProvider's history.
Rectangle {
    id: shell
    objectName: "mainShell"
    color: Theme.pageBackground

    // Behind the sidebar and the header: what their glass blurs.
    Item {
        id: backdropLayer
        objectName: "shellBackdrop"
        anchors.fill: parent
        // A wash centred at (85 %, 5 %) of the window, 60 % of it wide and
        // high. Drawn only over the part it colours: beyond its ellipse it is
        // transparent, and a full-window pass costs the software renderer
        // several milliseconds a frame.
        RadialGradient {
            x: parent.width * 0.25
            width: parent.width * 0.75
            height: parent.height * 0.65
            horizontalOffset: parent.width * 0.85 - (x + width / 2)
            verticalOffset: parent.height * 0.05 - height / 2
            horizontalRadius: parent.width * 0.6
            verticalRadius: parent.height * 0.6
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.primaryWash }
                GradientStop { position: 1; color: "transparent" }
            }
        }
    }
    Component.onDestruction: if (GlassBackdrop.item === backdropLayer) GlassBackdrop.item = null

    // After the first frame.
    Component.onCompleted: {
        GlassBackdrop.item = backdropLayer
        Qt.callLater(shell.startUp)
    }
    function startUp() {
        NotificationProvider.fetchUnreadCount()
        PaymentController.restore()
    }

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
                    showBack: ShellNavigator.showsBackButton
                    title: ShellProvider.pageTitle
                    unreadCount: NotificationProvider.unreadCount
                    onSearchClicked: ShellProvider.openSearch()
                    onBackClicked: ShellNavigator.back()
                    onNotificationsClicked: ShellProvider.openNotifications()
                }

                ShellPageHost {
                    takesFocus: !shell.StackView.view || shell.StackView.status === StackView.Active
                                || shell.StackView.status === StackView.Activating
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                }
            }
        }
    }

    // The mouse's back button, a remote's Back key and the game pad's B,
    // which the focus navigator takes for the whole window once no popup is
    // left to close. Where going back changes nothing (the home tab's root),
    // it takes the user to the sidebar's chosen entry.
    Connections {
        target: FocusNavigator
        function onBack() {
            if (!shell.visible)
                return
            if (ShellNavigator.canGoBack)
                ShellNavigator.back()
            else
                ShellProvider.focusSidebarEntry()
        }
    }

    SettingsDialogDesktop {
        id: settings
        backdrop: shell
    }

    // Every finished purchase gets its result dialog, each its own.
    PaymentResultRelay {
        id: paymentResults
        onShowResult: (purchase) => shell.showPaymentResult(purchase)
    }
    Component {
        id: resultDialog
        PaymentResultDialog {}
    }
    function showPaymentResult(purchase) {
        const dialog = resultDialog.createObject(shell, {
            purchase: purchase,
            historyAction: function() { ShellProvider.openPurchases() }
        })
        dialog.closed.connect(function() {
            paymentResults.dialogClosed(purchase)
            dialog.destroy()
        })
        dialog.open()
    }
}
