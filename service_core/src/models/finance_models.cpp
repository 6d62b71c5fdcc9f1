/*
 * Turns the JSON answers about plans, subscriptions, purchases and coupons into plain value
 * structs. Each fromJson fills a default-built struct key by key: the raw value is fetched, and a
 * Lenient reader decides what absence or a wrong type means. Nested answers reuse the smaller
 * readers, so a ParseError from one plan or purchase also ends the read of the answer around it.
 * Amounts are taken as sent; nothing here computes or compares them.
 */
#include "models/finance_models.h"

#include "models/lenient_reader.h"

namespace lv {

namespace {

using namespace Lenient;

// A missing key comes back as an undefined value, which the Lenient readers treat like null, so
// callers need no check for presence.
QJsonValue at(const QJsonObject &json, const char *key)
{
    return json.value(QLatin1String(key));
}

// Builds the label a ParseError carries, e.g. "Plan" and "price_toman" give "Plan.price_toman".
QString where(const char *model, const char *key)
{
    return QString::fromLatin1(model) + QLatin1Char('.') + QString::fromLatin1(key);
}

// A number truncated to a whole number, or nothing.
std::optional<qint64> optInteger(const QJsonValue &value, const QString &what)
{
    // Tested before integer(), which would turn absence into 0 and so hide the difference between
    // "not sent" and a real zero.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return integer(value, what);
}

} // namespace

const EnumTable<PurchaseStatus> &purchaseStatusTable()
{
    // Built once on the first call; later calls return the same table, so the reference stays
    // valid.
    static const EnumTable<PurchaseStatus> table{{
        {PurchaseStatus::pending, QStringLiteral("pending")},
        {PurchaseStatus::completed, QStringLiteral("completed")},
        {PurchaseStatus::failed, QStringLiteral("failed")},
        {PurchaseStatus::refunded, QStringLiteral("refunded")},
    }};
    return table;
}

QString textForm(PurchaseStatus status)
{
    return QStringLiteral("PurchaseStatus.") + purchaseStatusTable().wireOf(status);
}

Plan Plan::fromJson(const QJsonObject &json)
{
    Plan p;
    p.id = integer(at(json, "id"), where("Plan", "id"));
    p.title = text(at(json, "title"), where("Plan", "title"));
    p.description = optText(at(json, "description"), where("Plan", "description"));
    p.priceToman = integer(at(json, "price_toman"), where("Plan", "price_toman"));
    p.finalToman = integer(at(json, "final_toman"), where("Plan", "final_toman"));
    p.durationDays = integer(at(json, "duration_days"), where("Plan", "duration_days"));
    // The two flags never fail the read: anything but JSON true, even the text "true" or the
    // number 1, counts as false.
    p.isOnSale = flagOnlyTrue(at(json, "is_on_sale"));
    p.isFeatured = flagOnlyTrue(at(json, "is_featured"));
    p.iconUrl = optText(at(json, "icon_url"), where("Plan", "icon_url"));
    return p;
}

PlansPage PlansPage::fromJson(const QJsonObject &json)
{
    PlansPage p;
    // Both switches default to on: only an explicit JSON false turns them off, so an answer
    // without these keys leaves buying enabled.
    p.purchaseEnabled = flagUnlessFalse(at(json, "purchase_enabled"));
    p.paymentAvailable = flagUnlessFalse(at(json, "payment_available"));
    p.disabledMessage = optText(at(json, "disabled_message"), where("PlansPage", "disabled_message"));
    // An announcement that is not an object becomes an empty one and gives no text; a "text"
    // inside it that is present but not a string still fails.
    p.announcement = optText(map(at(json, "announcement")).value(QLatin1String("text")),
                             where("PlansPage", "announcement.text"));
    p.termsUrl = optText(at(json, "terms_url"), where("PlansPage", "terms_url"));
    p.footerText = optText(at(json, "footer_text"), where("PlansPage", "footer_text"));
    // Entries that are not objects are skipped, but one plan with a wrongly typed field fails the
    // whole page.
    p.items = list<Plan>(at(json, "items"), where("PlansPage", "items"), &Plan::fromJson);
    return p;
}

SubscriptionInfo SubscriptionInfo::fromJson(const QJsonObject &json)
{
    SubscriptionInfo s;
    s.isActive = flagOnlyTrue(at(json, "is_active"));
    s.remainingDays = integer(at(json, "remaining_days"), where("SubscriptionInfo", "remaining_days"));
    s.planName = optText(at(json, "plan_name"), where("SubscriptionInfo", "plan_name"));
    // The nested plan title stands in only when "plan_name" is absent or null; an empty text
    // counts as a name and is kept.
    if (!s.planName)
        s.planName = optText(map(at(json, "plan")).value(QLatin1String("title")),
                             where("SubscriptionInfo", "plan.title"));
    // Unlike the fields around it, a malformed date does not fail the read; it just leaves no
    // expiry.
    s.expiresAt = date(at(json, "expires_at"));
    s.expiresJalali = optText(at(json, "expires_jalali"), where("SubscriptionInfo", "expires_jalali"));
    // Kept optional so that an unknown percentage is not shown as 0 percent left.
    s.percentRemaining =
        optInteger(at(json, "percent_remaining"), where("SubscriptionInfo", "percent_remaining"));
    return s;
}

Purchase Purchase::fromJson(const QJsonObject &json)
{
    Purchase p;
    p.id = integer(at(json, "id"), where("Purchase", "id"));
    p.orderCode = text(at(json, "order_code"), where("Purchase", "order_code"));
    const QJsonValue status = at(json, "status");
    // A missing, non-text or unknown status reads as pending, the one state isFinal() does not
    // treat as settled, so an unrecognised word never ends the following of a purchase.
    p.status = (status.isString() ? purchaseStatusTable().find(status.toString()) : std::nullopt)
                   .value_or(PurchaseStatus::pending);
    p.statusLabel = text(at(json, "status_label"), where("Purchase", "status_label"));
    p.amountToman = integer(at(json, "amount_toman"), where("Purchase", "amount_toman"));
    p.originalToman = integer(at(json, "original_toman"), where("Purchase", "original_toman"));
    p.discountToman = integer(at(json, "discount_toman"), where("Purchase", "discount_toman"));
    p.planTitle = optText(map(at(json, "plan")).value(QLatin1String("title")), where("Purchase", "plan.title"));
    p.failureMessage = optText(at(json, "failure_message"), where("Purchase", "failure_message"));
    p.bankReference = optText(at(json, "bank_reference"), where("Purchase", "bank_reference"));
    p.paymentNumber = optText(at(json, "payment_number"), where("Purchase", "payment_number"));
    p.createdJalali = optText(at(json, "created_jalali"), where("Purchase", "created_jalali"));
    return p;
}

PurchaseStart PurchaseStart::fromJson(const QJsonObject &json)
{
    PurchaseStart s;
    s.status = optText(at(json, "status"), where("PurchaseStart", "status"));
    s.paymentUrl = optText(at(json, "payment_url"), where("PurchaseStart", "payment_url"));
    // Without a "purchase" object this reads an empty one, giving a purchase with id 0, empty
    // texts and status pending rather than a failure.
    s.purchase = Purchase::fromJson(map(at(json, "purchase")));
    return s;
}

CouponQuote CouponQuote::fromJson(const QJsonObject &json)
{
    CouponQuote q;
    q.code = text(at(json, "code"), where("CouponQuote", "code"));
    q.originalToman = integer(at(json, "original_toman"), where("CouponQuote", "original_toman"));
    q.discountToman = integer(at(json, "discount_toman"), where("CouponQuote", "discount_toman"));
    q.finalToman = integer(at(json, "final_toman"), where("CouponQuote", "final_toman"));
    return q;
}

} // namespace lv
