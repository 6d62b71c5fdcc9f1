import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Browse

// The texts of one hero slide, left to right: the update note and the title
// (a click opens the title page), the ratings present, then genres and
// running time. A soft shadow keeps them readable unless performance mode is on.
Item {
    id: panel
    // A HeroItemModel, or null.
    property var item: null
    // How far below its place the panel stands while it rises in.
    property real rise: 0
    readonly property bool performanceMode: GlobalDataService.performanceMode

    height: column.implicitHeight
    visible: opacity > 0 && item !== null
    enabled: opacity > 0.5

    function has(value) { return value !== undefined && value !== null && value !== "" }

    readonly property string genreLine: {
        if (!item)
            return ""
        const names = []
        for (let i = 0; i < item.genres.length; ++i)
            names.push(item.genres[i].name)
        let line = names.join(" ، ")
        if (has(item.runtime))
            line += (line !== "" ? "  •  " : "") + item.runtime + " دقیقه"
        return line
    }

    layer.enabled: !performanceMode && visible
    // Kept as a texture: the texts change only with the slide, while the
    // panel is drawn on every frame the backdrop behind it moves.
    layer.effect: DropShadow {
        verticalOffset: 2
        radius: 8
        samples: 17
        color: Theme.textShadow
        cached: true
    }

    Column {
        id: column
        width: parent.width
        spacing: 0

        Item {
            objectName: "heroTitleArea"
            width: parent.width
            height: titleColumn.implicitHeight
            Column {
                id: titleColumn
                width: parent.width
                spacing: 6
                Text {
                    objectName: "heroUpdateReason"
                    width: parent.width
                    visible: panel.item !== null && panel.has(panel.item.updateReason)
                    text: visible ? panel.item.updateReason : ""
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignRight
                    LayoutMirroring.enabled: true
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: 15
                    color: Theme.updateNote
                    elide: Text.ElideLeft
                }
                Row {
                    spacing: 14
                    Text {
                        objectName: "heroTitle"
                        width: Math.min(implicitWidth, panel.width - (ageBadge.visible ? ageBadge.width + 14 : 0))
                        text: panel.item ? panel.item.title : ""
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamilyBold
                        font.weight: Font.Black
                        font.pixelSize: 40
                        color: Theme.text
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Rectangle {
                        id: ageBadge
                        objectName: "heroAgeRating"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: panel.item !== null && panel.has(panel.item.ageRating)
                        width: ageText.implicitWidth + 12
                        height: ageText.implicitHeight + 4
                        radius: 4
                        color: "transparent"
                        border.color: Theme.textSubtle
                        border.width: 1
                        Text {
                            id: ageText
                            anchors.centerIn: parent
                            text: ageBadge.visible ? panel.item.ageRating : ""
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamilyBold
                            font.pixelSize: 12
                            color: Theme.text
                        }
                    }
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: if (panel.item) ShellProvider.openContent(panel.item.id, panel.item.type)
            }
        }

        Item { width: 1; height: 14 }

        Row {
            objectName: "heroRatings"
            spacing: 18
            HeroRating {
                objectName: "heroImdb"
                visible: panel.item !== null && panel.has(panel.item.imdb)
                logo: "qrc:/Lumivor/assets/icons/imdb.svg"
                text: visible ? BrowseViews.shortestReal(panel.item.imdb) : ""
            }
            HeroRating {
                objectName: "heroRottenTomatoes"
                visible: panel.item !== null && panel.has(panel.item.rottenTomatoes)
                logo: "qrc:/Lumivor/assets/icons/rt.svg"
                text: visible ? Math.round(panel.item.rottenTomatoes) + "%" : ""
            }
            HeroRating {
                objectName: "heroMetacritic"
                visible: panel.item !== null && panel.has(panel.item.metacritic)
                logo: "qrc:/Lumivor/assets/icons/mt.svg"
                text: visible ? Math.round(panel.item.metacritic) + "%" : ""
            }
        }

        Item { width: 1; height: 14 }

        Text {
            objectName: "heroGenres"
            width: parent.width
            visible: text !== ""
            text: panel.genreLine
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignRight
            LayoutMirroring.enabled: true
            font.family: Theme.fontFamily
            font.pixelSize: 15
            color: Theme.textDimmed
            elide: Text.ElideLeft
        }
    }
}
