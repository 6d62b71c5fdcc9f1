/*
 * Backs real and virtual waiting: the system clock suspends on a Qt timer, while the manual one
 * parks each sleeper in a list and takes it out again when time is advanced past its deadline.
 */
#include "support/clock.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>

#include <algorithm>

namespace lv {

Clock &Clock::system()
{
    static SystemClock clock;
    return clock;
}

QCoro::Task<> SystemClock::sleep(qint64 ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(std::chrono::milliseconds(std::max<qint64>(ms, 0)));
    co_await timer;
}

QCoro::Task<> ManualClock::sleep(qint64 ms)
{
    auto waker = std::make_shared<ManualClockWaker>();
    // A negative wait counts as zero, yet even a zero wait stays parked until the next advanceMs
    // call.
    m_sleepers.append({m_nowMs + std::max<qint64>(ms, 0), m_nextOrder++, waker});
    co_await qCoro(waker.get(), &ManualClockWaker::fired);
}

void ManualClock::advanceMs(qint64 ms)
{
    const qint64 target = m_nowMs + ms;
    for (;;) {
        auto next = std::min_element(m_sleepers.begin(), m_sleepers.end(),
                                     [](const Sleeper &a, const Sleeper &b) {
                                         return a.deadlineMs != b.deadlineMs ? a.deadlineMs < b.deadlineMs
                                                                             : a.order < b.order;
                                     });
        if (next == m_sleepers.end() || next->deadlineMs > target)
            break;
        // Taken out before the emit, since a slot that starts another sleep would change the list
        // and invalidate the iterator.
        Sleeper due = *next;
        m_sleepers.erase(next);
        // Keeps time from stepping back when setMs has already jumped past this deadline.
        m_nowMs = std::max(m_nowMs, due.deadlineMs);
        Q_EMIT due.waker->fired();
    }
    m_nowMs = target;
}

} // namespace lv
