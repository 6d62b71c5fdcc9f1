#pragma once

// The composition root: what the frame is made of. The frame knows the
// application-wide holders by name, the per-user reset by its steps and the
// server actions by where they lead; this gives each its implementation from
// the areas. A program registers it once, before anything reads a holder
// (static_qml_modules.h does, for the app and every test program).
#include "utils/open_action.h"

namespace lv {

class ShellProvider;

void registerComposition();

// Server actions carried out through `shell`'s navigation.
ActionTargets shellActionTargets(ShellProvider &shell);

} // namespace lv
