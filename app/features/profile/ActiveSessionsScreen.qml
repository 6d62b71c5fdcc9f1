import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// Profile tab 1: the devices signed in to the account, the current one first,
// with buttons that end one other session or all of them.
Item {
    id: screen
    objectName: "activeSessionsScreen"

    readonly property Item initialFocus: revokeAll.visible ? revokeAll : (failed ? sessionsError : list)
    readonly property bool failed: ProfileProvider.sessionsError !== "" && !ProfileProvider.isSessionsLoading
                                   && sessions.count === 0
    readonly property ProfileSessionModel sessions: ProfileProvider.sessionsModel

    ActiveSessionsState {
        id: sessionsLogic
        shown: screen.ShellPageScope.pageVisible
    }
    readonly property ActiveSessionsState sessionsState: sessionsLogic

    // Opened before the list came: the header button, once shown, is the first control.
    // The last other session ended: only this device's card is left, which has
    // no control, so the focus goes to the tab's sidebar entry.
    Connections {
        target: screen.sessions
        function onCountChanged() { Qt.callLater(screen.placeFocus) }
    }
    Connections {
        target: screen.Window.window
        function onActiveFocusItemChanged() { Qt.callLater(screen.placeFocus) }
    }
    function placeFocus() {
        if (!sessionsLogic.shown || (ProfileProvider.isSessionsLoading && screen.sessions.count === 0))
            return
        // The focus fell onto the list or onto the card the list hands it to
        // when rows come, or past it onto the tab around this screen, or
        // stayed on a control that is hidden now.
        const held = screen.Window.activeFocusItem
        if (!held)
            return
        let fell = held === list || held.parent === list.contentItem
        for (let up = screen.parent; up && !fell; up = up.parent)
            fell = up === held
        for (let up = held.parent; up && !fell && !held.visible; up = up.parent)
            fell = up === screen
        if (!fell)
            return
        if (revokeAll.visible)
            revokeAll.forceActiveFocus()
        else if (screen.failed)
            FocusNavigator.focusFirstIn(sessionsError)
        else
            ShellProvider.focusSidebarEntry()
    }

    CinematicGlassBox {
        anchors.fill: parent
        anchors.margins: 16
        radius: Theme.radiusCard
        padding: 20

        ColumnLayout {
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            spacing: 14

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                LvIcon { glyph: 0xEB34; size: 28; color: Theme.primary }
                ColumnLayout {
                    spacing: 2
                    Label {
                        text: "نشست‌های فعال"
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: Theme.fontTitle
                        color: Theme.text
                    }
                    Label {
                        text: "مدیریت دستگاه‌هایی که به حساب شما متصل هستند."
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontCaption + 1
                        color: Theme.textDimmed
                    }
                }
                Item { Layout.fillWidth: true }
                ProfileButton {
                    id: revokeAll
                    objectName: "revokeAllButton"
                    visible: screen.sessions.count > 1
                    fill: Theme.error
                    glyph: 0xEAE9
                    text: "تمام نشست‌های دیگر را خاتمه دهید"
                    onClicked: sessionsLogic.revokeAllOthers()
                }
            }

            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                BusyIndicator {
                    objectName: "sessionsSpinner"
                    anchors.centerIn: parent
                    visible: ProfileProvider.isSessionsLoading && screen.sessions.count === 0
                    running: visible
                    Material.accent: Theme.primary
                }

                // A failed load with nothing listed: the error with retry.
                CustomErrorWidget {
                    id: sessionsError
                    objectName: "sessionsError"
                    anchors.fill: parent
                    visible: screen.failed
                    error: ProfileProvider.sessionsError
                    onRetry: sessionsLogic.retry()
                }

                ListView {
                    id: list
                    objectName: "sessionsList"
                    anchors.fill: parent
                    visible: !(ProfileProvider.isSessionsLoading && screen.sessions.count === 0) && !screen.failed
                    clip: true
                    spacing: 10
                    model: screen.sessions
                    boundsBehavior: Flickable.StopAtBounds
                    // Its own Up and Down kept the focus on a card's button.
                    keyNavigationEnabled: false
                    delegate: SessionCard {
                        width: ListView.view.width
                        onRevokeClicked: sessionsLogic.revoke(sessionId)
                    }
                }
            }
        }
    }
}
