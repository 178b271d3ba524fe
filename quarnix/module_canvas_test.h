// A 32-bit top-down DIB canvas for module tests, with a palette whose
// entry i is (200, i, 100): the green channel of a drawn pixel is its palette index.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "controls.h"
#include "winapi.h"

namespace quarnix {

struct ModuleCanvas {
  int W, H;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HPALETTE pal = nullptr;
  HGDIOBJ old = nullptr;
  std::uint32_t* px = nullptr;

  ModuleCanvas(int w, int h) : W(w), H(h) {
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
  ~ModuleCanvas() {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteObject(pal);
    DeleteDC(dc);
  }
  ModuleCanvas(const ModuleCanvas&) = delete;
  ModuleCanvas& operator=(const ModuleCanvas&) = delete;

  void clear() { PatBlt(dc, 0, 0, W, H, BLACKNESS); }
  std::uint32_t at(int x, int y) const { return px[y * W + x] & 0xFFFFFF; }
  bool lit(int x, int y) const { return at(x, y) != 0; }
  // The palette index a pixel was drawn with (its green channel), -1 for black.
  int index(int x, int y) const { return lit(x, y) ? static_cast<int>((at(x, y) >> 8) & 0xFF) : -1; }
  int lit_count(int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
    if (x1 < 0) x1 = W;
    if (y1 < 0) y1 = H;
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += lit(x, y);
    return n;
  }
  int lit() const { return lit_count(); }
  // A module record drawing on this canvas with the given control values.
  void attach(EffectModule& m, std::initializer_list<int> values = {}) const {
    m.width = W;
    m.height = H;
    m.dc = dc;
    SetValues(m, values);
  }
  // Sets the values of slots 0.. of a module from a list.
  static void SetValues(EffectModule& m, std::initializer_list<int> values) {
    int i = 0;
    for (int v : values) m.controls[i++].value = v;
  }
};

}  // namespace quarnix
