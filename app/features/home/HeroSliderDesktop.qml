import QtQuick
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Browse

// The hero carousel of the home feed: one backdrop per title with its name,
// ratings, genres and running time over it. It moves on by itself every 8 s
// unless the pointer is over it, it is scrolled out of view, its page is not
// the one in view or performance mode was on when the timer would start.
// With the keyboard focus Left and Right change the slide and Enter opens the
// title; moving by itself never moves the focus.
Item {
    id: hero
    objectName: "heroSlider"
    // HeroItemModel list.
    property var items: []
    // Whether the feed's view shows it (false while scrolled away).
    property bool inView: true

    readonly property int count: items ? items.length : 0
    readonly property bool empty: count === 0
    readonly property bool performanceMode: GlobalDataService.performanceMode
    readonly property alias carousel: carousel
    readonly property var currentItem: empty ? null : items[carousel.currentIndex]
    // A slide change runs (the move, then the panel's fade): the rows around
    // are held still meanwhile. It ends a moment after the fade, so the step
    // from the move to the fade does not let go of what is held.
    readonly property bool changing: changeRuns || changeEnding.running
    readonly property bool changeRuns: pager.animating || switcher.running
    onChangeRunsChanged: if (!changeRuns) changeEnding.restart()
    Timer { id: changeEnding; interval: 150 }
    // A change that came by itself is ambient motion.
    property bool automaticChange: false
    readonly property bool ambient: changeRuns && automaticChange && !pager.moving
    onAmbientChanged: FrameRate.ambient = ambient
    Component.onDestruction: {
        carousel.stopAutoPlay()
        if (ambient)
            FrameRate.ambient = false
    }

    implicitHeight: empty ? 0 : 550
    visible: !empty
    // A control of its own (Left and Right change the slide, Enter opens it),
    // so the arrows move from it as from any control; the page's first focus
    // still goes to the first row of cards.
    activeFocusOnTab: !empty
    Accessible.role: Accessible.List
    Accessible.name: currentItem ? currentItem.title : ""

    function focusEntry(sceneX) {
        if (empty)
            return false
        forceActiveFocus(Qt.TabFocusReason)
        return true
    }
    function openCurrent() {
        if (currentItem)
            ShellProvider.openContent(currentItem.id, currentItem.type)
    }

    CarouselState {
        id: carousel
        objectName: "heroCarousel"
        intervalMs: 8000
        perPage: 1
        itemCount: hero.count
        hovered: pointer.hovered
        // In view on its page, in a window the user is on: autoplay rests
        // while scrolled away, while another window is active or this one is
        // minimised, as it does under another route.
        routeCurrent: hero.inView && hero.ShellPageScope.pageVisible && hero.Window.active
                      && hero.Window.visibility !== Window.Minimized
        performanceMode: hero.performanceMode
        onAdvanceRequested: (page, automatic) => {
            hero.automaticChange = automatic
            pager.moveTo(page, automatic ? 700 : 500, automatic ? "standard" : "out")
        }
        onClamped: page => pager.jumpTo(page)
    }
    Component.onCompleted: {
        carousel.startAutoPlay()
        panels.show(0, false)
    }
    // Rows refresh in place: the slide in view may have new values.
    onItemsChanged: panels.show(carousel.currentIndex, true)

    HoverHandler { id: pointer }

    Keys.onLeftPressed: carousel.step(hero.LayoutMirroring.enabled ? 1 : -1)
    Keys.onRightPressed: carousel.step(hero.LayoutMirroring.enabled ? -1 : 1)
    Keys.onReturnPressed: openCurrent()
    Keys.onEnterPressed: openCurrent()
    Keys.onSelectPressed: openCurrent()
    Keys.onSpacePressed: openCurrent()

    Item {
        id: box
        anchors.fill: parent
        visible: !hero.empty

        CarouselPager {
            id: pager
            objectName: "heroPager"
            anchors.fill: parent
            // By count: a refreshed row with as many slides keeps its pages.
            model: hero.count
            onSettled: page => carousel.currentIndex = page
            delegate: Rectangle {
                required property int index
                readonly property var modelData: hero.items[index]
                objectName: "heroSlide" + index
                width: pager.width
                height: pager.height
                color: Theme.heroBackdrop
                // While the slides move, each is one picture with its shades:
                // drawn once, not composed again in every frame.
                layer.enabled: hero.changing
                layer.smooth: true
                LvImage {
                    objectName: "heroBackdrop"
                    anchors.fill: parent
                    source: modelData ? modelData.image : ""
                    verticalAlignment: Image.AlignTop
                    decodeWidth: pager.width
                    decodeHeight: 0
                    fadeDuration: 250
                    placeholder: blackBox
                    fallback: blackBox
                }
                // Shades that keep the texts readable over any backdrop.
                Item {
                    anchors.fill: parent
                    LayoutMirroring.enabled: false
                    LinearGradient {
                        anchors.fill: parent
                        start: Qt.point(0, height)
                        end: Qt.point(width, 0)
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: Theme.heroVeilEdge }
                            GradientStop { position: 0.25; color: Theme.heroVeilNear }
                            GradientStop { position: 0.55; color: Theme.heroVeilMid }
                            GradientStop { position: 0.85; color: Theme.heroVeilFar }
                            GradientStop { position: 1.0; color: "transparent" }
                        }
                    }
                    Rectangle {
                        anchors.fill: parent
                        gradient: Gradient {
                            GradientStop { position: 0.5; color: "transparent" }
                            GradientStop { position: 1.0; color: Theme.heroVeilBottom }
                        }
                    }
                }
            }
        }
        Component {
            id: blackBox
            Rectangle { color: Theme.heroBackdrop }
        }

        // The information panel of the slide in view, left to right.
        Item {
            id: panels
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            x: 32
            width: Math.min(680, hero.width - 64 - 120)
            height: hero.height
            property int shown: -1
            // Two panels take turns: the new one fades in rising, the old one fades out.
            property bool frontIsA: true

            function show(index, again) {
                if (hero.empty || index < 0 || index >= hero.count)
                    return
                if (index === shown) {
                    if (again)
                        (frontIsA ? panelA : panelB).item = hero.items[index]
                    return
                }
                const first = shown < 0
                shown = index
                const incoming = frontIsA ? panelB : panelA
                const outgoing = frontIsA ? panelA : panelB
                frontIsA = !frontIsA
                incoming.item = hero.items[index]
                if (first || hero.performanceMode) {
                    switcher.stop()
                    incoming.opacity = 1
                    incoming.rise = 0
                    outgoing.opacity = 0
                    return
                }
                switcher.incoming = incoming
                switcher.outgoing = outgoing
                switcher.restart()
            }

            HeroInfoPanel { id: panelA; objectName: "heroInfoA"; width: panels.width; y: panels.height - 32 - height + rise; opacity: 0 }
            HeroInfoPanel { id: panelB; objectName: "heroInfoB"; width: panels.width; y: panels.height - 32 - height + rise; opacity: 0 }

            ParallelAnimation {
                id: switcher
                property Item incoming: null
                property Item outgoing: null
                NumberAnimation { target: switcher.incoming; property: "opacity"; from: 0; to: 1; duration: 500; easing.type: Easing.OutCubic }
                NumberAnimation {
                    target: switcher.incoming; property: "rise"; duration: 500; easing.type: Easing.OutCubic
                    from: switcher.incoming ? switcher.incoming.height * 0.08 : 0; to: 0
                }
                NumberAnimation { target: switcher.outgoing; property: "opacity"; to: 0; duration: 500; easing.type: Easing.InCubic }
            }
        }
        Connections {
            target: carousel
            function onChanged() { panels.show(carousel.currentIndex, false) }
        }

        // 24 px upper corners, 4 px lower ones, over the page's colour: a
        // layer masked in every frame of a slide change would cost twice the
        // hero.
        CornerCaps {
            anchors.fill: parent
            upperRadius: 24
            lowerRadius: 4
        }

        // Arrows and marks at the lower right.
        Column {
            LayoutMirroring.enabled: false
            LayoutMirroring.childrenInherit: true
            anchors.right: parent.right
            anchors.rightMargin: 32
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 20
            spacing: 10
            Row {
                anchors.right: parent.right
                spacing: 8
                layoutDirection: Qt.RightToLeft
                CarouselNavButton {
                    objectName: "heroPrevious"
                    glyph: 0xE936
                    disabled: carousel.atFirst
                    backdrop: pager
                    onTapped: carousel.step(-1)
                }
                CarouselNavButton {
                    objectName: "heroNext"
                    glyph: 0xE931
                    disabled: carousel.atLast
                    backdrop: pager
                    onTapped: carousel.step(1)
                }
            }
            CarouselMarks {
                anchors.right: parent.right
                layoutDirection: Qt.RightToLeft
                count: hero.count
                current: carousel.currentIndex
            }
        }
    }

    Rectangle {
        objectName: "focusRing"
        anchors.fill: parent
        radius: 24
        color: "transparent"
        visible: hero.activeFocus
        border.color: Theme.focusRing
        border.width: 1.5
    }
}
