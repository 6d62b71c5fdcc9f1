#pragma once

#include <QtGlobal>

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
// Completing extends the subscription. Coupons: "WELCOME" (20% off any plan),
// "YEARLY" (300,000 toman off plan 3, refused for the others), "SUMMER"
// (expired).
void addFinanceEndpoints(TestService &service);

// The user's subscription runs for `days` more days (none when 0): active with
// its share left in percent, nearly over, or not active.
void setSubscriptionDaysLeft(TestService &service, qint64 userId, qint64 days);

namespace samplePlans {
constexpr qint64 monthly = 1;
constexpr qint64 quarterly = 2; // on sale, featured
constexpr qint64 yearly = 3;    // on sale
} // namespace samplePlans

} // namespace lv::testservice
