import QtQuick
import QtQuick.Controls.Material

// Stands in for the sign-in screen until it is built.
Rectangle {
    objectName: "cinematicAuthScreen"
    color: "#0F0F0F"
    Label {
        anchors.centerIn: parent
        text: "ورود به لومیور"
        font.family: "IranYekanBold"
        font.pixelSize: 28
    }
}
