/*
 * Answers plan, coupon, purchase and subscription requests, plus an HTML payment page, from sample
 * data held in memory. addFinanceEndpoints makes one FinanceState per service, shares it with the
 * handlers and files it under the service's address, so that the functions taking a TestService
 * reach the same state. startPurchase stores a purchase as pending; it then ends through the
 * payment page's links or through repeated status requests. Both ways of paying go through
 * FinanceState::complete, which moves the expiry that the subscription is computed from. A user's
 * sample purchases are made on first use, so lookups by user go through purchasesOf.
 */
#include "finance_endpoints.h"

#include "catalogue_sample.h"
#include "listing_support.h"
#include "test_service.h"

#include <QDateTime>
#include <QJsonArray>

#include <memory>

namespace lv::testservice {

namespace {

QString planMissingText() { return QStringLiteral("طرح اشتراک مورد نظر پیدا نشد."); }
QString couponInvalidText() { return QStringLiteral("کد تخفیف معتبر نیست."); }
QString couponExpiredText() { return QStringLiteral("مهلت استفاده از این کد تخفیف به پایان رسیده است."); }
QString couponOtherPlanText() { return QStringLiteral("این کد تخفیف برای این طرح قابل استفاده نیست."); }
QString cancelledText() { return QStringLiteral("پرداخت توسط کاربر لغو شد."); }
QString purchaseMissingText() { return QStringLiteral("تراکنش مورد نظر پیدا نشد."); }
QString keyReusedText() { return QStringLiteral("این کلید برای خرید دیگری به کار رفته است."); }

struct SamplePlan
{
    qint64 id;
    // The texts are UTF-8 bytes, so they have to be read with QString::fromUtf8.
    const char *title;
    const char *description;
    qint64 priceToman;
    // The price after the plan's own sale. This is what a purchase charges and what a coupon
    // reduces; equal to priceToman when there is no sale.
    qint64 finalToman;
    qint64 durationDays;
    bool featured;
};

const SamplePlan kPlans[] = {
    {samplePlans::monthly, "اشتراک یک‌ماهه", "دسترسی کامل به همه فیلم‌ها و سریال‌ها", 149000, 149000, 30, false},
    {samplePlans::quarterly, "اشتراک سه‌ماهه", "سه ماه تماشا با تخفیف", 447000, 399000, 90, true},
    {samplePlans::yearly, "اشتراک یک‌ساله", "به‌صرفه‌ترین انتخاب", 1788000, 1290000, 365, false},
};

// Null for an unknown id. A found pointer stays valid for the whole run, because it points into
// the constant table.
const SamplePlan *planOf(qint64 id)
{
    for (const SamplePlan &p : kPlans)
        if (p.id == id)
            return &p;
    return nullptr;
}

// The sale flag is derived from the two prices rather than stored: the monthly plan has 149000 for
// both and is not on sale, the quarterly one has 399000 against 447000 and is.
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
            {QStringLiteral("icon_url"), catalogue::mediaBase() + QStringLiteral("/plans/%1.jpg").arg(p.id)}};
}

Reply couponFailure(const char *code, const QString &message)
{
    return Reply::failure(422, QLatin1String(code), message, QStringLiteral("FIX_INPUT"));
}

// The coupon's discount on a plan, or the refusal: "WELCOME" takes 20% off any
// plan, "YEARLY" 300,000 toman off the yearly plan only, "SUMMER" has expired.
struct CouponCheck
{
    // Exactly one of the two members is set. Callers test refusal first and may then dereference
    // discount without another check.
    std::optional<qint64> discount;
    std::optional<Reply> refusal;
};

// Codes match in any letter case. The 20% is taken from the sale price in whole toman, so
// "WELCOME" on the quarterly plan gives 399000 / 5 = 79800. An empty code matches nothing and is
// refused as invalid.
CouponCheck discountOf(const QString &code, const SamplePlan &plan)
{
    const QString upper = code.toUpper();
    if (upper == QLatin1String("WELCOME"))
        return {plan.finalToman / 5, std::nullopt};
    if (upper == QLatin1String("YEARLY"))
        return plan.id == samplePlans::yearly
            ? CouponCheck{300000, std::nullopt}
            : CouponCheck{std::nullopt, couponFailure("finance_coupon_not_applicable", couponOtherPlanText())};
    if (upper == QLatin1String("SUMMER"))
        return {std::nullopt, couponFailure("finance_coupon_expired", couponExpiredText())};
    return {std::nullopt, couponFailure("finance_coupon_invalid", couponInvalidText())};
}

