// Values that the saver shell owns and the library, the engine and the designs read.
// Each program defines them (the shell does, and test programs define their own), so
// the library links without the shell.
#pragma once
#include <cstdint>

class SaveWin;

extern SaveWin* swin;             // the saver window, null while none exists
extern bool dev_mode;             // developer mode
extern bool trace_on;             // trace lines are written to the trace file
extern bool cursor_hidden;        // the "hide mouse" setting has removed the cursor
extern std::uint32_t run_total;   // run minutes of the designs shown so far
extern std::uint32_t fade_total;  // run minutes since the last full palette fade (start total)
extern std::int32_t layout_phase; // 0, 1 or 2, drawn by every reshuffle
