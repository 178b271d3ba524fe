// The GDI operations savers repeat thousands of times a frame, each beside plain code
// doing the same work on a buffer of the same size and depth (its anchor), at
// 1920 x 1080 on the palette device (8) and true colour (32). A span or figure's
// anchor is a plain loop (this file is built with -O3, so the compiler makes of it
// what it makes of any plain loop); a single pixel's anchor is a call the compiler
// cannot inline that stores or loads one pixel, as a program's call into the library
// is. Repetitions run interleaved; at the end the median of each operation is printed
// divided by the median of its anchor.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "gdi/gdi_internal.h"
#include "win_font.h"
#include "win_gdi.h"

namespace {

// Measures GDI calls as Op_ functions and plain counterparts as Anchor_ functions, then prints how
// many times longer the calls take. Screen sets the mode and holds a device context for the
// operations, while Plain is the buffer the anchors work on and ColorMap turns colours into its
// pixel values. PAIR registers both sides with the same depths and repetitions. RatioReporter
// gathers the timings by name and, after the last run, matches the sides by what follows the
// prefix, so an operation without an anchor of the same name gets no line in the table.
constexpr int kW = 1920, kH = 1080;

int bpp_of(const benchmark::State& st) { return static_cast<int>(st.range(0)); }

// The mode has to be set before the context is created. It stays set after the destructor has
// deleted the context, so a benchmark that draws makes its own Screen.
struct Screen {
  HDC dc;
  explicit Screen(int bpp) {
    plat::gdi::set_screen_mode(kW, kH, bpp);
    dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  }
  ~Screen() { DeleteDC(dc); }
};

// A plain frame buffer of the screen's size: bytes (8) or 32-bit words (32).
struct Plain {
  // Selects the buffer in use: 8 fills b8 and any other depth fills b32. The other vector stays
  // empty, so test this before touching either.
  int bpp;
  std::vector<std::uint8_t> b8;
  std::vector<std::uint32_t> b32;
  explicit Plain(int depth) : bpp(depth) {
    if (bpp == 8)
      b8.assign(static_cast<std::size_t>(kW) * kH, 7);
    else
      b32.assign(static_cast<std::size_t>(kW) * kH, 0x00C0C0C0u);
  }
  // Passing the pointer out makes the buffer visible to the outside as far as the compiler knows,
  // and the clobber then counts as a read of it. Without the two, stores that the next pass
  // overwrites could be dropped.
  void clobber() { benchmark::DoNotOptimize(bpp == 8 ? static_cast<void*>(b8.data()) : b32.data()); benchmark::ClobberMemory(); }
};

// The pixel value a plain program would store for an RGB colour: 0x00RRGGBB, or the
// nearest entry of the default palette through a 15-bit inverse table.
struct ColorMap {
  std::vector<std::uint8_t> inv15;
  ColorMap() {
    PALETTEENTRY e[256];
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    GetSystemPaletteEntries(dc, 0, 256, e);
    DeleteDC(dc);
    inv15.resize(32768);
    for (int i = 0; i < 32768; ++i) {
      // The middle of each cell of eight levels stands for the cell: level 0 becomes 4 and level
      // 31 becomes 252.
      const int r = ((i >> 10) & 31) * 8 + 4, g = ((i >> 5) & 31) * 8 + 4, b = (i & 31) * 8 + 4;
      int best = 0, bd = 1 << 30;
      for (int k = 0; k < 256; ++k) {
        const int dr = r - e[k].peRed, dg = g - e[k].peGreen, db = b - e[k].peBlue;
        const int d = dr * dr + dg * dg + db * db;
        // Strictly less, so the lowest index wins among equally near entries.
        if (d < bd) bd = d, best = k;
      }
      inv15[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(best);
    }
  }
  std::uint8_t index(COLORREF c) const {
    // Drops the low three bits of each channel and puts red on top: RGB(255, 0, 0) looks up 31 <<
    // 10 = 31744.
    return inv15[((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3)];
  }
  // A COLORREF has red in its low byte, so red and blue change places here: RGB(255, 0, 0) is
  // 0x0000FF and becomes 0xFF0000.
  static std::uint32_t rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
};
const ColorMap& color_map() {
  // Built on the first call and shared afterwards. Building it compares 32768 cells with 256
  // entries, so an anchor should make its first call before its timed loop.
  static ColorMap m;
  return m;
}

// ---- PatBlt with inverting codes ------------------------------------------------------
void Op_PatBlt(benchmark::State& st, DWORD rop) {
  Screen s(bpp_of(st));
  HBRUSH br = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(s.dc, br);
  // PATINVERT combines the brush with the screen by exclusive or, so two passes restore the
  // picture. DSTINVERT ignores the brush.
  for (auto _ : st) PatBlt(s.dc, 0, 0, kW, kH, rop);
  SelectObject(s.dc, old);
  DeleteObject(br);
}
void Anchor_PatBlt(benchmark::State& st, bool pattern) {
  Plain p(bpp_of(st));
  const std::uint8_t p8 = color_map().index(RGB(255, 0, 0));
  const std::uint32_t p32 = ColorMap::rgb(RGB(255, 0, 0));
  for (auto _ : st) {
    if (p.bpp == 8) {
      for (auto& v : p.b8) v = pattern ? static_cast<std::uint8_t>(v ^ p8) : static_cast<std::uint8_t>(~v);
    } else {
      // Inverting would also set the unused top byte, so the mask clears it. The exclusive or
      // needs no mask, because neither the buffer nor p32 has bits there.
      for (auto& v : p.b32) v = pattern ? v ^ p32 : ~v & 0xFFFFFFu;
    }
    p.clobber();
  }
}
void Op_PatInvert(benchmark::State& st) { Op_PatBlt(st, PATINVERT); }
void Anchor_PatInvert(benchmark::State& st) { Anchor_PatBlt(st, true); }
void Op_DstInvert(benchmark::State& st) { Op_PatBlt(st, DSTINVERT); }
void Anchor_DstInvert(benchmark::State& st) { Anchor_PatBlt(st, false); }

// ---- BitBlt SRCINVERT from a bitmap of the screen's size ---------------------------------
void Op_SrcInvert(benchmark::State& st) {
  Screen s(bpp_of(st));
  HDC mem = CreateCompatibleDC(s.dc);
  HBITMAP bmp = CreateCompatibleBitmap(s.dc, kW, kH);
  HGDIOBJ old = SelectObject(mem, bmp);
  // Gives the source bitmap known contents, since a new compatible bitmap starts with undefined
  // pixels.
  PatBlt(mem, 0, 0, kW, kH, WHITENESS);
  for (auto _ : st) BitBlt(s.dc, 0, 0, kW, kH, mem, 0, 0, SRCINVERT);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}
void Anchor_SrcInvert(benchmark::State& st) {
  Plain p(bpp_of(st));
  // Built at the same depth and so with the same starting value as p. The first pass gives 7 ^ 7 =
  // 0 and the second gives 7 again, so the buffer alternates between two states.
  Plain src(p.bpp);
  for (auto _ : st) {
    if (p.bpp == 8) {
      std::uint8_t* d = p.b8.data();
      const std::uint8_t* q = src.b8.data();
      for (std::size_t i = 0, n = p.b8.size(); i < n; ++i) d[i] ^= q[i];
    } else {
      std::uint32_t* d = p.b32.data();
      const std::uint32_t* q = src.b32.data();
      for (std::size_t i = 0, n = p.b32.size(); i < n; ++i) d[i] = (d[i] ^ q[i]) & 0xFFFFFFu;
    }
    p.clobber();
  }
}

// ---- StretchBlt 960 x 540 -> 1920 x 1080 -------------------------------------------------
void Op_StretchBlt(benchmark::State& st) {
  Screen s(bpp_of(st));
  HDC mem = CreateCompatibleDC(s.dc);
  HBITMAP bmp = CreateCompatibleBitmap(s.dc, kW / 2, kH / 2);
  HGDIOBJ old = SelectObject(mem, bmp);
  PatBlt(mem, 0, 0, kW / 2, kH / 2, WHITENESS);
  // COLORONCOLOR repeats or drops pixels without mixing them, which is what the nearest-sample
  // anchor does too.
  SetStretchBltMode(s.dc, COLORONCOLOR);
  for (auto _ : st) StretchBlt(s.dc, 0, 0, kW, kH, mem, 0, 0, kW / 2, kH / 2, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}
// Nearest sampling by pixel centres: target i takes source (2i + 1) * sw / (2 * dw). From 960 to
// 1920 columns, targets 0 and 1 take column 0, target 2 takes column 1 and target 1919 takes
// column 959. The column table is worked out once a call, so the inner loop is a look-up and a
// store.
template <class T>
void stretch_plain(const std::vector<T>& src, int sw, int sh, std::vector<T>& dst, int dw, int dh) {
  std::vector<int> cols(static_cast<std::size_t>(dw));
  for (int i = 0; i < dw; ++i) cols[static_cast<std::size_t>(i)] = static_cast<int>((2LL * i + 1) * sw / (2LL * dw));
  for (int j = 0; j < dh; ++j) {
    const T* s = src.data() + static_cast<std::size_t>((2LL * j + 1) * sh / (2LL * dh)) * sw;
    T* d = dst.data() + static_cast<std::size_t>(j) * dw;
    for (int i = 0; i < dw; ++i) d[i] = s[cols[static_cast<std::size_t>(i)]];
  }
}
void Anchor_StretchBlt(benchmark::State& st) {
  Plain p(bpp_of(st));
  std::vector<std::uint8_t> s8(static_cast<std::size_t>(kW / 2) * (kH / 2), 255);
  std::vector<std::uint32_t> s32(s8.size(), 0xFFFFFF);
  for (auto _ : st) {
    if (p.bpp == 8)
      stretch_plain(s8, kW / 2, kH / 2, p.b8, kW, kH);
    else
      stretch_plain(s32, kW / 2, kH / 2, p.b32, kW, kH);
    p.clobber();
  }
}

// ---- MoveToEx + LineTo, random lines ----------------------------------------------------
struct Lines {
  std::vector<POINT> pts;
  Lines() {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, kW - 1), y(0, kH - 1);
    // Consecutive points form the ends of 256 lines. The fixed seed gives the operation and its
    // anchor the same lines, and all the points lie on the screen.
    for (int i = 0; i < 512; ++i) pts.push_back(POINT{x(rng), y(rng)});
  }
};
void Op_Lines(benchmark::State& st) {
  Screen s(bpp_of(st));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  HGDIOBJ old = SelectObject(s.dc, pen);
  Lines l;
  long pixels = 0;
  // A line covers as many pixels as its longer extent when the last one is left out: (0, 0) to
  // (10, 4) counts 10. The sum is made beforehand and turns the item rate into pixels a second.
  for (std::size_t i = 0; i + 1 < l.pts.size(); i += 2)
    pixels += std::max(std::abs(l.pts[i].x - l.pts[i + 1].x), std::abs(l.pts[i].y - l.pts[i + 1].y));
  for (auto _ : st) {
    for (std::size_t i = 0; i + 1 < l.pts.size(); i += 2) {
      MoveToEx(s.dc, l.pts[i].x, l.pts[i].y, nullptr);
      LineTo(s.dc, l.pts[i + 1].x, l.pts[i + 1].y);
    }
  }
  st.SetItemsProcessed(st.iterations() * pixels);
  SelectObject(s.dc, old);
  DeleteObject(pen);
}
// Bresenham's line, last pixel left out.
template <class T>
void line_plain(T* buf, POINT a, POINT b, T v) {
  // dy is kept negative so that one error term serves both axes. From (0, 0) to (3, 1), err starts
  // at 2 and the loop stores (0, 0), (1, 0) and (2, 1), then stops on reaching the end point.
  // Equal end points store nothing.
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy, x = a.x, y = a.y;
  while (x != b.x || y != b.y) {
    // Clips pixel by pixel, so a line may leave the buffer without a stray store. The points of
    // Lines are all inside, and here the test is simply part of the cost.
    if (x >= 0 && x < kW && y >= 0 && y < kH) buf[static_cast<std::size_t>(y) * kW + x] = v;
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x += sx;
    if (e2 <= dx) err += dx, y += sy;
  }
}
void Anchor_Lines(benchmark::State& st) {
  Plain p(bpp_of(st));
  Lines l;
  const std::uint8_t v8 = color_map().index(RGB(255, 255, 0));
  for (auto _ : st) {
    for (std::size_t i = 0; i + 1 < l.pts.size(); i += 2) {
      if (p.bpp == 8)
        line_plain(p.b8.data(), l.pts[i], l.pts[i + 1], v8);
      else
        line_plain(p.b32.data(), l.pts[i], l.pts[i + 1], 0xFFFF00u);
    }
    p.clobber();
  }
}

// ---- Filled figures 200 x 200 ------------------------------------------------------------
void Op_Ellipse(benchmark::State& st) {
  Screen s(bpp_of(st));
  // Uses the context's default black pen and white brush, the colours that Anchor_Figure passes as
  // well. The right and bottom bounds are exclusive, so the figure lies within pixels 300 to 499.
  for (auto _ : st) Ellipse(s.dc, 300, 300, 500, 500);
}
void Op_Rectangle(benchmark::State& st) {
  Screen s(bpp_of(st));
  for (auto _ : st) Rectangle(s.dc, 300, 300, 500, 500);
}
// Rows [l, r) of a figure: the pen on its first and last pixel (the whole row on the
// first and last row), the brush between.
template <class T, class RowOf>
void figure_plain(T* buf, int top, int n, T pen, T brush, RowOf row_of) {
  for (int j = 0; j < n; ++j) {
    int l, r;
    row_of(j, l, r);
    T* d = buf + static_cast<std::size_t>(top + j) * kW;
    if (j == 0 || j == n - 1) {
      std::fill(d + l, d + r, pen);
    } else {
      // Middle rows must be at least two pixels wide. With exactly two the brush range is empty,
      // and with fewer it would end before it begins.
      d[l] = pen;
      std::fill(d + l + 1, d + r - 1, brush);
      d[r - 1] = pen;
    }
  }
}
template <class RowOf>
void Anchor_Figure(benchmark::State& st, RowOf row_of) {
  Plain p(bpp_of(st));
  for (auto _ : st) {
    if (p.bpp == 8)
      figure_plain<std::uint8_t>(p.b8.data(), 300, 200, 0, 255, row_of);
    else
      figure_plain<std::uint32_t>(p.b32.data(), 300, 200, 0, 0xFFFFFF, row_of);
    p.clobber();
  }
}
void Anchor_Ellipse(benchmark::State& st) {
  Anchor_Figure(st, [](int j, int& l, int& r) {
    // The rows are measured from the centre at 99.5, so row 0 has dy = -1 and a half width of 0.
    // That gives l = 399 and r = 400, which the check below widens to 401 to meet the two-pixel
    // minimum of figure_plain. The max keeps a rounding error from putting a negative number under
    // the root.
    const double dy = (j - 99.5) / 99.5, hw = 99.5 * std::sqrt(std::max(0.0, 1 - dy * dy));
    l = 300 + static_cast<int>(99.5 - hw);
    r = 300 + static_cast<int>(100.5 + hw);
    if (r - l < 2) r = l + 2;
  });
}
void Anchor_Rectangle(benchmark::State& st) {
  Anchor_Figure(st, [](int, int& l, int& r) { l = 300, r = 500; });
}

// ---- ExtFloodFill over the whole screen, around obstacles -------------------------------
void draw_obstacles(HDC dc) {
  // White ground with 300 ellipses of radius 5 to 40, filled with the black stock brush and
  // outlined by the default black pen, so they are solid black borders for the flood fill. The
  // seed is fixed, so both sides get the same picture. The corner (0, 0) has to stay clear of the
  // ellipses, because a fill that starts on the border colour paints nothing. The black brush
  // remains selected on return.
  PatBlt(dc, 0, 0, kW, kH, WHITENESS);
  std::mt19937 rng(3);
  std::uniform_int_distribution<int> x(0, kW - 1), y(0, kH - 1), r(5, 40);
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  for (int i = 0; i < 300; ++i) {
    const int cx = x(rng), cy = y(rng), rr = r(rng);
    Ellipse(dc, cx - rr, cy - rr, cx + rr, cy + rr);
  }
}
void Op_FloodFill(benchmark::State& st) {
  Screen s(bpp_of(st));
  draw_obstacles(s.dc);
  HBRUSH brushes[2] = {CreateSolidBrush(RGB(255, 0, 0)), CreateSolidBrush(RGB(0, 0, 255))};
  int k = 0;
  for (auto _ : st) {
    // Switches brushes before use, so the first pass fills with blue and the next with red, and
    // each fill changes the colour of the area.
    SelectObject(s.dc, brushes[k ^= 1]);
    ExtFloodFill(s.dc, 0, 0, RGB(0, 0, 0), FLOODFILLBORDER);
  }
  // One of the two brushes is still selected here. The stock brush takes its place so that both
  // can be deleted.
  SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brushes[0]);
  DeleteObject(brushes[1]);
}
// A span flood fill with an explicit stack, writing as it goes.
template <class T>
void flood_plain(T* buf, int x, int y, T border, T fill) {
  // A pixel can be filled if it is neither border nor already in the fill colour. The second test
  // serves as the visited mark, which means that filling an area with the colour it already has
  // ends at once.
  auto ok = [&](int px, int py) {
    const T v = buf[static_cast<std::size_t>(py) * kW + px];
    return v != border && v != fill;
  };
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    // A seed may have been covered by another span since it was pushed, so it is tested again when
    // it is popped.
    if (!ok(sx, sy)) continue;
    T* row = buf + static_cast<std::size_t>(sy) * kW;
    int l = sx, r = sx + 1;
    while (l > 0 && ok(l - 1, sy)) --l;
    while (r < kW && ok(r, sy)) ++r;
    std::fill(row + l, row + r, fill);
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kH) continue;
      // Pushes one seed for each run of fillable pixels, at the run's first pixel: with the
      // pattern yes, yes, no, yes it pushes the first and the fourth. A run that reaches beyond l
      // or r is widened when its seed is popped.
      bool run = false;
      for (int px = l; px < r; ++px) {
        const bool o = ok(px, ny);
        if (o && !run) stack.emplace_back(px, ny);
        run = o;
      }
    }
  }
}
void Anchor_FloodFill(benchmark::State& st) {
  Plain p(bpp_of(st));
  {
    // Draws the obstacles through GDI and reads them back pixel by pixel, so the anchor fills the
    // same shapes. The inner block releases the screen's context before the timing starts.
    Screen s(p.bpp);
    draw_obstacles(s.dc);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        // Black becomes 0, the border value, and anything else becomes white, so the buffer holds
        // just two values at first.
        const bool black = GetPixel(s.dc, x, y) == 0;
        const std::size_t i = static_cast<std::size_t>(y) * kW + x;
        if (p.bpp == 8) p.b8[i] = black ? 0 : 255;
        else p.b32[i] = black ? 0 : 0xFFFFFF;
      }
  }
  int k = 0;
  for (auto _ : st) {
    // The fill value must change from pass to pass: flood_plain takes pixels of the fill colour as
    // done and would return at once the second time. Both values also differ from the border value
    // 0.
    k ^= 1;
    if (p.bpp == 8)
      flood_plain<std::uint8_t>(p.b8.data(), 0, 0, 0, k ? 249 : 252);
    else
      flood_plain<std::uint32_t>(p.b32.data(), 0, 0, 0, k ? 0xFF0000 : 0x0000FF);
    p.clobber();
  }
}

