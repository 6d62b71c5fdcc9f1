import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Browse

// One accordion section of the filter dialog: the group's header with its
// badge and, while open, its body by kind (option list, switches or range).
Column {
    id: section
    required property FilterDialogState dialogState
    // A FilterGroupRow.
    property var group
    readonly property bool expanded: group ? group.expanded : false
    spacing: 6

    FocusableControl {
        id: header
        objectName: "groupHeader"
        width: section.width
        height: 46
        focusRadius: Theme.radiusMedium
        Accessible.name: section.group ? section.group.label : ""
        onClicked: section.dialogState.toggleGroup(section.group.key)
        Rectangle {
            anchors.fill: parent
            radius: Theme.radiusMedium
            color: header.hovered || section.expanded ? Theme.hover : Theme.hoverFaint
        }
        Row {
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: section.group ? section.group.label : ""
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontBody
            }
            Rectangle {
                objectName: "groupBadge"
                anchors.verticalCenter: parent.verticalCenter
                visible: section.group && section.group.activeCount > 0
                width: Math.max(20, badge.implicitWidth + 10)
                height: 20
                radius: 10
                color: Theme.primary
                Text {
                    id: badge
                    anchors.centerIn: parent
                    text: section.group ? String(section.group.activeCount) : ""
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
            rotation: section.expanded ? 180 : 0
            color: section.expanded ? Theme.primary : Theme.textDimmed
        }
    }

    Loader {
        width: section.width
        active: section.expanded
        visible: active
        sourceComponent: !section.group ? null
                         : section.group.kind === "range" ? rangeBody
                         : section.group.kind === "toggles" ? switchRows : optionList
    }

    Component {
        id: optionList
        Column {
            spacing: 6
            leftPadding: 8
            rightPadding: 8
            Text {
                visible: section.group.hint !== ""
                text: section.group.hint
                color: Theme.textMuted
                font.family: Theme.fontFamily
                font.pixelSize: 11
            }
            TextField {
                objectName: "optionSearch"
                visible: section.group.searchable
                width: parent.width - 16
                placeholderText: "جستجو در " + section.group.label + "..."
                text: section.dialogState.optionFilter
                onTextEdited: section.dialogState.optionFilter = text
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
                model: section.group.options.length
                delegate: FocusableControl {
                    id: row
                    required property int index
                    readonly property var option: section.group.options[index]
                    objectName: "option_" + (option ? option.value : index)
                    width: options.width
                    height: 36
                    focusRadius: Theme.radiusSmall
                    onClicked: section.dialogState.tapOption(section.group.key, option.value)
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
                            color: row.option.state === 1 ? Theme.primary : row.option.state === 2 ? Theme.error : BrowseTheme.clear
                            border.width: row.option.state === 0 ? 1 : 0
                            border.color: Theme.faint
                            LvIcon {
                                anchors.centerIn: parent
                                visible: row.option.state !== 0
                                glyph: row.option.state === 2 ? 0xEB18 : 0xEC3B
                                size: 14
                            }
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.option.text
                            color: row.option.state === 2 ? Theme.error : row.option.state === 1 ? Theme.text : Theme.textDimmed
                            font.family: row.option.state === 1 ? Theme.fontFamilyBold : Theme.fontFamily
                            font.pixelSize: 13
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.option.count > 0
                            text: String(row.option.count)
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
                model: section.group.options.length
                FocusableControl {
                    id: toggle
                    required property int index
                    readonly property var option: section.group.options[index]
                    readonly property bool on: option.state === 1
                    objectName: "toggle_" + option.value
                    width: section.width
                    height: 42
                    focusRadius: Theme.radiusSmall
                    onClicked: section.dialogState.setToggle(section.group.key, option.value, !on)
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        text: toggle.option.label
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
                        onToggled: section.dialogState.setToggle(section.group.key, toggle.option.value, checked)
                    }
                }
            }
        }
    }

    Component {
        id: rangeBody
        Column {
            visible: section.group.showsRange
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
                    text: section.group.rangeLabel
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                }
                FocusableControl {
                    objectName: "rangeRemove"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    visible: section.group.rangeSet
                    width: removeText.implicitWidth + 12
                    height: 28
                    focusRadius: Theme.radiusSmall
                    onClicked: section.dialogState.removeRange(section.group.key)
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
                visible: section.group.minimumOnly
                width: parent.width - 16
                from: section.group.min
                to: section.group.max
                stepSize: (section.group.max - section.group.min) / section.group.divisions
                snapMode: Slider.SnapAlways
                value: section.group.lower
                activeFocusOnTab: visible
                Material.accent: Theme.primary
                onMoved: section.dialogState.setMinimum(section.group.key, value)
                ToolTip {
                    parent: minSlider.handle
                    visible: minSlider.pressed || minSlider.activeFocus
                    text: Number(minSlider.value).toFixed(section.group.decimals)
                }
            }
            RangeSlider {
                id: twoThumbs
                objectName: "rangeTwoThumbs"
                visible: !section.group.minimumOnly
                width: parent.width - 16
                from: section.group.min
                to: section.group.max
                stepSize: (section.group.max - section.group.min) / section.group.divisions
                snapMode: RangeSlider.SnapAlways
                first.value: section.group.lower
                second.value: section.group.upper
                Material.accent: Theme.primary
                first.onMoved: section.dialogState.setBounds(section.group.key, first.value, second.value)
                second.onMoved: section.dialogState.setBounds(section.group.key, first.value, second.value)
            }
        }
    }
}
