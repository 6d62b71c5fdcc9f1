#include "media_engine.h"

#include <mpv/client.h>

#include <clocale>

namespace lv {

bool initMediaEngine()
{
    // libmpv refuses to start unless numbers are formatted the C way.
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *probe = mpv_create();
    if (!probe)
        return false;
    mpv_destroy(probe);
    return true;
}

} // namespace lv
