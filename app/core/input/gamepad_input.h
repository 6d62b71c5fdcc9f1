#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

struct _SDL_GameController;

namespace lv {

// Game pads through SDL's game-controller interface, polled on the UI thread.
// Their buttons become the keys a remote control sends, delivered to the
// window like real keys (so FocusNavigator and the focused item see them):
// D-pad → arrows (repeating while held), A → Select, B → Escape, Back → Back,
// the right and left shoulders → Ctrl+Tab and Ctrl+Shift+Tab (the next and
// previous area).
class GamepadInput : public QObject
{
    Q_OBJECT

public:
    explicit GamepadInput(QObject *parent = nullptr);
    ~GamepadInput() override;

    // Starts polling for `window`; false when SDL's controller support is
    // unavailable (then no game pad works and nothing else changes).
    bool start(QQuickWindow *window);
    void stop();
    bool isRunning() const { return m_poll.isActive(); }
    int controllerCount() const { return int(m_controllers.size()); }

    // One polling round (the timer runs it every 16 ms).
    void poll();

    static constexpr int kPollMs = 16;
    static constexpr int kRepeatDelayMs = 400;
    static constexpr int kRepeatIntervalMs = 90;

Q_SIGNALS:
    void controllersChanged();

private:
    void press(int key);
    void release(int key);
    void sendKey(QEvent::Type type, int key, bool autoRepeat);
    void closeAll();

    QPointer<QQuickWindow> m_window;
    QHash<int, _SDL_GameController *> m_controllers; // by joystick instance id
    QTimer m_poll;
    QTimer m_repeat;
    int m_heldKey = 0;
    bool m_sdlReady = false;
};

} // namespace lv
