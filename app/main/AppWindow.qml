import QtQuick
import QtQuick.Controls.Material
import Lumivor

// The one application window; its root view is swapped by the boot step.
ApplicationWindow {
    id: window
    visible: false
    color: Theme.pageBackground

    Material.theme: Material.Dark
    Material.accent: Theme.primary
    Material.primary: Theme.primary
    Material.background: Theme.pageBackground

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
