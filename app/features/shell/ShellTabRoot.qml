import QtQuick
import Lumivor

// The page of the history's root: the main tabs and, once the account area was
// opened, the account tabs. Every tab stays built and keeps its state; only the
// chosen one shows.
Item {
    id: root
    objectName: "shellTabRoot"
    // The root entry's sidebar mode.
    property int mode: Shell.Main
    // Set the first time the account area shows, never cleared while the shell lives.
    property bool accountTabsBuilt: false

    onModeChanged: if (mode === Shell.Profile) accountTabsBuilt = true
    Component.onCompleted: if (mode === Shell.Profile) accountTabsBuilt = true

    function clamped(index, count) {
        return Math.max(0, Math.min(index, count - 1))
    }

    // The main tab index itself: a covering episodes page has an index of its own.
    readonly property int mainIndex: mode === Shell.Profile ? 0 : clamped(ShellProvider.mainTabIndex, mainTabs.count)
    readonly property int accountIndex: mode === Shell.Profile ? clamped(ShellProvider.profileTabIndex, profileItems.count) : 0
    NavItemModel { id: profileItems; followsActiveMode: false; mode: Shell.Profile }

    // The tab in view takes the focus when the root comes on top.
    readonly property Item initialFocus: {
        if (mode !== Shell.Profile)
            return mainTabs.itemAt(mainIndex)
        return accountTabs.item ? accountTabs.item.tabs.itemAt(accountIndex) : null
    }

    Item {
        objectName: "mainTabs"
        anchors.fill: parent
        visible: root.mode !== Shell.Profile
        Repeater {
            id: mainTabs
            model: NavItemModel { followsActiveMode: false; mode: Shell.Main }
            ShellTabPage {
                required property int index
                objectName: "mainTab" + index
                anchors.fill: parent
                visible: index === root.mainIndex
                tabIndex: index
                mode: Shell.Main
            }
        }
    }

    Loader {
        id: accountTabs
        objectName: "accountTabs"
        anchors.fill: parent
        active: root.accountTabsBuilt
        visible: root.mode === Shell.Profile
        sourceComponent: Item {
            readonly property alias tabs: profileTabs
            Repeater {
                id: profileTabs
                model: profileItems
                ShellTabPage {
                    required property int index
                    objectName: "profileTab" + index
                    anchors.fill: parent
                    visible: index === root.accountIndex
                    tabIndex: index
                    mode: Shell.Profile
                }
            }
        }
    }
}
