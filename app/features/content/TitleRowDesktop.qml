import QtQuick
import Lumivor
import Lumivor.Browse

// A horizontal row of poster cards, 140 by 200 with 16 pixels on each card's
// left, as the related titles and the collections show them.
ListView {
    id: row
    // A PostItemListModel.
    required property var items

    height: 260
    orientation: ListView.Horizontal
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: items
    // The cards take the focus and the arrows move it between them; the
    // view's own stepping would hand the focus to its delegates' slots.
    keyNavigationEnabled: false
    delegate: Item {
        id: slot
        required property var item
        required property int index
        width: 140 + 16
        height: row.height
        MovieCardDesktop {
            // The space lies on the card's left, whatever the reading direction.
            x: row.effectiveLayoutDirection === Qt.RightToLeft ? 16 : 0
            width: 140
            item: slot.item
            posterHeight: 200
            onActiveFocusChanged: if (activeFocus) row.positionViewAtIndex(slot.index, ListView.Contain)
        }
    }
}
