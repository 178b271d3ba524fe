// Holding the keyboard and pointer for a full-screen saver on X11.
#pragma once
#include <SDL.h>

namespace plat::backend {

// With `hold`, grabs the keyboard and the pointer for the SDL window and raises it,
// so the window manager's task-switching keys and other clients never reach what is
// behind it; true when both grabs were taken (a grab held by another client fails
// until it is let go). Without, lets both go. False where the window is not on X11.
bool x11_hold_input(SDL_Window* window, bool hold);

}  // namespace plat::backend
