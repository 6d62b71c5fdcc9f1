#include "http/server_clock.h"

#include <cstdlib>

namespace lv {

void ServerClock::sync(qint64 serverTime, bool trusted)
{
    const qint64 candidate = serverTime - m_device.nowSeconds();
    if (std::llabs(candidate - m_offset) < 5) {
        m_pending.reset();
        return;
    }
    if (trusted || std::llabs(candidate - m_offset) <= 300) {
        m_offset = candidate;
        m_pending.reset();
        return;
    }
    // A big jump from one untrusted answer is believed only when the next one agrees.
    if (m_pending && std::llabs(candidate - *m_pending) < 5) {
        m_offset = candidate;
        m_pending.reset();
    } else {
        m_pending = candidate;
    }
}

} // namespace lv
