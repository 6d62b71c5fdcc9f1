import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Browse

// The advanced filter dialog over a nearly black barrier. show(feed) opens it
// once (a second call while it is open does nothing) on a draft of the feed's
// query, showWith(start) on fetched facets and a given query; applying emits
// answered(state) with the finished state, whose answer the caller applies;
// closing answers nothing.
Popup {
    id: dialog
    objectName: "advancedSearchModal"

    signal answered(FilterDialogState state)
    // The feed whose facets and query the current opening started from.
    property CatalogFeed feed: null
    // What an opening without a feed starts from.
    property filterDialogStart opening
    readonly property FilterDialogState dialogState: content.item ? content.item.dialogState : null

    function show(source) {
        if (dialog.visible || !source || !source.hasFacets)
            return false
        dialog.feed = source
        dialog.open()
        return true
    }
    function showWith(start) {
        if (dialog.visible)
            return false
        dialog.feed = null
        dialog.opening = start
        dialog.open()
        return true
    }

    parent: Overlay.overlay
    anchors.centerIn: Overlay.overlay
    width: 580
    height: Overlay.overlay ? Overlay.overlay.height * 0.82 : 600
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Theme.barrier }
    background: Item {}

    // Where the focus was when the dialog opened (its button): the focus the
    // dialog took goes back there, not to nothing.
    property Item returnFocus: null
    onAboutToShow: returnFocus = parent ? parent.Window.activeFocusItem : null
    onAboutToHide: if (dialogState && !dialogState.finished) dialogState.dismiss()
    onClosed: {
        const now = parent ? parent.Window.activeFocusItem : null
        if (returnFocus && returnFocus.visible && returnFocus.enabled && (!now || now === parent.Window.contentItem))
            returnFocus.forceActiveFocus(Qt.TabFocusReason)
        returnFocus = null
    }
    // A control takes the focus, not the panel, so arrows and Enter work at once.
    onOpened: Qt.callLater(function() { if (dialog.opened && content.item) FocusNavigator.focusFirstIn(content.item) })

    contentItem: Loader {
        id: content
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        active: dialog.visible
        focus: true
        sourceComponent: panelComponent
    }

    Component {
        id: panelComponent

        CinematicGlassBox {
            id: panel
            objectName: "filterPanel"
            property alias dialogState: filterState
            radius: 24
            padding: 0
            color: GlobalDataService.performanceMode ? Theme.glassSolid : Theme.panel
            FocusArea.enabled: true
            focus: true

            FilterDialogState {
                id: filterState
                Component.onCompleted: dialog.feed ? startFrom(dialog.feed) : startWith(dialog.opening)
            }

            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 20
                spacing: 14

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 10
                    LvIcon { glyph: 0xEA0C; size: 22; color: Theme.primary }
                    Text {
                        objectName: "filterDialogTitle"
                        Layout.fillWidth: true
                        text: "فیلترهای پیشرفته"
                        color: Theme.text
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: Theme.fontTitle
                    }
                    FocusableControl {
                        objectName: "filterClearAll"
                        visible: filterState.hasFilters
                        implicitWidth: clearText.implicitWidth + 16
                        implicitHeight: 32
                        focusRadius: Theme.radiusSmall
                        onClicked: filterState.clearAll()
                        Text {
                            id: clearText
                            anchors.centerIn: parent
                            text: "پاک کردن همه"
                            color: Theme.error
                            font.family: Theme.fontFamilyBold
                            font.pixelSize: 13
                        }
                    }
                    FocusableControl {
                        objectName: "filterClose"
                        implicitWidth: 34
                        implicitHeight: 34
                        focusRadius: 17
                        Accessible.name: "بستن"
                        onClicked: dialog.close()
                        Rectangle { anchors.fill: parent; radius: 17; color: parent.hovered ? Theme.pressed : Theme.hover }
                        LvIcon { anchors.centerIn: parent; glyph: 0xE9A2; size: 18 }
                    }
                }

                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.divider }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    Text {
                        objectName: "filterNoGroups"
                        anchors.centerIn: parent
                        visible: !filterState.hasGroups
                        text: "فیلتری دریافت نشده است"
                        color: Theme.textFaint
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontBody
                    }

                    Flickable {
                        id: body
                        anchors.fill: parent
                        visible: filterState.hasGroups
                        clip: true
                        contentHeight: sections.implicitHeight
                        boundsBehavior: Flickable.DragAndOvershootBounds
                        ScrollBar.vertical: ScrollBar { }

                        Column {
                            id: sections
                            width: body.width
                            spacing: 8
                            Repeater {
                                // Changed in place: a redraw of the groups keeps the sections and their focus.
                                model: filterState.groups
                                FilterGroupSection {
                                    width: sections.width
                                    dialogState: filterState
                                    objectName: "filterGroup_" + key
                                    onActiveFocusChanged: if (activeFocus) body.contentY = Math.max(0, Math.min(y, body.contentHeight - body.height))
                                }
                            }
                        }
                    }
                }

                FocusableControl {
                    id: applyButton
                    objectName: "filterApply"
                    Layout.fillWidth: true
                    implicitHeight: 48
                    focusRadius: Theme.radiusMedium
                    onClicked: {
                        filterState.apply()
                        dialog.answered(filterState)
                        dialog.close()
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: Theme.radiusMedium
                        color: Theme.primary
                        opacity: applyButton.hovered ? 0.9 : 1
                    }
                    Text {
                        objectName: "filterApplyText"
                        anchors.centerIn: parent
                        text: "اعمال فیلترها (" + filterState.total + " عنوان)"
                        textFormat: Text.PlainText
                        color: Theme.text
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: Theme.fontBodyLarge
                    }
                }
            }
        }
    }
}