// One purchase of one user. amount + discount equals original at all times: the discount holds the
// plan's own sale and the coupon's part together.
struct StoredPurchase
{
    qint64 id = 0;
    qint64 userId = 0;
    qint64 planId = 0;
    QString status; // pending, completed, failed, refunded
    qint64 amount = 0;
    qint64 original = 0;
    qint64 discount = 0;
    // Empty for the sample purchases. startPurchase demands at least 16 characters, so a client's
    // key cannot match one of them.
    QString idempotencyKey;
    QString createdJalali;
    bool resolves = false; // completes on its second status request, unless its page was opened
    bool pageOpened = false; // then only the page's links end it
    // Counts just the status requests made while the purchase is pending, resolves is set and its
    // page is unopened; see purchaseStatus.
    int statusRequests = 0;
    // Set when the user cancels. When it is empty, a failed purchase is shown with the bank's
    // refusal text instead.
    QString failureMessage;
};

// Any status other than the three tested gets the pending label. The result is UTF-8, as the
// callers' fromUtf8 expects.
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

// Derived from the id and never stored: purchase 5 is "LV-100005". byOrderCode rebuilds the code
// to compare, so a change of format here carries over to the lookup and the links.
QString orderCode(qint64 id)
{
    return QStringLiteral("LV-%1").arg(100000 + id);
}

// The purchase's planId must be one of kPlans, because the plan is dereferenced unchecked.
// startPurchase looks the plan up before it stores anything, and the sample purchases use the
// table's own ids.
QJsonObject purchaseJson(const StoredPurchase &p)
{
    const SamplePlan *plan = planOf(p.planId);
    // A refunded purchase was paid once, so it keeps its bank reference and payment number;
    // pending and failed ones answer null for both.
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
            {QStringLiteral("failure_message"),
             p.status != QLatin1String("failed") ? QJsonValue()
             : p.failureMessage.isEmpty()        ? QJsonValue(QStringLiteral("پرداخت توسط بانک رد شد."))
                                                 : QJsonValue(p.failureMessage)},
            {QStringLiteral("bank_reference"), paid ? QJsonValue(QStringLiteral("BR%1").arg(880000 + p.id)) : QJsonValue()},
            {QStringLiteral("payment_number"), paid ? QJsonValue(QStringLiteral("PN%1").arg(550000 + p.id)) : QJsonValue()},
            {QStringLiteral("created_jalali"), p.createdJalali}};
}

