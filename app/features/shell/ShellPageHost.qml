import QtQuick
import Lumivor

// The shell's page navigator: one page per history entry, the tab root for id
// 0. Pages below the top stay built and keep their state; a page fades in and
// out over 200 ms.
Item {
    id: host
    objectName: "shellPageHost"
    clip: true

    ShellPageModel {
        id: pages
        provider: ShellProvider
        exitDurationMs: 200
    }

    Repeater {
        model: pages
        delegate: ShellPageScope {
            id: scope
            required pageId
            required property var page
            required property bool leaving
            objectName: "shellPage" + pageId

            readonly property bool onTop: !leaving && pageId === ShellProvider.top.id
            property bool shown: false
            width: host.width
            height: host.height
            opacity: shown && onTop ? 1 : 0
            visible: opacity > 0
            enabled: onTop
            Behavior on opacity {
                NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }
            Component.onCompleted: shown = true

            Loader {
                anchors.fill: parent
                sourceComponent: scope.pageId === 0 ? tabRoot : routeView
            }

            Component {
                id: tabRoot
                ShellTabRoot { mode: scope.page.sidebarMode }
            }
            Component {
                id: routeView
                ShellRouteView { page: scope.page }
            }
        }
    }
}
