#include "saver.h"
#include "win_main.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmd_line, int) { return life::Main(cmd_line); }

int main(int argc, char** argv) {
  // "/p" alone looks for the display settings' demo window.
  plat::accept_preview_without_window_id();
  return plat::run_winmain(argc, argv, WinMain);
}
