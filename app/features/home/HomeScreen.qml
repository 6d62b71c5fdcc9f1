import QtQuick
import Lumivor
import Lumivor.Browse

// The home tab: the home feed's rows, a shimmer placeholder while there are
// none, the error view when the first load failed. Loads after its first
// frame and whenever the tab becomes visible again.
FocusScope {
    id: screen
    objectName: "homeScreen"

    readonly property var feed: HomeProvider
    // The top page is the home route of the main sidebar mode, at tab 0.
    readonly property bool homeVisible: ShellProvider.visibleMainTab === 0
    property bool isVisible: false
    // The focus navigator's entry into this page.
    readonly property Item initialFocus: rows.visible ? rows.entryCard : null

    function afterNextFrame(callback) {
        const win = screen.Window.window
        if (!win) {
            Qt.callLater(callback)
            return
        }
        const once = () => {
            win.frameSwapped.disconnect(once)
            callback()
        }
        win.frameSwapped.connect(once)
        win.update()
    }

    function onVisibility(value) {
        if (value === isVisible)
            return
        isVisible = value
        if (value)
            afterNextFrame(() => HomeProvider.ensureLoaded())
    }
    onHomeVisibleChanged: onVisibility(homeVisible)
    Component.onCompleted: {
        afterNextFrame(() => HomeProvider.ensureLoaded())
        onVisibility(homeVisible)
    }

    Connections {
        target: HomeProvider
        function onContinueRemovalFailed(message) { ToastUtils.showError(message, screen) }
    }

    HomeSkeleton {
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.topMargin: 8
        visible: screen.feed.count === 0 && !screen.feed.hasError
    }

    CustomErrorWidget {
        objectName: "homeError"
        anchors.fill: parent
        visible: screen.feed.count === 0 && screen.feed.hasError
        error: screen.feed.error
        onRetry: screen.feed.refresh()
    }

    FeedRowsView {
        id: rows
        anchors.fill: parent
        visible: screen.feed.count > 0
        focus: true
        feed: screen.feed
        removeHandler: contentId => HomeProvider.removeContinue(contentId)
    }
}
