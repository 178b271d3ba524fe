// Tip texts of the controls of a top-level window, shown by the tooltip control: one
// tooltip for each top-level window, made with its first control that has a tip.
#pragma once
#include <string>

#include "win_types.h"

namespace plat::dlg {

// Adds `control` with `text` to the tooltip of its top-level window; the tooltip
// watches the control's mouse messages itself.
void add_window_tip(HWND control, const std::string& text);

}  // namespace plat::dlg
