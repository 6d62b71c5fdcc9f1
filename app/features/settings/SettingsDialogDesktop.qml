import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor

// The application settings over a dark barrier: the visual switches, the
// version with the update check and installation, and clearing the caches.
// Its state is made at each opening and ends with the closing.
Popup {
    id: dialog
    objectName: "settingsDialog"

    // What the glass panel blurs: the screen under the dialog.
    property Item backdrop: null
    // The state of the current opening; null while closed.
    readonly property SettingsDialogState dialogState: content.item ? content.item.dialogState : null

    // The parent stays the item the dialog is declared in: its layout direction
    // is the dialog's, as the popup itself is drawn in the window's overlay.
    anchors.centerIn: Overlay.overlay
    modal: true
    dim: true
    focus: true
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    Overlay.modal: Rectangle { color: Theme.barrier }
    background: Item {}

    onAboutToHide: if (dialogState) dialogState.dispose()
    // A control takes the focus, not the panel, so arrows and Enter work at once.
    onOpened: Qt.callLater(function() { if (dialog.opened && content.item) FocusNavigator.focusFirstIn(content.item) })

    contentItem: Loader {
        id: content
        LayoutMirroring.enabled: dialog.parent ? dialog.parent.LayoutMirroring.enabled : false
        LayoutMirroring.childrenInherit: true
        active: dialog.visible
        focus: true
        sourceComponent: panelComponent
    }

    Component {
        id: panelComponent

        CinematicGlassBox {
            id: panel
            objectName: "settingsPanel"
            property alias dialogState: settingsState

            implicitWidth: 450
            radius: 24
            padding: 24
            // Nearly opaque: the dialog must stay readable over any page.
            color: Theme.panel
            backdrop: dialog.backdrop
            focus: true

            SettingsDialogState { id: settingsState }

            ColumnLayout {
                id: column
                width: parent.width
                spacing: 18

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Label {
                        objectName: "settingsTitle"
                        Layout.fillWidth: true
                        text: "تنظیمات برنامه"
                        font.family: "IranYekanBold"
                        font.pixelSize: 20
                        color: Theme.text
                    }
                    Item {
                        id: closeButton
                        objectName: "closeButton"
                        implicitWidth: 36
                        implicitHeight: 36
                        activeFocusOnTab: true
                        Accessible.role: Accessible.Button
                        Accessible.name: "بستن"
                        signal clicked()
                        onClicked: dialog.close()
                        Keys.onReturnPressed: clicked()
                        Keys.onEnterPressed: clicked()
                        Keys.onSpacePressed: clicked()
                        Keys.onSelectPressed: clicked()

                        Rectangle {
                            anchors.fill: parent
                            radius: width / 2
                            color: closeMouse.containsMouse ? Theme.pressed : "transparent"
                            border.color: closeButton.activeFocus ? Theme.primary : "transparent"
                            border.width: 1.5
                        }
                        // A drawn cross: the icon set has no glyph for closing.
                        Repeater {
                            model: [45, -45]
                            Rectangle {
                                anchors.centerIn: parent
                                width: 16
                                height: 2
                                radius: 1
                                rotation: modelData
                                color: Theme.text
                            }
                        }
                        MouseArea {
                            id: closeMouse
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: closeButton.clicked()
                        }
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: 1
                    color: Theme.pressed
                }

                SettingsSwitchRow {
                    objectName: "blurSwitch"
                    title: "جلوه‌های بصری شیشه‌ای (Blur)"
                    subtitle: "با خاموش کردن این گزینه، منوها مات (Solid) شده و فشار از روی کارت گرافیک برداشته می‌شود."
                    checked: settingsState.blurSwitchOn
                    onToggled: function (value) { settingsState.setEnableBlur(value) }
                }

                SettingsSwitchRow {
                    objectName: "lowPerformanceSwitch"
                    title: "حالت سیستم‌های ضعیف (Performance)"
                    subtitle: "بهینه‌سازی حداکثری و غیرفعال کردن تمامی افکت‌های سنگین در سیستم‌های قدیمی."
                    checked: settingsState.lowPerformanceSwitchOn
                    onToggled: function (value) { settingsState.setLowPerformanceMode(value) }
                }

                ColumnLayout {
                    objectName: "versionBox"
                    Layout.fillWidth: true
                    visible: !settingsState.updateAvailable
                    spacing: 12

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 6
                        Label {
                            text: "نسخه فعلی شما:"
                            font.family: "IranYekan"
                            font.pixelSize: 14
                            color: Theme.textSecondary
                        }
                        Label {
                            objectName: "currentVersionLabel"
                            text: "v" + settingsState.currentVersion
                            textFormat: Text.PlainText
                            font.family: "IranYekanBold"
                            font.pixelSize: 14
                            color: Theme.text
                        }
                        Item { Layout.fillWidth: true }
                    }
                    SettingsActionButton {
                        objectName: "checkButton"
                        text: "بررسی بروزرسانی"
                        glyph: 0xEBA5
                        busy: settingsState.checking
                        onActivated: settingsState.checkForUpdate()
                    }
                }

                Rectangle {
                    objectName: "updateBox"
                    Layout.fillWidth: true
                    visible: settingsState.updateAvailable
                    implicitHeight: updateColumn.implicitHeight + 32
                    radius: 16
                    color: Theme.primaryTint
                    border.color: Theme.primaryBorder
                    border.width: 1

                    ColumnLayout {
                        id: updateColumn
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 10

                        Label {
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            text: "نسخه جدید در دسترس است!"
                            font.family: "IranYekanBold"
                            font.pixelSize: 16
                            color: Theme.text
                        }
                        // Versions read left to right whatever the layout direction.
                        Row {
                            objectName: "versionRow"
                            Layout.alignment: Qt.AlignHCenter
                            LayoutMirroring.enabled: false
                            LayoutMirroring.childrenInherit: true
                            spacing: 10
                            Label {
                                objectName: "fromVersion"
                                anchors.verticalCenter: parent.verticalCenter
                                text: "v" + settingsState.currentVersion
                                textFormat: Text.PlainText
                                font.family: "IranYekan"
                                color: Theme.textSecondary
                            }
                            LvIcon {
                                objectName: "versionArrow"
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: 0xE936
                                size: 18
                                color: Theme.primary
                            }
                            Label {
                                objectName: "toVersion"
                                anchors.verticalCenter: parent.verticalCenter
                                text: "v" + settingsState.latestVersion
                                textFormat: Text.PlainText
                                font.family: "IranYekanBold"
                                color: Theme.text
                            }
                        }
                        Label {
                            objectName: "updateMessage"
                            Layout.fillWidth: true
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.WordWrap
                            visible: text !== ""
                            text: settingsState.updateMessage
                            textFormat: Text.PlainText
                            font.family: "IranYekan"
                            font.pixelSize: 13
                            color: Theme.textSecondary
                        }
                        ColumnLayout {
                            objectName: "downloadProgress"
                            Layout.fillWidth: true
                            visible: settingsState.downloading
                            spacing: 6
                            ProgressBar {
                                objectName: "downloadBar"
                                Layout.fillWidth: true
                                from: 0
                                to: 1
                                value: settingsState.progress
                            }
                            Label {
                                objectName: "downloadStatus"
                                Layout.alignment: Qt.AlignHCenter
                                text: settingsState.downloadStatus
                                textFormat: Text.PlainText
                                font.family: "IranYekan"
                                font.pixelSize: 12
                                color: Theme.textSecondary
                            }
                        }
                        SettingsActionButton {
                            objectName: "installButton"
                            visible: !settingsState.downloading
                            text: "دانلود و نصب"
                            glyph: 0xE9D4
                            onActivated: settingsState.startDownloadAndInstall()
                        }
                    }
                }

                SettingsActionButton {
                    objectName: "clearCacheButton"
                    text: "پاکسازی کامل حافظه پنهان"
                    glyph: 0xEC44
                    tint: Theme.danger
                    busy: settingsState.clearing
                    onActivated: settingsState.clearAppCache()
                }
            }
        }
    }
}
