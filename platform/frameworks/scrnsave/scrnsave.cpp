// The screen-saver library: modes, the saver window and its default handling.
#include "scrnsave.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "backend/backend.h"
#include "kernel/eventlog.h"

HINSTANCE hMainInstance = nullptr;
HWND hMainWindow = nullptr;
BOOL fChildPreview = FALSE;

namespace plat::scrnsave {
namespace {

const char kSaverClass[] = "WindowsScreenSaverClass";
constexpr int kMoveTolerance = 3;  // pixels, x plus y

struct RunState {
  POINT start{0, 0};
  bool asking = false;   // the password dialog is open
  bool closing = false;  // the run is ending: hiding the window must not ask again
};
RunState run_state;

// Marks the password dialog open for its lifetime, also when a script or an error
// leaves the dialog's loop early.
struct Asking {
  Asking() { run_state.asking = true; }
  ~Asking() { run_state.asking = false; }
  Asking(const Asking&) = delete;
  Asking& operator=(const Asking&) = delete;
};

const char* skip_blanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

// A window handle after a switch: decimal or 0x hexadecimal, as the program entry
// reads it; 0 when there is none.
ULONG_PTR parse_handle(const char* p) {
  p = skip_blanks(p);
  if (*p == ':') p = skip_blanks(p + 1);
  const char* end = p;
  while (*end && *end != ' ' && *end != '\t') ++end;
  return static_cast<ULONG_PTR>(plat::backend::parse_window_id(std::string_view(p, static_cast<std::size_t>(end - p))).value_or(0));
}

LRESULT CALLBACK saver_window_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  return ScreenSaverProc(hwnd, msg, wp, lp);
}

INT_PTR CALLBACK config_dialog_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp) {
  return ScreenSaverConfigureDialog(dlg, msg, wp, lp);
}

// Ends a full-screen run, unless the Windows saver password is on and the user
// does not give it (then the run goes on from the pointer's new place). Once the
// run is ending, the deactivation that closing the window brings asks nothing.
void end_run(HWND hwnd) {
  if (fChildPreview || run_state.asking || run_state.closing) return;
  if (password_on()) {
    BOOL ok;
    {
      Asking asking;
      ok = VerifyScreenSavePwd(hwnd);
    }
    if (!ok) {
      GetCursorPos(&run_state.start);
      return;
    }
  }
  run_state.closing = true;
  PostMessage(hwnd, WM_CLOSE, 0, 0);
}

HWND create_saver_window(HINSTANCE inst, const Command& cmd) {
  WNDCLASS wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW | CS_SAVEBITS | CS_DBLCLKS;
  wc.lpfnWndProc = saver_window_proc;
  wc.hInstance = inst;
  wc.hIcon = LoadIcon(inst, MAKEINTRESOURCE(100));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  wc.lpszClassName = kSaverClass;
  RegisterClass(&wc);

  char title[128] = "Screen Saver";
  LoadString(inst, IDS_DESCRIPTION, title, sizeof title);
  if (cmd.mode == Mode::Preview) {
    fChildPreview = TRUE;
    HWND parent = reinterpret_cast<HWND>(cmd.window);
    if (IsWindow(parent)) {
      RECT rc{};
      GetClientRect(parent, &rc);
      return CreateWindowEx(0, kSaverClass, "Preview", WS_CHILD | WS_VISIBLE, 0, 0, rc.right,
                            rc.bottom, parent, nullptr, inst, nullptr);
    }
    // A window of another program (a foreign X11 window on a real display): the
    // back end shows the screen in it, and the preview covers the screen.
    return CreateWindowEx(0, kSaverClass, "Preview", WS_POPUP | WS_VISIBLE, 0, 0,
                          GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                          nullptr, inst, nullptr);
  }
  fChildPreview = FALSE;
  run_state = RunState{};
  GetCursorPos(&run_state.start);
  return CreateWindowEx(WS_EX_TOPMOST, kSaverClass, title, WS_POPUP | WS_VISIBLE, 0, 0,
                        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                        nullptr, inst, nullptr);
}

