import QtQuick
import Lumivor

// One tab of the tab root: the entry's page view (a stand-in while its area is
// not built), kept alive while hidden and told whether it is the tab in view.
Loader {
    id: tab
    property var entry: ({})
    property string mode: "main"
    property int index: 0
    readonly property bool tabVisible: {
        void (ShellProvider.currentRoute + ShellProvider.sidebarMode + ShellProvider.currentTabIndex)
        return ShellProvider.isTabVisible(mode, index)
    }

    Component.onCompleted: {
        const screen = entry.screen ? entry.screen.toString() : ""
        if (screen !== "")
            setSource(screen, {})
        else
            setSource("qrc:/Lumivor/features/shell/ShellStandInPage.qml", { kind: entry.title, args: { tab: index } })
    }

    Binding {
        target: tab.item
        property: "tabVisible"
        value: tab.tabVisible
        when: tab.item !== null && tab.item.tabVisible !== undefined
    }
}
