#include "finance_endpoints.h"

#include "listing_support.h"
#include "test_service.h"

#include <QDateTime>
#include <QJsonArray>

#include <memory>

namespace lv::testservice {

namespace {

QString planMissingText() { return QStringLiteral("طرح اشتراک مورد نظر پیدا نشد."); }
QString couponInvalidText() { return QStringLiteral("کد تخفیف معتبر نیست."); }
QString purchaseMissingText() { return QStringLiteral("تراکنش مورد نظر پیدا نشد."); }
QString keyReusedText() { return QStringLiteral("این کلید برای خرید دیگری به کار رفته است."); }

struct SamplePlan
{
    qint64 id;
    const char *title;
    const char *description;
    qint64 priceToman;
    qint64 finalToman;
    qint64 durationDays;
    bool featured;
};

const SamplePlan kPlans[] = {
    {samplePlans::monthly, "اشتراک یک‌ماهه", "دسترسی کامل به همه فیلم‌ها و سریال‌ها", 149000, 149000, 30, false},
    {samplePlans::quarterly, "اشتراک سه‌ماهه", "سه ماه تماشا با تخفیف", 447000, 399000, 90, true},
    {samplePlans::yearly, "اشتراک یک‌ساله", "به‌صرفه‌ترین انتخاب", 1788000, 1290000, 365, false},
};

const SamplePlan *planOf(qint64 id)
{
    for (const SamplePlan &p : kPlans)
        if (p.id == id)
            return &p;
    return nullptr;
}

QJsonObject planJson(const SamplePlan &p)
{
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("title"), QString::fromUtf8(p.title)},
            {QStringLiteral("description"), QString::fromUtf8(p.description)},
            {QStringLiteral("price_toman"), p.priceToman},
            {QStringLiteral("final_toman"), p.finalToman},
            {QStringLiteral("duration_days"), p.durationDays},
            {QStringLiteral("is_on_sale"), p.finalToman < p.priceToman},
            {QStringLiteral("is_featured"), p.featured},
            {QStringLiteral("icon_url"), QStringLiteral("https://media.lv.test/plans/%1.svg").arg(p.id)}};
}

// The coupon's discount on a plan; none when it does not apply.
std::optional<qint64> discountOf(const QString &code, const SamplePlan &plan)
{
    const QString upper = code.toUpper();
    if (upper == QLatin1String("WELCOME"))
        return plan.finalToman / 5;
    if (upper == QLatin1String("YEARLY") && plan.id == samplePlans::yearly)
        return 300000;
    return std::nullopt;
}

struct StoredPurchase
{
    qint64 id = 0;
    qint64 userId = 0;
    qint64 planId = 0;
    QString status; // pending, completed, failed, refunded
    qint64 amount = 0;
    qint64 original = 0;
    qint64 discount = 0;
    QString idempotencyKey;
    QString createdJalali;
    bool resolves = false; // completes on its second status request
    int statusRequests = 0;
};

const char *labelOf(const QString &status)
{
    if (status == QLatin1String("completed"))
        return "پرداخت موفق";
    if (status == QLatin1String("failed"))
        return "ناموفق";
    if (status == QLatin1String("refunded"))
        return "بازگشت وجه";
    return "در انتظار پرداخت";
}

QString orderCode(qint64 id)
{
    return QStringLiteral("LV-%1").arg(100000 + id);
}

QJsonObject purchaseJson(const StoredPurchase &p)
{
    const SamplePlan *plan = planOf(p.planId);
    const bool paid = p.status == QLatin1String("completed") || p.status == QLatin1String("refunded");
    return {{QStringLiteral("id"), p.id},
            {QStringLiteral("order_code"), orderCode(p.id)},
            {QStringLiteral("status"), p.status},
            {QStringLiteral("status_label"), QString::fromUtf8(labelOf(p.status))},
            {QStringLiteral("amount_toman"), p.amount},
            {QStringLiteral("original_toman"), p.original},
            {QStringLiteral("discount_toman"), p.discount},
            {QStringLiteral("plan"), QJsonObject{{QStringLiteral("id"), p.planId},
                                                 {QStringLiteral("title"), QString::fromUtf8(plan->title)}}},
            {QStringLiteral("failure_message"), p.status == QLatin1String("failed")
                                                    ? QJsonValue(QStringLiteral("پرداخت توسط بانک رد شد."))
                                                    : QJsonValue()},
            {QStringLiteral("bank_reference"), paid ? QJsonValue(QStringLiteral("BR%1").arg(880000 + p.id)) : QJsonValue()},
            {QStringLiteral("payment_number"), paid ? QJsonValue(QStringLiteral("PN%1").arg(550000 + p.id)) : QJsonValue()},
            {QStringLiteral("created_jalali"), p.createdJalali}};
}

