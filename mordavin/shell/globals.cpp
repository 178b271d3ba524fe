// The shell's process-wide values, read by the library, the engine and the designs.
#include "savewin.h"

SaveWin* swin = nullptr;
bool dev_mode = false;
bool trace_on = false;
bool cursor_hidden = false;
std::uint32_t run_total = 0;
std::uint32_t fade_total = 0;
std::int32_t layout_phase = 0;
bool dialog_up = false;
bool t_done = false;
