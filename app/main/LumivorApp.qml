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
    Material.accent: Theme.primary
    Material.primary: Theme.primary
    Material.background: Theme.pageBackground
    Material.foreground: Theme.backgroundForeground

    RootStack {
        anchors.fill: parent
        home: RootNavigator.SplashScreen
    }

    // In the window's overlay, so that a modal dialog does not dim its toasts.
    ToastHost {
        parent: Overlay.overlay
        anchors.fill: parent
    }
}
