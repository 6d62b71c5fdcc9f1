#include "mpv_handle.h"

#include <mpv/client.h>

namespace lv {

MpvHandle createMpvHandle()
{
    mpv_handle *handle = mpv_create();
    if (!handle)
        return {};
    // Waits for the player's threads to end.
    return MpvHandle(handle, [](mpv_handle *h) { mpv_terminate_destroy(h); });
}

} // namespace lv
