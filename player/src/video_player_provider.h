#pragma once

#include "media_kit_engine.h"
#include "player_facade.h"
#include "player_window.h"

#include <QPointer>

namespace lv {

// The desktop form of the player facade: its engine is libmpv's, and it adds
// the volume with mute (kept under "pref_volume") and the window's full screen.
class VideoPlayerProvider : public PlayerFacade
{
    Q_OBJECT
    Q_PROPERTY(lv::MediaKitEngine *engine READ engine CONSTANT)
    Q_PROPERTY(double volume READ volume NOTIFY changed)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY changed)

public:
    // The engine hook: how the provider makes its engine (tests give one without a picture).
    using MakeEngine = std::function<MediaKitEngine *()>;

    VideoPlayerProvider(PlaybackRequest request, Services services, PlayerWindow *window = nullptr,
                        MakeEngine makeEngine = {}, QObject *parent = nullptr);
    ~VideoPlayerProvider() override;

    MediaKitEngine *engine() const { return m_engine; }
    double volume() const { return m_volume; }
    bool isFullscreen() const { return m_isFullscreen; }

    Q_INVOKABLE void onPointerMove();
    Q_INVOKABLE void setVolumeDirect(double level);
    Q_INVOKABLE void changeVolumeRelative(double step);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleFullscreen();
    void dispose() override;

protected:
    [[nodiscard]] QCoro::Task<PlayerEngine *> createEngine() override;
    void loadPlatformPrefs(PlayerPreferences &preferences) override;
    void savePrefs() override;

private:
    QPointer<MediaKitEngine> m_engine;
    QPointer<PlayerWindow> m_window;
    double m_volume = 100;
    double m_volumeBeforeMute = 100;
    bool m_isFullscreen = false;
};

} // namespace lv
