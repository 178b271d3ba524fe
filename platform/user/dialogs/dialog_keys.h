// What the dialog manager and both forms libraries share of the keyboard: the letter a
// caption underlines, and the default button's mark.
#pragma once
#include <string>

#include "win_types.h"

namespace plat::dlg {

// The letter `caption` underlines with "&", in upper case ("&&" is a plain "&"); 0 when
// it has none.
char mnemonic_of(const std::string& caption);

// Gives a push button the default button's mark, or takes it away; the button repaints
// only when its mark changes.
void mark_default(HWND button, bool mark);

}  // namespace plat::dlg
