import QtQuick
import Lumivor

// Put by a page around its content: shows the content unchanged and publishes
// `title` (undefined for none) to the shell header for the page it stands on.
Item {
    id: wrapper
    property var title
    default property alias content: holder.data

    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    readonly property var pageId: ShellPageScope.inPage ? ShellPageScope.pageId : undefined
    // Shared with the calls queued for the next frame, which may run after this
    // view has gone.
    property var _state: ({ alive: true, pageId: undefined })

    function _publish() {
        const id = pageId
        if (id === undefined)
            return
        const state = _state
        const title = wrapper.title
        state.pageId = id
        Qt.callLater(function () {
            if (state.alive)
                ShellProvider.setPageTitle(id, title)
        })
    }

    onTitleChanged: _publish()
    onPageIdChanged: _publish()
    Component.onCompleted: _publish()
    Component.onDestruction: {
        _state.alive = false
        if (_state.pageId !== undefined)
            ShellProvider.setPageTitle(_state.pageId, undefined)
    }

    Item {
        id: holder
        anchors.fill: parent
    }
}
