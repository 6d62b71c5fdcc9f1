pragma Singleton
import QtQuick

// The title page's own colours, beside the application's Theme.
QtObject {
    readonly property color clear: "transparent"
    readonly property color heroFill: "#0F0F0F"
    readonly property color posterFill: "#2A2A2A"
    readonly property color veilFlat: Qt.rgba(0, 0, 0, 0.65)
    readonly property color veilBlur: Qt.rgba(0, 0, 0, 0.30)
    readonly property color posterShadow: Qt.rgba(0, 0, 0, 0.70)
    readonly property color kindText: Qt.rgba(1, 1, 1, 0.80)
    readonly property color titleFaText: Qt.rgba(1, 1, 1, 0.70)
    readonly property color plotText: Qt.rgba(1, 1, 1, 0.85)
    readonly property color updateText: Qt.rgba(1, 1, 1, 0.70)
    readonly property color chipFill: Qt.rgba(0, 0, 0, 0.40)
    readonly property color chipBorder: Qt.rgba(1, 1, 1, 0.18)
    readonly property color buttonWash: Qt.rgba(1, 1, 1, 0.15)
    readonly property color castCircle: Qt.rgba(1, 1, 1, 0.10)
    readonly property color castIcon: Qt.rgba(1, 1, 1, 0.38)
    readonly property color star: "#FFC107"
    readonly property color tabIdle: Qt.rgba(1, 1, 1, 0.60)
    readonly property color factLabel: Qt.rgba(1, 1, 1, 0.40)
    readonly property color factDivider: Qt.rgba(1, 1, 1, 15 / 255)
    readonly property color rowDivider: Qt.rgba(1, 1, 1, 0.04)
    readonly property color updateDate: Qt.rgba(1, 1, 1, 0.38)
    readonly property color studioPanel: Qt.rgba(0x16 / 255, 0x16 / 255, 0x18 / 255, 102 / 255)
    readonly property color dubChip: Qt.rgba(1, 1, 1, 13 / 255)
    readonly property color shimmerBase: Qt.rgba(1, 1, 1, 0.04)
    readonly property color shimmerHighlight: Qt.rgba(1, 1, 1, 0.08)
    readonly property color dialogBackground: "black"
    readonly property color scoreHigh: "#10B981"
    readonly property color replyLine: Qt.rgba(0x4E / 255, 0x60 / 255, 1, 0.30)
    // The episodes page.
    readonly property color episodePosterFallback: Qt.rgba(1, 1, 1, 0.10)
    readonly property color episodeRow: Qt.rgba(1, 1, 1, 0.03)
    readonly property color episodeRowHover: Qt.rgba(1, 1, 1, 0.08)
    readonly property color episodeBorder: Qt.rgba(1, 1, 1, 0.04)
    // The neutral rating marks.
    readonly property color markImdb: "#E2B616"
    readonly property color markTomato: "#E4472B"
    readonly property color markMeta: "#2E7D32"
    readonly property color markUsers: "#4E60FF"
    readonly property color markInk: "black"
}
