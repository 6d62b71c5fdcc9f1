import QtQuick
import Lumivor

// The view of a pushed shell page, by its route. The areas that own these pages
// put their views' addresses in `views`; until then a stand-in shows what the
// page would be given.
Item {
    id: route
    objectName: "shellRouteView"
    property var page: ({})

    readonly property var views: ({
        contentDetail: "",
        personDetail: "",
        seriesEpisodes: "",
        notifications: "",
        search: "",
        topic: "",
        subscription: ""
    })

    // The season the episodes page shows; follows the seasons sidebar.
    readonly property var seasonData: {
        void ShellProvider.seasonsTabIndex
        return page.route === "seriesEpisodes" ? ShellProvider.seasonData(page) : undefined
    }

    // {kind, args} of the page, or null for an empty view.
    function describe() {
        const p = page
        switch (p.route) {
        case "contentDetail":
            if (p.contentId === undefined)
                return null
            return { kind: "contentDetail", args: { contentId: p.contentId,
                                                    contentType: p.contentType !== undefined ? p.contentType : "movies" } }
        case "personDetail":
            return p.personId === undefined ? null : { kind: "personDetail", args: { personId: p.personId } }
        case "seriesEpisodes":
            return { kind: "seriesEpisodes", args: { seriesId: p.currentSeriesId, title: p.currentSeriesTitle,
                                                     titleEn: p.currentSeriesTitleEn, poster: p.currentSeriesPoster,
                                                     seasonData: route.seasonData } }
        case "notifications":
            return { kind: "notifications", args: {} }
        case "search":
            return { kind: "search", args: { filters: p.searchFilters } }
        case "topic":
            return p.topicSlug === undefined ? null : { kind: "topic", args: { topicSlug: p.topicSlug } }
        case "subscription":
            return { kind: "subscription", args: {} }
        }
        return null
    }

    function build() {
        const view = describe()
        if (!view) {
            loader.source = ""
            return
        }
        const url = views[view.kind] !== "" ? views[view.kind] : "qrc:/Lumivor/features/shell/ShellStandInPage.qml"
        const props = views[view.kind] !== "" ? view.args : { kind: view.kind, args: view.args }
        loader.setSource(url, props)
    }

    Component.onCompleted: build()
    // A season picked in the sidebar builds the episodes page again.
    // (Compared as text: the provider hands out a new map on every change.)
    readonly property string seasonKey: JSON.stringify(seasonData === undefined ? null : seasonData)
    onSeasonKeyChanged: if (page.route === "seriesEpisodes") build()

    Loader {
        id: loader
        anchors.fill: parent
    }

    // The subscription page is the one route view that publishes its title here.
    Loader {
        active: route.page.route === "subscription"
        sourceComponent: ShellPageTitle { title: "خرید اشتراک" }
    }
}