class FinanceState
{
public:
    // Creates the user's sample purchases on the first call, then returns the one list that holds
    // the purchases of all users. Callers must therefore filter by userId. Appending can move the
    // elements, so a pointer or reference into the list must not be kept across add() or the first
    // use of another user.
    QList<StoredPurchase> &purchasesOf(qint64 user)
    {
        if (!m_seeded.contains(user)) {
            // Marked before the purchases are made, so a second call for this user adds nothing.
            m_seeded.insert(user);
            const char *const days[] = {"۱۴۰۲/۱۱/۰۵", "۱۴۰۲/۱۲/۱۰", "۱۴۰۳/۰۱/۲۰", "۱۴۰۳/۰۲/۰۱"};
            const QString states[] = {QStringLiteral("refunded"), QStringLiteral("failed"), QStringLiteral("completed"),
                                      QStringLiteral("pending")};
            // The completed purchase bought the running plan.
            const qint64 bought[] = {samplePlans::monthly, samplePlans::yearly, sampleSubscription::plan,
                                     samplePlans::monthly};
            // The arrays above are read in parallel: index 2, for example, is the completed
            // purchase of the quarterly plan, with amount 399000, original 447000 and discount
            // 48000. Ids rise from the oldest date to the newest, which the newest-first listing
            // relies on.
            for (int i = 0; i < 4; ++i) {
                const SamplePlan &plan = *planOf(bought[i]);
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
            // Its plan runs with the sample's days left, unless the user's
            // subscription was set otherwise.
            if (!m_expires.contains(user))
                setDaysLeft(user, sampleSubscription::daysLeftOf(user));
        }
        return m_purchases;
    }

    // Days left for the user: none (0 or less), a few, many.
    void setDaysLeft(qint64 user, qint64 days)
    {
        // An invalid date-time stands for "no subscription" but still occupies the user's entry.
        // That is how a 0 set before the user's first request survives the seeding, which fills in
        // missing entries alone.
        m_expires.insert(user, days > 0 ? QDateTime::currentDateTimeUtc().addDays(days).addSecs(60) : QDateTime());
    }

    // Searches all users' purchases, since the payment page passes no user id. It does not seed,
    // so a code is found only once its purchase has been created.
    StoredPurchase *byOrderCode(const QString &code)
    {
        for (StoredPurchase &p : m_purchases)
            if (orderCode(p.id) == code)
                return &p;
        return nullptr;
    }

    // The owner is compared as well as the id, so another user's purchase gives null just like an
    // unknown id.
    StoredPurchase *find(qint64 user, qint64 id)
    {
        for (StoredPurchase &p : purchasesOf(user))
            if (p.id == id && p.userId == user)
                return &p;
        return nullptr;
    }

    // Keys are scoped to the user: two users may send the same key and each gets a purchase of
    // their own.
    StoredPurchase *byKey(qint64 user, const QString &key)
    {
        for (StoredPurchase &p : purchasesOf(user))
            if (p.userId == user && p.idempotencyKey == key)
                return &p;
        return nullptr;
    }

    StoredPurchase &add(StoredPurchase p)
    {
        // Seeds the user before the new id is taken. Otherwise the sample purchases could end up
        // with higher ids, behind the new one, and be listed as newer.
        purchasesOf(p.userId);
        p.id = m_nextId++;
        m_purchases.append(p);
        // The reference is good until the next append to the list.
        return m_purchases.last();
    }

    // Marks the purchase paid and extends the user's subscription. It does not look at the
    // previous status, so callers must check for pending first, or the same purchase would add its
    // days twice.
    void complete(StoredPurchase &p)
    {
        p.status = QStringLiteral("completed");
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Time still left is kept: with 23 days remaining, a 90-day plan gives 113. An expired or
        // invalid expiry sorts before now, so the new period then starts now.
        const QDateTime from = qMax(now, m_expires.value(p.userId, now));
        m_expires.insert(p.userId, from.addDays(planOf(p.planId)->durationDays));
        m_lastPlan.insert(p.userId, p.planId);
    }

    // Computed afresh from the stored expiry on each call, so a subscription lapses by itself as
    // time passes.
    QJsonObject subscriptionOf(qint64 user)
    {
        // Called for its seeding alone; without it a user's first request would find no expiry and
        // answer as inactive.
        purchasesOf(user);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const QDateTime expires = m_expires.value(user);
        if (!expires.isValid() || expires <= now)
            return {{QStringLiteral("is_active"), false}, {QStringLiteral("remaining_days"), 0}};
        const qint64 days = now.daysTo(expires);
        // Seeding records no plan, so the sample plan stands in until the first completed
        // purchase.
        const SamplePlan *plan = planOf(m_lastPlan.value(user, sampleSubscription::plan));
        // The share is in whole percent of the last plan's length: 23 * 100 / 90 gives 25.
        // Extending can exceed one period, as 113 days of 90 would give 125, hence the cap at 100.
        // expires_jalali is a fixed text and does not follow expires_at.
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
    // No entry means nothing was set yet and seeding may fill it; an invalid value means the user
    // was given no subscription.
    QHash<qint64, QDateTime> m_expires;
    QHash<qint64, qint64> m_lastPlan;
    // One counter for all users, so ids and order codes are unique within a service and depend on
    // which user is seen first.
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
    // Purchases are appended in order of creation, so walking backwards lists the newest first.
    // The filter is needed because the list is shared by all users.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (it->userId == call.userId)
            all.append(purchaseJson(*it));
    return pageReply(all, *page);
}

// The payment page on this service, at the host the client reached.
QString paymentPageOf(const Call &call, const StoredPurchase &p)
{
    return QStringLiteral("https://%1/pay/%2").arg(QString::fromLatin1(call.request.header("Host")), orderCode(p.id));
}

// Checks the fields, then the plan, then the key, and the coupon last. Nothing is stored until all
// of them pass, so a refused start leaves its key free for another try.
Reply startPurchase(FinanceState &state, const Call &call)
{
    const auto planId = bodyInteger(call, "plan_id");
    if (!planId)
        return invalidParams("plan_id");
    const QJsonValue key = call.body.value(QStringLiteral("idempotency_key"));
    if (!key.isString() || key.toString().size() < 16 || key.toString().size() > 64)
        return invalidParams("idempotency_key");
    const QJsonValue appReturn = call.body.value(QStringLiteral("app_return"));
    // An absent field is accepted, but an explicit JSON null is neither undefined nor a string and
    // is refused. coupon_code follows the same rule.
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
            {QStringLiteral("payment_url"), paymentPageOf(call, *existing)},
            {QStringLiteral("purchase"), purchaseJson(*existing)}});
    }
    StoredPurchase p;
    p.userId = call.userId;
    p.planId = plan->id;
    p.status = QStringLiteral("pending");
    p.original = plan->priceToman;
    p.discount = plan->priceToman - plan->finalToman;
    p.amount = plan->finalToman;
    // The coupon comes on top of the sale. Quarterly with "WELCOME": discount 48000 + 79800 =
    // 127800 and amount 399000 - 79800 = 319200, which still add up to the original 447000.
    if (coupon.isString()) {
        const CouponCheck off = discountOf(coupon.toString(), *plan);
        if (off.refusal)
            return *off.refusal;
        p.discount += *off.discount;
        p.amount -= *off.discount;
    }
    p.idempotencyKey = key.toString();
    // A fixed date later than those of the sample purchases, so the dates agree with the
    // newest-first order.
    p.createdJalali = QStringLiteral("۱۴۰۳/۰۳/۰۱");
    p.resolves = true;
    const StoredPurchase &made = state.add(p);
    return Reply::ok(QJsonObject{
        {QStringLiteral("status"), QStringLiteral("redirect")},
        {QStringLiteral("payment_url"), paymentPageOf(call, made)},
        {QStringLiteral("purchase"), purchaseJson(made)}});
}

