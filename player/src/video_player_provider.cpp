#include "video_player_provider.h"

#include "media_kit_engine.h"
#include "player_preferences.h"
#include "player_window.h"

#include "support/fire_and_forget.h"

#include <algorithm>

namespace lv {

namespace {

const QString kVolumeKey = QStringLiteral("pref_volume");

} // namespace

VideoPlayerProvider::VideoPlayerProvider(PlaybackRequest request, Services services, PlayerWindow *window,
                                         MakeEngine makeEngine, QObject *parent)
    : PlayerFacade(std::move(request), std::move(services), parent), m_window(window)
{
    m_engine = makeEngine ? makeEngine() : new MediaKitEngine();
    if (m_engine)
        m_engine->setParent(this);
    if (m_window) {
        // The flag follows the window, also when the window manager changes it.
        connect(m_window, &PlayerWindow::fullScreenChanged, this, [this] {
            if (!isDisposed() && m_window && m_isFullscreen != m_window->isFullScreen()) {
                m_isFullscreen = m_window->isFullScreen();
                notify();
            }
        });
    }
}

VideoPlayerProvider::~VideoPlayerProvider()
{
    dispose();
}

QCoro::Task<PlayerEngine *> VideoPlayerProvider::createEngine()
{
    co_return isDisposed() ? nullptr : m_engine.data();
}

void VideoPlayerProvider::loadPlatformPrefs(PlayerPreferences &preferences)
{
    m_volume = preferences.readReal(kVolumeKey).value_or(100);
    if (m_engine)
        fireAndForget(m_engine->setVolume(m_volume), QStringLiteral("MediaKitEngine.setVolume"));
}

void VideoPlayerProvider::savePrefs()
{
    PlayerFacade::savePrefs();
    if (PlayerPreferences *prefs = preferences())
        prefs->writeReal(kVolumeKey, m_volume);
}

void VideoPlayerProvider::onPointerMove()
{
    if (!controlsVisible() && !settingsOpen() && !episodesOpen())
        setControlsVisible(true);
    startHideTimer();
}

void VideoPlayerProvider::setVolumeDirect(double level)
{
    m_volume = std::clamp(level, 0.0, 100.0);
    if (m_engine)
        fireAndForget(m_engine->setVolume(m_volume), QStringLiteral("MediaKitEngine.setVolume"));
    savePrefs();
    notify();
    startHideTimer();
}

void VideoPlayerProvider::changeVolumeRelative(double step)
{
    setVolumeDirect(m_volume + step);
}

void VideoPlayerProvider::toggleMute()
{
    if (m_volume > 0) {
        m_volumeBeforeMute = m_volume;
        setVolumeDirect(0);
    } else {
        setVolumeDirect(m_volumeBeforeMute > 0 ? m_volumeBeforeMute : 100);
    }
}

void VideoPlayerProvider::toggleFullscreen()
{
    m_isFullscreen = !m_isFullscreen;
    if (m_window) {
        m_window->setFullScreen(m_isFullscreen);
        // What the window did, not what was asked: a refused switch leaves the
        // flag as it was, so Escape still closes the page.
        m_isFullscreen = m_window->isFullScreen();
    }
    notify();
}

void VideoPlayerProvider::dispose()
{
    if (isDisposed())
        return;
    if (m_window) {
        // Leaving full screen is not shown: the page is going.
        disconnect(m_window, nullptr, this, nullptr);
        if (m_isFullscreen || m_window->isFullScreen())
            m_window->setFullScreen(false);
    }
    // The controller never took the engine (a failed start, nothing to play,
    // an early close): it is released here.
    if (m_engine && m_engine->parent() == this) {
        fireAndForget(m_engine->dispose(), QStringLiteral("MediaKitEngine.dispose"));
        m_engine->deleteLater();
    }
    PlayerFacade::dispose();
}

} // namespace lv
