import QtQuick
import QtQuick.Controls.Material

// The one application window; its root view is swapped by the boot step.
ApplicationWindow {
    id: window
    visible: false
    color: "#0F0F0F"

    Material.theme: Material.Dark
    Material.accent: "#4E60FF"
    Material.primary: "#4E60FF"
    Material.background: "#0F0F0F"

    function showRoot(file) {
        root.source = file
    }

    Loader {
        id: root
        anchors.fill: parent
        focus: true
        // The keyboard goes to the new root unless it already placed the focus
        // itself (the failure screen focuses its retry button).
        onLoaded: {
            for (let focused = window.activeFocusItem; focused; focused = focused.parent)
                if (focused === item)
                    return
            item.forceActiveFocus()
        }
    }
}
