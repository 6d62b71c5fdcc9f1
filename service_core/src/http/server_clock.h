#pragma once

#include "support/clock.h"

#include <optional>

namespace lv {

// Device time corrected by what the service's answers say its time is, so the
// signature timestamp stays within the service's tolerance on a wrong device clock.
// As a Clock it reads the corrected time, for the expiry checks of tokens.
class ServerClock final : public Clock
{
public:
    explicit ServerClock(Clock &device = Clock::system()) : m_device(device) { }

    void sync(qint64 serverTime, bool trusted = false);

    qint64 offset() const { return m_offset; }
    Clock &device() const { return m_device; }
    std::optional<qint64> pending() const { return m_pending; }

    qint64 nowMs() const override { return m_device.nowMs() + m_offset * 1000; }
    [[nodiscard]] QCoro::Task<> sleep(qint64 ms) override { return m_device.sleep(ms); }

private:
    Clock &m_device;
    qint64 m_offset = 0;
    std::optional<qint64> m_pending;
};

} // namespace lv
