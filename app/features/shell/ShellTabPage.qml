import QtQuick
import Lumivor

// One tab of the tab root: the entry's page view, kept alive while hidden. Its views ask ShellPageScope whether it
// is the tab in view.
ShellPageScope {
    id: tab
    required property string title
    required property url screen
    property int mode: Shell.Main
    property int tabIndex: 0
    pageId: 0
    pageVisible: (mode === Shell.Profile ? ShellProvider.visibleProfileTab : ShellProvider.visibleMainTab) === tabIndex
    // For tests: the loaded page.
    readonly property Item item: loader.item

    Loader {
        id: loader
        anchors.fill: parent
        Component.onCompleted: setSource(tab.screen, {})
    }
}
