#pragma once

// Standard C++ and Win32 only (no Qt).
namespace lv::win {

// The execution state asked for: display and system kept on while playing,
// plain continuous (no requirement) once stopped.
unsigned long keepAwakeState(bool on);

// Sets this thread's execution state; false when the system refused it.
bool keepDisplayAwake(bool on);

} // namespace lv::win
