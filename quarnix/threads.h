// The drawing and palette threads: the drawing thread loads the scheme and runs the
// frame loop over the enabled modules, the palette thread steps the palette. The
// window thread starts, pauses and stops them through the flags below; pausing and
// stopping are cooperative points in both loops.
#pragma once
#include <atomic>
#include <cstdint>

#include "controls.h"
#include "winapi.h"

namespace quarnix {

// Set by the window thread when it starts the drawing thread, cleared to stop both.
extern std::atomic<bool> g_running;
extern std::atomic<bool> g_palette_ready;
extern std::atomic<std::uint32_t> g_frame_counter;
extern std::atomic<bool> g_autorun_started;
extern std::atomic<bool> g_drawing_suspended;
extern std::atomic<bool> g_palette_suspended;
extern std::atomic<bool> g_mode_switched;
// Drawing and palette threads started and not yet ended (counted by their starter).
extern std::atomic<int> g_workers;

// How long each side waits for the thread it stops: the window thread longer than
// the drawing thread, which stops the palette thread inside that time.
inline constexpr DWORD kDrawingStopWait = 3000;
inline constexpr DWORD kPaletteStopWait = 2000;
// How long the drawing thread waits for the palette's first regeneration.
inline constexpr DWORD kPaletteReadyWait = 5000;

DWORD WINAPI DrawingThreadProc(LPVOID window);
DWORD WINAPI PaletteThreadProc(LPVOID window);
void SetupDrawingDC(HDC dc, HWND window);

// Waits up to `wait_ms` for a worker; one that does not end is recorded as left
// running (exit code 42 in the event log). The handle is closed and cleared.
void StopWorker(HANDLE& thread, DWORD wait_ms, const char* what);

// Starts a worker thread counted in g_workers; the thread procedure holds a WorkerEnd
// for its whole run. Null when the thread cannot be made.
HANDLE StartWorker(LPTHREAD_START_ROUTINE proc, LPVOID param);
struct WorkerEnd {
  WorkerEnd() = default;
  WorkerEnd(const WorkerEnd&) = delete;
  WorkerEnd& operator=(const WorkerEnd&) = delete;
  ~WorkerEnd();
};
// The end of the program: after the stop protocol, a worker left running (or a picture
// loader the Slide Show left) still uses the program's state until it sees its stop
// flag, so this waits until every one of them has ended.
void WaitForWorkersToEnd();

// One module's share of a frame by its Strength: returns how many times Step ran.
int StepModuleForFrame(EffectModule* m, std::uint32_t frame);

// The analyser's command line: its path quoted, then /PPLAY.
bool StartAnalyser(const char* path);

}  // namespace quarnix