// ---- Single pixels at random points -----------------------------------------------------
struct Points {
  std::vector<POINT> p;
  std::vector<COLORREF> c;
  Points() {
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> x(0, kW - 1), y(0, kH - 1);
    std::uniform_int_distribution<std::uint32_t> rgb(0, 0xFFFFFF);
    // The count of 4096 is a power of two, on which the & 4095 in the loops below depends. Points
    // and colours come from one fixed seed, so both sides of a pair visit the same pixels in the
    // same order.
    for (int i = 0; i < 4096; ++i) {
      p.push_back(POINT{x(rng), y(rng)});
      c.push_back(rgb(rng));
    }
  }
};
void Op_SetPixelNewColor(benchmark::State& st) {
  Screen s(bpp_of(st));
  Points pts;
  std::size_t i = 0;
  for (auto _ : st) {
    SetPixelV(s.dc, pts.p[i].x, pts.p[i].y, pts.c[i]);
    i = (i + 1) & 4095;
  }
}
// The plain calls the pixel rows are measured against.
[[gnu::noinline]] void plain_set8(std::uint8_t* b, int x, int y, COLORREF c) {
  // Looks the colour up on each call, as SetPixelV with a new colour has to work out a pixel value
  // too. The plain_store functions take a value that is ready.
  b[static_cast<std::size_t>(y) * kW + x] = color_map().index(c);
}
[[gnu::noinline]] void plain_set32(std::uint32_t* b, int x, int y, COLORREF c) {
  b[static_cast<std::size_t>(y) * kW + x] = ColorMap::rgb(c);
}
[[gnu::noinline]] void plain_store8(std::uint8_t* b, int x, int y, std::uint8_t v) {
  b[static_cast<std::size_t>(y) * kW + x] = v;
}
[[gnu::noinline]] void plain_store32(std::uint32_t* b, int x, int y, std::uint32_t v) {
  b[static_cast<std::size_t>(y) * kW + x] = v;
}
[[gnu::noinline]] COLORREF plain_get8(const std::uint8_t* b, const PALETTEENTRY* e, int x, int y) {
  // The stored byte picks a palette entry, whose channels are put back together as a COLORREF.
  const PALETTEENTRY& q = e[b[static_cast<std::size_t>(y) * kW + x]];
  return RGB(q.peRed, q.peGreen, q.peBlue);
}
[[gnu::noinline]] COLORREF plain_get32(const std::uint32_t* b, int x, int y) {
  const std::uint32_t v = b[static_cast<std::size_t>(y) * kW + x];
  return RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF);
}

