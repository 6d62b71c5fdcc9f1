/*
 * Sets or clears the calling thread's request for a lit display.
 */
#include "display_keep_awake_win.h"

#ifdef _WIN32
#include <windows.h>

namespace lv::win {

bool keepDisplayAwake(bool on)
{
    // ES_CONTINUOUS alone drops the earlier request.
    const EXECUTION_STATE state = on ? (ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) : ES_CONTINUOUS;
    return SetThreadExecutionState(state) != 0;
}

} // namespace lv::win
#endif
