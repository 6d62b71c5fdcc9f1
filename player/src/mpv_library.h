#pragma once

namespace lv {

// libmpv is opened on its first use instead of at process start: it pulls in
// some two hundred libraries, which the splash screen does not need. Where it
// cannot be opened, mpv_create() returns null, as it does when it fails.

// Opens it on a thread of its own, once, so that the first player finds it
// ready; a caller that needs it sooner waits for that opening to end.
void preloadMpvLibrary();

// Opens it now (once per process); false when it cannot be opened.
bool loadMpvLibrary();

} // namespace lv
