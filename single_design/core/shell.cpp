// The single-design saver window: start-up, keys, mouse, the paint step and the
// choice of the next design.
#include "shell.h"

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "cmdline.h"
#include "ftapp.h"
#include "ftdate.h"
#include "ftdc.h"
#include "fttrace.h"
#include "palette.h"
#include "password.h"
#include "password_dialogs.h"
#include "saver.h"
#include "designs.h"
#include <sstream>
#include "tracefile.h"
#include "variant.h"

namespace {

// Runs for SIGFPE and SIGSEGV outside dev mode. _Exit skips destructors and atexit work, so
// nothing that SaveWin's destructor would undo is undone here.
extern "C" void fault_hook(int) {
  // Nothing may go on after such a fault: a protected run would end without its
  // password. One async-signal-safe note, then the process ends.
  plat_fault_note("Error caught by signal");
  std::_Exit(3);
}

// Returns an empty string when the key is missing and cuts values at 255 characters. Since options
// are compared with "yes", a missing one counts as off.
std::string setting(const char* key) {
  char buf[256] = "";
  GetPrivateProfileString(variant->section, key, "", buf, sizeof buf, "control.ini");
  return buf;
}

void put_setting(const char* key, const char* value) {
  WritePrivateProfileString(variant->section, key, value, "control.ini");
}

PasswordOwner password_owner() {
  return PasswordOwner{variant->section, variant->product, " Version ", variant->version};
}

// Waits, leaving messages queued, until one is pending or the generator gives n;
// bounded, since the generator may never give it.
void wait_for_value(std::int64_t n) {
  for (long k = 0; k < 100000000L && no_msg(); ++k)
    if (app.rand.next() == n) break;
}

bool checked(HWND dlg, int id) { return IsDlgButtonChecked(dlg, id) == BST_CHECKED; }

// The boxes are filled from control.ini once and written back only on Save. The result 1 tells
// SaveWin::options to read the settings again; 0 leaves them alone.
INT_PTR CALLBACK options_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      char caption[256] = "";
      GetWindowText(dlg, caption, sizeof caption);
      SetWindowText(dlg, (std::string(caption) + " Version " + variant->version).c_str());
      CheckDlgButton(dlg, IDC_HIDE_MOUSE, setting("hide mouse") == "yes" ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, IDC_IGNORE_MOUSE, setting("ignore mouse") == "yes" ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dlg, IDC_STAY_ON_TOP, setting("stay on top") == "yes" ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wp)) {
        case IDOK:
          put_setting("hide mouse", checked(dlg, IDC_HIDE_MOUSE) ? "yes" : "no");
          put_setting("ignore mouse", checked(dlg, IDC_IGNORE_MOUSE) ? "yes" : "no");
          put_setting("stay on top", checked(dlg, IDC_STAY_ON_TOP) ? "yes" : "no");
          EndDialog(dlg, 1);
          return TRUE;
        case IDCANCEL:
          EndDialog(dlg, 0);
          return TRUE;
        case IDC_PASSWORD_BUTTON:
          run_password_setup(dlg, password_owner());
          return TRUE;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return FALSE;
}

INT_PTR open_options(HWND owner) {
  return DialogBoxParam(app.hinstance, kOptionsTemplate, owner, options_proc, 0);
}

}  // namespace

// A plain key comes twice: its WM_KEYDOWN is swallowed and the WM_CHAR after it decides, so 'p'
// and 'P' can differ. Control ends at once because it makes no character, while keys such as the
// arrows, which make none either, do nothing.
Key key_action(std::uint32_t msg, WPARAM code) {
  switch (msg) {
    case WM_SYSKEYDOWN:
    case WM_DEADCHAR:
      return Key::End;
    case WM_KEYDOWN:
      if (code == VK_CONTROL) return Key::End;
      if (code == VK_F5) return Key::NewPicture;
      return Key::Swallow;
    case WM_CHAR:
      switch (code) {
        case '+': return Key::Faster;
        case '-': return Key::Slower;
        case 'D': return Key::KeepTrace;
        case 'P': return Key::Resume;
        case 'T': return Key::TraceOn;
        case 'f': return Key::Finish;
        case 'n': return Key::StopRotation;
        case 'p': return Key::TogglePause;
        case 's': return Key::Options;
        case 't': return Key::TraceOff;
        default: return Key::End;
      }
    default:
      return Key::Swallow;
  }
}

float speed_from_count(double count, double divisor) {
  double f = count / divisor;
  // The negated test also turns a NaN into 1. With a divisor of 300000, a count of 700000 gives
  // 2.333, cut to 2.33; a count of 1500000 gives 5, capped at 4.
  if (!(f >= 1)) f = 1;
  f = std::min<double>(f, kMaxSpeedFactor);
  return static_cast<float>(static_cast<long long>(f * 100) / 100.0);
}

