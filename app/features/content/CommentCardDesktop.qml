import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Lumivor
import Lumivor.Title

// One comment card: the author, date, pending badge and score, edit and delete
// for one's own, the spoiler mask, reply and votes; its replies indented below.
Column {
    id: card
    // The comments tab (its composer takes replies and edits, its holder the
    // requests). Not named "tab": the tab's own id would be shadowed.
    property var commentsTab
    property var value
    // Its replies' CommentListModel.
    property var replyModel: null
    property bool isReply: false
    // The spoiler mask was clicked away; belongs to this view only.
    property bool revealed: false
    objectName: "comment" + (value ? value.id : "")
    spacing: 8

    // The first control of the action row.
    function firstAction() { return replyButton.visible ? replyButton : likeButton }

    CinematicGlassBox {
        width: card.width
        height: body.implicitHeight + 32
        radius: 14
        padding: 16
        ColumnLayout {
            id: body
            width: parent.width
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Rectangle {
                    width: 36; height: 36; radius: 18
                    color: Theme.avatarCircle
                    clip: true
                    // No avatar, or one that cannot be loaded: the person icon.
                    LvImage {
                        objectName: "commentAvatar"
                        anchors.fill: parent
                        source: card.value.avatarUrl
                        fallback: personIcon
                    }
                    Component {
                        id: personIcon
                        Item {
                            objectName: "commentAvatarIcon"
                            LvIcon { anchors.centerIn: parent; glyph: 0xEC52; size: 18; color: Theme.avatarIcon }
                        }
                    }
                }
                // Next to the avatar: the start side (anchors and alignment follow the mirroring).
                Column {
                    id: author
                    Layout.fillWidth: true
                    Text {
                        width: author.width
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        text: card.value.authorName
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamilyBold
                        font.bold: true
                        font.pixelSize: 13
                        color: Theme.text
                    }
                    Row {
                        anchors.left: author.left
                        spacing: 8
                        Text {
                            text: card.value.createdJalali
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: 11
                            color: Theme.textMuted
                        }
                        Rectangle {
                            objectName: "pendingBadge"
                            visible: card.value.isPending
                            width: pendingText.implicitWidth + 12
                            height: 18
                            radius: 6
                            color: Theme.star
                            Text {
                                id: pendingText
                                anchors.centerIn: parent
                                text: "در انتظار تأیید"
                                font.family: Theme.fontFamily
                                font.pixelSize: 10
                                color: Theme.markInk
                            }
                        }
                    }
                }
                Row {
                    visible: card.value.hasRating
                    // "8/10" reads left to right.
                    LayoutMirroring.enabled: false
                    Text {
                        objectName: "commentScore"
                        text: card.value.rating
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamilyBold
                        font.bold: true
                        font.pixelSize: 14
                        color: card.value.rating >= 7 ? Theme.scoreHigh
                               : card.value.rating >= 4 ? Theme.star : Theme.error
                    }
                    Text {
                        text: "/10"
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        color: Theme.textMuted
                    }
                }
                CardButton {
                    objectName: "editComment"
                    visible: card.value.isMine
                    glyph: 0xED57
                    tip: "ویرایش"
                    onClicked: card.commentsTab.handleEdit(card.value)
                }
                CardButton {
                    objectName: "deleteComment"
                    visible: card.value.isMine
                    glyph: 0xEC44
                    tint: Theme.error
                    tip: "حذف"
                    onClicked: card.commentsTab.provider.requestDelete(card.commentsTab, card.value.id)
                }
            }
            FocusableControl {
                objectName: "spoilerMask"
                visible: card.value.isSpoiler && !card.revealed
                Layout.fillWidth: true
                implicitHeight: 44
                focusRadius: 8
                Accessible.name: "نمایش"
                // The mask hides: the focus goes on to the actions under the text.
                onClicked: {
                    card.revealed = true
                    card.firstAction().forceActiveFocus(Qt.TabFocusReason)
                }
                Rectangle { anchors.fill: parent; radius: 8; color: Theme.errorWash }
                Row {
                    anchors.centerIn: parent
                    spacing: 8
                    LvIcon { glyph: 0xED5B; size: 16; color: Theme.error }
                    Text {
                        text: "این دیدگاه حاوی اسپویل داستان است (برای مشاهده کلیک کنید)"
                        font.family: Theme.fontFamily
                        font.pixelSize: 12
                        color: Theme.error
                    }
                }
            }
            Text {
                objectName: "commentText"
                visible: !card.value.isSpoiler || card.revealed
                Layout.fillWidth: true
                text: card.value.content
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                lineHeight: 1.6
                font.family: Theme.fontFamily
                font.pixelSize: 13
                color: Theme.textSubtle
            }
            // At the end side (the layout mirrors Qt.AlignRight).
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 16
                VoteButton {
                    id: replyButton
                    objectName: "replyComment"
                    visible: !card.isReply
                    glyph: 0xED47
                    label: "پاسخ"
                    onClicked: card.commentsTab.handleReply(card.value)
                }
                VoteButton {
                    id: likeButton
                    objectName: "likeComment"
                    glyph: 0xED58
                    activeGlyph: 0xED5C
                    label: String(card.value.likes)
                    active: card.value.myVote === "like"
                    activeColor: Theme.primary
                    onClicked: card.commentsTab.provider.requestVote(card.commentsTab, card.value.id, "like")
                }
                VoteButton {
                    objectName: "dislikeComment"
                    glyph: 0xED59
                    activeGlyph: 0xED5D
                    label: String(card.value.dislikes)
                    active: card.value.myVote === "dislike"
                    activeColor: Theme.error
                    onClicked: card.commentsTab.provider.requestVote(card.commentsTab, card.value.id, "dislike")
                }
            }
        }
    }
    Item {
        visible: card.replyModel !== null && card.replyModel.count > 0
        width: card.width
        height: visible ? replyColumn.implicitHeight : 0
        // Along the start side (the layout mirrors it to the right).
        Rectangle {
            anchors.left: parent.left
            width: 2
            height: parent.height
            color: Theme.replyLine
        }
        Column {
            id: replyColumn
            anchors.left: parent.left
            anchors.leftMargin: 24
            width: parent.width - 24
            spacing: 8
            Repeater {
                model: card.replyModel
                delegate: Loader {
                    id: replyLoader
                    required property var comment
                    required property var replies
                    width: replyColumn.width
                    // A reply card holds its own replies the same way; a
                    // changed reply changes the card in place.
                    Component.onCompleted: setSource(Qt.resolvedUrl("CommentCardDesktop.qml"),
                                                     { commentsTab: card.commentsTab, replyModel: replies, isReply: true,
                                                       width: replyColumn.width })
                    onLoaded: item.value = Qt.binding(function() { return replyLoader.comment })
                }
            }
        }
    }

    component CardButton: FocusableControl {
        id: cardButton
        property int glyph: 0
        property color tint: Theme.textSubtle
        property string tip: ""
        width: 30; height: 30; focusRadius: 8
        Accessible.name: tip
        ToolTip.visible: hovered && tip !== ""
        ToolTip.text: tip
        LvIcon { anchors.centerIn: parent; glyph: cardButton.glyph; size: 18; color: cardButton.tint }
    }
    
    component VoteButton: FocusableControl {
        id: voteButton
        property int glyph: 0
        // Drawn while active, so that the state shows by shape as well as by colour.
        property int activeGlyph: glyph
        property string label: ""
        property bool active: false
        property color activeColor: Theme.primary
        implicitWidth: voteRow.implicitWidth + 8
        implicitHeight: 26
        focusRadius: 6
        Accessible.name: label
        Row {
            id: voteRow
            anchors.centerIn: parent
            spacing: 4
            LvIcon {
                objectName: "voteIcon"
                glyph: voteButton.active ? voteButton.activeGlyph : voteButton.glyph
                size: 16
                color: voteButton.active ? voteButton.activeColor : Theme.textMuted
            }
            Text {
                text: voteButton.label
                textFormat: Text.PlainText
                font.family: Theme.fontFamily
                font.pixelSize: 12
                color: voteButton.active ? voteButton.activeColor : Theme.textMuted
            }
        }
    }
}