// Prices a coupon without storing anything. Unlike in a purchase, original_toman here is the sale
// price: "YEARLY" on the yearly plan answers 1290000, less 300000, leaving 990000.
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
    const CouponCheck off = discountOf(code.toString(), *plan);
    if (off.refusal)
        return *off.refusal;
    return Reply::ok(QJsonObject{{QStringLiteral("code"), code.toString().toUpper()},
                                 {QStringLiteral("original_toman"), plan->finalToman},
                                 {QStringLiteral("discount_toman"), *off.discount},
                                 {QStringLiteral("final_toman"), plan->finalToman - *off.discount}});
}

// An id that is not a number, is unknown or belongs to another user gets the same not-found
// answer.
Reply purchaseStatus(FinanceState &state, const Call &call)
{
    bool ok = false;
    const qint64 id = call.pathParams.value(QStringLiteral("id")).toLongLong(&ok);
    StoredPurchase *p = ok ? state.find(call.userId, id) : nullptr;
    if (!p)
        return notFound("finance_purchase_not_found", purchaseMissingText());
    // The order of the tests matters: the count goes up only once the first three hold. The first
    // such request makes it 1 and stays pending, the second makes it 2 and completes. The sample
    // pending purchase has resolves false and is never counted.
    if (p->status == QLatin1String("pending") && p->resolves && !p->pageOpened && ++p->statusRequests >= 2)
        state.complete(*p);
    return Reply::ok(purchaseJson(*p));
}

// The title is escaped but the body is inserted as markup, so callers must pass finished HTML.
// Both go into one arg() call, so a percent sign in the title is not taken for a placeholder.
HttpAnswer page(int status, const QString &title, const QString &body)
{
    const QString html = QStringLiteral("<!doctype html><html lang=\"fa\" dir=\"rtl\"><head><meta charset=\"utf-8\">"
                                        "<title>%1</title></head><body><h1>%1</h1>%2</body></html>")
                             .arg(title.toHtmlEscaped(), body);
    return HttpAnswer{status, QByteArrayLiteral("text/html; charset=utf-8"), html.toUtf8(), false};
}

