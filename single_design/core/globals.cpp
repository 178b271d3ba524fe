// The process-wide values of the single-design shell, read by the library and the designs.
#include "shell.h"

SaveWin* swin = nullptr;
bool dev_mode = false;
bool trace_on = false;
bool cursor_hidden = false;
std::uint32_t run_total = 0;
std::uint32_t fade_total = 0;
std::int32_t layout_phase = 0;
bool dialog_up = false;
bool wait_done = false;
int picture_count = 0;
bool palette_building = false;
