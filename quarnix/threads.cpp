/*
 * Runs the two threads that animate the window: one steps the enabled modules frame by frame, the
 * other steps the palette they draw with. The drawing thread creates the palette animator, starts
 * the palette thread and waits a limited time for the first colours before it starts the modules.
 * Both loops watch the shared running flag and have a suspend flag each. On the way out the
 * drawing thread clears the running flag and frees the animator only once the palette thread has
 * finished with it.
 */
#include "threads.h"

#include <cstring>
#include <exception>

#include "module_table.h"
#include "overlays.h"
#include "palette.h"
#include "random_module.h"
#include "schemes.h"
#include "slideshow.h"
#include "sound_link.h"
#include "win_crt.h"

namespace quarnix {

std::atomic<bool> g_running{true};
std::atomic<bool> g_palette_ready{false};
std::atomic<std::uint32_t> g_frame_counter{0};
std::atomic<bool> g_autorun_started{false};
std::atomic<bool> g_drawing_suspended{false};
std::atomic<bool> g_palette_suspended{false};
std::atomic<bool> g_mode_switched{false};
std::atomic<int> g_workers{0};

namespace {

HANDLE g_palette_thread = nullptr;
std::atomic<bool> g_palette_alive{false};  // the palette thread has started and not ended

// A paused thread waits here until resumed or told to stop.
void pause_point(const std::atomic<bool>& suspended) {
  while (suspended.load() && g_running.load()) Sleep(10);
}

// The shared pointer is emptied under its lock before the animator is freed, so whoever takes that
// lock afterwards finds null and not a dying object. The modules' own copies are cleared as well.
void release_palette() {
  PaletteAnimator* pal;
  {
    std::lock_guard g(g_palette_ptr_lock);
    pal = g_palette.exchange(nullptr);
  }
  ReleasePaletteAnimator(pal);
  for (EffectModule& m : g_modules) m.palette = nullptr;
}

// The started flag stays false when autorun is off or the analyser already runs. Otherwise it ends
// true even if no path was found or the launch failed.
void autorun(HWND window) {
  g_autorun_started = false;
  SoundLinkView* v = SoundLink();
  if (!g_scheme.AutoRun || (v && v->analyser_running())) return;
  HKEY key;
  if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, "Software\\Tormeline", 0, KEY_READ, &key) == ERROR_SUCCESS) {
    char path[261] = {};
    // One byte less than the buffer, because a registry string may come back without its
    // terminator; path[260] is then set to zero.
    DWORD size = 260, type = 0;
    bool found = RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(path), &size) == ERROR_SUCCESS;
    RegCloseKey(key);
    path[260] = 0;
    RECT rc{};
    GetClientRect(window, &rc);
    if (found && path[0] && rc.bottom == GetSystemMetrics(SM_CYSCREEN)) StartAnalyser(path);
  }
  InitModuleTable();
  g_autorun_started = true;
}

void for_enabled(ModuleOp EffectModule::*op) {
  for (int i = 0; i < kModuleCount; ++i)
    if (g_enabled[i]) (g_modules[i].*op)(&g_modules[i]);
}

void frame_loop() {
  while (g_running.load()) {
    pause_point(g_drawing_suspended);
    if (!g_running.load()) break;
    std::uint32_t frame = ++g_frame_counter;
    ShowTrackInfo();
    ShowSchemeName();
    ShowSlogan();
    for (int i = 0; i < kModuleCount; ++i)
      if (g_enabled[i]) StepModuleForFrame(&g_modules[i], frame);
    GdiFlush();
    // Every frame reads the clock, so a module that never does still lets a virtual
    // clock move on.
    GetTickCount();
    if (g_scheme.Speed) Sleep(g_scheme.Speed * 10);
    SoundLinkView* v = SoundLink();
    if (v && v->u32(kCaptureRequest)) CaptureScheme();
    // Served between frames on the drawing thread, so no module is in the middle of a step while
    // it is released and set up again.
    if (v && v->u32(kRestartRequest)) {
      for (int i = 0; i < kModuleCount; ++i) {
        if (!g_enabled[i]) continue;
        EffectModule* m = &g_modules[i];
        m->Release(m);
        m->Allocate(m);
        m->Start(m);
      }
      v->set_u32(kRestartRequest, 0);
    }
  }
}

}  // namespace

