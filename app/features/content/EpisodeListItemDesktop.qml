import QtQuick
import Lumivor
import Lumivor.Title

// One episode of the episodes page: the play circle, the label, and for a
// watched episode the badge and the progress bar along the bottom edge. A
// hovered row moves a little to the left and lights up in the accent colour.
FocusableControl {
    id: row
    required property var episodeNumber
    required property string label
    required property bool watched
    required property string badge
    required property real bar

    objectName: "episodeRow" + episodeNumber
    height: 68
    focusRadius: Theme.radiusMedium
    Accessible.name: label

    readonly property color accent: Theme.primary
    readonly property int duration: 250

    transform: Translate {
        x: row.hovered ? -4 : 0
        Behavior on x { NumberAnimation { duration: row.duration; easing.type: Easing.OutCubic } }
    }

    // The soft glow of a hovered row.
    Rectangle {
        anchors.fill: panel
        anchors.margins: -4
        radius: Theme.radiusMedium + 4
        color: Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.12)
        opacity: row.hovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: row.duration; easing.type: Easing.OutCubic } }
    }

    Rectangle {
        id: panel
        objectName: "episodePanel"
        anchors.fill: parent
        radius: Theme.radiusMedium
        clip: true
        color: row.hovered ? Theme.episodeRowHover : Theme.episodeRow
        border.width: 1
        border.color: row.hovered ? Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.5)
                    : row.watched ? Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.3)
                    : Theme.episodeBorder
        Behavior on color { ColorAnimation { duration: row.duration; easing.type: Easing.OutCubic } }
        Behavior on border.color { ColorAnimation { duration: row.duration; easing.type: Easing.OutCubic } }

        Rectangle {
            id: playCircle
            objectName: "episodePlay"
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: row.hovered ? row.accent : Theme.hover
            Behavior on color { ColorAnimation { duration: row.duration; easing.type: Easing.OutCubic } }
            LvIcon {
                anchors.centerIn: parent
                glyph: 0xED40
                size: 18
                color: row.hovered ? Theme.text : Theme.textDimmed
                scale: row.hovered ? 1.1 : 1
                Behavior on scale { NumberAnimation { duration: row.duration; easing.type: Easing.OutCubic } }
            }
        }

        Row {
            anchors.right: playCircle.left
            anchors.rightMargin: 14
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12

            Text {
                id: labelText
                objectName: "episodeLabel"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, parent.width - (badgeBox.visible ? badgeBox.width + parent.spacing : 0))
                textFormat: Text.PlainText
                text: row.label
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontBodyLarge
            }

            Rectangle {
                id: badgeBox
                objectName: "episodeBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.watched
                width: badgeRow.implicitWidth + 16
                height: 26
                radius: 13
                color: Qt.rgba(row.accent.r, row.accent.g, row.accent.b, 0.15)
                Row {
                    id: badgeRow
                    anchors.centerIn: parent
                    spacing: 4
                    LvIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: 0xED43
                        size: 14
                        color: row.accent
                    }
                    Text {
                        objectName: "episodeBadgeText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.badge
                        textFormat: Text.PlainText
                        color: row.accent
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontCaption
                    }
                }
            }
        }

        // The progress bar, from the row's start (its right in a mirrored layout).
        Rectangle {
            objectName: "episodeBar"
            visible: row.watched
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            height: 2
            width: parent.width * row.bar
            color: row.accent
        }
    }
}
