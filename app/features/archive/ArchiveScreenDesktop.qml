import QtQuick
import Lumivor
import Lumivor.Browse

// The catalogue archive tab: topic tabs, the filter and sort buttons, the
// subtopic chips, the active filters and the catalogue grid, all drawn from the
// application-wide ArchiveProvider.
Item {
    id: page
    objectName: "archiveScreen"

    readonly property QtObject provider: ArchiveProvider
    readonly property Item initialFocus: grid.initialFocus ? grid.initialFocus : tabs.currentItem

    Component.onCompleted: Qt.callLater(function() { if (page) page.provider.requestEnsureLoaded() })

    // The filter button: no facets yet gives a notice instead of the dialog.
    function openFilters() {
        if (!provider.hasFacets) {
            ToastUtils.showError("گزینه\u200Cهای فیلتر هنوز دریافت نشده است", page)
            return
        }
        filterDialog.show(provider)
    }

    AdvancedSearchModalDesktop {
        id: filterDialog
        onAnswered: (state) => state.applyTo(page.provider)
    }

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 24
        spacing: 14

        Item {
            width: parent.width
            height: 44
            ListView {
                id: tabs
                objectName: "archiveTabs"
                anchors.left: parent.left
                anchors.right: buttons.left
                anchors.rightMargin: 12
                height: parent.height
                orientation: ListView.Horizontal
                spacing: 22
                clip: true
                boundsBehavior: Flickable.DragAndOvershootBounds
                // The window's navigator moves the focus; the view's own keys
                // would move its current tab instead, away from the focus.
                keyNavigationEnabled: false
                model: page.provider.tabs
                currentIndex: page.provider.selectedTabIndex
                delegate: FocusableControl {
                    id: tab
                    required property int index
                    required property string tabId
                    required property string title
                    readonly property bool selected: tabId === page.provider.selectedTab
                    objectName: "archiveTab" + index
                    width: tabText.implicitWidth + 8
                    height: 44
                    focusRadius: Theme.radiusSmall
                    Accessible.name: tabText.text
                    onClicked: page.provider.onTabSelected(tabId)
                    Text {
                        id: tabText
                        anchors.centerIn: parent
                        text: tab.title
                        textFormat: Text.PlainText
                        color: tab.selected ? Theme.text : Theme.textMuted
                        font.family: tab.selected ? Theme.fontFamilyBold : Theme.fontFamily
                        font.pixelSize: Theme.fontBodyLarge
                    }
                    Rectangle {
                        objectName: "archiveTabBar"
                        anchors.bottom: parent.bottom
                        anchors.horizontalCenter: parent.horizontalCenter
                        height: 3
                        radius: 1.5
                        width: tab.selected ? 22 : 0
                        visible: width > 0
                        color: Theme.primary
                        Behavior on width { NumberAnimation { duration: 250 } }
                    }
                }
            }
            Row {
                id: buttons
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                CatalogFilterButtonDesktop {
                    id: filterButton
                    count: page.provider.activeFilterCount
                    onClicked: page.openFilters()
                }
                CatalogSortButtonDesktop {
                    provider: page.provider
                }
            }
        }

        ListView {
            id: subtopics
            objectName: "archiveSubtopics"
            width: parent.width
            height: 36
            visible: page.provider.subtopics.count > 0
            orientation: ListView.Horizontal
            spacing: 8
            clip: true
            boundsBehavior: Flickable.DragAndOvershootBounds
            keyNavigationEnabled: false
            model: page.provider.subtopics
            delegate: FocusableControl {
                id: chip
                required property int index
                // The first chip is "all": no slug, no subtopic.
                required property string slug
                required property string title
                readonly property bool selected: slug === "" ? !page.provider.hasSelectedSubtopic
                                                             : page.provider.selectedSubtopic === slug
                objectName: "archiveSubtopic" + index
                width: chipText.implicitWidth + 28
                height: 34
                focusRadius: 17
                onClicked: page.provider.onSubtopicSelected(slug)
                Rectangle {
                    anchors.fill: parent
                    radius: 17
                    color: chip.selected ? Theme.primaryTint : Theme.hoverFaint
                    border.width: 1
                    border.color: chip.selected ? Theme.primary : Theme.glassBorder
                    Behavior on color { ColorAnimation { duration: 200 } }
                }
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: chip.title
                    textFormat: Text.PlainText
                    color: chip.selected ? Theme.text : Theme.textDimmed
                    font.family: chip.selected ? Theme.fontFamilyBold : Theme.fontFamily
                    font.pixelSize: 13
                }
            }
        }

        CatalogFilterChipsDesktop {
            width: parent.width
            feed: page.provider
            fallbackFocus: filterButton
            onClearAll: page.provider.clearFilters()
        }
    }

    CatalogGridDesktop {
        id: grid
        anchors.top: top.bottom
        anchors.topMargin: 16
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        feed: page.provider
        emptyText: "محتوایی در این دسته\u200Cبندی یافت نشد"
        retryAction: function() { page.provider.retry() }
    }
}
