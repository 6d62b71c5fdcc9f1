// SDL serves only the game pads, and it pulls in the sound and windowing
// libraries it could use: it is opened on the first call into it (after the
// window's first frame), not at process start.
#include "support/on_demand_library.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

namespace {

#ifdef Q_OS_WIN
LV_ON_DEMAND_LIBRARY("SDL2", 0)
#else
LV_ON_DEMAND_LIBRARY("SDL2-2.0", 0)
#endif

} // namespace

LV_ON_DEMAND_CALL(const char *, SDL_GetError, (void), (), "SDL is not available")
LV_ON_DEMAND_VOID(SDL_SetMainReady, (void), ())
LV_ON_DEMAND_CALL(SDL_bool, SDL_SetHint, (const char *name, const char *value), (name, value), SDL_FALSE)
LV_ON_DEMAND_CALL(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
LV_ON_DEMAND_VOID(SDL_QuitSubSystem, (Uint32 flags), (flags))
LV_ON_DEMAND_CALL(int, SDL_PollEvent, (SDL_Event * event), (event), 0)
LV_ON_DEMAND_CALL(SDL_GameController *, SDL_GameControllerOpen, (int index), (index), nullptr)
LV_ON_DEMAND_VOID(SDL_GameControllerClose, (SDL_GameController * controller), (controller))
LV_ON_DEMAND_CALL(SDL_Joystick *, SDL_GameControllerGetJoystick, (SDL_GameController * controller), (controller),
                  nullptr)
LV_ON_DEMAND_CALL(SDL_JoystickID, SDL_JoystickInstanceID, (SDL_Joystick * joystick), (joystick), -1)
// Virtual pads, for the tests.
LV_ON_DEMAND_CALL(int, SDL_JoystickAttachVirtual, (SDL_JoystickType type, int axes, int buttons, int hats),
                  (type, axes, buttons, hats), -1)
LV_ON_DEMAND_CALL(int, SDL_JoystickDetachVirtual, (int index), (index), -1)
LV_ON_DEMAND_CALL(SDL_Joystick *, SDL_JoystickOpen, (int index), (index), nullptr)
LV_ON_DEMAND_VOID(SDL_JoystickClose, (SDL_Joystick * joystick), (joystick))
LV_ON_DEMAND_CALL(int, SDL_JoystickSetVirtualButton, (SDL_Joystick * joystick, int button, Uint8 value),
                  (joystick, button, value), -1)
