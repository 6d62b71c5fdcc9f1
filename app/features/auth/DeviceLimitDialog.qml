import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Lumivor
import Lumivor.Account

// The device-limit dialog: the account's open sessions, one to sign out, or
// nothing (the cancel button, a click outside, Escape).
Popup {
    id: dialog
    objectName: "deviceLimitDialog"
    required property DeviceLimitChoice choice

    anchors.centerIn: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Theme.barrier }
    background: Item {}
    onClosed: choice.cancel()
    onOpened: {
        if (sessions.count > 0)
            sessions.itemAtIndex(0).focusEnd()
        else
            cancelButton.forceActiveFocus()
    }

    contentItem: CinematicGlassBox {
        id: panel
        objectName: "deviceLimitPanel"
        implicitWidth: 460
        radius: 24
        padding: 24
        color: Theme.panel
        focus: true
        FocusArea.enabled: true
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        Column {
            width: parent.width
            spacing: 14

            LvIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: 0xEC7E
                size: 48
                color: Theme.warning
            }
            Label {
                objectName: "deviceLimitTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "سقف دستگاه‌ها پر است"
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontTitle
                color: Theme.text
            }
            Label {
                objectName: "deviceLimitMessage"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: dialog.choice.message
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.textDimmed
            }
            ListView {
                id: sessions
                objectName: "deviceLimitSessions"
                width: parent.width
                height: Math.min(contentHeight, 320)
                visible: count > 0
                clip: true
                spacing: 8
                model: dialog.choice
                boundsBehavior: Flickable.StopAtBounds
                keyNavigationEnabled: false
                ScrollBar.vertical: ScrollBar { policy: sessions.contentHeight > 320 ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded }
                delegate: Rectangle {
                    id: row
                    objectName: "sessionRow" + index
                    required property int index
                    required property var sessionId
                    required property string title
                    required property string subtitle
                    width: ListView.view.width
                    height: 64
                    radius: Theme.radiusMedium
                    color: Theme.hoverFaint
                    function focusEnd() { endButton.forceActiveFocus() }

                    LvIcon {
                        id: deviceIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        glyph: 0xEB33
                        size: 24
                        color: Theme.textDimmed
                    }
                    Column {
                        anchors.left: deviceIcon.right
                        anchors.leftMargin: 12
                        anchors.right: endButton.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 2
                        Label {
                            objectName: "sessionTitle"
                            width: parent.width
                            text: row.title
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.family: Theme.fontFamilyBold
                            font.pixelSize: Theme.fontBody
                            color: Theme.text
                        }
                        Label {
                            objectName: "sessionSubtitle"
                            width: parent.width
                            visible: row.subtitle !== ""
                            text: row.subtitle
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontCaption
                            color: Theme.textMuted
                        }
                    }
                    FocusableControl {
                        id: endButton
                        objectName: "endSessionButton"
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: endLabel.implicitWidth + 24
                        height: 36
                        focusRadius: Theme.radiusSmall
                        onClicked: dialog.choice.choose(row.sessionId)
                        onActiveFocusChanged: if (activeFocus) sessions.positionViewAtIndex(row.index, ListView.Contain)
                        Rectangle { anchors.fill: parent; radius: Theme.radiusSmall; color: Theme.error }
                        Label {
                            id: endLabel
                            anchors.centerIn: parent
                            text: "خروج این دستگاه"
                            font.family: Theme.fontFamilyBold
                            font.pixelSize: Theme.fontCaption
                            color: Theme.text
                        }
                    }
                }
            }
            AuthButton {
                id: cancelButton
                objectName: "deviceLimitCancel"
                width: parent.width
                kind: "outlined"
                text: "انصراف"
                onClicked: dialog.close()
            }
        }
    }
}
