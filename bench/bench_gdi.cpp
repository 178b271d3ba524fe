// The GDI core's hot paths at 1920 x 1080, palette device (8) and true colour (32):
// full-screen fill and copy against memset/memcpy of the same bytes, SetPixel,
// GetPixel, a line, a polygon and a line of text; the nearest entry of a logical palette
// against a plain search of its entries.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gdi/gdi_internal.h"
#include "win_font.h"
#include "win_gdi.h"

namespace {

// Times single GDI calls on a screen of 1920 x 1080, with memset, memcpy and a linear palette
// search as yardsticks. A drawing benchmark builds a Screen for the depth in its argument, creates
// and selects its GDI objects, runs the call in the timed loop and then releases what it made. The
// palette look-ups need no device context and work on a logical palette and a list of colours,
// both from fixed seeds.
constexpr int kW = 1920, kH = 1080;

// Sets the mode before it creates the device context, so that the context is made for a screen of
// the requested depth. The destructor deletes the context and leaves the mode as it is.
struct Screen {
  HDC dc;
  explicit Screen(int bpp) {
    plat::gdi::set_screen_mode(kW, kH, bpp);
    dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  }
  ~Screen() { DeleteDC(dc); }
};

void BM_FillRect(benchmark::State& st) {
  Screen s(static_cast<int>(st.range(0)));
  RECT r{0, 0, kW, kH};
  HBRUSH br = CreateSolidBrush(RGB(10, 200, 30));
  for (auto _ : st) FillRect(s.dc, &r, br);
  DeleteObject(br);
  // Bytes painted a pass: 1920 * 1080 is 2073600 at depth 8 and four times that, 8294400, at depth
  // 32.
  st.SetBytesProcessed(st.iterations() * kW * kH * (st.range(0) / 8));
}

void BM_Memset(benchmark::State& st) {
  std::vector<unsigned char> buf(static_cast<std::size_t>(kW) * kH * (st.range(0) / 8));
  for (auto _ : st) {
    std::memset(buf.data(), 0x5A, buf.size());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<long long>(buf.size()));
}

void BM_BitBltCopy(benchmark::State& st) {
  Screen s(static_cast<int>(st.range(0)));
  HDC mem = CreateCompatibleDC(s.dc);
  // Made compatible with the screen's context and not with mem: a new memory context holds a 1 x 1
  // monochrome bitmap, so asking it would give a monochrome bitmap.
  HBITMAP bmp = CreateCompatibleBitmap(s.dc, kW, kH);
  HGDIOBJ old = SelectObject(mem, bmp);
  for (auto _ : st) BitBlt(s.dc, 0, 0, kW, kH, mem, 0, 0, SRCCOPY);
  // The old bitmap goes back first, since a bitmap should not be deleted while it is selected into
  // a context.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  st.SetBytesProcessed(st.iterations() * kW * kH * (st.range(0) / 8));
}

void BM_Memcpy(benchmark::State& st) {
  std::vector<unsigned char> a(static_cast<std::size_t>(kW) * kH * (st.range(0) / 8), 1), b(a.size());
  for (auto _ : st) {
    std::memcpy(b.data(), a.data(), a.size());
    benchmark::ClobberMemory();
  }
  st.SetBytesProcessed(st.iterations() * static_cast<long long>(a.size()));
}

void BM_SetPixel(benchmark::State& st) {
  Screen s(static_cast<int>(st.range(0)));
  int x = 0;
  for (auto _ : st) {
    SetPixelV(s.dc, x, 500, RGB(255, 0, 0));
    x = (x + 1) % kW;
  }
}

// As the palette savers draw: a 236-entry palette selected and realized, colours by index.
void BM_SetPixelPaletteIndex(benchmark::State& st) {
  Screen s(static_cast<int>(st.range(0)));
  // LOGPALETTE already contains one entry, so the buffer has room for one more than the 236 used.
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 236 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 236;
  // PC_NOCOLLAPSE asks for a system palette slot of its own for each entry instead of a match with
  // a colour already there.
  for (int i = 0; i < 236; ++i)
    lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 64, PC_NOCOLLAPSE};
  HPALETTE pal = CreatePalette(lp);
  HPALETTE old = SelectPalette(s.dc, pal, FALSE);
  RealizePalette(s.dc);
  int x = 0;
  for (auto _ : st) {
    // The mask keeps the index within 0 to 127, well inside the 236 entries: x = 130 draws with
    // entry 2.
    SetPixelV(s.dc, x, 500, PALETTEINDEX(static_cast<WORD>(x & 127)));
    x = (x + 1) % kW;
  }
  // Takes the palette out of the context before it is deleted.
  SelectPalette(s.dc, old, FALSE);
  DeleteObject(pal);
}

