import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Account
import Lumivor.Title

// The top of a title page: the background, the kind, names, scores, genres,
// plot and update line beside the poster with play, trailer and watchlist.
Item {
    id: hero
    objectName: "contentHero"

    // A ContentDetailModel.
    required property var detail
    // Opens the trailer dialog for an address.
    signal trailerRequested(string url)

    readonly property alias playButton: playButton
    readonly property alias trailerButton: trailerButton
    readonly property bool performanceMode: GlobalDataService.performanceMode
    property bool openingEpisodes: false
    property bool togglingWatchlist: false
    readonly property string posterAddress: detail.media.posterUrl !== "" ? detail.media.posterUrl
                                                                          : detail.media.featuredUrl
    readonly property bool inWatchlist: {
        void ProfileProvider.watchlistRevision
        return ProfileProvider.isInWatchlist(detail.id)
    }
    readonly property bool signedIn: AuthProvider.status === AuthProvider.Authenticated

    implicitHeight: 580
    clip: true

    // Once per hero: the title's entry of the watchlisted set comes from its state.
    Component.onCompleted: Qt.callLater(function() { ProfileProvider.setWatchlisted(hero.detail.id, hero.detail.inWatchlist) })

    TitleActions { id: actions }

    function playOnline() {
        if (detail.type === "series") {
            openingEpisodes = true
            actions.openSeriesEpisodes(hero, detail.id, detail.title, posterAddress, detail.titleEn,
                                       function() { hero.openingEpisodes = false })
            return
        }
        actions.openPlayer(detail.id, detail.title, detail.titleEn)
    }

    function toggleWatchlist() {
        if (!signedIn) {
            ToastUtils.showError("برای افزودن به لیست تماشا وارد شوید", hero)
            return
        }
        togglingWatchlist = true
        actions.toggleWatchlist(hero, detail.id, function() { hero.togglingWatchlist = false })
    }

    // The rounded block: 20 at the top, 2 at the bottom.
    Item {
        id: block
        anchors.fill: parent
        layer.enabled: true
        layer.effect: OpacityMask {
            maskSource: Item {
                width: block.width
                height: block.height
                Rectangle { anchors.fill: parent; radius: 20 }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 20; radius: 2 }
            }
        }

        Rectangle {
            anchors.fill: parent
            color: Theme.pageBackground
        }
        LvImage {
            id: background
            objectName: "heroBackground"
            anchors.fill: parent
            source: hero.detail.media.backgroundUrl !== "" ? hero.detail.media.backgroundUrl : hero.detail.media.posterUrl
            // The screen's width in device pixels, whatever the block's size.
            decodeWidth: Screen.width > 0 ? Screen.width : 1280
            decodeHeight: 0
            fallbackDecodeSize: Qt.size(1280, 0)
            placeholder: plainFill
            fallback: plainFill
            visible: hero.performanceMode
        }
        GaussianBlur {
            objectName: "heroBlur"
            anchors.fill: parent
            visible: !hero.performanceMode
            source: background
            deviation: 6
            radius: 12
            samples: 25
        }
        Rectangle {
            objectName: "heroVeil"
            anchors.fill: parent
            color: hero.performanceMode ? Theme.titleVeil : Theme.titleVeilBlurred
        }
        Component {
            id: plainFill
            Rectangle { color: Theme.pageBackground }
        }
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: 32
        spacing: 32

        // The gaps between the blocks stay also where a block is left out.
        ColumnLayout {
            id: info
            objectName: "heroInfo"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 0

            Text {
                objectName: "heroKind"
                text: hero.detail.type === "series" ? "سریال" : "سینمایی"
                textFormat: Text.PlainText
                font.family: Theme.fontFamilyBold
                font.weight: Font.DemiBold
                font.pixelSize: 12
                font.letterSpacing: 1.2
                color: Theme.titleKindText
            }
            Text {
                objectName: "heroTitleEn"
                Layout.fillWidth: true
                text: LvFormat.line(hero.detail.titleEn)
                textFormat: Text.PlainText
                // Laid out left to right, standing at the start of the column;
                // a long name wraps, its start always shown.
                LayoutMirroring.enabled: false
                horizontalAlignment: Text.AlignRight
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.family: Theme.fontFamilyBold
                font.weight: Font.Black
                font.pixelSize: 34
                color: Theme.text
            }
            Text {
                objectName: "heroTitleFa"
                visible: hero.detail.titleFa !== ""
                Layout.topMargin: 4
                Layout.fillWidth: true
                text: LvFormat.line(hero.detail.titleFa)
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: 18
                color: Theme.textSubtle
            }
            Item { implicitWidth: 1; implicitHeight: 16 }
            ScoreBoardDesktop {
                ratings: hero.detail.ratings
            }
            Item { implicitWidth: 1; implicitHeight: 16 }
            Flow {
                objectName: "genreChips"
                Layout.fillWidth: true
                visible: hero.detail.taxonomies.genres.length > 0
                spacing: 8
                Repeater {
                    model: hero.detail.taxonomies.genres
                    delegate: FocusableControl {
                        required property var modelData
                        objectName: "genreChip" + modelData.id
                        width: genreName.implicitWidth + 24
                        height: genreName.implicitHeight + 12
                        focusRadius: 8
                        Accessible.name: modelData.name
                        onClicked: ShellProvider.openSearchWithFilters({"genres": [String(modelData.id)]})
                        Rectangle {
                            anchors.fill: parent
                            radius: 8
                            color: Theme.titleChip
                            border.width: 1
                            border.color: Theme.titleChipBorder
                        }
                        Text {
                            id: genreName
                            anchors.centerIn: parent
                            text: modelData.name
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            color: Theme.text
                        }
                    }
                }
            }
            Item { implicitWidth: 1; implicitHeight: 20 }
            Text {
                objectName: "heroPlot"
                readonly property string plot: hero.detail.plotFa !== "" ? hero.detail.plotFa : hero.detail.plotEn
                visible: plot !== ""
                Layout.fillWidth: true
                Layout.maximumWidth: 600
                // From the reading side also for an English plot (the alignment follows the mirroring).
                horizontalAlignment: Text.AlignLeft
                text: LvFormat.block(plot)
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 6
                elide: Text.ElideRight
                lineHeight: 1.8
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.titlePlotText
            }
            Item { implicitWidth: 1; implicitHeight: 16 }
            RowLayout {
                objectName: "heroUpdateLine"
                visible: hero.detail.extraInfo.updatesLine !== ""
                Layout.fillWidth: true
                spacing: 6
                LvIcon { glyph: 0xED43; size: 14; color: Theme.textSubtle }
                Text {
                    Layout.fillWidth: true
                    text: LvFormat.line(hero.detail.extraInfo.updatesLine)
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: Theme.textSubtle
                }
            }
        }

        Column {
            id: posterColumn
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 170
            spacing: 0

            Item {
                width: 170
                height: 245
                DropShadow {
                    anchors.fill: posterBox
                    visible: !hero.performanceMode
                    source: posterBox
                    verticalOffset: 8
                    radius: 20
                    samples: 41
                    color: Theme.posterShadow
                }
                Rectangle {
                    id: posterBox
                    objectName: "heroPoster"
                    anchors.fill: parent
                    radius: 16
                    color: Theme.posterFill
                    layer.enabled: true
                    layer.effect: OpacityMask {
                        maskSource: Rectangle { width: posterBox.width; height: posterBox.height; radius: 16 }
                    }
                    LvImage {
                        objectName: "heroPosterImage"
                        anchors.fill: parent
                        source: hero.posterAddress
                        decodeWidth: 170
                        decodeHeight: 0
                        placeholder: posterFill
                        fallback: posterFill
                    }
                    Component {
                        id: posterFill
                        Rectangle { color: Theme.posterFill }
                    }
                }
            }

            Item { width: 1; height: 12 }

            HeroButton {
                id: playButton
                objectName: "playButton"
                width: 170
                height: 40
                radius: 10
                fill: Theme.primary
                glyph: 0xED40
                busy: hero.openingEpisodes
                label: hero.openingEpisodes ? "در حال ارتباط..." : "پخش آنلاین"
                labelSize: 13
                enabled: !hero.openingEpisodes
                onClicked: hero.playOnline()
            }

            Item { width: 1; height: 8 }

            HeroButton {
                id: trailerButton
                objectName: "trailerButton"
                visible: hero.detail.media.trailerUrl !== ""
                width: 170
                height: 36
                radius: 8
                fill: Theme.titleButton
                glyph: 0xED41
                label: "پخش تریلر"
                labelSize: 12
                onClicked: hero.trailerRequested(hero.detail.media.trailerUrl)
            }

            Item { width: 1; height: 8 }

            HeroButton {
                objectName: "watchlistButton"
                width: 170
                height: 36
                radius: 8
                fill: "transparent"
                outline: Theme.titleButton
                glyph: hero.togglingWatchlist ? 0 : hero.inWatchlist ? 0xEAA2 : 0xED42
                busy: hero.togglingWatchlist
                busyColor: Theme.primary
                label: hero.togglingWatchlist ? "صبر کنید..." : hero.inWatchlist ? "در لیست تماشا" : "افزودن به لیست"
                labelColor: hero.togglingWatchlist || hero.inWatchlist ? Theme.primary : Theme.text
                labelSize: 11
                enabled: !hero.togglingWatchlist
                onClicked: hero.toggleWatchlist()
            }
        }
    }
}
