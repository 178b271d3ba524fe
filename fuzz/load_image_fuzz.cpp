// BMP files through LoadImage, as a device-dependent bitmap and as a DIB section.
#include "fuzz_root.h"
#include "winapi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (fuzz::large_allowed_picture(data, size)) return 0;
  fuzz::put_file("C:\\WINDOWS\\fuzz.bmp", data, size);
  for (UINT flags : {0u, static_cast<UINT>(LR_CREATEDIBSECTION)}) {
    auto bmp = static_cast<HBITMAP>(LoadImage(nullptr, "C:\\WINDOWS\\fuzz.bmp", IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | flags));
    if (!bmp) continue;
    BITMAP bm{};
    fuzz::require(GetObject(bmp, sizeof bm, &bm) != 0 && bm.bmWidth > 0 && bm.bmHeight > 0, "a loaded bitmap has a size");
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bmp);
    GetPixel(mem, bm.bmWidth - 1, bm.bmHeight - 1);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bmp);
  }
  return 0;
}
