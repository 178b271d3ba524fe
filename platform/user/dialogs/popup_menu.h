// A popup menu shown on a display, for TrackPopupMenu.
#pragma once
#include "win_user.h"

namespace plat::user {

// Shows `menu` at (x, y) (aligned by the TPM_ flags, kept on the screen) and tracks the
// mouse and keyboard in a loop of its own until the user chooses an enabled item (its
// id) or dismisses the menu (0). Messages for other windows are dispatched meanwhile.
UINT track_menu_on_display(HMENU menu, UINT flags, int x, int y, HWND owner);

}  // namespace plat::user