class FinanceState
{
public:
    QList<StoredPurchase> &purchasesOf(qint64 user)
    {
        if (!m_seeded.contains(user)) {
            m_seeded.insert(user);
            const char *const days[] = {"۱۴۰۲/۱۱/۰۵", "۱۴۰۲/۱۲/۱۰", "۱۴۰۳/۰۱/۲۰", "۱۴۰۳/۰۲/۰۱"};
            const QString states[] = {QStringLiteral("refunded"), QStringLiteral("failed"), QStringLiteral("completed"),
                                      QStringLiteral("pending")};
            for (int i = 0; i < 4; ++i) {
                const SamplePlan &plan = kPlans[i % 3];
                StoredPurchase p;
                p.id = m_nextId++;
                p.userId = user;
                p.planId = plan.id;
                p.status = states[i];
                p.amount = plan.finalToman;
                p.original = plan.priceToman;
                p.discount = plan.priceToman - plan.finalToman;
                p.createdJalali = QString::fromUtf8(days[i]);
                m_purchases.append(p);
            }
            // The completed purchase's plan runs, with 23 days left.
            m_expires.insert(user, QDateTime::currentDateTimeUtc().addDays(23));
        }
        return m_purchases;
    }

    StoredPurchase *find(qint64 user, qint64 id)
    {
        for (StoredPurchase &p : purchasesOf(user))
            if (p.id == id && p.userId == user)
                return &p;
        return nullptr;
    }

    StoredPurchase *byKey(qint64 user, const QString &key)
    {
        for (StoredPurchase &p : purchasesOf(user))
            if (p.userId == user && p.idempotencyKey == key)
                return &p;
        return nullptr;
    }

    StoredPurchase &add(StoredPurchase p)
    {
        purchasesOf(p.userId);
        p.id = m_nextId++;
        m_purchases.append(p);
        return m_purchases.last();
    }

    void complete(StoredPurchase &p)
    {
        p.status = QStringLiteral("completed");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime from = qMax(now, m_expires.value(p.userId, now));
        m_expires.insert(p.userId, from.addDays(planOf(p.planId)->durationDays));
        m_lastPlan.insert(p.userId, p.planId);
    }

    QJsonObject subscriptionOf(qint64 user)
    {
        purchasesOf(user);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime expires = m_expires.value(user);
        if (!expires.isValid() || expires <= now)
            return {{QStringLiteral("is_active"), false}, {QStringLiteral("remaining_days"), 0}};
        const qint64 days = now.daysTo(expires);
        const SamplePlan *plan = planOf(m_lastPlan.value(user, samplePlans::yearly));
        return {{QStringLiteral("is_active"), true},
                {QStringLiteral("remaining_days"), days},
                {QStringLiteral("plan"), QJsonObject{{QStringLiteral("id"), plan->id},
                                                     {QStringLiteral("title"), QString::fromUtf8(plan->title)}}},
                {QStringLiteral("expires_at"), expires.toString(Qt::ISODate)},
                {QStringLiteral("expires_jalali"), QStringLiteral("۱۴۰۳/۰۵/۲۰")},
                {QStringLiteral("percent_remaining"), qMin<qint64>(100, days * 100 / plan->durationDays)}};
    }

private:
    QList<StoredPurchase> m_purchases;
    QSet<qint64> m_seeded;
    QHash<qint64, QDateTime> m_expires;
    QHash<qint64, qint64> m_lastPlan;
    qint64 m_nextId = 1;
};

Reply plans()
{
    QJsonArray items;
    for (const SamplePlan &p : kPlans)
        items.append(planJson(p));
    return Reply::ok(QJsonObject{
        {QStringLiteral("purchase_enabled"), true},
        {QStringLiteral("payment_available"), true},
        {QStringLiteral("disabled_message"), QJsonValue()},
        {QStringLiteral("announcement"), QJsonObject{{QStringLiteral("text"), QStringLiteral("تخفیف ویژه اشتراک یک‌ساله")}}},
        {QStringLiteral("terms_url"), QStringLiteral("https://lv.test/terms")},
        {QStringLiteral("footer_text"), QStringLiteral("مبالغ به تومان و با احتساب مالیات است.")},
        {QStringLiteral("items"), items}});
}

Reply purchases(FinanceState &state, const Call &call)
{
    const auto page = pageArgsOf(call, 20);
    if (!page)
        return invalidParams("page");
    QJsonArray all;
    const QList<StoredPurchase> &list = state.purchasesOf(call.userId);
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (it->userId == call.userId)
            all.append(purchaseJson(*it));
    return pageReply(all, *page);
}

Reply couponFailure()
{
    return Reply::failure(422, QStringLiteral("finance_coupon_invalid"), couponInvalidText(), QStringLiteral("FIX_INPUT"));
}

