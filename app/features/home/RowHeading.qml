import QtQuick
import Lumivor

// A row's heading: the title at the start, an optional link at the far end.
Item {
    id: heading
    property string title
    default property alias link: linkSlot.data
    implicitHeight: Math.max(titleText.implicitHeight, linkSlot.childrenRect.height)

    Text {
        id: titleText
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        text: heading.title
        textFormat: Text.PlainText
        font.family: Theme.fontFamilyBold
        font.pixelSize: 22
        color: Theme.text
        elide: Text.ElideRight
        width: Math.min(implicitWidth, heading.width - linkSlot.childrenRect.width - 16)
    }
    Item {
        id: linkSlot
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: childrenRect.width
        height: childrenRect.height
    }
}
