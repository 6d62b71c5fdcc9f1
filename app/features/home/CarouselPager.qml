import QtQuick
import Lumivor

// The whole-width pager of a carousel, swiped by mouse, touch or trackpad. The
// settled page is reported through `settled`; moveTo animates to a page with
// the given duration and easing.
ListView {
    id: pager
    objectName: "carouselPager"
    signal settled(int page)
    // Moving to a page, by itself or by the user's swipe.
    readonly property bool animating: move.running || moving

    orientation: ListView.Horizontal
    snapMode: ListView.SnapOneItem
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.HorizontalFlick
    DesktopScrollBehavior.enabled: true
    keyNavigationEnabled: false
    interactive: count > 1
    clip: true
    cacheBuffer: Math.max(0, width)
    reuseItems: false

    // The page whose middle is in view.
    function pageInView() {
        const at = indexAt(contentX + width / 2, contentY + height / 2)
        return at < 0 ? 0 : at
    }
    function offsetOf(page) {
        const from = contentX
        positionViewAtIndex(page, ListView.Beginning)
        const to = contentX
        contentX = from
        return to
    }
    // Without animation (a clamped index after fewer pages).
    function jumpTo(page) {
        move.stop()
        if (page >= 0 && page < count)
            positionViewAtIndex(page, ListView.Beginning)
        settled(pageInView())
    }
    function moveTo(page, duration, curve) {
        if (page < 0 || page >= count)
            return
        move.stop()
        move.page = page
        move.from = contentX
        move.to = offsetOf(page)
        move.duration = duration
        if (curve === "standard") {
            move.easing.type = Easing.BezierSpline
            move.easing.bezierCurve = [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
        } else {
            move.easing.type = Easing.OutCubic
        }
        move.start()
    }

    NumberAnimation {
        id: move
        property int page: 0
        target: pager
        property: "contentX"
        onFinished: pager.settled(move.page)
    }
    onMovementEnded: settled(pageInView())
}
