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

constexpr int kW = 1920, kH = 1080;

int bpp_of(const benchmark::State& st) { return static_cast<int>(st.range(0)); }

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
  int bpp;
  std::vector<std::uint8_t> b8;
  std::vector<std::uint32_t> b32;
  explicit Plain(int depth) : bpp(depth) {
    if (bpp == 8)
      b8.assign(static_cast<std::size_t>(kW) * kH, 7);
    else
      b32.assign(static_cast<std::size_t>(kW) * kH, 0x00C0C0C0u);
  }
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
      const int r = ((i >> 10) & 31) * 8 + 4, g = ((i >> 5) & 31) * 8 + 4, b = (i & 31) * 8 + 4;
      int best = 0, bd = 1 << 30;
      for (int k = 0; k < 256; ++k) {
        const int dr = r - e[k].peRed, dg = g - e[k].peGreen, db = b - e[k].peBlue;
        const int d = dr * dr + dg * dg + db * db;
        if (d < bd) bd = d, best = k;
      }
      inv15[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(best);
    }
  }
  std::uint8_t index(COLORREF c) const {
    return inv15[((GetRValue(c) >> 3) << 10) | ((GetGValue(c) >> 3) << 5) | (GetBValue(c) >> 3)];
  }
  static std::uint32_t rgb(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }
};
const ColorMap& color_map() {
  static ColorMap m;
  return m;
}

// ---- PatBlt with inverting codes ------------------------------------------------------
void Op_PatBlt(benchmark::State& st, DWORD rop) {
  Screen s(bpp_of(st));
  HBRUSH br = CreateSolidBrush(RGB(255, 0, 0));
  HGDIOBJ old = SelectObject(s.dc, br);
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
  PatBlt(mem, 0, 0, kW, kH, WHITENESS);
  for (auto _ : st) BitBlt(s.dc, 0, 0, kW, kH, mem, 0, 0, SRCINVERT);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}
void Anchor_SrcInvert(benchmark::State& st) {
  Plain p(bpp_of(st));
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
  SetStretchBltMode(s.dc, COLORONCOLOR);
  for (auto _ : st) StretchBlt(s.dc, 0, 0, kW, kH, mem, 0, 0, kW / 2, kH / 2, SRCCOPY);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
}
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
    for (int i = 0; i < 512; ++i) pts.push_back(POINT{x(rng), y(rng)});
  }
};
void Op_Lines(benchmark::State& st) {
  Screen s(bpp_of(st));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 255, 0));
  HGDIOBJ old = SelectObject(s.dc, pen);
  Lines l;
  long pixels = 0;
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
  int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
  const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int err = dx + dy, x = a.x, y = a.y;
  while (x != b.x || y != b.y) {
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
    SelectObject(s.dc, brushes[k ^= 1]);
    ExtFloodFill(s.dc, 0, 0, RGB(0, 0, 0), FLOODFILLBORDER);
  }
  SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(brushes[0]);
  DeleteObject(brushes[1]);
}
// A span flood fill with an explicit stack, writing as it goes.
template <class T>
void flood_plain(T* buf, int x, int y, T border, T fill) {
  auto ok = [&](int px, int py) {
    const T v = buf[static_cast<std::size_t>(py) * kW + px];
    return v != border && v != fill;
  };
  std::vector<std::pair<int, int>> stack{{x, y}};
  while (!stack.empty()) {
    auto [sx, sy] = stack.back();
    stack.pop_back();
    if (!ok(sx, sy)) continue;
    T* row = buf + static_cast<std::size_t>(sy) * kW;
    int l = sx, r = sx + 1;
    while (l > 0 && ok(l - 1, sy)) --l;
    while (r < kW && ok(r, sy)) ++r;
    std::fill(row + l, row + r, fill);
    for (int ny : {sy - 1, sy + 1}) {
      if (ny < 0 || ny >= kH) continue;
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
    Screen s(p.bpp);
    draw_obstacles(s.dc);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const bool black = GetPixel(s.dc, x, y) == 0;
        const std::size_t i = static_cast<std::size_t>(y) * kW + x;
        if (p.bpp == 8) p.b8[i] = black ? 0 : 255;
        else p.b32[i] = black ? 0 : 0xFFFFFF;
      }
  }
  int k = 0;
  for (auto _ : st) {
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
HFONT text_font() { return CreateFontA(-32, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial"); }
void Op_TextOut(benchmark::State& st) {
  Screen s(bpp_of(st));
  HFONT f = text_font();
  HGDIOBJ old = SelectObject(s.dc, f);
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
    GetTextExtentPoint32A(s.dc, kText, 40, &sz);
    TextOutA(s.dc, 0, 0, kText, 40);
    mw = sz.cx;
    mh = sz.cy;
    mask.resize(static_cast<std::size_t>(mw) * mh);
    for (int y = 0; y < mh; ++y)
      for (int x = 0; x < mw; ++x) mask[static_cast<std::size_t>(y) * mw + x] = GetPixel(s.dc, x, y) != 0;
    SelectObject(s.dc, old);
    DeleteObject(f);
  }
  const std::uint8_t v8 = color_map().index(RGB(255, 255, 0));
  for (auto _ : st) {
    for (int y = 0; y < mh; ++y) {
      const std::uint8_t* m = mask.data() + static_cast<std::size_t>(y) * mw;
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

// ---- The ratio table ---------------------------------------------------------------------
// Collects every repetition and prints, after the usual report, the median of each
// operation over the median of its anchor.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        times_[r.run_name.function_name + "/" + r.run_name.args].push_back(r.GetAdjustedRealTime());
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-28s %14s %14s %8s\n", "operation/bpp", "ours (ns)", "anchor (ns)", "ratio");
    for (auto& [name, v] : times_) {
      if (name.rfind("Op_", 0) != 0) continue;
      auto it = times_.find("Anchor_" + name.substr(3));
      if (it == times_.end()) continue;
      const double ours = median(v), anchor = median(it->second);
      std::printf("%-28s %14.1f %14.1f %7.2fx\n", name.substr(3).c_str(), ours, anchor,
                  anchor > 0 ? ours / anchor : 0.0);
    }
  }

 private:
  static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
  }
  std::map<std::string, std::vector<double>> times_;
};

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
PAIR(GetPixel);
PAIR(TextOut);

}  // namespace

int main(int argc, char** argv) {
  // Repetitions interleaved at random, so the machine's drift hits both sides alike.
  std::vector<char*> args(argv, argv + argc);
  std::string interleave = "--benchmark_enable_random_interleaving=true";
  args.insert(args.begin() + 1, interleave.data());
  int n = static_cast<int>(args.size());
  benchmark::Initialize(&n, args.data());
  if (benchmark::ReportUnrecognizedArguments(n, args.data())) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
