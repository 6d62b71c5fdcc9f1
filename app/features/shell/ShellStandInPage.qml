import QtQuick
import QtQuick.Controls.Material
import Lumivor

// Stands in for a page of an area that is not built yet; shows what it was given.
Item {
    id: standIn
    objectName: "shellStandIn"
    property string kind: ""
    property var args: ({})
    // Whether this page is the one in view.
    readonly property bool tabVisible: ShellPageScope.pageVisible

    Column {
        anchors.centerIn: parent
        spacing: 8
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: standIn.kind
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontHeadline
            color: Theme.text
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: JSON.stringify(standIn.args)
            font.pixelSize: Theme.fontCaption
            color: Theme.textFaint
        }
    }
}
