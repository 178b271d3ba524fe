// Palettes: creation limits, realization into the system palette, animation, colour
// look-ups at both depths.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "gdi/gdi_core.h"
#include "gdi/gdi_test_util.h"

using namespace gdi_test;

namespace {

// A logical palette of n entries: entry i = (i, 255 - i, 7) with the given flags.
HPALETTE make_palette(int n, BYTE flags) {
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * static_cast<std::size_t>(n));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(n);
  for (int i = 0; i < n; ++i)
    lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(255 - i), 7, flags};
  return CreatePalette(lp);
}

struct Hook {
  static inline int calls = 0;
  static inline bool fg = false;
  static void fn(HPALETTE, bool foreground) {
    ++calls;
    fg = foreground;
  }
};

}  // namespace

TEST(Palettes, CreationLimitsAndEntries) {
  use_screen("32x32x8");
  EXPECT_EQ(make_palette(0, 0), nullptr);
  EXPECT_EQ(make_palette(1025, 0), nullptr);
  EXPECT_EQ(CreatePalette(nullptr), nullptr);
  HPALETTE p = make_palette(1024, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 1024u);
  PALETTEENTRY e[2];
  EXPECT_EQ(GetPaletteEntries(p, 1023, 5, e), 1u);  // clipped to the palette
  EXPECT_EQ(e[0].peRed, static_cast<BYTE>(1023));
  EXPECT_TRUE(ResizePalette(p, 10));
  EXPECT_EQ(GetPaletteEntries(p, 0, 0, nullptr), 10u);
  EXPECT_FALSE(ResizePalette(p, 0));
  PALETTEENTRY n{1, 2, 3, 0};
  EXPECT_EQ(SetPaletteEntries(p, 9, 4, &n), 1u);
  GetPaletteEntries(p, 9, 1, e);
  EXPECT_EQ(e[0].peBlue, 3);
  // Ties go to the lowest index.
  PALETTEENTRY dup[3] = {{9, 9, 9, 0}, {50, 50, 50, 0}, {50, 50, 50, 0}};
  SetPaletteEntries(p, 0, 3, dup);
  EXPECT_EQ(GetNearestPaletteIndex(p, RGB(48, 50, 52)), 1u);
  EXPECT_EQ(GetNearestPaletteIndex(p, RGB(10, 10, 10)), 0u);
  DeleteObject(p);
}

TEST(Palettes, ForegroundRealizationPlacesEntriesAfterTheStaticColours) {
  use_screen("32x32x8");
  plat::gdi::set_palette_realized_hook(&Hook::fn);
  Hook::calls = 0;
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HPALETTE p = make_palette(236, PC_RESERVED);
  HPALETTE old = SelectPalette(dc, p, FALSE);
  EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
  EXPECT_EQ(RealizePalette(dc), 236u);
  EXPECT_EQ(Hook::calls, 1);
  EXPECT_TRUE(Hook::fg);
  std::vector<PALETTEENTRY> sys(256);
  ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, sys.data()), 256u);
  for (int i = 0; i < 236; ++i) {
    ASSERT_EQ(sys[static_cast<std::size_t>(i + 10)].peRed, i) << i;
    ASSERT_EQ(sys[static_cast<std::size_t>(i + 10)].peGreen, 255 - i) << i;
  }
  EXPECT_EQ(sys[0].peRed, 0);      // statics stay
  EXPECT_EQ(sys[255].peRed, 255);
  EXPECT_EQ(RealizePalette(dc), 0u);  // nothing changes the second time
  // PALETTEINDEX resolves through the logical palette; beyond its size, entry 0.
  SetPixel(dc, 0, 0, PALETTEINDEX(5));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(5, 250, 7));
  SetPixel(dc, 1, 0, PALETTEINDEX(236));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 255, 7));
  SetPixel(dc, 2, 0, PALETTERGB(100, 150, 8));  // entries 102 and 103 tie: the lower wins
  EXPECT_EQ(GetPixel(dc, 2, 0), RGB(102, 153, 7));
  SelectPalette(dc, old, FALSE);
  DeleteDC(dc);
  DeleteObject(p);
  plat::gdi::set_palette_realized_hook(nullptr);
}

