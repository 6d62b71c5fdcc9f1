/*
 * Checks the flags chosen for each setting, and that keepDisplayAwake() really applies them to the
 * calling thread.
 */
#include "lv_win32/display_keep_awake.h"
#include "test_runner.h"

#include <windows.h>

LV_TEST(keepAwakeFlags)
{
    LV_COMPARE(lv::win::keepAwakeState(true), static_cast<unsigned long>(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED));
    LV_COMPARE(lv::win::keepAwakeState(false), static_cast<unsigned long>(ES_CONTINUOUS));
}

LV_TEST(keepAwakeSetsTheThreadState)
{
    // The system answers each call with the state it replaces.
    LV_CHECK(lv::win::keepDisplayAwake(true));
    // Sets the same flags it expects to get back, so reading the state does not change it before
    // it is released.
    LV_COMPARE(SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED),
               EXECUTION_STATE(ES_CONTINUOUS | ES_DISPLAY_REQUIRED | ES_SYSTEM_REQUIRED));
    LV_CHECK(lv::win::keepDisplayAwake(false));
    LV_COMPARE(SetThreadExecutionState(ES_CONTINUOUS), EXECUTION_STATE(ES_CONTINUOUS));
}
