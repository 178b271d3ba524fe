// JPEG files through NVIEWLIB.DLL's Load_JPG: any input gives a bitmap of an allowed
// size or none, and never ends the process.
#include "fuzz_root.h"
#include "nviewlib.h"
#include "winapi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::put_file("C:\\WINDOWS\\fuzz.jpg", data, size);
  HBITMAP bmp = Load_JPG("C:\\WINDOWS\\fuzz.jpg");
  if (!bmp) return 0;
  BITMAP bm{};
  fuzz::require(GetObject(bmp, sizeof bm, &bm) != 0, "a loaded bitmap answers GetObject");
  fuzz::require(bm.bmWidth > 0 && bm.bmHeight > 0 && bm.bmWidth <= nview::kMaxSide && bm.bmHeight <= nview::kMaxSide &&
                    std::int64_t{bm.bmWidth} * bm.bmHeight <= nview::kMaxPixels,
                "a loaded bitmap has an allowed size");
  DeleteObject(bmp);
  return 0;
}