// A logical palette of n scattered colours (the same for every row).
HPALETTE scattered_palette(int n) {
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + static_cast<std::size_t>(n) * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(n);
  std::uint32_t seed = 99;
  for (int i = 0; i < n; ++i) {
    // The unsigned product wraps modulo 2^32 by design. The low bits of such a generator repeat
    // after few steps, so the colours are taken from bit 8 upwards.
    seed = seed * 1103515245u + 12345u;
    lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(seed >> 8), static_cast<BYTE>(seed >> 16),
                                      static_cast<BYTE>(seed >> 24), 0};
  }
  // The caller owns the palette and must delete it.
  return CreatePalette(lp);
}

// 4096 colours of a random walk: neighbours are near, as painted colours tend to be.
std::vector<COLORREF> walk_colours() {
  std::vector<COLORREF> cs(4096);
  std::uint32_t seed = 7;
  int r = 128, g = 128, b = 128;
  for (auto& c : cs) {
    seed = seed * 1103515245u + 12345u;
    // Each channel moves by -4 to 4 and wraps at the ends: 254 + 4 becomes 2, and 1 - 4 becomes
    // 253.
    r = (r + static_cast<int>((seed >> 8) % 9) - 4) & 255;
    g = (g + static_cast<int>((seed >> 12) % 9) - 4) & 255;
    b = (b + static_cast<int>((seed >> 16) % 9) - 4) & 255;
    c = RGB(r, g, b);
  }
  return cs;
}

// GetNearestPaletteIndex with a new colour each call; arg: the palette's entry count.
void BM_NearestPaletteIndex(benchmark::State& st) {
  HPALETTE pal = scattered_palette(static_cast<int>(st.range(0)));
  const std::vector<COLORREF> cs = walk_colours();
  std::size_t k = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(GetNearestPaletteIndex(pal, cs[k]));
    // The mask works as a wrap because walk_colours gives 4096 colours, a power of two.
    k = (k + 1) & 4095;
  }
  DeleteObject(pal);
}

// The same while the palette turns by one place (AnimatePalette of every entry, as a
// palette-cycling design does) every arg look-ups.
void BM_NearestPaletteIndexTurning(benchmark::State& st) {
  const int n = 236;
  HPALETTE pal = scattered_palette(n);
  std::vector<PALETTEENTRY> es(n);
  GetPaletteEntries(pal, 0, n, es.data());
  // AnimatePalette changes only entries that carry PC_RESERVED, so without this step the turning
  // below would leave the palette as it was.
  for (auto& e : es) e.peFlags = PC_RESERVED;
  SetPaletteEntries(pal, 0, n, es.data());
  const std::vector<COLORREF> cs = walk_colours();
  const std::size_t every = static_cast<std::size_t>(st.range(0));
  std::size_t k = 0;
  for (auto _ : st) {
    // True on the first pass as well, so with an argument of 1 the palette turns before each
    // look-up and with 16 before look-ups 0, 16, 32 and so on. The turn itself is inside the
    // measured time.
    if (k % every == 0) {
      // Moves each entry down one place, with entry 0 going to place 235.
      std::rotate(es.begin(), es.begin() + 1, es.end());
      AnimatePalette(pal, 0, n, es.data());
    }
    benchmark::DoNotOptimize(GetNearestPaletteIndex(pal, cs[k & 4095]));
    ++k;
  }
  DeleteObject(pal);
}

