import QtQuick
import Lumivor

// The shell's page navigator: one page per history entry (the tab root for id
// 0) and per plain route above it. Pages below the top stay built and keep
// their state; a page fades in and out over 200 ms. The page on top takes the
// keyboard focus whenever it changes, and so does a newly chosen tab: the
// control it last had, or its entry control the first time.
Item {
    id: host
    objectName: "shellPageHost"
    clip: true
    // A region of the shell: at its edges the arrows cross into the sidebar
    // and the header, and coming back they find the page's last control.
    FocusArea.region: true
    // Where the focus goes when the area is stepped into: the page on top.
    property Item initialFocus: null

    ShellPageModel {
        id: pages
        provider: ShellProvider
        exitDurationMs: 200
        onTopKeyChanged: Qt.callLater(host.focusTop)
    }

    // False while the shell is not the root screen in view (covered by the
    // player, or fading out after a sign-out): its pages then leave the focus
    // where it is.
    property bool takesFocus: true

    // Once the new top page (or tab) is built and shown.
    function focusTop() {
        if (!host.takesFocus)
            return
        for (let i = 0; i < repeater.count; ++i) {
            const page = repeater.itemAt(i)
            if (page && page.onTop) {
                FocusNavigator.restoreFocusIn(page)
                return
            }
        }
    }
    // A tab chosen on the root.
    readonly property string tabKey: ShellProvider.sidebarMode + ":" + ShellProvider.currentTabIndex
    onTabKeyChanged: Qt.callLater(host.focusTop)

    Repeater {
        id: repeater
        model: pages
        delegate: ShellPageScope {
            id: scope
            required property var key
            required property bool isTabRoot
            required property int sidebarMode
            required property url viewUrl
            required property var viewProperties
            required property string viewTitle
            required property bool leaving
            required pageId
            objectName: isPlain ? "shellPlain" + (-key) : "shellPage" + pageId
            required property bool isPlain

            readonly property bool onTop: !leaving && key === pages.topKey
            onOnTopChanged: if (onTop) host.initialFocus = scope
            pageVisible: onTop && host.visible
            property bool shown: false
            width: host.width
            height: host.height
            opacity: shown && onTop ? 1 : 0
            // Visible from the start of its fade-in, so it can take the focus.
            visible: (shown && onTop) || opacity > 0
            enabled: onTop
            // Its controls take the focus from the start of its fade-in.
            FocusArea.layer: true
            Behavior on opacity {
                NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
            }
            Component.onCompleted: {
                shown = true
                if (onTop)
                    host.initialFocus = scope
            }

            Loader {
                id: view
                anchors.fill: parent
                sourceComponent: scope.isTabRoot ? tabRoot : undefined
                // What the view was last built from: the same arguments keep it.
                property string builtFrom: ""
                function build() {
                    if (scope.isTabRoot || scope.viewUrl.toString() === "")
                        return
                    const from = scope.viewUrl + " " + JSON.stringify(scope.viewProperties)
                    if (from === builtFrom)
                        return
                    builtFrom = from
                    // The same view takes new arguments in place and keeps its
                    // state (a season chosen in the sidebar).
                    if (view.item && view.source.toString() === scope.viewUrl.toString()) {
                        const properties = scope.viewProperties
                        for (const name in properties)
                            view.item[name] = properties[name]
                        return
                    }
                    view.setSource(scope.viewUrl, scope.viewProperties)
                }
                Component.onCompleted: build()
            }
            // New arguments (a season chosen in the sidebar) reach the page.
            onViewPropertiesChanged: view.build()

            Component {
                id: tabRoot
                ShellTabRoot { mode: scope.sidebarMode }
            }

            // A route that names a title publishes it for the header.
            Loader {
                active: scope.viewTitle !== ""
                sourceComponent: ShellPageTitle { title: scope.viewTitle }
            }
        }
    }
}
