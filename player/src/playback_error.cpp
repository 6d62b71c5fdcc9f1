/*
 * Stores an engine error's parts and judges network trouble from the code name alone.
 */
#include "playback_error.h"

namespace lv {

PlaybackError::PlaybackError(QString code, std::optional<QString> message, std::optional<int> httpStatus)
    : m_code(std::move(code)), m_message(std::move(message)), m_httpStatus(httpStatus)
{
}

bool PlaybackError::isNetwork() const
{
    // Case-sensitive substring match, so a longer name containing TIMEOUT also counts.
    return m_code.contains(QLatin1String("NETWORK_CONNECTION")) || m_code.contains(QLatin1String("TIMEOUT"));
}

} // namespace lv
