import QtQuick
import QtQuick.Controls.Material
import Lumivor

// Stands in for the sign-in screen until it is built.
Rectangle {
    objectName: "cinematicAuthScreen"
    color: Theme.pageBackground
    Label {
        anchors.centerIn: parent
        text: "ورود به لومیور"
        font.family: "IranYekanBold"
        font.pixelSize: 28
    }
}
