#include "win_main.h"

int main(int argc, char** argv) {
  // "/p" without a number runs the saver full screen; "/p" with another word does nothing.
  plat::accept_preview_without_window_id();
  return plat::run_winmain(argc, argv, WinMain);
}
