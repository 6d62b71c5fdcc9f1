import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Browse

// One accordion section of the filter dialog: the group's header with its
// badge and, while open, its body by kind (option list, switches or range).
Column {
    id: groupSection
    required property FilterDialogState dialogState
    // The section's row of the dialog's group model.
    required property string key
    required property filterGroupRow group
    required property FilterOptionModel options
    readonly property bool expanded: group.expanded
    spacing: 6

    FocusableControl {
        id: header
        objectName: "groupHeader"
        width: groupSection.width
        height: 46
        focusRadius: Theme.radiusMedium
        Accessible.name: groupSection.group.label
        onClicked: groupSection.dialogState.toggleGroup(groupSection.key)
        // An open range's controls lie off the header's middle, where Down
        // would pass them by for the next header.
        Keys.onDownPressed: (event) => {
            event.accepted = groupSection.expanded && groupSection.group.kind === "range" && body.item !== null
                             && FocusNavigator.focusFirstIn(body.item)
        }
        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusMedium
            color: header.hovered || groupSection.expanded ? Theme.hover : Theme.hoverFaint
        }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: groupSection.group.label
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontBody
            }
            Rectangle {
                objectName: "groupBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: groupSection.group.activeCount > 0
                width: Math.max(20, badge.implicitWidth + 10)
                height: 20
                radius: 10
                color: Theme.primary
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: String(groupSection.group.activeCount)
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: 11
                }
            }
        }
        LvIcon {
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            glyph: 0xE92D
            size: 16
            rotation: groupSection.expanded ? 180 : 0
            color: groupSection.expanded ? Theme.primary : Theme.textDimmed
        }
    }

    Loader {
        id: body
        width: groupSection.width
        active: groupSection.expanded
        visible: active
        sourceComponent: groupSection.group.kind === "range" ? rangeBody
                         : groupSection.group.kind === "toggles" ? switchRows : optionList
    }

    Component {
        id: optionList
        Column {
            spacing: 6
            leftPadding: 8
            rightPadding: 8
            Text {
                visible: groupSection.group.hint !== ""
                text: groupSection.group.hint
                textFormat: Text.PlainText
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
            TextField {
                objectName: "optionSearch"
                visible: groupSection.group.searchable
                width: parent.width - 16
                placeholderText: "جستجو در " + groupSection.group.label + "..."
                text: groupSection.dialogState.optionFilter
                onTextEdited: groupSection.dialogState.optionFilter = text
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.text
                Material.accent: Theme.primary
            }
            ListView {
                id: options
                objectName: "optionList"
                width: parent.width - 16
                height: Math.min(contentHeight, 220)
                clip: true
                interactive: contentHeight > height
                boundsBehavior: Flickable.StopAtBounds
                // The focus moves by the window's navigator, not by the view's current row.
                keyNavigationEnabled: false
                model: groupSection.options
                delegate: FocusableControl {
                    id: row
                    required property int index
                    required property string value
                    required property string text
                    required property int count
                    required property int selection
                    objectName: "option_" + value
                    width: options.width
                    height: 36
                    focusRadius: Theme.radiusSmall
                    onClicked: groupSection.dialogState.tapOption(groupSection.key, value)
                    onActiveFocusChanged: if (activeFocus) options.positionViewAtIndex(index, ListView.Contain)
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 10
                        Rectangle {
                            objectName: "optionBox"
                            anchors.verticalCenter: parent.verticalCenter
                            width: 18
                            height: 18
                            radius: 5
                            color: row.selection === 1 ? Theme.primary : row.selection === 2 ? Theme.error : "transparent"
                            border.width: row.selection === 0 ? 1 : 0
                            border.color: Theme.faint
                            LvIcon {
                                anchors.centerIn: parent
                                visible: row.selection !== 0
                                glyph: row.selection === 2 ? 0xEB18 : 0xEC3B
                                size: 14
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.text
                            textFormat: Text.PlainText
                            color: row.selection === 2 ? Theme.error : row.selection === 1 ? Theme.text : Theme.textDimmed
                            font.family: row.selection === 1 ? Theme.fontFamilyBold : Theme.fontFamily
                            font.pixelSize: 13
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.count > 0
                            text: String(row.count)
                            textFormat: Text.PlainText
                            color: Theme.textMuted
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                        }
                    }
                }
            }
        }
    }

    Component {
        id: switchRows
        Column {
            Repeater {
                model: groupSection.options
                FocusableControl {
                    id: toggle
                    required property string value
                    required property string label
                    required property int selection
                    readonly property bool on: selection === 1
                    objectName: "toggle_" + value
                    width: groupSection.width
                    height: 42
                    focusRadius: Theme.radiusSmall
                    onClicked: groupSection.dialogState.setToggle(groupSection.key, value, !on)
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: toggle.label
                        textFormat: Text.PlainText
                        color: toggle.on ? Theme.text : Theme.textDimmed
                        font.family: toggle.on ? Theme.fontFamilyBold : Theme.fontFamily
                        font.pixelSize: 13
                    }
                    Switch {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        checked: toggle.on
                        focusPolicy: Qt.NoFocus
                        Material.accent: Theme.primary
                        onToggled: groupSection.dialogState.setToggle(groupSection.key, toggle.value, checked)
                    }
                }
            }
        }
    }

    Component {
        id: rangeBody
        Column {
            visible: groupSection.group.showsRange
            spacing: 4
            leftPadding: 8
            rightPadding: 8
            Item {
                width: parent.width - 16
                height: 30
                Text {
                    objectName: "rangeLabel"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: groupSection.group.rangeLabel
                    textFormat: Text.PlainText
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                FocusableControl {
                    objectName: "rangeRemove"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: groupSection.group.rangeSet
                    width: removeText.implicitWidth + 12
                    height: 28
                    focusRadius: Theme.radiusSmall
                    onClicked: groupSection.dialogState.removeRange(groupSection.key)
                    Text {
                        id: removeText
                        anchors.centerIn: parent
                        text: "برداشتن"
                        color: Theme.error
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: 12
                    }
                }
            }
            Slider {
                id: minSlider
                objectName: "rangeSlider"
                visible: groupSection.group.minimumOnly
                width: parent.width - 16
                from: groupSection.group.min
                to: groupSection.group.max
                stepSize: (groupSection.group.max - groupSection.group.min) / groupSection.group.divisions
                snapMode: Slider.SnapAlways
                value: groupSection.group.lower
                activeFocusOnTab: visible
                Material.accent: Theme.primary
                onMoved: groupSection.dialogState.setMinimum(groupSection.key, value)
                ToolTip {
                    parent: minSlider.handle
                    visible: minSlider.pressed || minSlider.activeFocus
                    text: Number(minSlider.value).toFixed(groupSection.group.decimals)
                }
            }
            RangeSlider {
                id: twoThumbs
                objectName: "rangeTwoThumbs"
                visible: !groupSection.group.minimumOnly
                width: parent.width - 16
                from: groupSection.group.min
                to: groupSection.group.max
                stepSize: (groupSection.group.max - groupSection.group.min) / groupSection.group.divisions
                snapMode: RangeSlider.SnapAlways
                first.value: groupSection.group.lower
                second.value: groupSection.group.upper
                Material.accent: Theme.primary
                // The side arrows move the focused thumb; Down steps from the
                // first thumb to the second and Up back, before they leave it.
                Keys.onDownPressed: (event) => {
                    event.accepted = twoThumbs.first.handle.activeFocus
                    if (event.accepted)
                        twoThumbs.second.handle.forceActiveFocus(Qt.TabFocusReason)
                }
                Keys.onUpPressed: (event) => {
                    event.accepted = twoThumbs.second.handle.activeFocus
                    if (event.accepted)
                        twoThumbs.first.handle.forceActiveFocus(Qt.TabFocusReason)
                }
                first.onMoved: groupSection.dialogState.setBounds(groupSection.key, first.value, second.value)
                second.onMoved: groupSection.dialogState.setBounds(groupSection.key, first.value, second.value)
            }
        }
    }
}
