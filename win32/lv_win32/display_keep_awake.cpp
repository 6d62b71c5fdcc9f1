/*
 * Asks Windows to keep display and system on. The request belongs to the calling thread, so that
 * thread must also clear it.
 */
#include "lv_win32/display_keep_awake.h"

#include <windows.h>

namespace lv::win {

unsigned long keepAwakeState(bool on)
{
    return on ? (ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED) : ES_CONTINUOUS;
}

bool keepDisplayAwake(bool on)
{
    // The call returns the previous state, and zero only on failure.
    return SetThreadExecutionState(static_cast<EXECUTION_STATE>(keepAwakeState(on))) != 0;
}

} // namespace lv::win