void Anchor_SetPixelNewColor(benchmark::State& st) {
  Plain p(bpp_of(st));
  Points pts;
  // Builds the shared table now, so that the first timed plain_set8 does not pay for it.
  color_map();
  std::size_t i = 0;
  for (auto _ : st) {
    if (p.bpp == 8)
      plain_set8(p.b8.data(), pts.p[i].x, pts.p[i].y, pts.c[i]);
    else
      plain_set32(p.b32.data(), pts.p[i].x, pts.p[i].y, pts.c[i]);
    benchmark::ClobberMemory();
    i = (i + 1) & 4095;
  }
}
void Op_SetPixel(benchmark::State& st) {
  Screen s(bpp_of(st));
  Points pts;
  std::size_t i = 0;
  for (auto _ : st) {
    // SetPixel answers with the colour it set, and the result is kept in use here.
    benchmark::DoNotOptimize(SetPixel(s.dc, pts.p[i].x, pts.p[i].y, RGB(255, 0, 0)));
    i = (i + 1) & 4095;
  }
}
void Anchor_SetPixel(benchmark::State& st) {
  Plain p(bpp_of(st));
  Points pts;
  const std::uint8_t v8 = color_map().index(RGB(255, 0, 0));
  std::size_t i = 0;
  for (auto _ : st) {
    if (p.bpp == 8)
      plain_store8(p.b8.data(), pts.p[i].x, pts.p[i].y, v8);
    else
      plain_store32(p.b32.data(), pts.p[i].x, pts.p[i].y, 0xFF0000);
    benchmark::ClobberMemory();
    i = (i + 1) & 4095;
  }
}
// 64 colours in turn, a new one each call: SetPixel (which answers the colour set) and
// SetPixelV. The anchor stores each colour's pixel value, worked out beforehand.
struct Colours64 {
  COLORREF c[64];
  Colours64() {
    std::mt19937 rng(5);
    std::uniform_int_distribution<std::uint32_t> rgb(0, 0xFFFFFF);
    for (COLORREF& v : c) v = rgb(rng);
  }
};
void Op_SetPixel64(benchmark::State& st) {
  Screen s(bpp_of(st));
  Points pts;
  Colours64 cs;
  std::size_t i = 0;
  for (auto _ : st) {
    // The points wrap at 4096, a multiple of 64, so the colours run on without a break: position
    // 4095 takes colour 63 and position 0 takes colour 0.
    benchmark::DoNotOptimize(SetPixel(s.dc, pts.p[i].x, pts.p[i].y, cs.c[i & 63]));
    i = (i + 1) & 4095;
  }
}
void Op_SetPixelV64(benchmark::State& st) {
  Screen s(bpp_of(st));
  Points pts;
  Colours64 cs;
  std::size_t i = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(SetPixelV(s.dc, pts.p[i].x, pts.p[i].y, cs.c[i & 63]));
    i = (i + 1) & 4095;
  }
}
void Anchor_SetPixel64(benchmark::State& st) {
  Plain p(bpp_of(st));
  Points pts;
  Colours64 cs;
  std::uint8_t v8[64];
  std::uint32_t v32[64];
  // Fills both tables whatever the depth. The timed loop then does one table read and one store a
  // pixel, with no colour conversion.
  for (int k = 0; k < 64; ++k) v8[k] = color_map().index(cs.c[k]), v32[k] = ColorMap::rgb(cs.c[k]);
  std::size_t i = 0;
  for (auto _ : st) {
    if (p.bpp == 8)
      plain_store8(p.b8.data(), pts.p[i].x, pts.p[i].y, v8[i & 63]);
    else
      plain_store32(p.b32.data(), pts.p[i].x, pts.p[i].y, v32[i & 63]);
    benchmark::ClobberMemory();
    i = (i + 1) & 4095;
  }
}
// The same stores under a second name, because the reporter finds an anchor by the operation's
// name.
void Anchor_SetPixelV64(benchmark::State& st) { Anchor_SetPixel64(st); }
void Op_GetPixel(benchmark::State& st) {
  Screen s(bpp_of(st));
  Points pts;
  std::size_t i = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(GetPixel(s.dc, pts.p[i].x, pts.p[i].y));
    i = (i + 1) & 4095;
  }
}
void Anchor_GetPixel(benchmark::State& st) {
  Plain p(bpp_of(st));
  Points pts;
  PALETTEENTRY e[256];
  // The temporary Screen lives until the end of this statement, long enough for its context to be
  // read. The anchor itself works on the plain buffer and the copied entries.
  GetSystemPaletteEntries(Screen(8).dc, 0, 256, e);
  std::size_t i = 0;
  for (auto _ : st) {
    benchmark::DoNotOptimize(p.bpp == 8 ? plain_get8(p.b8.data(), e, pts.p[i].x, pts.p[i].y)
                                        : plain_get32(p.b32.data(), pts.p[i].x, pts.p[i].y));
    i = (i + 1) & 4095;
  }
}

