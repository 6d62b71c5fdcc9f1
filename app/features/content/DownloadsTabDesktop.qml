import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Title

// The download links: a film's rows, or a series' season panels holding one
// pack per version and quality. A link is copied or handed to the download
// manager; a pack can be copied or queued whole.
Column {
    id: tab
    objectName: "downloadsTab"
    // The title's ContentDetailModel and the page's state holder.
    required property var detail
    required property var provider

    readonly property bool series: detail.type === "series"
    // The rows show when the last load brought links; they stay made (and
    // their panels open) while a reload runs.
    readonly property bool showsLinks: !provider.isLoadingDownloads && provider.downloadsAvailable
                                       && provider.hasDownloadLinks

    spacing: 12

    TitleActions { id: actions }

    // A retry hides the panel with the button that had the focus: once the
    // load is over the focus goes to the tab's first control (a row, or the
    // panel's button again).
    property bool focusAfterLoad: false
    Connections {
        target: tab.provider
        function onChanged() {
            if (!tab.focusAfterLoad || tab.provider.isLoadingDownloads)
                return
            tab.focusAfterLoad = false
            Qt.callLater(function() { FocusNavigator.focusFirstIn(tab) })
        }
    }

    // Loading.
    Item {
        visible: tab.provider.isLoadingDownloads
        width: tab.width
        height: visible ? 200 : 0
        Column {
            anchors.centerIn: parent
            spacing: 12
            BusyIndicator { anchors.horizontalCenter: parent.horizontalCenter; running: parent.visible }
            Text {
                text: "در حال دریافت لینک‌های دانلود..."
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.textSubtle
            }
        }
    }

    // A film's rows.
    Column {
        visible: tab.showsLinks && !tab.series
        width: tab.width
        spacing: tab.spacing
        Repeater {
            model: tab.provider.movieLinkModel
            delegate: DownloadRow { width: tab.width }
        }
    }

    // A series' seasons.
    Column {
        visible: tab.showsLinks && tab.series
        width: tab.width
        spacing: tab.spacing
        Repeater {
            model: tab.provider.seasonLinkModel
            delegate: Accordion {
                id: season
                required property string seasonTitle
                required property var packs
                required property int index
                objectName: "season" + index
                width: tab.width
                glyph: 0xED49
                title: seasonTitle !== "" ? seasonTitle : "فصل نامشخص"
                Repeater {
                    model: season.packs
                    delegate: Accordion {
                        id: pack
                        required property string heading
                        required property var links
                        required property var episodes
                        required property int index
                        objectName: "pack" + season.index + "_" + index
                        width: season.width - 32
                        glyph: 0xE9D4
                        title: heading
                        tools: links.length > 0
                        onCopyAll: {
                            actions.copyText(links.join("\n"))
                            ToastUtils.showSuccess("تمامی لینک‌های این کیفیت کپی شدند", tab)
                        }
                        onQueueAll: {
                            ToastUtils.showSuccess("در حال انتقال به صف IDM...", tab)
                            IdmUtils.downloadBulkWithIDM(links, tab)
                        }
                        Repeater {
                            model: pack.episodes
                            delegate: DownloadRow { width: pack.width - 32 }
                        }
                    }
                }
            }
        }
    }

    // Nothing to list, or the load failed.
    CinematicGlassBox {
        objectName: "downloadsInfo"
        visible: !tab.provider.isLoadingDownloads && (!tab.provider.downloadsAvailable || !tab.provider.hasDownloadLinks)
        width: tab.width
        height: visible ? info.implicitHeight + 48 : 0
        radius: 16
        padding: 24
        ColumnLayout {
            id: info
            width: parent.width
            spacing: 14
            LvIcon {
                Layout.alignment: Qt.AlignHCenter
                glyph: tab.provider.downloadNeedsPlan ? 0xE9F3 : 0xE9D4
                size: 40
                color: Theme.star
            }
            Text {
                objectName: "downloadsInfoText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: tab.provider.downloadError !== "" ? tab.provider.downloadError
                                                         : "لینک دانلودی برای این عنوان ثبت نشده است."
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                color: Theme.text
            }
            HeroButton {
                objectName: "downloadsAction"
                Layout.alignment: Qt.AlignHCenter
                visible: tab.provider.downloadNeedsPlan || tab.provider.downloadRetryable
                width: 200
                height: 40
                radius: 10
                glyph: tab.provider.downloadNeedsPlan ? 0xE9F3 : 0xEBA5
                label: tab.provider.downloadNeedsPlan ? "خرید اشتراک ویژه" : "تلاش دوباره"
                labelSize: 13
                onClicked: {
                    if (tab.provider.downloadNeedsPlan) {
                        tab.provider.openSubscription(tab)
                        return
                    }
                    tab.focusAfterLoad = activeFocus
                    tab.provider.retryDownloads()
                }
            }
        }
    }

    // A collapsible panel, collapsed at first; a pack has its copy-all and queue buttons.
    component Accordion: Column {
        id: panel
        property int glyph: 0
        property string title: ""
        property bool tools: false
        property bool expanded: false
        default property alias rows: body.data
        signal copyAll()
        signal queueAll()
        spacing: 8

        CinematicGlassBox {
            width: panel.width
            height: 52
            radius: 12
            padding: 0
            FocusableControl {
                objectName: "accordionHeader"
                anchors.fill: parent
                focusRadius: 12
                Accessible.name: panel.title
                onClicked: panel.expanded = !panel.expanded
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 16
                    anchors.rightMargin: 16
                    spacing: 10
                    LvIcon { glyph: panel.glyph; size: 18; color: Theme.primary }
                    Text {
                        Layout.fillWidth: true
                        text: panel.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: Theme.fontFamilyBold
                        font.bold: true
                        font.pixelSize: 13
                        color: Theme.text
                    }
                    IconButton {
                        objectName: "copyAll"
                        visible: panel.tools
                        glyph: 0xED55
                        tip: "کپی تمامی لینک‌ها"
                        onClicked: panel.copyAll()
                    }
                    IconButton {
                        objectName: "queueAll"
                        visible: panel.tools
                        glyph: 0xE9D4
                        tip: "ارسال همه قسمت‌ها به صف IDM"
                        onClicked: panel.queueAll()
                    }
                    LvIcon { glyph: 0xED56; size: 16; color: Theme.textSubtle; rotation: panel.expanded ? 180 : 0 }
                }
            }
        }
        Column {
            id: body
            visible: panel.expanded
            x: 16
            width: panel.width - 32
            spacing: 8
        }
    }

    component IconButton: FocusableControl {
        id: iconButton
        property int glyph: 0
        property string tip: ""
        width: 32
        height: 32
        focusRadius: 8
        Accessible.name: tip
        ToolTip.visible: hovered && tip !== ""
        ToolTip.text: tip
        Rectangle { anchors.fill: parent; radius: 8; color: iconButton.hovered ? Theme.hover : "transparent" }
        LvIcon { anchors.centerIn: parent; glyph: iconButton.glyph; size: 18; color: Theme.text }
    }

    // One link: label, tags, copy and the hand-off to the download manager.
    component DownloadRow: CinematicGlassBox {
        id: row
        required property string label
        required property string url
        required property var tags
        objectName: "downloadRow"
        height: 56
        radius: 12
        padding: 0
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 16
            spacing: 10
            Text {
                objectName: "downloadLabel"
                text: row.label
                textFormat: Text.PlainText
                font.family: Theme.fontFamilyBold
                font.bold: true
                font.pixelSize: 13
                color: Theme.text
            }
            Repeater {
                model: row.tags
                delegate: Rectangle {
                    required property string modelData
                    width: tagText.implicitWidth + 16
                    height: 24
                    radius: 6
                    color: Theme.studioChip
                    Text {
                        id: tagText
                        anchors.centerIn: parent
                        text: modelData
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamily
                        font.pixelSize: 11
                        color: Theme.textSubtle
                    }
                }
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "copyLink"
                glyph: 0xED55
                tip: "کپی لینک"
                onClicked: {
                    if (row.url === "")
                        return
                    actions.copyText(row.url)
                    ToastUtils.showSuccess("لینک کپی شد", row)
                }
            }
            HeroButton {
                objectName: "idmButton"
                width: 120
                height: 34
                radius: 8
                glyph: 0xE9D4
                label: "دانلود / IDM"
                labelSize: 12
                onClicked: if (row.url !== "") IdmUtils.downloadWithIDM(row.url, row)
            }
        }
    }
}
