#include "video_player_tv_provider.h"
#include "media3_engine.h"

#include <QDebug>

namespace lv {

QCoro::Task<PlayerEngine *> VideoPlayerTvProvider::createEngine()
{
    HostResult<std::unique_ptr<Media3Engine>> created = co_await Media3Engine::create();
    if (const PlatformError *error = created.error()) {
        // No engine: the controller opens nothing.
        qDebug().noquote() << "Media3Engine.create failed:" << error->toString();
        co_return nullptr;
    }
    // The controller takes the engine and disposes it, also when this page is gone by now.
    co_return created.value()->release();
}

} // namespace lv
