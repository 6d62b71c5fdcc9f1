import QtQuick
import Lumivor
import Lumivor.Browse

// What a blank search shows: the recent searches (with their removal and
// "clear") and the service's most-searched texts; with neither, a hint.
Item {
    id: root
    required property SearchProvider provider
    // What takes the focus when no chip is left to take it.
    property Item fallbackFocus: null
    signal select(string text)

    // The lists redraw when one changes: the focus goes to the recent search
    // now at `index`, else the last one, else the first most-searched one.
    function focusRecent(index) {
        const next = recentChips.count > 0 ? recentChips.itemAt(Math.min(index, recentChips.count - 1))
                   : trendingChips.count > 0 ? trendingChips.itemAt(0) : root.fallbackFocus
        if (next && next.focusChip)
            next.focusChip(Qt.TabFocusReason)
        else if (next)
            next.forceActiveFocus(Qt.TabFocusReason)
    }
    function removeRecent(index, text) {
        root.provider.removeRecent(text)
        Qt.callLater(root.focusRecent, index)
    }

    readonly property bool empty: provider.recent.count === 0 && provider.trending.count === 0

    Column {
        objectName: "searchHint"
        visible: root.empty
        anchors.centerIn: parent
        spacing: 16
        LvIcon { anchors.horizontalCenter: parent.horizontalCenter; glyph: 60365; size: 72; color: Theme.iconFaint }
        Text {
            text: "نام فیلم، سریال یا بازیگر مورد نظر را بنویسید..."
            color: Theme.textMuted
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBodyLarge
        }
    }

    Flickable {
        visible: !root.empty
        anchors.fill: parent
        contentHeight: column.implicitHeight
        clip: true
        Column {
            id: column
            width: parent.width
            spacing: 12

            Item {
                visible: root.provider.recent.count > 0
                width: parent.width
                height: 32
                Text {
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    text: "جستجوهای اخیر"
                    color: Theme.text
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: Theme.fontTitle
                }
                FocusableControl {
                    objectName: "recentClear"
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: clearText.implicitWidth + 12
                    height: 30
                    focusRadius: 8
                    onClicked: {
                        root.provider.clearRecent()
                        Qt.callLater(root.focusRecent, 0)
                    }
                    Text {
                        id: clearText
                        anchors.centerIn: parent
                        text: "پاک کردن"
                        color: Theme.primary
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontBody
                    }
                }
            }
            Flow {
                visible: root.provider.recent.count > 0
                width: parent.width
                spacing: 8
                Repeater {
                    id: recentChips
                    model: root.provider.recent
                    SearchSuggestionChip {
                        required property string text
                        required property int index
                        objectName: "recentChip" + index
                        label: text
                        glyph: 59846
                        removable: true
                        onClicked: root.select(text)
                        onRemove: root.removeRecent(index, text)
                    }
                }
            }
            Item { visible: root.provider.recent.count > 0; width: 1; height: 12 }

            Text {
                visible: root.provider.trending.count > 0
                width: parent.width
                horizontalAlignment: Text.AlignLeft
                text: "پرجستجوترین\u200Cها"
                color: Theme.text
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontTitle
            }
            Flow {
                visible: root.provider.trending.count > 0
                width: parent.width
                spacing: 8
                Repeater {
                    id: trendingChips
                    model: root.provider.trending
                    SearchSuggestionChip {
                        required property string text
                        required property int index
                        objectName: "trendingChip" + index
                        label: text
                        glyph: 60487
                        onClicked: root.select(text)
                    }
                }
            }
        }
    }
}
