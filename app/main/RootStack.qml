import QtQuick
import QtQuick.Controls
import Lumivor

// The root navigator's view. RootNavigator owns it: this only carries out the
// swaps, pushes and pops it asks for, with the fade it names.
StackView {
    id: stack
    objectName: "rootNavigator"
    focus: true
    property int fadeMs: 600
    // The screen shown first, once attached (none: the stack stays empty).
    property int home: RootNavigator.None
    // Push and pop fade too (the player page).
    readonly property int pushFadeMs: 300

    replaceEnter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: stack.fadeMs }
    }
    replaceExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: stack.fadeMs }
    }
    pushEnter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: stack.pushFadeMs }
    }
    pushExit: Transition { }
    popEnter: Transition { }
    popExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: stack.pushFadeMs }
    }

    function lvReplaceAll(url, fadeMs, properties) {
        stack.fadeMs = fadeMs
        coveredFocus = []
        const item = stack.depth === 0 ? stack.push(url, properties || {}, StackView.Immediate)
                                       : stack.replace(null, url, properties || {})
        if (item)
            item.forceActiveFocus()
        return item
    }
    // For each pushed screen, the item that had the focus in the screen it
    // covers: popping gives the focus back to it, as it was left.
    property var coveredFocus: []
    function lvPush(url, properties) {
        const before = stack.Window.activeFocusItem
        const item = stack.push(url, properties || {})
        if (item) {
            coveredFocus.push(before)
            item.forceActiveFocus()
        }
        return item
    }
    function lvPop() {
        const item = stack.pop()
        // A destroyed item reads as null.
        const restore = coveredFocus.length > 0 ? coveredFocus.pop() : null
        const below = stack.currentItem
        if (below && restore && restore.visible && restore.enabled && isInside(restore, below))
            restore.forceActiveFocus(restore.focusReason !== undefined ? restore.focusReason : Qt.OtherFocusReason)
        else if (below)
            below.forceActiveFocus()
        return item
    }
    function isInside(item, ancestor) {
        for (let p = item; p; p = p.parent)
            if (p === ancestor)
                return true
        return false
    }

    Component.onCompleted: {
        RootNavigator.attach(stack)
        if (home !== RootNavigator.None)
            RootNavigator.replaceAll(home, 0)
    }
    Component.onDestruction: RootNavigator.detach(stack)
}