// ---- TextOut, 40 characters at 24 points --------------------------------------------------
constexpr char kText[] = "Screen savers draw text many times a sec";  // 40 characters
// A negative height asks for the character height without internal leading: 24 points at 96 dots
// an inch are 24 * 96 / 72 = 32 pixels. The caller deletes the font.
HFONT text_font() { return CreateFontA(-32, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"); }
void Op_TextOut(benchmark::State& st) {
  Screen s(bpp_of(st));
  HFONT f = text_font();
  HGDIOBJ old = SelectObject(s.dc, f);
  // Leaves the background alone, so the text changes its ink pixels and nothing else, as the
  // masked loop of the anchor does.
  SetBkMode(s.dc, TRANSPARENT);
  SetTextColor(s.dc, RGB(255, 255, 0));
  for (auto _ : st) TextOutA(s.dc, 100, 300, kText, 40);
  SelectObject(s.dc, old);
  DeleteObject(f);
}
// The anchor paints the same ink from a mask of the line made once beforehand.
void Anchor_TextOut(benchmark::State& st) {
  Plain p(bpp_of(st));
  std::vector<std::uint8_t> mask;
  int mw = 0, mh = 0;
  {
    Screen s(8);
    PatBlt(s.dc, 0, 0, kW, kH, BLACKNESS);
    HFONT f = text_font();
    HGDIOBJ old = SelectObject(s.dc, f);
    SetBkMode(s.dc, TRANSPARENT);
    SetTextColor(s.dc, RGB(255, 255, 255));
    SIZE sz{};
    // Measured with the font already selected, since the extent depends on it. It gives the mask
    // its size.
    GetTextExtentPoint32A(s.dc, kText, 40, &sz);
    TextOutA(s.dc, 0, 0, kText, 40);
    mw = sz.cx;
    mh = sz.cy;
    mask.resize(static_cast<std::size_t>(mw) * mh);
    // White text on a black screen: a pixel that is not black counts as ink and is stored as 1.
    for (int y = 0; y < mh; ++y)
      for (int x = 0; x < mw; ++x) mask[static_cast<std::size_t>(y) * mw + x] = GetPixel(s.dc, x, y) != 0;
    SelectObject(s.dc, old);
    DeleteObject(f);
  }
  const std::uint8_t v8 = color_map().index(RGB(255, 255, 0));
  for (auto _ : st) {
    for (int y = 0; y < mh; ++y) {
      const std::uint8_t* m = mask.data() + static_cast<std::size_t>(y) * mw;
      // The line's top left corner is at (100, 300), as in Op_TextOut. The mask must fit to the
      // right of column 100, or a row would run on into the next.
      const std::size_t at = static_cast<std::size_t>(300 + y) * kW + 100;
      if (p.bpp == 8) {
        std::uint8_t* d = p.b8.data() + at;
        for (int x = 0; x < mw; ++x)
          if (m[x]) d[x] = v8;
      } else {
        std::uint32_t* d = p.b32.data() + at;
        for (int x = 0; x < mw; ++x)
          if (m[x]) d[x] = 0xFFFF00;
      }
    }
    p.clobber();
  }
}

// ---- BitBlt SRCCOPY of a 1920 x 1080 picture from every source format ----------------
// The picture: runs of 4 to 19 pixels in 64 colours (a saver's cells or bands), held in
// a DIB section of 1, 4, 8 (colour tables), 16 (555), 24 or 32 bits, a monochrome
// bitmap or a bitmap of the screen's format. The anchors convert the same bytes into a
// plain buffer of the screen's depth: a table per index, channel shifts, and for
// colours onto the palette device the 15-bit inverse table.
enum class Src { kDib1, kDib4, kDib8, kDib16, kDib24, kDib32, kMono, kDevice };
int src_bpp(Src k, int screen_bpp) {
  switch (k) {
    case Src::kDib1: case Src::kMono: return 1;
    case Src::kDib4: return 4;
    case Src::kDib8: return 8;
    case Src::kDib16: return 16;
    case Src::kDib24: return 24;
    case Src::kDib32: return 32;
    case Src::kDevice: return screen_bpp;
  }
  // None of the enumerators gets here. The line gives the function a result on its last path.
  return 32;
}

struct Picture {
  int bpp;
  std::size_t stride;  // bytes a row, rows top-down
  std::vector<std::uint8_t> bytes;
  std::vector<RGBQUAD> table;  // indexed pictures
  Picture(Src k, int screen_bpp) : bpp(src_bpp(k, screen_bpp)) {
    // Rows for CreateBitmap are padded to 16 bits and DIB rows to 32. At width 1920 and one bit
    // both come to 240 bytes, but a width of 1000 would give 126 and 128, so the two formulas must
    // stay apart if the width changes.
    stride = k == Src::kMono || k == Src::kDevice ? static_cast<std::size_t>((kW * bpp + 15) / 16 * 2)
                                                  : static_cast<std::size_t>((kW * bpp + 31) / 32 * 4);
    bytes.assign(stride * kH, 0);
    std::mt19937 rng(17);
    std::uint32_t colours[64];
    for (auto& c : colours) c = static_cast<std::uint32_t>(rng()) & 0xFFFFFF;
    if (bpp <= 8) {
      // 2, 16 or 256 entries. There are 64 colours, so in the largest table they repeat and entry
      // 64 equals entry 0.
      table.resize(std::size_t{1} << bpp);
      for (std::size_t i = 0; i < table.size(); ++i) {
        const std::uint32_t c = colours[i % 64];
        // RGBQUAD lists blue, green, red, and c is 0x00RRGGBB, so its low byte comes first.
        table[i] = RGBQUAD{static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
      }
    }
    const ColorMap& m = color_map();
    for (int y = 0; y < kH; ++y) {
      std::uint8_t* row = bytes.data() + stride * static_cast<std::size_t>(y);
      // Starts at zero so that each row opens with a new run. The draw below then gives a length
      // of 4 + (0 to 15).
      int left = 0;
      std::uint32_t idx = 0, c = 0;
      for (int x = 0; x < kW; ++x, --left) {
        if (left <= 0) {
          left = 4 + static_cast<int>(rng() % 16);
          idx = static_cast<std::uint32_t>(rng() % 64);
          c = colours[idx];
        }
        const COLORREF ref = RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF);
        switch (bpp) {
          // The leftmost pixel is the highest bit: x = 0 sets 0x80 in byte 0 and x = 9 sets 0x40
          // in byte 1. The or in the one-bit and four-bit cases relies on the bytes having been
          // cleared above.
          case 1: if (idx & 1) row[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7)); break;
          case 4: row[x >> 1] |= static_cast<std::uint8_t>((idx & 15) << ((x & 1) ? 0 : 4)); break;
          // A picture in the screen's format holds the screen's own palette indices, found through
          // the inverse table. The 8-bit DIB holds indices into its own table.
          case 8: row[x] = k == Src::kDevice ? m.index(ref) : static_cast<std::uint8_t>(idx); break;
          case 16: {
            // Keeps the top five bits of each channel, red uppermost: 0xFF8040 has 31, 16 and 8
            // and becomes 0x7E08.
            const std::uint16_t v = static_cast<std::uint16_t>(((c >> 9) & 0x7C00) | ((c >> 6) & 0x03E0) | ((c >> 3) & 0x1F));
            std::memcpy(row + 2 * x, &v, 2);
            break;
          }
          case 24: row[3 * x] = static_cast<std::uint8_t>(c); row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
                   row[3 * x + 2] = static_cast<std::uint8_t>(c >> 16); break;
          default: std::memcpy(row + 4 * x, &c, 4); break;
        }
      }
    }
  }
};

void Op_Blt(benchmark::State& st, Src k) {
  Screen s(bpp_of(st));
  const Picture pic(k, bpp_of(st));
  HDC mem = CreateCompatibleDC(s.dc);
  HBITMAP bmp;
  if (k == Src::kMono || k == Src::kDevice) {
    // The row padding chosen in Picture for these two kinds is the one CreateBitmap expects.
    bmp = CreateBitmap(kW, kH, 1, static_cast<UINT>(pic.bpp), pic.bytes.data());
  } else {
    std::vector<std::uint8_t> info(sizeof(BITMAPINFOHEADER) + pic.table.size() * sizeof(RGBQUAD));
    auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
    // The negative height declares the rows top-down, the order in which Picture stores them. A
    // zero colour count stands for the full table of the depth, which is the size that Picture
    // makes.
    bi->bmiHeader = {sizeof(BITMAPINFOHEADER), kW, -kH, 1, static_cast<WORD>(pic.bpp), BI_RGB, 0, 0, 0, 0, 0};
    if (!pic.table.empty()) std::memcpy(bi->bmiColors, pic.table.data(), pic.table.size() * sizeof(RGBQUAD));
    void* bits = nullptr;
    bmp = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The section has memory of its own, so the picture is copied in. Its rows are padded like
    // Picture's DIB rows, which makes the whole block match.
    std::memcpy(bits, pic.bytes.data(), pic.bytes.size());
  }
  HGDIOBJ old = SelectObject(mem, bmp);
  for (auto _ : st) BitBlt(s.dc, 0, 0, kW, kH, mem, 0, 0, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}

// The plain conversion of one source row into a row of the screen's depth.
template <class T>
void plain_row(const Picture& pic, Src k, const std::uint8_t* in, T* out, const T* table) {
  const ColorMap& m = color_map();
  auto put_rgb = [&](int x, std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    // The type of the output decides at compile time between a palette index from the inverse
    // table and a 0x00RRGGBB word.
    if constexpr (sizeof(T) == 1)
      out[x] = m.inv15[((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)];
    else
      out[x] = (r << 16) | (g << 8) | b;
  };
  switch (pic.bpp) {
    case 1:
      // Shifts the wanted bit down to the lowest place: for x = 9 it is byte 1 shifted right by 6.
      for (int x = 0; x < kW; ++x) out[x] = table[(in[x >> 3] >> (7 - (x & 7))) & 1];
      return;
    case 4:
      for (int x = 0; x < kW; ++x) out[x] = table[(x & 1) ? (in[x >> 1] & 15) : (in[x >> 1] >> 4)];
      return;
    case 8:
      // The bytes are screen indices already, so the row is copied and the table is not consulted.
      if (k == Src::kDevice) {
        std::memcpy(out, in, kW);
        return;
      }
      for (int x = 0; x < kW; ++x) out[x] = table[in[x]];
      return;
    case 16:
      for (int x = 0; x < kW; ++x) {
        const std::uint32_t v = in[2 * x] | (in[2 * x + 1] << 8);
        if constexpr (sizeof(T) == 1) {
          // The 555 value has the same layout as the index of inv15, so it needs no unpacking once
          // the unused top bit is masked off.
          out[x] = m.inv15[v & 0x7FFF];
        } else {
          const std::uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
          // Widens five bits to eight by repeating the top three at the bottom, so that full
          // intensity stays full: 31 becomes 248 | 7 = 255 and 16 becomes 128 | 4 = 132.
          out[x] = ((r << 3 | r >> 2) << 16) | ((g << 3 | g >> 2) << 8) | (b << 3 | b >> 2);
        }
      }
      return;
    case 24:
      for (int x = 0; x < kW; ++x) put_rgb(x, in[3 * x + 2], in[3 * x + 1], in[3 * x]);
      return;
    default: {
      if (k == Src::kDevice) {
        std::memcpy(out, in, kW * 4);
        return;
      }
      const std::uint32_t* p = reinterpret_cast<const std::uint32_t*>(in);
      for (int x = 0; x < kW; ++x) put_rgb(x, (p[x] >> 16) & 0xFF, (p[x] >> 8) & 0xFF, p[x] & 0xFF);
      return;
    }
  }
}

void Anchor_Blt(benchmark::State& st, Src k) {
  Plain p(bpp_of(st));
  const Picture pic(k, p.bpp);
  // The table of an indexed picture in the screen's values (a monochrome bitmap takes
  // black and white).
  std::uint8_t t8[256] = {};
  std::uint32_t t32[256] = {};
  // The colours are translated before the timing, so an indexed pixel costs one look-up in the
  // loop. Pictures without a table skip this, and plain_row does not read the tables for them.
  for (std::size_t i = 0; i < pic.table.size(); ++i) {
    const RGBQUAD q = k == Src::kMono ? (i ? RGBQUAD{255, 255, 255, 0} : RGBQUAD{0, 0, 0, 0}) : pic.table[i];
    t8[i] = color_map().index(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
    t32[i] = ColorMap::rgb(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
  }
  for (auto _ : st) {
    for (int y = 0; y < kH; ++y) {
      const std::uint8_t* in = pic.bytes.data() + pic.stride * static_cast<std::size_t>(y);
      if (p.bpp == 8)
        plain_row<std::uint8_t>(pic, k, in, p.b8.data() + static_cast<std::size_t>(y) * kW, t8);
      else
        plain_row<std::uint32_t>(pic, k, in, p.b32.data() + static_cast<std::size_t>(y) * kW, t32);
    }
    p.clobber();
  }
}

// Defines both sides for one source kind. The names it forms, such as Op_BltDib1 and
// Anchor_BltDib1, are the ones that the PAIR lines at the end refer to.
#define BLT(name, kind)                                               \
  void Op_Blt##name(benchmark::State& st) { Op_Blt(st, Src::kind); } \
  void Anchor_Blt##name(benchmark::State& st) { Anchor_Blt(st, Src::kind); }
BLT(Dib1, kDib1)
BLT(Dib4, kDib4)
BLT(Dib8, kDib8)
BLT(Dib16, kDib16)
BLT(Dib24, kDib24)
BLT(Dib32, kDib32)
BLT(Mono, kMono)
BLT(Device, kDevice)

// ---- The present of the whole screen as RGB ---------------------------------------------
// A palette change on the palette device makes every pixel new: the back end takes the
// whole screen as 0x00RRGGBB (true colour copies its rows). The anchor is a plain
// table loop over as many bytes, or a copy.
void Op_Present(benchmark::State& st) {
  Screen s(bpp_of(st));
  draw_obstacles(s.dc);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kW) * kH);
  const RECT all{0, 0, kW, kH};
  for (auto _ : st) {
    plat::gdi::screen_rgb_rects(out.data(), kW, kH, &all, 1);
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}
void Anchor_Present(benchmark::State& st) {
  Plain p(bpp_of(st));
  std::vector<std::uint32_t> out(static_cast<std::size_t>(kW) * kH);
  std::uint32_t table[256];
  // A grey ramp: the buffer's starting byte 7 becomes 0x070707. The values do not matter to the
  // cost of the look-up.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<std::uint32_t>(i) * 0x010101u;
  for (auto _ : st) {
    if (p.bpp == 8) {
      const std::uint8_t* in = p.b8.data();
      for (std::size_t i = 0, n = out.size(); i < n; ++i) out[i] = table[in[i]];
    } else {
      std::memcpy(out.data(), p.b32.data(), out.size() * 4);
    }
    benchmark::DoNotOptimize(out.data());
    benchmark::ClobberMemory();
  }
}

// ---- The ratio table ---------------------------------------------------------------------
// Collects every repetition and prints, after the usual report, the median of each
// operation over the median of its anchor.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // Repetitions also produce summary rows such as mean and deviation. Keeping the plain
    // iteration runs alone leaves those out of the medians. The key joins function and argument,
    // as in Op_Lines/8, so the repetitions of one depth gather in one list.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        times_[r.run_name.function_name + "/" + r.run_name.args].push_back(r.GetAdjustedRealTime());
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %14s %14s %8s\n", "operation/bpp", "ours (ns)", "anchor (ns)", "ratio");
    for (auto& [name, v] : times_) {
      // Walks the operations and swaps the prefix to find the other side: Op_Lines/8 looks for
      // Anchor_Lines/8. Entries without a partner, for instance when a filter left the anchor out,
      // are skipped.
      if (name.rfind("Op_", 0) != 0) continue;
      auto it = times_.find("Anchor_" + name.substr(3));
      if (it == times_.end()) continue;
      const double ours = median(v), anchor = median(it->second);
      std::printf("%-28s %14.1f %14.1f %7.2fx\n", name.substr(3).c_str(), ours, anchor,
                  anchor > 0 ? ours / anchor : 0.0);
    }
  }

 private:
  // Takes its own copy, so sorting leaves the stored order alone. Five repetitions give the third
  // smallest time, an even count gives the upper of the middle two, and an empty list gives 0.
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
  // The map is ordered by name as text, so the table is alphabetical whatever the order of the
  // runs, and /32 comes before /8.
  std::map<std::string, std::vector<double>> times_;
};

// Both registrations must keep the same arguments, because the depth is part of the key that joins
// them. The closing semicolon comes from the place of use.
#define PAIR(name)                                                                  \
  BENCHMARK(Op_##name)->Arg(8)->Arg(32)->Repetitions(5)->MinTime(0.05);             \
  BENCHMARK(Anchor_##name)->Arg(8)->Arg(32)->Repetitions(5)->MinTime(0.05)

PAIR(PatInvert);
PAIR(DstInvert);
PAIR(SrcInvert);
PAIR(StretchBlt);
PAIR(Lines);
PAIR(Ellipse);
PAIR(Rectangle);
PAIR(FloodFill);
PAIR(SetPixelNewColor);
PAIR(SetPixel);
PAIR(SetPixel64);
PAIR(SetPixelV64);
PAIR(GetPixel);
PAIR(TextOut);
// These eight names come from the BLT macro above.
PAIR(BltDib1);
PAIR(BltDib4);
PAIR(BltDib8);
PAIR(BltDib16);
PAIR(BltDib24);
PAIR(BltDib32);
PAIR(BltMono);
PAIR(BltDevice);
PAIR(Present);

}  // namespace

int main(int argc, char** argv) {
  // Repetitions interleaved at random, so the machine's drift hits both sides alike.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  // Goes in directly after the program name, ahead of the user's own arguments. The string must
  // outlive the parsing, as the vector holds just a pointer to its characters.
  args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  // Removes the flags it recognises and lowers n to match, so whatever remains after the program
  // name is unknown and ends the run with status 1.
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  RatioReporter reporter;
  // The reporter receives the results as runs finish, and its Finalize prints the ratios once they
  // are all in.
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
