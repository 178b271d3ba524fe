// Holding the keyboard and pointer for a full-screen saver on X11.
#pragma once
#include <SDL.h>

namespace plat::backend {

// An SDL window's X11 connection and window id (null display where it is not on X11).
struct X11Window {
  void* display = nullptr;
  unsigned long id = 0;
};
X11Window x11_window_of(SDL_Window* window);

// With `hold`, grabs the keyboard and the pointer for the window and raises it, so the
// window manager's task-switching keys and other clients never reach what is behind
// it; true when both grabs were taken (a grab held by another client fails until it is
// let go); asked again while they are held, both stay. Without, lets both go, done at
// the server on return. False where the window is not on X11. Callable from any thread
// (SDL makes its connection thread-safe).
bool x11_hold_input(const X11Window& window, bool hold);

}  // namespace plat::backend
