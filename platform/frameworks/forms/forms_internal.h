// What the run time's files share among themselves.
#pragma once
#include "winapi.h"

namespace forms::detail {

// The hidden application window: it carries the timers and names the program for
// App::PrevInstance.
HWND app_window();
// The same when it exists now (never made by the call).
HWND app_window_if_any();
// A timer of that window fell due.
void fire_timer(UINT_PTR id);
// Forms loaded now.
int loaded_count();
// Every message of the run time's loops passes here first: mouse rests over a control
// with a tip text show the tip; clicks and keys hide it.
void tooltip_input(const MSG& m);
// The tip box's window, or null when no tip was shown yet.
HWND tooltip_window();

}  // namespace forms::detail
