import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Browse

// The paged catalogue grid of a feed: skeleton while loading, the error view
// with retry, the poster cards, or the empty text. Columns follow the width
// (one per 156 units, 2 to 12) and the outer columns touch the edges.
Item {
    id: root
    objectName: "catalogGrid"

    required property CatalogFeed feed
    property string emptyText: ""
    // Called by the error view's retry; the feed's refresh when not set.
    property var retryAction: null

    readonly property int columns: CatalogGridLayout.columns(width)
    readonly property real gap: CatalogGridLayout.gap(width)
    readonly property bool showsCards: feed && !feed.blocking && feed.failureText === "" && feed.items.count > 0
    readonly property alias view: grid
    // The focus goes to the grid's current card when the page gives it here.
    readonly property Item initialFocus: showsCards && grid.currentItem ? grid.currentItem.card : null

    ArchiveSkeletonDesktop {
        anchors.fill: parent
        visible: root.feed && (root.feed.blocking
                               || (root.feed.failureText === "" && root.feed.items.count === 0 && root.feed.page === 0))
        count: 18
    }

    CustomErrorWidget {
        objectName: "catalogError"
        anchors.fill: parent
        visible: root.feed && !root.feed.blocking && root.feed.failureText !== ""
        error: root.feed ? root.feed.failureText : ""
        onRetry: {
            if (root.retryAction)
                root.retryAction()
            else
                root.feed.requestRefresh()
        }
    }

    Text {
        objectName: "catalogEmpty"
        anchors.centerIn: parent
        visible: root.feed && !root.feed.blocking && root.feed.failureText === "" && root.feed.items.count === 0
                 && root.feed.page > 0
        text: root.emptyText
        textFormat: Text.PlainText
        color: Theme.textFaint
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }

    GridView {
        id: grid
        objectName: "catalogGridView"
        anchors.fill: parent
        visible: root.showsCards
        clip: true
        model: root.feed ? root.feed.items : null
        // A hair under width / columns, so that rounding never drops a column.
        cellWidth: root.width / root.columns - 0.01
        cellHeight: 260 + 20
        boundsBehavior: Flickable.DragAndOvershootBounds
        keyNavigationEnabled: false
        reuseItems: true
        cacheBuffer: 560
        ScrollBar.vertical: ScrollBar { }

        onContentYChanged: root.checkLoadMore()
        onContentHeightChanged: Qt.callLater(root.checkLoadMore)
        onCountChanged: Qt.callLater(root.checkLoadMore)
        onHeightChanged: Qt.callLater(root.checkLoadMore)

        delegate: Item {
            id: cell
            required property int index
            required property var item
            readonly property alias card: card
            readonly property int column: index % root.columns
            width: grid.cellWidth
            height: grid.cellHeight

            MovieCardDesktop {
                id: card
                item: cell.item
                width: 140
                posterHeight: 210
                anchors.top: parent.top
                // From the cell's leading edge: the columns spread the free width evenly.
                anchors.left: parent.left
                anchors.leftMargin: cell.column * (140 + root.gap - root.width / root.columns)
                onActiveFocusChanged: if (activeFocus) grid.currentIndex = cell.index
                // Arrows move by cell, in reading order; at an edge the window's
                // navigator takes the key.
                Keys.onPressed: (event) => {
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

        footer: Item {
            width: grid.width
            height: footerBody.height + 40
            Item {
                id: footerBody
                width: parent.width
                height: root.feed && (root.feed.loadingMore || root.feed.hasLoadMoreError) ? 90 : 0
                BusyIndicator {
                    objectName: "catalogLoadingMore"
                    anchors.centerIn: parent
                    width: 32
                    height: 32
                    visible: root.feed && root.feed.loadingMore
                    running: visible
                    Material.accent: Theme.primary
                }
                Column {
                    anchors.centerIn: parent
                    spacing: 8
                    visible: root.feed && !root.feed.loadingMore && root.feed.hasLoadMoreError
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.feed ? root.feed.loadMoreError : ""
                        textFormat: Text.PlainText
                        color: Theme.textDimmed
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontBody
                    }
                    FocusableControl {
                        objectName: "catalogLoadMoreRetry"
                        anchors.horizontalCenter: parent.horizontalCenter
                        width: retryText.implicitWidth + 24
                        height: 34
                        onClicked: root.feed.requestLoadMore()
                        Text {
                            id: retryText
                            anchors.centerIn: parent
                            text: "تلاش دوباره"
                            color: Theme.primary
                            font.family: Theme.fontFamilyBold
                            font.pixelSize: Theme.fontBody
                        }
                    }
                }
            }
        }
    }

    function focusCell(index) {
        grid.positionViewAtIndex(index, GridView.Contain)
        grid.currentIndex = index
        const cell = grid.itemAtIndex(index)
        if (cell)
            cell.card.forceActiveFocus()
    }

    // Less than 400 units left below the view asks the listing for its next
    // page; after a failed page only the footer's retry asks again.
    function checkLoadMore() {
        if (!root.feed || !grid.visible)
            return
        const left = Math.max(0, grid.contentHeight - (grid.contentY - grid.originY) - grid.height)
        root.feed.items.viewportFilled = left > 400
    }
}