// The anchor: a plain search of the same entries for the same colours.
void BM_NearestPaletteIndexPlainSearch(benchmark::State& st) {
  HPALETTE pal = scattered_palette(static_cast<int>(st.range(0)));
  std::vector<PALETTEENTRY> es(static_cast<std::size_t>(st.range(0)));
  // The entries are copied out, so the search below needs no palette and the handle can be deleted
  // at once.
  GetPaletteEntries(pal, 0, static_cast<UINT>(es.size()), es.data());
  DeleteObject(pal);
  const std::vector<COLORREF> cs = walk_colours();
  std::size_t k = 0;
  for (auto _ : st) {
    const COLORREF c = cs[k];
    std::size_t best = 0;
    int bestd = 1 << 30;
    for (std::size_t i = 0; i < es.size(); ++i) {
      const int dr = GetRValue(c) - es[i].peRed, dg = GetGValue(c) - es[i].peGreen, db = GetBValue(c) - es[i].peBlue;
      const int d = dr * dr + dg * dg + db * db;
      // The strict comparison keeps the lowest index among equal distances. The largest possible
      // distance, 3 * 255 * 255 = 195075, lies below the starting value, so entry 0 is accepted
      // whenever there is one.
      if (d < bestd) bestd = d, best = i;
    }
    benchmark::DoNotOptimize(best);
    k = (k + 1) & 4095;
  }
}

// PALETTERGB colours through a selected 236-entry palette, a new colour each call.
void BM_SetPixelPaletteRgb(benchmark::State& st) {
  Screen s(static_cast<int>(st.range(0)));
  HPALETTE pal = scattered_palette(236);
  HPALETTE old = SelectPalette(s.dc, pal, FALSE);
  RealizePalette(s.dc);
  const std::vector<COLORREF> cs = walk_colours();
  int x = 0;
  for (auto _ : st) {
    // The high byte 2 marks the colour as a PALETTERGB value, to be matched against the selected
    // palette.
    SetPixelV(s.dc, x, 500, cs[static_cast<std::size_t>(x) & 4095] | 0x02000000u);
    x = (x + 1) % kW;
  }
  SelectPalette(s.dc, old, FALSE);
  DeleteObject(pal);
}

void BM_GetPixel(benchmark::State& st) {
  Screen s(static_cast<int>(st.range(0)));
  int x = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(GetPixel(s.dc, x, 500));
    x = (x + 1) % kW;
  }
}

void BM_Line(benchmark::State& st) {
  Screen s(static_cast<int>(st.range(0)));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  HGDIOBJ old = SelectObject(s.dc, pen);
  for (auto _ : st) {
    // LineTo leaves the current position at its end point, so the start must be set again, or the
    // later lines would have no length.
    MoveToEx(s.dc, 10, 10, nullptr);
    LineTo(s.dc, 1900, 1000);
  }
  SelectObject(s.dc, old);
  DeleteObject(pen);
}

void BM_Polygon(benchmark::State& st) {
  Screen s(static_cast<int>(st.range(0)));
  const POINT star[5] = {{960, 40}, {1500, 1040}, {200, 400}, {1720, 400}, {420, 1040}};
  // The star's edges cross. WINDING also fills its central pentagon, which the default alternate
  // mode would leave empty.
  SetPolyFillMode(s.dc, WINDING);
  for (auto _ : st) Polygon(s.dc, star, 5);
}

void BM_TextLine(benchmark::State& st) {
  Screen s(static_cast<int>(st.range(0)));
  const char text[] = "The quick brown fox jumps over the lazy dog 0123456789";
  // The length leaves out the terminating zero that sizeof counts.
  for (auto _ : st) TextOutA(s.dc, 20, 200, text, static_cast<int>(sizeof text - 1));
}

}  // namespace

BENCHMARK(BM_FillRect)->Arg(8)->Arg(32);
BENCHMARK(BM_Memset)->Arg(8)->Arg(32);
BENCHMARK(BM_BitBltCopy)->Arg(8)->Arg(32);
BENCHMARK(BM_Memcpy)->Arg(8)->Arg(32);
BENCHMARK(BM_SetPixel)->Arg(8)->Arg(32);
BENCHMARK(BM_SetPixelPaletteIndex)->Arg(8)->Arg(32);
BENCHMARK(BM_NearestPaletteIndex)->Arg(236)->Arg(1024);
BENCHMARK(BM_NearestPaletteIndexTurning)->Arg(1)->Arg(16)->Arg(200);
BENCHMARK(BM_NearestPaletteIndexPlainSearch)->Arg(236)->Arg(1024);
BENCHMARK(BM_SetPixelPaletteRgb)->Arg(8)->Arg(32);
BENCHMARK(BM_GetPixel)->Arg(8)->Arg(32);
BENCHMARK(BM_Line)->Arg(8)->Arg(32);
BENCHMARK(BM_Polygon)->Arg(8)->Arg(32);
BENCHMARK(BM_TextLine)->Arg(8)->Arg(32);

BENCHMARK_MAIN();
