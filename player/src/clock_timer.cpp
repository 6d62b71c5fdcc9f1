/*
 * Calls back after an interval, once or repeatedly, by sleeping on a Clock in detached coroutines.
 * A pending sleep is not interrupted: start() and stop() raise m_generation, and a sleep that
 * wakes with an older number ends without firing.
 */
#include "clock_timer.h"

#include "support/clock.h"
#include "support/fire_and_forget.h"
#include "support/this_guard.h"

namespace lv {

ClockTimer::ClockTimer(Clock &clock, QObject *parent) : QObject(parent), m_clock(clock) { }

void ClockTimer::start(qint64 intervalMs, bool periodic, std::function<void()> onFire)
{
    m_intervalMs = intervalMs;
    m_periodic = periodic;
    m_onFire = std::move(onFire);
    m_active = true;
    schedule(++m_generation);
}

void ClockTimer::stop()
{
    m_active = false;
    ++m_generation;
}

void ClockTimer::schedule(quint64 generation)
{
    fireAndForget(
        [](ClockTimer *timer, Clock &clock, qint64 ms, quint64 generation) -> QCoro::Task<> {
            const auto self = guardThis(timer);
            co_await clock.sleep(ms);
            if (!self || self->m_generation != generation || !self->m_active)
                co_return;
            // State is settled before the callback runs: a stop() inside it also voids the next
            // sleep, and a start() inside a one-shot callback is not overwritten.
            if (self->m_periodic)
                self->schedule(generation);
            else
                self->m_active = false;
            // The callback may stop, restart or delete the timer; a copy keeps it alive.
            const std::function<void()> onFire = self->m_onFire;
            if (onFire)
                onFire();
        }(this, m_clock, m_intervalMs, generation),
        QStringLiteral("ClockTimer"));
}

} // namespace lv
