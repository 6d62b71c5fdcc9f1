#pragma once

#include <QJsonObject>

namespace lv::testservice {

class TestService;

// The money endpoints: GET "/plans" (public: three plans), and signed in
// GET "/me/subscription", GET "/me/purchases" (newest first), POST "/purchases"
// (idempotent by the body's "idempotency_key"), POST "/coupons/validate" and
// GET "/purchases/{id}". Every user starts with four purchases, one in each
// state (the pending one is abandoned and stays pending), and the subscription
// of the completed one. A new purchase's "payment_url" is this service's own
// payment page, "/pay/<order code>" outside the API: its "pay" and "cancel"
// links complete or fail the purchase, and a completed one's "refund" link
// refunds it. A purchase whose page was never opened (paid elsewhere) answers
// pending to its first status request and is completed from the second on.
// Completing extends the subscription (see sampleSubscription). Coupons:
// "WELCOME" (20% off any plan), "YEARLY" (300,000 toman off plan 3, refused
// for the others), "SUMMER" (expired).
void addFinanceEndpoints(TestService &service);

// The user's subscription runs for `days` more days (none when 0): active with
// its share left in percent, nearly over, or not active.
void setSubscriptionDaysLeft(TestService &service, qint64 userId, qint64 days);

// The user's subscription as GET "/me/subscription" answers it; the dashboard's
// "subscription" is the same.
QJsonObject subscriptionOf(const TestService &service, qint64 userId);

namespace samplePlans {
constexpr qint64 monthly = 1;
constexpr qint64 quarterly = 2; // on sale, featured
constexpr qint64 yearly = 3;    // on sale
} // namespace samplePlans

// The subscriptions, picked by user id: the quarterly plan with 23 of its 90
// days left (25 %) for every user but two, one whose plan is nearly over (4
// days, 4 %) and one without any.
namespace sampleSubscription {
constexpr qint64 plan = samplePlans::quarterly;
constexpr qint64 daysLeft = 23;
constexpr qint64 nearlyOverUserId = 12;
constexpr qint64 nearlyOverDaysLeft = 4;
constexpr qint64 noneUserId = 13;
constexpr qint64 daysLeftOf(qint64 userId)
{
    return userId == nearlyOverUserId ? nearlyOverDaysLeft : userId == noneUserId ? 0 : daysLeft;
}
} // namespace sampleSubscription

} // namespace lv::testservice