// GET /pay/<order code>: the page with a "pay" and a "cancel" link;
// GET /pay/<order code>/pay, /cancel: the purchase completes or fails;
// GET /pay/<order code>/refund: a completed purchase is refunded.
std::optional<HttpAnswer> paymentPage(FinanceState &state, const LoggedRequest &request)
{
    if (request.method != "GET" || !request.path.startsWith(QLatin1String("/pay/")))
        return std::nullopt;
    // Drops the five characters of "/pay/": "/pay/LV-100005/cancel" gives "LV-100005" and
    // "cancel". Empty parts are skipped, so a trailing slash makes no difference; no part or more
    // than two gives the 404 page.
    const QStringList parts = request.path.mid(5).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    StoredPurchase *p = parts.isEmpty() || parts.size() > 2 ? nullptr : state.byOrderCode(parts.first());
    if (!p)
        return page(404, QStringLiteral("تراکنش پیدا نشد"), {});
    const QString base = QStringLiteral("/pay/") + orderCode(p->id);
    if (parts.size() == 1) {
        // From here on status requests no longer complete the purchase. Opening the page of a
        // purchase that has already ended changes nothing.
        if (p->status == QLatin1String("pending"))
            p->pageOpened = true;
        return page(200, QStringLiteral("درگاه پرداخت"),
                    QStringLiteral("<p>%1 تومان</p><p><a id=\"pay\" href=\"%2/pay\">pay</a></p>"
                                   "<p><a id=\"cancel\" href=\"%2/cancel\">cancel</a></p>")
                        .arg(p->amount)
                        .arg(base));
    }
    // An action acts only from the status it fits. A known one that does not fit, such as "pay" on
    // a completed purchase, falls through and shows the current status, so reloading the link
    // cannot extend the subscription again. Refunding changes the status and leaves the expiry as
    // it is.
    const QString action = parts.at(1);
    if (action == QLatin1String("pay") && p->status == QLatin1String("pending")) {
        state.complete(*p);
    } else if (action == QLatin1String("cancel") && p->status == QLatin1String("pending")) {
        p->status = QStringLiteral("failed");
        p->failureMessage = cancelledText();
    } else if (action == QLatin1String("refund") && p->status == QLatin1String("completed")) {
        p->status = QStringLiteral("refunded");
    } else if (action != QLatin1String("pay") && action != QLatin1String("cancel") && action != QLatin1String("refund")) {
        return page(404, QStringLiteral("صفحه پیدا نشد"), {});
    }
    return page(200, QString::fromUtf8(labelOf(p->status)),
                QStringLiteral("<p>%1</p><p><a id=\"refund\" href=\"%2/refund\">refund</a></p>").arg(p->status, base));
}

} // namespace

namespace {

// Each service's money state, for the switches below.
QHash<const TestService *, std::shared_ptr<FinanceState>> &states()
{
    static QHash<const TestService *, std::shared_ptr<FinanceState>> all;
    return all;
}

} // namespace

// Does nothing for a service without the finance endpoints. The plan stays as it was, so the
// percentage is still measured against the last completed plan's length.
void setSubscriptionDaysLeft(TestService &service, qint64 userId, qint64 days)
{
    if (const auto state = states().value(&service))
        state->setDaysLeft(userId, days);
}

// Gives an empty object when the service has no finance endpoints, which differs from the inactive
// answer with its is_active false.
QJsonObject subscriptionOf(const TestService &service, qint64 userId)
{
    const auto state = states().value(&service);
    return state ? state->subscriptionOf(userId) : QJsonObject();
}

void addFinanceEndpoints(TestService &service)
{
    const auto state = std::make_shared<FinanceState>();
    states().insert(&service, state);
    // Without this, a later service created at the same address could find the old state. The
    // handler uses the address as a key and never dereferences it, as the service is already being
    // destroyed.
    QObject::connect(&service, &QObject::destroyed, [key = &service] { states().remove(key); });
    // The handlers hold the state by shared pointer, so it stays alive for them even after its map
    // entry is removed.
    service.addPages([state](const LoggedRequest &request) { return paymentPage(*state, request); });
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
