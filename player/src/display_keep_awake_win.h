#pragma once

// Windows only, no Qt: asks the system to keep the display on for this thread.
namespace lv::win {

bool keepDisplayAwake(bool on);

} // namespace lv::win
