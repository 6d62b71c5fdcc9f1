import QtQuick
import QtQuick.Controls
import Lumivor
import Lumivor.Player
import Lumivor.Title

// The trailer over the whole window: a 16:9 video with the standard controls
// and a close button. The player exists from opening to closing: however the
// dialog closes, it is stopped and then freed with its view.
Popup {
    id: dialog
    objectName: "trailerDialog"

    // The trailer's address; only http(s) is handed to the player.
    property string url: ""
    // The player while open, else null.
    readonly property var video: content.item ? content.item.video : null
    // The item that had the focus before, given it back on closing.
    property Item returnFocus: null

    parent: Overlay.overlay
    x: 40
    y: 40
    width: parent ? parent.width - 80 : 0
    height: parent ? parent.height - 80 : 0
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Theme.barrier }
    background: Rectangle { color: Theme.videoBackground }

    function show(address, from) {
        returnFocus = from
        url = address
        open()
    }
    function playable(address) { return /^https?:\/\//i.test(address) }

    // Closing stops the trailer and frees its player at once: without an
    // address the player's view goes, and its engine stops the file before it
    // is freed. Nothing is left paused behind the closing dialog.
    onAboutToHide: url = ""
    onClosed: {
        if (returnFocus)
            returnFocus.forceActiveFocus(Qt.OtherFocusReason)
    }

    contentItem: FocusScope {
        FocusArea.enabled: true
        focus: true

        Loader {
            id: content
            objectName: "trailerPlayer"
            anchors.centerIn: parent
            // Contained at 16:9 with black bars.
            readonly property real fit: Math.min(parent.width / 16, parent.height / 9)
            width: fit * 16
            height: fit * 9
            active: dialog.opened && dialog.playable(dialog.url)
            focus: true
            sourceComponent: VideoPlayer {
                focus: true
                source: dialog.url
                fillMode: MpvVideoItem.Contain
            }
        }

        FocusableControl {
            objectName: "trailerClose"
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 8
            // At the top right whatever the reading direction.
            LayoutMirroring.enabled: false
            width: 40
            height: 40
            focusRadius: 20
            Accessible.name: "بستن"
            onClicked: dialog.close()
            LvIcon { anchors.centerIn: parent; glyph: 0xED44; size: 28; color: Theme.text }
        }
    }
}
