pragma Singleton
import QtQuick

// The sign-in screen's own washes of white and its warning colours, beside the
// application's theme.
QtObject {
    readonly property color glassFill: Qt.rgba(1, 1, 1, 0.03)
    readonly property color glassBorder: Qt.rgba(1, 1, 1, 0.08)
    readonly property color highlightEnd: Qt.rgba(1, 1, 1, 0.01)
    readonly property color fieldBorder: Qt.rgba(1, 1, 1, 0.18)
    readonly property color fieldFill: Qt.rgba(1, 1, 1, 0.04)
    readonly property color shade: Qt.rgba(0, 0, 0, 0.85)
    readonly property color clear: Qt.rgba(0, 0, 0, 0)
    readonly property color warning: "#FF9800"
    readonly property color videoBackground: "black"
    readonly property color captionHover: Qt.rgba(1, 1, 1, 0.12)
    // The QR code's card: the light around its quiet zone.
    readonly property color qrCard: "white"
}
