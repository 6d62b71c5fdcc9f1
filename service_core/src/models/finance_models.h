#pragma once

#include "models/strict_reader.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace lv {

// The money answers are read leniently: absence takes a default, but a present
// value of the wrong JSON type still fails the whole read. Money is whole toman.

enum class PurchaseStatus { pending, completed, failed, refunded };

const EnumTable<PurchaseStatus> &purchaseStatusTable();
// Every state but pending is final: nobody follows the purchase any more.
inline bool isFinal(PurchaseStatus status)
{
    return status != PurchaseStatus::pending;
}
QString textForm(PurchaseStatus status); // "PurchaseStatus.completed"

struct Plan
{
    qint64 id = 0;
    QString title;
    std::optional<QString> description;
    qint64 priceToman = 0;
    qint64 finalToman = 0;
    qint64 durationDays = 0;
    bool isOnSale = false;
    bool isFeatured = false;
    std::optional<QString> iconUrl;

    static Plan fromJson(const QJsonObject &json);
    bool operator==(const Plan &) const = default;
};

// GET "/plans".
struct PlansPage
{
    bool purchaseEnabled = true;
    bool paymentAvailable = true;
    std::optional<QString> disabledMessage;
    std::optional<QString> announcement; // the "text" of the announcement object
    std::optional<QString> termsUrl;
    std::optional<QString> footerText;
    QList<Plan> items;

    static PlansPage fromJson(const QJsonObject &json);
};

// GET "/me/subscription", and the "subscription" of the dashboard.
struct SubscriptionInfo
{
    bool isActive = false;
    qint64 remainingDays = 0;
    std::optional<QString> planName;
    std::optional<QDateTime> expiresAt; // local time
    std::optional<QString> expiresJalali;
    std::optional<qint64> percentRemaining;

    static SubscriptionInfo fromJson(const QJsonObject &json);
};

struct Purchase
{
    qint64 id = 0;
    QString orderCode;
    PurchaseStatus status = PurchaseStatus::pending;
    QString statusLabel;
    qint64 amountToman = 0;
    qint64 originalToman = 0;
    qint64 discountToman = 0;
    std::optional<QString> planTitle; // the "title" of the "plan" object
    std::optional<QString> failureMessage;
    std::optional<QString> bankReference;
    std::optional<QString> paymentNumber;
    std::optional<QString> createdJalali;

    static Purchase fromJson(const QJsonObject &json);
};

// POST "/purchases".
struct PurchaseStart
{
    std::optional<QString> status;
    std::optional<QString> paymentUrl;
    Purchase purchase;

    static PurchaseStart fromJson(const QJsonObject &json);
};

// POST "/coupons/validate".
struct CouponQuote
{
    QString code;
    qint64 originalToman = 0;
    qint64 discountToman = 0;
    qint64 finalToman = 0;

    static CouponQuote fromJson(const QJsonObject &json);
};

} // namespace lv