int run_saver(HINSTANCE inst, const Command& cmd) {
  // A second full-screen run while one is going ends at once.
  if (cmd.mode == Mode::Run && FindWindow(kSaverClass, nullptr)) return 0;
  HWND hwnd = create_saver_window(inst, cmd);
  if (!hwnd) return 1;
  hMainWindow = hwnd;
  BOOL was_running = FALSE;
  if (!fChildPreview) {
    SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, TRUE, &was_running, 0);
    ShowCursor(FALSE);
    SetForegroundWindow(hwnd);
  }
  // However the loop is left (a close, a quit posted after an error, an exception such
  // as a script's expected end), the run ends as a close ends it: a window still there
  // is destroyed, so the saver's own clean-up (stopping its threads) runs before the
  // program goes on to its end.
  auto finish_run = [&] {
    run_state.closing = true;  // nothing more to ask: the run is over
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    if (!fChildPreview) {
      ShowCursor(TRUE);
      SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, FALSE, &was_running, 0);
    }
    hMainWindow = nullptr;
  };
  MSG msg{};
  try {
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  } catch (...) {
    finish_run();
    throw;
  }
  finish_run();
  return static_cast<int>(msg.wParam);
}

}  // namespace

Command parse_command_line(const char* args) {
  Command cmd;
  const char* p = skip_blanks(args ? args : "");
  if (*p != '/' && *p != '-') return cmd;  // nothing given: the settings dialog
  char c = static_cast<char>(std::tolower(static_cast<unsigned char>(p[1])));
  const char* rest = p + 2;
  switch (c) {
    case 's': cmd.mode = Mode::Run; break;
    case 'c': cmd.mode = Mode::Config; cmd.window = parse_handle(rest); break;
    case 'p': cmd.mode = Mode::Preview; cmd.window = parse_handle(rest); break;
    case 'a': cmd.mode = Mode::ChangePassword; cmd.window = parse_handle(rest); break;
    default: cmd.mode = Mode::None; break;
  }
  if (cmd.mode == Mode::Preview && cmd.window == 0) cmd.mode = Mode::None;
  return cmd;
}

int run(HINSTANCE inst, LPSTR args) {
  hMainInstance = inst;
  Command cmd = parse_command_line(args);
  switch (cmd.mode) {
    case Mode::Run:
    case Mode::Preview:
      return run_saver(inst, cmd);
    case Mode::Config: {
      RegisterDialogClasses(inst);
      HWND owner = reinterpret_cast<HWND>(cmd.window);
      if (!IsWindow(owner)) owner = GetForegroundWindow();
      DialogBox(inst, MAKEINTRESOURCE(DLG_SCRNSAVECONFIGURE), owner, config_dialog_proc);
      return 0;
    }
    case Mode::ChangePassword: {
      HWND owner = reinterpret_cast<HWND>(cmd.window);
      ScreenSaverChangePassword(IsWindow(owner) ? owner : nullptr);
      return 0;
    }
    case Mode::None: {
      // "/p" without a window id to draw into.
      const char* p = skip_blanks(args ? args : "");
      if ((*p == '/' || *p == '-') && (p[1] == 'p' || p[1] == 'P')) {
        std::fprintf(stderr, "the preview needs a window id, in decimal or in hexadecimal after 0x\n");
        return 1;
      }
      break;
    }
  }
  return 0;
}

}  // namespace plat::scrnsave

LRESULT WINAPI DefScreenSaverProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  using plat::scrnsave::end_run;
  using plat::scrnsave::run_state;
  if (!fChildPreview) {
    switch (msg) {
      case WM_SETCURSOR:
        SetCursor(nullptr);
        return TRUE;
      case WM_MOUSEMOVE: {
        POINT p{};
        GetCursorPos(&p);
        if (std::abs(p.x - run_state.start.x) + std::abs(p.y - run_state.start.y) >
            plat::scrnsave::kMoveTolerance)
          end_run(hwnd);
        return 0;
      }
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_MBUTTONDOWN:
        end_run(hwnd);
        return 0;
      case WM_ACTIVATEAPP:
        if (!wp) end_run(hwnd);
        break;
      case WM_ACTIVATE:
        if (LOWORD(wp) == WA_INACTIVE) end_run(hwnd);
        break;
      case WM_SYSCOMMAND:
        if (wp == SC_SCREENSAVE || wp == SC_CLOSE) return FALSE;
        break;
      case WM_CLOSE:
      case WM_DESTROY:
        run_state.closing = true;
        break;
      default:
        break;
    }
  }
  if (msg == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProc(hwnd, msg, wp, lp);
}
