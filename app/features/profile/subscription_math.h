#pragma once

#include "models/finance_models.h"

#include <optional>

namespace lv::SubscriptionMath {

// What the user pays: the coupon quote's final amount when one is held, else
// the selected plan's final price, else 0.
inline qint64 payable(const std::optional<Plan> &plan, const std::optional<CouponQuote> &quote)
{
    if (quote)
        return quote->finalToman;
    return plan ? plan->finalToman : 0;
}

// The plan's own discount and the coupon together; never below 0.
inline qint64 saving(const std::optional<Plan> &plan, const std::optional<CouponQuote> &quote)
{
    if (!plan)
        return 0;
    const qint64 difference = plan->priceToman - payable(plan, quote);
    return difference > 0 ? difference : 0;
}

} // namespace lv::SubscriptionMath
