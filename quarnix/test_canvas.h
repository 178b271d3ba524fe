// A drawing target for module tests: a 32-bit top-down DIB section in a memory DC with
// a 256-entry palette whose every entry is a visible (non-black) colour, so a pixel is
// lit exactly when something other than black was drawn on it.
#pragma once
#include <cstdint>
#include <vector>

#include "controls.h"
#include "winapi.h"

namespace quarnix::testing {

struct Canvas {
  int W, H;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HPALETTE pal = nullptr;
  HGDIOBJ old = nullptr;
  std::uint32_t* px = nullptr;

  Canvas(int w, int h) : W(w), H(h) {
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = W;
    bi.bmiHeader.biHeight = -H;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    px = static_cast<std::uint32_t*>(bits);
    old = SelectObject(dc, bmp);
    std::vector<char> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int i = 0; i < 256; ++i) lp->palPalEntry[i] = PALETTEENTRY{200, static_cast<BYTE>(i), 100, 0};
    pal = CreatePalette(lp);
    SelectPalette(dc, pal, FALSE);
    RealizePalette(dc);
  }
  ~Canvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteObject(pal);
    DeleteDC(dc);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  void attach(EffectModule& m) const {
    m.width = W;
    m.height = H;
    m.dc = dc;
  }
  void clear() const { PatBlt(dc, 0, 0, W, H, BLACKNESS); }
  std::uint32_t at(int x, int y) const { return px[y * W + x] & 0xFFFFFF; }
  int lit() const {
    int n = 0;
    for (int i = 0; i < W * H; ++i) n += (px[i] & 0xFFFFFF) != 0;
    return n;
  }
};

// Sets the values of slots 0.. of a module from a list.
inline void SetValues(EffectModule& m, std::initializer_list<int> values) {
  int i = 0;
  for (int v : values) m.controls[i++].value = v;
}

}  // namespace quarnix::testing
