/*
 * Covers plans, the subscription, past purchases, coupons and the start and state of a purchase.
 * Every request passes through authed before it is sent, and every reader goes through the Lenient
 * helpers instead of the strict ones used by the other repositories here. Buying is split in two:
 * purchase starts it, and purchaseStatus later reads the state by id.
 */
#include "repositories/finance_repository.h"

#include "api/api_client.h"
#include "models/lenient_reader.h"
#include "repositories/list_readers.h"

namespace lv {

namespace {

// Takes the request by value and returns the changed copy, so it can wrap a freshly built one. It
// overrides both flags whatever they were, and retry is off for plain reads as well as for
// purchases.
ApiRequest authed(ApiRequest request)
{
    request.auth = true;
    request.retry = false;
    return request;
}

} // namespace

PlansPage FinanceRepository::plansData(const QJsonValue &data)
{
    return PlansPage::fromJson(Lenient::map(data));
}

SubscriptionInfo FinanceRepository::subscriptionData(const QJsonValue &data)
{
    return SubscriptionInfo::fromJson(Lenient::map(data));
}

QList<Purchase> FinanceRepository::purchasesData(const QJsonValue &data)
{
    // The list reader is also told the name "purchases", unlike the object readers, which receive
    // the data alone.
    return Lenient::list<Purchase>(data, QStringLiteral("purchases"), &Purchase::fromJson);
}

PurchaseStart FinanceRepository::purchaseData(const QJsonValue &data)
{
    return PurchaseStart::fromJson(Lenient::map(data));
}

CouponQuote FinanceRepository::couponData(const QJsonValue &data)
{
    return CouponQuote::fromJson(Lenient::map(data));
}

Purchase FinanceRepository::purchaseStatusData(const QJsonValue &data)
{
    return Purchase::fromJson(Lenient::map(data));
}

QCoro::Task<ApiResult<PlansPage>> FinanceRepository::plans()
{
    ApiRequest r = authed(ApiRequest::get(QStringLiteral("/plans")));
    co_return co_await m_api.send<PlansPage>(std::move(r), &plansData);
}

QCoro::Task<ApiResult<SubscriptionInfo>> FinanceRepository::subscription()
{
    ApiRequest r = authed(ApiRequest::get(QStringLiteral("/me/subscription")));
    co_return co_await m_api.send<SubscriptionInfo>(std::move(r), &subscriptionData);
}

QCoro::Task<ApiResult<Paged<Purchase>>> FinanceRepository::purchases(int page)
{
    ApiRequest r = authed(ApiRequest::get(QStringLiteral("/me/purchases"),
                                          {{QStringLiteral("page"), page}, {QStringLiteral("per_page"), 20}}));
    ApiClient::Reader<QList<Purchase>> reader = &purchasesData;
    co_return _paged(co_await m_api.send<QList<Purchase>>(std::move(r), std::move(reader)));
}

QCoro::Task<ApiResult<PurchaseStart>> FinanceRepository::purchase(qint64 planId, std::optional<QString> couponCode,
                                                                  QString idempotencyKey)
{
    // Without a coupon the coupon_code member is left out, not sent as null. An empty but present
    // code is still sent.
    OrderedJsonObject body{{QStringLiteral("plan_id"), planId}};
    if (couponCode)
        body.insert(QStringLiteral("coupon_code"), *couponCode);
    // The client writes the request's key into this member, which keeps its place.
    body.insert(QStringLiteral("idempotency_key"), idempotencyKey);
    body.insert(QStringLiteral("app_return"), QString());
    ApiRequest r = authed(ApiRequest::withBody(QStringLiteral("POST"), QStringLiteral("/purchases"), std::move(body)));
    // The key goes into both the body and the request, and the two must be the same. The move has
    // to stay after the body's insert, which would otherwise read a moved-from string. The key
    // comes from the caller, so a repeated attempt can carry the same one.
    r.idempotencyKey = std::move(idempotencyKey);
    co_return co_await m_api.send<PurchaseStart>(std::move(r), &purchaseData);
}

QCoro::Task<ApiResult<CouponQuote>> FinanceRepository::validateCoupon(qint64 planId, QString code)
{
    // The coupon is called code in this body but coupon_code when buying; the two names are not
    // interchangeable.
    OrderedJsonObject body{{QStringLiteral("plan_id"), planId}, {QStringLiteral("code"), code}};
    ApiRequest r =
        authed(ApiRequest::withBody(QStringLiteral("POST"), QStringLiteral("/coupons/validate"), std::move(body)));
    co_return co_await m_api.send<CouponQuote>(std::move(r), &couponData);
}

QCoro::Task<ApiResult<Purchase>> FinanceRepository::purchaseStatus(qint64 purchaseId)
{
    // Reads the state once and returns; a caller waiting for a purchase to finish has to call
    // again.
    ApiRequest r = authed(ApiRequest::get(QStringLiteral("/purchases/") + QString::number(purchaseId)));
    co_return co_await m_api.send<Purchase>(std::move(r), &purchaseStatusData);
}

} // namespace lv
