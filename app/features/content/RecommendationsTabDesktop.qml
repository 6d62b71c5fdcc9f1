import QtQuick
import Lumivor
import Lumivor.Title

// The related titles: a heading and a row of poster cards; nothing at all
// without related titles.
Column {
    id: tab
    objectName: "relatedTab"
    // The related titles' PostItemListModel.
    required property var related

    visible: related.count > 0
    height: visible ? implicitHeight : 0
    spacing: 16

    Text {
        // At the start side: the alignment follows the mirroring.
        width: tab.width
        horizontalAlignment: Text.AlignLeft
        text: "عناوین پیشنهادی و مشابه"
        font.family: Theme.fontFamilyBold
        font.bold: true
        font.pixelSize: 16
        color: Theme.text
    }
    TitleRowDesktop {
        objectName: "relatedRow"
        width: tab.width
        items: tab.related
    }
}
