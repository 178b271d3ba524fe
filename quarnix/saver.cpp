/*
 * Runs the saver window from creation to destruction. ScreenSaverProc passes each message to
 * dispatch: creation prepares settings, the sound link and perhaps a new display mode, and the
 * first background erase starts the drawing thread. Keys turn into commands in the sound link,
 * changes to the shared palette or flipped flags, while ending input sets end_requested before the
 * default procedure sees it. Closing and destruction stop the thread before they undo what
 * creation set up. The session object carries this state between messages.
 */
#include "saver.h"

#include <cstring>
#include <exception>

#include "display_mode.h"
#include "module_table.h"
#include "overlays.h"
#include "palette.h"
#include "schemes.h"
#include "sound_link.h"
#include "threads.h"
#include "win_crt.h"

namespace quarnix {
namespace {

struct SaverSession {
  bool end_requested = false;
  std::uint32_t start_time = 0;
  MouseCounter mouse;
  bool ignore_mouse = false;
  bool test_scheme_imported = false;
  char saved_active[260] = {};
  BOOL saved_running = FALSE;
  HANDLE drawing_thread = nullptr;
};
SaverSession session;

// Runs `fn` on the shared palette under its lock, when there is one.
template <class F>
void with_palette(F fn) {
  // The lock on the pointer is taken before the palette's own, and both are held until fn returns.
  std::lock_guard g(g_palette_ptr_lock);
  if (PaletteAnimator* pal = g_palette.load()) {
    std::lock_guard p(pal->lock);
    fn(*pal);
  }
}

void toggle(std::atomic<bool>& suspended) { suspended = !suspended.load(); }

// Deletes the scheme a file on the command line brought and puts "Active" back.
void undo_test_scheme() {
  // Both a failed creation and the destruction come here. Without the flag, a run that had no
  // scheme file would overwrite "Active" with an empty text.
  if (!session.test_scheme_imported) return;
  DeleteScheme(kTestScheme);
  WriteSaverValue("Active", kSection, REG_SZ, session.saved_active,
                  static_cast<DWORD>(std::strlen(session.saved_active) + 1));
  session.test_scheme_imported = false;
}

void stop_drawing_thread() { StopWorker(session.drawing_thread, kDrawingStopWait, "drawing thread"); }

LRESULT on_create(HWND hwnd) {
  // The session is global, so a second run in the same process would otherwise inherit the end
  // request and thread handle of the first.
  session = SaverSession{};
  BuildControlValueNames();
  CommandWords words = SplitCommandWords(GetCommandLine());
  // Word 0 is the program and word 1 the switch, so the scheme file is the third word.
  if (!words.word[2].empty() && ImportSchemeFile(kTestScheme, words.word[2].c_str())) {
    // The old value has to be read before the next line replaces it. Leaving out the last byte of
    // the zeroed buffer keeps a zero there for the strlen in undo_test_scheme.
    ReadSaverValue("Active", kSection, REG_SZ, session.saved_active, sizeof session.saved_active - 1);
    WriteSaverValue("Active", kSection, REG_SZ, kTestScheme, sizeof kTestScheme);
    session.test_scheme_imported = true;
  }
  WriteOwnVersion(kVersionMajor, kVersionMinor);
  char slogan[80];
  if (ReadSaverValue("Slogan", kSection, REG_SZ, slogan, sizeof slogan)) {
    slogan[79] = 0;
    SetSlogan(slogan);
  }
  SoundLinkView* v = OpenSoundLink();
  if (!v) {
    undo_test_scheme();  // no window, no run: the file's settings go again
    return -1;
  }
  v->set_u16(kSaverMajor, kVersionMajor);
  v->set_u16(kSaverMinor, kVersionMinor);
  v->set_u16(kSaverBuild, kVersionBuild);
  v->add_u32(kSaverRunCount, 1);
  v->add_u32(kSaverAttachCount, 1);
  RECT rc{};
  GetClientRect(hwnd, &rc);
  // Only a window that covers the whole screen may change the display mode; a preview never does.
  bool full = !fChildPreview && rc.right == GetSystemMetrics(SM_CXSCREEN) && rc.bottom == GetSystemMetrics(SM_CYSCREEN);
  DisplayMode mode;
  // This flag lives outside the session, so the reset above does not clear it.
  g_mode_switched = false;
  if (full && ReadDisplayMode(mode)) {
    SetWindowPos(hwnd, nullptr, 0, 0, static_cast<int>(mode.width), static_cast<int>(mode.height),
                 SWP_NOZORDER | SWP_NOREDRAW);
    SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, TRUE, &session.saved_running, 0);
    SetFullScreenMode(hwnd, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN | DDSCL_NOWINDOWCHANGES);
    SetDisplayModeDD(mode);
    g_mode_switched = true;
  }
  session.start_time = GetTickCount();
  // Both times start at the same tick, so the first counting window opens together with the run.
  session.mouse = MouseCounter{session.start_time, session.start_time, 0};
  return 0;
}

void on_erase(HWND hwnd) {
  // Erase messages come repeatedly, and the handle keeps the thread to one. If the start failed,
  // the handle is still null and the next erase tries again.
  if (session.drawing_thread || !SoundLink()) return;
  // Running is set here, before the thread starts, so that a close request that comes
  // while the thread is still loading its scheme is not undone by the thread.
  g_running = true;
  session.drawing_thread = StartWorker(DrawingThreadProc, hwnd);
  if (session.drawing_thread) SetThreadPriority(session.drawing_thread, THREAD_PRIORITY_BELOW_NORMAL);
}

LRESULT on_close(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  // With a switched mode, a close that no key, click or counted mouse move asked for is swallowed
  // and the run goes on.
  if (g_mode_switched.load() && !session.end_requested) return 0;
  // The thread is stopped before the display mode is restored, so that it does not draw across the
  // change.
  g_running = false;
  stop_drawing_thread();
  if (g_mode_switched.load()) {
    DisplayMode mode;
    if (ReadDisplayMode(mode)) {
      RestoreFullScreenMode(hwnd);
      BOOL dummy;
      SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, session.saved_running, &dummy, 0);
    }
  }
  return DefScreenSaverProc(hwnd, msg, wp, lp);
}

