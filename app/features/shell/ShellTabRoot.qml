import QtQuick
import Lumivor

// The page of the history's root: the main tabs and, once the account area was
// opened, the account tabs. Every tab stays built and keeps its state; only the
// chosen one shows.
Item {
    id: root
    objectName: "shellTabRoot"
    // The root entry's sidebar mode.
    property string mode: "main"
    // Set the first time the account area shows, never cleared while the shell lives.
    property bool accountTabsBuilt: false

    onModeChanged: if (mode === "profile") accountTabsBuilt = true
    Component.onCompleted: if (mode === "profile") accountTabsBuilt = true

    function clamped(index, count) {
        return Math.max(0, Math.min(index, count - 1))
    }

    // The main tab index itself: a covering episodes page has an index of its own.
    readonly property int mainIndex: mode === "profile" ? 0 : clamped(ShellProvider.mainTabIndex, ShellProvider.mainNavItems.length)
    readonly property int accountIndex: mode === "profile" ? clamped(ShellProvider.profileTabIndex, ShellProvider.profileNavItems.length) : 0

    Item {
        objectName: "mainTabs"
        anchors.fill: parent
        visible: root.mode !== "profile"
        Repeater {
            model: ShellProvider.mainNavItems
            ShellTabPage {
                required property var modelData
                required property int index
                objectName: "mainTab" + index
                anchors.fill: parent
                visible: index === root.mainIndex
                entry: modelData
                tabIndex: index
                mode: "main"
            }
        }
    }

    Loader {
        objectName: "accountTabs"
        anchors.fill: parent
        active: root.accountTabsBuilt
        visible: root.mode === "profile"
        sourceComponent: Item {
            Repeater {
                model: ShellProvider.profileNavItems
                ShellTabPage {
                    required property var modelData
                    required property int index
                    objectName: "profileTab" + index
                    anchors.fill: parent
                    visible: index === root.accountIndex
                    entry: modelData
                    tabIndex: index
                    mode: "profile"
                }
            }
        }
    }
}
