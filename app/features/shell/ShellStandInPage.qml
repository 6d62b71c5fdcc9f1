import QtQuick
import QtQuick.Controls.Material

// Stands in for a page of an area that is not built yet; shows what it was given.
Item {
    id: standIn
    objectName: "shellStandIn"
    property string kind: ""
    property var args: ({})
    // Tab pages are told whether they are the tab in view.
    property bool tabVisible: false

    Column {
        anchors.centerIn: parent
        spacing: 8
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: standIn.kind
            font.family: "IranYekanBold"
            font.pixelSize: 24
            color: "#E0E0E0"
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: JSON.stringify(standIn.args)
            font.pixelSize: 12
            color: "#707070"
        }
    }
}
