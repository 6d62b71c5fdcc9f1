import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Lumivor
import Lumivor.Account

// Profile tab 0: the announcement, the subscription box, the recent purchases
// and the identity form. It loads each time the tab comes into view; a load
// replaces unsaved edits with the service's values.
Item {
    id: screen
    objectName: "profileDashboardScreen"

    readonly property Item initialFocus: dashboardLogic.loadError !== "" ? loadError : displayName.input
    property string gender: "male"

    ProfileDashboardState {
        id: dashboardLogic
        // The chosen tab, also while a pushed page covers it: closing that
        // page reloads nothing, so unsaved edits stay.
        shown: ShellProvider.sidebarMode === Shell.Profile && ShellProvider.currentTabIndex === 0
        onFormFilled: {
            displayName.text = dashboardLogic.savedDisplayName
            username.text = dashboardLogic.savedUsername
            email.text = dashboardLogic.savedEmail
            phone.text = dashboardLogic.savedPhone
            screen.gender = dashboardLogic.savedGender
        }
    }
    readonly property ProfileDashboardState dashboardState: dashboardLogic

    // The error view and the form take each other's place: the focus on the
    // one that hid goes to the one that shows. Only then: a control hidden
    // within the form (a verify button) hands the focus on itself.
    Connections {
        target: dashboardLogic
        function onChanged() { Qt.callLater(screen.keepFocus) }
    }
    function keepFocus() {
        const held = screen.Window.activeFocusItem
        if (!screen.visible || !held)
            return
        for (let up = held; up && up !== screen; up = up.parent) {
            if ((up === loadError || up === form) && !up.visible) {
                FocusNavigator.focusFirstIn(screen.initialFocus)
                return
            }
        }
    }

    function save() {
        dashboardLogic.save(displayName.text, username.text, screen.gender, email.text, phone.text)
    }

    VerificationModal {
        id: verification
        // The closing gives the focus back to the button that opened the
        // dialog, or, when the dialog lost it before closing, to nothing: then
        // to the contact's badge. Verifying hid the button: the badge passes
        // the focus to its field, wherever the closing left it meanwhile (the
        // navigator may have moved it off the hidden button already).
        onClosed: Qt.callLater(function() {
            const badge = verification.modalType === ModalType.VerifyPhone ? phoneBadge
                        : verification.modalType === ModalType.VerifyEmail ? emailBadge : null
            const held = screen.Window.activeFocusItem
            if (screen.visible && badge && (badge.verified || !held || held === screen.Window.contentItem))
                badge.takeFocus()
        })
    }

    BusyIndicator {
        objectName: "dashboardSpinner"
        anchors.centerIn: parent
        visible: dashboardLogic.loadingOnly
        running: visible
    }

    // The first load failed: no form, no subscription state to guess.
    CustomErrorWidget {
        id: loadError
        objectName: "dashboardError"
        anchors.fill: parent
        visible: dashboardLogic.loadError !== ""
        error: dashboardLogic.loadError
        onRetry: dashboardLogic.retry()
    }

    ColumnLayout {
        id: form
        anchors.fill: parent
        anchors.margins: 16
        spacing: 16
        visible: dashboardLogic.loadError === ""
        // Hidden, not removed, while the first load runs: the form keeps the focus.
        opacity: dashboardLogic.loadingOnly ? 0 : 1

        Rectangle {
            objectName: "announcementBar"
            Layout.fillWidth: true
            visible: dashboardLogic.announcement !== ""
            implicitHeight: announcementRow.implicitHeight + 24
            radius: Theme.radiusMedium
            color: Theme.infoWash
            RowLayout {
                id: announcementRow
                anchors.fill: parent
                anchors.margins: 12
                spacing: 10
                LvIcon { glyph: 0xF8A8; size: 20; color: Theme.info }
                Label {
                    Layout.fillWidth: true
                    text: dashboardLogic.announcement
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.fontBody
                    color: Theme.info
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 16

            // Subscription and recent purchases: two parts of the width.
            Flickable {
                Layout.fillHeight: true
                Layout.preferredWidth: 2
                Layout.fillWidth: true
                contentHeight: leftColumn.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                ColumnLayout {
                    id: leftColumn
                    width: parent.width
                    spacing: 16
                    SubscriptionBox {
                        Layout.fillWidth: true
                        dashboard: dashboardLogic
                    }
                    RecentPurchasesBox {
                        Layout.fillWidth: true
                        model: dashboardLogic.recentPurchases
                    }
                }
            }

            // The identity panel: three parts of the width.
            Flickable {
                id: identityFlick
                Layout.fillHeight: true
                Layout.preferredWidth: 3
                Layout.fillWidth: true
                contentHeight: identity.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                CinematicGlassBox {
                    id: identity
                    objectName: "identityPanel"
                    width: parent.width
                    radius: Theme.radiusCard
                    padding: 20

                    ColumnLayout {
                        width: identity.width - 40
                        spacing: 16

                        Rectangle {
                            objectName: "verifyWarning"
                            Layout.fillWidth: true
                            visible: dashboardLogic.showVerifyWarning
                            implicitHeight: warningText.implicitHeight + 24
                            radius: Theme.radiusMedium
                            color: Theme.warningWash
                            border.color: Theme.warning
                            RowLayout {
                                anchors.fill: parent
                                anchors.margins: 12
                                spacing: 10
                                LvIcon { glyph: 0xEC7E; size: 20; color: Theme.warning }
                                Label {
                                    id: warningText
                                    Layout.fillWidth: true
                                    text: "حساب شما به طور کامل تایید نشده است. لطفاً برای امنیت بیشتر، شماره موبایل و آدرس ایمیل خود را تایید کنید."
                                    wrapMode: Text.Wrap
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontCaption + 1
                                    color: Theme.warning
                                }
                            }
                        }

                        RowLayout {
                            spacing: 16
                            // A circle of the picture (the image view rounds it in
                            // one pass), or the user icon without one.
                            Item {
                                width: 80
                                height: 80
                                Rectangle {
                                    anchors.fill: parent
                                    radius: 40
                                    visible: avatar.status !== Image.Ready
                                    color: Theme.primaryWash
                                }
                                LvImage {
                                    id: avatar
                                    objectName: "avatar"
                                    anchors.fill: parent
                                    radius: 40
                                    visible: dashboardLogic.avatarUrl !== ""
                                    source: dashboardLogic.avatarUrl
                                    placeholder: null
                                    fallback: null
                                }
                                LvIcon {
                                    anchors.centerIn: parent
                                    // Also without an address: an empty one fails at once.
                                    visible: avatar.failed
                                    glyph: 0xEC52
                                    size: 36
                                    color: Theme.primary
                                }
                            }
                            ColumnLayout {
                                id: names
                                // Beside the avatar (its 80 and the 16 between), within the
                                // panel's padding: a long name ends in an ellipsis.
                                readonly property real room: identity.width - 40 - 80 - 16
                                spacing: 4
                                Label {
                                    objectName: "shownName"
                                    Layout.maximumWidth: names.room
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    text: dashboardLogic.shownName
                                    textFormat: Text.PlainText
                                    font.family: Theme.fontFamilyBold
                                    font.pixelSize: Theme.fontHeadline
                                    color: Theme.text
                                }
                                Label {
                                    objectName: "usernameLine"
                                    Layout.maximumWidth: names.room
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                    text: dashboardLogic.usernameLine
                                    textFormat: Text.PlainText
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontBody
                                    color: Theme.textDimmed
                                }
                            }
                        }

                        Rectangle { Layout.fillWidth: true; height: 1; color: Theme.divider }

                        RowLayout {
                            spacing: 12
                            Label {
                                text: "جنسیت"
                                font.family: Theme.fontFamily
                                font.pixelSize: Theme.fontBody
                                color: Theme.textDimmed
                            }
                            Rectangle {
                                implicitWidth: genderRow.implicitWidth + 8
                                implicitHeight: 44
                                radius: Theme.radiusMedium
                                color: Theme.fieldFill
                                Row {
                                    id: genderRow
                                    anchors.centerIn: parent
                                    spacing: 4
                                    Repeater {
                                        model: [{ value: "male", label: "مرد" }, { value: "female", label: "زن" }]
                                        FocusableControl {
                                            id: option
                                            required property var modelData
                                            required property int index
                                            objectName: "gender_" + modelData.value
                                            width: 72
                                            height: 36
                                            focusRadius: Theme.radiusSmall
                                            Accessible.name: modelData.label
                                            onClicked: screen.gender = modelData.value
                                            Rectangle {
                                                anchors.fill: parent
                                                radius: Theme.radiusSmall
                                                color: screen.gender === option.modelData.value ? Theme.primary : "transparent"
                                            }
                                            Label {
                                                anchors.centerIn: parent
                                                text: option.modelData.label
                                                textFormat: Text.PlainText
                                                font.family: Theme.fontFamily
                                                font.pixelSize: Theme.fontBody
                                                color: Theme.text
                                            }
                                        }
                                    }
                                }
                            }
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            ProfileField {
                                id: displayName
                                objectName: "displayNameField"
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                label: "نام نمایشی"
                                glyph: 0xEC52
                                onSubmitted: screen.save()
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                spacing: 4
                                ProfileField {
                                    id: username
                                    objectName: "usernameField"
                                    Layout.fillWidth: true
                                    label: "نام کاربری"
                                    glyph: 0xEC52
                                    readOnly: !dashboardLogic.usernameEditable
                                    onSubmitted: screen.save()
                                }
                                Label {
                                    objectName: "usernameNote"
                                    Layout.fillWidth: true
                                    visible: dashboardLogic.usernameNote !== ""
                                    text: dashboardLogic.usernameNote
                                    textFormat: Text.PlainText
                                    wrapMode: Text.Wrap
                                    font.family: Theme.fontFamily
                                    font.pixelSize: Theme.fontCaption
                                    color: Theme.warning
                                }
                            }
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            ProfileField {
                                id: phone
                                objectName: "phoneField"
                                Layout.fillWidth: true
                                label: "شماره موبایل (فقط ایران)"
                                glyph: 0xEB24
                                readOnly: dashboardLogic.phoneVerified
                                onSubmitted: screen.save()
                                ContactBadge {
                                    id: phoneBadge
                                    objectName: "phoneVerify"
                                    verified: dashboardLogic.phoneVerified
                                    focusAfterVerified: phone.input
                                    onVerifyClicked: {
                                        if (dashboardLogic.mayVerify(ProfileDashboardState.Phone, phone.text))
                                            verification.openFor(ModalType.VerifyPhone)
                                    }
                                }
                            }
                            ProfileField {
                                id: email
                                objectName: "emailField"
                                Layout.fillWidth: true
                                label: "آدرس ایمیل"
                                glyph: 0xEC05
                                readOnly: dashboardLogic.emailVerified
                                onSubmitted: screen.save()
                                ContactBadge {
                                    id: emailBadge
                                    objectName: "emailVerify"
                                    verified: dashboardLogic.emailVerified
                                    focusAfterVerified: email.input
                                    onVerifyClicked: {
                                        if (dashboardLogic.mayVerify(ProfileDashboardState.Email, email.text))
                                            verification.openFor(ModalType.VerifyEmail)
                                    }
                                }
                            }
                        }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 12
                            ProfileButton {
                                objectName: "changePasswordButton"
                                textOnly: true
                                glyph: 0xEAE3
                                text: "تغییر رمز عبور"
                                onClicked: verification.openFor(ModalType.ChangePassword)
                            }
                            Item { Layout.fillWidth: true }
                            ProfileButton {
                                objectName: "saveButton"
                                text: "ذخیره تغییرات"
                                busy: dashboardLogic.saving
                                enabled: !dashboardLogic.saving
                                onClicked: screen.save()
                            }
                        }
                    }
                }
            }
        }
    }
}