float swin_speed_factor() { return swin ? swin->speed_factor : 1.0f; }

// True when the queue is empty; PM_NOREMOVE leaves a waiting message for the message loop.
bool no_msg() {
  MSG m;
  return !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
}

// The order and the chances come from g alone, so one salt keeps the same favourites and only r
// varies. If g gives 0.5 and then 0.4 for three kinds, the chances are 0.5, 0.2 and the remaining
// 0.3: r = 0.6 passes 0.5, falls below 0.7 and picks order[1]. The last kind takes whatever is
// left, so rounding can't leave a draw without a kind.
int pick_kind(int count, int salt) {
  if (count <= 0) return 0;
  ft_Random g(salt);
  std::vector<int> order(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = i;
  for (int i = count - 1; i > 0; --i) std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(g.range(i + 1, 1))]);
  const double r = app_draw();
  double left = 1, acc = 0;
  for (int i = 0; i < count - 1; ++i) {
    const double p = g.next() * 1e-9 * left;
    acc += p;
    left -= p;
    if (r < acc) return order[static_cast<std::size_t>(i)];
  }
  return order.back();
}

SaveWin::SaveWin() : ft_MainWindow("WindowsScreenSaverClass") {
  swin = this;
  const char* line = app.cmd_line;
  dev_mode = GetEnvironmentVariable("VELD", nullptr, 0) > 0 && !cmdline::has(line, "-x");
  if (!dev_mode) {
    std::signal(SIGFPE, fault_hook);
    std::signal(SIGSEGV, fault_hook);
  }
  // Reseeding comes before the palette and the first design draw from app.rand, so the same -r
  // value can repeat a run.
  if (auto seed = cmdline::integer_in(line, "-r", INT32_MIN, INT32_MAX)) app.rand.reseed(*seed);
  trace_on = setting("trace") == "yes" || cmdline::has(line, "-l");
  if (trace_on) start_trace_file(dev_mode);

  // "-m": a given speed factor (a plain number up to 1000), else measured.
  auto m = cmdline::number(line, "-m");
  if (m && *m >= 1 && *m <= 1000) {
    speed_factor = static_cast<float>(*m);
  } else {
    const DWORD first = GetTickCount();
    double count = 0;
    while (GetTickCount() - first < 251) count += 1;
    speed_factor = speed_from_count(count, variant->speed_divisor);
  }

  char text[64] = "";
  if (LoadString(app.hinstance, IDS_VERSION, text, sizeof text) <= 0) lstrcpy(text, variant->version);
  version = text;
  const std::string stored = setting("version");
  if (stored != version.c_str()) put_setting("version", version.c_str());
  read_options();
  if (trace_on) trace_value("savewin.c", variant->line_seed, "app.rand.seed()", app.rand.seed());
  // All-null arguments make Windows write its cached copy of the file to disk.
  WritePrivateProfileString(nullptr, nullptr, nullptr, "control.ini");

  window_class.style |= CS_SAVEBITS;
  window_class.hCursor = nullptr;
  window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  window_class.lpszMenuName = nullptr;
  create_style = 0x80000008;
  create_ex_style = 0;
  create_rect = ft_Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  create(variant->title);
  get_cursor_pos(cursor);

  // Saver's constructor sizes its rotation by the palette, so the palette is made before
  // next_saver.
  app.display.make_palette(palette_rules());
  if (auto b = cmdline::integer_in(line, "-b", 0, cmdline::kMaxRawValue)) wait_for_value(*b);
  next_saver();
}

SaveWin::~SaveWin() {
  if (trace_on && !keep_trace && !dev_mode) DeleteFile(trace_file_path().c_str());
  if (cursor_hidden) {
    show_cursor(true);
    cursor_hidden = false;
  }
  delete current_saver;
  current_saver = nullptr;
  swin = nullptr;
  if (!dev_mode) {
    std::signal(SIGFPE, SIG_DFL);
    std::signal(SIGSEGV, SIG_DFL);
  }
}

// The cursor is hidden or shown here only when the setting changes, since Windows counts such
// calls and a repeated hide would need as many shows.
void SaveWin::read_options() {
  const bool hide = setting("hide mouse") == "yes";
  if (hide && !cursor_hidden) {
    cursor_hidden = true;
    show_cursor(false);
  } else if (!hide && cursor_hidden) {
    cursor_hidden = false;
    show_cursor(true);
  }
  ignore_mouse = setting("ignore mouse") == "yes";
  stay_on_top = setting("stay on top") == "yes";
  password = load_password(setting("password"), variant->section).c_str();
}

