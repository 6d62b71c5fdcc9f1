import QtQuick
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Shapes
import Lumivor

// The collapsible column at the start (right) edge of the shell: the entries
// of the sidebar mode, the account item, settings and the service's links.
// Its content is laid out at the full 240 px and clipped to the current width,
// so nothing reflows while the width animates.
Item {
    id: sidebar
    objectName: "sidebar"
    readonly property bool expanded: ShellProvider.isSidebarExpanded
    readonly property int mode: ShellProvider.sidebarMode
    readonly property int fullWidth: 240
    property real shownWidth: expanded ? 240 : 70
    Behavior on shownWidth { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
    signal settingsRequested()

    implicitWidth: shownWidth
    clip: true
    // A region of the shell: an arrow from the page lands on the chosen
    // entry, and the arrows cross its edges into the header and the page.
    FocusArea.region: true
    FocusArea.entry: initialFocus
    readonly property Item initialFocus: entries.count > 0 && ShellProvider.currentTabIndex < entries.count
                                         ? entries.itemAt(ShellProvider.currentTabIndex) : null

    Connections {
        target: ShellProvider
        function onSidebarEntryFocusRequested() {
            const entry = entries.itemAt(ShellProvider.currentTabIndex)
            if (entry && entry.visible)
                entry.forceActiveFocus()
        }
    }


    Item {
        id: content
        width: sidebar.fullWidth
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        // The logo: the word mark when expanded, the emblem when collapsed.
        Item {
            id: logo
            objectName: "sidebarLogo"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: 72

            Item {
                objectName: "wordMark"
                anchors.fill: parent
                opacity: sidebar.expanded ? 1 : 0
                Behavior on opacity { NumberAnimation { duration: 250 } }
                Text {
                    anchors.centerIn: parent
                    text: "LUMIVOR"
                    font.family: Theme.fontFamilyBold
                    font.bold: true
                    font.pixelSize: 26
                    font.letterSpacing: 4
                    color: Theme.text
                }
            }
            Rectangle {
                objectName: "emblem"
                x: sidebar.mirrored ? parent.width - 35 - width / 2 : 35 - width / 2
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                radius: 12
                color: Theme.primary
                opacity: sidebar.expanded ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: 250 } }
                Text {
                    anchors.centerIn: parent
                    text: "L"
                    font.family: Theme.fontFamilyBold
                    font.bold: true
                    font.pixelSize: 22
                    color: Theme.text
                }
            }
            FocusableControl {
                objectName: "logoToggle"
                anchors.fill: parent
                Accessible.name: "Lumivor"
                onClicked: ShellProvider.toggleSidebar()
            }
        }

        CinematicGlassBox {
            id: panel
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: logo.bottom
            anchors.bottom: parent.bottom
            anchors.leftMargin: 6
            anchors.rightMargin: 6
            anchors.bottomMargin: 10
            radius: 20
            padding: 4

            Flickable {
                id: flick
                anchors.fill: parent
                contentHeight: column.height
                boundsBehavior: Flickable.StopAtBounds
                clip: true

                ColumnLayout {
                    id: column
                    width: flick.width
                    // Fills the panel when short, so the bottom group sits at the bottom.
                    height: Math.max(implicitHeight, flick.height)
                    spacing: 4

                    Item { Layout.preferredHeight: 4 }

                    SidebarItem {
                        objectName: "backToContent"
                        visible: sidebar.mode === Shell.Seasons
                        Layout.fillWidth: true
                        title: "بازگشت به محتوا"
                        glyph: 0xE936
                        selected: false
                        onClicked: ShellProvider.goBack()
                    }

                    Repeater {
                        id: entries
                        model: NavItemModel { }
                        SidebarItem {
                            required property int index
                            required title
                            required property int icon
                            required leading
                            required selected
                            required property int kind
                            objectName: "navEntry" + index
                            Layout.fillWidth: true
                            glyph: icon
                            isHome: kind === Shell.Home
                            onClicked: ShellProvider.setTabIndex(index)
                        }
                    }

                    Item { Layout.fillHeight: true }

                    ColumnLayout {
                        objectName: "sidebarBottom"
                        visible: sidebar.mode !== Shell.Seasons
                        Layout.fillWidth: true
                        spacing: 8

                        ProfileSidebarItem {
                            Layout.fillWidth: true
                            Layout.topMargin: 56 // room for the rising logout pill
                            expanded: sidebar.expanded
                            onClicked: ShellProvider.switchToProfileMenu()
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.leftMargin: 8
                            Layout.rightMargin: 8
                            implicitHeight: 1
                            color: Theme.hover
                        }
                        SidebarItem {
                            objectName: "settingsButton"
                            Layout.fillWidth: true
                            title: "تنظیمات برنامه"
                            glyph: 0xEBDE
                            dimmed: true
                            onClicked: sidebar.settingsRequested()
                        }

                        // The service's links; only while expanded.
                        Item {
                            id: socials
                            objectName: "socialLinks"
                            readonly property bool hasTelegram: GlobalDataService.telegram !== ""
                            readonly property bool hasInstagram: GlobalDataService.instagram !== ""
                            visible: hasTelegram || hasInstagram
                            Layout.fillWidth: true
                            Layout.preferredHeight: sidebar.expanded ? 48 : 0
                            Behavior on Layout.preferredHeight { NumberAnimation { duration: 300; easing.type: Easing.OutCubic } }
                            opacity: sidebar.expanded ? 1 : 0
                            Behavior on opacity { NumberAnimation { duration: 200 } }
                            clip: true

                            Row {
                                anchors.centerIn: parent
                                spacing: 12

                                FocusableControl {
                                    objectName: "telegramButton"
                                    visible: socials.hasTelegram
                                    width: 36
                                    height: 36
                                    focusRadius: 18
                                    Accessible.name: "Telegram"
                                    onClicked: ExternalUrl.openUrl(GlobalDataService.telegram)
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 18
                                        // The Telegram logo's own blue.
                                        color: Theme.telegram
                                    }
                                    // The paper plane of the Telegram logo.
                                    Shape {
                                        anchors.centerIn: parent
                                        width: 18
                                        height: 16
                                        ShapePath {
                                            fillColor: Theme.text
                                            strokeColor: "transparent"
                                            startX: 0; startY: 7
                                            PathLine { x: 18; y: 0 }
                                            PathLine { x: 15; y: 16 }
                                            PathLine { x: 9; y: 11 }
                                            PathLine { x: 6; y: 15 }
                                            PathLine { x: 6; y: 9.5 }
                                            PathLine { x: 0; y: 7 }
                                        }
                                    }
                                }
                                FocusableControl {
                                    objectName: "instagramButton"
                                    visible: socials.hasInstagram
                                    width: 36
                                    height: 36
                                    focusRadius: 18
                                    Accessible.name: "Instagram"
                                    onClicked: ExternalUrl.openUrl(GlobalDataService.instagram)
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: 18
                                        color: Theme.divider
                                    }
                                    LvIcon {
                                        anchors.centerIn: parent
                                        glyph: 0xEAC1
                                        size: 20
                                        color: Theme.text
                                    }
                                }
                            }
                        }
                        Item { Layout.preferredHeight: 4 }
                    }
                }
            }
        }
    }

    readonly property bool mirrored: LayoutMirroring.enabled
}
