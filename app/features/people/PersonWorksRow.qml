import QtQuick
import Lumivor
import Lumivor.Browse

// One row of a person's works: the first twelve as poster cards and, beyond
// twelve, "see all", which pushes the grid of all of them.
Column {
    id: row
    property string title
    required property PersonWorksModel works
    // The list stands in while its first card is still to be made: the focus
    // waits in it for that card, never going to another control meanwhile.
    // The model's own total, not the view's count, which a view still to be
    // laid out tells late.
    readonly property Item firstCard: works.total > 0 ? (madeFirst || list) : null
    property Item madeFirst: null
    spacing: 12

    Item {
        width: parent.width
        height: 32
        Text {
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: row.title
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontTitle
        }
        FocusableControl {
            objectName: row.objectName + "SeeAll"
            visible: row.works.total > row.works.count
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: seeAll.implicitWidth + 12
            height: 32
            focusRadius: 8
            onClicked: ShellNavigator.push(Shell.PersonWorks, { title: row.title, items: row.works.works })
            Row {
                id: seeAll
                anchors.centerIn: parent
                spacing: 4
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "مشاهده همه"
                    color: Theme.primary
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                }
                LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: 0xE931; size: 16; color: Theme.primary }
            }
        }
    }
    ListView {
        id: list
        width: parent.width
        height: 260
        orientation: ListView.Horizontal
        spacing: 16
        clip: true
        // The window's navigator moves the focus; the view's own keys would
        // move its current card instead, away from the focus.
        keyNavigationEnabled: false
        model: row.works
        delegate: MovieCardDesktop {
            id: card
            required property int index
            width: 140
            posterHeight: 210
            Component.onCompleted: if (index === 0) row.madeFirst = card
            Component.onDestruction: if (row.madeFirst === card) row.madeFirst = null
        }
    }
}
