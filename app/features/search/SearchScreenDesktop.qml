import QtQuick
import Lumivor
import Lumivor.Browse

// The search page: the search box, then the suggestions or the live results
// for the typed text, or in filter mode the filtered catalogue with its
// chips and sort bar. Its state is made with the page and disposed with it.
FocusScope {
    id: screen
    objectName: "searchScreen"
    property var filters

    readonly property alias provider: search
    readonly property Item initialFocus: box.field

    // Disposed with its page by the page's scope.
    SearchProvider { id: search }
    Component.onCompleted: search.start(screen.filters ? screen.filters : {})

    function searchFor(text) {
        box.field.text = text
        box.field.cursorPosition = text.length
        search.searchFor(text)
    }
    function reset() {
        box.field.text = ""
        search.reset()
    }

    // The advanced filter button: the dialog opens once the facets are in; a
    // second click during the fetch opens nothing.
    function openAdvancedFilter() {
        if (!filterDialog.visible)
            search.openFilterDialog()
    }
    Connections {
        target: search
        function onFilterDialogReady(start) { filterDialog.showWith(start) }
        function onFilterOptionsFailed(message) { ToastUtils.showError(message, screen) }
    }

    Keys.onEscapePressed: (event) => {
        if (search.filterMode || box.field.text !== "") {
            screen.reset()
            box.field.forceActiveFocus()
            event.accepted = true
        }
    }

    ShellPageTitle {
        anchors.fill: parent
        title: search.pageTitle !== "" ? search.pageTitle : undefined

        SearchBoxDesktop {
            id: box
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.margins: 24
            focus: true
            hasText: search.query !== ""
            activeFilterCount: search.filterMode ? search.feed.activeFilterCount : 0
            onChanged: (text) => search.onQueryChanged(text)
            onSubmitted: search.submit()
            onCleared: search.onQueryChanged("")
            onFilterTap: screen.openAdvancedFilter()
        }

        AdvancedSearchModalDesktop {
            id: filterDialog
            onAnswered: (state) => search.applyAnswer(state)
        }

        Column {
            id: filterTop
            visible: search.filterMode
            anchors.top: box.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            spacing: search.feed.activeFilterCount > 0 ? 12 : 0
            CatalogFilterChipsDesktop {
                width: parent.width
                feed: search.feed
                fallbackFocus: box.filterButton
                onClearAll: search.feed.clearFilters()
            }
            SearchSortBar {
                width: parent.width
                feed: search.feed
                total: search.filterTotal
            }
        }

        CatalogGridDesktop {
            visible: search.filterMode
            anchors.top: filterTop.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            feed: search.feed
            emptyText: "محتوایی با این فیلترها یافت نشد"
            retryAction: function() { search.requestRetry() }
        }

        Item {
            id: live
            visible: !search.filterMode
            anchors.top: box.bottom
            anchors.topMargin: 16
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 24
            anchors.rightMargin: 24
            readonly property bool blank: search.query.trim() === ""

            SearchSuggestions {
                anchors.fill: parent
                visible: live.blank
                provider: search
                fallbackFocus: box.field
                // The chosen chip goes with the suggestions: the focus stays on the field.
                onSelect: (text) => {
                    screen.searchFor(text)
                    box.field.forceActiveFocus(Qt.TabFocusReason)
                }
            }
            ArchiveSkeletonDesktop {
                anchors.fill: parent
                visible: !live.blank && search.isLoading
                count: 12
            }
            CustomErrorWidget {
                objectName: "searchError"
                anchors.fill: parent
                visible: !live.blank && !search.isLoading && search.hasError
                error: search.error
                onRetry: search.requestRetry()
            }
            Text {
                objectName: "searchNoResult"
                anchors.centerIn: parent
                visible: !live.blank && !search.isLoading && !search.hasError && search.hasSearched
                         && search.results.count === 0 && search.people.count === 0
                text: "موردی یافت نشد"
                color: Theme.textDimmed
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBodyLarge
            }
            SearchLiveResults {
                anchors.fill: parent
                visible: !live.blank && !search.isLoading && !search.hasError
                         && (search.results.count > 0 || search.people.count > 0)
                provider: search
            }
        }
    }
}
