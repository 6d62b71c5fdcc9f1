/*
 * Drives a dialog that confirms a phone number or email address with a one-time code, or changes a
 * password. primaryAction() picks the request from the modal type and m_codeSent, awaits the
 * profile provider, then shows a toast and either emits finished() or moves on to the code step. A
 * sent code starts the countdown, tick() runs it down, and resendAction() works once it has run
 * out. m_busy lets one request run at a time, and the single changed() signal refreshes the bound
 * QML properties.
 */
#include "features/profile/verification_modal_state.h"

#include "features/profile/profile_provider.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"
#include "utils/toast_utils.h"

namespace lv {

VerificationModalState::VerificationModalState(QObject *parent)
    : QObject(parent), m_profile(ProfileProvider::instance())
{
    // One tick a second makes m_countdown count seconds; the timer stays idle until
    // startCountdown().
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &VerificationModalState::tick);
}

VerificationModalState::~VerificationModalState() = default;

void VerificationModalState::setModalType(ModalType::Value type)
{
    if (type == m_type)
        return;
    m_type = type;
    Q_EMIT changed();
}

// Everything but VerifyEmail maps to "phone", ChangePassword included, whose branch in
// primaryAction() does not use the channel.
QString VerificationModalState::channelOf(ModalType::Value type)
{
    return type == ModalType::VerifyEmail ? QStringLiteral("email") : QStringLiteral("phone");
}

QString VerificationModalState::title() const
{
    // With no default label, a compiler that checks enum switches can point out a new value
    // without a title. A value outside the enum gets an empty string.
    switch (m_type) {
    case ModalType::VerifyPhone: return QStringLiteral("تایید شماره موبایل");
    case ModalType::VerifyEmail: return QStringLiteral("تایید آدرس ایمیل");
    case ModalType::ChangePassword: return QStringLiteral("تغییر رمز عبور");
    }
    return {};
}

int VerificationModalState::icon() const
{
    switch (m_type) {
    case ModalType::VerifyPhone: return 0xEB24;
    case ModalType::VerifyEmail: return 0xEC05;
    case ModalType::ChangePassword: return 0xEAE3;
    }
    return 0;
}

QString VerificationModalState::introText() const
{
    const QString word = m_type == ModalType::VerifyEmail ? QStringLiteral("ایمیل") : QStringLiteral("شماره موبایل");
    return QStringLiteral("برای تایید حساب، یک کد ۶ رقمی به ") + word + QStringLiteral(" شما ارسال خواهد شد.");
}

QString VerificationModalState::countdownText() const
{
    // The clamp keeps a minus sign out of the text. A count of 120 gives 02:00, 75 gives 01:15 and
    // 0 gives 00:00.
    const int s = qMax(0, m_countdown);
    return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QLatin1Char('0')).arg(s % 60, 2, 10, QLatin1Char('0'));
}

QString VerificationModalState::primaryLabel() const
{
    if (m_type == ModalType::ChangePassword)
        return QStringLiteral("ذخیره");
    return m_codeSent ? QStringLiteral("تایید کد") : QStringLiteral("ارسال کد");
}

void VerificationModalState::setTickIntervalMs(int ms)
{
    // QTimer restarts a running timer with the new interval. A tick still takes one off the count,
    // so a shorter interval makes the countdown run faster.
    m_timer.setInterval(ms);
    Q_EMIT changed();
}

void VerificationModalState::setBusy(bool busy)
{
    m_busy = busy;
    Q_EMIT changed();
}

void VerificationModalState::startCountdown()
{
    m_countdown = kCountdownSeconds;
    m_timer.start();
    Q_EMIT changed();
}

void VerificationModalState::tick()
{
    // The tick that takes the count from 1 to 0 still emits changed(); the timer stops on the tick
    // after it.
    if (!open() || m_countdown < 1) {
        m_timer.stop();
        return;
    }
    --m_countdown;
    Q_EMIT changed();
}

void VerificationModalState::dispose()
{
    // Nothing sets this flag back, so a disposed state cannot be opened again.
    m_disposed = true;
    m_timer.stop();
}

void VerificationModalState::primaryAction(const QString &code, const QString &currentPassword,
                                           const QString &newPassword)
{
    if (m_busy || !open())
        return;
    setBusy(true);
    // The lambda captures nothing: its closure is a temporary, gone before a suspended task
    // resumes, while parameters are copied into the coroutine's frame. The QPointer turns null if
    // the object is deleted during a request.
    fireAndForget([](QPointer<VerificationModalState> self, QString code, QString current,
                     QString next) -> QCoro::Task<> {
        ToastUtils &toast = ToastUtils::instance();
        const auto alive = [&self] { return self && self->open(); };
        // Read once before any await, so a later setModalType() cannot change which request this
        // run makes.
        const ModalType::Value type = self->m_type;
        const QString channel = channelOf(type);
        if (type == ModalType::ChangePassword) {
            if (current.isEmpty() || next.isEmpty()) {
                toast.showError(QStringLiteral("لطفاً فیلدها را پر کنید."));
            } else {
                const AccountAnswer<QString> answer = co_await self->m_profile.changePassword(current, next);
                if (alive()) {
                    if (answer.isOk()) {
                        toast.showSuccess(answer.value());
                        Q_EMIT self->finished();
                    } else {
                        toast.showError(answer.errorText());
                    }
                }
            }
        } else if (self->m_codeSent) {
            if (code.isEmpty()) {
                toast.showError(QStringLiteral("لطفاً کد تایید را وارد کنید."));
            } else {
                const AccountAnswer<QString> answer = co_await self->m_profile.confirmVerificationOtp(channel, code);
                if (alive()) {
                    if (answer.isOk()) {
                        toast.showSuccess(answer.value());
                        Q_EMIT self->finished();
                    } else {
                        toast.showError(answer.errorText());
                    }
                }
            }
        } else {
            const AccountAnswer<VerificationCodeAnswer> answer = co_await self->m_profile.requestVerificationOtp(channel);
            if (alive()) {
                if (!answer.isOk()) {
                    toast.showError(answer.errorText());
                } else if (answer.value().alreadyVerified) {
                    // No code was sent: there is nothing to ask for.
                    toast.showSuccess(answer.value().message);
                    Q_EMIT self->finished();
                } else {
                    toast.showSuccess(answer.value().message);
                    // Set before startCountdown(), whose changed() then publishes the code step
                    // and the fresh countdown together.
                    self->m_codeSent = true;
                    self->startCountdown();
                }
            }
        }
        // Checked anew, because a finished() handler may have disposed or deleted the state. The
        // empty-field errors also end here, which frees the button again.
        if (alive())
            self->setBusy(false);
    }(guardThis(this), code, currentPassword, newPassword), QStringLiteral("verification"));
}

void VerificationModalState::resendAction()
{
    // m_countdown starts at 120 in its declaration, so a resend is also refused before the first
    // code has been sent.
    if (m_busy || !open() || m_countdown >= 1)
        return;
    setBusy(true);
    fireAndForget([](QPointer<VerificationModalState> self) -> QCoro::Task<> {
        const AccountAnswer<VerificationCodeAnswer> answer =
            co_await self->m_profile.requestVerificationOtp(channelOf(self->m_type));
        if (!self || !self->open())
            co_return;
        if (answer.isOk()) {
            ToastUtils::instance().showSuccess(answer.value().message);
            self->startCountdown();
        } else {
            // A failed resend leaves the count below 1, so the user can try again at once.
            ToastUtils::instance().showError(answer.errorText());
        }
        self->setBusy(false);
    }(guardThis(this)), QStringLiteral("verification resend"));
}

} // namespace lv
