// Windows metafiles through the platform's reader and player: any input is refused or
// plays onto a small memory DC (and a stretched and a mirrored destination) without
// reading past its records or ending the process.
#include "fuzz_root.h"
#include "gdi/pictures/pictures.h"
#include "winapi.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ensure_root();
  plat::gdi::WinMetafile m;
  if (!m.read(data, size)) {
    fuzz::require(m.empty(), "a refused metafile holds nothing");
    return 0;
  }
  fuzz::require(plat::gdi::picture_size_ok(m.width(), m.height()), "a metafile has an allowed size");
  HDC dc = CreateCompatibleDC(nullptr);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = 48;
  bi.bmiHeader.biHeight = 48;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bmp);
  int level = SaveDC(dc);
  for (RECT r : {RECT{0, 0, 48, 48}, RECT{4, 4, 20, 40}, RECT{40, 40, 8, 8}}) m.play(dc, r);
  fuzz::require(SaveDC(dc) == level + 1, "playing leaves the DC's saved states as they were");
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
  return 0;
}
