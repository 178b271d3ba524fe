// Every source format onto both screen kinds, through raster operations, brushes,
// stretches, mirrors and clips: the row loops of the blits give byte for byte the
// pixels of the per-pixel loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "gdi/gdi_core.h"
#include "gdi/gdi_test_util.h"
#include "win_region.h"

using namespace gdi_test;

namespace {

// Odd widths make rows end off the natural boundaries: 37 one-bit pixels fill 4 bytes and 5 bits
// of a fifth, and 37 pixels of 24 bits take 111 bytes, one short of a DWORD boundary.
constexpr int kSw = 37, kSh = 23;  // sources
constexpr int kDw = 61, kDh = 41;  // destinations

// Raw bytes for a w x h picture of bpp bits a pixel with rows of `stride` bytes: pixel
// values in runs of 1 to 6 (runs of equal colours take their own branch), some of
// them from a few values that recur.
std::vector<std::uint8_t> noise(int w, int h, int bpp, std::size_t stride, std::uint32_t seed) {
  // The generator is seeded from the argument alone, so a source or destination has the same bytes
  // on every run and a reported byte offset can be reproduced.
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> out(stride * static_cast<std::size_t>(h));
  const int bytes = bpp < 8 ? 1 : bpp / 8;
  // Below 8 bits the runs are counted in whole bytes and cover the full stride, padding included.
  // From 8 bits up they are counted in pixels, and the row padding stays zero. The stride must
  // hold at least w pixels, since nothing here checks it.
  const int units = bpp < 8 ? static_cast<int>(stride) : w;
  const std::uint32_t few[4] = {static_cast<std::uint32_t>(rng()), static_cast<std::uint32_t>(rng()), static_cast<std::uint32_t>(rng()), 0};
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = out.data() + stride * static_cast<std::size_t>(y);
    std::uint32_t v = 0;
    // Each row starts with left at 0, so its first unit draws a new value. With left = 3 that
    // value is written three times before the count is back at 0.
    for (int x = 0, left = 0; x < units; ++x, --left) {
      if (left <= 0) {
        v = rng() % 3 == 0 ? few[rng() % 4] : rng();
        left = 1 + static_cast<int>(rng() % 6);
      }
      // Copies the low bytes of v, so a 24-bit pixel takes three of its four bytes and a 16-bit
      // pixel two.
      std::memcpy(row + static_cast<std::size_t>(x) * bytes, &v, static_cast<std::size_t>(bytes));
    }
  }
  return out;
}