TEST(Palettes, CollapsingAndExplicitEntries) {
  use_screen("32x32x8");
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // Identity sync: 0-9 and 246-255 carry the static colours with flag 0, the middle
  // PC_RESERVED|PC_NOCOLLAPSE; every entry lands on its own index.
  std::vector<PALETTEENTRY> sys(256);
  GetSystemPaletteEntries(dc, 0, 256, sys.data());
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + 256 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 256;
  for (int i = 0; i < 256; ++i) {
    lp->palPalEntry[i] = sys[static_cast<std::size_t>(i)];
    lp->palPalEntry[i].peFlags = (i >= 10 && i < 246) ? (PC_RESERVED | PC_NOCOLLAPSE) : 0;
    if (i >= 10 && i < 246) lp->palPalEntry[i].peRed = static_cast<BYTE>(i);
  }
  HPALETTE p = CreatePalette(lp);
  SelectPalette(dc, p, FALSE);
  RealizePalette(dc);
  GetSystemPaletteEntries(dc, 0, 256, sys.data());
  for (int i = 0; i < 256; ++i) EXPECT_EQ(sys[static_cast<std::size_t>(i)].peRed, lp->palPalEntry[i].peRed) << i;
  SetPixel(dc, 0, 0, PALETTEINDEX(100));
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(100, sys[100].peGreen, sys[100].peBlue));

  // PC_EXPLICIT: the entry names a system index.
  PALETTEENTRY ex[2] = {{200, 0, 0, PC_EXPLICIT}, {13, 0, 0, PC_EXPLICIT}};
  lp->palNumEntries = 2;
  lp->palPalEntry[0] = ex[0];
  lp->palPalEntry[1] = ex[1];
  HPALETTE q = CreatePalette(lp);
  SelectPalette(dc, q, FALSE);
  RealizePalette(dc);
  SetPixel(dc, 1, 0, PALETTEINDEX(0));
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(200, sys[200].peGreen, sys[200].peBlue));
  SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteDC(dc);
  DeleteObject(p);
  DeleteObject(q);
}

TEST(Palettes, AnimationRecoloursDrawnPixelsOnlyOnThePaletteDevice) {
  for (int bpp : {8, 32}) {
    use_screen("32x32x" + std::to_string(bpp));
    HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    HPALETTE p = make_palette(236, PC_RESERVED);
    SelectPalette(dc, p, FALSE);
    RealizePalette(dc);
    SetPixel(dc, 4, 4, PALETTEINDEX(3));
    EXPECT_EQ(GetPixel(dc, 4, 4), RGB(3, 252, 7)) << bpp;
    auto gen = plat::gdi::screen_generation();
    PALETTEENTRY ne{10, 20, 30, PC_RESERVED};
    EXPECT_TRUE(AnimatePalette(p, 3, 1, &ne));
    if (bpp == 8) {
      EXPECT_EQ(GetPixel(dc, 4, 4), RGB(10, 20, 30));
      EXPECT_GT(plat::gdi::screen_generation(), gen);
    } else {
      EXPECT_EQ(GetPixel(dc, 4, 4), RGB(3, 252, 7));
      // New drawing uses the animated entry.
      SetPixel(dc, 5, 4, PALETTEINDEX(3));
      EXPECT_EQ(GetPixel(dc, 5, 4), RGB(10, 20, 30));
    }
    SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
    DeleteDC(dc);
    DeleteObject(p);
  }
  // Entries without PC_RESERVED do not animate.
  use_screen("32x32x8");
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HPALETTE p = make_palette(20, 0);
  SelectPalette(dc, p, FALSE);
  RealizePalette(dc);
  SetPixel(dc, 0, 0, PALETTEINDEX(2));
  PALETTEENTRY ne{10, 20, 30, 0};
  AnimatePalette(p, 2, 1, &ne);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(2, 253, 7));
  SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteDC(dc);
  DeleteObject(p);
  use_screen("32x32x32");
}

