/*
 * Links finished purchases to the rest of the shell. Each final result goes out as a PurchaseView
 * through showResult, and a completed one also reloads the profile; dialogClosed() later leaves
 * the subscription page for completed purchases alone. The clipboard helper beside it is
 * independent of this flow.
 */
#include "features/profile/payment_results.h"

#include "features/profile/payment_controller.h"
#include "features/profile/profile_provider.h"
#include "features/shell/shell_provider.h"
#include "support/fire_and_forget.h"
#include "utils/toast_utils.h"

#include <QClipboard>
#include <QGuiApplication>

namespace lv {

PaymentResultRelay::PaymentResultRelay(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<lv::PurchaseView>();
    connect(&PaymentController::instance(), &PaymentController::results, this, [this](const Purchase &purchase) {
        // The subscription shown in the account area becomes current.
        if (purchase.status == PurchaseStatus::completed)
            fireAndForget(ProfileProvider::instance().fetchFullProfile(), QStringLiteral("profile after a purchase"));
        // The profile reload is not waited for, so the result shows at once, even if the reload is
        // slow.
        Q_EMIT showResult(PurchaseView(purchase));
    });
}

void PaymentResultRelay::dialogClosed(const PurchaseView &purchase)
{
    if (purchase.completed())
        ShellProvider::instance().leaveSubscription();
}

void AccountClipboard::copy(const QString &text, const QString &toast)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
    ToastUtils::instance().showSuccess(toast);
}

} // namespace lv