// A source: a bitmap selected into a memory DC, and for DIB sections the BITMAPINFO
// and bits StretchDIBits takes.
struct Source {
  std::string name;
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  std::vector<std::uint8_t> info;  // BITMAPINFO with its masks or colour table
  // Points into the DIB section's own memory, so it lives only as long as the bitmap that holds
  // it. Null for device-dependent bitmaps, which compare_all uses to skip the two transfers from
  // memory.
  const void* bits = nullptr;
  UINT usage = DIB_RGB_COLORS;
  ~Source() {
    if (dc) {
      // The bitmap has to leave the DC before it can be deleted, so the old one goes back in
      // first.
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    if (bmp) DeleteObject(bmp);
  }
  void select(HBITMAP b) {
    bmp = b;
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    dc = CreateCompatibleDC(screen);
    DeleteDC(screen);
    old = SelectObject(dc, bmp);
    // Differs from the background colour that compare_all sets on the destination. A monochrome
    // source takes its colours from the destination DC, so a loop that read this one instead would
    // give other pixels.
    SetBkColor(dc, RGB(12, 200, 40));
  }
};

// A DIB section of bpp bits; `table` entries of random colours (0: none), or the
// masks for BI_BITFIELDS.
std::unique_ptr<Source> dib_source(const std::string& name, int bpp, int table, const DWORD* masks, bool top_down,
                                   std::uint32_t seed, bool system_table = false) {
  auto s = std::make_unique<Source>();
  s->name = name;
  // Three DWORD masks take 12 bytes and a colour table 4 bytes an entry; either follows the header
  // directly. Callers pass a table of 0 along with masks.
  const std::size_t extra = masks ? 12 : static_cast<std::size_t>(table) * 4;
  s->info.assign(sizeof(BITMAPINFOHEADER) + extra, 0);
  auto* bi = reinterpret_cast<BITMAPINFO*>(s->info.data());
  bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi->bmiHeader.biWidth = kSw;
  // A negative height makes the first row in memory the top one; a positive height stores the
  // picture bottom up.
  bi->bmiHeader.biHeight = top_down ? -kSh : kSh;
  bi->bmiHeader.biPlanes = 1;
  bi->bmiHeader.biBitCount = static_cast<WORD>(bpp);
  bi->bmiHeader.biCompression = masks ? BI_BITFIELDS : BI_RGB;
  // A count below the full table leaves high pixel values without an entry: with 5 colours at 4
  // bits, the values 5 to 15 have none.
  bi->bmiHeader.biClrUsed = static_cast<DWORD>(table);
  std::mt19937 rng(seed * 7 + 1);
  if (masks) {
    std::memcpy(s->info.data() + sizeof(BITMAPINFOHEADER), masks, 12);
  } else {
    PALETTEENTRY sys[256];
    HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    GetSystemPaletteEntries(screen, 0, 256, sys);
    DeleteDC(screen);
    for (int i = 0; i < table; ++i) {
      RGBQUAD& q = bi->bmiColors[i];
      // Reads the system colours as they stand when the source is built. Entries 0, 5, 10 and so
      // on match the system palette at their own index even in the random tables, so one table
      // mixes matching and other entries.
      if (system_table || i % 5 == 0) {  // the system colour of the same index
        q = RGBQUAD{sys[i].peBlue, sys[i].peGreen, sys[i].peRed, 0};
      } else {
        const std::uint32_t v = rng();
        q = RGBQUAD{static_cast<BYTE>(v), static_cast<BYTE>(v >> 8), static_cast<BYTE>(v >> 16), 0};
      }
    }
  }
  void* bits = nullptr;
  HBITMAP b = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!b) return nullptr;
  // DIB rows are padded to 4 bytes: 37 pixels of 4 bits are 148 bits, (148 + 31) / 32 = 5 DWORDs,
  // so 20 bytes.
  const std::size_t stride = static_cast<std::size_t>(((kSw * bpp + 31) / 32) * 4);
  const auto px = noise(kSw, kSh, bpp, stride, seed);
  std::memcpy(bits, px.data(), px.size());
  s->bits = bits;
  s->select(b);
  return s;
}

// A device-dependent bitmap of bpp bits (the screen's format when bpp is the screen's).
std::unique_ptr<Source> ddb_source(const std::string& name, int bpp, std::uint32_t seed) {
  auto s = std::make_unique<Source>();
  s->name = name;
  // Rows given to CreateBitmap are padded to 2 bytes, not 4: 37 pixels of 1 bit give (37 + 15) /
  // 16 = 3 words, so 6 bytes where a DIB row has 8.
  const std::size_t stride = static_cast<std::size_t>(((kSw * bpp + 15) / 16) * 2);
  const auto px = noise(kSw, kSh, bpp, stride, seed);
  HBITMAP b = CreateBitmap(kSw, kSh, 1, static_cast<UINT>(bpp), px.data());
  if (!b) return nullptr;
  s->select(b);
  return s;
}

