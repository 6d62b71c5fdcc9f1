/*
 * Approves another device's login by its code, in two steps. check() looks the code up, stores it
 * with the device's details and asks for the confirmation dialog; approve() then confirms the
 * stored code, letting the user end a session when the account is at its limit. m_busy guards the
 * lookup and m_dialogBusy the approval. Coroutines hold a QPointer and test it after each wait
 * before touching the state.
 */
#include "features/profile/easy_login_state.h"

#include "api/failure_text.h"
#include "features/auth/device_limit_dialog.h"
#include "features/profile/profile_provider.h"
#include "models/account_models.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"
#include "utils/toast_utils.h"

namespace lv {

namespace {

// The approval, asking for a session to end while the account is at its
// device limit. Nothing when the choice was cancelled or the screen went.
struct Approval
{
    std::optional<QString> message;
    QString error;
};

// Confirms in a loop: the first round sends no session to replace, and each device-limit answer
// opens the choice and repeats the call with the chosen id. The profile comes in as a reference of
// its own, so the call after a wait does not go through self.
QCoro::Task<Approval> approveWithChoice(QPointer<EasyLoginState> self, ProfileProvider &profile, QString code)
{
    std::optional<qint64> replace;
    for (;;) {
        const ApiResult<QString> result = co_await profile.confirmEasyLoginDevice(code, replace);
        if (const auto *success = result.success())
            co_return Approval{success->data, {}};
        const std::optional<SessionLimit> limit = SessionLimit::from(*result.failure());
        if (!limit)
            co_return Approval{std::nullopt, FailureText::of(*result.failure())};
        if (!self)
            co_return Approval{};
        replace = co_await pickSessionToReplace(*limit);
        // Message and error both empty tell approve() to end quietly, without a toast.
        if (!replace || !self)
            co_return Approval{};
    }
}

} // namespace

EasyLoginState::EasyLoginState(QObject *parent) : QObject(parent), m_profile(ProfileProvider::instance()) { }

void EasyLoginState::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    // The values differ here, so a tab that was shown is now being left, and just then is the
    // field emptied.
    const bool left = m_shown;
    m_shown = shown;
    Q_EMIT changed();
    if (left)
        Q_EMIT clearCode();
}

QString EasyLoginState::fieldText(const QString &edited)
{
    // Cut after upper-casing, since that can lengthen a text: "ß" becomes "SS".
    return edited.toUpper().left(6);
}

void EasyLoginState::check(const QString &typed)
{
    if (m_busy)
        return;
    const std::optional<QString> code = EasyLoginRequest::codeFrom(typed);
    if (!code) {
        ToastUtils::instance().showError(kInvalidCode);
        return;
    }
    m_busy = true;
    Q_EMIT changed();
    fireAndForget([](QPointer<EasyLoginState> self, QString code) -> QCoro::Task<> {
        const AccountAnswer<QVariantMap> device = co_await self->m_profile.getEasyLoginDeviceInfo(code);
        if (!self)
            co_return;
        self->m_busy = false;
        if (!device.isOk()) {
            Q_EMIT self->changed();
            ToastUtils::instance().showError(device.errorText());
            co_return;
        }
        const auto text = [&device](const char *key) {
            const QVariant v = device.value().value(QLatin1String(key));
            return v.isNull() ? QString() : v.toString();
        };
        // The details are in place before confirmRequested, so the dialog opens on this device and
        // not on the one before.
        self->m_code = code;
        self->m_deviceName = text("device_name");
        self->m_platform = text("platform");
        self->m_dialogBusy = false;
        Q_EMIT self->changed();
        Q_EMIT self->confirmRequested();
    }(guardThis(this), *code), QStringLiteral("easy-login lookup"));
}

void EasyLoginState::approve()
{
    // An empty m_code means no dialog is waiting: success and cancel both clear it.
    if (m_dialogBusy || m_code.isEmpty())
        return;
    m_dialogBusy = true;
    Q_EMIT changed();
    fireAndForget([](QPointer<EasyLoginState> self) -> QCoro::Task<> {
        const Approval approval = co_await approveWithChoice(self, self->m_profile, self->m_code);
        if (!self)
            co_return;
        if (approval.message) {
            self->m_dialogBusy = false;
            self->m_code.clear();
            Q_EMIT self->changed();
            Q_EMIT self->dialogClosed();
            ToastUtils::instance().showSuccess(*approval.message);
            Q_EMIT self->clearCode();
            co_return;
        }
        // After an error or a cancelled choice the code stays, so the dialog can approve again.
        self->m_dialogBusy = false;
        Q_EMIT self->changed();
        if (!approval.error.isEmpty())
            ToastUtils::instance().showError(approval.error);
    }(guardThis(this)), QStringLiteral("easy-login approval"));
}

void EasyLoginState::cancelDialog()
{
    // No cancelling while an approval is under way, as its answer still needs the code and the
    // dialog.
    if (m_dialogBusy)
        return;
    m_code.clear();
    Q_EMIT changed();
    Q_EMIT dialogClosed();
}

} // namespace lv
