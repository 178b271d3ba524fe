// quelbrin.scr's settings, read from any CONTROL.INI: the interval is never negative
// and the largest font stays in the dialog's range.
#include "fuzz_root.h"
#include "quelbrin/saver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::put_file("C:\\WINDOWS\\control.ini", data, size);
  QuoteSettings s = ReadQuoteSettings();
  fuzz::require(s.speed >= 0, "an interval of 0 or more");
  fuzz::require(s.fmax >= 45 && s.fmax <= 90, "largest font 45..90");
  fuzz::require(s.version.size() <= 100, "a version of at most 100 characters");
  return 0;
}
