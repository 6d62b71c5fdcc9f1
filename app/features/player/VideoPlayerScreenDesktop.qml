import QtQuick
import QtQuick.Controls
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

    function closePage() {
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

    // While the bars show and one of their controls has the focus, arrows move
    // among the controls; otherwise they seek and change the volume.
    function barControlFocused() {
        return barsShown && (topBar.activeFocus || bottomBar.activeFocus)
    }

    Keys.onPressed: event => {
        if (!facade)
            return
        const repeat = event.isAutoRepeat
        switch (event.key) {
        case Qt.Key_Space:
            if (!repeat)
                facade.playOrPause()
            event.accepted = true
            return
        case Qt.Key_Right:
        case Qt.Key_Left:
            if (barControlFocused()) {
                const next = page.nextItemInFocusChain(event.key === Qt.Key_Right)
                if (next)
                    next.forceActiveFocus()
            } else {
                facade.seekRelativeSeconds(event.key === Qt.Key_Right ? 10 : -10)
            }
            event.accepted = true
            return
        case Qt.Key_Up:
            facade.changeVolumeRelative(5)
            event.accepted = true
            return
        case Qt.Key_Down:
            facade.changeVolumeRelative(-5)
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
        case Qt.Key_Escape:
        case Qt.Key_Back:
            if (!repeat)
                page.onEscape()
            event.accepted = true
            return
        }
    }

    Rectangle {
        anchors.fill: parent
        color: PlayerPalette.page
    }

    // 1. The picture.
    MpvVideoItem {
        id: video
        objectName: "playerVideo"
        anchors.fill: parent
        engine: page.facade ? page.facade.engine : null
        fillMode: page.facade && page.facade.fitCover ? MpvVideoItem.Cover : MpvVideoItem.Contain
    }

    // The pointer over the whole view, below every control.
    MouseArea {
        id: pointer
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton
        cursorShape: page.facade && !page.facade.controlsVisible ? Qt.BlankCursor : Qt.ArrowCursor
        onPositionChanged: if (page.facade) page.facade.onPointerMove()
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
            page.forceActiveFocus()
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
                return mode === "dark" ? PlayerPalette.subtitleDark
                     : mode === "transparent" ? PlayerPalette.clear : PlayerPalette.subtitleDim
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
                    return c === "yellow" ? PlayerPalette.subtitleYellow
                         : c === "cyan" ? PlayerPalette.subtitleCyan : PlayerPalette.subtitleWhite
                }
                style: Text.Outline
                styleColor: PlayerPalette.subtitleShadow
            }
        }
    }

    // 3. Loading.
    CinematicGlassBox {
        objectName: "loadingBox"
        visible: !!page.facade && page.facade.isStreamLoading
        anchors.centerIn: parent
        width: 96
        height: 96
        color: PlayerPalette.loadingTint
        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
            palette.dark: PlayerPalette.accent
        }
    }

    // 4. The error box: retry, or back when the service refused the streams.
    CinematicGlassBox {
        id: errorBox
        objectName: "errorBox"
        visible: !!page.facade && page.facade.hasError
        anchors.centerIn: parent
        width: 420
        height: errorColumn.implicitHeight + 48
        color: PlayerPalette.errorTint
        onVisibleChanged: if (visible) errorButton.forceActiveFocus()
        Column {
            id: errorColumn
            anchors.centerIn: parent
            width: 372
            spacing: 16
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "\u26A0"
                color: PlayerPalette.errorIcon
                font.pixelSize: 44
            }
            Text {
                objectName: "errorMessage"
                width: parent.width
                text: page.facade ? page.facade.errorMessage : ""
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
                readonly property bool retry: !!page.facade && page.facade.canRetry
                Accessible.name: label.text
                onClicked: retry ? page.facade.retryStream() : page.closePage()
                Rectangle {
                    anchors.fill: parent
                    radius: Theme.radiusMedium
                    color: PlayerPalette.accent
                }
                Text {
                    id: label
                    anchors.centerIn: parent
                    text: (errorButton.retry ? "\u21BB  " : "\u2192  ") + (errorButton.retry ? "تلاش مجدد" : "بازگشت")
                    color: Theme.text
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: Theme.fontBody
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
                glyph: "\u2190"
                tip: "بازگشت"
                onClicked: page.closePage()
            }
            Text {
                objectName: "pageTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: page.pageTitle
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.bold: true
                font.pixelSize: Theme.fontTitle
                style: Text.Raised
                styleColor: PlayerPalette.titleShadow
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
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBodyLarge
                style: Text.Raised
                styleColor: PlayerPalette.titleShadow
            }
            PlayerGlassButton {
                objectName: "settingsButton"
                glyph: "\u2699"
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
    PlayerSettingsPanel {
        id: settingsPanel
        objectName: "settingsPanel"
        facade: page.facade
        currentItem: page.currentItem
        height: parent.height
        x: page.facade && page.facade.settingsOpen ? parent.width - width : parent.width + 350
        Behavior on x { NumberAnimation { duration: 250; easing.type: Easing.OutCubic } }
    }
    PlayerEpisodesPanel {
        id: episodesPanel
        objectName: "episodesPanel"
        facade: page.facade
        currentItem: page.currentItem
        height: parent.height
        x: page.facade && page.facade.episodesOpen ? parent.width - width : parent.width + 350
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
        currentItem: page.currentItem
        kind: page.facade ? page.facade.openTooltip : "none"
        anchorItem: kind === "quality" ? bottomBar.qualityButton : bottomBar.speedButton
        visible: kind !== "none" && !!anchorItem && anchorItem.visible
        x: anchorItem ? anchorItem.mapToItem(page, anchorItem.width / 2, 0).x - width / 2 : 0
        y: anchorItem ? anchorItem.mapToItem(page, 0, 0).y - height - 12 : 0
    }

    Component.onCompleted: Qt.callLater(page.forceActiveFocus)
}
