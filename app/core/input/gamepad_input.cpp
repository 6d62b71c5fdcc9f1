/*
 * Turns SDL controller events into Qt key events for one window. A timer runs poll, which drains
 * SDL's queue: device events open and close controllers, and button events pass through keyFor to
 * press or release and on to sendKey. A second timer repeats a held arrow, and its key is shared
 * by all pads. Until start has initialised SDL, poll does nothing; stop undoes start, after which
 * start may be called again.
 */
#include "core/input/gamepad_input.h"

#include <QCoreApplication>
#include <QDebug>
#include <QKeyEvent>

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace lv {

namespace {

int keyFor(Uint8 button)
{
    // Zero marks a button without a key, which poll drops, so m_heldKey can use zero for "nothing
    // held".
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return Qt::Key_Up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return Qt::Key_Down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return Qt::Key_Left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return Qt::Key_Right;
    case SDL_CONTROLLER_BUTTON_A: return Qt::Key_Select;
    case SDL_CONTROLLER_BUTTON_B: return Qt::Key_Escape;
    case SDL_CONTROLLER_BUTTON_BACK: return Qt::Key_Back;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return Qt::Key_Tab;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return Qt::Key_Backtab;
    default: return 0;
    }
}

// The shoulders step between areas, as Ctrl+Tab and Ctrl+Shift+Tab do.
Qt::KeyboardModifiers modifiersFor(int key)
{
    if (key == Qt::Key_Tab)
        return Qt::ControlModifier;
    if (key == Qt::Key_Backtab)
        return Qt::ControlModifier | Qt::ShiftModifier;
    return Qt::NoModifier;
}

bool repeats(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

} // namespace

GamepadInput::GamepadInput(QObject *parent)
    : QObject(parent)
{
    m_poll.setInterval(kPollMs);
    connect(&m_poll, &QTimer::timeout, this, &GamepadInput::poll);
    // Single shot because the first wait differs from the later ones: press starts it with 400 ms
    // and each firing restarts it with 90, so a held arrow acts at about 0, 400, 490 and 580 ms.
    m_repeat.setSingleShot(true);
    connect(&m_repeat, &QTimer::timeout, this, [this] {
        if (!m_heldKey)
            return;
        sendKey(QEvent::KeyPress, m_heldKey, true);
        m_repeat.start(kRepeatIntervalMs);
    });
}

GamepadInput::~GamepadInput()
{
    stop();
}

bool GamepadInput::start(QQuickWindow *window)
{
    m_window = window;
    // Calling start again while running only changes the window and restarts the poll timer.
    if (!m_sdlReady) {
        // Our window is not SDL's, so SDL must not wait for one of its own to
        // have the focus, nor take over the process's signals.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // SDL expects this before initialisation when the program keeps its own main, as
        // SDL_MAIN_HANDLED declares.
        SDL_SetMainReady();
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            qDebug().noquote() << "Game pads unavailable:" << SDL_GetError();
            // Polling has not begun and m_sdlReady is still false, so a later start tries again.
            return false;
        }
        m_sdlReady = true;
    }
    m_poll.start();
    return true;
}

void GamepadInput::stop()
{
    m_poll.stop();
    m_repeat.stop();
    m_heldKey = 0;
    // Controllers must be closed while their subsystem is still up.
    closeAll();
    if (m_sdlReady) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_sdlReady = false;
    }
}

void GamepadInput::closeAll()
{
    for (SDL_GameController *controller : std::as_const(m_controllers))
        SDL_GameControllerClose(controller);
    // Noted before the table is cleared; the signal goes out afterwards, so listeners already read
    // a count of zero.
    const bool had = !m_controllers.isEmpty();
    m_controllers.clear();
    if (had)
        Q_EMIT controllersChanged();
}

void GamepadInput::poll()
{
    if (!m_sdlReady)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController *controller = SDL_GameControllerOpen(event.cdevice.which)) {
                // An added event carries a device index, a removed event an instance id. The table
                // is keyed by the latter so that the removal finds its entry.
                const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
                if (m_controllers.contains(id)) {
                    // Opening a controller that is already open adds a reference in SDL; this
                    // close gives it back and leaves the first one usable.
                    SDL_GameControllerClose(controller);
                } else {
                    m_controllers.insert(id, controller);
                    Q_EMIT controllersChanged();
                }
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (SDL_GameController *controller = m_controllers.take(event.cdevice.which)) {
                SDL_GameControllerClose(controller);
                // The held key does not record its pad, so the removal of any open pad ends the
                // repeat.
                m_repeat.stop();
                m_heldKey = 0;
                Q_EMIT controllersChanged();
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
            if (const int key = keyFor(event.cbutton.button))
                press(key);
            break;
        case SDL_CONTROLLERBUTTONUP:
            if (const int key = keyFor(event.cbutton.button))
                release(key);
            break;
        default:
            break;
        }
    }
}

void GamepadInput::press(int key)
{
    // A pad also drives whatever else has the screen: only the active window listens.
    if (!m_window || !m_window->isActive())
        return;
    sendKey(QEvent::KeyPress, key, false);
    if (repeats(key)) {
        // A newer arrow takes over the repeat from one still held; other keys leave it running.
        m_heldKey = key;
        m_repeat.start(kRepeatDelayMs);
    }
}

void GamepadInput::release(int key)
{
    // Holding Right, pressing Down and letting go of Right keeps Down repeating, because only the
    // latest arrow's release ends the repeat.
    if (key == m_heldKey) {
        m_heldKey = 0;
        m_repeat.stop();
    }
    // Sent even if the window is no longer active, so a press it received still gets its release.
    sendKey(QEvent::KeyRelease, key, false);
}

void GamepadInput::sendKey(QEvent::Type type, int key, bool autoRepeat)
{
    if (!m_window)
        return;
    QKeyEvent event(type, key, modifiersFor(key), QString(), autoRepeat);
    // sendEvent delivers before it returns, so the event can live on the stack.
    QCoreApplication::sendEvent(m_window, &event);
}

} // namespace lv
