pragma Singleton
import QtQuick

// Colours of the browsing views beyond the frame's theme: cards, badges,
// shimmer and shadows.
QtObject {
    readonly property color freeBadge: "#10B981"
    readonly property color shadow: "black"
    readonly property color cardBackdrop: "black"
    readonly property color placeholderBox: "#141414"
    readonly property color tile: "#1C1C20"
    readonly property color shimmerBase: Qt.rgba(1, 1, 1, 0.04)
    readonly property color shimmerHighlight: Qt.rgba(1, 1, 1, 0.08)
    readonly property color skeletonHighlight: Qt.rgba(1, 1, 1, 0.09)
    readonly property color chipFill: Qt.rgba(0, 0, 0, 0.75)
    readonly property color chipBorder: Qt.rgba(1, 1, 1, 0.12)
    readonly property color ratingMark: "#F5C518"
    readonly property color ratingMarkInk: "black"
    readonly property color yearText: Qt.rgba(1, 1, 1, 0.5)
    readonly property color seeAll: Qt.rgba(1, 1, 1, 0.54)
    readonly property color seeMore: Qt.rgba(1, 1, 1, 0.6)
    readonly property color footerText: Qt.rgba(1, 1, 1, 0.6)
    readonly property color tileShade: Qt.rgba(0, 0, 0, 0.55)
    readonly property color tileVeil: Qt.rgba(0, 0, 0, 0.15)
    readonly property color badgeShadow: Qt.rgba(0, 0, 0, 0.35)
    readonly property color outline: Qt.rgba(1, 1, 1, 0.2)
    readonly property color criticsMark: "#E5483A"
    readonly property color scoreMark: "#3BA55C"
    readonly property color markInk: "white"
    readonly property color updateNote: "#FFC107"
    readonly property color textShadow: Qt.rgba(0, 0, 0, 0.54)
    readonly property color navFill: Qt.rgba(0, 0, 0, 0.35)
    readonly property color navFillHover: Qt.rgba(1, 1, 1, 0.25)
    readonly property color navSolid: "#212121"
    readonly property color navSolidHover: "#424242"
    readonly property color navBorder: Qt.rgba(1, 1, 1, 0.15)
    readonly property color markOff: Qt.rgba(1, 1, 1, 0.3)
    readonly property color heroBackdrop: "#0B0B0B"
    readonly property color shade92: Qt.rgba(0, 0, 0, 0.92)
    readonly property color shade70: Qt.rgba(0, 0, 0, 0.7)
    readonly property color shade50: Qt.rgba(0, 0, 0, 0.5)
    readonly property color shade35: Qt.rgba(0, 0, 0, 0.35)
    readonly property color shade08: Qt.rgba(0, 0, 0, 0.08)
    readonly property color clear: "transparent"
    readonly property color navFillSlider: Qt.rgba(0, 0, 0, 0.4)
    readonly property color disabledNav: Qt.rgba(1, 1, 1, 0.2)
    readonly property color bannerLabel: Qt.rgba(0, 0, 0, 0.75)
    readonly property color bannerShadow: Qt.rgba(0, 0, 0, 0.25)
    readonly property color bannerShadowHover: Qt.rgba(0, 0, 0, 0.5)
    readonly property color dialogPanel: Qt.rgba(0x12 / 255, 0x12 / 255, 0x14 / 255, 0.92)
    readonly property color dialogPanelSolid: Qt.rgba(0x12 / 255, 0x12 / 255, 0x14 / 255, 1)
    readonly property color dialogBorder: Qt.rgba(1, 1, 1, 0.12)
    readonly property color cardPanel: "#18181B"
    readonly property color cardBorder: Qt.rgba(1, 1, 1, 0.05)
    readonly property color cardBorderHover: Qt.rgba(0x4E / 255, 0x60 / 255, 1, 0.5)
    readonly property color cardGlow: Qt.rgba(0x4E / 255, 0x60 / 255, 1, 0.2)
    readonly property color posterVeil: Qt.rgba(0, 0, 0, 0.54)
    readonly property color posterBlank: Qt.rgba(1, 1, 1, 0.1)
    readonly property color chipTint: Qt.rgba(0x4E / 255, 0x60 / 255, 1, 0.15)
    readonly property color emptyIcon: Qt.rgba(1, 1, 1, 0.2)
}