void on_destroy() {
  // Repeated from on_close because a window can be destroyed without a WM_CLOSE first.
  g_running = false;
  stop_drawing_thread();
  // What the workers use (the sound link, the window's DCs, the program's state) stays
  // until the last of them, told to stop, has ended.
  WaitForWorkersToEnd();
  if (SoundLinkView* v = SoundLink()) {
    // An analyser that was not started through autorun is left running. All writes through v have
    // to come before CloseSoundLink.
    if (g_autorun_started.load()) v->set_u32(kQuitAnalyser, 1);
    v->add_u32(kSaverRunCount, -1);
    v->add_u32(kSaverAttachCount, -1);
    v->set_u32(kPaletteSoundDemand, 0);
    v->set_u32(kSoundDemand, 0);
    v->set_u32(kSaverFullScreen, 0);
    CloseSoundLink(v);
  }
  undo_test_scheme();
  ReleaseDirectDraw();
}

LRESULT dispatch(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CREATE:
      return on_create(hwnd);
    case WM_ERASEBKGND:
      on_erase(hwnd);
      return 0;
    case WM_KEYDOWN: {
      KeyResult k = HandleSaverKey(wp);
      if (!k.handled) {
        // Set before the default procedure runs, because the close that it requests would
        // otherwise be refused by on_close while the mode is switched.
        session.end_requested = true;
        return DefScreenSaverProc(hwnd, msg, wp, lp);
      }
      if (k.beep) MessageBeep(0xFFFFFFFF);
      return 0;
    }
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      session.end_requested = true;
      return DefScreenSaverProc(hwnd, msg, wp, lp);
    case WM_MOUSEMOVE:
      if (session.ignore_mouse) return 0;
      // In an unswitched mode the default procedure judges the movement by itself; MouseCounter is
      // used only after a switch.
      if (!g_mode_switched.load()) return DefScreenSaverProc(hwnd, msg, wp, lp);
      if (!session.mouse.move(GetTickCount())) return 0;
      session.end_requested = true;
      return DefScreenSaverProc(hwnd, msg, wp, lp);
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
      // Losing activation is ignored here, since the default procedure would take it as a reason
      // to close.
      if (LOWORD(wp) == 0) return 0;
      return DefScreenSaverProc(hwnd, msg, wp, lp);
    case WM_CLOSE:
      return on_close(hwnd, msg, wp, lp);
    case WM_DESTROY:
      on_destroy();
      DefScreenSaverProc(hwnd, msg, wp, lp);
      return 0;
    default:
      return DefScreenSaverProc(hwnd, msg, wp, lp);
  }
}

}  // namespace

