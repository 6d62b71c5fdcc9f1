import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumivor.Player

// A video with the usual controls: play and pause, a seek bar, the time and mute.
Item {
    id: root

    property alias source: video.source
    property alias engine: video.engine
    property alias fillMode: video.fillMode
    property alias muted: video.muted
    readonly property alias video: video

    function formatTime(ms) {
        const total = Math.max(0, Math.floor(ms / 1000))
        const minutes = Math.floor(total / 60)
        const seconds = total % 60
        return minutes + ":" + (seconds < 10 ? "0" : "") + seconds
    }

    MpvVideoItem {
        id: video
        anchors.fill: parent
    }

    Pane {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        opacity: 0.85
        // A timeline runs left to right in every language.
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true

        // The seek bar on a row of its own above the buttons: it takes Left
        // and Right for seeking, so Up and Down lead to and from it, and the
        // buttons stay reachable from one another.
        ColumnLayout {
            anchors.fill: parent
            spacing: 4

            Slider {
                id: seekBar
                objectName: "videoSeekBar"
                Layout.fillWidth: true
                from: 0
                to: Math.max(1, video.duration)
                value: pressed ? value : video.position
                enabled: video.duration > 0
                onMoved: video.seek(value)
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8

                ToolButton {
                    id: playButton
                    objectName: "videoPlayPause"
                    text: video.playing ? "\u275A\u275A" : "\u25B6"
                    focus: true
                    Accessible.name: video.playing ? qsTr("Pause") : qsTr("Play")
                    onClicked: video.playing ? video.pause() : video.play()
                }

                Label {
                    objectName: "videoTime"
                    Layout.fillWidth: true
                    text: root.formatTime(video.position) + " / " + root.formatTime(video.duration)
                    textFormat: Text.PlainText
                }

                ToolButton {
                    objectName: "videoMute"
                    text: video.muted ? "\u2715" : "\u266A"
                    Accessible.name: video.muted ? qsTr("Unmute") : qsTr("Mute")
                    onClicked: video.muted = !video.muted
                }
            }
        }
    }
}
