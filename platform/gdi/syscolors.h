// The system colours: one writable table for the process. GetSysColor and SetSysColors
// read and change it; FillRect with (HBRUSH)(COLOR_x + 1), the system colour brushes,
// the bevels, the controls and the window frame all paint from it.
#pragma once
#include "win_gdi.h"

namespace plat::gdi {

inline constexpr int kSysColorCount = 31;

COLORREF sys_color(int index);  // 0 outside the table
// The brush of a system colour: solid, following the colour when it changes, and left
// alone by DeleteObject (as the brushes of GetSysColorBrush are). Null outside the table.
HBRUSH sys_color_brush(int index);
// Sets the listed colours; indexes outside the table are skipped.
void set_sys_colors(int count, const int* indexes, const COLORREF* colors);

}  // namespace plat::gdi