Reply startPurchase(FinanceState &state, const Call &call)
{
    const auto planId = bodyInteger(call, "plan_id");
    if (!planId)
        return invalidParams("plan_id");
    const QJsonValue key = call.body.value(QStringLiteral("idempotency_key"));
    if (!key.isString() || key.toString().size() < 16 || key.toString().size() > 64)
        return invalidParams("idempotency_key");
    const QJsonValue appReturn = call.body.value(QStringLiteral("app_return"));
    if (!appReturn.isUndefined() && !appReturn.isString())
        return invalidParams("app_return");
    const QJsonValue coupon = call.body.value(QStringLiteral("coupon_code"));
    if (!coupon.isUndefined() && !coupon.isString())
        return invalidParams("coupon_code");
    const SamplePlan *plan = planOf(*planId);
    if (!plan)
        return notFound("finance_plan_not_found", planMissingText());

    // The same key answers the purchase it made, so that a resent start buys once.
    if (StoredPurchase *existing = state.byKey(call.userId, key.toString())) {
        if (existing->planId != *planId)
            return Reply::failure(409, QStringLiteral("finance_idempotency_conflict"), keyReusedText(),
                                  QStringLiteral("NONE"));
        return Reply::ok(QJsonObject{
            {QStringLiteral("status"), QStringLiteral("redirect")},
            {QStringLiteral("payment_url"), QStringLiteral("https://pay.lv.test/checkout/%1").arg(orderCode(existing->id))},
            {QStringLiteral("purchase"), purchaseJson(*existing)}});
    }
    StoredPurchase p;
    p.userId = call.userId;
    p.planId = plan->id;
    p.status = QStringLiteral("pending");
    p.original = plan->priceToman;
    p.discount = plan->priceToman - plan->finalToman;
    p.amount = plan->finalToman;
    if (coupon.isString()) {
        const auto off = discountOf(coupon.toString(), *plan);
        if (!off)
            return couponFailure();
        p.discount += *off;
        p.amount -= *off;
    }
    p.idempotencyKey = key.toString();
    p.createdJalali = QStringLiteral("۱۴۰۳/۰۳/۰۱");
    p.resolves = true;
    const StoredPurchase &made = state.add(p);
    return Reply::ok(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("redirect")},
        {QStringLiteral("payment_url"), QStringLiteral("https://pay.lv.test/checkout/%1").arg(orderCode(made.id))},
        {QStringLiteral("purchase"), purchaseJson(made)}});
}

Reply validateCoupon(const Call &call)
{
    const auto planId = bodyInteger(call, "plan_id");
    if (!planId)
        return invalidParams("plan_id");
    const QJsonValue code = call.body.value(QStringLiteral("code"));
    if (!code.isString() || code.toString().trimmed().isEmpty())
        return invalidParams("code");
    const SamplePlan *plan = planOf(*planId);
    if (!plan)
        return notFound("finance_plan_not_found", planMissingText());
    const auto off = discountOf(code.toString(), *plan);
    if (!off)
        return couponFailure();
    return Reply::ok(QJsonObject{{QStringLiteral("code"), code.toString().toUpper()},
                                 {QStringLiteral("original_toman"), plan->finalToman},
                                 {QStringLiteral("discount_toman"), *off},
                                 {QStringLiteral("final_toman"), plan->finalToman - *off}});
}

Reply purchaseStatus(FinanceState &state, const Call &call)
{
    bool ok = false;
    const qint64 id = call.pathParams.value(QStringLiteral("id")).toLongLong(&ok);
    StoredPurchase *p = ok ? state.find(call.userId, id) : nullptr;
    if (!p)
        return notFound("finance_purchase_not_found", purchaseMissingText());
    if (p->status == QLatin1String("pending") && p->resolves && ++p->statusRequests >= 2)
        state.complete(*p);
    return Reply::ok(purchaseJson(*p));
}

} // namespace

void addFinanceEndpoints(TestService &service)
{
    const auto state = std::make_shared<FinanceState>();
    service.route("GET", QStringLiteral("/plans"), [](const Call &) { return plans(); });
    service.route("GET", QStringLiteral("/me/subscription"),
                  [state](const Call &call) { return Reply::ok(state->subscriptionOf(call.userId)); }, Access::SignedIn);
    service.route("GET", QStringLiteral("/me/purchases"), [state](const Call &call) { return purchases(*state, call); },
                  Access::SignedIn);
    service.route("POST", QStringLiteral("/purchases"), [state](const Call &call) { return startPurchase(*state, call); },
                  Access::SignedIn);
    service.route("POST", QStringLiteral("/coupons/validate"), &validateCoupon, Access::SignedIn);
    service.route("GET", QStringLiteral("/purchases/{id}"),
                  [state](const Call &call) { return purchaseStatus(*state, call); }, Access::SignedIn);
}

} // namespace lv::testservice