TEST(Palettes, SystemPaletteUseAndTrueColourDefaults) {
  use_screen("32x32x32");
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  std::vector<PALETTEENTRY> sys(256);
  ASSERT_EQ(GetSystemPaletteEntries(dc, 0, 256, sys.data()), 256u);
  EXPECT_EQ(sys[7].peRed, 192);   // static silver
  EXPECT_EQ(sys[255].peGreen, 255);
  EXPECT_EQ(RealizePalette(dc), 0u);
  EXPECT_EQ(GetNearestColor(dc, RGB(1, 2, 3)), RGB(1, 2, 3));
  DeleteDC(dc);

  use_screen("32x32x8");
  dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(GetNearestColor(dc, RGB(250, 5, 5)), RGB(255, 0, 0));
  EXPECT_EQ(SetSystemPaletteUse(dc, SYSPAL_NOSTATIC), SYSPAL_STATIC);
  EXPECT_EQ(GetSystemPaletteUse(dc), SYSPAL_NOSTATIC);
  HPALETTE p = make_palette(254, PC_NOCOLLAPSE);
  SelectPalette(dc, p, FALSE);
  RealizePalette(dc);
  GetSystemPaletteEntries(dc, 0, 256, sys.data());
  EXPECT_EQ(sys[1].peRed, 0);     // logical entry 0 took the first free slot
  EXPECT_EQ(sys[1].peGreen, 255);
  EXPECT_EQ(SetSystemPaletteUse(dc, SYSPAL_STATIC), SYSPAL_NOSTATIC);
  GetSystemPaletteEntries(dc, 0, 256, sys.data());
  EXPECT_EQ(sys[1].peRed, 128);   // the static dark red is back
  SelectPalette(dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteDC(dc);
  DeleteObject(p);
  use_screen("32x32x32");
}

TEST(Palettes, NearestColourIsExactInsideCellsSplitByTies) {
  // The nearest colour is decided per 8-wide cell of the colour cube. Pairs of entries
  // whose halfway plane (with exact ties between different colours on it) runs
  // through a cell split it along each axis in turn, and one pair cuts off a single
  // corner: every colour of those cells must get the entry an exhaustive search
  // picks, the lowest index on a tie.
  use_screen("64x8x8");
  HDC scr = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 236);
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 236;
  const BYTE splits[8] = {61, 67, 69, 75, 77, 83, 85, 91};  // halfway at 64, 68, ... 88
  std::vector<PALETTEENTRY> es;
  for (BYTE v : splits) es.push_back({v, 68, 68, PC_RESERVED});
  for (BYTE v : splits) es.push_back({172, v, 172, PC_RESERVED});
  for (BYTE v : splits) es.push_back({44, 204, v, PC_RESERVED});
  es.push_back({205, 29, 101, PC_RESERVED});  // cell (200, 24, 96): only its far corner
  es.push_back({207, 31, 103, PC_RESERVED});  // is nearer to this one
  es.resize(236, PALETTEENTRY{250, 250, 5, PC_RESERVED});
  std::copy(es.begin(), es.end(), lp->palPalEntry);
  HPALETTE pal = CreatePalette(lp);
  HPALETTE old = SelectPalette(scr, pal, FALSE);
  RealizePalette(scr);
  PALETTEENTRY e[256];
  ASSERT_EQ(GetSystemPaletteEntries(scr, 0, 256, e), 256u);
  struct Cell {
    int r, g, b;
  };
  std::vector<Cell> cells = {{200, 24, 96}};
  for (int k = 0; k < 4; ++k) {
    cells.push_back({64 + 8 * k, 64, 64});
    cells.push_back({168, 64 + 8 * k, 168});
    cells.push_back({40, 200, 64 + 8 * k});
  }
  for (const Cell& c : cells) {
    for (int k = 0; k < 512; ++k) {
      const int r = c.r + (k >> 6), g = c.g + ((k >> 3) & 7), b = c.b + (k & 7);
      int best = 0, bestd = 1 << 30;
      for (int i = 0; i < 256; ++i) {
        const int dr = r - e[i].peRed, dg = g - e[i].peGreen, db = b - e[i].peBlue;
        if (dr * dr + dg * dg + db * db < bestd) bestd = dr * dr + dg * dg + db * db, best = i;
      }
      SetPixel(scr, k % 64, 0, RGB(r, g, b));
      ASSERT_EQ(GetPixel(scr, k % 64, 0), RGB(e[best].peRed, e[best].peGreen, e[best].peBlue))
          << "colour " << r << "," << g << "," << b;
    }
  }
  SelectPalette(scr, old, FALSE);
  DeleteObject(pal);
  DeleteDC(scr);
  use_screen("32x32x32");
}

