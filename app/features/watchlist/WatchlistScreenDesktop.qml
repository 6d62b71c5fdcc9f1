import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Account
import Lumivor.Browse

// The watchlist tab: its heading over the grid of saved titles for a signed-in
// user, or the sign-in prompt for a guest. Each return to the tab reloads the
// first page silently; staying on it does not.
Item {
    id: page
    objectName: "watchlistScreen"

    readonly property bool signedIn: AuthProvider.status === AuthProvider.Authenticated
    readonly property bool tabVisible: ShellPageScope.pageVisible
    property bool wasVisible: false
    property bool gone: false
    readonly property Item initialFocus: content.item ? content.item.initialFocus : null

    onTabVisibleChanged: noticeVisibility()
    // The cards come after the tab took the focus: the focus, still on the tab
    // (or around it), moves to the first card once it shows.
    onInitialFocusChanged: Qt.callLater(page.passHeldFocus)
    function passHeldFocus() {
        if (page.tabVisible)
            FocusNavigator.passHeldFocus(page, page.initialFocus)
    }
    Component.onCompleted: noticeVisibility()
    Component.onDestruction: gone = true

    function noticeVisibility() {
        if (tabVisible && !wasVisible) {
            wasVisible = true
            if (signedIn)
                Qt.callLater(function() { if (!page.gone) WatchlistProvider.requestFetch(true, true) })
        } else if (!tabVisible && wasVisible) {
            wasVisible = false
        }
    }

    Row {
        id: heading
        objectName: "watchlistHeading"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.margins: 24
        spacing: 10
        LvIcon {
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xEAA2
            size: 26
            color: Theme.primary
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "لیست تماشای من"
            color: Theme.text
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontHeadline
        }
    }

    Loader {
        id: content
        anchors.top: heading.bottom
        anchors.topMargin: 20
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        sourceComponent: page.signedIn ? gridContent : guestView
    }

    Component {
        id: gridContent
        WatchlistGridContent { }
    }

    Component {
        id: guestView
        Item {
            objectName: "watchlistGuest"
            readonly property Item initialFocus: signIn
            Column {
                anchors.centerIn: parent
                spacing: 18
                LvIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: 0xEAE4
                    size: 72
                    color: Theme.iconFaint
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "برای مشاهده و مدیریت لیست تماشا وارد حساب کاربری شوید"
                    color: Theme.textDimmed
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBodyLarge
                }
                FocusableControl {
                    id: signIn
                    objectName: "watchlistSignIn"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: signInText.implicitWidth + 48
                    height: 44
                    focusRadius: Theme.radiusMedium
                    Accessible.name: signInText.text
                    // The sign-in screen takes the page's place on the shell's navigator.
                    onClicked: ShellNavigator.replace(Shell.SignIn)
                    Rectangle {
                        anchors.fill: parent
                        radius: Theme.radiusMedium
                        color: signIn.hovered ? Qt.lighter(Theme.primary, 1.1) : Theme.primary
                    }
                    Text {
                        id: signInText
                        anchors.centerIn: parent
                        text: "ورود به حساب کاربری"
                        color: Theme.text
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: Theme.fontBody
                    }
                }
            }
        }
    }
}
