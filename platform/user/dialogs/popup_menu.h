// A popup menu shown on a display, for TrackPopupMenu.
#pragma once
#include "win_user.h"

namespace plat::user {

// Shows `menu` at (x, y) (placed by menu_place) and tracks the mouse and keyboard in a
// loop of its own until the user chooses an enabled item (its id) or dismisses the menu
// (0: Escape, Alt, a click outside it, the program losing the focus). Messages for
// other windows are dispatched meanwhile.
UINT track_menu_on_display(HMENU menu, UINT flags, int x, int y, HWND owner);

// Where a menu of `width` x `height` goes for the point (x, y): aligned to it by the
// TPM_ flags; a side that does not fit on the screen goes to the point's other side, so
// the point stays at one of the menu's corners; then kept on the screen.
RECT menu_place(int width, int height, UINT flags, int x, int y, int screen_w, int screen_h);

}  // namespace plat::user
