import QtQuick
import Lumivor

// One tab of the tab root: the entry's page view (a stand-in while its area is
// not built), kept alive while hidden and told whether it is the tab in view.
Loader {
    id: tab
    property var entry: ({})
    property string mode: "main"
    property int tabIndex: 0
    // The same test as ShellProvider.isTabVisible, written out so the binding follows it.
    readonly property bool tabVisible: ShellProvider.currentRoute === "home" && ShellProvider.sidebarMode === mode
                                       && ShellProvider.currentTabIndex === tabIndex

    Component.onCompleted: {
        const screen = entry.screen ? entry.screen.toString() : ""
        if (screen !== "")
            setSource(screen, {})
        else
            setSource("qrc:/Lumivor/features/shell/ShellStandInPage.qml", { kind: entry.title, args: { tab: tabIndex } })
    }

    // Pages that declare tabVisible are told; others ask ShellProvider themselves.
    function tell() {
        if (item && item.tabVisible !== undefined)
            item.tabVisible = tabVisible
    }
    onLoaded: tell()
    onTabVisibleChanged: tell()
}