// PALETTEINDEX colours follow the palette selected now, also after SaveDC/RestoreDC.
class PaletteBoth : public BothDepths {};

TEST(Palettes, NearestColourIsTheExactSearchForEverySystemPalette) {
  // The default palette, a realized palette of scattered colours with duplicates (ties
  // go to the lower index), and the same after an animation step: SetPixel on the
  // palette device must always land on the entry an exhaustive search picks.
  use_screen("64x8x8");
  HDC scr = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * 236);
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 236;
  std::uint32_t seed = 12345;
  auto next = [&] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int i = 0; i < 236; ++i)
    lp->palPalEntry[i] = i % 9 == 8 ? lp->palPalEntry[i - 1]
                                    : PALETTEENTRY{static_cast<BYTE>(next()), static_cast<BYTE>(next()),
                                                   static_cast<BYTE>(next()), PC_RESERVED};
  HPALETTE pal = CreatePalette(lp);
  // Each stage starts with the colour the last one ended with (the DC remembers its
  // last colour), and a second thread draws on the same DC after the first.
  COLORREF last = RGB(1, 2, 3);
  auto draw = [&](const char* stage, int n, bool fresh) {
    PALETTEENTRY e[256];
    ASSERT_EQ(GetSystemPaletteEntries(scr, 0, 256, e), 256u);
    for (int k = 0; k < n; ++k) {
      const COLORREF c = k == 0 && !fresh ? last : RGB(next() & 255, next() & 255, next() & 255);
      int best = 0, bestd = 1 << 30;
      for (int i = 0; i < 256; ++i) {
        const int dr = GetRValue(c) - e[i].peRed, dg = GetGValue(c) - e[i].peGreen, db = GetBValue(c) - e[i].peBlue;
        if (dr * dr + dg * dg + db * db < bestd) bestd = dr * dr + dg * dg + db * db, best = i;
      }
      // SetPixel answers the entry's colour, for a new colour and for the remembered one.
      const COLORREF want = RGB(e[best].peRed, e[best].peGreen, e[best].peBlue);
      ASSERT_EQ(SetPixel(scr, k % 64, 1, c), want) << stage << " colour " << std::hex << c;
      ASSERT_EQ(SetPixel(scr, k % 64, 0, c), want) << stage << " colour " << std::hex << c;
      ASSERT_EQ(GetPixel(scr, k % 64, 0), want) << stage << " colour " << std::hex << c;
      last = c;
    }
  };
  auto check = [&](const char* stage) {
    draw(stage, 3000, false);
    std::thread([&] { draw(stage, 500, true); }).join();
  };
  check("default");
  HPALETTE old = SelectPalette(scr, pal, FALSE);
  RealizePalette(scr);
  check("realized");
  PALETTEENTRY moved[50];
  for (auto& m : moved) m = PALETTEENTRY{static_cast<BYTE>(next()), static_cast<BYTE>(next()), 0, PC_RESERVED};
  AnimatePalette(pal, 10, 50, moved);
  check("animated");
  SelectPalette(scr, old, FALSE);
  DeleteObject(pal);
  DeleteDC(scr);
  use_screen("32x32x32");
}

