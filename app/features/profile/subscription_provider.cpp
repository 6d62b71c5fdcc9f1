/*
 * Runs the subscription screen: loads plans and subscription, keeps one selected plan with an
 * optional coupon quote, and starts the payment. State changes are announced through the single
 * changed signal, on which QML reads the properties again. The network work sits in coroutines
 * that the view starts without waiting; after each wait they check that the provider still exists
 * before touching it. A quote belongs to the plan it was checked for, so choosing another plan
 * drops it.
 */
#include "features/profile/subscription_provider.h"

#include "api/failure_text.h"
#include "core/lv/lv.h"
#include "features/profile/payment_controller.h"
#include "features/profile/subscription_math.h"
#include "repositories/finance_repository.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"
#include "utils/external_url.h"
#include "utils/toast_utils.h"

#include <QTimer>

namespace lv {

QVariant SubscriptionPlansModel::data(const QModelIndex &index, int role) const
{
    const Plan *plan = itemAt(index);
    if (!plan)
        return {};
    const Plan &p = *plan;
    switch (role) {
    case PlanIdRole: return p.id;
    case TitleRole: return p.title;
    case DescriptionRole: return p.description.value_or(QString());
    case PriceTomanRole: return p.priceToman;
    case FinalTomanRole: return p.finalToman;
    case IsOnSaleRole: return p.isOnSale;
    case IsFeaturedRole: return p.isFeatured;
    case IconUrlRole: return p.iconUrl.value_or(QString());
    default: return {};
    }
}

QHash<int, QByteArray> SubscriptionPlansModel::roleNames() const
{
    return {{PlanIdRole, "planId"},           {TitleRole, "title"},       {DescriptionRole, "description"},
            {PriceTomanRole, "priceToman"},   {FinalTomanRole, "finalToman"}, {IsOnSaleRole, "isOnSale"},
            {IsFeaturedRole, "isFeatured"},   {IconUrlRole, "iconUrl"}};
}

SubscriptionProvider::SubscriptionProvider(QObject *parent) : PageScopedHolder(parent)
{
    connect(&PaymentEvents::instance(), &PaymentEvents::completed, this, &SubscriptionProvider::onCompletedPurchase);
    // Signal to signal: this path bypasses notify() and its disposed check, so disposed() has to
    // cut the connection itself.
    connect(&PaymentController::instance(), &PaymentController::changed, this, &SubscriptionProvider::changed);
}

SubscriptionProvider::~SubscriptionProvider()
{
    // Set for destruction without a prior disposed() call, so that a notify() during teardown
    // emits nothing.
    m_disposed = true;
}

void SubscriptionProvider::notify()
{
    if (!m_disposed)
        Q_EMIT changed();
}

void SubscriptionProvider::pageVisibilityChanged(bool visible)
{
    // Once per turn into view, after the view's build.
    if (visible)
        QTimer::singleShot(0, this, [this] {
            if (!m_disposed)
                reload();
        });
}

void SubscriptionProvider::disposed()
{
    // Answers under way change nothing and notify nobody.
    m_disposed = true;
    disconnect(&PaymentEvents::instance(), nullptr, this, nullptr);
    disconnect(&PaymentController::instance(), nullptr, this, nullptr);
}

void SubscriptionProvider::onCompletedPurchase()
{
    // A load under way may have asked before the purchase counted: ask again after it.
    if (m_loading)
        m_reloadAfterLoad = true;
    else
        reload();
}

QString SubscriptionProvider::disabledMessage() const
{
    // A page without a message, an empty message and no page at all lead to the same built-in
    // text.
    const QString message = m_page ? m_page->disabledMessage.value_or(QString()) : QString();
    return message.isEmpty() ? QStringLiteral("خرید اشتراک در حال حاضر غیرفعال است.") : message;
}

std::optional<Plan> SubscriptionProvider::selectedPlan() const
{
    // The selection is stored as an id and looked up on each call, so it follows the latest page.
    // select() takes an id unchecked; one that is not on the page gives no plan here, although
    // selectedPlanId still reports it.
    if (!m_page || !m_selectedId)
        return std::nullopt;
    for (const Plan &plan : m_page->items)
        if (plan.id == *m_selectedId)
            return plan;
    return std::nullopt;
}

qint64 SubscriptionProvider::selectedDurationDays() const
{
    const std::optional<Plan> plan = selectedPlan();
    return plan ? plan->durationDays : 0;
}

qint64 SubscriptionProvider::payable() const
{
    // With a plan priced 100 and sold at 90, payable is 90 and saving 10. A held quote with a
    // final amount of 70 makes them 70 and 30.
    return SubscriptionMath::payable(selectedPlan(), m_quote);
}

qint64 SubscriptionProvider::saving() const
{
    return SubscriptionMath::saving(selectedPlan(), m_quote);
}

QCoro::Task<> SubscriptionProvider::load()
{
    // One load at a time: a second call returns at once and is not queued. onCompletedPurchase()
    // uses m_reloadAfterLoad for that reason.
    if (m_loading)
        co_return;
    // Taken before the first wait, while the object surely exists.
    const auto self = guardThis(this);
    m_loading = true;
    m_error.reset();
    notify();
    std::shared_ptr<FinanceRepository> finance = Lv::read(financeRepositoryProvider);
    // Both questions go out together.
    QCoro::Task<ApiResult<PlansPage>> plansAsked = finance->plans();
    QCoro::Task<ApiResult<SubscriptionInfo>> subscriptionAsked = finance->subscription();
    // Both requests are already running, so waiting for them in turn takes about as long as the
    // slower one.
    const ApiResult<PlansPage> plans = co_await std::move(plansAsked);
    const ApiResult<SubscriptionInfo> subscription = co_await std::move(subscriptionAsked);
    // The guard comes first, because m_disposed may only be read while the object exists.
    if (!self || m_disposed)
        co_return;
    // If the plans fail, the earlier page, selection and quote stay and only the error text is
    // set.
    if (const auto *page = plans.success()) {
        m_page = page->data;
        // A choice that is still on offer survives the reload together with its quote.
        bool offered = false;
        for (const Plan &plan : m_page->items)
            offered = offered || (m_selectedId && plan.id == *m_selectedId);
        // Picks the first featured plan, otherwise the first plan: of 3, 5, 8 with 8 featured it
        // takes 8, with none featured 3. An empty list leaves nothing selected.
        if (!offered) {
            m_selectedId.reset();
            for (const Plan &plan : m_page->items)
                if (plan.isFeatured) {
                    m_selectedId = plan.id;
                    break;
                }
            if (!m_selectedId && !m_page->items.isEmpty())
                m_selectedId = m_page->items.first().id;
            // The quote was checked for a plan that is no longer selected.
            m_quote.reset();
        }
        updateRows(m_plansModel, m_page->items);
    } else {
        m_error = FailureText::of(*plans.failure());
    }
    // A failed subscription answer keeps the last known subscription and sets no error; m_error
    // speaks for the plans only.
    if (const auto *info = subscription.success())
        m_subscription = info->data;
    // Must be cleared before the reload below, or load() would return at its own guard.
    m_loading = false;
    notify();
    if (m_reloadAfterLoad) {
        // Cleared before reloading so the repeat happens once; several purchases during one load
        // share a single repeat.
        m_reloadAfterLoad = false;
        reload();
    }
}

void SubscriptionProvider::reload()
{
    fireAndForget(load(), QStringLiteral("subscription load"));
}

void SubscriptionProvider::select(qint64 planId)
{
    // An empty selection equals no id, so the first choice always goes through.
    if (m_selectedId == planId)
        return;
    m_selectedId = planId;
    m_quote.reset();
    notify();
}

void SubscriptionProvider::removeCoupon()
{
    m_quote.reset();
    notify();
}

QCoro::Task<std::optional<QString>> SubscriptionProvider::applyCoupon(QString code)
{
    const std::optional<Plan> plan = selectedPlan();
    const QString trimmed = code.trimmed();
    // Nothing is also returned when no check is made, so a caller cannot take it as proof of an
    // accepted coupon.
    if (!plan || trimmed.isEmpty() || m_couponChecking)
        co_return std::nullopt;
    const auto self = guardThis(this);
    // Set before the wait: it refuses a second check and lets the view show that one is running.
    m_couponChecking = true;
    notify();
    std::shared_ptr<FinanceRepository> finance = Lv::read(financeRepositoryProvider);
    const ApiResult<CouponQuote> result = co_await finance->validateCoupon(plan->id, trimmed);
    if (!self || m_disposed)
        co_return std::nullopt;
    m_couponChecking = false;
    std::optional<QString> answer;
    // If plan 4 was asked about and the user has since chosen 7, the quote is dropped and no error
    // is returned.
    if (const auto *quote = result.success()) {
        // An answer for a plan the user has left is dropped.
        if (m_selectedId == plan->id)
            m_quote = quote->data;
    } else {
        // A refusal leaves a quote that is already held untouched.
        answer = FailureText::of(*result.failure());
    }
    notify();
    co_return answer;
}

void SubscriptionProvider::applyCouponFromView(const QString &code)
{
    fireAndForget(applyFromView(code), QStringLiteral("coupon check"));
}

// The code is taken by value because a coroutine's reference parameter could dangle once the
// caller has returned.
QCoro::Task<> SubscriptionProvider::applyFromView(QString code)
{
    const auto self = guardThis(this);
    const std::optional<QString> error = co_await applyCoupon(code);
    if (!self)
        co_return;
    // No error does not prove a quote, as an answer for a plan left meanwhile is dropped silently;
    // the success toast therefore also needs a held quote.
    if (error)
        ToastUtils::instance().showError(*error);
    else if (m_quote)
        ToastUtils::instance().showSuccess(kCouponApplied);
}

void SubscriptionProvider::checkout()
{
    fireAndForget(checkoutTask(), QStringLiteral("checkout"));
}

QCoro::Task<> SubscriptionProvider::checkoutTask()
{
    // A copy, so a reload or a new choice during the payment start cannot change what is being
    // bought.
    const std::optional<Plan> plan = selectedPlan();
    if (!plan)
        co_return;
    const auto self = guardThis(this);
    PaymentController &payment = PaymentController::instance();
    // The code comes from the checked quote, not from the text field, so an unchecked coupon is
    // not sent.
    const std::optional<QString> coupon = m_quote ? std::optional<QString>(m_quote->code) : std::nullopt;
    const std::optional<QString> error = co_await payment.start(*plan, coupon);
    if (!self)
        co_return;
    // With no error, the dialog is requested only if a purchase is still pending once start() has
    // returned.
    if (error)
        ToastUtils::instance().showError(*error);
    else if (payment.hasPending())
        Q_EMIT waitingDialogRequested();
}

void SubscriptionProvider::openTerms() const
{
    ExternalUrl::open(termsUrl());
}

} // namespace lv
