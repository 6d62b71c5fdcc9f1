import QtQuick
import QtQuick.Controls
import Lumivor
import Lumivor.PlayerScreen

// The playback settings panel: version, subtitles and their look. 320 wide,
// right to left; taps inside it stop here.
FocusScope {
    id: panel
    property var facade
    // The title's versions (the page's version list), each marked when it plays.
    property var versions
    readonly property bool open: !!facade && facade.settingsOpen
    readonly property bool versionChoice: !!versions && versions.count > 1
    width: 320

    // Arrows stay inside; taps no control takes stop here.
    FocusArea.enabled: true
    MouseArea { anchors.fill: parent; hoverEnabled: true }
    Rectangle {
        anchors.fill: parent
        color: Theme.playerPanel
        Rectangle { width: 1; height: parent.height; color: Theme.glassBorder }
    }

    component SettingTitle: Text {
        width: parent ? parent.width : implicitWidth
        color: Theme.textSubtle
        font.family: Theme.fontFamilyBold
        font.pixelSize: Theme.fontBody
    }
    // Laid out right to left: minus at the right end, plus at the left.
    component Stepper: Column {
        id: stepper
        property string name
        property string title
        property string value
        signal minus()
        signal plus()
        width: parent.width
        spacing: 8
        SettingTitle { textFormat: Text.PlainText; text: stepper.title }
        Item {
            width: parent.width
            height: 40
            PlayerGlassButton {
                objectName: stepper.name + "Minus"
                anchors.left: parent.left
                glyph: "\u2212"
                tip: "کم"
                onClicked: stepper.minus()
            }
            Text {
                objectName: stepper.name + "Value"
                anchors.centerIn: parent
                text: stepper.value
                textFormat: Text.PlainText
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBodyLarge
            }
            PlayerGlassButton {
                objectName: stepper.name + "Plus"
                anchors.right: parent.right
                glyph: "+"
                tip: "زیاد"
                onClicked: stepper.plus()
            }
        }
    }

    Flickable {
        objectName: "settingsList"
        anchors.fill: parent
        anchors.margins: 20
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        DesktopScrollBehavior.enabled: true
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true

        Column {
            id: column
            width: parent.width
            spacing: 16

            Item {
                width: parent.width
                height: 44
                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "تنظیمات پخش"
                    color: Theme.text
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: Theme.fontTitle
                }
                PlayerGlassButton {
                    objectName: "closeSettings"
                    anchors.right: parent.right
                    icon: 0xE9A2
                    tip: "بستن"
                    onClicked: panel.facade.closePanels()
                }
            }
            Rectangle { width: parent.width; height: 1; color: Theme.glassBorder }

            SettingTitle { visible: panel.versionChoice; text: "نوع پخش (صدا)" }
            Flow {
                objectName: "variantChips"
                visible: panel.versionChoice
                width: parent.width
                spacing: 8
                Repeater {
                    model: panel.versionChoice ? panel.versions : null
                    PlayerChip {
                        required property string name
                        required label
                        required selected
                        objectName: "variantChip"
                        onClicked: panel.facade.changeVariant(name)
                    }
                }
            }

            SettingTitle { text: "زیرنویس" }
            Item {
                width: parent.width
                height: 40
                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "روشن / خاموش"
                    color: Theme.text
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                }
                Switch {
                    id: subtitleSwitch
                    objectName: "subtitleSwitch"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    checked: !!panel.facade && panel.facade.subtitlesEnabled
                    onToggled: panel.facade.setSubtitlesEnabled(checked)
                }
            }

            Column {
                objectName: "subtitleSections"
                visible: !!panel.facade && panel.facade.subtitlesEnabled
                width: parent.width
                spacing: 16
                Stepper {
                    name: "size"
                    title: "اندازه فونت"
                    value: panel.facade ? Math.floor(panel.facade.subtitleSize) : ""
                    onMinus: panel.facade.changeSubtitleSizeRelative(-2)
                    onPlus: panel.facade.changeSubtitleSizeRelative(2)
                }
                Stepper {
                    name: "margin"
                    title: "فاصله عمودی از پایین"
                    value: panel.facade ? Math.floor(panel.facade.subtitleMargin) : ""
                    onMinus: panel.facade.changeSubtitleMarginRelative(-5)
                    onPlus: panel.facade.changeSubtitleMarginRelative(5)
                }
                Stepper {
                    name: "delay"
                    title: "هماهنگی زمان زیرنویس"
                    value: panel.facade ? (panel.facade.subtitleDelay / 1000).toFixed(1) + " ثانیه" : ""
                    onMinus: panel.facade.changeSubtitleDelay(-500)
                    onPlus: panel.facade.changeSubtitleDelay(500)
                }
                SettingTitle { text: "زبان زیرنویس" }
                Flow {
                    width: parent.width
                    spacing: 8
                    readonly property var languages: panel.facade ? panel.facade.subtitleLanguages : []
                    PlayerChip {
                        visible: parent.languages.indexOf("fa") >= 0
                        label: "فارسی"
                        selected: !!panel.facade && panel.facade.subtitleLang === "fa"
                        onClicked: panel.facade.setSubtitleLang("fa")
                    }
                    PlayerChip {
                        visible: parent.languages.indexOf("en") >= 0
                        label: "انگلیسی"
                        selected: !!panel.facade && panel.facade.subtitleLang === "en"
                        onClicked: panel.facade.setSubtitleLang("en")
                    }
                    Text {
                        visible: parent.languages.indexOf("fa") < 0 && parent.languages.indexOf("en") < 0
                        text: "زیرنویسی موجود نیست"
                        color: Theme.textSubtle
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontBody
                    }
                }
                SettingTitle { text: "رنگ متن" }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: [["white", "سفید"], ["yellow", "زرد"], ["cyan", "فیروزه\u200Cای"]]
                        PlayerChip {
                            required property var modelData
                            label: modelData[1]
                            selected: !!panel.facade && panel.facade.subtitleColor === modelData[0]
                            onClicked: panel.facade.setSubtitleColor(modelData[0])
                        }
                    }
                }
                SettingTitle { text: "پس\u200Cزمینه متن" }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: [["transparent", "شفاف"], ["dim", "نیمه\u200Cتیره"], ["dark", "تیره"]]
                        PlayerChip {
                            required property var modelData
                            label: modelData[1]
                            selected: !!panel.facade && panel.facade.subtitleBgMode === modelData[0]
                            onClicked: panel.facade.setSubtitleBgMode(modelData[0])
                        }
                    }
                }
            }
        }
    }
}
