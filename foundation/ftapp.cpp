/*
 * Holds the global application object and runs its main window. set_args stores the start
 * arguments, and message_loop then mixes idle calls with messages until the quit message, whose
 * code lands in exit_code. The random source and the display are shared state that restart renews.
 */
#include "ftapp.h"

#include <cstdint>

#include "ftwindow.h"

ft_App app;

HICON ft_Module::load_icon(const char* name) {
  const auto id = reinterpret_cast<std::uintptr_t>(name);
  if (id < 0x10000) return LoadIcon(nullptr, name);
  return LoadIcon(hinstance, name);
}

HICON ft_Module::load_icon(int number) {
  return LoadIcon(hinstance, MAKEINTRESOURCE(static_cast<UINT_PTR>(number)));
}

ft_App::ft_App() {
  start_time = static_cast<std::int32_t>(GetTickCount());
  start_cursor = POINT{0, 0};
  GetCursorPos(&start_cursor);
}

ft_App::~ft_App() = default;

HICON ft_App::load_icon(const char* name) {
  return LoadIcon(hinstance, name ? name : "APP_ICON");
}

void ft_App::set_args(HINSTANCE instance, HINSTANCE prev, const char* line, int show) {
  hinstance = instance;
  prev_instance = prev;
  cmd_line = line ? line : "";
  cmd_show = show;
}

void ft_App::message_loop() {
  // Without a window nothing could ever post the quit message: end at once.
  if (!main_win || !main_win->hwnd || !IsWindow(main_win->hwnd)) {
    exit_code = 1;
    return;
  }
  ShowWindow(main_win->hwnd, cmd_show);
  UpdateWindow(main_win->hwnd);
  // Once on_idle returns 0 this stays false, and the loop waits in GetMessage instead of polling.
  bool idle = true;
  MSG msg{};
  for (;;) {
    bool got = false;
    while (idle) {
      if (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        got = true;
        break;
      }
      idle = main_win && main_win->on_idle() != 0;
    }
    if (got) {
      // PeekMessage reports success for WM_QUIT too, unlike GetMessage, so the quit message must
      // be tested for here.
      if (msg.message == WM_QUIT) break;
    } else {
      if (!GetMessage(&msg, nullptr, 0, 0)) break;
    }
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  exit_code = static_cast<std::int32_t>(msg.wParam);
}

void ft_App::quit(int code) { PostQuitMessage(code); }

// The start arguments and the instance handles keep their values.
void ft_App::restart(int seed) {
  rand.reseed(seed);
  main_win = nullptr;
  exit_code = 0;
  start_time = static_cast<std::int32_t>(GetTickCount());
  start_cursor = POINT{0, 0};
  GetCursorPos(&start_cursor);
  display.refresh();
}

// A draw of 250000000 gives 0.25.
double app_draw() { return app.rand.next() * 1e-9; }
