import QtQuick
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Account

// The account item: the profile pill, and behind it the logout pill, which
// rises above it while the pointer is over the item or either pill has the
// keyboard focus.
Item {
    id: account
    objectName: "profileSidebarItem"
    property bool expanded: false
    signal clicked()

    readonly property bool revealed: hover.hovered || profilePill.activeFocus || logoutPill.activeFocus
    readonly property string displayName: AuthProvider.displayName !== "" ? AuthProvider.displayName : "کاربر"
    readonly property real pillWidth: expanded ? 210 : 44

    implicitWidth: 220
    implicitHeight: 44

    // The tracked area reaches up over the risen logout pill, so that the
    // pointer can move onto it without the pill going back down.
    Item {
        id: hoverArea
        y: account.revealed ? -52 : 0
        width: account.width
        height: account.height - y
        HoverHandler {
            id: hover
            cursorShape: Qt.PointingHandCursor
        }
    }

    // Declared first for the focus chain: Tab goes from the profile pill to logout.
    Pill {
        id: profilePill
        objectName: "profilePill"
        z: 1
        fill: Theme.pill
        glyph: 0xEC52
        text: account.displayName
        onClicked: account.clicked()
    }

    Pill {
        id: logoutPill
        objectName: "logoutPill"
        z: 0
        fill: Theme.danger
        glyph: 0xEAE9
        text: "خروج از حساب"
        y: account.revealed ? -52 : 0
        opacity: account.revealed ? 1 : 0
        enabled: account.revealed
        Behavior on y { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 200 } }
        onClicked: SessionManager.logout(account)
    }

    component Pill: Rectangle {
        id: pill
        property color fill
        property int glyph
        property string text
        signal clicked()

        anchors.left: parent.left
        anchors.leftMargin: 4
        width: account.pillWidth
        height: 44
        radius: 14
        color: fill
        border.color: activeFocus ? Theme.primary : Theme.hover
        border.width: activeFocus ? 1.5 : 1
        clip: true
        activeFocusOnTab: enabled
        Accessible.role: Accessible.Button
        Accessible.name: text
        Behavior on width { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }

        Keys.onReturnPressed: clicked()
        Keys.onEnterPressed: clicked()
        Keys.onSpacePressed: clicked()
        Keys.onSelectPressed: clicked()

        LvIcon {
            id: pillIcon
            anchors.left: parent.left
            anchors.leftMargin: 11
            anchors.verticalCenter: parent.verticalCenter
            glyph: pill.glyph
            size: 22
            color: Theme.text
        }
        // The text keeps its expanded width (no reflow while the pill narrows)
        // but is cut 12 px before the pill's far edge, so nothing of it peeks
        // past the icon of the collapsed square.
        Item {
            anchors.left: pillIcon.right
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(0, pill.width - 11 - 22 - 10 - 12)
            height: pill.height
            clip: true
            Label {
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 210 - 11 - 22 - 10 - 12
                horizontalAlignment: Text.AlignLeft
                text: pill.text
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: "IranYekan"
                font.pixelSize: 14
                color: Theme.text
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: pill.clicked()
        }
    }
}
