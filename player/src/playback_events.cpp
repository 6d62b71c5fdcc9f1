/*
 * Publishes page closings through one shared object, built on first use.
 */
#include "playback_events.h"

namespace lv {

PlaybackEvents &PlaybackEvents::instance()
{
    static PlaybackEvents events;
    return events;
}

void PlaybackEvents::notifyClosed(qint64 contentId)
{
    // Directly connected slots run before this returns.
    Q_EMIT instance().closed(contentId);
}

} // namespace lv
