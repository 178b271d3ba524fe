// The saver window: construction with the developer switches and the trace file, the
// end of its life, and the window operations it replaces.
#include "savewin.h"

#include <csignal>
#include <cstdlib>

#include "cmdline.h"
#include "dialogs.h"
#include "engine/layout.h"
#include "engine/saver.h"
#include "ftapp.h"
#include "ftdc.h"
#include "ftshell.h"
#include "fttrace.h"
#include "settings.h"
#include "tracefile.h"
#include "winapi.h"

namespace {

// Reached on a floating-point fault or a bad memory access outside developer mode.
// It must not try to go on: a protected run would otherwise end without its password.
// It only writes a note (one async-signal-safe write) and ends the process; the cursor
// and the "saver runs" flag are this process's own state and go with it, and the trace
// file is kept because the window's destructor, which would delete it, does not run.
extern "C" void fault_hook(int) {
  plat_fault_note("mordavin.scr: Error caught by signal");
  std::_Exit(3);
}

bool hook_installed = false;

void install_fault_hook() {
  std::signal(SIGFPE, fault_hook);
  std::signal(SIGSEGV, fault_hook);
  hook_installed = true;
}

void remove_fault_hook() {
  if (!hook_installed) return;
  std::signal(SIGFPE, SIG_DFL);
  std::signal(SIGSEGV, SIG_DFL);
  hook_installed = false;
}

// Reads the clock in a tight loop for a quarter second; the count of readings gives
// the machine speed factor.
float measure_speed_factor() {
  const DWORD start = GetTickCount();
  double count = 0;
  while (GetTickCount() - start <= 250) count += 1;
  double f = count / 300000.0;
  if (f < 1) f = 1;
  return static_cast<float>(static_cast<long long>(f * 100) * 0.01);
}

}  // namespace

void SaveWin::init_fields() {
  fixed_design = -1;
  swin = this;
  set_saver_host(this);
  palette_anim_on = true;
  current_saver = nullptr;
  painting_on = true;
  invert_region = true;
  set_default_votes();
  hook_shell_view();
}

SaveWin::SaveWin(NoWindow) : ft_MainWindow("WindowsScreenSaverClass") { init_fields(); }

SaveWin::SaveWin() : ft_MainWindow("WindowsScreenSaverClass") {
  init_fields();
  const char* line = app.cmd_line;

  dev_mode = GetEnvironmentVariable("VELD", nullptr, 0) > 0 && !cmdline::has(line, "-x");
  if (!dev_mode) install_fault_hook();
  painting_on = true;

  trace_on = setting("trace") == "yes" || cmdline::has(line, "-l");
  if (trace_on) start_trace_file(dev_mode);

  // "-m": a given speed factor (a plain, finite number up to 1000), else measured.
  auto m = cmdline::number(line, "-m");
  speed_factor = m && *m >= 0 && *m <= 1000 ? static_cast<float>(*m + 0.01) : measure_speed_factor();

  bitmap_shown_at = text_shown_at = 0;
  cycle_mode = cmdline::has(line, "-i");
  design_cycle = kind_cycle = style_cycle = shape_cycle = 0;
  if (auto seed = cmdline::integer_in(line, "-r", INT32_MIN, INT32_MAX)) app.rand.reseed(*seed);

  cursor_hidden = false;
  ignore_mouse = ignore_votes = stay_on_top = false;
  design_request = 0;
  pause_state = 0;
  keep_desktop = false;

  first_start();
  read_options();
  if (trace_on) trace_value("savewin.c", 651, "app.rand.seed()", app.rand.seed());
  WritePrivateProfileString(nullptr, nullptr, nullptr, kSettingsFile);

  // "-v": every choice gives this design; numbers that are no design give the
  // factory's default design.
  if (auto v = cmdline::integer(line, "-v")) fixed_design = *v >= 0 && *v < kDesignCount ? static_cast<int>(*v) : 22;
  speed_setting = speed;

  window_class.style |= CS_SAVEBITS;
  window_class.hCursor = nullptr;
  window_class.lpszMenuName = nullptr;
  const double r = app_draw();
  if (first_run || (r >= 0.125 && !cmdline::has(line, "-n"))) {
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    screen_erased = true;
    if (speed_setting != 1) speed = 3;
  } else {
    window_class.hbrBackground = nullptr;
    screen_erased = false;
    if (speed_setting != 3 && static_cast<int>(app_draw() * 2) != 0) {
      run_total = 30;
      fade_total = 30;
      keep_desktop = true;
    } else if (speed_setting != 1) {
      speed = 3;
    }
  }
  create_style = 0x80000008;
  create_ex_style = 0;
  create_rect = ft_Rect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  create("Mordavin ScreenSaver");

  make_avail_savers();
  app.display.make_palette();
  layout_budget = -1;
  if (auto g = cmdline::integer_in(line, "-g", 0, 1000000)) run_total = static_cast<std::uint32_t>(*g);
  if (auto b = cmdline::integer_in(line, "-b", 0, cmdline::kMaxRawValue)) {
    // Bounded: the generator may never give the value.
    for (long k = 0; k < 100000000L && no_msg(); ++k)
      if (app.rand.next() == *b) break;
    make_spread();
  }
  if (auto u = cmdline::integer_in(line, "-u", INT32_MIN, INT32_MAX)) layout_budget = *u;
  next_saver();
}

SaveWin::~SaveWin() {
  if (trace_on && !keep_trace && !dev_mode) DeleteFile(trace_file_path().c_str());
  if (cursor_hidden) show_cursor(true);
  clear_areas();
  delete current_saver;
  current_saver = nullptr;
  swin = nullptr;
  shell_view = ft_ShellView{};
  remove_fault_hook();
}

void SaveWin::hook_shell_view() {
  shell_view.liked_palettes = [this] {
    std::vector<int> v;
    auto* n = liked_palettes.first_node();
    for (std::int32_t k = 0; n && k < liked_palettes.count; ++k, n = n->next) v.push_back(n->value);
    return v;
  };
  shell_view.speed = [this] { return static_cast<int>(speed); };
  shell_view.first_run = [this] { return first_run; };
  shell_view.safe_mode = [this] { return safe_mode; };
  shell_view.is_tired = [this] { return is_tired(); };
}

float SaveWin::minutes_running() const {
  return static_cast<float>(static_cast<DWORD>(GetTickCount() - static_cast<DWORD>(app.start_time))) /
         60000.0f;
}

void SaveWin::set_on_top(bool flag) {
  if (hwnd) SetWindowPos(hwnd, flag ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

bool SaveWin::no_msg() {
  MSG m;
  return !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
}

int SaveWin::on_activate(int state, int) {
  if (cursor_hidden) show_cursor(state == 0);
  return 0;
}

int SaveWin::on_command(unsigned, unsigned) { return !password.empty(); }
