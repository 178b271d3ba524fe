// The program entry of savers built on the screen-saver library. Kept in a file of
// its own so that only programs without their own WinMain take it.
#include "scrnsave.h"

namespace plat::scrnsave {
int run(HINSTANCE inst, LPSTR args);
}

int WINAPI WinMain(HINSTANCE inst, HINSTANCE, LPSTR args, int) {
  return plat::scrnsave::run(inst, args);
}
