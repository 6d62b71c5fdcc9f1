import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Browse

// The watchlist's grid: skeleton while nothing was loaded yet, the error view
// with retry when the first page failed with nothing listed, the cards, or
// the empty text. Scrolled within 200 units of the end the next page is asked
// for; the list asks by itself while the cards do not reach that far, and
// never again for a page that failed until the next scroll.
Item {
    id: root
    objectName: "watchlistGrid"

    readonly property QtObject provider: WatchlistProvider
    readonly property PagedListModel cards: provider.items
    readonly property int count: cards.count
    readonly property int columns: Math.max(1, Math.ceil((width + 16) / (160 + 16)))
    readonly property Item initialFocus: grid.visible && grid.currentItem ? grid.currentItem.card : null
    readonly property alias view: grid

    ArchiveSkeletonDesktop {
        objectName: "watchlistSkeleton"
        anchors.fill: parent
        visible: root.count === 0 && root.cards.loading && !root.cards.loaded
        count: 18
    }

    CustomErrorWidget {
        objectName: "watchlistError"
        anchors.fill: parent
        visible: !root.cards.loading && root.count === 0 && root.cards.hasError
        error: root.cards.errorText
        onRetry: root.cards.retry()
    }

    Column {
        objectName: "watchlistEmpty"
        anchors.centerIn: parent
        spacing: 14
        visible: root.count === 0 && !root.cards.hasError && !(root.cards.loading && !root.cards.loaded)
        LvIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: 0xEC64
            size: 72
            color: Theme.iconFaint
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "لیست تماشای شما خالی است"
            color: Theme.textFaint
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBodyLarge
        }
    }

    GridView {
        id: grid
        objectName: "watchlistGridView"
        anchors.fill: parent
        visible: root.count > 0
        clip: true
        model: root.provider.items
        cellWidth: root.width / root.columns - 0.01
        cellHeight: 260 + 20
        boundsBehavior: Flickable.DragAndOvershootBounds
        keyNavigationEnabled: false
        cacheBuffer: 560
        ScrollBar.vertical: ScrollBar { }

        onContentYChanged: if (root.spaceBelow() <= 200) root.provider.requestFetch(false, true)
        onContentHeightChanged: Qt.callLater(root.measure)
        onHeightChanged: Qt.callLater(root.measure)
        onVisibleChanged: Qt.callLater(root.measure)

        delegate: Item {
            id: cell
            required property int index
            required property var item
            required property var itemId
            readonly property alias card: watchCard.card
            readonly property bool holdsFocus: watchCard.holdsFocus
            readonly property int column: index % root.columns
            width: grid.cellWidth
            height: grid.cellHeight

            WatchlistCardDesktop {
                id: watchCard
                objectName: "watchlistCard" + cell.itemId
                anchors.horizontalCenter: parent.horizontalCenter
                item: cell.item
                onRemove: root.remove(cell.index, cell.itemId)
                onFocused: grid.currentIndex = cell.index
                // Arrows move by cell in reading order; at an edge the window's navigator takes the key.
                arrowHandler: function(event) {
                    const forward = grid.effectiveLayoutDirection === Qt.RightToLeft ? Qt.Key_Left : Qt.Key_Right
                    const back = forward === Qt.Key_Left ? Qt.Key_Right : Qt.Key_Left
                    let target = -1
                    if (event.key === forward && cell.column < root.columns - 1)
                        target = cell.index + 1
                    else if (event.key === back && cell.column > 0)
                        target = cell.index - 1
                    else if (event.key === Qt.Key_Down)
                        target = cell.index + root.columns
                    else if (event.key === Qt.Key_Up)
                        target = cell.index - root.columns
                    if (target < 0 || target >= grid.count) {
                        event.accepted = false
                        return
                    }
                    root.focusCell(target)
                    event.accepted = true
                }
            }
        }

        // Always as high: the end of a load moves nothing, so it is no scroll.
        footer: Item {
            width: grid.width
            height: 60 + 40
            BusyIndicator {
                objectName: "watchlistLoadingMore"
                anchors.horizontalCenter: parent.horizontalCenter
                y: 10
                width: 32
                height: 32
                visible: root.cards.loadingMore
                running: visible
                Material.accent: Theme.primary
            }
        }
    }

    // The card goes at once; the focus stays in the grid, on the card now at its place.
    function remove(index, id) {
        const hadFocus = grid.currentItem && grid.currentItem.holdsFocus
        provider.requestRemove(id)
        if (hadFocus)
            Qt.callLater(grid.count > 0 ? focusCell : focusAfterLast, Math.min(index, grid.count - 1))
    }

    // The last card went and the grid hides: the focus goes to what shows
    // instead, or on to the next control when that has none.
    function focusAfterLast() {
        if (grid.count > 0)
            return
        FocusNavigator.focusFirstIn(root)
        const held = root.Window.activeFocusItem
        if (held && held.activeFocusOnTab)
            return
        const next = root.nextItemInFocusChain(true)
        if (next && next !== root)
            next.forceActiveFocus(Qt.TabFocusReason)
    }

    function focusCell(index) {
        if (index < 0 || index >= grid.count)
            return
        grid.positionViewAtIndex(index, GridView.Contain)
        grid.currentIndex = index
        const cell = grid.itemAtIndex(index)
        if (cell)
            cell.card.forceActiveFocus()
    }

    // What lies below the view: the cards and the closing gap, not the
    // spinner's room the footer keeps while no page loads.
    function spaceBelow() {
        return grid.contentHeight - (grid.contentY - grid.originY) - grid.height - 60
    }
    // Whether the cards reach 200 units below the view.
    function measure() {
        if (!grid.visible || root.count === 0)
            return
        // New rows are laid out only at the next frame, which may come after
        // the load's end (a busy machine, a hidden window): measure them now.
        grid.forceLayout()
        root.cards.viewportFilled = root.spaceBelow() > 200
    }
}
