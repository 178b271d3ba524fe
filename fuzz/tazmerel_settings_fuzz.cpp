// tazmerel.scr's settings, read from any CONTROL.INI (each screen saver of the library
// is its own program, so each has its own target): the times stay in the dialog's
// ranges.
#include "fuzz_root.h"
#include "tazmerel/saver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::put_file("C:\\WINDOWS\\control.ini", data, size);
  for (const char* wait_default : {"10", "1"}) {
    FaceSettings s = ReadFaceSettings(wait_default);
    fuzz::require(s.showTicks >= 10 && s.showTicks <= 100, "show time 10..100");
    fuzz::require(s.waitTicks >= 1 && s.waitTicks <= 100, "wait time 1..100");
  }
  return 0;
}
