import QtQuick
import QtQuick.Controls
import Lumivor
import Lumivor.Browse

// The continue-watching tab: the in-progress titles as a grid of progress
// cards, loaded each time the tab becomes visible and when a player page
// closes; the next page when the grid is scrolled under 400 px from its end,
// and when the cards do not reach that far (the list's own paging decides;
// a failed page is asked for again at the next scroll or reload).
FocusScope {
    id: screen
    objectName: "continueWatchingScreen"

    readonly property bool tabVisible: ShellPageScope.pageVisible
    property bool isVisible: false
    readonly property Item initialFocus: grid.visible && grid.count > 0 ? grid.itemAtIndex(0) : null

    ContinueWatchingProvider {
        id: provider
        onRemoveFailed: message => ToastUtils.showError(message, screen)
    }
    readonly property alias provider: provider
    readonly property PagedListModel cards: provider.items

    function afterNextFrame(callback) {
        const win = screen.Window.window
        if (!win) {
            Qt.callLater(callback)
            return
        }
        const once = () => {
            win.frameSwapped.disconnect(once)
            callback()
        }
        win.frameSwapped.connect(once)
        win.update()
    }
    function onVisibility(value) {
        if (value === isVisible)
            return
        isVisible = value
        if (value)
            afterNextFrame(() => provider.refresh())
    }
    onTabVisibleChanged: onVisibility(tabVisible)
    Component.onCompleted: onVisibility(tabVisible)

    // 1: the list; 2: spinner; 3: empty; 4: error. Only a failed first page
    // has an error to show: a failed later page keeps no text, so a list
    // emptied after one is just empty.
    readonly property int shows: cards.count > 0 ? 1
                               : (cards.loading || (!cards.loaded && !cards.firstPageFailed)) ? 2
                               : !cards.firstPageFailed ? 3 : 4

    Item {
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        visible: screen.shows === 1

        Text {
            id: heading
            objectName: "continueHeading"
            anchors.left: parent.left
            y: 16
            text: "لیست ادامه تماشا"
            font.family: Theme.fontFamilyBold
            font.pixelSize: 22
            color: Theme.text
        }

        GridView {
            id: grid
            objectName: "continueGrid"
            // One spacing wider than the area: every cell carries its gap at the far end.
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.rightMargin: -20
            y: heading.y + heading.implicitHeight + 20
            height: parent.height - y
            clip: true
            focus: true
            // Cells at most 360 px wide with 20 px between them.
            readonly property int columns: Math.max(1, Math.ceil(width / (360 + 20)))
            readonly property real cardWidth: width / columns - 20
            cellWidth: width / columns
            cellHeight: 160 + 20
            boundsBehavior: Flickable.DragOverBounds
            DesktopScrollBehavior.enabled: true
            // The window's navigator moves between the cards (and their close
            // buttons) by where they stand, scrolling the grid as it goes.
            keyNavigationEnabled: false
            model: provider.items
            delegate: Item {
                required property var item
                required property int index
                readonly property alias card: card
                width: grid.cellWidth
                height: grid.cellHeight
                ContinueWatchingDesktopCard {
                    id: card
                    anchors.left: parent.left
                    item: parent.item
                    width: grid.cardWidth
                    height: 160
                    onRemove: provider.requestRemove(parent.item.contentId)
                    onHoldsFocusChanged: if (holdsFocus) grid.lastFocusedIndex = parent.index
                }
            }
            // Nothing but a card (or its close button) keeps the focus in the
            // grid: when the view hands it to a cell, or to itself, after the
            // focused card was removed, the card now in that place takes it
            // (the last one, when the removed card was last).
            property int lastFocusedIndex: 0
            onCountChanged: Qt.callLater(keepFocus)
            Connections {
                target: grid.Window.window
                function onActiveFocusItemChanged() { Qt.callLater(grid.keepFocus) }
            }
            function keepFocus() {
                const f = Window.activeFocusItem
                if (!f || f.activeFocusOnTab || !visible || count === 0)
                    return
                let inGrid = false
                for (let p = f; p && !inGrid; p = p.parent)
                    inGrid = p === grid
                if (!inGrid)
                    return
                const at = Math.min(lastFocusedIndex, count - 1)
                positionViewAtIndex(at, GridView.Contain)
                const cell = itemAtIndex(at)
                if (cell)
                    cell.card.forceActiveFocus(Qt.TabFocusReason)
            }
            // Always as high: the end of a load moves nothing, so it is no scroll.
            footer: Item {
                width: grid.width - 20
                height: 64
                BusyIndicator {
                    objectName: "continueMoreSpinner"
                    anchors.centerIn: parent
                    visible: screen.cards.loadingMore
                    running: visible
                    palette.dark: Theme.primary
                }
            }

            // The cards below the view (the footer's room not counted); a
            // function, so a scroll handler reads the offset it was called for.
            function extentBelow() {
                return Math.max(0, contentHeight + originY - contentY - height - 64)
            }
            // Whether the cards reach 400 px below the view; the list asks for
            // the next page while they do not.
            function measure() {
                if (!visible || count === 0)
                    return
                // New cards are laid out only at the next frame: measure them now.
                forceLayout()
                screen.cards.viewportFilled = extentBelow() >= 400
            }
            onContentYChanged: {
                if (count > 0 && extentBelow() < 400)
                    provider.loadMore()
            }
            onContentHeightChanged: Qt.callLater(measure)
            onHeightChanged: Qt.callLater(measure)
            onVisibleChanged: Qt.callLater(measure)
        }
    }

    BusyIndicator {
        objectName: "continueSpinner"
        anchors.centerIn: parent
        visible: screen.shows === 2
        running: visible
        palette.dark: Theme.primary
    }

    Column {
        objectName: "continueEmpty"
        anchors.centerIn: parent
        visible: screen.shows === 3
        spacing: 16
        LvIcon { anchors.horizontalCenter: parent.horizontalCenter; glyph: 0x0552; size: 96; color: Theme.emptyIcon }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "محتوایی برای ادامه تماشا وجود ندارد"
            font.family: Theme.fontFamilyBold
            font.pixelSize: 18
            color: Theme.textFaint
        }
    }

    CustomErrorWidget {
        objectName: "continueError"
        anchors.fill: parent
        visible: screen.shows === 4
        error: screen.cards.errorText
        onRetry: provider.refresh()
    }
}
