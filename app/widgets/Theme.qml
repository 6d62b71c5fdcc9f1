pragma Singleton
import QtQuick

// The application's colours, radii and type scale: every view takes its
// colours from here.
QtObject {
    // Colour scheme of the root application.
    readonly property color primary: "#4E60FF"
    readonly property color primaryForeground: "black"
    readonly property color secondary: "#03DAC6"
    readonly property color secondaryForeground: "black"
    readonly property color error: "#FF3B30"
    readonly property color errorForeground: "black"
    readonly property color surface: "#1E1E1E"
    readonly property color surfaceForeground: "white"
    readonly property color background: "#121212"
    readonly property color backgroundForeground: "white"
    // The page and window background.
    readonly property color pageBackground: "#0F0F0F"
    // The start-up failure screen's own error colour.
    readonly property color failureError: "#CF6679"

    // Text.
    readonly property color text: "white"
    readonly property color textDimmed: "#BBBBBB"
    readonly property color textFaint: "#9E9E9E"
    readonly property color textSubtle: Qt.rgba(1, 1, 1, 0.7)

    // Glass panels: the usual translucent fill, the solid form, the faint border.
    readonly property color glass: Qt.rgba(0x16 / 255, 0x16 / 255, 0x18 / 255, 0.4)
    readonly property color glassSolid: Qt.rgba(0x1E / 255, 0x1E / 255, 0x1E / 255, 0.95)
    readonly property color glassBorder: Qt.rgba(1, 1, 1, 0.08)
    // Dialog and card panels that stay nearly opaque.
    readonly property color panel: Qt.rgba(0x16 / 255, 0x16 / 255, 0x18 / 255, 0.94)
    readonly property color titleBar: "#0A0A0A"
    readonly property color closeHover: "#E81123"
    readonly property color barrier: "#8A000000"

    // Hover and selection washes.
    readonly property color hover: Qt.rgba(1, 1, 1, 0.06)
    readonly property color pressed: Qt.rgba(1, 1, 1, 0.1)
    readonly property color divider: Qt.rgba(1, 1, 1, 0.08)
    readonly property color faint: Qt.rgba(1, 1, 1, 0.15)
    readonly property color primaryWash: Qt.rgba(0x4E / 255, 0x60 / 255, 1, 0.18)
    readonly property color errorWash: Qt.rgba(1, 0.231, 0.188, 0.12)
    // The ring around the control that holds the keyboard focus.
    readonly property color focusRing: "white"


    // Radii.
    readonly property real radiusSmall: 8
    readonly property real radiusMedium: 12
    readonly property real radiusLarge: 16
    readonly property real radiusCard: 20

    // Type scale (pixel sizes) and families.
    readonly property string fontFamily: "IranYekan"
    readonly property string fontFamilyBold: "IranYekanBold"
    readonly property int fontCaption: 12
    readonly property int fontBody: 14
    readonly property int fontBodyLarge: 16
    readonly property int fontTitle: 18
    readonly property int fontHeadline: 24
    readonly property int fontDisplay: 28

    // Further roles of the frame's views.
    readonly property color splashBackground: "black"
    readonly property color glassBase: "#161618"
    readonly property color textHover: "#D6D6D6"
    readonly property color textMuted: "#8C8C8C"
    readonly property color textSecondary: "#BDBDBD"
    readonly property color versionText: Qt.rgba(1, 1, 1, 0.4)
    readonly property color primarySelected: Qt.rgba(0x4E / 255, 0x60 / 255, 1, 0.12)
    readonly property color primaryTint: Qt.rgba(0x4E / 255, 0x60 / 255, 1, 0.1)
    readonly property color primaryBorder: Qt.rgba(0x4E / 255, 0x60 / 255, 1, 0.4)
    readonly property color hoverFaint: Qt.rgba(1, 1, 1, 0.04)
    readonly property color pill: "#26262A"
    readonly property color danger: "#E53935"
    readonly property color success: "#43A047"
    readonly property color summaryBox: "#141414"
    readonly property color shadow: "#40000000"
    readonly property color placeholder: Qt.rgba(1, 1, 1, 0.05)
    readonly property color iconFaint: Qt.rgba(1, 1, 1, 0.24)
    // The Telegram logo's own blue.
    readonly property color telegram: "#229ED9"
}
