import QtQuick
import Lumivor
import Lumivor.Browse

// The search box: the field (focused when the page opens), its clear glyph
// while it holds text, and the advanced-filter button with its count.
FocusScope {
    id: box
    objectName: "searchBox"
    property bool hasText: false
    property int activeFilterCount: 0
    readonly property alias field: input
    readonly property alias filterButton: filterButton
    signal changed(string text)
    signal submitted(string text)
    signal cleared()
    signal filterTap()

    height: 56

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Theme.hoverFaint
        border.width: 1
        border.color: input.activeFocus ? Theme.primaryBorder : Theme.glassBorder
    }

    Row {
        id: start
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        LvIcon { glyph: 60363; size: 22; color: Theme.textDimmed }
    }

    TextInput {
        id: input
        objectName: "searchField"
        anchors.left: start.right
        anchors.leftMargin: 12
        anchors.right: clear.visible ? clear.left : divider.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        focus: true
        // In the Tab order, so the keys come back to it once they left it.
        activeFocusOnTab: true
        clip: true
        color: Theme.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBodyLarge
        selectByMouse: true
        horizontalAlignment: TextInput.AlignLeft
        onTextEdited: box.changed(text)
        onAccepted: box.submitted(text)
        Text {
            anchors.fill: parent
            visible: input.text === ""
            text: "جستجو در نام فیلم، سریال، بازیگران و عوامل..."
            color: Theme.textMuted
            font: input.font
            horizontalAlignment: Text.AlignLeft
            verticalAlignment: Text.AlignVCenter
        }
    }

    FocusableControl {
        id: clear
        objectName: "searchClear"
        visible: box.hasText
        anchors.right: divider.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        focusRadius: 16
        onClicked: {
            input.text = ""
            box.cleared()
            input.forceActiveFocus()
        }
        LvIcon { anchors.centerIn: parent; glyph: 59848; size: 20; color: Theme.textDimmed }
    }

    Rectangle {
        id: divider
        anchors.right: filterButton.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 1
        height: 28
        color: Theme.divider
    }

    FocusableControl {
        id: filterButton
        objectName: "searchFilterButton"
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: filterRow.implicitWidth + 16
        height: 40
        focusRadius: 12
        onClicked: box.filterTap()
        Row {
            id: filterRow
            anchors.centerIn: parent
            spacing: 6
            LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: 60384; size: 20; color: Theme.primary }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "فیلتر پیشرفته"
                color: Theme.primary
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontBody
            }
            Rectangle {
                objectName: "searchFilterBadge"
                visible: box.activeFilterCount > 0
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(20, badgeText.implicitWidth + 8)
                height: 20
                radius: 10
                color: Theme.primary
                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: box.activeFilterCount
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: 11
                }
            }
        }
    }
}
