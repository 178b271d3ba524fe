// The shell's values, defined here so that the foundation's fuzz targets link
// without the shell.
#include "ftglobals.h"

SaveWin* swin = nullptr;
bool dev_mode = false;
bool trace_on = false;
bool cursor_hidden = false;
std::uint32_t run_total = 0;
std::uint32_t fade_total = 0;
std::int32_t layout_phase = 0;
