import QtQuick
import QtQuick.Controls
import Qt5Compat.GraphicalEffects
import Lumivor
import Lumivor.Browse

// The sort button with its menu of the facets' sort options; hidden while the
// feed has none.
FocusableControl {
    id: button
    objectName: "catalogSortButton"
    required property CatalogFeed provider
    readonly property int optionCount: provider ? provider.sorts.count : 0

    visible: optionCount > 0
    implicitWidth: visible ? content.implicitWidth + 28 : 0
    implicitHeight: 40
    focusRadius: Theme.radiusMedium
    Accessible.name: label.text

    onClicked: menu.open()

    Rectangle {
        anchors.fill: parent
        radius: Theme.radiusMedium
        color: button.hovered ? Theme.hover : Theme.hoverFaint
        border.width: 1
        border.color: Theme.glassBorder
    }
    Row {
        id: content
        anchors.centerIn: parent
        spacing: 8
        LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: 0xEBF9; size: 18 }
        Text {
            id: label
            objectName: "catalogSortLabel"
            anchors.verticalCenter: parent.verticalCenter
            text: "مرتب\u200Cسازی: " + (button.provider ? button.provider.currentSortLabel : "")
            textFormat: Text.PlainText
            color: Theme.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
        }
        LvIcon { anchors.verticalCenter: parent.verticalCenter; glyph: 0xE92D; size: 14; color: Theme.textDimmed }
    }

    Popup {
        id: menu
        objectName: "catalogSortMenu"
        y: button.height + 6
        width: Math.max(button.width, 200)
        padding: 6
        focus: true
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        // The focus the menu took goes back to the button, not to nothing.
        onClosed: {
            const now = button.Window.activeFocusItem
            if (button.visible && (!now || now === button.Window.contentItem))
                button.forceActiveFocus(Qt.TabFocusReason)
        }
        onOpened: {
            const first = optionList.itemAt(0)
            if (first)
                first.forceActiveFocus()
        }
        // A soft shadow under the menu, left out in performance mode.
        background: Item {
            RectangularGlow {
                objectName: "catalogSortMenuShadow"
                visible: !GlobalDataService.performanceMode
                anchors.fill: parent
                anchors.topMargin: 4
                anchors.bottomMargin: -4
                glowRadius: 14
                spread: 0
                cornerRadius: Theme.radiusMedium + glowRadius
                color: Theme.dropShadow
                opacity: 0.55
            }
            Rectangle {
                anchors.fill: parent
                radius: Theme.radiusMedium
                color: Theme.glassSolid
                border.color: Theme.glassBorder
            }
        }
        contentItem: Column {
            LayoutMirroring.enabled: button.LayoutMirroring.enabled
            LayoutMirroring.childrenInherit: true
            FocusArea.enabled: true
            Repeater {
                id: optionList
                model: button.provider ? button.provider.sorts : null
                FocusableControl {
                    id: option
                    required property int index
                    required property string key
                    required property string label
                    readonly property bool current: key === button.provider.currentSortKey
                    objectName: "sortOption" + index
                    width: menu.availableWidth
                    height: 38
                    focusRadius: Theme.radiusSmall
                    onClicked: {
                        menu.close()
                        button.provider.changeSort(option.key)
                    }
                    Keys.onUpPressed: (event) => { event.accepted = index > 0; if (index > 0) optionList.itemAt(index - 1).forceActiveFocus() }
                    Keys.onDownPressed: (event) => { event.accepted = index < optionList.count - 1; if (event.accepted) optionList.itemAt(index + 1).forceActiveFocus() }
                    Rectangle {
                        anchors.fill: parent
                        radius: Theme.radiusSmall
                        color: option.hovered ? Theme.hover : "transparent"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        text: option.label
                        textFormat: Text.PlainText
                        color: option.current ? Theme.primary : Theme.text
                        font.family: option.current ? Theme.fontFamilyBold : Theme.fontFamily
                        font.pixelSize: Theme.fontBody
                    }
                    LvIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        visible: option.current
                        glyph: 0xEC3B
                        size: 16
                        color: Theme.primary
                    }
                }
            }
        }
    }
}
