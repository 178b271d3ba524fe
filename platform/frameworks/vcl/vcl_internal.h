// What the parts of the forms library share among themselves.
#pragma once
#include "winapi.h"

namespace vcl::detail {

// Posted to the utility window when a synchronised call waits.
inline constexpr UINT kSyncMessage = WM_APP + 0x3F00;

// The application's hidden window (null before the application exists).
HWND utility_window();
void note_main_thread();

}  // namespace vcl::detail
