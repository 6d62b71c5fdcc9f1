import QtQuick
import Lumivor

// Carries the page id of the shell page inside it; ShellPageTitle and the page's
// own views find it by walking up their parents.
Item {
    readonly property bool isShellPageScope: true
    property var pageId: -1

    // For a page that closes itself: the page host drops it with its fade.
    function closePage() {
        ShellProvider.didRemovePage(pageId)
    }
}
