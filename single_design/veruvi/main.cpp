/*
 * Selects kVeruvi before register_resources, which reads the row, then runs WinMain.
 */
#include "variant.h"
#include "win_main.h"

int main(int argc, char** argv) {
  variant = &kVeruvi;
  register_resources();
  return plat::run_winmain(argc, argv, WinMain);
}
