import QtQuick
import Lumivor

// The horizontal list of one row: built lazily, dragged with mouse, touch or
// trackpad. The keyboard moves along it card by card, scrolling the focused
// card fully into view; the row remembers the card last focused, and entering
// the row from above or below lands on it (or on the visible card nearest it).
ListView {
    id: list
    objectName: "rowList"
    orientation: ListView.Horizontal
    boundsBehavior: Flickable.DragOverBounds
    flickableDirection: Flickable.HorizontalFlick
    DesktopScrollBehavior.enabled: true
    clip: false
    cacheBuffer: 600
    keyNavigationEnabled: false
    reuseItems: false

    // The index of the card that last had the focus in this row; -1 for none.
    property int lastFocusedIndex: -1
    readonly property bool rightToLeft: effectiveLayoutDirection === Qt.RightToLeft

    NumberAnimation {
        id: scrollAnimation
        target: list
        property: "contentX"
        duration: 220
        easing.type: Easing.OutCubic
    }

    // Scrolls so the card at `index` is fully in view, animated.
    function showIndex(index) {
        const from = contentX
        positionViewAtIndex(index, ListView.Contain)
        const to = contentX
        if (Math.abs(to - from) < 0.5)
            return
        contentX = from
        scrollAnimation.stop()
        scrollAnimation.from = from
        scrollAnimation.to = to
        scrollAnimation.start()
    }

    function focusIndex(index) {
        if (index < 0 || index >= count)
            return false
        scrollAnimation.complete()
        const from = contentX
        positionViewAtIndex(index, ListView.Contain)
        const card = itemAtIndex(index)
        if (!card)
            return false
        card.forceActiveFocus(Qt.TabFocusReason)
        const to = contentX
        contentX = from
        if (Math.abs(to - from) >= 0.5) {
            scrollAnimation.from = from
            scrollAnimation.to = to
            scrollAnimation.start()
        }
        return true
    }

    // Whether the card at `index` lies fully inside the visible part.
    function fullyVisible(index) {
        const card = itemAtIndex(index)
        if (!card)
            return false
        const left = card.x - contentX
        return left >= -0.5 && left + card.width <= width + 0.5
    }

    // Entering the row: the card last focused, else the visible card nearest
    // the scene position `sceneX` the focus comes from.
    function focusEntry(sceneX) {
        if (count === 0)
            return false
        // A scroll still running (the last step along the row) is where the row is going.
        scrollAnimation.complete()
        let best = -1
        let bestDistance = Infinity
        const remembered = lastFocusedIndex >= 0 && lastFocusedIndex < count ? lastFocusedIndex : -1
        if (remembered >= 0 && fullyVisible(remembered))
            return focusIndex(remembered)
        for (let i = 0; i < count; ++i) {
            if (!fullyVisible(i))
                continue
            let distance
            if (remembered >= 0) {
                distance = Math.abs(i - remembered)
            } else {
                const card = itemAtIndex(i)
                distance = Math.abs(card.mapToItem(null, card.width / 2, 0).x - sceneX)
            }
            if (distance < bestDistance) {
                bestDistance = distance
                best = i
            }
        }
        if (best < 0)
            best = remembered >= 0 ? remembered : Math.max(0, indexAt(contentX + 1, 1))
        return focusIndex(best)
    }

    // The card that has the focus or holds it (a button on the card).
    function focusedIndex() {
        for (let p = Window.activeFocusItem; p && p !== list; p = p.parent) {
            if (p.parent !== contentItem)
                continue
            for (let i = 0; i < count; ++i)
                if (itemAtIndex(i) === p)
                    return i
        }
        return -1
    }

    function step(towardsEnd) {
        const at = focusedIndex()
        if (at < 0)
            return false
        const next = at + (towardsEnd ? 1 : -1)
        // At the row's ends the key goes on to the feed, which leaves the
        // page toward the sidebar or keeps the focus.
        return next >= 0 && next < count && focusIndex(next)
    }

    // A removed card that held the focus leaves it to the list itself: the
    // card now in its place (the last one, when it was last) takes it.
    onCountChanged: Qt.callLater(keepFocus)
    function keepFocus() {
        const f = Window.activeFocusItem
        if ((f === list || f === contentItem) && count > 0)
            focusIndex(Math.min(Math.max(lastFocusedIndex, 0), count - 1))
    }

    Keys.onLeftPressed: event => { event.accepted = step(rightToLeft) }
    Keys.onRightPressed: event => { event.accepted = step(!rightToLeft) }
}
