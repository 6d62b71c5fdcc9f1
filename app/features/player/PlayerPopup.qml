import QtQuick
import QtQuick.Controls
import Lumivor
import Lumivor.PlayerScreen

// The quality or speed list, above its button. The entries scroll when they
// are taller than the room the popup has.
CinematicGlassBox {
    id: popup
    property var facade
    // The current version's qualities (the page's quality list).
    property var qualities
    property string kind: "none"
    property Item anchorItem
    // The most the popup may be high.
    property real maxHeight: 10000
    readonly property var speeds: [0.75, 1.0, 1.25, 1.5, 2.0]

    width: 150
    height: column.implicitHeight + 24
    padding: 12
    radius: Theme.radiusMedium
    color: Theme.playerBar
    // Arrows stay among the entries.
    FocusArea.enabled: true

    // The focus on the current entry (the first one when none is current).
    function focusCurrent() {
        let first = null
        for (let i = 0; i < entries.children.length; ++i) {
            const entry = entries.children[i]
            if (entry.objectName !== "qualityEntry" && entry.objectName !== "speedEntry")
                continue
            if (entry.current) {
                first = entry
                break
            }
            if (!first)
                first = entry
        }
        if (first) {
            first.forceActiveFocus()
            FocusNavigator.scrollIntoView(first)
        }
    }

    // One entry: the accent behind the current one; a tap picks it.
    component Entry: FocusableControl {
        id: entry
        property bool current
        property string label
        signal picked()
        height: 32
        focusRadius: 8
        Accessible.name: label
        onClicked: picked()
        Rectangle {
            anchors.fill: parent
            radius: 8
            color: entry.current ? Theme.primary : Theme.playerWash
            Behavior on color { ColorAnimation { duration: 160 } }
        }
        Text {
            anchors.centerIn: parent
            text: entry.label
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }
    }

    Column {
        id: column
        width: 126
        spacing: 6
        // The heading: the HD mark or the speed icon, and the list's name.
        Row {
            id: heading
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            Text {
                visible: popup.kind === "quality"
                text: "HD"
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontBody
            }
            LvIcon {
                visible: popup.kind === "speed"
                anchors.verticalCenter: parent.verticalCenter
                glyph: 0xF8B3
                size: 18
            }
            Text {
                text: popup.kind === "quality" ? "کیفیت" : "سرعت"
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontBody
            }
        }
        Flickable {
            id: list
            objectName: "popupList"
            width: parent.width
            height: Math.max(0, Math.min(entries.implicitHeight,
                                         popup.maxHeight - 24 - heading.height - column.spacing))
            contentHeight: entries.implicitHeight
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            DesktopScrollBehavior.enabled: true
            Column {
                id: entries
                width: list.width
                spacing: 6
                Repeater {
                    model: popup.kind === "quality" ? popup.qualities : null
                    delegate: Entry {
                        required property var playable
                        required current
                        required label
                        objectName: "qualityEntry"
                        width: entries.width
                        onPicked: {
                            // Closing the popup may take this entry away: read it first.
                            const facade = popup.facade
                            const item = playable
                            facade.closeTooltips()
                            facade.changeQuality(item)
                        }
                    }
                }
                Repeater {
                    model: popup.kind === "speed" ? popup.speeds : []
                    delegate: Entry {
                        required property real modelData
                        objectName: "speedEntry"
                        width: entries.width
                        current: !!popup.facade && Math.abs(modelData - popup.facade.playbackSpeed) < 0.001
                        label: VideoPlayerScreenDesktop.speedLabel(modelData)
                        onPicked: {
                            const facade = popup.facade
                            const speed = modelData
                            facade.closeTooltips()
                            facade.setSpeed(speed)
                        }
                    }
                }
            }
        }
    }
}
