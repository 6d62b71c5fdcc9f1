import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// Profile tab 2 and the subscription page: the plans on sale, a coupon for the
// chosen one, what is to pay, and the pay button that starts the payment in
// the browser.
Item {
    id: screen
    objectName: "subscriptionScreen"

    readonly property SubscriptionProvider state: provider
    // The first plan, once its card is made; the coupon field without plans.
    // The model's count: the list's own follows new rows only when it lays
    // them out, and until then the list is named, which holds the focus
    // until its first card comes; the coupon field is no stand-in.
    readonly property Item initialFocus: plansList.currentItem ? plansList.currentItem
                                       : provider.plans.count === 0 ? couponField.input : plansList

    SubscriptionProvider {
        id: provider
        onChanged: Qt.callLater(screen.passHeldFocus)
        onWaitingDialogRequested: waitingDialog.createObject(screen, { returnFocus: screen.Window.activeFocusItem }).open()
    }

    Component {
        id: waitingDialog
        PaymentWaitingDialog {
            // The control the user paid from has the focus back when the dialog goes.
            property Item returnFocus
            onClosed: {
                if (returnFocus && returnFocus.visible && returnFocus.enabled)
                    returnFocus.forceActiveFocus()
                destroy()
            }
        }
    }


    // The content comes after the tab took the focus: the focus, still on the
    // tab around this screen, moves to the first control once it shows.
    function passHeldFocus() {
        const held = screen.Window.activeFocusItem
        if (!held || !screen.initialFocus || !screen.initialFocus.visible)
            return
        for (let up = screen.parent; up; up = up.parent)
            if (up === held) {
                FocusNavigator.focusFirstIn(screen.initialFocus)
                return
            }
    }

    // The applied coupon's box and the coupon entry take each other's place:
    // the focus moves to the one that shows, never staying on a hidden control.
    function passFocusFrom(hidden, shown) {
        for (let up = screen.Window.activeFocusItem; up; up = up.parent)
            if (up === hidden) {
                FocusNavigator.focusFirstIn(shown)
                return
            }
    }

    function applyCoupon() {
        provider.applyCouponFromView(couponField.text)
    }

    BusyIndicator {
        objectName: "subscriptionSpinner"
        anchors.centerIn: parent
        visible: !provider.hasPlansPage && provider.errorText === ""
        running: visible
        Material.accent: Theme.primary
    }

    CustomErrorWidget {
        objectName: "subscriptionError"
        anchors.fill: parent
        visible: !provider.hasPlansPage && provider.errorText !== ""
        error: provider.errorText
        onRetry: provider.reload()
    }

    Label {
        objectName: "purchaseDisabled"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        visible: provider.hasPlansPage && !provider.purchaseEnabled
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: provider.disabledMessage
        textFormat: Text.PlainText
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontBodyLarge
        color: Theme.textDimmed
    }

    CinematicGlassBox {
        anchors.fill: parent
        anchors.margins: 16
        visible: provider.hasPlansPage && provider.purchaseEnabled
        radius: 20
        padding: 20

        ColumnLayout {
            width: parent ? parent.width : 0
            height: parent ? parent.height : 0
            spacing: 14

            RowLayout {
                objectName: "announcement"
                Layout.fillWidth: true
                visible: provider.announcement !== ""
                spacing: 10
                LvIcon { glyph: 0xF8A8; size: 20; color: Theme.info }
                Label {
                    Layout.fillWidth: true
                    text: provider.announcement
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.info
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                LvIcon { glyph: 0xE9F3; size: 30; color: Theme.subscriptionGold }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    Label {
                        text: "ارتقا به حساب ویژه"
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: Theme.fontTitle
                        color: Theme.text
                    }
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        text: "با خرید اشتراک به تمامی امکانات پلتفرم بدون محدودیت دسترسی داشته باشید."
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.fontCaption + 1
                        color: Theme.textDimmed
                    }
                }
                Rectangle {
                    objectName: "activeBadge"
                    visible: provider.subscriptionActive
                    implicitWidth: badge.implicitWidth + 24
                    implicitHeight: badge.implicitHeight + 12
                    radius: height / 2
                    color: Theme.subscriptionGradientEnd
                    border.color: Theme.subscriptionGold
                    Label {
                        id: badge
                        anchors.centerIn: parent
                        text: "اشتراک فعال: " + provider.remainingDays + " روز باقیمانده"
                        textFormat: Text.PlainText
                        font.family: Theme.fontFamilyBold
                        font.pixelSize: Theme.fontCaption + 1
                        color: Theme.subscriptionGold
                    }
                }
            }

            Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                ListView {
                    id: plansList
                    objectName: "plansList"
                    Layout.fillHeight: true
                    Layout.preferredWidth: 3
                    Layout.fillWidth: true
                    clip: true
                    spacing: 18
                    topMargin: 14
                    bottomMargin: 8
                    leftMargin: 4
                    rightMargin: 4
                    boundsBehavior: Flickable.StopAtBounds
                    DesktopScrollBehavior.enabled: true
                    keyNavigationEnabled: false
                    model: provider.plans
                    currentIndex: 0
                    onCurrentItemChanged: Qt.callLater(screen.passHeldFocus)
                    delegate: SubscriptionPlanCard {
                        width: ListView.view.width - 8
                        objectName: "planCard" + index
                        selected: planId === provider.selectedPlanId
                        onClicked: provider.select(planId)
                    }
                }

                Rectangle { Layout.fillHeight: true; Layout.leftMargin: 16; Layout.rightMargin: 16; width: 1; color: Theme.divider }

                Flickable {
                    id: column
                    Layout.fillHeight: true
                    Layout.preferredWidth: 2
                    Layout.fillWidth: true
                    clip: true
                    contentHeight: purchase.implicitHeight
                    boundsBehavior: Flickable.StopAtBounds
                    DesktopScrollBehavior.enabled: true

                    ColumnLayout {
                        id: purchase
                        width: column.width
                        spacing: 12

                        Label {
                            text: "کد تخفیف"
                            font.family: Theme.fontFamilyBold
                            font.pixelSize: Theme.fontBodyLarge
                            color: Theme.text
                        }

                        RowLayout {
                            id: couponEntry
                            Layout.fillWidth: true
                            visible: !provider.hasQuote
                            spacing: 8
                            onVisibleChanged: if (!visible) Qt.callLater(screen.passFocusFrom, couponEntry, couponApplied)
                            ProfileField {
                                id: couponField
                                objectName: "couponField"
                                Layout.fillWidth: true
                                glyph: 0xF8C0
                                placeholder: "کد تخفیف دارید؟"
                                onSubmitted: screen.applyCoupon()
                            }
                            ProfileButton {
                                objectName: "applyCouponButton"
                                Layout.alignment: Qt.AlignBottom
                                implicitWidth: 96
                                text: "اعمال"
                                busy: provider.couponChecking
                                enabled: !provider.couponChecking && provider.hasSelection
                                onClicked: screen.applyCoupon()
                            }
                        }

                        Rectangle {
                            id: couponApplied
                            objectName: "couponApplied"
                            Layout.fillWidth: true
                            visible: provider.hasQuote
                            onVisibleChanged: if (!visible) Qt.callLater(screen.passFocusFrom, couponApplied, couponEntry)
                            implicitHeight: appliedRow.implicitHeight + 20
                            radius: Theme.radiusMedium
                            color: Theme.successWash
                            border.color: Theme.success
                            RowLayout {
                                id: appliedRow
                                anchors.fill: parent
                                anchors.margins: 10
                                spacing: 8
                                LvIcon { glyph: 0xEC32; size: 20; color: Theme.success }
                                Label {
                                    objectName: "couponAppliedText"
                                    Layout.fillWidth: true
                                    wrapMode: Text.Wrap
                                    text: "کد تخفیف " + provider.quoteCode + " اعمال شد (" + LvFormat.formatToman(provider.quoteDiscount) + " تومان تخفیف)."
                                    textFormat: Text.PlainText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontBody
                                    color: Theme.success
                                }
                                AccountIconButton {
                                    objectName: "removeCouponButton"
                                    glyph: 0xE9A2
                                    color: Theme.success
                                    onClicked: provider.removeCoupon()
                                }
                            }
                        }

                        Rectangle {
                            Layout.fillWidth: true
                            Layout.topMargin: 6
                            implicitHeight: summary.implicitHeight + 32
                            radius: Theme.radiusLarge
                            color: Theme.summaryBox
                            border.color: Theme.divider

                            ColumnLayout {
                                id: summary
                                anchors.fill: parent
                                anchors.margins: 16
                                spacing: 10
                                RowLayout {
                                    Layout.fillWidth: true
                                    Label {
                                        Layout.fillWidth: true
                                        text: "مبلغ قابل پرداخت"
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontBody
                                        color: Theme.textDimmed
                                    }
                                    Label {
                                        objectName: "payableAmount"
                                        text: LvFormat.formatToman(provider.payable) + " تومان"
                                        textFormat: Text.PlainText
                                        font.family: Theme.fontFamilyBold
                                        font.pixelSize: Theme.fontTitle
                                        color: Theme.text
                                    }
                                }
                                RowLayout {
                                    Layout.fillWidth: true
                                    visible: provider.saving > 0
                                    Label {
                                        Layout.fillWidth: true
                                        text: "سود شما از این خرید"
                                        font.family: Theme.fontFamily
                                        font.pixelSize: Theme.fontBody
                                        color: Theme.success
                                    }
                                    Label {
                                        objectName: "savingAmount"
                                        text: LvFormat.formatToman(provider.saving) + " تومان"
                                        textFormat: Text.PlainText
                                        font.family: Theme.fontFamilyBold
                                        font.pixelSize: Theme.fontBody
                                        color: Theme.success
                                    }
                                }
                                ProfileButton {
                                    objectName: "payButton"
                                    Layout.fillWidth: true
                                    text: "تایید و پرداخت"
                                    busy: PaymentController.isStarting
                                    // Held, not disabled, while starting: the focus stays here
                                    // under the waiting dialog and is back here when it closes.
                                    held: PaymentController.isStarting
                                    enabled: provider.hasSelection && provider.paymentAvailable
                                    onClicked: if (!held) provider.checkout()
                                }
                                Label {
                                    objectName: "paymentUnavailable"
                                    Layout.fillWidth: true
                                    visible: !provider.paymentAvailable
                                    wrapMode: Text.Wrap
                                    text: "پرداخت در حال حاضر در دسترس نیست؛ کمی بعد دوباره تلاش کنید."
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontCaption + 1
                                    color: Theme.warning
                                }
                                Label {
                                    objectName: "renewalNote"
                                    Layout.fillWidth: true
                                    visible: provider.subscriptionActive && provider.hasSelection
                                    wrapMode: Text.Wrap
                                    text: "با خرید این پلن، " + provider.selectedDurationDays + " روز به اعتبار اشتراک فعلی شما افزوده می‌شود."
                                    textFormat: Text.PlainText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontCaption + 1
                                    color: Theme.info
                                }
                            }
                        }

                        Label {
                            Layout.fillWidth: true
                            visible: provider.footerText !== ""
                            wrapMode: Text.Wrap
                            text: provider.footerText
                            textFormat: Text.PlainText
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.fontCaption
                            color: Theme.textFaint
                        }

                        ProfileButton {
                            objectName: "termsButton"
                            visible: provider.termsUrl !== ""
                            textOnly: true
                            glyph: 0xF8C1
                            text: "قوانین و شرایط خرید"
                            onClicked: provider.openTerms()
                        }
                    }
                }
            }
        }
    }
}
