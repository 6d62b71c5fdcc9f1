import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor

// The end of a contact field: the green "verified" badge, or the small orange
// button that starts the verification.
Item {
    id: badge
    property bool verified: false
    // Takes the focus from the button once verifying hides it: a hidden item
    // keeps (and gets back from a closing dialog) the focus, with no ring shown.
    property Item focusAfterVerified: null
    signal verifyClicked()

    // The control the focus goes to: the button, or the field once verified.
    function takeFocus() {
        button.forceActiveFocus()
        _handOver()
    }

    function _handOver() {
        if (badge.verified && button.activeFocus && badge.focusAfterVerified)
            badge.focusAfterVerified.forceActiveFocus()
    }
    onVerifiedChanged: _handOver()

    implicitWidth: verified ? verifiedLabel.implicitWidth + 16 : button.implicitWidth
    implicitHeight: 30

    Rectangle {
        anchors.fill: parent
        visible: badge.verified
        radius: Theme.radiusSmall
        color: Theme.successWash
        Label {
            id: verifiedLabel
            anchors.centerIn: parent
            text: "تایید شده"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontCaption
            color: Theme.success
        }
    }
    FocusableControl {
        id: button
        objectName: badge.objectName + "Button"
        visible: !badge.verified
        anchors.fill: parent
        implicitWidth: buttonLabel.implicitWidth + 20
        focusRadius: Theme.radiusSmall
        Accessible.name: buttonLabel.text
        onClicked: badge.verifyClicked()
        onActiveFocusChanged: if (activeFocus) Qt.callLater(badge._handOver)
        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusSmall
            color: button.hovered ? Theme.warning : Theme.warningWash
            border.color: Theme.warning
        }
        Label {
            id: buttonLabel
            anchors.centerIn: parent
            text: "تایید"
            font.family: Theme.fontFamilyBold
            font.pixelSize: Theme.fontCaption
            color: button.hovered ? Theme.primaryForeground : Theme.warning
        }
    }
}
