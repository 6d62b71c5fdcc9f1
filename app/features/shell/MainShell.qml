import QtQuick
import QtQuick.Controls.Material

// Stands in for the main shell until it is built.
Rectangle {
    objectName: "mainShell"
    color: "#0F0F0F"
    Label {
        anchors.centerIn: parent
        text: "لومیور"
        font.family: "IranYekanBold"
        font.pixelSize: 32
    }
}
