import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor

// The root application: theme, the root navigator with the splash screen as its
// home, and the toast host.
Item {
    id: app
    LayoutMirroring.enabled: true
    LayoutMirroring.childrenInherit: true
    Material.theme: Material.Dark
    Material.accent: "#4E60FF"
    Material.primary: "#4E60FF"
    Material.background: "#0F0F0F"
    Material.foreground: "white"

    StackView {
        id: navigator
        objectName: "rootNavigator"
        anchors.fill: parent
        focus: true
        property int fadeMs: 600

        replaceEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: navigator.fadeMs }
        }
        replaceExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: navigator.fadeMs }
        }

        initialItem: "qrc:/Lumivor/features/splash/SplashScreen.qml"

        Component.onCompleted: RootNavigator.stack = navigator
        Component.onDestruction: if (RootNavigator.stack === navigator) RootNavigator.stack = null
    }

    // In the window's overlay, so that a modal dialog does not dim its toasts.
    ToastHost {
        parent: Overlay.overlay
        anchors.fill: parent
    }
}
