import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Browse

// A progress card of continue watching: poster, title, the series' episode
// chip, minutes watched and a progress bar. A click (Enter, Select, game pad
// A) resumes playback; a right click, the context-menu key or holding Select
// opens the menu (title page; a series' episodes). The close button removes
// the title from the list; Up from the card reaches it, Down goes back.
Item {
    id: card
    // A ContinueWatchingItemModel.
    required property var item
    property real progress: item ? item.progress : 0
    property int watchedMinutes: item ? item.watchedMinutes : 0
    signal remove()

    readonly property bool performanceMode: GlobalDataService.performanceMode
    readonly property bool isHovered: mouse.containsMouse || closeButton.hovered
    readonly property bool isSeries: item !== null && item !== undefined && item.type === "series"
    // The episode list is being fetched.
    property bool isLoading: false
    // The card or its close button has the focus.
    readonly property bool holdsFocus: activeFocus || closeButton.activeFocus

    objectName: "continueCard" + (item ? item.contentId : "")
    implicitWidth: 320
    implicitHeight: 180
    activeFocusOnTab: true
    Accessible.role: Accessible.Button
    Accessible.name: item ? item.title : ""

    function playDirectly() {
        if (item)
            ContinueWatchingActions.playDirectly(item)
    }
    function showContextMenu(x, y) {
        menu.popup(card, x, y)
    }
    function chooseMenu(value) {
        if (!item)
            return
        if (value === "content_page")
            ShellProvider.openContent(item.contentId, item.type)
        else if (value === "episodes")
            fetchAndOpenEpisodes()
    }
    // Only a series has episodes: a card reused for a film (rows change in
    // place) never asks for them.
    function fetchAndOpenEpisodes() {
        if (isLoading || !isSeries)
            return
        isLoading = true
        ContinueWatchingActions.openEpisodes(card, item, () => { card.isLoading = false })
    }

    // Holding Select opens the menu; a short press plays.
    Timer { id: longSelect; interval: 500; onTriggered: card.showContextMenu(card.width / 2, card.height / 2) }
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Menu || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            showContextMenu(width / 2, height / 2)
            event.accepted = true
        } else if (event.key === Qt.Key_Select) {
            if (!event.isAutoRepeat)
                longSelect.restart()
            event.accepted = true
        } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter || event.key === Qt.Key_Space) {
            playDirectly()
            event.accepted = true
        } else if (event.key === Qt.Key_Up && !closeButton.activeFocus) {
            closeButton.forceActiveFocus(Qt.TabFocusReason)
            event.accepted = true
        }
    }
    Keys.onReleased: event => {
        if (event.key !== Qt.Key_Select || event.isAutoRepeat)
            return
        event.accepted = true
        if (longSelect.running) {
            longSelect.stop()
            playDirectly()
        }
    }

    RectangularGlow {
        visible: !card.performanceMode
        anchors.fill: panel
        anchors.topMargin: 5
        anchors.bottomMargin: -5
        glowRadius: 15
        spread: 0
        cornerRadius: 16 + glowRadius
        color: Theme.resumeCardGlow
        opacity: card.isHovered ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 200 } }
    }

    Rectangle {
        id: panel
        anchors.fill: parent
        radius: 16
        color: Theme.resumeCard

        // The panel's corners are cut without a layer: the poster rounds its
        // own leading corners, and what spans a whole side is a rounded box
        // cut to that side by a plain clip.
        Item {
            id: posterBox
            objectName: "continuePoster"
            // The leading side (mirrored: the right).
            anchors.left: parent.left
            width: 120
            height: parent.height
            clip: true
            readonly property bool mirrored: LayoutMirroring.enabled
            Rectangle {
                anchors.left: parent.left
                width: parent.width + 16
                height: parent.height
                radius: 16
                color: Theme.posterBlank
            }
            LvImage {
                anchors.fill: parent
                source: card.item ? card.item.posterUrl : ""
                decodeWidth: 120
                decodeHeight: 180
                fallbackDecodeSize: Qt.size(350, 500)
                placeholder: blank
                fallback: blank
                topLeftRadius: posterBox.mirrored ? 0 : 16
                bottomLeftRadius: topLeftRadius
                topRightRadius: posterBox.mirrored ? 16 : 0
                bottomRightRadius: topRightRadius
            }
            Item {
                objectName: "continueOverlay"
                anchors.fill: parent
                opacity: card.isHovered ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 200 } }
                Rectangle {
                    anchors.left: parent.left
                    width: parent.width + 16
                    height: parent.height
                    radius: 16
                    color: Theme.resumePosterVeil
                }
                LvIcon {
                    anchors.centerIn: parent
                    visible: !card.isLoading
                    glyph: 0x0552
                    size: 40
                    color: Theme.text
                }
                BusyIndicator {
                    objectName: "continueSpinner"
                    anchors.centerIn: parent
                    visible: card.isLoading
                    running: visible
                    width: 36
                    height: 36
                    palette.dark: Theme.text
                }
            }
        }

        Column {
            anchors.left: posterBox.right
            anchors.leftMargin: 16
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            anchors.topMargin: 18
            spacing: 10
            Text {
                objectName: "continueTitle"
                width: parent.width
                text: card.item ? card.item.title : ""
                textFormat: Text.PlainText
                LayoutMirroring.enabled: false
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamilyBold
                font.pixelSize: 16
                color: Theme.text
            }
            Rectangle {
                objectName: "episodeChip"
                visible: card.item ? card.item.episodeChip !== "" : false
                width: chipText.implicitWidth + 16
                height: chipText.implicitHeight + 6
                radius: 8
                color: Theme.primaryChip
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: card.item ? card.item.episodeChip : ""
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: Theme.text
                }
            }
        }
        Text {
            objectName: "watchedMinutes"
            anchors.left: posterBox.right
            anchors.leftMargin: 16
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 18
            text: card.watchedMinutes + " دقیقه دیده شده"
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: Theme.textFaint
        }

        // Progress along the bottom edge.
        Item {
            objectName: "progressBar"
            anchors.bottom: parent.bottom
            width: parent.width
            height: 4
            Item {
                objectName: "progressFill"
                // From the leading side, along the panel's rounded lower edge.
                anchors.left: parent.left
                width: parent.width * Math.max(0, Math.min(1, card.progress))
                height: parent.height
                clip: true
                Rectangle {
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    width: panel.width
                    height: panel.height
                    radius: 16
                    color: Theme.primary
                }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "transparent"
        border.width: 1
        border.color: card.isHovered ? Theme.resumeCardBorderHover : Theme.resumeCardBorder
        Behavior on border.color { ColorAnimation { duration: 200 } }
    }

    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.LeftButton | Qt.RightButton
        cursorShape: Qt.PointingHandCursor
        pressAndHoldInterval: 500
        onClicked: mouse => {
            if (mouse.button === Qt.RightButton)
                card.showContextMenu(mouse.x, mouse.y)
            else
                card.playDirectly()
        }
    }

    // Close, at the top right corner; its tap does not reach the card.
    FocusableControl {
        id: closeButton
        objectName: "continueRemove"
        LayoutMirroring.enabled: false
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        width: 26
        height: 26
        focusRadius: 13
        Accessible.name: "حذف از ادامه تماشا"
        onClicked: card.remove()
        Keys.onDownPressed: card.forceActiveFocus(Qt.TabFocusReason)
        Rectangle {
            anchors.fill: parent
            radius: 13
            color: closeButton.hovered ? Theme.navButtonSolidHover : Theme.cardChip
        }
        LvIcon { anchors.centerIn: parent; glyph: 0xE9A2; size: 14; color: Theme.text }
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        radius: 16
        color: "transparent"
        visible: card.activeFocus
        border.color: Theme.focusRing
        border.width: 1.5
    }

    Menu {
        id: menu
        objectName: "continueMenu"
        property string chosen: ""
        // Entries inserted while the menu was closed are laid out only now
        // (its list view does not place them while hidden).
        onAboutToShow: {
            chosen = ""
            contentItem.forceLayout()
        }
        onClosed: if (chosen !== "") card.chooseMenu(chosen)
        background: Rectangle {
            implicitWidth: 220
            radius: 12
            color: Theme.glassSolid
            border.color: Theme.resumeCardBorder
            border.width: 1
        }
        // Only a series' menu lists its episodes. The card's title changes
        // when the rows change in place, and the entries follow it.
        Instantiator {
            model: card.isSeries ? ["content_page", "episodes"] : ["content_page"]
            delegate: MenuEntry {
                required property string modelData
                objectName: modelData === "episodes" ? "menuEpisodes" : "menuContentPage"
                value: modelData
                label: modelData === "episodes" ? "مشاهده لیست قسمت\u200Cها" : "مشاهده صفحه محتوا"
                glyph: modelData === "episodes" ? 0xED46 : 0xED45
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }

    component MenuEntry: MenuItem {
        id: entry
        property string value
        property string label
        property int glyph
        implicitHeight: 48
        onTriggered: menu.chosen = value
        contentItem: Row {
            spacing: 10
            LayoutMirroring.enabled: true
            LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: entry.glyph; size: 20; color: Theme.text }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: entry.label
                textFormat: Text.PlainText
                font.family: Theme.fontFamilyBold
                font.pixelSize: 14
                color: Theme.text
            }
        }
        background: Rectangle { color: entry.highlighted ? Theme.hover : "transparent"; radius: 8 }
    }

    Component {
        id: blank
        Rectangle { color: Theme.posterBlank }
    }
}
