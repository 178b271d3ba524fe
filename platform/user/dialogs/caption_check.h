// The caption check of a program's dialog templates (see caption_check.cpp).
#pragma once
#include <string>
#include <vector>

namespace plat::dlg {

// One line for each caption that is wider (or, wrapped, taller) than its control's
// text area, and for each check box or radio caption that runs into the next control
// on its line or its group's frame, over every registered template; empty when all
// fit.
std::vector<std::string> caption_faults();
// Writes caption_faults() to `path`, one a line; 0 when none, 1 when some, 2 when
// the file cannot be written.
int write_caption_faults(const char* path);

}  // namespace plat::dlg
