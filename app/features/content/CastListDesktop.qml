import QtQuick
import Lumivor
import Lumivor.Title

// The cast row: round photos with names; a photo grows a little under the
// pointer (not in performance mode), and a person opens their page.
ListView {
    id: list
    objectName: "castList"
    // A CastListModel.
    required property var people

    // Read once, when the row is built.
    readonly property bool performanceMode: GlobalDataService.performanceMode

    height: 140
    orientation: ListView.Horizontal
    spacing: 18
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: people
    // The arrows go to the focus search: the view's own stepping counts from
    // its current index, not from the person the focus came to.
    keyNavigationEnabled: false

    delegate: FocusableControl {
        id: castItem
        required property var personId
        required property string name
        required property string imageUrl
        required property int index
        objectName: "castItem" + personId
        width: 100
        height: 140
        focusRadius: 12
        Accessible.name: name
        onClicked: ShellProvider.openPerson(personId)
        onActiveFocusChanged: if (activeFocus) list.positionViewAtIndex(index, ListView.Contain)

        Rectangle {
            id: photo
            objectName: "castPhoto"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 4
            width: 80
            height: 80
            radius: 40
            color: Theme.avatarCircle
            scale: castItem.hovered && !list.performanceMode ? 1.1 : 1.0
            Behavior on scale { NumberAnimation { duration: 300 } }
            LvImage {
                anchors.fill: parent
                visible: castItem.imageUrl !== ""
                source: castItem.imageUrl
                placeholder: noPhoto
                fallback: noPhoto
                radius: 40
            }
            Loader {
                anchors.fill: parent
                active: castItem.imageUrl === ""
                sourceComponent: noPhoto
            }
        }
        Text {
            anchors.top: photo.bottom
            anchors.topMargin: 8
            width: 100
            horizontalAlignment: Text.AlignHCenter
            text: castItem.name
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.family: Theme.fontFamilyBold
            font.bold: true
            font.pixelSize: 12
            color: Theme.text
        }
    }

    Component {
        id: noPhoto
        Item {
            objectName: "castNoPhoto"
            LvIcon { anchors.centerIn: parent; glyph: 0xEC52; size: 36; color: Theme.avatarIcon }
        }
    }
}
