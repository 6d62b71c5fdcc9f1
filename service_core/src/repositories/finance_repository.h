#pragma once

#include "api/api_result.h"
#include "models/finance_models.h"
#include "models/paged.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace lv {

class ApiClient;

// The money endpoints: plans, the user's subscription, the purchase history,
// starting a purchase, coupons and the state of one purchase. Stateless; every
// request carries the auth flag and none is retried by the client.
class FinanceRepository
{
public:
    explicit FinanceRepository(ApiClient &api) : m_api(api) { }

    [[nodiscard]] QCoro::Task<ApiResult<PlansPage>> plans();
    [[nodiscard]] QCoro::Task<ApiResult<SubscriptionInfo>> subscription();
    [[nodiscard]] QCoro::Task<ApiResult<Paged<Purchase>>> purchases(int page = 1);
    // The key makes the start safe to resend to another base.
    [[nodiscard]] QCoro::Task<ApiResult<PurchaseStart>> purchase(qint64 planId, std::optional<QString> couponCode,
                                                   QString idempotencyKey);
    // The code is sent as given; the caller trims it.
    [[nodiscard]] QCoro::Task<ApiResult<CouponQuote>> validateCoupon(qint64 planId, QString code);
    [[nodiscard]] QCoro::Task<ApiResult<Purchase>> purchaseStatus(qint64 purchaseId);

    // The readers of the answers' data; they throw ParseError. Data that is not
    // an object reads as an empty one.
    static PlansPage plansData(const QJsonValue &data);
    static SubscriptionInfo subscriptionData(const QJsonValue &data);
    static QList<Purchase> purchasesData(const QJsonValue &data);
    static PurchaseStart purchaseData(const QJsonValue &data);
    static CouponQuote couponData(const QJsonValue &data);
    static Purchase purchaseStatusData(const QJsonValue &data);

private:
    ApiClient &m_api;
};

} // namespace lv
