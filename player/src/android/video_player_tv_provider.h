#pragma once

#include "player_facade.h"

namespace lv {

// The television form of the player facade: its engine is the Android host's
// media player, made by Media3Engine::create at the controller's first open.
// It sits beside the desktop form; nothing in the desktop application creates it.
class VideoPlayerTvProvider : public PlayerFacade
{
    Q_OBJECT

public:
    using PlayerFacade::PlayerFacade;

protected:
    [[nodiscard]] QCoro::Task<PlayerEngine *> createEngine() override;
};

} // namespace lv
