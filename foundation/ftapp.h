// The application object, the program entry and the idle message loop.
//
// `app` is built during static start-up (the platform chooses its screen lazily from
// SAVERS_SCREEN). Tests choose another screen by setting SAVERS_SCREEN, calling
// plat::reset_all() and then app.restart(seed): it reseeds app.rand, reads the clock
// and the cursor again and rebuilds the display (dropping its palette).
#pragma once
#include <cstdint>

#include "ftdisplay.h"
#include "ftrandom.h"
#include "winapi.h"

class ft_MainWindow;

class ft_Module {
 public:
  virtual ~ft_Module() = default;
  // A system icon for a numeric id below 0x10000, else an icon of the instance.
  virtual HICON load_icon(const char* name);
  // The numbered icon of the instance.
  virtual HICON load_icon(int number);

  HINSTANCE hinstance = nullptr;
};

class ft_App : public ft_Module {
 public:
  ft_App();
  ~ft_App() override;

  // Always from hinstance; null means "APP_ICON".
  HICON load_icon(const char* name) override;
  using ft_Module::load_icon;

  void set_args(HINSTANCE instance, HINSTANCE prev, const char* cmd_line, int cmd_show);
  // Runs the main window until WM_QUIT and stores its wparam in exit_code. Without a
  // created main window it returns at once with exit_code 1.
  void message_loop();
  void quit(int exit_code);
  // Start state again, for tests (see the file comment).
  void restart(int seed);

  const char* cmd_line = "";
  ft_Random rand;
  ft_MainWindow* main_win = nullptr;
  HINSTANCE prev_instance = nullptr;
  std::int32_t cmd_show = 0;
  std::int32_t exit_code = 0;
  std::int32_t start_time = 0;
  POINT start_cursor{0, 0};
  ft_Display display;
};

extern ft_App app;

// A draw of app.rand as a real in [0, 1).
double app_draw();

// The saver shell's start; WinMain calls it.
void run_app(ft_App& a);