std::vector<std::unique_ptr<Source>> sources(int screen_bpp) {
  // The masks stand in the order red, green, blue, as BI_BITFIELDS expects them after the header.
  static const DWORD k565[3] = {0xF800, 0x07E0, 0x001F};
  static const DWORD k555[3] = {0x7C00, 0x03E0, 0x001F};
  static const DWORD kBgr32[3] = {0x000000FF, 0x0000FF00, 0x00FF0000};
  static const DWORD kRgb32[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
  static const DWORD k10bit[3] = {0x3FF00000, 0x000FFC00, 0x000003FF};
  std::vector<std::unique_ptr<Source>> out;
  std::uint32_t seed = 1;
  // ASSERT_TRUE returns from this lambda only, so the list goes on without the failed source. The
  // test checks HasFailure afterwards to stop there.
  auto add = [&](std::unique_ptr<Source> s) {
    ASSERT_TRUE(s) << "could not make a source";
    out.push_back(std::move(s));
  };
  // Each source takes the next seed, so putting a new one in the middle changes the pixels of
  // those after it.
  add(dib_source("dib1", 1, 2, nullptr, false, seed++));
  add(dib_source("dib4", 4, 16, nullptr, true, seed++));
  add(dib_source("dib4_short_table", 4, 5, nullptr, false, seed++));
  add(dib_source("dib8", 8, 256, nullptr, false, seed++));
  add(dib_source("dib8_system_table", 8, 256, nullptr, true, seed++, true));
  add(dib_source("dib8_short_table", 8, 40, nullptr, true, seed++));
  add(dib_source("dib16", 16, 0, nullptr, false, seed++));
  add(dib_source("dib16_565", 16, 0, k565, true, seed++));
  add(dib_source("dib16_555_fields", 16, 0, k555, false, seed++));
  add(dib_source("dib24", 24, 0, nullptr, true, seed++));
  add(dib_source("dib24_bottom_up", 24, 0, nullptr, false, seed++));
  add(dib_source("dib32", 32, 0, nullptr, true, seed++));
  add(dib_source("dib32_fields_rgb", 32, 0, kRgb32, false, seed++));
  add(dib_source("dib32_fields_bgr", 32, 0, kBgr32, true, seed++));
  add(dib_source("dib32_fields_10bit", 32, 0, k10bit, true, seed++));
  add(ddb_source("mono", 1, seed++));
  add(ddb_source("ddb4", 4, seed++));
  add(ddb_source("ddb8", 8, seed++));
  add(ddb_source("ddb16", 16, seed++));
  add(ddb_source("ddb24", 24, seed++));
  add(ddb_source("ddb32", 32, seed++));
  add(ddb_source("compatible", screen_bpp, seed++));
  return out;
}

// A raster operation with the brush it is drawn with.
struct Op {
  const char* name;
  DWORD rop;
  int brush;  // 0 solid, 1 an 8 x 8 colour pattern, 2 hatched and transparent, 3 hatched and opaque
};
const Op kOps[] = {
    {"SRCCOPY", SRCCOPY, 0},         {"SRCINVERT", SRCINVERT, 0},   {"SRCAND", SRCAND, 0},
    {"SRCPAINT", SRCPAINT, 0},       {"NOTSRCCOPY", NOTSRCCOPY, 0}, {"SRCERASE", SRCERASE, 0},
    {"MERGEPAINT", MERGEPAINT, 0},   {"MERGECOPY", MERGECOPY, 0},   {"MERGECOPY_pattern", MERGECOPY, 1},
    {"PSDPxax_hatch", 0xB8074A, 2},  {"PSDPxax_opaque_hatch", 0xB8074A, 3}, {"DPSao_pattern", 0xEA02E9, 1},
};

// Where a blit goes and where it reads: StretchBlt's arguments, and the stretch mode.
struct Geometry {
  const char* name;
  int x, y, w, h, sx, sy, sw, sh;
  int mode;
};
const Geometry kGeometries[] = {
    {"copy", 5, 3, kSw, kSh, 0, 0, kSw, kSh, COLORONCOLOR},
    {"copy_off_source", -4, 9, 30, 20, -3, 6, 30, 20, BLACKONWHITE},
    {"double", 1, 0, 2 * kSw, 2 * kSh, 0, 0, kSw, kSh, COLORONCOLOR},
    {"odd_ratio", 2, 1, 53, 31, 3, 2, 23, 19, BLACKONWHITE},
    {"mirrored", 50, 38, -41, -33, 1, 1, 30, 20, COLORONCOLOR},
    {"mirrored_source", 3, 4, 40, 30, 30, 20, -25, -17, COLORONCOLOR},
    {"shrink_coloroncolor", 0, 0, 20, 15, 0, 0, kSw, kSh, COLORONCOLOR},
    {"shrink_blackonwhite", 7, 2, 19, 11, 0, 0, kSw, kSh, BLACKONWHITE},
    {"shrink_whiteonblack", 7, 2, 19, 11, 0, 0, kSw, kSh, WHITEONBLACK},
    {"shrink_halftone", 7, 2, 19, 11, 0, 0, kSw, kSh, HALFTONE},
};

// The caller owns the brush and deletes it after taking it out of the DC. Kinds 2 and 3 give the
// same hatch; the background mode set in compare_all tells them apart.
HBRUSH make_brush(int kind) {
  switch (kind) {
    case 1: {
      BITMAPINFO bi{};
      bi.bmiHeader = {sizeof(BITMAPINFOHEADER), 8, 8, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
      // A packed DIB: the 256 bytes of pixels follow the 40-byte header with no gap, as 32-bit
      // BI_RGB needs no colour table.
      std::vector<std::uint8_t> packed(sizeof(BITMAPINFOHEADER) + 8 * 8 * 4);
      std::memcpy(packed.data(), &bi.bmiHeader, sizeof(BITMAPINFOHEADER));
      std::mt19937 rng(99);
      for (std::size_t i = sizeof(BITMAPINFOHEADER); i < packed.size(); ++i) packed[i] = static_cast<std::uint8_t>(rng());
      return CreateDIBPatternBrushPt(packed.data(), DIB_RGB_COLORS);
    }
    case 2:
    case 3: return CreateHatchBrush(HS_DIAGCROSS, RGB(200, 30, 90));
    default: return CreateSolidBrush(RGB(30, 140, 220));
  }
}

// A destination: the screen through a DC clipped to two pieces, or a compatible bitmap.
struct Dest {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;  // a bitmap's bits, else the screen's
  std::vector<std::uint8_t> start;  // its pixels before each blit
  std::vector<std::uint8_t> pixels() const {
    if (bmp) {
      BITMAP b{};
      GetObject(bmp, sizeof b, &b);
      std::vector<std::uint8_t> out(static_cast<std::size_t>(b.bmWidthBytes) * static_cast<std::size_t>(b.bmHeight));
      GetBitmapBits(bmp, static_cast<LONG>(out.size()), out.data());
      return out;
    }
    // Reads the whole surface past the DC, so pixels outside the clip are compared too and a loop
    // that wrote there would show. Only the visible bytes of a row are taken: 61 pixels of 32 bits
    // give 244.
    const plat::gdi::Surface& s = *plat::gdi::screen_surface();
    const std::size_t row = static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.bpp) / 8;
    std::vector<std::uint8_t> out;
    for (int y = 0; y < s.h; ++y) out.insert(out.end(), s.row(y), s.row(y) + row);
    return out;
  }
  void restore() const {
    if (bmp) {
      SetBitmapBits(bmp, static_cast<DWORD>(start.size()), start.data());
      return;
    }
    // Writes straight to the surface, since drawing through the DC would leave the pixels outside
    // its clip unrestored.
    plat::gdi::Surface& s = *plat::gdi::screen_surface();
    const std::size_t row = static_cast<std::size_t>(s.w) * static_cast<std::size_t>(s.bpp) / 8;
    for (int y = 0; y < s.h; ++y) std::memcpy(s.row(y), start.data() + row * static_cast<std::size_t>(y), row);
  }
  // Fresh starting pixels.
  void seed(std::uint32_t seed) {
    // The length comes from pixels itself, and the noise is made as one row of that many 8-bit
    // units, whatever the depth of the destination.
    const std::size_t n = pixels().size();
    start = noise(static_cast<int>(n), 1, 8, n, seed);
  }
};

class BlitFormats : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { use_screen(std::to_string(kDw) + "x" + std::to_string(kDh) + "x" + std::to_string(GetParam())); }
  void TearDown() override {
    // The blit switch and the screen are set through free functions and are not tied to the
    // fixture, so they are put back to fixed values here.
    plat::gdi::set_blit_rows(true);
    use_screen("32x32x32");
  }
};

