import QtQuick
import QtQuick.Controls
import Lumivor
import Lumivor.PlayerScreen

// The bottom controls bar, left to right. The play button, the clock and the
// seek bar follow the video item's own per-property signals, so a position
// tick redraws only them.
FocusScope {
    id: bar
    property var facade
    property var video
    property bool shown: true
    property bool seriesItem: false
    readonly property alias playButton: playButton
    readonly property alias qualityButton: qualityButton
    readonly property alias speedButton: speedButton
    // The seek bar's value while dragged; -1 otherwise.
    property real dragValue: -1

    readonly property int total: VideoPlayerScreenDesktop.seekTotal(video ? video.duration : 0)
    readonly property int shownPosition: Math.max(0, Math.min(total, dragValue >= 0 ? Math.floor(dragValue)
                                                  : Math.floor((video ? video.position : 0) / 1000)))

    height: 72
    opacity: shown ? 1 : 0
    enabled: shown
    Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

    // A slider the keys reach like the buttons: the arrows pass it until Enter,
    // Select or A takes it in hand; then Left and Right step it, and Enter,
    // Escape or leaving it lets go.
    component BarSlider: Slider {
        id: slider
        property bool adjusting: false
        signal step(int direction)
        // A click does not take the focus from the page, whose arrows seek.
        focusPolicy: Qt.TabFocus
        onActiveFocusChanged: if (!activeFocus) adjusting = false
        Keys.onPressed: event => {
            switch (event.key) {
            case Qt.Key_Return:
            case Qt.Key_Enter:
            case Qt.Key_Select:
                if (!event.isAutoRepeat)
                    adjusting = !adjusting
                event.accepted = true
                break
            case Qt.Key_Escape:
                event.accepted = adjusting
                adjusting = false
                break
            case Qt.Key_Left:
            case Qt.Key_Right: {
                const forward = event.key === Qt.Key_Right
                // The slider's own stepping is not used: it would take these
                // arrows also while not in hand.
                if (adjusting)
                    step(forward ? 1 : -1)
                else
                    FocusNavigator.move(forward ? FocusNavigator.Right : FocusNavigator.Left)
                event.accepted = true
                break
            }
            }
        }
        Rectangle {
            objectName: "focusRing"
            anchors.fill: parent
            radius: Theme.radiusMedium
            color: "transparent"
            visible: slider.activeFocus
            border.color: slider.adjusting ? Theme.primary : Theme.focusRing
            border.width: slider.adjusting ? 2 : 1.5
        }
    }

    CinematicGlassBox {
        anchors.fill: parent
        radius: Theme.radiusLarge
        padding: 0
        color: Theme.playerBar
    }

    Row {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 10

        PlayerGlassButton {
            objectName: "prevButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: !!bar.facade && bar.facade.hasPrevEpisode
            icon: 0xF8B1
            tip: "قسمت قبل"
            onClicked: bar.facade.playPrevEpisode()
        }
        PlayerGlassButton {
            id: playButton
            objectName: "playButton"
            anchors.verticalCenter: parent.verticalCenter
            width: 52
            height: 52
            glyphSize: 26
            // Pause while playing, and before the player has said whether it plays.
            icon: !bar.video || !bar.video.playingKnown || bar.video.playing ? 0xF8B0 : 0xED40
            tip: "پخش"
            onClicked: bar.facade.playOrPause()
        }
        PlayerGlassButton {
            objectName: "nextButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: !!bar.facade && bar.facade.hasNextEpisode
            icon: 0xF8B2
            tip: "قسمت بعد"
            onClicked: bar.facade.playNextEpisode()
        }
        PlayerGlassButton {
            objectName: "muteButton"
            anchors.verticalCenter: parent.verticalCenter
            // The "iconsax" volume glyphs: 60525 with sound, 60529 at 0.
            icon: bar.facade && bar.facade.volume === 0 ? 0xEC71 : 0xEC6D
            tip: "صدا"
            onClicked: bar.facade.toggleMute()
        }
        BarSlider {
            objectName: "volumeSlider"
            anchors.verticalCenter: parent.verticalCenter
            width: 90
            height: 44
            from: 0
            to: 100
            value: bar.facade ? bar.facade.volume : 100
            onMoved: bar.facade.setVolumeDirect(value)
            onStep: direction => bar.facade.changeVolumeRelative(5 * direction)
        }
        Text {
            objectName: "elapsed"
            anchors.verticalCenter: parent.verticalCenter
            text: VideoPlayerScreenDesktop.clockText(bar.shownPosition)
            textFormat: Text.PlainText
            color: Theme.text
            font.pixelSize: Theme.fontBody
        }
        Item {
            id: seekHolder
            anchors.verticalCenter: parent.verticalCenter
            height: 44
            width: Math.max(80, row.width - row.fixedWidth)
            Rectangle {
                objectName: "bufferedTrack"
                anchors.verticalCenter: parent.verticalCenter
                x: seek.leftPadding
                height: 4
                radius: 2
                color: Theme.playerBuffered
                readonly property int bufferedSeconds: Math.max(bar.shownPosition,
                    Math.min(bar.total, Math.floor((bar.video ? bar.video.buffered : 0) / 1000)))
                width: seek.availableWidth * bufferedSeconds / bar.total
            }
            BarSlider {
                id: seek
                objectName: "seekBar"
                anchors.fill: parent
                from: 0
                to: bar.total
                value: bar.shownPosition
                palette.dark: Theme.primary
                onStep: direction => bar.facade.seekRelativeSeconds(10 * direction)
                onPressedChanged: {
                    if (pressed) {
                        bar.facade.startHideTimer()
                        bar.dragValue = value
                    } else if (bar.dragValue >= 0) {
                        bar.facade.seekToSeconds(Math.floor(bar.dragValue))
                        bar.dragValue = -1
                    }
                }
                onMoved: bar.dragValue = value
            }
        }
        Text {
            objectName: "remaining"
            anchors.verticalCenter: parent.verticalCenter
            text: "-" + VideoPlayerScreenDesktop.clockText(Math.max(0, Math.floor((bar.video ? bar.video.duration : 0) / 1000) - bar.shownPosition))
            textFormat: Text.PlainText
            color: Theme.textSubtle
            font.pixelSize: Theme.fontBody
        }
        PlayerGlassButton {
            objectName: "episodesButton"
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.seriesItem
            icon: 0xF8B8
            tip: "قسمت‌های سریال"
            hoverTip: tip
            onClicked: bar.facade.toggleEpisodesPanel()
        }
        PlayerGlassButton {
            id: qualityButton
            objectName: "qualityButton"
            anchors.verticalCenter: parent.verticalCenter
            glyph: "HD"
            glyphSize: 15
            glyphColor: bar.facade && bar.facade.openTooltip === "quality" ? Theme.primary : Theme.text
            tip: "کیفیت"
            onClicked: {
                bar.facade.startHideTimer()
                bar.facade.toggleTooltip("quality")
            }
        }
        PlayerGlassButton {
            id: speedButton
            objectName: "speedButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: 0xF8B3
            glyphColor: bar.facade && bar.facade.openTooltip === "speed" ? Theme.primary : Theme.text
            tip: "سرعت"
            onClicked: {
                bar.facade.startHideTimer()
                bar.facade.toggleTooltip("speed")
            }
        }
        PlayerGlassButton {
            objectName: "fitButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: bar.facade && bar.facade.fitCover ? 0xF8B7 : 0xF8B6
            tip: "نسبت تصویر"
            hoverTip: tip
            onClicked: bar.facade.toggleFitCover()
        }
        PlayerGlassButton {
            objectName: "fullscreenButton"
            anchors.verticalCenter: parent.verticalCenter
            icon: bar.facade && bar.facade.isFullscreen ? 0xF8B5 : 0xF8B4
            tip: "تمام صفحه (F)"
            hoverTip: tip
            onClicked: bar.facade.toggleFullscreen()
        }

        // Everything but the seek bar.
        readonly property real fixedWidth: {
            let w = 0
            for (let i = 0; i < children.length; ++i) {
                const c = children[i]
                if (c !== seekHolder && c.visible)
                    w += c.width + spacing
            }
            return w + leftPadding + rightPadding
        }
    }
}
