import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.UiKit

// The first screen: the animated logo while the start-up checks run, then the
// next screen, a notice card or the forced-update card.
Rectangle {
    id: splash
    objectName: "splashScreen"
    // Alone in the window, the splash's black is the window's own clear
    // colour: a full-window rectangle would be drawn over it every frame,
    // and compiling its shaders is most of the window's first frame on a
    // software renderer. During a fade the rectangle is drawn, as the
    // screen under or over it shows through, and once it is on its way out.
    readonly property bool ownBackground: !StackView.view || StackView.view.busy || StackView.status !== StackView.Active
    color: ownBackground ? Theme.splashBackground : "transparent"

    Binding {
        target: splash.Window.window
        property: "color"
        value: Theme.splashBackground
        when: !splash.ownBackground
        restoreMode: Binding.RestoreBindingOrValue
    }

    SplashState {
        id: splashModel
        onProceed: screen => RootNavigator.replaceAll(screen, 600)
        onInstallerError: text => ToastUtils.showError(text)
    }

    // The window has no system title bar: a drag anywhere moves it.
    DragHandler {
        target: null
        onActiveChanged: if (active) splash.Window.window.startSystemMove()
    }

    Loader {
        id: loadingView
        anchors.centerIn: parent
        active: !splashModel.updateShown && !splashModel.hasNotice
        sourceComponent: LvLogoAnimation {
            width: Math.max(260, Math.min(420, splash.width * 0.26))
            onFinished: splashModel.logoFinished()
        }
    }

    // The cards are made when shown: the splash's first frame waits for
    // nothing it does not draw.
    Loader {
        anchors.centerIn: parent
        active: !splashModel.updateShown && splashModel.hasNotice
        sourceComponent: NoticeCard { splashState: splashModel }
    }

    Loader {
        anchors.centerIn: parent
        active: splashModel.updateShown
        sourceComponent: UpdateCard { splashState: splashModel }
    }

    Component.onCompleted: splashModel.start()
}