// Quotes count only at the start of a word: a"b c" gives a"b and c". A missing closing quote lets
// the word run to the end of the line, and a null line yields three empty words. A word that is
// too long still uses up its place, so later words do not shift.
CommandWords SplitCommandWords(const char* cmdline) {
  CommandWords out;
  const char* p = cmdline ? cmdline : "";
  for (int n = 0; n < 3; ++n) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) break;
    std::string w;
    if (*p == '"') {
      ++p;
      while (*p && *p != '"') w.push_back(*p++);
      if (*p == '"') ++p;
    } else {
      while (*p && *p != ' ' && *p != '\t') w.push_back(*p++);
    }
    if (w.size() <= kMaxWord) out.word[n] = w;
  }
  return out;
}

bool MouseCounter::move(std::uint32_t now) {
  // Unsigned differences stay right when the tick count wraps. With a window opened at 1000, a
  // move at 2999 is counted, while one at 3000 opens the next window and is not counted itself.
  if (now - window_start >= 2000) {
    window_start = now;
    count = 0;
    return false;
  }
  ++count;
  // The limit depends on the time of the move, not of the window: with five moves counted since
  // 6500, a sixth at 8000 ends the run although the window opened under the limit of 20.
  std::uint32_t limit = now - start < 8000 ? 20 : 6;
  return count >= limit;
}

KeyResult HandleSaverKey(WPARAM vk) {
  SoundLinkView* v = SoundLink();
  // The virtual-key codes of the digits equal their characters, so '7' sends 7. Digits and arrows
  // return at once without a beep; the function keys break out to the shared return that beeps.
  // Without a sound link a key still counts as handled and so does not end the saver.
  if (vk >= '0' && vk <= '9') {
    if (v) v->set_u16(kDigitCommand, static_cast<std::uint16_t>(vk - '0'));
    return {true, false};
  }
  switch (vk) {
    case VK_LEFT: if (v) v->add_u32(kHorizontalCommand, -1); return {true, false};
    case VK_RIGHT: if (v) v->add_u32(kHorizontalCommand, 1); return {true, false};
    case VK_UP: if (v) v->add_u32(kVerticalCommand, 1); return {true, false};
    case VK_DOWN: if (v) v->add_u32(kVerticalCommand, -1); return {true, false};
    case VK_F1: if (v) v->set_u32(kCaptureRequest, 1); break;
    case VK_F2: if (v) v->set_u32(kRestartRequest, 1); break;
    case VK_F3:
      // Unlike F1, this switches all channels to the custom effect and asks for the palette to be
      // captured as well, before it raises the same capture request.
      with_palette([](PaletteAnimator& p) {
        for (int& e : p.Effect) e = kEffectCustom;
      });
      g_palette_capture = true;
      if (v) v->set_u32(kCaptureRequest, 1);
      break;
    case VK_F4:
      with_palette([](PaletteAnimator& p) {
        // One tick value is used for all channels, so their events fall due together.
        DWORD now = GetTickCount();
        for (auto& due : p.event_due) due = now;
      });
      break;
    // Each flag is flipped on its own, not set to a common value: pressing F5 after F6 resumes the
    // drawing and pauses the palette.
    case VK_F5: toggle(g_palette_suspended); toggle(g_drawing_suspended); break;
    case VK_F6: toggle(g_drawing_suspended); break;
    case VK_F7: toggle(g_palette_suspended); break;
    case VK_F8:
      with_palette([](PaletteAnimator& p) {
        for (int c = 0; c < 3; ++c) p.value(kDirection, c) = -p.value(kDirection, c);
      });
      break;
    case VK_F9: session.ignore_mouse = !session.ignore_mouse; break;
    default: return {false, false};
  }
  return {true, true};
}

}  // namespace quarnix

LRESULT WINAPI ScreenSaverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  try {
    return quarnix::dispatch(hwnd, msg, wp, lp);
  } catch (...) {
    PostQuitMessage(quarnix::kFaultExitCode);
    return 0;
  }
}

