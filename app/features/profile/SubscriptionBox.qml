import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// The dashboard's subscription state: gold while active, with the remaining
// share and a renewal button when it is nearly over; otherwise an invitation.
CinematicGlassBox {
    id: box
    objectName: "subscriptionBox"
    property ProfileDashboardState dashboard
    readonly property bool active: dashboard && dashboard.subscriptionActive
    // Unread (or a failed read) is neither active nor inactive.
    readonly property bool known: dashboard && dashboard.subscriptionKnown
    readonly property bool nearlyOver: dashboard && dashboard.nearlyOver
    readonly property color accent: nearlyOver ? Theme.error : Theme.subscriptionGold

    radius: Theme.radiusCard
    padding: 20
    // The gold look of an active subscription: the panel's own fill, so that
    // neither blur nor the low-performance mode hides it.
    gradient: active ? goldFill : null
    borderColor: active ? Theme.subscriptionGlow : Theme.divider
    borderWidth: active ? 3 : 1
    readonly property Gradient goldFill: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Theme.subscriptionGradientStart }
        GradientStop { position: 1; color: Theme.subscriptionGradientEnd }
    }

    Rectangle {
        // The gold edge over the glow.
        parent: box
        anchors.fill: parent
        radius: box.radius
        visible: box.active
        color: "transparent"
        border.color: Theme.subscriptionGold
        border.width: 1
    }

    ColumnLayout {
        width: box.width - 40
        spacing: 12

        RowLayout {
            spacing: 8
            LvIcon { glyph: 0xE9F3; size: 22; color: box.active ? Theme.subscriptionGold : Theme.textDimmed }
            Label {
                text: "وضعیت اشتراک"
                font.family: Theme.fontFamilyBold
                font.pixelSize: Theme.fontBodyLarge
                color: Theme.text
            }
        }

        Label {
            objectName: "noSubscription"
            Layout.fillWidth: true
            visible: box.known && !box.active
            text: "شما در حال حاضر اشتراک فعالی ندارید."
            wrapMode: Text.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.fontBody
            color: Theme.textDimmed
        }
        ProfileButton {
            objectName: "buySubscription"
            Layout.fillWidth: true
            visible: box.known && !box.active
            text: "تهیه اشتراک ویژه"
            onClicked: box.dashboard.openSubscriptionTab()
        }

        RowLayout {
            Layout.fillWidth: true
            visible: !!box.dashboard && box.dashboard.subscriptionError !== ""
            spacing: 10
            Label {
                objectName: "subscriptionError"
                Layout.fillWidth: true
                text: box.dashboard ? LvFormat.errorMessage(box.dashboard.subscriptionError) : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.textDimmed
            }
            ProfileButton {
                objectName: "subscriptionRetry"
                textOnly: true
                text: "تلاش دوباره"
                onClicked: box.dashboard.retry()
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            visible: box.active
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Label {
                    objectName: "planName"
                    // As wide as the name, at most the row: a long one ends in an ellipsis.
                    Layout.fillWidth: true
                    Layout.maximumWidth: implicitWidth
                    text: box.dashboard ? box.dashboard.planName : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.family: Theme.fontFamilyBold
                    font.pixelSize: Theme.fontTitle
                    color: Theme.subscriptionGold
                }
                Rectangle {
                    implicitWidth: activeLabel.implicitWidth + 14
                    implicitHeight: 22
                    radius: 11
                    color: Theme.subscriptionGold
                    Label {
                        id: activeLabel
                        anchors.centerIn: parent
                        text: "فعال"
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: Theme.fontCaption
                        color: Theme.primaryForeground
                    }
                }
            }
            Label {
                objectName: "expiresLine"
                Layout.fillWidth: true
                text: "انقضا: " + (box.dashboard ? box.dashboard.expiresAt : "")
                textFormat: Text.PlainText
                elide: Text.ElideRight
                maximumLineCount: 1
                font.family: Theme.fontFamily
                font.pixelSize: Theme.fontBody
                color: Theme.textDimmed
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    objectName: "remainingLabel"
                    text: box.nearlyOver ? "رو به اتمام" : "حجم باقیمانده"
                    textFormat: Text.PlainText
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontCaption + 1
                    color: box.nearlyOver ? Theme.error : Theme.textDimmed
                }
                Item { Layout.fillWidth: true }
                Label {
                    objectName: "percentText"
                    text: (box.dashboard ? box.dashboard.percentRemaining : 0) + "%"
                    textFormat: Text.PlainText
                    font.family: "Courier"
                    font.pixelSize: Theme.fontBody
                    color: box.accent
                }
            }
            Rectangle {
                Layout.fillWidth: true
                height: 8
                radius: 4
                color: Theme.subscriptionTrack
                Rectangle {
                    objectName: "percentBar"
                    height: parent.height
                    radius: 4
                    width: parent.width * Math.max(0, Math.min(100, box.dashboard ? box.dashboard.percentRemaining : 0)) / 100
                    color: box.accent
                }
            }
            ProfileButton {
                objectName: "renewSubscription"
                Layout.fillWidth: true
                visible: box.nearlyOver
                fill: Theme.error
                text: "تمدید زودهنگام اشتراک"
                onClicked: box.dashboard.openSubscriptionTab()
            }
        }
    }
}
