import QtQuick
import Lumivor
import Lumivor.Title

// A series' episodes page: the header with the poster, the title and the chosen
// season, then that season's episodes with the user's progress. The shell's
// seasons sidebar chooses the season; the page keeps its state meanwhile.
Item {
    id: page
    objectName: "seriesEpisodesScreen"

    property var seriesId: 0
    property string title: ""
    property var titleEn: null
    property string poster: ""
    // The season map chosen in the sidebar, or null.
    property var season: null

    readonly property alias screenState: episodesState
    readonly property Item initialFocus: list.count > 0 ? list.itemAtIndex(0) : null

    SeriesEpisodesState {
        id: episodesState
        seriesId: page.seriesId
        title: page.title
        titleEn: page.titleEn
        season: page.season
    }

    Rectangle {
        id: header
        objectName: "episodesHeader"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 24
        height: 92
        radius: Theme.radiusLarge
        color: Theme.glass
        border.color: Theme.glassBorder
        border.width: 1

        LvImage {
            id: posterImage
            objectName: "episodesPoster"
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: 48
            height: 68
            source: page.poster
            fillMode: Image.PreserveAspectCrop
            fallback: posterFallback
            Component {
                id: posterFallback
                Rectangle { color: Theme.posterBlank }
            }
        }

        Column {
            id: headerText
            anchors.left: posterImage.right
            anchors.leftMargin: 14
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            Text {
                objectName: "episodesTitle"
                // Always left to right, on one line, next to the poster.
                LayoutMirroring.enabled: false
                anchors.right: headerText.right
                width: Math.min(implicitWidth, headerText.width)
                horizontalAlignment: Text.AlignLeft
                textFormat: Text.PlainText
                text: episodesState.displayTitle
                elide: Text.ElideRight
                maximumLineCount: 1
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontTitle
            }

            Row {
                anchors.left: parent.left
                spacing: 8
                LvIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: 0xED46
                    size: 18
                    color: Theme.primary
                }
                Text {
                    objectName: "episodesSeasonTitle"
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: episodesState.seasonTitle
                    color: Theme.primary
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: Theme.fontBody
                }
                Text {
                    objectName: "episodesCount"
                    anchors.verticalCenter: parent.verticalCenter
                    text: episodesState.countText
                    textFormat: Text.PlainText
                    color: Theme.textFaint
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                }
            }
        }
    }

    ListView {
        id: list
        objectName: "episodesList"
        anchors.top: header.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        clip: true
        spacing: 10
        model: episodesState.episodes
        boundsBehavior: Flickable.DragAndOvershootBounds
        keyNavigationEnabled: false
        DesktopScrollBehavior.enabled: true

        // Arrows step row by row, also onto rows not built yet.
        function focusFrom(index, step) {
            const next = index + step
            if (next < 0 || next >= count)
                return false
            positionViewAtIndex(next, ListView.Contain)
            const row = itemAtIndex(next)
            if (!row)
                return false
            row.forceActiveFocus()
            return true
        }

        delegate: EpisodeListItemDesktop {
            id: row
            required property int index
            width: ListView.view.width
            onClicked: episodesState.playEpisode(index)
            Keys.onUpPressed: (event) => { event.accepted = list.focusFrom(row.index, -1) }
            Keys.onDownPressed: (event) => { event.accepted = list.focusFrom(row.index, 1) }
        }
    }
}
