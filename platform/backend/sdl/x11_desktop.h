// The desktop window on X11: asking the window manager for no frame of its own, and
// handing a move of the window to the window manager.
#pragma once
#include "backend/sdl/x11_hold.h"

namespace plat::backend {

// Whether a window manager runs on the window's screen and moves windows for their
// programs (_NET_WM_MOVERESIZE among what it supports).
bool x11_wm_moves(const X11Window& window);

// Hands the move of the window to the window manager, as the left button held where
// the pointer is drags it: lets go of the pointer (the press's implicit grab) so the
// manager can take it, and queues a release of that button for the window, since the
// real release goes to the manager. False where the window is not on X11.
bool x11_hand_move(const X11Window& window);

// Where the window's top left corner is on the root window now, asked of the server
// (SDL's idea of it can be off after a window manager frames the window). False where
// the window is not on X11.
bool x11_window_origin(const X11Window& window, int* x, int* y);

// Where the pointer is now relative to the window's top left corner. False where the
// window is not on X11.
bool x11_pointer_in(const X11Window& window, int* x, int* y);

}  // namespace plat::backend
