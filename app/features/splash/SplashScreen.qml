import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.UiKit

// The first screen: the animated logo while the start-up checks run, then the
// next screen, a notice card or the forced-update card.
Rectangle {
    id: splash
    objectName: "splashScreen"
    color: Theme.splashBackground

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

    NoticeCard {
        anchors.centerIn: parent
        visible: !splashModel.updateShown && splashModel.hasNotice
        splashState: splashModel
    }

    UpdateCard {
        anchors.centerIn: parent
        visible: splashModel.updateShown
        splashState: splashModel
    }

    Component.onCompleted: splashModel.start()
}
