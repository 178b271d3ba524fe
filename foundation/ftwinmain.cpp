// The program entry of the multi-design saver; kept apart so that programs without
// the shell (tests) link the library without run_app.
#include "ftapp.h"
#include "win_main.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev_instance, LPSTR cmd_line, int cmd_show) {
  app.set_args(instance, prev_instance, cmd_line, cmd_show);
  run_app(app);
  return app.exit_code;
}