void SaveWin::set_on_top(bool flag) {
  if (hwnd) SetWindowPos(hwnd, flag ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

float SaveWin::minutes_running() const {
  return static_cast<float>(static_cast<DWORD>(GetTickCount() - static_cast<DWORD>(app.start_time))) / 60000.0f;
}

int SaveWin::on_activate(int state, int) {
  if (cursor_hidden) show_cursor(state == 0);
  return 0;
}

// A click ends the saver, and so does a real move, unless a dialog is open or the mouse is
// ignored. Each ignored message updates the remembered point, so slight moves don't add up to a
// real one.
int SaveWin::on_mouse(unsigned msg, int, int, WPARAM) {
  POINT now;
  get_cursor_pos(now);
  const bool small_move = msg == WM_MOUSEMOVE && !cursor_moved(cursor);
  if (small_move || dialog_up || ignore_mouse) {
    cursor = now;
    return 0;
  }
  end_saver();
  return 0;
}

void SaveWin::end_saver() {
  if (password.empty()) {
    PostMessage(hwnd, WM_CLOSE, 0, 0);
  } else {
    ask_password();
  }
}

// The prompt runs its own message loop, which still brings paint and mouse messages here:
// painting_on stops the drawing and dialog_up stops the mouse from ending the saver. paint also
// stops renewing itself then, so a wrong or cancelled entry needs InvalidateRect to start it
// again. The cursor point is taken afresh at the end, so moves made in the dialog don't count.
void SaveWin::ask_password() {
  painting_on = false;
  if (cursor_hidden) show_cursor(true);
  dialog_up = true;
  std::string entry;
  const INT_PTR r = run_password_prompt(hwnd, &entry, password_owner());
  if (r == 1 && password_matches(entry, password.c_str())) {
    PostMessage(hwnd, WM_CLOSE, 0, 0);
  } else {
    InvalidateRect(hwnd, nullptr, FALSE);
  }
  if (cursor_hidden) show_cursor(false);
  dialog_up = false;
  get_cursor_pos(cursor);
  painting_on = true;
}

// Topmost is dropped first so that the window can't cover the dialog, and is put back by the
// setting just read. Save also ends the current design, so the next one starts under the new
// options.
void SaveWin::options() {
  painting_on = false;
  set_on_top(false);
  if (cursor_hidden) show_cursor(true);
  dialog_up = true;
  if (open_options(hwnd) == 1) {
    read_options();
    finish_design();
  }
  get_cursor_pos(cursor);
  if (cursor_hidden) show_cursor(false);
  dialog_up = false;
  set_on_top(stay_on_top);
  painting_on = true;
  InvalidateRect(hwnd, nullptr, FALSE);
}

// Only sets a flag; paint replaces the design later, when no method of it is running.
void SaveWin::finish_design() {
  if (current_saver) current_saver->finish = true;
}

int SaveWin::on_key(WinMsg& m) {
  ft_Palette& pal = app.display.pal();
  Saver* s = current_saver;
  const bool can_rotate = s && pal.palette_mode && pal.palette_device;
  auto dump = [&] {
    if (trace_on && s) trace_value("savewin.c", variant->line_dump, "*current_saver", *s);
  };
  switch (key_action(m.msg, m.wparam)) {
    case Key::Swallow:
      break;
    case Key::End:
      end_saver();
      break;
    case Key::NewPicture:
      finish_design();
      pause_state = 0;
      if (variant->f5_resets_count) picture_count = 0;
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case Key::Faster:
      if (can_rotate) {
        if (s->rotation_mode != 0) {
          // Halving shortens the wait: tindrel's 1000 goes to 500, 250 and so on, and after ten
          // presses it is 0, when idle turns the palette at every call.
          s->rotation_delay /= 2;
        } else {
          s->rotation_mode = 1;
          s->rotation_delay = variant->first_plus_delay;
        }
        s->rotation_countdown = s->rotation_delay;
      }
      if (variant->veruvi) dump();
      break;
    case Key::Slower:
      if (can_rotate && s->rotation_mode != 0) {
        // Doubling stays within the int range.
        s->rotation_delay = s->rotation_delay > (1 << 29) ? s->rotation_delay : s->rotation_delay * 2;
        s->rotation_countdown = s->rotation_delay;
      }
      if (variant->veruvi) dump();
      break;
    case Key::KeepTrace:
      MessageBeep(0);
      keep_trace = true;
      break;
    case Key::Resume:
      pause_state = 0;
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case Key::TraceOn:
      MessageBeep(0);
      trace_on = true;
      put_setting("trace", "yes");
      dump();
      break;
    case Key::Finish:
      finish_design();
      break;
    case Key::StopRotation:
      if (s) s->rotation_mode = 0;
      // The current design stops either way; the switch tells later designs whether they may
      // rotate.
      palette_animation_allowed = !palette_animation_allowed;
      break;
    case Key::TogglePause:
      // From running, 'p' goes to 1 and the current picture is drawn to its end; paint then moves
      // to 2 and holds it. A second 'p' returns to 0 and also finishes the design, so a new one
      // starts, while 'P' only returns to 0 and lets the waiting design draw.
      if (pause_state != 0) {
        pause_state = 0;
        finish_design();
      } else {
        pause_state = 1;
      }
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    case Key::Options:
      options();
      break;
    case Key::TraceOff:
      trace_on = false;
      put_setting("trace", nullptr);
      DeleteFile(trace_file_path().c_str());
      break;
  }
  m.result = 0;
  return 1;
}

// One paint is one drawing step, and the InvalidateRect at the end asks for the next, so the saver
// runs on WM_PAINT. When messages are waiting the step is skipped but the request renewed, so keys
// and mouse come first. Returning early breaks this chain, and whoever clears the pause or closes
// the dialog must invalidate again.
void SaveWin::paint(ft_Dc& dc) {
  if (no_msg()) {
    if (current_saver && current_saver->finish) {
      next_saver();
      // The next design exists already but gets no attach while the state is 2.
      if (pause_state == 1) pause_state = 2;
    }
    if (!painting_on || pause_state == 2) return;
    if (current_saver) current_saver->attach(dc);
  }
  InvalidateRect(hwnd, nullptr, FALSE);
}

void SaveWin::next_saver() {
  if (variant->veruvi && trace_on) trace_marker("savewin2.c", 94);
  ++picture_count;
  ft_Palette& pal = app.display.pal();
  if (current_saver) {
    if (trace_on && !keep_trace && !cmdline::has(app.cmd_line, "-d") && pause_state == 0)
      DeleteFile(trace_file_path().c_str());
    if (trace_on) {
      const std::string date = ft_Date::now().text();
      if (variant->veruvi) {
        trace_out("trace", "%s, %s, %s, %lu, %d x %d, %d, %d, %lu", date.c_str(), version.c_str(), "32b",
                  static_cast<unsigned long>(app.rand.seed()), app.display.width, app.display.height, pal.size,
                  pal.bits_per_pixel, static_cast<unsigned long>(picture_count));
      } else {
        trace_out("trace", "%s, %s, %s, %lu, %d x %d, %d, %d", date.c_str(), version.c_str(), "32b",
                  static_cast<unsigned long>(app.rand.seed()), app.display.width, app.display.height, pal.size,
                  pal.bits_per_pixel);
      }
      if (dev_mode) trace_out("trace", "rgb %d %d %d", pal.skew_r, pal.skew_g, pal.skew_b);
    }
    delete current_saver;
    current_saver = nullptr;
    // Veruvi gets new colours at each change. For tindrel picture_count is already 2 or more at an
    // ordinary change, so only F5, which sets it to 0 beforehand, brings a new palette here.
    if (variant->veruvi || (pause_state == 0 && picture_count < 2)) {
      make_palette(pal);
      pal.animate();
    }
  }
  auto t = cmdline::integer_in(app.cmd_line, "-t", 0, cmdline::kMaxRawValue);
  if (t && !wait_done) {
    wait_for_value(*t);
    wait_done = true;
  } else {
    // Advances app.rand even without tracing: designs seed themselves from it, so dropping the
    // draw would change what a given -r seed shows.
    const int prior = app.rand.next();
    if (trace_on) trace_value("savewin2.c", variant->line_prior, "prior_rand", prior);
  }
  if (trace_on) trace_value("savewin2.c", variant->line_duration, "dur", static_cast<int>(minutes_running()));
  current_saver = make_design(picture_count);
  if (trace_on) {
    std::ostringstream os;
    os << (no_msg() ? 1 : 0) << "\r\n" << *current_saver;
    trace_value("savewin2.c", variant->line_new, "swin->no_msg() << \"\\r\\n\" << *current_saver", os.str());
  }
}

void run_app(ft_App& a) {
  const char* line = a.cmd_line;
  const bool running = FindWindow("WindowsScreenSaverClass", nullptr) != nullptr;
  switch (cmdline::start_action(line, a.prev_instance != nullptr, running)) {
    case cmdline::Start::Quit:
      return;
    case cmdline::Start::SetPassword:
      run_password_setup(GetActiveWindow(), password_owner());
      return;
    case cmdline::Start::Configure:
      open_options(GetActiveWindow());
      return;
    case cmdline::Start::Run:
      break;
  }
  auto* win = new SaveWin();
  a.main_win = win;
  win->set_on_top(win->stay_on_top);
  // Remembered once, because the options can change the password during the loop and the two calls
  // must pair. On older Windows they block Ctrl+Alt+Del and task switching.
  const bool told_running = !win->password.empty();
  int scratch = 0;
  if (told_running) SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, 1, &scratch, 0);
  a.message_loop();
  if (told_running) SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, 0, &scratch, 0);
  delete win;
  a.main_win = nullptr;
}