bool StartAnalyser(const char* path) {
  std::string cmd = std::string("\"") + path + "\" /PPLAY";
  STARTUPINFO si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION pi{};
  if (!CreateProcess(path, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return true;
}

HANDLE StartWorker(LPTHREAD_START_ROUTINE proc, LPVOID param) {
  // Counted before the thread exists, so a waiter cannot see zero while a new worker has yet to
  // run; taken back if creation fails.
  ++g_workers;
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 0, proc, param, 0, &id);
  if (!h) --g_workers;
  return h;
}

WorkerEnd::~WorkerEnd() { --g_workers; }

void WaitForWorkersToEnd() {
  g_running = false;
  while (g_workers.load() > 0 || g_slideshow.running.load() > 0) Sleep(10);
}

// A thread that outlasts the wait is reported and keeps running; closing the handle does not end
// it.
void StopWorker(HANDLE& thread, DWORD wait_ms, const char* what) {
  if (!thread) return;
  if (WaitForSingleObject(thread, wait_ms) != WAIT_OBJECT_0) plat::thread_left_running(thread, what);
  CloseHandle(thread);
  thread = nullptr;
}

// Returns the number of steps made. A negative strength skips frames: -3 steps once on frames 3,
// 6, 9. A positive one repeats: 3 steps up to three times, but a step returning 42 sleeps 10 ms
// and ends the frame's turn early.
int StepModuleForFrame(EffectModule* m, std::uint32_t frame) {
  int s = m->value(kStrengthSlot);
  if (s == 0) {
    m->Step(m);
    return 1;
  }
  if (s < 0) {
    if (frame % static_cast<std::uint32_t>(-s) != 0) return 0;
    if (m->Step(m) == 42) Sleep(10);
    return 1;
  }
  for (int k = 1; k <= s; ++k)
    if (m->Step(m) == 42) {
      Sleep(10);
      return k;
    }
  return s;
}

void SetupDrawingDC(HDC dc, HWND window) {
  RECT rc{};
  GetClientRect(window, &rc);
  bool full = rc.right == GetSystemMetrics(SM_CXSCREEN) && rc.bottom == GetSystemMetrics(SM_CYSCREEN);
  if (SoundLinkView* v = SoundLink()) v->set_u32(kSaverFullScreen, full ? 1 : 0);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  SetOverlayTarget(dc, window, rc);
}

DWORD WINAPI DrawingThreadProc(LPVOID param) {
  // Declared first and so destroyed last: the worker count drops only after the palette and the DC
  // are released.
  WorkerEnd counted;
  HWND window = static_cast<HWND>(param);
  HDC dc = nullptr;
  try {
    if (g_mode_switched.load()) Sleep(1000);  // let the mode change settle
    crt_srand(GetTickCount());
    ResetRandomModule();
    dc = GetDC(window);
    RECT rc{};
    GetClientRect(window, &rc);
    ClearModuleTable(dc, rc.right, rc.bottom);
    {
      std::lock_guard g(g_palette_ptr_lock);
      g_palette = CreatePaletteAnimator(dc);
    }
    SetupDrawingDC(dc, window);
    InitModuleTable();
    autorun(window);
    SoundLinkView* v = SoundLink();
    SetPriorityClass(GetCurrentProcess(), v && v->analyser_running() ? NORMAL_PRIORITY_CLASS : g_scheme.Priority);
    if (g_scheme.ClearFirst) FillRect(dc, &rc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Set before the thread starts: set afterwards, it could overwrite the false of a thread that
    // had already ended, and the wait at the end would never finish.
    g_palette_alive = true;
    g_palette_thread = StartWorker(PaletteThreadProc, window);
    if (!g_palette_thread) g_palette_alive = false;
    DWORD waited_from = GetTickCount();
    while (!g_palette_ready.load() && g_running.load() && g_palette_thread &&
           GetTickCount() - waited_from < kPaletteReadyWait)
      Sleep(1);
    for (int i = 0; i < kModuleCount; ++i) {
      if (!g_enabled[i]) continue;
      EffectModule* m = &g_modules[i];
      ClampModuleControls(m);
      m->Allocate(m);
      m->Start(m);
    }
    frame_loop();
    for_enabled(&EffectModule::Release);
  } catch (...) {
    // A fault ends the thread quietly; the window stays until input ends the saver.
  }
  g_running = false;
  StopWorker(g_palette_thread, kPaletteStopWait, "palette thread");
  // A palette thread left running still steps the palette until it sees the flag.
  while (g_palette_alive.load()) Sleep(10);
  release_palette();
  if (dc) ReleaseDC(window, dc);
  SetOverlayTarget(nullptr, nullptr, RECT{});
  return 0;
}

DWORD WINAPI PaletteThreadProc(LPVOID param) {
  WorkerEnd counted;
  struct Alive {
    ~Alive() { g_palette_alive = false; }
  } alive;
  HWND window = static_cast<HWND>(param);
  PaletteAnimator* pal = g_palette.load();
  // The ready flag stays false here, so the drawing thread waits out its full limit.
  if (!pal) return 0;
  HDC own = GetDC(window);
  HDC before;
  {
    std::lock_guard g(pal->lock);
    before = pal->dc;
    pal->dc = own;
    UsePaletteOn(pal, own);
    RegenerateAllChannels(pal);
  }
  g_palette_ready = true;
  while (g_running.load()) {
    pause_point(g_palette_suspended);
    if (!g_running.load()) break;
    int cycle;
    {
      std::lock_guard g(pal->lock);
      StepPalette(pal);
      PaletteTick(pal);
      // Read under the lock but slept on outside it, so other users of the animator are not held
      // up for a whole cycle. At least 1 ms keeps the loop from spinning.
      cycle = pal->value(kCycleRate, 0);
    }
    Sleep(static_cast<DWORD>(cycle > 0 ? cycle : 1));
  }
  // The animator gets its earlier DC back before this thread's own is released, so it never holds
  // a dead one.
  SelectClipRgn(own, nullptr);
  {
    std::lock_guard g(pal->lock);
    pal->dc = before;
  }
  ReleaseDC(window, own);
  return 0;
}

}  // namespace quarnix
