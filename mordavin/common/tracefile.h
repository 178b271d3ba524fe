// The trace file at the start of a run: a developer start deletes it; any other start
// keeps it as "tr<n>.txt" beside it, with at most kOldTraces old files.
#pragma once

inline constexpr int kOldTraces = 10;

void start_trace_file(bool developer);
