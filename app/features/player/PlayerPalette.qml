pragma Singleton
import QtQuick

// The player's own colours, beside the application's theme.
QtObject {
    readonly property color page: "black"
    readonly property color accent: "#4E60FF"
    readonly property color errorIcon: "#FF5252"
    readonly property color subtitleWhite: "white"
    readonly property color subtitleYellow: "#FFEB3B"
    readonly property color subtitleCyan: "#00E5FF"
    readonly property color subtitleShadow: Qt.rgba(0, 0, 0, 0.85)
    readonly property color subtitleDark: Qt.rgba(0, 0, 0, 0.85)
    readonly property color subtitleDim: Qt.rgba(0, 0, 0, 0.5)
    readonly property color clear: Qt.rgba(0, 0, 0, 0)
    readonly property color loadingTint: Qt.rgba(0, 0, 0, 0.5)
    readonly property color errorTint: Qt.rgba(0, 0, 0, 0.92)
    readonly property color barTint: Qt.rgba(0, 0, 0, 0.6)
    readonly property color faint: Qt.rgba(1, 1, 1, 0.1)
    readonly property color dim: Qt.rgba(1, 1, 1, 0.7)
    readonly property color buffered: Qt.rgba(1, 1, 1, 0.35)
    readonly property color track: Qt.rgba(1, 1, 1, 0.15)
    readonly property color panel: Qt.rgba(0.06, 0.06, 0.07, 0.96)
    readonly property color panelEdge: Qt.rgba(1, 1, 1, 0.08)
    readonly property color titleShadow: "black"
}
