import QtQuick
import Lumivor
import Lumivor.Browse

// A topic page: the topic's rows drawn by the home row factory under its
// title, paged while scrolling (and while the first page does not fill the
// view), and after the last page the button to the topic's catalogue. Its
// feed is made with the page, loaded at once and disposed with it.
FocusScope {
    id: screen
    objectName: "topicScreen"
    property string topicSlug

    readonly property Item initialFocus: rows.visible ? rows.entryCard : null

    TopicProvider {
        id: feed
        slug: screen.topicSlug
    }
    readonly property alias feed: feed
    Component.onCompleted: feed.refresh()

    HomeSkeleton {
        anchors.fill: parent
        anchors.leftMargin: 32
        anchors.rightMargin: 32
        anchors.topMargin: 8
        visible: !feed.hasTopic && !feed.hasError
    }

    CustomErrorWidget {
        objectName: "topicError"
        anchors.fill: parent
        visible: !feed.hasTopic && feed.hasError
        error: feed.error
        onRetry: feed.refresh()
    }

    ShellPageTitle {
        anchors.fill: parent
        visible: feed.hasTopic
        title: feed.hasTopic ? feed.topicTitle : undefined

        FeedRowsView {
            id: rows
            anchors.fill: parent
            focus: true
            feed: screen.feed
            extraFooter: screen.feed.hasArchive && !screen.feed.hasMore && !screen.feed.loadingMore && screen.feed.page > 0 ? viewAll : null
        }
    }

    Component {
        id: viewAll
        Item {
            height: 96
            FocusableControl {
                objectName: "topicViewAll"
                anchors.centerIn: parent
                width: viewAllRow.implicitWidth + 48
                height: 48
                focusRadius: 12
                onClicked: ShellProvider.openSearchWithFilters(feed.archiveFilters)
                Rectangle {
                    anchors.fill: parent
                    radius: 12
                    color: parent.hovered ? Theme.hover : "transparent"
                    border.color: Theme.outline
                    border.width: 1
                }
                Row {
                    id: viewAllRow
                    anchors.centerIn: parent
                    spacing: 8
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "مشاهده همه عناوین"
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: 15
                        color: Theme.text
                    }
                    LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: 0xE931; size: 18; color: Theme.text }
                }
            }
        }
    }
}
