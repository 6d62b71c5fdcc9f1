import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import QtQuick.Window
import Lumivor
import Lumivor.Title

// The comments: the composer (new, reply or edit), the score summary with the
// order chips, and the comment cards with their replies.
Column {
    id: tab
    objectName: "commentsTab"
    required property var provider

    // The composer's own state.
    property bool spoiler: false
    property int rating: 0
    property var replyingTo: null
    property var editing: null

    spacing: 0

    function resetForm() {
        field.text = ""
        replyingTo = null
        editing = null
        spoiler = false
        rating = 0
    }
    function handleReply(comment) {
        editing = null
        replyingTo = comment
        field.forceActiveFocus()
    }
    function handleEdit(comment) {
        replyingTo = null
        editing = comment
        field.text = comment.content
        spoiler = comment.isSpoiler
        rating = comment.hasRating ? comment.rating : 0
        field.forceActiveFocus()
    }
    // A deletion removes a card, a press can hide the control it was on: the
    // focus goes back to the same control of the same comment, else to the
    // card now in the gone one's place.
    property var lastFocus: null // {id, control, row} while a card's control has it
    Connections {
        target: tab.Window.window
        function onActiveFocusItemChanged() {
            const item = tab.Window.window.activeFocusItem
            if (item && item.activeFocusOnTab && item.visible)
                tab.lastFocus = tab.cardControlOf(item)
            else if (tab.lastFocus)
                Qt.callLater(tab.restoreFocus, tab.lastFocus)
        }
    }
    function cardControlOf(item) {
        let key = null
        for (let p = item; p && p !== tab; p = p.parent) {
            if (!key && p.commentsTab === tab && p.value)
                key = { id: p.value.id, control: item.objectName, row: -1 }
            if (key && p.parent === cardColumn)
                key.row = p.index
        }
        return key
    }
    function findNamed(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i]
            if (child.objectName === name)
                return child
            const found = findNamed(child, name)
            if (found)
                return found
        }
        return null
    }
    function restoreFocus(key) {
        const window = tab.Window.window
        const now = window ? window.activeFocusItem : null
        if (!window || !tab.visible || (now && now.activeFocusOnTab && now.visible))
            return
        const card = findNamed(cardColumn, "comment" + key.id)
        let target = card ? findNamed(card, key.control) : null
        if ((!target || !target.visible) && commentCards.count > 0) {
            const row = commentCards.itemAt(Math.max(0, Math.min(key.row, commentCards.count - 1)))
            target = row ? row.firstAction() : null
        }
        if (target)
            target.forceActiveFocus(Qt.TabFocusReason)
    }

    // A retry hides the error with the button that had the focus: once the
    // page is in the focus goes to its first card (or the button, failed again).
    property bool focusAfterLoad: false
    Connections {
        target: tab.provider
        function onChanged() {
            if (!tab.focusAfterLoad || tab.provider.isLoadingComments)
                return
            tab.focusAfterLoad = false
            Qt.callLater(function() {
                if (commentCards.count > 0)
                    commentCards.itemAt(0).firstAction().forceActiveFocus(Qt.TabFocusReason)
                else if (retryButton.visible)
                    retryButton.forceActiveFocus(Qt.TabFocusReason)
                else
                    FocusNavigator.focusFirstIn(tab)
            })
        }
    }

    function submit() {
        const text = field.text.trim()
        if (text === "") {
            ToastUtils.showWarning("لطفاً متن دیدگاه خود را بنویسید.", tab)
            return
        }
        const score = rating > 0 ? rating : null
        const done = function(ok) { if (ok) tab.resetForm() }
        if (editing)
            provider.requestEdit(tab, editing.id, text, spoiler, score, done)
        else
            provider.requestSend(tab, text, spoiler, replyingTo ? replyingTo.id : null, score, done)
    }

    // 1. The composer, or the closed notice.
    CinematicGlassBox {
        objectName: "composer"
        visible: tab.provider.commentsOpen || tab.editing !== null
        width: tab.width
        height: visible ? composerColumn.implicitHeight + 40 : 0
        radius: 16
        padding: 20
        ColumnLayout {
            id: composerColumn
            width: parent.width
            spacing: 12

            RowLayout {
                id: banner
                objectName: "composerBanner"
                visible: tab.editing !== null || tab.replyingTo !== null
                Layout.fillWidth: true
                Text {
                    objectName: "composerBannerText"
                    Layout.fillWidth: true
                    text: tab.editing ? "در حال ویرایش دیدگاه شما"
                                      : tab.replyingTo ? "در حال پاسخ به " + tab.replyingTo.authorName : ""
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: 12
                    color: Theme.primary
                }
                FocusableControl {
                    id: cancelButton
                    objectName: "composerCancel"
                    width: 28; height: 28; focusRadius: 14
                    Accessible.name: "لغو"
                    // The button hides with its banner: the focus stays in the composer.
                    onClicked: {
                        tab.resetForm()
                        field.forceActiveFocus(Qt.TabFocusReason)
                    }
                    LvIcon { anchors.centerIn: parent; glyph: 0xED44; size: 18; color: Theme.textSubtle }
                }
            }
            // Up to three lines high; past them the field scrolls with its caret
            // (a plain Flickable: a ScrollView would take the arrows the field leaves).
            Flickable {
                id: fieldScroll
                objectName: "composerFieldScroll"
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(field.implicitHeight,
                                                 Math.ceil(lines.lineSpacing * 3) + field.topPadding + field.bottomPadding)
                contentWidth: width
                contentHeight: field.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                FontMetrics { id: lines; font: field.font }
                TextArea.flickable: TextArea {
                    id: field
                    objectName: "composerField"
                    wrapMode: TextEdit.Wrap
                    placeholderText: tab.replyingTo && !tab.editing ? "پاسخ خود را بنویسید..."
                                                                     : "نظر و نقد خود درباره این اثر را بنویسید..."
                    font.family: Theme.fontFamily
                    font.pixelSize: 13
                    color: Theme.text
                    placeholderTextColor: Theme.textMuted
                    // The caret takes the arrows first. Up from the first line goes
                    // to the banner's cancel at its far end, which the nearest-item
                    // search passes over for the tab bar above the field's middle.
                    KeyNavigation.priority: KeyNavigation.AfterItem
                    KeyNavigation.up: banner.visible ? cancelButton : null
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Text {
                    text: "نمره شما:"
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: Theme.textSubtle
                }
                Row {
                    objectName: "starBar"
                    spacing: 2
                    Repeater {
                        model: 10
                        delegate: FocusableControl {
                            required property int index
                            objectName: "star" + (index + 1)
                            width: 20; height: 20; focusRadius: 10
                            Accessible.name: String(index + 1)
                            onClicked: tab.rating = index + 1
                            LvIcon {
                                anchors.centerIn: parent
                                glyph: 0xED54
                                size: 18
                                color: index < tab.rating ? Theme.star : Theme.iconFaint
                            }
                        }
                    }
                }
                Item { Layout.fillWidth: true }
                FocusableControl {
                    objectName: "spoilerToggle"
                    implicitWidth: spoilerRow.implicitWidth + 12
                    implicitHeight: 30
                    focusRadius: 8
                    Accessible.name: "حاوی اسپویلر"
                    onClicked: tab.spoiler = !tab.spoiler
                    Row {
                        id: spoilerRow
                        anchors.centerIn: parent
                        spacing: 6
                        LvIcon {
                            glyph: tab.spoiler ? 0xED5B : 0xED5A
                            size: 16
                            color: tab.spoiler ? Theme.error : Theme.textMuted
                        }
                        Text {
                            text: "حاوی اسپویلر"
                            font.family: Theme.fontFamily
                            font.pixelSize: 12
                            color: tab.spoiler ? Theme.error : Theme.textMuted
                        }
                    }
                }
                HeroButton {
                    objectName: "sendComment"
                    implicitWidth: 130
                    implicitHeight: 36
                    radius: 8
                    glyph: 0
                    label: tab.editing ? "ذخیره ویرایش" : "ثبت دیدگاه"
                    labelSize: 12
                    enabled: !tab.provider.isSendingComment
                    busy: tab.provider.isSendingComment
                    onClicked: tab.submit()
                }
            }
        }
    }
    CinematicGlassBox {
        objectName: "commentsClosed"
        visible: !tab.provider.commentsOpen && tab.editing === null
        width: tab.width
        height: visible ? 64 : 0
        radius: 16
        padding: 20
        Row {
            spacing: 10
            LvIcon { glyph: 0xED47; size: 20; color: Theme.textMuted }
            Text {
                text: "ثبت دیدگاه برای این عنوان بسته است."
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.textSubtle
            }
        }
    }

    Item { width: 1; height: 24 }

    // 2. The score summary and the order chips.
    RowLayout {
        objectName: "commentsHeader"
        width: tab.width
        height: 40
        spacing: 8
        Row {
            visible: tab.provider.ratingSummary !== ""
            spacing: 6
            LvIcon { glyph: 0xED54; size: 18; color: Theme.star }
            Text {
                objectName: "ratingSummary"
                text: tab.provider.ratingSummary
                textFormat: Text.PlainText
                font.family: Theme.fontFamilyBold
                font.pixelSize: 13
                color: Theme.text
            }
        }
        Item { Layout.fillWidth: true }
        Repeater {
            model: tab.provider.commentSortModel
            delegate: FocusableControl {
                id: chip
                required property int sort
                required property string label
                readonly property bool selected: tab.provider.commentSort === sort
                objectName: "sortChip" + sort
                implicitWidth: chipText.implicitWidth + 24
                implicitHeight: 32
                focusRadius: 16
                Accessible.name: label
                onClicked: tab.provider.requestCommentSort(sort)
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: parent.selected ? Theme.primary : Theme.studioChip
                }
                Text {
                    id: chipText
                    anchors.centerIn: parent
                    text: chip.label
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: 12
                    color: parent.selected ? Theme.text : Theme.textSubtle
                }
            }
        }
    }

    Item { width: 1; height: 12 }

    // 3. The list.
    Item {
        visible: tab.provider.isLoadingComments && commentCards.count === 0
        width: tab.width
        height: visible ? 120 : 0
        BusyIndicator { anchors.centerIn: parent; running: parent.visible }
    }
    Column {
        visible: tab.provider.commentsError !== "" && commentCards.count === 0 && !tab.provider.isLoadingComments
        width: tab.width
        spacing: 8
        Text {
            objectName: "commentsErrorText"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: tab.provider.commentsError
            textFormat: Text.PlainText
            font.family: Theme.fontFamily
            font.pixelSize: 13
            color: Theme.textSubtle
        }
        HeroButton {
            id: retryButton
            objectName: "commentsRetry"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 140; height: 34; radius: 8
            fill: "transparent"
            glyph: 0xEBA5
            label: "تلاش دوباره"
            onClicked: {
                tab.focusAfterLoad = activeFocus
                tab.provider.requestRetryComments()
            }
        }
    }
    Text {
        visible: commentCards.count === 0 && !tab.provider.isLoadingComments && tab.provider.commentsError === ""
        width: tab.width
        height: visible ? 80 : 0
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: "هنوز دیدگاهی ثبت نشده است."
        font.family: Theme.fontFamily
        font.pixelSize: 13
        color: Theme.textSubtle
    }
    Column {
        id: cardColumn
        width: tab.width
        spacing: 12
        Repeater {
            id: commentCards
            model: tab.provider.comments
            delegate: CommentCardDesktop {
                required property var comment
                required property var replies
                required property int index
                width: tab.width
                commentsTab: tab
                value: comment
                replyModel: replies
                isReply: false
            }
        }
    }
    Item {
        visible: commentCards.count > 0 && tab.provider.hasMoreComments
        width: tab.width
        height: visible ? 56 : 0
        // The last page came and the button goes: the focus goes on to the first card it brought.
        property int firstNew: 0
        onVisibleChanged: {
            if (visible || !moreButton.activeFocus || commentCards.count === 0)
                return
            commentCards.itemAt(Math.min(firstNew, commentCards.count - 1)).firstAction().forceActiveFocus(Qt.TabFocusReason)
        }
        HeroButton {
            id: moreButton
            objectName: "moreComments"
            anchors.centerIn: parent
            width: 220; height: 36; radius: 8
            fill: "transparent"
            busy: tab.provider.isLoadingMoreComments
            enabled: !tab.provider.isLoadingMoreComments
            label: tab.provider.isLoadingMoreComments ? "" : "مشاهده دیدگاه‌های بیشتر"
            onClicked: {
                parent.firstNew = commentCards.count
                tab.provider.loadMoreComments()
            }
        }
    }
}
