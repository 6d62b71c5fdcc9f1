import QtQuick
import QtQuick.Controls
import Lumivor
import Lumivor.PlayerScreen

// The episode list of a series, one expandable section per season. 330 wide,
// right to left; taps inside it stop here.
FocusScope {
    id: panel
    property var facade
    // The sections by season (the page's season list); they follow the facade
    // in place, so they keep their state and the focus while the panel is open.
    property var seasons
    readonly property bool open: !!facade && facade.episodesOpen

    // The focus on the playing episode's row.
    function focusCurrent() {
        const rows = []
        const collect = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const child = item.children[i]
                if (child.objectName === "episodeRow" && child.visible)
                    rows.push(child)
                collect(child)
            }
        }
        collect(sectionColumn)
        const current = rows.find(row => row.current) || rows[0]
        if (current) {
            current.forceActiveFocus()
            FocusNavigator.scrollIntoView(current)
        } else
            closeButton.forceActiveFocus()
    }
    width: 330

    // Arrows stay inside; taps no control takes stop here.
    FocusArea.enabled: true
    MouseArea { anchors.fill: parent; hoverEnabled: true }
    Rectangle {
        anchors.fill: parent
        color: Theme.playerPanel
        Rectangle { width: 1; height: parent.height; color: Theme.glassBorder }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        visible: !!panel.seasons && panel.seasons.count > 0

        Item {
            width: parent.width
            height: 44
            Text {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                text: "لیست قسمت\u200Cها"
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontTitle
            }
            PlayerGlassButton {
                id: closeButton
                objectName: "closeEpisodes"
                anchors.right: parent.right
                icon: 0xE9A2
                tip: "بستن"
                onClicked: panel.facade.closePanels()
            }
        }
        Rectangle { width: parent.width; height: 1; color: Theme.glassBorder }

        // A plain column in a flickable: no view of its own takes the focus.
        Flickable {
            id: list
            objectName: "episodeList"
            width: parent.width
            height: parent.height - 70
            clip: true
            contentHeight: sectionColumn.implicitHeight
            boundsBehavior: Flickable.DragAndOvershootBounds
            DesktopScrollBehavior.enabled: true
            Column {
                id: sectionColumn
                width: list.width
                spacing: 8
                Repeater {
                    model: panel.seasons
                    delegate: Column {
                        id: section
                        required property string title
                        required property bool current
                        required property var episodes
                        // The playing season opens when its section is made,
                        // and when an episode of it starts playing.
                        property bool expanded: false
                        Component.onCompleted: expanded = current
                        onCurrentChanged: if (current) expanded = true
                        width: list.width
                        spacing: 4
                        FocusableControl {
                            objectName: "seasonHeader"
                            width: parent.width
                            height: 40
                            Accessible.name: section.title
                            onClicked: section.expanded = !section.expanded
                            Text {
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                text: section.title
                                textFormat: Text.PlainText
                                color: section.current ? Theme.primary : Theme.text
                                font.family: Theme.fontFamilyBold
                                font.pixelSize: Theme.fontBodyLarge
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: section.expanded ? "\u25B4" : "\u25BE"
                                textFormat: Text.PlainText
                                color: Theme.text
                            }
                        }
                        Repeater {
                            model: section.expanded ? section.episodes : null
                            FocusableControl {
                                id: row
                                required property var playable
                                required property string title
                                required property bool watched
                                required property string watchedText
                                required property bool current
                                objectName: "episodeRow"
                                width: section.width
                                height: 54
                                Accessible.name: title
                                onClicked: {
                                    if (current)
                                        return
                                    // Closing the panel may change the rows: read the item first.
                                    const item = playable
                                    const facade = panel.facade
                                    facade.closePanels()
                                    facade.changeStream(item)
                                }
                                Column {
                                    anchors.left: parent.left
                                    anchors.leftMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    Text {
                                        objectName: "episodeTitle"
                                        text: row.title
                                        textFormat: Text.PlainText
                                        color: row.current ? Theme.primary
                                             : row.watched ? Theme.textSubtle : Theme.text
                                        font.family: row.current ? Theme.fontFamilyBold : Theme.fontFamily
                                        font.weight: row.current ? Font.Black : Font.Normal
                                        font.pixelSize: Theme.fontBody
                                    }
                                    Text {
                                        objectName: "episodeLine"
                                        visible: row.current || row.watched
                                        text: row.current ? "در حال پخش" : row.watchedText
                                        textFormat: Text.PlainText
                                        color: Theme.textSubtle
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontCaption
                                    }
                                }
                                Text {
                                    visible: row.current
                                    anchors.right: parent.right
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "\u25B6"
                                    color: Theme.primary
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
