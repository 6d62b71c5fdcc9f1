/*
 * Follows a subscription purchase from the pay request to its final state. start() creates it,
 * remembers its id in memory and in the store, opens the payment page and hands over to check(),
 * which polls until the purchase is final, unknown to the service or out of time. finish() then
 * clears the id and announces the result. m_generation ties each answer to the user who asked:
 * reset() raises it, and an answer carrying an older number is dropped. Since the object may die
 * during a wait, the coroutines test a guard before using members again.
 */
#include "features/profile/payment_controller.h"

#include "api/failure_text.h"
#include "auth/auth_session.h"
#include "core/lv/lv.h"
#include "repositories/finance_repository.h"
#include "storage/key_value_store.h"
#include "support/clock.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"
#include "utils/external_url.h"

#include <QDebug>
#include <QGuiApplication>

#include <sodium.h>

namespace lv {

namespace {

bool signedIn()
{
    return Lv::isStarted() && Lv::services().session().state().isSignedIn();
}

} // namespace

PaymentEvents &PaymentEvents::instance()
{
    static auto *events = new PaymentEvents;
    return *events;
}

PaymentController::PaymentController(QObject *parent)
    : QObject(parent), m_clock(&Clock::system())
{
    qRegisterMetaType<lv::Purchase>();
    // Back from the browser: ask again.
    if (qGuiApp)
        connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            // Harmless with nothing to follow: check() returns at once without a pending id,
            // during another check or when signed out.
            if (state == Qt::ApplicationActive)
                checkAgain();
        });
}

PaymentController::~PaymentController() = default;

void PaymentController::setClock(Clock *clock)
{
    // Null goes back to the system clock. The controller does not own the clock, which must
    // outlive any poll using it.
    m_clock = clock ? clock : &Clock::system();
}

QString PaymentController::idempotencyKey()
{
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    // The explicit length keeps zero bytes, and each byte gives two digits, so 10 becomes "0a" and
    // 16 bytes give 32 digits.
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes).toHex());
}

QCoro::Task<std::optional<QString>> PaymentController::start(Plan plan, std::optional<QString> couponCode,
                                                             bool openBrowser)
{
    if (m_starting)
        co_return std::nullopt;
    const auto self = guardThis(this);
    m_starting = true;
    notify();
    // Taken before the request, so that a reset during the wait shows as a difference afterwards.
    const quint64 generation = m_generation;
    std::optional<QString> answer;
    std::shared_ptr<FinanceRepository> finance = Lv::read(financeRepositoryProvider);
    const ApiResult<PurchaseStart> result = co_await finance->purchase(plan.id, couponCode, idempotencyKey());
    if (!self)
        co_return std::nullopt;
    if (generation != m_generation) {
        // The user who started it is gone: neither stored nor followed for the next one.
    } else if (const ApiFailure *failure = result.failure()) {
        answer = FailureText::of(*failure);
    } else {
        const PurchaseStart &started = result.success()->data;
        if (started.purchase.id <= 0) {
            // Nothing to follow: a purchase 0 would be stored and polled for ever.
            answer = FailureText::of(ApiFailure(InvalidResponseFailure{0, QStringLiteral("purchase without an id"), {}}));
        } else if (isFinal(started.purchase.status)) {
            co_await finish(started.purchase);
        } else {
            // Set and stored before the browser opens, so the purchase can be picked up again if
            // the application ends while the user pays.
            m_pending = started.purchase.id;
            co_await Lv::services().preferences().write(kStoreKey, QString::number(started.purchase.id));
            if (!self)
                co_return std::nullopt;
            notify();
            // Only a web page leaves the application (ExternalUrl refuses anything else).
            const QString page = started.paymentUrl.value_or(QString());
            // The address is checked even when openBrowser is false; that flag skips just the
            // opening. On a refusal the purchase stays pending and stored, and checkAgain() can
            // still follow it.
            const bool opened = ExternalUrl::isAllowed(QUrl(page.trimmed(), QUrl::StrictMode))
                && (!openBrowser || ExternalUrl::open(page));
            if (!opened)
                answer = kPageNotOpened;
            else
                fireAndForget(check(), QStringLiteral("payment check"));
        }
    }
    if (!self)
        co_return answer;
    m_starting = false;
    notify();
    co_return answer;
}

