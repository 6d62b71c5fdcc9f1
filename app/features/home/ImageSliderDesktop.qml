import QtQuick
import Lumivor
import Lumivor.Browse

// The banner carousel of the home feed: two banners to a page, moving on by
// itself every 7 s unless the pointer is over it, it is scrolled out of view,
// its page is not in view or performance mode was on when the timer would
// start. A banner runs its action; a web address leaves for the browser only
// after the link dialog.
// With the keyboard focus Left and Right move between banners (and pages)
// and Enter runs the highlighted one; moving by itself never moves the focus.
Item {
    id: slider
    objectName: "imageSlider"
    // ImageSlideItem list.
    property var slides: []
    // Whether the feed's view shows it (false while scrolled away).
    property bool inView: true

    readonly property int count: slides ? slides.length : 0
    readonly property bool empty: count === 0
    readonly property alias carousel: carousel
    // Which banner of the page in view the keyboard highlight is on.
    property int highlight: 0
    readonly property bool rightToLeft: LayoutMirroring.enabled

    implicitHeight: empty ? 0 : 210 + (carousel.pageCount > 1 ? 18 + 4 : 0)
    visible: !empty
    // A control of its own (Left and Right move the highlight, Enter runs it),
    // so the arrows move from it as from any control; the page's first focus
    // still goes to the first row of cards.
    activeFocusOnTab: !empty

    function focusEntry(sceneX) {
        if (empty)
            return false
        forceActiveFocus(Qt.TabFocusReason)
        return true
    }
    function slideAt(page, slot) {
        const i = page * 2 + slot
        return i < count ? slides[i] : null
    }
    function open(slide) {
        if (slide)
            BrowseViews.openSlide(slide, url => linkDialog.ask(url))
    }
    // False at the slider's ends, where the key is left to the page.
    function moveHighlight(step) {
        const at = carousel.currentIndex * 2 + highlight + step
        if (at < 0 || at >= count)
            return false
        highlight = at % 2
        const page = Math.floor(at / 2)
        if (page !== carousel.currentIndex)
            carousel.step(page - carousel.currentIndex)
        return true
    }

    CarouselState {
        id: carousel
        objectName: "sliderCarousel"
        intervalMs: 7000
        perPage: 2
        itemCount: slider.count
        hovered: pointer.hovered
        // In view on its page, in a window the user is on: autoplay rests
        // while scrolled away, while another window is active or this one is
        // minimised, as it does under another route.
        routeCurrent: slider.inView && slider.ShellPageScope.pageVisible && slider.Window.active
                      && slider.Window.visibility !== Window.Minimized
        performanceMode: GlobalDataService.performanceMode
        onAdvanceRequested: (page, automatic) => pager.moveTo(page, automatic ? 600 : 500, automatic ? "standard" : "out")
        onClamped: page => pager.jumpTo(page)
        onChanged: if (slider.slideAt(currentIndex, slider.highlight) === null) slider.highlight = 0
    }
    Component.onCompleted: carousel.startAutoPlay()
    Component.onDestruction: carousel.stopAutoPlay()

    HoverHandler { id: pointer }

    Keys.onLeftPressed: event => { event.accepted = moveHighlight(rightToLeft ? 1 : -1) }
    Keys.onRightPressed: event => { event.accepted = moveHighlight(rightToLeft ? -1 : 1) }
    Keys.onReturnPressed: open(slideAt(carousel.currentIndex, highlight))
    Keys.onEnterPressed: open(slideAt(carousel.currentIndex, highlight))
    Keys.onSelectPressed: open(slideAt(carousel.currentIndex, highlight))
    Keys.onSpacePressed: open(slideAt(carousel.currentIndex, highlight))

    CarouselPager {
        id: pager
        objectName: "sliderPager"
        width: parent.width
        height: 210
        model: carousel.pageCount
        onSettled: page => carousel.currentIndex = page
        delegate: Item {
            id: page
            required property int index
            objectName: "sliderPage" + index
            width: pager.width
            height: pager.height
            readonly property real half: slider.count === 1 ? width : (width - 20) / 2
            Row {
                spacing: 20
                Repeater {
                    model: slider.count === 1 ? 1 : 2
                    Item {
                        required property int index
                        width: page.half
                        height: page.height
                        readonly property var slide: slider.slideAt(page.index, index)
                        BannerCardDesktop {
                            objectName: "banner" + (page.index * 2 + parent.index)
                            anchors.fill: parent
                            visible: parent.slide !== null
                            slide: parent.slide
                            highlighted: slider.activeFocus && carousel.currentIndex === page.index
                                         && slider.highlight === parent.index
                            onTapped: slider.open(parent.slide)
                        }
                    }
                }
            }
        }
    }

    // Arrows outside the box and marks under it, only with more than one page.
    Item {
        LayoutMirroring.enabled: false
        LayoutMirroring.childrenInherit: true
        width: parent.width
        height: 210
        visible: carousel.pageCount > 1
        CarouselNavButton {
            objectName: "sliderPrevious"
            x: -16
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE931
            restFill: Theme.sliderNavButton
            backdrop: pager
            onTapped: carousel.step(-1)
        }
        CarouselNavButton {
            objectName: "sliderNext"
            x: parent.width - width + 16
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE936
            restFill: Theme.sliderNavButton
            backdrop: pager
            onTapped: carousel.step(1)
        }
    }
    CarouselMarks {
        y: 210 + 18
        anchors.horizontalCenter: parent.horizontalCenter
        visible: carousel.pageCount > 1
        count: carousel.pageCount
        current: carousel.currentIndex
    }
    ExternalLinkDialog { id: linkDialog }
}