TEST(Palettes, SetPixelFollowsEveryStepOfALongAnimation) {
  // One entry animated back and forth between a colour near the drawn one and a far
  // one, more times than the recent colours' window has places: after every step
  // SetPixel answers, and sets, the entry nearest under the palette of that step,
  // for a colour new to the step and for one just drawn.
  use_screen("8x8x8");
  HDC scr = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HPALETTE pal = make_palette(236, PC_RESERVED);
  HPALETTE old = SelectPalette(scr, pal, FALSE);
  RealizePalette(scr);
  const COLORREF c = RGB(90, 30, 200);
  // Logical entry 40 starts as (40, 215, 7).
  const PALETTEENTRY near_c{91, 31, 199, PC_RESERVED}, far_c{40, 215, 7, PC_RESERVED};
  const int steps = static_cast<int>(plat::gdi::RecentColours::kWindow) + 10;
  COLORREF want_far = 0;
  for (int k = 0; k < steps; ++k) {
    ASSERT_TRUE(AnimatePalette(pal, 40, 1, k % 2 ? &far_c : &near_c));
    if (k == 1) want_far = GetNearestColor(scr, c);
    const COLORREF want = k % 2 ? want_far : RGB(91, 31, 199);
    ASSERT_EQ(SetPixel(scr, k % 8, 0, c), want) << "step " << k;
    ASSERT_EQ(SetPixel(scr, k % 8, 1, c), want) << "step " << k;
    ASSERT_EQ(GetPixel(scr, k % 8, 0), want) << "step " << k;
  }
  EXPECT_NE(want_far, RGB(91, 31, 199));
  SelectPalette(scr, old, FALSE);
  DeleteObject(pal);
  DeleteDC(scr);
  use_screen("32x32x32");
}

