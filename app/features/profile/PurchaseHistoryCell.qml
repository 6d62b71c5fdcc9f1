import QtQuick

// One column of the purchase history, used by the headings and by every row so
// that the two line up: its share of the row's width (2, 3, 2, 3, 2 of 12, the
// first at the reading side), its lines stacked at the column's start edge.
Item {
    id: cell
    required property int column
    default property alias lines: stack.data

    readonly property var shares: [2, 3, 2, 3, 2]
    // What a line may take, keeping a gap to the next column.
    readonly property real lineWidth: Math.max(0, width - 8)

    width: parent ? parent.width * shares[column] / 12 : 0
    height: parent ? parent.height : 0
    implicitHeight: stack.implicitHeight

    Column {
        id: stack
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: cell.lineWidth
        spacing: 2
    }
}
