import QtQuick
import Lumivor
import Lumivor.Browse

// The vertical list of a feed's rows (home and topic pages): rows built
// lazily with 1000 px kept beyond the view, the feed's footer, the next page
// asked for under 600 px from the end (also when the rows do not fill the
// view). Up and Down move between rows, landing on the card nearest the one
// last focused in the row; each row keeps its scroll position and focused card
// while the page scrolls, also when its view is rebuilt. Up from a row's cards
// goes to its heading link first and Down from the link back to the cards; Up
// from the footer's buttons goes back to the last row.
ListView {
    id: view
    objectName: "feedRows"
    // A WidgetFeed.
    property var feed
    // Passed to continue-watching rows (home only).
    property var removeHandler: null
    // Content above the rows (a topic page's title).
    property real sidePadding: 32

    model: feed ? feed.rows : null
    cacheBuffer: 1000
    boundsBehavior: Flickable.DragOverBounds
    flickableDirection: Flickable.VerticalFlick
    DesktopScrollBehavior.enabled: true
    clip: true
    reuseItems: false
    keyNavigationEnabled: false
    topMargin: 8

    // Scroll state of rows whose views were dropped, by row id.
    property var rowMemory: ({})

    // Rows whose carousel changes its slide by itself. Meanwhile the other
    // rows in view are held as pictures, drawn once rather than composed
    // again in every frame of the change.
    property int changingRows: 0

    readonly property real extentBelow: contentHeight + originY - contentY - height
    // After a failed page only scrolling (or the footer's retry) asks again:
    // the failure's own change must not start the next request at once. Nor
    // does the scroll that brings the focused retry into view: it would take
    // the button away from under the focus.
    property bool footerFocused: false
    function checkMore(scrolled) {
        if (feed && feed.count > 0 && extentBelow < 600
                && (scrolled === true && !footerFocused || !feed.hasLoadMoreError))
            feed.loadMore()
    }
    // The view pulls its position back onto its end itself when the content
    // shrinks under it (the failure text is shorter than the spinner): that is
    // no scroll.
    property real seenContentY: 0
    property real seenContentHeight: 0
    onContentYChanged: {
        const pulledBack = contentHeight !== seenContentHeight && contentY < seenContentY
            && Math.abs(contentHeight + originY - contentY - height) < 0.5
        seenContentY = contentY
        checkMore(!pulledBack)
    }
    onContentHeightChanged: {
        seenContentHeight = contentHeight
        Qt.callLater(checkMore)
    }
    onHeightChanged: Qt.callLater(checkMore)
    Connections {
        target: view.feed
        function onChanged() { Qt.callLater(view.checkMore) }
    }

    // Between the footer and the closing space (a topic's view-all button).
    property Component extraFooter: null

    footer: Column {
        width: view.width
        FeedFooter {
            width: parent.width
            feed: view.feed
            onActiveFocusChanged: view.footerFocused = activeFocus
        }
        Loader { width: parent.width; sourceComponent: view.extraFooter }
        Item { width: 1; height: 100 }
    }

    delegate: FocusScope {
        id: row
        required property int index
        required property int kind
        required property string rowId
        required property string title
        required property RowCardsModel cards
        required property bool ranked
        required property var archive
        required property string taxonomy
        required property var heroItems
        required property var slides
        required property int itemCount

        objectName: "row_" + rowId
        width: view.width
        height: factory.height > 0 ? factory.height + 28 : 0
        readonly property bool focusable: factory.focusable

        readonly property bool inView: y + height > view.contentY && y < view.contentY + view.height
        readonly property bool changing: factory.item !== null && factory.item.changing === true
        onChangingChanged: view.changingRows += changing ? 1 : -1
        layer.enabled: view.changingRows > 0 && !changing && inView

        function focusEntry(sceneX) { return factory.focusEntry(sceneX) }
        function rowList() { return factory.item && factory.item.list ? factory.item.list : null }
        function headingLink() { return factory.headingLink() }
        onFocusableChanged: Qt.callLater(view.updateEntry)

        HomeWidgetFactory {
            id: factory
            x: view.sidePadding
            width: parent.width - 2 * view.sidePadding
            kind: row.kind
            title: row.title
            cards: row.cards
            ranked: row.ranked
            archive: row.archive
            taxonomy: row.taxonomy
            heroItems: row.heroItems
            slides: row.slides
            itemCount: row.itemCount
            removeHandler: view.removeHandler
            // A carousel in a row kept beyond the view's edges rests: nobody
            // sees it move, and back in view it goes on from the slide it showed.
            inView: row.inView
            onLoaded: {
                const saved = view.rowMemory[row.rowId]
                if (saved && item && item.list) {
                    item.list.lastFocusedIndex = saved.lastFocusedIndex
                    Qt.callLater(() => { if (item && item.list) item.list.contentX = saved.contentX })
                }
            }
        }
        Component.onDestruction: {
            if (changing)
                view.changingRows -= 1
            if (factory.item && factory.item.list)
                view.rowMemory[row.rowId] = { contentX: factory.item.list.contentX,
                                              lastFocusedIndex: factory.item.list.lastFocusedIndex }
        }
    }

    NumberAnimation {
        id: pageScroll
        target: view
        property: "contentY"
        duration: 250
        easing.type: Easing.OutCubic
    }

    // Where the focus enters the page: the first row with cards, at the card
    // it last had (the first one at the start).
    property Item entryCard: null
    function updateEntry() {
        for (let i = 0; i < count; ++i) {
            const r = itemAtIndex(i)
            if (!r || !r.focusable)
                continue
            const list = r.rowList()
            if (!list)
                continue
            const at = list.lastFocusedIndex >= 0 ? list.lastFocusedIndex : 0
            entryCard = list.itemAtIndex(at)
            return
        }
        entryCard = null
    }
    onCountChanged: Qt.callLater(updateEntry)
    onActiveFocusChanged: if (!activeFocus) Qt.callLater(updateEntry)
    // The page took the focus before its rows came: the first card takes it
    // once there is one.
    onEntryCardChanged: {
        const f = Window.activeFocusItem
        // Never when nothing has the focus (the window's root item) or a control has it.
        if (!entryCard || !visible || !f || !f.parent || f.activeFocusOnTab)
            return
        const row = focusedRow()
        let holdsPage = f === view || (row >= 0 && f === itemAtIndex(row))
        for (let p = view.parent; p && !holdsPage; p = p.parent)
            holdsPage = p === f
        if (holdsPage)
            entryCard.forceActiveFocus(Qt.OtherFocusReason)
    }

    function focusedRow() {
        for (let i = 0; i < count; ++i) {
            const r = itemAtIndex(i)
            if (r && r.activeFocus)
                return i
        }
        return -1
    }

    // Brings the row at `index` fully into view (animated); answers its view.
    function revealRow(index) {
        pageScroll.complete()
        const from = contentY
        positionViewAtIndex(index, ListView.Contain)
        const r = itemAtIndex(index)
        const to = contentY
        if (Math.abs(to - from) >= 0.5) {
            contentY = from
            pageScroll.from = from
            pageScroll.to = to
            pageScroll.start()
        }
        return r
    }

    // Whether the focus is on `item` or inside it (activeFocus tells that only of focus scopes).
    function holdsFocus(item) {
        for (let p = Window.activeFocusItem; p && item; p = p.parent)
            if (p === item)
                return true
        return false
    }

    // Enters the first row with cards from `from` on, `step` at a time.
    function enterRow(from, step, sceneX) {
        for (let i = from; i >= 0 && i < count; i += step) {
            let r = itemAtIndex(i)
            if (!r) {
                positionViewAtIndex(i, ListView.Contain)
                r = itemAtIndex(i)
            }
            if (!r || !r.focusable)
                continue
            // Scroll before focusing: the row lays out its cards once in view.
            revealRow(i)
            if (r.focusEntry(sceneX))
                return true
        }
        return false
    }

    function moveRow(step) {
        const from = focusedRow()
        const focused = Window.activeFocusItem
        const sceneX = focused ? focused.mapToItem(null, focused.width / 2, 0).x : width / 2
        if (from < 0) {
            // Up from a button below the rows: back to the last row.
            if (holdsFocus(footerItem))
                return step < 0 && enterRow(count - 1, -1, sceneX)
            // The view itself has the focus: into the page at its entry.
            if (!entryCard)
                return false
            entryCard.forceActiveFocus(Qt.TabFocusReason)
            return true
        }
        const here = itemAtIndex(from)
        const cards = here.rowList()
        const onCards = cards !== null && cards.activeFocus
        // From the cards up to the row's heading link.
        const link = here.headingLink()
        if (step < 0 && onCards && link) {
            revealRow(from)
            link.forceActiveFocus(Qt.TabFocusReason)
            return true
        }
        // From the heading's link down to the row's own cards.
        if (step > 0 && cards && !onCards && here.focusable) {
            revealRow(from)
            if (here.focusEntry(sceneX))
                return true
        }
        return enterRow(from + step, step, sceneX)
    }

    Keys.onUpPressed: event => { event.accepted = moveRow(-1) }
    Keys.onDownPressed: event => { event.accepted = moveRow(1) }
    // What leaves Left and Right to the page stands alone in its line (a
    // heading link, a footer's button, a row's end): the focus leaves the
    // page toward the sidebar, and otherwise stays rather than jump to a card
    // of another row.
    Keys.onLeftPressed: event => { event.accepted = leaveLine(FocusNavigator.Left) }
    Keys.onRightPressed: event => { event.accepted = leaveLine(FocusNavigator.Right) }
    function leaveLine(direction) {
        if (focusedRow() < 0 && !holdsFocus(footerItem))
            return false
        FocusNavigator.crossEdge(direction)
        return true
    }
}
