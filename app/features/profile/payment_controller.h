#pragma once

#include "core/lv/global_providers.h"
#include "models/finance_models.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>

#include <optional>

namespace lv {

class Clock;

// The process-wide stream of completed purchases; screens of other areas
// listen to it without holding the payment controller.
class PaymentEvents : public QObject
{
    Q_OBJECT

public:
    static PaymentEvents &instance();
    static void notifyCompleted(const Purchase &purchase) { Q_EMIT instance().completed(purchase); }

Q_SIGNALS:
    void completed(const lv::Purchase &purchase);
};

// Carries one subscription purchase from the pay button to its final state:
// starts it at the service, opens the payment page in the browser and asks for
// the purchase's state every 3 s for at most 180 s. A purchase still open is
// stored under "payment.pending" and followed again when the shell starts and
// when the application comes back to the foreground.
class PaymentController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    LV_GLOBAL_HOLDER(PaymentController)
    Q_PROPERTY(bool hasPending READ hasPending NOTIFY changed)
    Q_PROPERTY(bool isStarting READ isStarting NOTIFY changed)
    Q_PROPERTY(bool isChecking READ isChecking NOTIFY changed)

public:
    static inline const QString kStoreKey = QStringLiteral("payment.pending");
    static inline const QString kPageNotOpened =
        QStringLiteral("صفحه پرداخت باز نشد؛ اتصال اینترنت را بررسی کنید و دوباره تلاش کنید.");
    static constexpr qint64 kPollMs = 3000;
    static constexpr qint64 kLimitMs = 180'000;

    explicit PaymentController(QObject *parent);
    ~PaymentController() override;

    // Tests drive the poll with a clock; the payment page opens through
    // ExternalUrl (web pages only), whose opener tests replace.
    void setClock(Clock *clock);

    std::optional<qint64> pendingId() const { return m_pending; }
    bool hasPending() const { return m_pending.has_value(); }
    bool isStarting() const { return m_starting; }
    bool isChecking() const { return m_checking; }

    // Nothing when started (or final at once), else the error text to show.
    [[nodiscard]] QCoro::Task<std::optional<QString>> start(Plan plan, std::optional<QString> couponCode,
                                                            bool openBrowser = true);
    [[nodiscard]] QCoro::Task<> check();
    [[nodiscard]] QCoro::Task<> restorePending();
    // The shell's start and the check-again button; nothing waits for them.
    Q_INVOKABLE void restore();
    Q_INVOKABLE void checkAgain();
    // Stops following the purchase in this run; the stored id stays.
    Q_INVOKABLE void dismiss();
    // Forgets the purchase and deletes the stored id (the per-user reset).
    [[nodiscard]] QCoro::Task<> clear();
    void reset();

    // 32 lower-case hexadecimal digits from 16 secure random bytes.
    static QString idempotencyKey();

Q_SIGNALS:
    void changed();
    // Every purchase that reached a final state in this run, once each.
    void results(const lv::Purchase &purchase);

private:
    [[nodiscard]] QCoro::Task<> finish(Purchase purchase);
    void notify() { Q_EMIT changed(); }

    Clock *m_clock;
    std::optional<qint64> m_pending;
    bool m_starting = false;
    bool m_checking = false;
    // Bumped by the per-user reset: answers for the user before it are dropped.
    quint64 m_generation = 0;
};

} // namespace lv

Q_DECLARE_METATYPE(lv::Purchase)
