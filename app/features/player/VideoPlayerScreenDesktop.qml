import QtQuick
import QtQuick.Controls
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Player
import Lumivor.PlayerScreen

// The player page: one request played full-window above everything else. All
// state lives in the page's VideoPlayerProvider; this view reads it and calls it.
FocusScope {
    id: page
    objectName: "videoPlayerScreen"

    property var contentId: 0
    property string title
    property int season: 0
    property int episode: 0
    property string titleEn

    readonly property var facade: pageState.provider
    readonly property string pageTitle: VideoPlayerScreenDesktop.pageTitle(title, titleEn)
    // The bars condition: controls shown, no error, no side panel.
    readonly property bool barsShown: !!facade && facade.controlsVisible && !facade.hasError
                                      && !facade.settingsOpen && !facade.episodesOpen
    readonly property var currentItem: facade ? facade.currentItem : null
    readonly property bool seriesItem: !!currentItem && currentItem.valid && currentItem.isSeries
    readonly property alias video: video
    // The error box shows: the facade's error, or no facade because the core
    // services never came.
    readonly property bool errorShown: facade ? facade.hasError : pageState.servicesMissing

    focus: true
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    PlayerPageState {
        id: pageState
        view: page
        contentId: page.contentId
        title: page.title
        season: page.season
        episode: page.episode
    }

    // Set once the page is leaving: it no longer moves the focus.
    property bool closing: false

    function closePage() {
        if (closing)
            return
        closing = true
        if (facade) {
            facade.closeTooltips()
            if (facade.isFullscreen)
                facade.toggleFullscreen()
        }
        RootNavigator.pop()
    }

    function onEscape() {
        if (!facade)
            return closePage()
        if (facade.settingsOpen || facade.episodesOpen)
            facade.closePanels()
        else if (!facade.isFullscreen)
            closePage()
        else
            facade.toggleFullscreen()
    }

    // The page's own focus: the keys of the table below act on the player
    // while it holds the focus, whether the bars show or not.
    Item {
        id: focusNode
        objectName: "focusNode"
        focus: true
    }
    function onPage(item) {
        return item === focusNode || item === page
    }

    // Enter on the page itself brings up the bars, with the focus on play.
    function showBars() {
        if (!facade)
            return
        if (facade.hasError || facade.settingsOpen || facade.episodesOpen)
            return settleFocus()
        facade.setControlsVisible(true)
        bottomBar.playButton.forceActiveFocus(Qt.TabFocusReason)
    }

    // The item that has the keyboard focus inside `area`, if any.
    function within(item, area) {
        for (let i = item; i; i = i.parent)
            if (i === area)
                return true
        return false
    }
    function focusIn(area) {
        return within(Window.activeFocusItem, area)
    }
    // While a control of the bars, a panel or a popup has the focus, arrows move
    // among them (the focus navigator); otherwise they seek and change the volume.
    function arrowsMoveFocus() {
        return (barsShown && (focusIn(topBar) || focusIn(bottomBar)))
            || (facade && facade.settingsOpen && focusIn(settingsPanel))
            || (facade && facade.episodesOpen && focusIn(episodesPanel))
            || (popup.visible && focusIn(popup))
    }

    // The focus follows what shows: into an opened popup or panel, back to the
    // bar's control that opened it when it closes, to the page when the bars hide.
    readonly property Item activeItem: Window.activeFocusItem
    property Item lastBarFocus: null
    property Item returnFocus: null
    onActiveItemChanged: {
        const item = activeItem
        if (!item || !facade || closing)
            return
        const inBars = item !== topBar && item !== bottomBar && (within(item, topBar) || within(item, bottomBar))
        if (inBars)
            lastBarFocus = item
        // A user moving through the controls keeps them up.
        if (inBars || within(item, popup) || within(item, settingsPanel) || within(item, episodesPanel))
            facade.startHideTimer()
    }
    function settleFocus() {
        if (closing)
            return
        if (errorShown) {
            errorButton.forceActiveFocus()
            return
        }
        if (!facade) {
            focusNode.forceActiveFocus()
            return
        }
        if (popup.visible || facade.settingsOpen || facade.episodesOpen) {
            if (!returnFocus)
                returnFocus = lastBarFocus
            if (popup.visible) {
                if (!focusIn(popup))
                    popup.focusCurrent()
            } else if (facade.settingsOpen) {
                if (!focusIn(settingsPanel))
                    FocusNavigator.focusFirstIn(settingsPanel)
            } else if (!focusIn(episodesPanel)) {
                episodesPanel.focusCurrent()
            }
            return
        }
        const back = returnFocus
        returnFocus = null
        if (barsShown && (focusIn(topBar) || focusIn(bottomBar)))
            return
        lastBarFocus = null
        if (barsShown && back && back.visible && back.enabled)
            back.forceActiveFocus()
        else
            focusNode.forceActiveFocus()
    }
    readonly property string focusState: !facade ? String(errorShown)
                                                 : [facade.hasError, barsShown, facade.settingsOpen,
                                                    facade.episodesOpen, facade.openTooltip].join()
    onFocusStateChanged: Qt.callLater(settleFocus)

    Keys.onPressed: event => {
        const repeat = event.isAutoRepeat
        if (event.key === Qt.Key_Escape || event.key === Qt.Key_Back) {
            if (!repeat)
                page.onEscape()
            event.accepted = true
            return
        }
        if (!facade)
            return
        switch (event.key) {
        case Qt.Key_Return:
        case Qt.Key_Enter:
        case Qt.Key_Select:
            // Left to the focused control (or the focus navigator) anywhere else.
            if (!onPage(Window.activeFocusItem))
                return
            if (!repeat)
                showBars()
            event.accepted = true
            return
        case Qt.Key_Right:
        case Qt.Key_Left:
        case Qt.Key_Up:
        case Qt.Key_Down:
            // Left unhandled, the focus navigator moves the focus.
            if (arrowsMoveFocus())
                return
            if (event.key === Qt.Key_Right || event.key === Qt.Key_Left)
                facade.seekRelativeSeconds(event.key === Qt.Key_Right ? 10 : -10)
            else
                facade.changeVolumeRelative(event.key === Qt.Key_Up ? 5 : -5)
            event.accepted = true
            return
        case Qt.Key_M:
            if (!repeat)
                facade.toggleMute()
            event.accepted = true
            return
        case Qt.Key_F:
            if (!repeat)
                facade.toggleFullscreen()
            event.accepted = true
            return
        }
    }

    // Space is play and pause wherever the focus is on the page: taken before
    // the focused control would see it and press itself. Enter and Select
    // still activate controls (the focus navigator's activation does not come
    // through shortcuts).
    Shortcut {
        sequence: "Space"
        enabled: page.activeFocus && !page.closing
        autoRepeat: false
        onActivated: if (page.facade) page.facade.playOrPause()
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.videoBackground
    }

    // 1. The picture.
    MpvVideoItem {
        id: video
        objectName: "playerVideo"
        anchors.fill: parent
        engine: page.facade ? page.facade.engine : null
        fillMode: page.facade && page.facade.fitCover ? MpvVideoItem.Cover : MpvVideoItem.Contain
        // The facade's level, so that the item never sets one of its own.
        volume: page.facade ? Math.round(page.facade.volume) : 100
    }

    // The pointer over the whole view, below every control.
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: page.facade && !page.facade.controlsVisible ? Qt.BlankCursor : Qt.ArrowCursor
        // Only a real move: items sliding under a still cursor send hover
        // events too, which must not keep the controls up.
        property point last: Qt.point(-1, -1)
        onPositionChanged: mouse => {
            const first = last.x < 0
            if (mouse.x === last.x && mouse.y === last.y)
                return
            last = Qt.point(mouse.x, mouse.y)
            // The page appearing under a still cursor is no move either.
            if (first)
                return
            if (page.facade)
                page.facade.onPointerMove()
        }
        onClicked: {
            const f = page.facade
            if (!f)
                return
            if (f.openTooltip !== "none")
                f.closeTooltips()
            else if (f.settingsOpen || f.episodesOpen)
                f.closePanels()
            else
                f.playOrPause()
            focusNode.forceActiveFocus()
        }
    }

    // 2. The subtitle layer: drawn by the app, rising above the bottom bar.
    Item {
        id: subtitleBand
        objectName: "subtitleBand"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 40
        anchors.rightMargin: 40
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.facade ? page.facade.subtitleMargin + (page.barsShown ? 80 : 0) : 0
        height: subtitleBox.height
        Behavior on anchors.bottomMargin { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

        readonly property string line: page.facade ? page.facade.subtitleText.trim() : ""
        readonly property bool shown: !!page.facade && line.length > 0 && page.facade.subtitlesEnabled
                                      && !page.facade.isStreamLoading && !page.facade.hasError

        Rectangle {
            id: subtitleBox
            objectName: "subtitleBox"
            visible: subtitleBand.shown
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            width: Math.min(parent.width, subtitleText.implicitWidth + 24)
            height: subtitleText.implicitHeight + 12
            radius: 8
            color: {
                const mode = page.facade ? page.facade.subtitleBgMode : "dim"
                return mode === "dark" ? Theme.subtitleBoxDark
                     : mode === "transparent" ? "transparent" : Theme.subtitleBoxDim
            }
            Text {
                id: subtitleText
                objectName: "subtitleText"
                anchors.centerIn: parent
                width: Math.min(implicitWidth, subtitleBand.width - 24)
                text: subtitleBand.line
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                LayoutMirroring.enabled: true
                font.family: Theme.fontFamily
                font.weight: Font.Bold
                font.pixelSize: page.facade ? page.facade.subtitleSize : 34
                color: {
                    const c = page.facade ? page.facade.subtitleColor : "white"
                    return c === "yellow" ? Theme.subtitleYellow
                         : c === "cyan" ? Theme.subtitleCyan : Theme.subtitleWhite
                }
                // One soft shadow, 1 right and 1 down, kept as a texture: the
                // video under it changes on every frame, the line seldom.
                layer.enabled: text !== ""
                layer.effect: DropShadow {
                    horizontalOffset: 1
                    verticalOffset: 1
                    radius: 6
                    samples: 13
                    color: Theme.subtitleShadow
                    cached: true
                }
            }
        }
    }

    // 3. Loading.
    CinematicGlassBox {
        objectName: "loadingBox"
        // Also while the page has no provider yet.
        visible: page.facade ? page.facade.isStreamLoading : !page.errorShown
        anchors.centerIn: parent
        width: 96
        height: 96
        color: Theme.playerLoadingVeil
        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
            palette.dark: Theme.primary
        }
    }

    // 4. The error box: retry, or back when the service refused the streams.
    CinematicGlassBox {
        id: errorBox
        objectName: "errorBox"
        visible: page.errorShown
        anchors.centerIn: parent
        width: 420
        height: errorColumn.implicitHeight + 48
        color: Theme.playerErrorVeil
        Column {
            id: errorColumn
            anchors.centerIn: parent
            width: 372
            spacing: 16
            LvIcon {
                objectName: "errorIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: 0xF8B9 // Wi-Fi off
                size: 44
                color: Theme.playerErrorIcon
            }
            Text {
                objectName: "errorMessage"
                width: parent.width
                text: page.facade ? page.facade.errorMessage : pageState.errorMessage
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.bold: true
                font.pixelSize: Theme.fontBodyLarge
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
            FocusableControl {
                id: errorButton
                objectName: "errorButton"
                width: parent.width
                height: 44
                readonly property bool retry: page.facade ? page.facade.canRetry : true
                Accessible.name: label.text
                onClicked: {
                    if (!retry)
                        page.closePage()
                    else if (page.facade)
                        page.facade.retryStream()
                    else
                        pageState.retry()
                }
                Rectangle {
                    anchors.fill: parent
                    radius: Theme.radiusMedium
                    color: Theme.primary
                }
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    LvIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: errorButton.retry ? 0xEBA5 : 0xE931
                        size: 20
                    }
                    Text {
                        id: label
                        objectName: "errorLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: errorButton.retry ? "تلاش مجدد" : "بازگشت"
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: Theme.fontBody
                    }
                }
            }
        }
    }

    // 5. The top bar, left to right.
    FocusScope {
        id: topBar
        objectName: "topBar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 84
        y: page.barsShown ? 0 : -height
        opacity: page.barsShown ? 1 : 0
        enabled: page.barsShown
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            PlayerGlassButton {
                objectName: "backButton"
                icon: 0xE931
                tip: "بازگشت"
                onClicked: page.closePage()
            }
            Text {
                objectName: "pageTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: page.pageTitle
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.bold: true
                font.pixelSize: Theme.fontTitle
                style: Text.Raised
                styleColor: Theme.dropShadow
            }
        }
        Row {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            Text {
                objectName: "episodeLabel"
                visible: page.seriesItem
                anchors.verticalCenter: parent.verticalCenter
                text: {
                    const i = page.currentItem
                    if (!page.seriesItem)
                        return ""
                    const seasonText = i.seasonTitle !== "" ? i.seasonTitle : "فصل " + (i.season || 1)
                    const episodeText = i.episodeTitle !== "" ? i.episodeTitle : "قسمت " + (i.episode || 1)
                    return seasonText + " - " + episodeText
                }
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBodyLarge
                style: Text.Raised
                styleColor: Theme.dropShadow
            }
            PlayerGlassButton {
                objectName: "settingsButton"
                icon: 0xEBDE
                tip: "تنظیمات پخش"
                onClicked: {
                    page.facade.closeTooltips()
                    page.facade.toggleSettingsPanel()
                }
            }
        }
    }

    // 6. The bottom bar.
    PlayerBottomBar {
        id: bottomBar
        objectName: "bottomBar"
        facade: page.facade
        video: video
        shown: page.barsShown
        seriesItem: page.seriesItem
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 20
        anchors.rightMargin: 20
        y: shown ? parent.height - height - 20 : parent.height + 10
        Behavior on y { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    }

    // 7. The side panels.
    // Closed, a panel takes no focus; it shows only while it slides out.
    PlayerSettingsPanel {
        id: settingsPanel
        objectName: "settingsPanel"
        facade: page.facade
        versions: pageState.versions
        height: parent.height
        x: open ? parent.width - width : parent.width + 350
        enabled: open
        visible: open || x < parent.width
        Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    }
    PlayerEpisodesPanel {
        id: episodesPanel
        objectName: "episodesPanel"
        facade: page.facade
        seasons: pageState.seasons
        height: parent.height
        x: open ? parent.width - width : parent.width + 350
        enabled: open
        visible: open || x < parent.width
        Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    }

    // 8. The open popup above its button, with a catcher for taps outside it.
    MouseArea {
        objectName: "tapCatcher"
        anchors.fill: parent
        visible: !!page.facade && page.facade.openTooltip !== "none"
        onClicked: page.facade.closeTooltips()
    }
    PlayerPopup {
        id: popup
        objectName: "playerPopup"
        facade: page.facade
        qualities: pageState.qualities
        kind: page.facade ? page.facade.openTooltip : "none"
        anchorItem: kind === "quality" ? bottomBar.qualityButton : bottomBar.speedButton
        visible: kind !== "none" && !!anchorItem && anchorItem.visible
        // Its bottom centre 12 above its button's top centre (the button sits
        // in the bar's row), and no higher than 20 below the page's top.
        readonly property real popupBottom: anchorItem ? bottomBar.y + anchorItem.parent.y + anchorItem.y - 12 : 0
        maxHeight: popupBottom - 20
        x: anchorItem ? bottomBar.x + anchorItem.parent.x + anchorItem.x + anchorItem.width / 2 - width / 2 : 0
        y: popupBottom - height
    }

    FocusArea.enabled: true
    Component.onCompleted: Qt.callLater(() => { if (!page.closing) focusNode.forceActiveFocus() })
}
