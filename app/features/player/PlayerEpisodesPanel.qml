import QtQuick
import QtQuick.Controls
import Lumivor
import Lumivor.PlayerScreen

// The episode list of a series, one expandable section per season. 330 wide,
// right to left; taps inside it stop here.
FocusScope {
    id: panel
    property var facade
    property var currentItem
    // Built when the panel opens and when another episode plays, not on every
    // notification of the facade, so sections keep their state while it is open.
    property var sections: []
    readonly property bool open: !!facade && facade.episodesOpen
    readonly property string currentKey: currentItem && currentItem.valid && currentItem.isSeries ? currentItem.key : ""
    function refresh() {
        sections = currentKey !== "" ? VideoPlayerScreenDesktop.episodeSections(facade) : []
    }
    onOpenChanged: if (open) refresh()
    onCurrentKeyChanged: refresh()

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
        collect(seasons)
        const current = rows.find(row => row.current) || rows[0]
        if (current)
            current.forceActiveFocus()
        else
            closeButton.forceActiveFocus()
    }
    width: 330

    // Arrows stay inside; taps no control takes stop here.
    FocusArea.enabled: true
    MouseArea { anchors.fill: parent; hoverEnabled: true }
    Rectangle {
        anchors.fill: parent
        color: PlayerPalette.panel
        Rectangle { width: 1; height: parent.height; color: PlayerPalette.panelEdge }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        visible: panel.sections.length > 0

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
        Rectangle { width: parent.width; height: 1; color: PlayerPalette.panelEdge }

        // A plain column in a flickable: no view of its own takes the focus.
        Flickable {
            id: list
            objectName: "episodeList"
            width: parent.width
            height: parent.height - 70
            clip: true
            contentHeight: seasons.implicitHeight
            boundsBehavior: Flickable.DragAndOvershootBounds
            Column {
                id: seasons
                width: list.width
                spacing: 8
                Repeater {
                    model: panel.sections
                    delegate: Column {
                        id: section
                        required property var modelData
                        property bool expanded: modelData.current
                        width: list.width
                        spacing: 4
                        FocusableControl {
                            width: parent.width
                            height: 40
                            Accessible.name: section.modelData.title
                            onClicked: section.expanded = !section.expanded
                            Text {
                                anchors.left: parent.left
                                anchors.verticalCenter: parent.verticalCenter
                                text: section.modelData.title
                                color: section.modelData.current ? PlayerPalette.accent : Theme.text
                                font.family: Theme.fontFamilyBold
                                font.pixelSize: Theme.fontBodyLarge
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: section.expanded ? "\u25B4" : "\u25BE"
                                color: Theme.text
                            }
                        }
                        Repeater {
                            model: section.expanded ? section.modelData.rows : []
                            FocusableControl {
                                id: row
                                required property var modelData
                                objectName: "episodeRow"
                                readonly property bool current: modelData.current
                                width: section.width
                                height: 54
                                Accessible.name: modelData.title
                                onClicked: {
                                    if (modelData.current)
                                        return
                                    panel.facade.closePanels()
                                    panel.facade.changeStream(modelData.item)
                                }
                                Column {
                                    anchors.left: parent.left
                                    anchors.leftMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    Text {
                                        text: row.modelData.title
                                        color: row.modelData.current ? PlayerPalette.accent
                                             : row.modelData.watched ? PlayerPalette.dim : Theme.text
                                        font.family: row.modelData.current ? Theme.fontFamilyBold : Theme.fontFamily
                                        font.weight: row.modelData.current ? Font.Black : Font.Normal
                                        font.pixelSize: Theme.fontBody
                                    }
                                    Text {
                                        visible: row.modelData.current || row.modelData.watched
                                        text: row.modelData.current ? "در حال پخش" : row.modelData.watchedText
                                        color: PlayerPalette.dim
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontCaption
                                    }
                                }
                                Text {
                                    visible: row.modelData.current
                                    anchors.right: parent.right
                                    anchors.rightMargin: 8
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "\u25B6"
                                    color: PlayerPalette.accent
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
