import QtQuick
import QtQuick.Layouts
import Lumivor

// The page of the history's root: the main tabs and, once the account area was
// opened, the account tabs. Every tab stays built and keeps its state.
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

    StackLayout {
        anchors.fill: parent
        currentIndex: root.mode === "profile" ? 1 : 0

        StackLayout {
            id: mainStack
            objectName: "mainTabs"
            // The main tab index itself: a covering episodes page has its own.
            currentIndex: root.mode === "profile" ? 0 : root.clamped(ShellProvider.mainTabIndex, count)
            Repeater {
                model: ShellProvider.mainNavItems
                ShellTabPage {
                    required property var modelData
                    required property int index
                    entry: modelData
                    tabIndex: index
                    mode: "main"
                    objectName: "mainTab" + index
                }
            }
        }

        Loader {
            id: accountStack
            objectName: "accountTabs"
            active: root.accountTabsBuilt
            sourceComponent: StackLayout {
                currentIndex: root.mode === "profile" ? root.clamped(ShellProvider.profileTabIndex, count) : 0
                Repeater {
                    model: ShellProvider.profileNavItems
                    ShellTabPage {
                        required property var modelData
                        required property int index
                        entry: modelData
                        tabIndex: index
                        mode: "profile"
                        objectName: "profileTab" + index
                    }
                }
            }
        }
    }
}
