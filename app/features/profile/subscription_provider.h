#pragma once

#include "features/shell/shell_page_scope.h"
#include "models/finance_models.h"
#include "models/item_list_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>

#include <optional>

namespace lv {

// The plans of the subscription screen, in the service's order. A reload
// changes only the plans that differ, so the focused card and the scroll stay.
class SubscriptionPlansModel : public ItemListModel<Plan>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the subscription screen")

public:
    enum Role {
        PlanIdRole = Qt::UserRole + 1,
        TitleRole,
        DescriptionRole,
        PriceTomanRole,
        FinalTomanRole,
        IsOnSaleRole,
        IsFeaturedRole,
        IconUrlRole,
    };

    explicit SubscriptionPlansModel(QObject *parent = nullptr) : ItemListModel(parent) { }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
};

// The subscription screen's state, declared by its page and disposed with it:
// the plans and the user's subscription, the chosen plan, a coupon checked for
// it, and what is to pay. It loads each time its page comes into view (the
// account area's tab 2 or the subscription page) and again after every
// completed purchase.
class SubscriptionProvider : public PageScopedHolder
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(lv::SubscriptionPlansModel *plans READ plansModel CONSTANT)
    Q_PROPERTY(bool shown READ shown NOTIFY pageChanged)
    Q_PROPERTY(bool hasPlansPage READ hasPlansPage NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(bool purchaseEnabled READ purchaseEnabled NOTIFY changed)
    Q_PROPERTY(bool paymentAvailable READ paymentAvailable NOTIFY changed)
    Q_PROPERTY(QString disabledMessage READ disabledMessage NOTIFY changed)
    Q_PROPERTY(QString announcement READ announcement NOTIFY changed)
    Q_PROPERTY(QString termsUrl READ termsUrl NOTIFY changed)
    Q_PROPERTY(QString footerText READ footerText NOTIFY changed)
    Q_PROPERTY(bool hasSelection READ hasSelection NOTIFY changed)
    Q_PROPERTY(qint64 selectedPlanId READ selectedPlanIdOrZero NOTIFY changed)
    Q_PROPERTY(qint64 selectedDurationDays READ selectedDurationDays NOTIFY changed)
    Q_PROPERTY(bool hasQuote READ hasQuote NOTIFY changed)
    Q_PROPERTY(QString quoteCode READ quoteCode NOTIFY changed)
    Q_PROPERTY(qint64 quoteDiscount READ quoteDiscount NOTIFY changed)
    Q_PROPERTY(bool couponChecking READ couponChecking NOTIFY changed)
    Q_PROPERTY(qint64 payable READ payable NOTIFY changed)
    Q_PROPERTY(qint64 saving READ saving NOTIFY changed)
    Q_PROPERTY(bool subscriptionActive READ subscriptionActive NOTIFY changed)
    Q_PROPERTY(qint64 remainingDays READ remainingDays NOTIFY changed)

public:
    static inline const QString kCouponApplied = QStringLiteral("کد تخفیف اعمال شد.");

    explicit SubscriptionProvider(QObject *parent = nullptr);
    ~SubscriptionProvider() override;

    SubscriptionPlansModel *plansModel() { return &m_plansModel; }
    // Its page is the one in view.
    bool shown() const { return pageVisible(); }
    bool hasPlansPage() const { return m_page.has_value(); }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error.value_or(QString()); }
    bool purchaseEnabled() const { return !m_page || m_page->purchaseEnabled; }
    bool paymentAvailable() const { return m_page && m_page->paymentAvailable; }
    QString disabledMessage() const;
    QString announcement() const { return m_page ? m_page->announcement.value_or(QString()) : QString(); }
    QString termsUrl() const { return m_page ? m_page->termsUrl.value_or(QString()) : QString(); }
    QString footerText() const { return m_page ? m_page->footerText.value_or(QString()) : QString(); }
    std::optional<Plan> selectedPlan() const;
    bool hasSelection() const { return selectedPlan().has_value(); }
    qint64 selectedPlanIdOrZero() const { return m_selectedId.value_or(0); }
    qint64 selectedDurationDays() const;
    const std::optional<CouponQuote> &quote() const { return m_quote; }
    bool hasQuote() const { return m_quote.has_value(); }
    QString quoteCode() const { return m_quote ? m_quote->code : QString(); }
    qint64 quoteDiscount() const { return m_quote ? m_quote->discountToman : 0; }
    bool couponChecking() const { return m_couponChecking; }
    qint64 payable() const;
    qint64 saving() const;
    bool subscriptionActive() const { return m_subscription && m_subscription->isActive; }
    qint64 remainingDays() const { return m_subscription ? m_subscription->remainingDays : 0; }

    [[nodiscard]] QCoro::Task<> load();
    // Nothing, or the Persian text of a refused coupon.
    [[nodiscard]] QCoro::Task<std::optional<QString>> applyCoupon(QString code);

    // The view's side: nothing waits for these.
    Q_INVOKABLE void reload();
    Q_INVOKABLE void select(qint64 planId);
    Q_INVOKABLE void removeCoupon();
    // The coupon field's text; a refusal or the success shows a toast.
    Q_INVOKABLE void applyCouponFromView(const QString &code);
    // Starts paying for the selected plan; a failure shows a toast, a pending
    // purchase asks the view for the waiting dialog.
    Q_INVOKABLE void checkout();
    // The purchase terms in the browser (web pages only).
    Q_INVOKABLE void openTerms() const;

Q_SIGNALS:
    void changed();
    void waitingDialogRequested();

protected:
    void pageVisibilityChanged(bool visible) override;
    void disposed() override;

private:
    void notify();
    void onCompletedPurchase();
    [[nodiscard]] QCoro::Task<> applyFromView(QString code);
    [[nodiscard]] QCoro::Task<> checkoutTask();

    SubscriptionPlansModel m_plansModel;
    std::optional<PlansPage> m_page;
    std::optional<SubscriptionInfo> m_subscription;
    std::optional<QString> m_error;
    std::optional<qint64> m_selectedId;
    std::optional<CouponQuote> m_quote;
    bool m_loading = false;
    bool m_couponChecking = false;
    bool m_disposed = false;
    // A purchase completed while a load ran: load again after it.
    bool m_reloadAfterLoad = false;
};

} // namespace lv
