#pragma once

namespace lv {

// Brings up the media engine once per process; false when libmpv cannot be used.
bool initMediaEngine();

} // namespace lv