TEST_P(PaletteBoth, PaletteIndexFollowsTheSelectedPalette) {
  HDC scr = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  HPALETTE a = make_palette(8, 0);
  HPALETTE b = make_palette(8, 0);
  PALETTEENTRY blue{0, 0, 255, 0};
  SetPaletteEntries(b, 3, 1, &blue);
  SelectPalette(scr, a, FALSE);
  RealizePalette(scr);
  SetPixel(scr, 0, 0, PALETTEINDEX(3));
  EXPECT_EQ(GetPixel(scr, 0, 0), RGB(3, 252, 7));
  int saved = SaveDC(scr);
  SelectPalette(scr, b, FALSE);
  RealizePalette(scr);
  SetPixel(scr, 1, 0, PALETTEINDEX(3));
  EXPECT_EQ(GetPixel(scr, 1, 0), RGB(0, 0, 255));
  RestoreDC(scr, saved);
  RealizePalette(scr);
  SetPixel(scr, 2, 0, PALETTEINDEX(3));
  EXPECT_EQ(GetPixel(scr, 2, 0), RGB(3, 252, 7));
  SelectPalette(scr, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  SetPixel(scr, 3, 0, PALETTEINDEX(13));  // the default palette's static red
  EXPECT_EQ(GetPixel(scr, 3, 0), RGB(255, 0, 0));
  EXPECT_TRUE(DeleteObject(a));
  EXPECT_TRUE(DeleteObject(b));
  DeleteDC(scr);
}


namespace {

// The entry an exhaustive search picks: squared distance, the lowest index on ties.
UINT plain_nearest(const std::vector<PALETTEENTRY>& es, COLORREF c) {
  UINT best = 0;
  int bestd = 1 << 30;
  for (std::size_t i = 0; i < es.size(); ++i) {
    const int dr = GetRValue(c) - es[i].peRed, dg = GetGValue(c) - es[i].peGreen, db = GetBValue(c) - es[i].peBlue;
    const int d = dr * dr + dg * dg + db * db;
    if (d < bestd) bestd = d, best = static_cast<UINT>(i);
  }
  return best;
}

std::vector<PALETTEENTRY> entries_of(HPALETTE p) {
  std::vector<PALETTEENTRY> es(GetPaletteEntries(p, 0, 0, nullptr));
  GetPaletteEntries(p, 0, static_cast<UINT>(es.size()), es.data());
  return es;
}

struct Lcg {
  std::uint32_t seed;
  BYTE next() { return static_cast<BYTE>((seed = seed * 1103515245u + 12345u) >> 16); }
};

HPALETTE palette_of(const std::vector<PALETTEENTRY>& es) {
  std::vector<BYTE> buf(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * es.size());
  auto* lp = reinterpret_cast<LOGPALETTE*>(buf.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(es.size());
  std::copy(es.begin(), es.end(), lp->palPalEntry);
  return CreatePalette(lp);
}

// Colours anywhere, and colours close to entries and halfway between them, where
// answers change and ties fall.
std::vector<COLORREF> probe_colours(const std::vector<PALETTEENTRY>& es, Lcg& rnd) {
  std::vector<COLORREF> cs;
  for (int k = 0; k < 4000; ++k) cs.push_back(RGB(rnd.next(), rnd.next(), rnd.next()));
  for (int k = 0; k < 4000; ++k) {
    const PALETTEENTRY& a = es[rnd.next() % es.size()];
    const PALETTEENTRY& b = es[rnd.next() % es.size()];
    auto near = [&](BYTE v) { return static_cast<BYTE>(std::clamp(v + rnd.next() % 9 - 4, 0, 255)); };
    cs.push_back(k % 2 ? RGB(near(a.peRed), near(a.peGreen), near(a.peBlue))
                       : RGB((a.peRed + b.peRed) / 2, (a.peGreen + b.peGreen) / 2, (a.peBlue + b.peBlue) / 2));
  }
  return cs;
}

}  // namespace

TEST(Palettes, NearestPaletteIndexIsTheExactSearchThroughEveryChange) {
  // Scattered colours with duplicates, a full-size palette, a lattice (many exact ties),
  // a tight cluster and a single entry; each checked again after SetPaletteEntries,
  // AnimatePalette and ResizePalette change its colours.
  use_screen("32x32x32");
  Lcg rnd{2024};
  auto scattered = [&](int n) {
    std::vector<PALETTEENTRY> es(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
      es[i] = i % 7 == 6 ? es[i - 1] : PALETTEENTRY{rnd.next(), rnd.next(), rnd.next(), PC_RESERVED};
    return es;
  };
  std::vector<PALETTEENTRY> lattice, cluster;
  for (int r = 0; r < 10; ++r)
    for (int g = 0; g < 10; ++g)
      for (int b = 0; b < 10; ++b)
        lattice.push_back({static_cast<BYTE>(r * 28), static_cast<BYTE>(g * 28), static_cast<BYTE>(b * 28), PC_RESERVED});
  for (int i = 0; i < 300; ++i)
    cluster.push_back({static_cast<BYTE>(120 + rnd.next() % 6), static_cast<BYTE>(60 + rnd.next() % 6),
                       static_cast<BYTE>(200 + rnd.next() % 6), PC_RESERVED});
  const std::vector<std::vector<PALETTEENTRY>> palettes = {
      scattered(236), scattered(1024), lattice, cluster, {{9, 99, 199, PC_RESERVED}}};
  for (std::size_t which = 0; which < palettes.size(); ++which) {
    HPALETTE p = palette_of(palettes[which]);
    ASSERT_NE(p, nullptr);
    auto check = [&](const char* stage) {
      const std::vector<PALETTEENTRY> es = entries_of(p);
      for (COLORREF c : probe_colours(es, rnd))
        ASSERT_EQ(GetNearestPaletteIndex(p, c), plain_nearest(es, c))
            << "palette " << which << ", " << stage << ", colour " << std::hex << c;
    };
    check("as created");
    std::vector<PALETTEENTRY> es = entries_of(p);
    const UINT n = static_cast<UINT>(es.size());
    for (UINT i = 0; i < n; i += 3) es[i] = PALETTEENTRY{rnd.next(), rnd.next(), rnd.next(), PC_RESERVED};
    SetPaletteEntries(p, 0, n, es.data());
    check("after SetPaletteEntries");
    std::rotate(es.begin(), es.begin() + n / 2, es.end());
    AnimatePalette(p, 0, n, es.data());
    check("after AnimatePalette");
    ASSERT_TRUE(ResizePalette(p, n / 2 + 1));
    check("after shrinking");
    ASSERT_TRUE(ResizePalette(p, std::min(n + 5, 1024u)));  // new entries are black
    check("after growing");
    DeleteObject(p);
  }
}

TEST(Palettes, NearestPaletteIndexKeepsPalettesApart) {
  // More palettes than a thread keeps tables for, looked up in turn, then deleted and
  // replaced by others (which may take the same memory): each answer is its own
  // palette's.
  use_screen("32x32x32");
  Lcg rnd{77};
  for (int round = 0; round < 2; ++round) {
    std::vector<HPALETTE> ps;
    std::vector<std::vector<PALETTEENTRY>> ess;
    for (int k = 0; k < 7; ++k) {
      std::vector<PALETTEENTRY> es(20 + 30 * static_cast<std::size_t>(k));
      for (auto& e : es) e = PALETTEENTRY{rnd.next(), rnd.next(), rnd.next(), 0};
      ps.push_back(palette_of(es));
      ess.push_back(es);
    }
    // Runs of look-ups long enough for each palette to get its table, in an order
    // that keeps taking tables from other palettes.
    for (int i = 0; i < 6000; ++i) {
      const std::size_t k = (static_cast<std::size_t>(i / 40) * 5) % ps.size();
      const COLORREF c = RGB(rnd.next(), rnd.next(), rnd.next());
      ASSERT_EQ(GetNearestPaletteIndex(ps[k], c), plain_nearest(ess[k], c)) << "palette " << k << " round " << round;
    }
    for (HPALETTE p : ps) DeleteObject(p);
  }
}

TEST(Palettes, NearestPaletteIndexFromSeveralThreadsAtOnce) {
  // Threads looking up one palette at the same time each get the exact answers.
  use_screen("32x32x32");
  Lcg rnd{31};
  std::vector<PALETTEENTRY> es(236);
  for (auto& e : es) e = PALETTEENTRY{rnd.next(), rnd.next(), rnd.next(), 0};
  HPALETTE p = palette_of(es);
  std::vector<COLORREF> cs(20000);
  for (auto& c : cs) c = RGB(rnd.next(), rnd.next(), rnd.next());
  std::vector<UINT> want(cs.size());
  for (std::size_t i = 0; i < cs.size(); ++i) want[i] = plain_nearest(es, cs[i]);
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 3; ++t)
    threads.emplace_back([&, t] {
      for (std::size_t i = 0; i < cs.size(); ++i) {
        const std::size_t k = (i + static_cast<std::size_t>(t) * 7001) % cs.size();
        if (GetNearestPaletteIndex(p, cs[k]) != want[k]) ++wrong;
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(wrong.load(), 0);
  DeleteObject(p);
}

TEST_P(PaletteBoth, PaletteRgbColoursTakeTheNearestEntryOfTheSelectedPalette) {
  // PALETTERGB through a selected palette lands on the colour of its nearest entry,
  // also after the entries are animated.
  HDC scr = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  Lcg rnd{5};
  std::vector<PALETTEENTRY> es(200);
  for (auto& e : es) e = PALETTEENTRY{rnd.next(), rnd.next(), rnd.next(), PC_RESERVED};
  HPALETTE p = palette_of(es);
  HPALETTE old = SelectPalette(scr, p, FALSE);
  RealizePalette(scr);
  auto check = [&](const char* stage) {
    for (int k = 0; k < 2000; ++k) {
      const COLORREF c = RGB(rnd.next(), rnd.next(), rnd.next());
      const PALETTEENTRY& e = es[plain_nearest(es, c)];
      SetPixel(scr, k % 32, 0, c | 0x02000000u);
      ASSERT_EQ(GetPixel(scr, k % 32, 0), RGB(e.peRed, e.peGreen, e.peBlue)) << stage << " colour " << std::hex << c;
    }
  };
  check("realized");
  std::reverse(es.begin(), es.end());
  AnimatePalette(p, 0, static_cast<UINT>(es.size()), es.data());
  check("animated");
  SelectPalette(scr, old, FALSE);
  DeleteObject(p);
  DeleteDC(scr);
}

INSTANTIATE_TEST_SUITE_P(Gdi, PaletteBoth, ::testing::Values(8, 32), depth_name);

// The thread's nearest-colour table ends with the thread; a colour looked up after that
// (a static object's destructor drawing at process exit) still gets its exact answer.
struct LookUpAtExit {
  HDC dc = nullptr;
  ~LookUpAtExit() {
    const COLORREF got = GetNearestColor(dc, RGB(250, 5, 5));
    std::_Exit(got == RGB(255, 0, 0) ? 7 : 8);
  }
};

TEST(PaletteDeathTest, ColoursAreFoundAfterTheThreadsTableIsGone) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        use_screen("32x32x8");
        HDC scr = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
        EXPECT_EQ(GetNearestColor(scr, RGB(250, 5, 5)), RGB(255, 0, 0));  // builds the table
        static LookUpAtExit at_exit;
        at_exit.dc = scr;
        std::exit(0);
      },
      ::testing::ExitedWithCode(7), "");
}
