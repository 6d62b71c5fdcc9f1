/*
 * Obtains an easy-login ticket and watches it until the sign-in completes or the ticket runs out.
 * Each new ticket starts two loops, a one-second tick for the countdown and a poll for its status.
 * Counters stand in for cancellation: a loop or answer carrying an outdated number is dropped when
 * it resumes. Expiry seen by either path leads to a renewal or to the expired state.
 */
#include "easy_login_ticket_state.h"

#include "auth_provider.h"

#include "core/lv/lv.h"
#include "support/clock.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"
#include "utils/toast_utils.h"

namespace lv {

EasyLoginTicketState::EasyLoginTicketState(AuthProvider &auth, Screen screen, QObject *parent)
    : QObject(parent), m_auth(&auth), m_screen(std::move(screen))
{
}

EasyLoginTicketState::~EasyLoginTicketState()
{
    cancelTimers();
}

Clock &EasyLoginTicketState::clock() const
{
    return m_clock ? *m_clock : Lv::services().serverClock();
}

qint64 EasyLoginTicketState::pollIntervalMs(const EasyLoginTicket &ticket)
{
    // An interval of 0 s would poll without a pause.
    return qMax<qint64>(1000, std::chrono::milliseconds(ticket.pollInterval).count());
}

QString EasyLoginTicketState::remaining(qint64 msLeft)
{
    if (msLeft < 0)
        return QStringLiteral("0:00");
    const qint64 seconds = msLeft / 1000;
    // 125999 ms gives 125 whole seconds, shown as "2:05"; the last 999 ms already read "0:00".
    return QString::number(seconds / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QString EasyLoginTicketState::remainingText() const
{
    if (!m_ticket)
        return {};
    return remaining(m_ticket->expiresAt.toMSecsSinceEpoch() - clock().nowMs());
}

void EasyLoginTicketState::enter()
{
    m_autoRenewCount = 0;
    fireAndForget(startTicket(), QStringLiteral("Easy login: ticket"));
}

// Unlike enter(), this leaves the renewal count as it is, so a used-up allowance stays used up.
void EasyLoginTicketState::regenerate()
{
    fireAndForget(startTicket(), QStringLiteral("Easy login: ticket"));
}

void EasyLoginTicketState::cancelTimers()
{
    // Nothing stops at once: a sleeping loop wakes, finds its generation outdated and ends. Polls
    // already sent are judged by the ticket serial instead.
    ++m_timerGeneration;
}

QCoro::Task<> EasyLoginTicketState::startTicket()
{
    cancelTimers();
    m_loading = true;
    m_expired = false;
    m_offline = false;
    notify();
    const quint64 start = ++m_startSerial;
    const auto self = guardThis(this);
    const AuthOutcome<EasyLoginTicket> outcome = co_await m_auth->startEasyLogin();
    // A later start's ticket is the one to show, whichever answer comes first.
    if (!self || !shown() || start != m_startSerial)
        co_return;
    m_loading = false;
    if (const EasyLoginTicket *ticket = outcome.value()) {
        m_ticket = *ticket;
        ++m_ticketSerial;
        startTimers();
    } else {
        // No loop runs after a failed start, so this state stays until another start.
        m_expired = true;
        ToastUtils::instance().show(nullptr, outcome.error()->text(), ToastOptions{{}, true, {}});
    }
    notify();
}

void EasyLoginTicketState::startTimers()
{
    cancelTimers();
    fireAndForget(runTick(m_timerGeneration), QStringLiteral("Easy login: tick"));
    fireAndForget(runPoll(m_timerGeneration), QStringLiteral("Easy login: poll"));
}

QCoro::Task<> EasyLoginTicketState::runTick(quint64 generation)
{
    const auto self = guardThis(this);
    while (true) {
        co_await clock().sleep(1000);
        // The guard comes first, since the object may have gone during the sleep and its members
        // can't be read then.
        if (!self || generation != m_timerGeneration)
            co_return;
        if (!formVisible()) {
            cancelTimers();
            co_return;
        }
        // With expiry at 10000 ms, a tick at exactly 10000 goes on and one at 11000 expires the
        // ticket.
        if (clock().nowMs() > m_ticket->expiresAt.toMSecsSinceEpoch()) {
            handleExpiry();
            co_return;
        }
        notify(); // the remaining time
    }
}

QCoro::Task<> EasyLoginTicketState::runPoll(quint64 generation)
{
    const auto self = guardThis(this);
    // Read once, as a new ticket gets its own loop; the first poll comes one full interval after
    // the start.
    const qint64 interval = pollIntervalMs(*m_ticket);
    while (true) {
        co_await clock().sleep(interval);
        if (!self || generation != m_timerGeneration)
            co_return;
        if (!formVisible()) {
            cancelTimers();
            co_return;
        }
        // Like a periodic timer: the next poll does not wait for this answer.
        fireAndForget(poll(m_ticketSerial, *m_ticket), QStringLiteral("Easy login: status"));
    }
}

// The ticket is a copy because m_ticket can be replaced while the request is under way.
QCoro::Task<> EasyLoginTicketState::poll(quint64 serial, EasyLoginTicket ticket)
{
    const auto self = guardThis(this);
    const AuthOutcome<EasyLoginStatus> outcome = co_await m_auth->easyLoginStatus(std::move(ticket));
    if (!self || !shown() || serial != m_ticketSerial)
        co_return;
    const EasyLoginStatus *status = outcome.value();
    if (!status) {
        if (!m_offline) {
            m_offline = true;
            notify();
        }
        co_return; // polling goes on
    }
    if (m_offline) {
        m_offline = false;
        notify();
    }
    if (status->completed()) {
        cancelTimers();
        handOver();
    } else if (status->isExpired()) {
        handleExpiry();
    }
}

void EasyLoginTicketState::handleExpiry()
{
    cancelTimers();
    if (!shown())
        return;
    // With a limit of 3, the first three expiries after enter() renew silently and the fourth
    // shows the expired state.
    if (formVisible() && m_autoRenewCount < kMaxAutoRenewals) {
        ++m_autoRenewCount;
        fireAndForget(startTicket(), QStringLiteral("Easy login: renewal"));
        return;
    }
    m_expired = true;
    notify();
}

void EasyLoginTicketState::handOver()
{
    // A second completed answer (polls overlap) finds the hand-over done.
    if (m_handedOver)
        return;
    // Set before the call, so a repeated entry during the hand-over returns early.
    m_handedOver = true;
    m_screen.handOver();
}

} // namespace lv
