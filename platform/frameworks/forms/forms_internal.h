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
// Posted to the application window when a decoding that a PictureLoad waits for ends;
// the window then hands the finished pictures to their loads.
inline constexpr UINT kPictureDecodedMessage = WM_USER + 0x200;
void deliver_decoded_pictures();
// After a message was handled: a focus that moved within a form becomes the form's
// active control, and the default button's mark follows it.
void focus_moved();

}  // namespace forms::detail
