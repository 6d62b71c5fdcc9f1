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
    readonly property color primaryWash: Qt.rgba(primary.r, primary.g, primary.b, 0.18)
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
    readonly property color primarySelected: Qt.rgba(primary.r, primary.g, primary.b, 0.12)
    readonly property color primaryTint: Qt.rgba(primary.r, primary.g, primary.b, 0.1)
    readonly property color primaryBorder: Qt.rgba(primary.r, primary.g, primary.b, 0.4)
    readonly property color hoverFaint: Qt.rgba(1, 1, 1, 0.04)
    readonly property color pill: "#26262A"
    // The red of an error toast and of destructive actions; the colour
    // scheme's error (above) is a different red.
    readonly property color danger: "#E53935"
    readonly property color success: "#43A047"
    readonly property color summaryBox: "#141414"
    readonly property color shadow: "#40000000"
    readonly property color placeholder: Qt.rgba(1, 1, 1, 0.05)
    readonly property color iconFaint: Qt.rgba(1, 1, 1, 0.24)
    // The Telegram logo's own blue.
    readonly property color telegram: "#229ED9"

    // Notes, states and their washes.
    readonly property color warning: "#FF9800"
    readonly property color warningWash: Qt.rgba(1, 0.596, 0, 0.12)
    readonly property color info: "#42A5F5"
    readonly property color infoWash: Qt.rgba(0.259, 0.647, 0.961, 0.12)
    readonly property color successWash: Qt.rgba(0.263, 0.627, 0.278, 0.15)
    // Under a destructive button the pointer is over.
    readonly property color errorHover: Qt.rgba(1, 0.231, 0.188, 0.14)
    // A deeper barrier, under dialogs that ask for a decision.
    readonly property color barrierDeep: Qt.rgba(0, 0, 0, 0.87)
    // Form fields: the fill and the border of a field at rest.
    readonly property color fieldFill: Qt.rgba(1, 1, 1, 0.04)
    readonly property color fieldBorder: Qt.rgba(1, 1, 1, 0.14)
    // A window caption button the pointer is over.
    readonly property color captionHover: Qt.rgba(1, 1, 1, 0.12)
    // Behind a video, and the shape a drop shadow is cast from.
    readonly property color videoBackground: "black"
    readonly property color dropShadow: "black"
    // Chips that are pressed or hovered over a dark page.
    readonly property color chip: Qt.rgba(1, 1, 1, 0.05)
    readonly property color chipHover: Qt.rgba(1, 1, 1, 0.10)
    readonly property color primaryChip: Qt.rgba(primary.r, primary.g, primary.b, 0.15)
    // Loading placeholders.
    readonly property color shimmerBase: Qt.rgba(1, 1, 1, 0.04)
    readonly property color shimmerHighlight: Qt.rgba(1, 1, 1, 0.08)
    readonly property color skeletonHighlight: Qt.rgba(1, 1, 1, 0.09)
    // An empty list's large icon.
    readonly property color emptyIcon: Qt.rgba(1, 1, 1, 0.2)

    // The sign-in screen: its glass panel, the highlight across it, the
    // fields, the veil over the intro video and the QR code's light card.
    readonly property color signInGlass: Qt.rgba(1, 1, 1, 0.03)
    readonly property color signInGlassHighlight: "white"
    readonly property color signInGlassHighlightEnd: Qt.rgba(1, 1, 1, 0.01)
    readonly property color signInFieldBorder: Qt.rgba(1, 1, 1, 0.18)
    readonly property color signInVideoVeil: Qt.rgba(0, 0, 0, 0.85)
    readonly property color qrCard: "white"

    // The account area: the gold look of an active subscription, its quota
    // bar, a featured plan's badge, and the state colours of purchases.
    readonly property color subscriptionGold: "#FFD700"
    readonly property color subscriptionGradientStart: "#382A14"
    readonly property color subscriptionGradientEnd: "#1E180A"
    readonly property color subscriptionGlow: Qt.rgba(1, 0.843, 0, 0.25)
    readonly property color subscriptionTrack: Qt.rgba(1, 1, 1, 0.08)
    readonly property color featuredPlan: "#FFC107"
    readonly property color purchasePending: warning
    readonly property color purchaseCompleted: "#19D700"
    readonly property color purchaseFailed: error
    readonly property color purchaseRefunded: info

    // Posters, cards and their badges in the browsing rows.
    readonly property color posterFill: "#2A2A2A"
    readonly property color posterPlaceholder: "#141414"
    readonly property color posterBlank: Qt.rgba(1, 1, 1, 0.1)
    readonly property color posterShadow: Qt.rgba(0, 0, 0, 0.70)
    readonly property color cardBackdrop: "black"
    readonly property color cardChip: Qt.rgba(0, 0, 0, 0.75)
    readonly property color cardChipBorder: Qt.rgba(1, 1, 1, 0.12)
    readonly property color cardYear: Qt.rgba(1, 1, 1, 0.5)
    readonly property color badgeShadow: Qt.rgba(0, 0, 0, 0.35)
    readonly property color freeBadge: "#10B981"
    readonly property color ratingMark: "#F5C518"
    // Ink on a coloured rating mark.
    readonly property color markInk: "black"
    readonly property color outline: Qt.rgba(1, 1, 1, 0.2)
    readonly property color seeAll: Qt.rgba(1, 1, 1, 0.54)
    readonly property color seeMore: Qt.rgba(1, 1, 1, 0.6)
    readonly property color footerText: Qt.rgba(1, 1, 1, 0.6)
    readonly property color textShadow: Qt.rgba(0, 0, 0, 0.54)
    // A series' update note on the home hero.
    readonly property color updateNote: "#FFC107"
    // Topic tiles: the tile, the shade under its name, the veil over its image.
    readonly property color topicTile: "#1C1C20"
    readonly property color topicTileShade: Qt.rgba(0, 0, 0, 0.55)
    readonly property color topicTileVeil: Qt.rgba(0, 0, 0, 0.15)
    // Banners: the label behind a banner's title and the shadow under it.
    readonly property color bannerLabel: Qt.rgba(0, 0, 0, 0.75)
    readonly property color bannerShadow: Qt.rgba(0, 0, 0, 0.25)
    readonly property color bannerShadowHover: Qt.rgba(0, 0, 0, 0.5)
    // A continue-watching card.
    readonly property color resumeCard: "#18181B"
    readonly property color resumeCardBorder: Qt.rgba(1, 1, 1, 0.05)
    readonly property color resumeCardBorderHover: Qt.rgba(primary.r, primary.g, primary.b, 0.5)
    readonly property color resumeCardGlow: Qt.rgba(primary.r, primary.g, primary.b, 0.2)
    readonly property color resumePosterVeil: Qt.rgba(0, 0, 0, 0.54)
    // A carousel's arrow buttons (over an image, and solid) and its page marks.
    readonly property color navButton: Qt.rgba(0, 0, 0, 0.35)
    readonly property color navButtonHover: Qt.rgba(1, 1, 1, 0.25)
    readonly property color navButtonBorder: Qt.rgba(1, 1, 1, 0.15)
    readonly property color navButtonSolid: "#212121"
    readonly property color navButtonSolidHover: "#424242"
    readonly property color sliderNavButton: Qt.rgba(0, 0, 0, 0.4)
    readonly property color carouselMarkOff: Qt.rgba(1, 1, 1, 0.3)
    // The home hero: its backdrop and the veil from the text side.
    readonly property color heroBackdrop: "#0B0B0B"
    readonly property color heroVeilEdge: Qt.rgba(0, 0, 0, 0.92)
    readonly property color heroVeilNear: Qt.rgba(0, 0, 0, 0.7)
    readonly property color heroVeilMid: Qt.rgba(0, 0, 0, 0.35)
    readonly property color heroVeilFar: Qt.rgba(0, 0, 0, 0.08)
    readonly property color heroVeilBottom: Qt.rgba(0, 0, 0, 0.5)
    // The dialog that asks before a link leaves the application.
    readonly property color linkDialog: Qt.rgba(0x12 / 255, 0x12 / 255, 0x14 / 255, 0.92)
    readonly property color linkDialogSolid: Qt.rgba(0x12 / 255, 0x12 / 255, 0x14 / 255, 1)
    readonly property color linkDialogBorder: Qt.rgba(1, 1, 1, 0.12)

    // A title's or a person's page: the veil over the hero's backdrop (flat,
    // or over the blurred backdrop), the hero's texts, chips and buttons.
    readonly property color titleVeil: Qt.rgba(0, 0, 0, 0.65)
    readonly property color titleVeilBlurred: Qt.rgba(0, 0, 0, 0.30)
    readonly property color titleKindText: Qt.rgba(1, 1, 1, 0.80)
    readonly property color titlePlotText: Qt.rgba(1, 1, 1, 0.85)
    readonly property color titleChip: Qt.rgba(0, 0, 0, 0.40)
    readonly property color titleChipBorder: Qt.rgba(1, 1, 1, 0.18)
    readonly property color titleButton: Qt.rgba(1, 1, 1, 0.15)
    readonly property color personChip: Qt.rgba(0, 0, 0, 0.45)
    readonly property color tabIdle: Qt.rgba(1, 1, 1, 0.60)
    // People's round pictures and the icon when a picture is missing.
    readonly property color avatarCircle: Qt.rgba(1, 1, 1, 0.10)
    readonly property color avatarIcon: Qt.rgba(1, 1, 1, 0.38)
    // Stars of a rating and a high score.
    readonly property color star: "#FFC107"
    readonly property color scoreHigh: "#10B981"
    // The facts table and its dividers, the dubbing studios and the dates.
    readonly property color factLabel: Qt.rgba(1, 1, 1, 0.40)
    readonly property color factDivider: Qt.rgba(1, 1, 1, 15 / 255)
    readonly property color rowDivider: Qt.rgba(1, 1, 1, 0.04)
    readonly property color updateDate: Qt.rgba(1, 1, 1, 0.38)
    readonly property color studioChip: Qt.rgba(1, 1, 1, 13 / 255)
    // The line joining replies to their comment.
    readonly property color replyLine: Qt.rgba(primary.r, primary.g, primary.b, 0.30)
    // Episode rows.
    readonly property color episodeRow: Qt.rgba(1, 1, 1, 0.03)
    readonly property color episodeRowHover: Qt.rgba(1, 1, 1, 0.08)
    readonly property color episodeBorder: Qt.rgba(1, 1, 1, 0.04)
    // The neutral rating marks of the score board.
    readonly property color markImdb: "#E2B616"
    readonly property color markTomato: "#E4472B"
    readonly property color markMeta: "#2E7D32"

    // The player: its bars and panels, the veils over the video, the seek
    // bar, and the subtitle colours and boxes a viewer picks from.
    readonly property color playerBar: Qt.rgba(0, 0, 0, 0.6)
    readonly property color playerPanel: Qt.rgba(0.06, 0.06, 0.07, 0.96)
    readonly property color playerWash: Qt.rgba(1, 1, 1, 0.1)
    readonly property color playerLoadingVeil: Qt.rgba(0, 0, 0, 0.5)
    readonly property color playerErrorVeil: Qt.rgba(0, 0, 0, 0.92)
    readonly property color playerErrorIcon: "#FF5252"
    readonly property color playerBuffered: Qt.rgba(1, 1, 1, 0.35)
    readonly property color playerTrack: Qt.rgba(1, 1, 1, 0.15)
    readonly property color subtitleWhite: "white"
    readonly property color subtitleYellow: "#FFEB3B"
    readonly property color subtitleCyan: "#00E5FF"
    readonly property color subtitleShadow: Qt.rgba(0, 0, 0, 0.85)
    readonly property color subtitleBoxDark: Qt.rgba(0, 0, 0, 0.85)
    readonly property color subtitleBoxDim: Qt.rgba(0, 0, 0, 0.5)
}
