// The shell's entry: the screen-saver command line decides what the start does.
#include "cmdline.h"
#include "dialogs.h"
#include "ftapp.h"
#include "ftfont.h"
#include "savewin.h"

void run_app(ft_App& a) {
  const char* line = a.cmd_line;
  const bool running = FindWindow("WindowsScreenSaverClass", nullptr) != nullptr;
  switch (cmdline::start_action(line, a.prev_instance != nullptr, running)) {
    case cmdline::Start::Quit:
      return;
    case cmdline::Start::SetPassword:
      setup_password(GetActiveWindow());
      return;
    case cmdline::Start::Configure:
      configure();
      return;
    case cmdline::Start::Run:
      break;
  }
  auto* win = new SaveWin();
  a.main_win = win;
  win->set_on_top(win->stay_on_top);
  // Remembered, so that exactly what was set here is undone after the loop, even when
  // the settings dialog changed the password meanwhile.
  const bool told_running = !win->password.empty();
  int scratch = 0;
  if (told_running) SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, 1, &scratch, 0);
  a.message_loop();
  if (told_running) SystemParametersInfo(SPI_SETSCREENSAVERRUNNING, 0, &scratch, 0);
  ft_Font::empty_lists();
  delete win;
  a.main_win = nullptr;
}
