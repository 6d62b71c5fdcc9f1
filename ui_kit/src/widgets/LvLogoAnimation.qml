import QtQuick
import Qt.labs.lottieqt

// The animated logo of the splash screen. It plays the first 42 % of its
// animation once, at the animation's own speed, stops on that frame and emits
// finished(). Set `width`; the height follows (designed at 280 by 375).
Item {
    id: logo

    // The animation file; a file that cannot be loaded leaves an empty box.
    property url source: "qrc:/Lumivor/UiKit/assets/animations/logo_badge_white_text.json"

    // Emitted once the logo stands still (also when its file is missing).
    signal finished()

    readonly property real designWidth: 280
    readonly property real scaleFactor: width / designWidth
    // The share of the animation that plays.
    readonly property real upperBound: 0.42
    // The controller's value: the animation's progress, 0 at its first frame.
    readonly property alias progress: controllerTarget.value
    // How long the visible part plays: the animation's duration times 0.42.
    readonly property int playDurationMs: _controller.duration
    readonly property bool loadFailed: animation.status === LottieAnimation.Error

    implicitWidth: designWidth
    implicitHeight: 375 * scaleFactor
    clip: true

    Accessible.role: Accessible.Graphic
    Accessible.name: "لومیور"

    // Drawn at 1920 by 1080 design pixels times the scale, not shrunk to the
    // box: centred across, and just below the centre down (alignment
    // 0.00709… on a scale from -1 at the top to 1 at the bottom).
    Item {
        id: stage
        width: 1920 * logo.scaleFactor
        height: 1080 * logo.scaleFactor
        x: (logo.width - width) / 2
        y: (logo.height - height) * (1 + 0.007092198581560183) / 2

        LottieAnimation {
            id: animation
            objectName: "logoAnimation"
            // The player paints in the animation's own 1920 by 1080 pixels
            // from its top-left corner; the scale makes them the stage's.
            // It paints only as far as the box's right and bottom edges: the
            // rest is clipped anyway, and every frame is painted and
            // uploaded whole (more than half the pixels at the full size).
            transformOrigin: Item.TopLeft
            scale: logo.scaleFactor
            smooth: true
            // Hidden until the animation is parsed and past its first frame,
            // in which every layer is still transparent: until then it would
            // only upload an empty texture, and on a software renderer
            // compile the texture's shaders in the window's first frame.
            visible: status === LottieAnimation.Ready && controllerTarget.value > 0
            // Painted at the size it is shown, never above its own: below
            // the animation's size that is fewer pixels to paint and upload
            // each frame.
            textureSize: logo.scaleFactor < 1 ? Qt.size(Math.ceil(paintedWidth * logo.scaleFactor), Math.ceil(paintedHeight * logo.scaleFactor))
                                              : Qt.size(0, 0)
            source: logo.source
            autoPlay: false
            loops: 1
            quality: LottieAnimation.HighQuality

            readonly property real paintedWidth: Math.min(1920, Math.ceil((logo.width - stage.x) / logo.scaleFactor))
            readonly property real paintedHeight: Math.min(1080, Math.ceil((logo.height - stage.y) / logo.scaleFactor))
            // After the player has sized itself to the animation on loading.
            Binding on width { value: animation.paintedWidth; when: animation.status === LottieAnimation.Ready }
            Binding on height { value: animation.paintedHeight; when: animation.status === LottieAnimation.Ready }

            onStatusChanged: {
                if (status === LottieAnimation.Ready)
                    logo._play()
                else if (status === LottieAnimation.Error)
                    logo._finishAfterNextFrame()
            }
        }
    }

    QtObject {
        id: controllerTarget
        property real value: 0
        onValueChanged: {
            const span = animation.endFrame - animation.startFrame
            animation.gotoAndStop(Math.round(animation.startFrame + value * span))
        }
    }

    NumberAnimation {
        id: _controller
        target: controllerTarget
        property: "value"
        from: 0
        to: logo.upperBound
        duration: 0
        onFinished: logo.finished()
    }

    function _play() {
        // getDuration() is in seconds: the whole animation at its frame rate.
        _controller.duration = Math.round(animation.getDuration() * 1000 * upperBound)
        _controller.restart()
    }

    function _finishAfterNextFrame() {
        const win = logo.Window.window
        if (win && win.visible) {
            const once = function () {
                win.frameSwapped.disconnect(once)
                logo.finished()
            }
            win.frameSwapped.connect(once)
            win.requestUpdate()
        } else {
            Qt.callLater(logo.finished)
        }
    }
}
