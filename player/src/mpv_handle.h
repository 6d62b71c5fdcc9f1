#pragma once

#include <memory>

struct mpv_handle;

namespace lv {

// One libmpv player, shared by the engine and the video item's renderer: the
// renderer frees its render context first, and the player goes with the last owner.
using MpvHandle = std::shared_ptr<mpv_handle>;

// Null when libmpv cannot make a player (such as with the wrong number locale).
MpvHandle createMpvHandle();

} // namespace lv