QCoro::Task<> PaymentController::check()
{
    if (!m_pending || m_checking || !signedIn())
        co_return;
    const auto self = guardThis(this);
    const qint64 id = *m_pending;
    const quint64 generation = m_generation;
    m_checking = true;
    notify();
    // Started at 1,000,000 ms, the poll has its deadline at 1,180,000 ms. It is compared after an
    // answer, so even a slow service is asked once.
    const qint64 deadline = m_clock->nowMs() + kLimitMs;
    std::shared_ptr<FinanceRepository> finance = Lv::read(financeRepositoryProvider);
    for (;;) {
        // An empty optional also differs from the id, so dismiss() or clear() during the sleep
        // ends the loop here.
        if (m_pending != id)
            break;
        const ApiResult<Purchase> status = co_await finance->purchaseStatus(id);
        if (!self)
            co_return;
        if (generation != m_generation)
            break;
        if (const auto *success = status.success(); success && isFinal(success->data.status)) {
            co_await finish(success->data);
            break;
        }
        // Other failures, such as a lost connection, do not end the poll; it asks again until the
        // deadline.
        if (const ApiFailure *failure = status.failure()) {
            const ServerFailure *server = failure->server();
            if (server && server->code == QLatin1String("finance_purchase_not_found")) {
                co_await clear();
                break;
            }
        }
        if (m_clock->nowMs() > deadline)
            break;
        co_await m_clock->sleep(kPollMs);
        if (!self)
            co_return;
    }
    if (!self)
        co_return;
    // Running out of time leaves m_pending and the stored id alone, so a return to the foreground
    // starts a new round.
    m_checking = false;
    notify();
}

QCoro::Task<> PaymentController::finish(Purchase purchase)
{
    const auto self = guardThis(this);
    // Cleared before the signals, so listeners find no pending purchase and an id set in response
    // is not wiped.
    co_await clear();
    if (!self)
        co_return;
    if (purchase.status == PurchaseStatus::completed)
        PaymentEvents::notifyCompleted(purchase);
    Q_EMIT results(purchase);
}

QCoro::Task<> PaymentController::clear()
{
    const auto self = guardThis(this);
    // Emptied before the wait on the store, which stops a running poll without waiting for the
    // removal.
    m_pending.reset();
    if (Lv::isStarted())
        co_await Lv::services().preferences().remove(kStoreKey);
    if (self)
        notify();
}

QCoro::Task<> PaymentController::restorePending()
{
    if (m_pending || !Lv::isStarted())
        co_return;
    const auto self = guardThis(this);
    const StoreRead stored = co_await Lv::services().preferences().read(kStoreKey);
    // m_pending is tested again because start() may have set a newer purchase during the read, and
    // that one wins.
    if (!self || m_pending || !stored.value)
        co_return;
    bool ok = false;
    const qint64 id = stored.value->toLongLong(&ok);
    if (!ok)
        co_return;
    m_pending = id;
    notify();
    co_await check();
}

void PaymentController::restore()
{
    fireAndForget(restorePending(), QStringLiteral("payment restore"));
}

void PaymentController::checkAgain()
{
    fireAndForget(check(), QStringLiteral("payment check"));
}

void PaymentController::dismiss()
{
    m_pending.reset();
    notify();
}

void PaymentController::reset()
{
    // The stored id goes with the user: the next one never polls it, nor sees
    // the result of an answer still under way.
    ++m_generation;
    fireAndForget(clear(), QStringLiteral("payment clear"));
}

} // namespace lv