// Runs every source, operation and geometry onto `d` twice, per pixel and on the row
// loops, from the same starting pixels, and reports each case that differs.
void compare_all(Dest& d, const std::vector<std::unique_ptr<Source>>& srcs, const std::string& where) {
  d.seed(4242);
  // These two colours stand for the 0 and 1 bits of a monochrome source, and the background colour
  // also fills the gaps of the opaque hatch.
  SetTextColor(d.dc, RGB(250, 120, 7));
  SetBkColor(d.dc, RGB(3, 90, 160));
  // An origin off the 8-pixel grid shifts the pattern, so a row loop that started it at column or
  // row 0 would pick the wrong brush pixels.
  SetBrushOrgEx(d.dc, 3, 5, nullptr);
  int failures = 0;
  for (const Op& op : kOps) {
    HBRUSH br = make_brush(op.brush);
    HGDIOBJ old_brush = SelectObject(d.dc, br);
    SetBkMode(d.dc, op.brush == 2 ? TRANSPARENT : OPAQUE);
    for (const Geometry& g : kGeometries) {
      SetStretchBltMode(d.dc, g.mode);
      for (const auto& src : srcs) {
        auto run = [&](bool rows, int how) {
          // Many of the operations read the destination, so both runs need the same pixels under
          // them; without this the second would draw over the result of the first.
          d.restore();
          plat::gdi::set_blit_rows(rows);
          if (how == 0) {
            StretchBlt(d.dc, g.x, g.y, g.w, g.h, src->dc, g.sx, g.sy, g.sw, g.sh, op.rop);
          } else if (how == 1) {
            StretchDIBits(d.dc, g.x, g.y, g.w, g.h, g.sx, g.sy, g.sw, g.sh, src->bits,
                          reinterpret_cast<const BITMAPINFO*>(src->info.data()), src->usage, op.rop);
          } else {
            SetDIBitsToDevice(d.dc, g.x, g.y, static_cast<DWORD>(std::abs(g.w)), static_cast<DWORD>(std::abs(g.h)),
                              g.sx, g.sy, 0, kSh, src->bits, reinterpret_cast<const BITMAPINFO*>(src->info.data()),
                              src->usage);
          }
          // Back to the row loops before anything else draws; only the call above runs on the
          // per-pixel loop.
          plat::gdi::set_blit_rows(true);
          return d.pixels();
        };
        for (int how = 0; how < 3; ++how) {
          if (how > 0 && !src->bits) continue;
          // SetDIBitsToDevice takes neither a raster operation nor a stretch, so it runs for
          // SRCCOPY with equal extents only, which in the table means copy and copy_off_source.
          if (how == 2 && (op.rop != SRCCOPY || g.w != g.sw || g.h != g.sh)) continue;
          const auto slow = run(false, how);
          const auto fast = run(true, how);
          // Every difference is counted but only the first 20 are printed; the check at the end
          // gives the full number.
          if (slow != fast && ++failures <= 20) {
            // Both vectors have the same length and are known to differ, so the search stops
            // inside them. On the 32-bit screen, byte 1000 is row 4 (4 x 244 = 976) and pixel 6
            // (24 / 4).
            std::size_t at = 0;
            while (at < slow.size() && slow[at] == fast[at]) ++at;
            ADD_FAILURE() << where << ": " << src->name << " " << op.name << " " << g.name
                          << (how == 0 ? " StretchBlt" : how == 1 ? " StretchDIBits" : " SetDIBitsToDevice")
                          << " differs first at byte " << at << " (" << int(slow[at]) << " per pixel, "
                          << int(fast[at]) << " on rows)";
          }
        }
      }
    }
    // A brush still selected in a DC must not be deleted, so the old one goes back first.
    SelectObject(d.dc, old_brush);
    DeleteObject(br);
  }
  EXPECT_EQ(failures, 0);
}

