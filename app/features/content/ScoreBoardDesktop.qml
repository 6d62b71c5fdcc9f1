import QtQuick
import Lumivor
import Lumivor.Title

// Up to four scores in a row as narrow as its content, each with our own mark;
// no score, no space.
Row {
    id: board
    objectName: "scoreBoard"
    // A ContentRatings.
    required property var ratings

    spacing: 18
    visible: repeater.count > 0

    readonly property var scores: {
        const list = []
        if (ratings.imdb !== "")
            list.push({ key: "imdb", value: ratings.imdb, mark: "IMDb", tint: Theme.markImdb })
        if (ratings.users !== "" && Number(ratings.users) !== 0)
            list.push({ key: "users", value: ratings.users, mark: "", tint: Theme.primary })
        if (ratings.rottenTomatoes !== "")
            list.push({ key: "rottenTomatoes", value: ratings.rottenTomatoes + "%", mark: "RT", tint: Theme.markTomato })
        if (ratings.metacritic !== "")
            list.push({ key: "metacritic", value: ratings.metacritic, mark: "MC", tint: Theme.markMeta })
        return list
    }

    Repeater {
        id: repeater
        model: board.scores
        delegate: Row {
            required property var modelData
            objectName: "score_" + modelData.key
            spacing: 8
            Text {
                objectName: "scoreValue"
                anchors.verticalCenter: parent.verticalCenter
                text: modelData.value
                textFormat: Text.PlainText
                font.family: Theme.fontFamilyBold
                font.bold: true
                font.pixelSize: 14
                color: Theme.text
            }
            // A neutral mark of our own: the letters on the score's tint, or a
            // star where a score has no letters.
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                height: 18
                width: modelData.mark !== "" ? markText.implicitWidth + 10 : 18
                radius: modelData.mark !== "" ? 4 : 9
                color: modelData.tint
                Text {
                    id: markText
                    visible: modelData.mark !== ""
                    anchors.centerIn: parent
                    text: modelData.mark
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamilyBold
                    font.bold: true
                    font.pixelSize: 10
                    color: Theme.markInk
                }
                LvIcon {
                    visible: modelData.mark === ""
                    anchors.centerIn: parent
                    glyph: 0xED54
                    size: 12
                    color: Theme.text
                }
            }
        }
    }
}
