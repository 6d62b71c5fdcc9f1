import QtQuick
import QtQuick.Window
import QtQuick.Controls
import QtQuick.Controls.Material
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Player
import Lumivor.Account

// The full-window sign-in screen: the muted intro loop with a hint to press a
// key, and the glass panel with the forms sliding in over a blurred backdrop.
// The screen itself is the focus node that handles the keys its controls leave.
Item {
    id: screen
    objectName: "cinematicAuthScreen"
    focus: true

    readonly property alias authState: authState
    readonly property bool blurOn: AppSettingsService.enableBlur && !AppSettingsService.lowPerformanceMode

    CinematicAuthState {
        id: authState
        onFocusScreenRequested: screen.forceActiveFocus()
        // Another form by its buttons, or an arrow on the screen: the keys go
        // to the form's first control, once its slot has taken over.
        onFocusFormRequested: Qt.callLater(screen.focusForm)
    }
    Component.onDestruction: authState.dispose()
    function focusForm() {
        if (authState.formShown && forms.current)
            FocusNavigator.focusFirstIn(forms.current)
    }

    // M mutes wherever the focus is outside the form, the mute and title-bar
    // buttons included; other keys there are theirs and the navigator's.
    Keys.onPressed: (event) => {
        const outsideForm = event.key === Qt.Key_M && !screen.holds(panel, screen.Window.activeFocusItem)
        event.accepted = authState.handleKey(event.key, screen.activeFocus || outsideForm)
    }
    function holds(area, item) {
        for (let p = item; p; p = p.parent)
            if (p === area)
                return true
        return false
    }

    // The video and its backdrop: what the glass panel blurs.
    Item {
        id: scene
        anchors.fill: parent

        Rectangle { anchors.fill: parent; color: Theme.videoBackground }

        MpvVideoItem {
            id: video
            objectName: "introVideo"
            anchors.fill: parent
            engine: authState.player
            // Not a source: that way is for the service's streams.
            Component.onCompleted: authState.playIntro()
            fillMode: MpvVideoItem.Cover
            volume: authState.muted ? 0 : 100
        }

        Item {
            id: backdrop
            objectName: "authBackdrop"
            anchors.fill: parent
            opacity: authState.formShown ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 600 } }

            Loader {
                anchors.fill: parent
                active: screen.blurOn && backdrop.visible
                sourceComponent: GaussianBlur {
                    source: video
                    deviation: 12
                    radius: 24
                    samples: 49
                }
            }
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: Theme.signInVideoVeil }
                }
            }
        }
    }

    // A click on anything that is not a control gives the keys back to the screen.
    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => { screen.forceActiveFocus(); mouse.accepted = false }
    }

    LiquidGlassContainer {
        id: panel
        objectName: "authPanel"
        backdrop: scene
        anchors.verticalCenter: parent.verticalCenter
        // Physical x: the right edge 64 px in while shown, 600 px beyond the window otherwise.
        x: authState.formShown ? screen.width - 64 - width : screen.width + 600 - width
        Behavior on x { NumberAnimation { duration: 700; easing.type: Easing.OutExpo } }
        height: forms.height + 2 * padding
        enabled: authState.formShown

        Item {
            id: forms
            width: parent.width
            height: current ? current.implicitHeight : 0
            Behavior on height { NumberAnimation { duration: 400; easing.type: Easing.OutCubic } }
            readonly property Item current: [loginForm, codeForm, resetForm, easyLoginForm][authState.mode]

            FormSlot {
                mode: CinematicAuthState.Login
                LoginForm { id: loginForm; width: parent.width; authState: screen.authState }
            }
            FormSlot {
                mode: CinematicAuthState.Code
                CodeForm { id: codeForm; width: parent.width; authState: screen.authState }
            }
            FormSlot {
                mode: CinematicAuthState.ForgotPassword
                ResetForm { id: resetForm; width: parent.width; authState: screen.authState }
            }
            FormSlot {
                mode: CinematicAuthState.EasyLogin
                EasyLoginForm { id: easyLoginForm; width: parent.width; authState: screen.authState }
            }
        }
    }

    // After the panel, so that the focus chain leads from the screen into the form.
    AuthTitleBar {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
    }

    Label {
        id: hint
        objectName: "authHint"
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 72
        text: "برای ورود یک کلید را فشار دهید"
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontTitle
        color: Theme.text
        property real rise: 0.3
        opacity: authState.formShown ? 0 : rise
        Behavior on opacity { NumberAnimation { duration: 300 } }
        NumberAnimation on rise { from: 0.3; to: 1; duration: 1000 }
    }

    FocusableControl {
        // Near the window's top left corner, whatever the layout direction.
        id: muteButton
        objectName: "muteButton"
        LayoutMirroring.enabled: false
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.leftMargin: 24
        anchors.topMargin: 48
        width: 44
        height: 44
        focusRadius: width / 2
        Accessible.name: "Mute/Unmute (M)"
        opacity: authState.formShown ? 0 : 1
        visible: opacity > 0
        // Out of the keys' way while it fades with the form coming in.
        enabled: !authState.formShown
        Behavior on opacity { NumberAnimation { duration: 300 } }
        onClicked: authState.toggleMute()
        ToolTip.visible: hovered
        ToolTip.delay: 500
        ToolTip.text: "Mute/Unmute (M)"

        Rectangle {
            z: -1
            anchors.fill: parent
            radius: width / 2
            color: muteButton.hovered ? Theme.pressed : Theme.hoverFaint
        }
        LvIcon {
            objectName: "muteIcon"
            anchors.centerIn: parent
            glyph: authState.muted ? 0xECA0 : 0xEC9C
            size: 22
        }
    }

    // One form of the panel: cross-fades in when its mode is chosen.
    component FormSlot: Item {
        property int mode
        readonly property bool chosen: authState.mode === mode
        width: parent.width
        height: childrenRect.height
        opacity: chosen ? 1 : 0
        // The chosen one at once, so that it can take the focus as it fades in.
        visible: chosen || opacity > 0
        enabled: chosen
        Behavior on opacity { NumberAnimation { duration: 300 } }
    }
}