// Three passes share the sources and the palette: the clipped screen, a memory bitmap, then the
// unclipped screen as its own source. The first pass must come before the last, which reuses its
// DC.
TEST_P(BlitFormats, RowLoopsGiveThePixelsOfThePerPixelLoop) {
  // A palette realized first, so the system palette is not the default one, and the
  // sources with DIB_PAL_COLORS tables read it.
  std::vector<std::uint8_t> lp(sizeof(LOGPALETTE) + 64 * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(lp.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = 64;
  std::mt19937 rng(5);
  for (int i = 0; i < 64; ++i)
    pal->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), static_cast<BYTE>(rng()), 0};
  HPALETTE hpal = CreatePalette(pal);
  auto srcs = sources(GetParam());
  ASSERT_FALSE(HasFailure());
  // Colour tables of palette indices, for the transfers from memory.
  for (const char* name : {"dib8", "dib4"}) {
    for (const auto& s : srcs) {
      if (s->name != name) continue;
      auto copy = std::make_unique<Source>();
      copy->name = s->name + "_pal_colors";
      copy->info = s->info;
      // Shares the pixels of the original, whose bitmap keeps them alive; both stay in srcs until
      // the test ends.
      copy->bits = s->bits;
      copy->usage = DIB_PAL_COLORS;
      auto* idx = reinterpret_cast<WORD*>(copy->info.data() + sizeof(BITMAPINFOHEADER));
      // Turns the colour table into 16-bit indices in place, which take half its room. As 7 and 64
      // have no common factor, the first 64 entries reach each palette entry once: entry 10 gives
      // 70 % 64 = 6.
      for (int i = 0; i < (s->name == "dib8" ? 256 : 16); ++i) idx[i] = static_cast<WORD>((i * 7) % 64);
      // The copy needs a DC and bitmap of its own for the StretchBlt run, where nearly all of the
      // rectangle then lies outside the 1 x 1 source. Its table matters only to the transfers from
      // memory.
      copy->select(CreateCompatibleBitmap(s->dc, 1, 1));
      srcs.push_back(std::move(copy));
      // push_back may move the vector's storage and leave s and the loop's iterators dangling, so
      // the loop ends at once.
      break;
    }
  }

  Dest screen;
  screen.dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // The two pieces leave columns 40 to 44 clipped out and meet rows 10 to 24 together, so a row
  // there is drawn in two separate spans.
  HRGN two = CreateRectRgn(0, 0, 40, 25);
  HRGN right = CreateRectRgn(45, 10, kDw, kDh);
  CombineRgn(two, two, right, RGN_OR);
  SelectClipRgn(screen.dc, two);
  // SelectClipRgn works on a copy of the region, so both handles can go now.
  DeleteObject(right);
  DeleteObject(two);
  SelectPalette(screen.dc, hpal, FALSE);
  RealizePalette(screen.dc);
  compare_all(screen, srcs, "screen");

  MemDc mem(kDw, kDh);
  Dest bitmap;
  bitmap.dc = mem.dc;
  bitmap.bmp = mem.bmp;
  // DIB_PAL_COLORS indices are looked up in the palette of the destination DC, so the bitmap's DC
  // needs this one as well.
  SelectPalette(bitmap.dc, hpal, FALSE);
  compare_all(bitmap, srcs, "bitmap");

  // The screen onto itself, overlapping.
  Dest again;
  again.dc = screen.dc;
  SelectClipRgn(again.dc, nullptr);
  again.seed(77);
  for (const Op& op : kOps) {
    // This pass selects no brush and uses the one compare_all left in the DC, so the operations
    // listed with a pattern or hatch are left out.
    if (op.brush != 0) continue;
    for (const Geometry& g : kGeometries) {
      SetStretchBltMode(again.dc, g.mode);
      auto run = [&](bool rows) {
        again.restore();
        plat::gdi::set_blit_rows(rows);
        // Source and destination overlap at a small offset: copy reads from (2, 1) and writes to
        // (5, 3), so a loop going down and to the right without a buffer would read pixels it had
        // already written.
        StretchBlt(again.dc, g.x, g.y, g.w, g.h, again.dc, g.sx + 2, g.sy + 1, g.sw, g.sh, op.rop);
        plat::gdi::set_blit_rows(true);
        return again.pixels();
      };
      EXPECT_EQ(run(false), run(true)) << "screen onto itself " << op.name << " " << g.name;
    }
  }
  // The palette must be out of both DCs before it is deleted, so the stock palette takes its
  // place.
  SelectPalette(screen.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  SelectPalette(bitmap.dc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
  DeleteDC(screen.dc);
  DeleteObject(hpal);
}

// 8 bits covers a destination of palette indices, 32 bits one of direct colours.
INSTANTIATE_TEST_SUITE_P(Depths, BlitFormats, ::testing::Values(8, 32), depth_name);

}  // namespace
