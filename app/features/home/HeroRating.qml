import QtQuick
import Lumivor
import Lumivor.Browse

// One rating of the hero: the site's mark from the assets, 18 px high, then
// the score. A mark that cannot be loaded gives way to an amber star.
Row {
    id: rating
    property url logo
    property string text
    spacing: 6

    Image {
        id: mark
        objectName: "ratingLogo"
        anchors.verticalCenter: parent.verticalCenter
        visible: status !== Image.Error
        source: rating.logo
        height: 18
        fillMode: Image.PreserveAspectFit
        sourceSize.height: 18
    }
    LvIcon {
        objectName: "ratingStar"
        anchors.verticalCenter: parent.verticalCenter
        visible: mark.status === Image.Error
        glyph: 0xED54
        size: 18
        color: Theme.ratingMark
    }
    Text {
        anchors.verticalCenter: parent.verticalCenter
        text: rating.text
        textFormat: Text.PlainText
        font.family: Theme.fontFamilyBold
        font.pixelSize: 15
        color: Theme.text
    }
}
