#pragma once

#include "models/finance_models.h"

#include <QObject>

namespace lv {

// Completed purchases, process-wide and never closed: those connected when a
// purchase completes hear it, later listeners miss it. The payment flow
// publishes here; open title pages reload what the purchase may have unlocked.
class PaymentEvents : public QObject
{
    Q_OBJECT

public:
    static PaymentEvents &instance();
    static void notifyCompleted(const Purchase &purchase);

Q_SIGNALS:
    void completed(const lv::Purchase &purchase);

private:
    PaymentEvents() = default;
};

} // namespace lv
