import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Window
import Lumivor
import Lumivor.Title

// A title's page: its state holder lives and dies with the page. A skeleton
// while it loads, the error view with retry when it failed, else the hero,
// the tab bar and the chosen tab in one vertical scroll, cross-faded.
Item {
    id: page
    objectName: "contentDetailScreen"

    // The title; the shell also passes its type text, which this page does not read.
    required property var contentId
    property string contentType: ""

    readonly property alias provider: provider
    // The play button takes the focus once the title shows, the retry when the load failed.
    readonly property Item initialFocus: shownState === 1 ? errorView : content.item ? content.item.playButton : null
    readonly property int shownState: provider.isLoading ? 0 : (provider.hasError || !provider.hasDetail) ? 1 : 2

    ContentDetailProvider { id: provider }

    Component.onCompleted: Qt.callLater(function() { provider.requestDetail(page.contentId) })

    onShownStateChanged: {
        if (shownState === 0)
            return
        Qt.callLater(function() {
            if (page.ShellPageScope.inPage && !page.ShellPageScope.pageVisible)
                return
            if (page.shownState === 2 && content.item)
                content.item.playButton.forceActiveFocus(Qt.OtherFocusReason)
            else if (page.shownState === 1)
                FocusNavigator.focusFirstIn(errorView)
        })
    }

    ContentSkeletonDesktop {
        anchors.fill: parent
        opacity: page.shownState === 0 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 500; easing.type: page.shownState === 0 ? Easing.OutCubic : Easing.InCubic } }
    }

    CustomErrorWidget {
        id: errorView
        objectName: "contentError"
        anchors.fill: parent
        opacity: page.shownState === 1 ? 1 : 0
        // Shown from the fade's start, so that its retry can take the focus at once.
        visible: opacity > 0 || page.shownState === 1
        enabled: page.shownState === 1
        error: provider.hasError ? provider.error : "اطلاعاتی یافت نشد."
        onRetry: provider.requestDetail(page.contentId)
        Behavior on opacity { NumberAnimation { duration: 500; easing.type: page.shownState === 1 ? Easing.OutCubic : Easing.InCubic } }
    }

    Loader {
        id: content
        anchors.fill: parent
        active: provider.hasDetail
        opacity: page.shownState === 2 ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 500; easing.type: page.shownState === 2 ? Easing.OutCubic : Easing.InCubic } }
        sourceComponent: detailView
    }

    TrailerDialogDesktop { id: trailer }

    Component {
        id: detailView
        Flickable {
            id: flick
            objectName: "contentScroll"
            readonly property var detail: provider.detail
            readonly property alias playButton: hero.playButton
            property int tabIndex: 0
            property bool waitingForDownloads: false

            contentWidth: width
            contentHeight: column.height + 32
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { }

            // The tab list: downloads always at 1. Made again only when the
            // collections come or go, so the tabs' views stay through reloads.
            readonly property bool hasCollections: provider.collectionModel.count > 0
            readonly property var tabs: {
                const list = [{ key: "specs", title: "اطلاعات تکمیلی", glyph: 0xED45 },
                              { key: "downloads", title: "لینک‌های دانلود", glyph: 0xE9D4 }]
                if (hasCollections)
                    list.push({ key: "collections", title: "مجموعه و کالکشن", glyph: 0xED46 })
                list.push({ key: "comments", title: "دیدگاه‌های کاربران", glyph: 0xED47 })
                list.push({ key: "related", title: "پیشنهادی‌ها", glyph: 0xED48 })
                return list
            }

            NumberAnimation {
                id: scrollAnimation
                target: flick
                property: "contentY"
                duration: 300
                easing.type: Easing.InOutQuad
            }
            // Brings the tab bar's top edge to the top when it is scrolled past.
            function scrollToTabs() {
                if (tabBar.y < flick.contentY) {
                    scrollAnimation.to = tabBar.y
                    scrollAnimation.restart()
                }
            }
            function chooseTab(i) {
                scrollToTabs()
                if (tabs[i].key === "downloads") {
                    // Opens once its links are fetched; a failed load leaves the
                    // tab that was chosen.
                    waitingForDownloads = true
                    provider.openDownloads(function(ok) {
                        flick.waitingForDownloads = false
                        if (ok)
                            flick.tabIndex = i
                    })
                    return
                }
                tabIndex = i
            }
            // Keeps the control with the keyboard focus in view.
            function reveal(item) {
                if (!item || !column.contains(column.mapFromItem(item, 0, 0)))
                    return
                const top = item.mapToItem(column, 0, 0).y
                const bottom = top + item.height
                if (top < contentY)
                    contentY = Math.max(0, top - 16)
                else if (bottom > contentY + height)
                    contentY = Math.min(contentHeight - height, bottom - height + 16)
            }
            Connections {
                target: page.Window.window
                function onActiveFocusItemChanged() { flick.reveal(page.Window.window.activeFocusItem) }
            }

            Column {
                id: column
                width: flick.width

                ContentHeroDesktop {
                    id: hero
                    width: column.width
                    height: 580
                    detail: flick.detail
                    onTrailerRequested: function(url) { trailer.show(url, hero.trailerButton) }
                }

                // Rounded at its lower corners only: the panel's upper corners
                // stand above the bar's clip.
                Item {
                    id: tabBar
                    objectName: "tabBar"
                    width: column.width
                    height: 48
                    clip: true
                    CinematicGlassBox {
                        objectName: "tabBarPanel"
                        y: -radius
                        width: parent.width
                        height: parent.height + radius
                        radius: 16
                        padding: 0
                        color: Theme.glass
                    }
                    Row {
                        anchors.fill: parent
                        Repeater {
                            model: flick.tabs
                            delegate: FocusableControl {
                                id: tabButton
                                required property var modelData
                                required property int index
                                readonly property bool selected: index === flick.tabIndex
                                objectName: "tab_" + modelData.key
                                width: tabBar.width / flick.tabs.length
                                height: tabBar.height
                                focusRadius: 12
                                Accessible.name: modelData.title
                                onClicked: flick.chooseTab(index)
                                Rectangle {
                                    anchors.fill: parent
                                    anchors.margins: 4
                                    radius: 12
                                    color: tabButton.selected ? Theme.primary : "transparent"
                                    Behavior on color { ColorAnimation { duration: 200 } }
                                }
                                Row {
                                    anchors.centerIn: parent
                                    spacing: 8
                                    BusyIndicator {
                                        visible: tabButton.modelData.key === "downloads" && flick.waitingForDownloads
                                        running: visible
                                        width: 18; height: 18; padding: 0
                                        anchors.verticalCenter: parent.verticalCenter
                                        Material.accent: Theme.text
                                    }
                                    LvIcon {
                                        visible: !(tabButton.modelData.key === "downloads" && flick.waitingForDownloads)
                                        anchors.verticalCenter: parent.verticalCenter
                                        glyph: tabButton.modelData.glyph
                                        size: 18
                                        color: tabButton.selected ? Theme.text : Theme.tabIdle
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: tabButton.modelData.title
                                        textFormat: Text.PlainText
                                        font.family: tabButton.selected ? Theme.fontFamilyBold : Theme.fontFamily
                                        font.bold: tabButton.selected
                                        font.pixelSize: 13
                                        color: tabButton.selected ? Theme.text : Theme.tabIdle
                                    }
                                }
                            }
                        }
                    }
                }

                Item { width: 1; height: 24 }

                // The chosen tab; the outgoing and incoming ones cross-fade, stacked
                // at the top. The area is as tall as the taller of the two while
                // both are drawn, so a change of tab does not shrink the page
                // under a scrolled view (which would pull it back).
                Item {
                    id: tabArea
                    width: column.width
                    height: {
                        let tallest = 0
                        for (let i = 0; i < children.length; ++i)
                            if (children[i].shownHeight !== undefined)
                                tallest = Math.max(tallest, children[i].shownHeight)
                        return tallest
                    }
                    Repeater {
                        id: tabContents
                        model: flick.tabs
                        delegate: Loader {
                            id: tabLoader
                            required property var modelData
                            required property int index
                            readonly property bool chosen: index === flick.tabIndex
                            readonly property real shownHeight: visible && item ? item.height : 0
                            objectName: "tabContent_" + modelData.key
                            width: tabArea.width
                            anchors.top: parent.top
                            anchors.horizontalCenter: parent.horizontalCenter
                            opacity: chosen ? 1 : 0
                            // The chosen tab is made at once, not a frame later when it starts to show,
                            // and kept while the page lives: chosen again, it is as it was left.
                            visible: chosen || opacity > 0
                            property bool made: false
                            onLoaded: made = true
                            active: visible || made
                            // Fading out it is still drawn, but takes no focus.
                            enabled: chosen
                            // In with an ease-out, out with an ease-in.
                            Behavior on opacity {
                                NumberAnimation { duration: 300; easing.type: tabLoader.chosen ? Easing.OutCubic : Easing.InCubic }
                            }
                            sourceComponent: {
                                switch (modelData.key) {
                                case "specs": return specsTab
                                case "downloads": return downloadsTab
                                case "comments": return commentsTab
                                case "collections": return collectionsTab
                                case "related": return relatedTab
                                default: return emptyTab
                                }
                            }
                        }
                    }
                }
            }

            Component {
                id: specsTab
                SpecsTabDesktop {
                    width: tabArea.width
                    detail: flick.detail
                    cast: page.provider.castModel
                    dubStudios: page.provider.dubStudioModel
                }
            }
            // The tabs have a "provider" of their own, which would shadow the id.
            Component {
                id: downloadsTab
                DownloadsTabDesktop { width: tabArea.width; detail: flick.detail; provider: page.provider }
            }
            Component {
                id: commentsTab
                CommentsTabDesktop { width: tabArea.width; provider: page.provider }
            }
            Component {
                id: collectionsTab
                CollectionsTabDesktop { width: tabArea.width; collections: page.provider.collectionModel }
            }
            Component {
                id: relatedTab
                RecommendationsTabDesktop { width: tabArea.width; related: page.provider.relatedModel }
            }
            Component {
                id: emptyTab
                Item { width: tabArea.width; height: 0 }
            }
        }
    }
}
