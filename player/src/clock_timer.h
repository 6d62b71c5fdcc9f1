#pragma once

#include <QObject>

#include <functional>

namespace lv {

class Clock;

// A one-shot or periodic timer that waits through the injectable clock, so the
// player's 25 s, 20 s and 6 s rules are tested by moving a ManualClock.
// Stopping it (or starting it again) drops the wait in progress.
class ClockTimer : public QObject
{
    Q_OBJECT

public:
    explicit ClockTimer(Clock &clock, QObject *parent = nullptr);

    void start(qint64 intervalMs, bool periodic, std::function<void()> onFire);
    void stop();
    bool isActive() const { return m_active; }

private:
    void schedule(quint64 generation);

    Clock &m_clock;
    qint64 m_intervalMs = 0;
    bool m_periodic = false;
    bool m_active = false;
    quint64 m_generation = 0;
    std::function<void()> m_onFire;
};

} // namespace lv
