import QtQuick
import QtQuick.Controls
import Lumivor
import Lumivor.PlayerScreen

// The quality or speed list, above its button.
CinematicGlassBox {
    id: popup
    property var facade
    property var currentItem
    property string kind: "none"
    property Item anchorItem
    readonly property var speeds: [0.75, 1.0, 1.25, 1.5, 2.0]
    readonly property var qualities: facade && kind === "quality" ? facade.getAvailableQualitiesForCurrent() : []

    width: 150
    height: column.implicitHeight + 24
    padding: 12
    radius: Theme.radiusMedium
    color: PlayerPalette.barTint
    // Arrows stay among the entries.
    FocusArea.enabled: true

    // The focus on the current entry (the first one when none is current).
    function focusCurrent() {
        let first = null
        for (let i = 0; i < entries.count; ++i) {
            const entry = entries.itemAt(i)
            if (!entry)
                continue
            if (entry.current)
                return entry.forceActiveFocus()
            if (!first)
                first = entry
        }
        if (first)
            first.forceActiveFocus()
    }

    Column {
        id: column
        width: 126
        spacing: 6
        // The heading: the HD mark or the speed icon, and the list's name.
        Row {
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
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontBody
            }
        }
        Repeater {
            id: entries
            model: popup.kind === "quality" ? popup.qualities : (popup.kind === "speed" ? popup.speeds : [])
            delegate: FocusableControl {
                id: entry
                required property var modelData
                readonly property bool current: popup.kind === "quality"
                    ? (!!popup.currentItem && popup.currentItem.valid && modelData.url === popup.currentItem.url)
                    : (!!popup.facade && Math.abs(modelData - popup.facade.playbackSpeed) < 0.001)
                readonly property string label: entryText.text
                objectName: popup.kind === "quality" ? "qualityEntry" : "speedEntry"
                width: column.width
                height: 32
                focusRadius: 8
                Accessible.name: entryText.text
                onClicked: {
                    // Closing the popup takes this entry away: read it first.
                    const facade = popup.facade
                    const value = modelData
                    const quality = entryText.isQuality
                    facade.closeTooltips()
                    if (quality)
                        facade.changeQuality(value)
                    else
                        facade.setSpeed(value)
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: entry.current ? PlayerPalette.accent : PlayerPalette.faint
                    Behavior on color { ColorAnimation { duration: 160 } }
                }
                Text {
                    id: entryText
                    readonly property bool isQuality: typeof entry.modelData === "object"
                    anchors.centerIn: parent
                    text: isQuality ? entry.modelData.qualityLabel : VideoPlayerScreenDesktop.speedLabel(entry.modelData)
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                }
            }
        }
    }
}
