/*
 * Backs the purchase signal with one process-wide emitter, built on first use.
 */
#include "features/content/payment_events.h"

namespace lv {

PaymentEvents &PaymentEvents::instance()
{
    static PaymentEvents events;
    return events;
}

void PaymentEvents::notifyCompleted(const Purchase &purchase)
{
    Q_EMIT instance().completed(purchase);
}

} // namespace lv
