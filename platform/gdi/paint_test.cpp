// Pixels, rectangle fills, raster operations and brush patterns.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "gdi/gdi_test_util.h"
#include "gdi/syscolors.h"

using namespace gdi_test;

namespace {

// Reads a w x h block as a string: '#' where the pixel equals `on`, '.' otherwise.
std::string picture(HDC dc, int w, int h, COLORREF on) {
  std::string s;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s += GetPixel(dc, x, y) == on ? '#' : '.';
    s += '\n';
  }
  return s;
}

class PaintBoth : public BothDepths {};

}  // namespace

TEST_P(PaintBoth, FillRectLeavesOutRightAndBottomEdges) {
  MemDc m(8, 8);
  RECT r{1, 2, 5, 4};
  HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  ASSERT_TRUE(FillRect(m.dc, &r, white));
  EXPECT_EQ(picture(m.dc, 8, 5, 0xFFFFFF),
            "........\n"
            "........\n"
            ".####...\n"
            ".####...\n"
            "........\n");
  // Empty and inverted rectangles draw nothing.
  RECT e{6, 6, 6, 8}, inv{7, 7, 6, 6};
  FillRect(m.dc, &e, white);
  FillRect(m.dc, &inv, white);
  EXPECT_EQ(GetPixel(m.dc, 6, 6), 0u);
  // Far-out coordinates are clipped, not overflowed.
  RECT huge{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
  FillRect(m.dc, &huge, white);
  EXPECT_EQ(GetPixel(m.dc, 7, 7), 0xFFFFFFu);
}

TEST_P(PaintBoth, PixelsRoundTripAndOutsideIsInvalid) {
  MemDc m(8, 8);
  const COLORREF colors[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255), RGB(128, 128, 128)};
  for (COLORREF c : colors) {
    EXPECT_EQ(SetPixel(m.dc, 3, 3, c), c);
    EXPECT_EQ(GetPixel(m.dc, 3, 3), c);
  }
  EXPECT_TRUE(SetPixelV(m.dc, 7, 7, RGB(255, 255, 0)));
  EXPECT_EQ(GetPixel(m.dc, 7, 7), RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(m.dc, 8, 0), CLR_INVALID);  // one past the last column
  EXPECT_EQ(GetPixel(m.dc, -1, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(m.dc, 0, 8, 0), CLR_INVALID);
  EXPECT_EQ(GetPixel(m.dc, 1 << 30, -(1 << 30)), CLR_INVALID);
  // A top byte other than 1 or 2 is ignored.
  SetPixel(m.dc, 0, 0, 0x7F0000FF);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 0, 0));
}

// Text masks: any non-zero byte is ink, whole empty words and partial words at the
// ends of a row alike, with the mask cut by a clip rectangle on both sides.
TEST_P(PaintBoth, MaskInkLandsWhereTheMaskIsSetInsideTheClip) {
  MemDc m(32, 6);
  constexpr int kW = 27, kH = 4;
  std::uint8_t mask[kW * kH];
  std::uint32_t seed = 7;
  for (int i = 0; i < kW * kH; ++i) {
    seed = seed * 1103515245u + 12345u;
    const std::uint8_t values[] = {0, 0, 1, 255, 7};
    mask[i] = values[(seed >> 16) % 5];
  }
  std::memset(mask + kW + 8, 0, 8);  // an empty word inside a row
  struct Case {
    int x, y;
    RECT clip;  // logical clip, empty: none
  };
  const Case cases[] = {{0, 0, {0, 0, 0, 0}}, {3, 1, {5, 0, 22, 4}}, {-4, -1, {0, 0, 32, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    PatBlt(m.dc, 0, 0, 32, 6, BLACKNESS);
    if (c.clip.right > c.clip.left)
      IntersectClipRect(m.dc, c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
    ASSERT_TRUE(plat::gdi::draw_mask(m.dc, c.x, c.y, mask, kW, kH, kW, RGB(255, 255, 255)));
    SelectClipRgn(m.dc, nullptr);
    for (int y = 0; y < 6; ++y)
      for (int x = 0; x < 32; ++x) {
        const int mx = x - c.x, my = y - c.y;
        const bool clipped = c.clip.right > c.clip.left &&
                             (x < c.clip.left || x >= c.clip.right || y < c.clip.top || y >= c.clip.bottom);
        const bool ink = mx >= 0 && mx < kW && my >= 0 && my < kH && mask[my * kW + mx] && !clipped;
        ASSERT_EQ(GetPixel(m.dc, x, y), ink ? RGB(255, 255, 255) : RGB(0, 0, 0)) << x << "," << y;
      }
  }
}

// Inverting spans of every length up to a few words, at every alignment: each pixel of
// the span changes, the pixels around it stay, and a second pass restores the row.
TEST_P(PaintBoth, InvertedSpansCoverExactlyTheirPixels) {
  MemDc m(32, 1);
  for (int x = 0; x < 32; ++x) SetPixel(m.dc, x, 0, RGB(x * 8, 255 - x * 8, x * 5));
  std::vector<COLORREF> before(32);
  for (int x = 0; x < 32; ++x) before[x] = GetPixel(m.dc, x, 0);
  for (int x0 = 0; x0 < 4; ++x0) {
    for (int n = 1; n <= 19; ++n) {
      SCOPED_TRACE("span " + std::to_string(x0) + " + " + std::to_string(n));
      ASSERT_TRUE(PatBlt(m.dc, x0, 0, n, 1, DSTINVERT));
      for (int x = 0; x < 32; ++x) {
        if (x >= x0 && x < x0 + n)
          ASSERT_NE(GetPixel(m.dc, x, 0), before[x]) << x;
        else
          ASSERT_EQ(GetPixel(m.dc, x, 0), before[x]) << x;
      }
      ASSERT_TRUE(PatBlt(m.dc, x0, 0, n, 1, DSTINVERT));
      for (int x = 0; x < 32; ++x) ASSERT_EQ(GetPixel(m.dc, x, 0), before[x]) << x;
    }
  }
}

// Raw pixel values of the test's depth, as the boolean function of a code sees them:
// system indices on the palette device (the lowest index of a colour, as the nearest
// search picks), 0x00RRGGBB in true colour.
struct RawPixels {
  bool palette;
  PALETTEENTRY e[256];
  explicit RawPixels(int bpp) : palette(bpp == 8) {
    HDC scr = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    GetSystemPaletteEntries(scr, 0, 256, e);
    DeleteDC(scr);
  }
  std::uint32_t raw(COLORREF c) const {
    if (!palette) return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
    for (std::uint32_t i = 0; i < 256; ++i)
      if (RGB(e[i].peRed, e[i].peGreen, e[i].peBlue) == c) return i;
    ADD_FAILURE() << "no entry holds " << std::hex << c;
    return 0;
  }
  COLORREF rgb(std::uint32_t raw) const {
    if (palette) return RGB(e[raw & 0xFF].peRed, e[raw & 0xFF].peGreen, e[raw & 0xFF].peBlue);
    return RGB((raw >> 16) & 0xFF, (raw >> 8) & 0xFF, raw & 0xFF);
  }
  // A pseudo-random colour the target holds exactly.
  COLORREF color(std::uint32_t k) const {
    k = k * 2654435761u >> 8;
    if (palette) return rgb(k & 0xFF);
    return RGB(k & 0xFF, (k >> 8) & 0xFF, (k >> 16) & 0xFF);
  }
  static std::uint32_t apply(std::uint32_t code, std::uint32_t p, std::uint32_t s, std::uint32_t d) {
    std::uint32_t out = 0;
    for (int bit = 0; bit < 24; ++bit) {
      const int i = (((p >> bit) & 1) << 2) | (((s >> bit) & 1) << 1) | ((d >> bit) & 1);
      out |= ((code >> i) & 1u) << bit;
    }
    return out;
  }
};

// Every code over spans long enough for the whole-row loops, at several offsets, with
// varied pixels: PatBlt (no source), BitBlt from a bitmap of the same format, and
// BitBlt from an 8-bit DIB whose colours go through a table first.
TEST_P(PaintBoth, EveryCodeOnLongSpansIsItsBooleanFunctionOfEachPixel) {
  const RawPixels px(GetParam());
  constexpr int kW = 80;
  MemDc src(kW, 1), dst(kW, 1);
  // The DIB's colour table holds colours of the target, each of its bytes a pixel.
  std::vector<BYTE> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), kW, 1, 1, 8, BI_RGB, 0, 0, 0, 256, 0};
  for (int k = 0; k < 256; ++k) {
    const COLORREF c = px.color(static_cast<std::uint32_t>(k) + 1000);
    bi->bmiColors[k] = RGBQUAD{GetBValue(c), GetGValue(c), GetRValue(c), 0};
  }
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(dst.dc, bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(dib, nullptr);
  auto* dib_px = static_cast<BYTE*>(bits);
  for (int x = 0; x < kW; ++x) dib_px[x] = static_cast<BYTE>(x * 37 + 5);
  HDC dib_dc = CreateCompatibleDC(dst.dc);
  HGDIOBJ dib_old = SelectObject(dib_dc, dib);
  const COLORREF brush_rgb = px.color(77);
  HBRUSH br = CreateSolidBrush(brush_rgb);
  HGDIOBJ old = SelectObject(dst.dc, br);
  const std::uint32_t P = px.raw(brush_rgb);
  for (int x = 0; x < kW; ++x) SetPixel(src.dc, x, 0, px.color(static_cast<std::uint32_t>(x) + 500));
  struct Span {
    int x, n;
  };
  const Span spans[] = {{1, 67}, {2, 13}, {0, 48}, {5, 3}, {16, 64}};
  enum Kind { kPat, kSame, kTable };
  for (std::uint32_t code = 0; code < 256; ++code) {
    for (const Span& sp : spans) {
      for (Kind kind : {kPat, kSame, kTable}) {
        std::vector<std::uint32_t> before(kW);
        for (int x = 0; x < kW; ++x) {
          const COLORREF c = px.color(code * 131 + static_cast<std::uint32_t>(x));
          SetPixel(dst.dc, x, 0, c);
          before[x] = px.raw(c);
        }
        const DWORD rop = code << 16;
        if (kind == kPat) ASSERT_TRUE(PatBlt(dst.dc, sp.x, 0, sp.n, 1, rop));
        else ASSERT_TRUE(BitBlt(dst.dc, sp.x, 0, sp.n, 1, kind == kSame ? src.dc : dib_dc, sp.x, 0, rop));
        for (int x = 0; x < kW; ++x) {
          std::uint32_t want = before[x];
          if (x >= sp.x && x < sp.x + sp.n) {
            std::uint32_t s = 0;
            if (kind == kSame) s = px.raw(GetPixel(src.dc, x, 0));
            if (kind == kTable) s = px.raw(GetPixel(dib_dc, x, 0));
            want = RawPixels::apply(code, P, s, before[x]) & (px.palette ? 0xFFu : 0xFFFFFFu);
          }
          ASSERT_EQ(GetPixel(dst.dc, x, 0), px.rgb(want))
              << "code " << code << " kind " << kind << " span " << sp.x << "+" << sp.n << " at " << x;
        }
      }
    }
  }
  SelectObject(dst.dc, old);
  DeleteObject(br);
  SelectObject(dib_dc, dib_old);
  DeleteDC(dib_dc);
  DeleteObject(dib);
}

INSTANTIATE_TEST_SUITE_P(Gdi, PaintBoth, ::testing::Values(8, 32), depth_name);

// Single pixels skip the surface lock through a view each DC keeps of its target; every
// change of that target must reach the next pixel.
TEST(Pixels, FollowModeSwitchesAreaMovesAndBitmapSelection) {
  use_screen("32x32x32");
  HDC scr = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  EXPECT_EQ(SetPixel(scr, 20, 20, RGB(255, 0, 0)), RGB(255, 0, 0));
  ASSERT_TRUE(plat::gdi::set_screen_mode(16, 8, 8));
  EXPECT_EQ(GetPixel(scr, 20, 20), CLR_INVALID);  // beyond the new size
  EXPECT_EQ(SetPixel(scr, 3, 2, RGB(0, 0, 255)), RGB(0, 0, 255));
  std::vector<std::uint32_t> px;
  plat::gdi::screen_rgb(px);
  ASSERT_EQ(px.size(), 16u * 8u);
  EXPECT_EQ(px[2 * 16 + 3], 0x0000FFu);  // at the new stride
  ASSERT_TRUE(plat::gdi::set_screen_mode(40, 40, 32));
  EXPECT_TRUE(SetPixelV(scr, 39, 39, RGB(0, 255, 0)));
  EXPECT_EQ(GetPixel(scr, 39, 39), RGB(0, 255, 0));

  // A window DC whose area another thread moves draws at the new place.
  HRGN vis = CreateRectRgn(0, 0, 10, 10);
  HDC win = plat::gdi::create_screen_dc(POINT{0, 0}, vis);
  EXPECT_EQ(SetPixel(win, 1, 1, RGB(255, 255, 0)), RGB(255, 255, 0));
  HRGN vis2 = CreateRectRgn(20, 20, 30, 30);
  std::thread([&] { plat::gdi::set_screen_dc_area(win, POINT{20, 20}, vis2); }).join();
  EXPECT_EQ(SetPixel(win, 1, 1, RGB(255, 0, 255)), RGB(255, 0, 255));
  EXPECT_EQ(GetPixel(scr, 21, 21), RGB(255, 0, 255));
  EXPECT_EQ(GetPixel(scr, 1, 1), RGB(255, 255, 0));
  EXPECT_EQ(GetPixel(win, 12, 12), CLR_INVALID);  // outside the moved area
  // A visible region of two pieces clips single pixels too.
  HRGN two = CreateRectRgn(0, 0, 4, 4);
  HRGN second = CreateRectRgn(8, 8, 12, 12);
  CombineRgn(two, two, second, RGN_OR);
  plat::gdi::set_screen_dc_area(win, POINT{0, 0}, two);
  EXPECT_NE(GetPixel(win, 1, 1), CLR_INVALID);
  EXPECT_EQ(GetPixel(win, 5, 5), CLR_INVALID);
  EXPECT_EQ(SetPixel(win, 5, 5, 0), CLR_INVALID);
  EXPECT_EQ(SetPixel(win, 9, 9, RGB(0, 0, 128)), RGB(0, 0, 128));
  // The viewport and window origins count from the next call on.
  SetViewportOrgEx(win, 8, 8, nullptr);
  EXPECT_EQ(GetPixel(win, 1, 1), RGB(0, 0, 128));  // device (9, 9)
  SetWindowOrgEx(win, 1, 1, nullptr);
  EXPECT_EQ(GetPixel(win, 2, 2), RGB(0, 0, 128));
  EXPECT_EQ(SetPixel(win, 3, 3, RGB(0, 128, 0)), RGB(0, 128, 0));
  EXPECT_EQ(GetPixel(scr, 10, 10), RGB(0, 128, 0));
  OffsetWindowOrgEx(win, -1, -1, nullptr);
  EXPECT_EQ(GetPixel(win, 2, 2), RGB(0, 128, 0));
  DeleteDC(win);

  // A memory DC draws into whichever bitmap is selected.
  MemDc m(4, 4);
  HBITMAP other = CreateCompatibleBitmap(scr, 4, 4);
  SetPixel(m.dc, 0, 0, RGB(255, 0, 0));
  HGDIOBJ first = SelectObject(m.dc, other);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), 0u);
  SetPixel(m.dc, 1, 0, RGB(0, 255, 0));
  SelectObject(m.dc, first);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 1, 0), 0u);
  DeleteObject(other);
  for (HRGN r : {vis, vis2, two, second}) DeleteObject(r);
  DeleteDC(scr);
  use_screen("32x32x32");
}

// A thread drawing single pixels while another switches the screen mode (larger and
// smaller, both depths) never touches freed memory; the sanitizer build checks it.
TEST(Pixels, DrawingRacesModeSwitchesSafely) {
  use_screen("32x32x32");
  HDC scr = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  std::atomic<bool> done{false};
  std::atomic<int> drawn{0};
  std::thread drawer([&] {
    for (int i = 0; !done.load(); ++i) {
      SetPixelV(scr, i % 64, (i / 64) % 64, RGB(i & 255, 0, 0));
      GetPixel(scr, (i * 7) % 64, (i * 3) % 64);
      drawn.fetch_add(1);
    }
  });
  const int modes[][3] = {{16, 16, 8}, {64, 64, 32}, {8, 8, 32}, {48, 48, 8}, {80, 60, 16}};
  for (int round = 0; round < 100; ++round) {
    const int* m = modes[round % 5];
    ASSERT_TRUE(plat::gdi::set_screen_mode(m[0], m[1], m[2]));
    // Let the drawer run into the new mode before the next switch.
    const int seen = drawn.load();
    while (drawn.load() < seen + 50) std::this_thread::yield();
  }
  done = true;
  drawer.join();
  EXPECT_EQ(SetPixel(scr, 79, 59, RGB(0, 0, 255)), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(scr, 80, 0), CLR_INVALID);
  DeleteDC(scr);
  use_screen("32x32x32");
}

TEST(Rop2, EveryModeIsItsBooleanFunctionOfPenAndDestination) {
  use_screen("32x32x32");
  MemDc m(4, 1);
  const std::uint32_t P = 0x00C0F00F, D = 0x00AA33CC;  // arbitrary bit mixes (COLORREF order)
  // Truth table bit (p, d) of mode m is bit (2p + d) of m - 1.
  for (int mode = R2_BLACK; mode <= R2_WHITE; ++mode) {
    SetPixel(m.dc, 0, 0, D);
    SetPixel(m.dc, 1, 0, D);
    HPEN pen = CreatePen(PS_SOLID, 1, P);
    HGDIOBJ old = SelectObject(m.dc, pen);
    SetROP2(m.dc, mode);
    MoveToEx(m.dc, 0, 0, nullptr);
    LineTo(m.dc, 1, 0);  // one pixel: (0,0)
    SelectObject(m.dc, old);
    DeleteObject(pen);
    std::uint32_t expect = 0;
    for (int bit = 0; bit < 24; ++bit) {
      int p = (P >> bit) & 1, d = (D >> bit) & 1;
      if (((mode - 1) >> (2 * p + d)) & 1) expect |= 1u << bit;
    }
    EXPECT_EQ(GetPixel(m.dc, 0, 0), expect) << "mode " << mode;
    EXPECT_EQ(GetPixel(m.dc, 1, 0), D) << "last pixel left out, mode " << mode;
  }
}

TEST(Rop2, NotInvertsIndexBitsOnThePaletteDevice) {
  use_screen("32x32x8");
  MemDc m(2, 1);
  SetPixel(m.dc, 0, 0, RGB(255, 255, 255));  // system index 255
  SetROP2(m.dc, R2_NOT);
  MoveToEx(m.dc, 0, 0, nullptr);
  LineTo(m.dc, 1, 0);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), 0u);  // index 0: black
  SetPixel(m.dc, 1, 0, RGB(255, 0, 0));  // index 249 -> 6 (0,128,128)
  RECT r{1, 0, 2, 1};
  InvertRect(m.dc, &r);
  EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(0, 128, 128));
  use_screen("32x32x32");
}

TEST(Rop3, SampledCodesMatchTheBooleanFunctionOfTheirBits) {
  use_screen("32x32x32");
  MemDc src(1, 1), dst(1, 1);
  const std::uint32_t P = 0x00F0F0F0 & 0xFFFFFF, S = 0x00CCCCCC, D = 0x00AAAAAA;
  // Channel bytes 0xF0 / 0xCC / 0xAA make each result byte equal to the code itself.
  HBRUSH br = CreateSolidBrush(P);
  SelectObject(dst.dc, br);
  const DWORD codes[] = {SRCCOPY, SRCPAINT, SRCAND, SRCINVERT, SRCERASE, NOTSRCCOPY, NOTSRCERASE, MERGECOPY,
                         MERGEPAINT, PATCOPY, PATPAINT, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS,
                         0x00E20746, 0x00B8074A, 0x00960000, 0x00170000, 0x006900AB, 0x7F010000};
  for (DWORD rop : codes) {
    SetPixel(src.dc, 0, 0, S);
    SetPixel(dst.dc, 0, 0, D);
    ASSERT_TRUE(BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, rop));
    std::uint32_t code = (rop >> 16) & 0xFF;
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), code | (code << 8) | (code << 16)) << std::hex << rop;
  }
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(br);
}

TEST(Rop3, EveryCodeMatchesItsBooleanFunctionOnSpans) {
  use_screen("32x32x32");
  MemDc src(5, 1), dst(5, 1);
  const std::uint32_t P = 0x00F0F0F0, S = 0x00CCCCCC, D = 0x00AAAAAA;
  HBRUSH br = CreateSolidBrush(P);
  SelectObject(dst.dc, br);
  for (std::uint32_t code = 0; code < 256; ++code) {
    const DWORD rop = code << 16;
    // With P, S and D bytes of 0xF0, 0xCC and 0xAA each result byte is the code; a
    // pattern-only call sees S = 0 instead.
    std::uint32_t no_src = 0;
    for (int bit = 0; bit < 8; ++bit) {
      const int p = (0xF0 >> bit) & 1, d = (0xAA >> bit) & 1;
      if ((code >> (p * 4 + d)) & 1) no_src |= 1u << bit;
    }
    for (int x = 0; x < 5; ++x) {
      SetPixel(src.dc, x, 0, S);
      SetPixel(dst.dc, x, 0, D);
    }
    ASSERT_TRUE(BitBlt(dst.dc, 1, 0, 4, 1, src.dc, 1, 0, rop));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), D) << "code " << code;
    for (int x = 1; x < 5; ++x) EXPECT_EQ(GetPixel(dst.dc, x, 0), code * 0x010101u) << "code " << code;
    for (int x = 0; x < 5; ++x) SetPixel(dst.dc, x, 0, D);
    ASSERT_TRUE(PatBlt(dst.dc, 1, 0, 4, 1, rop));
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), D) << "code " << code;
    for (int x = 1; x < 5; ++x) EXPECT_EQ(GetPixel(dst.dc, x, 0), no_src * 0x010101u) << "code " << code;
  }
  SelectObject(dst.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(br);
}

TEST(Rop3, PatBltWithASourceCodeSeesBlack) {
  use_screen("32x32x32");
  MemDc m(2, 1);
  SelectObject(m.dc, GetStockObject(BLACK_BRUSH));
  // PATPAINT = P | ~S | D: with S all zero every bit is set.
  PatBlt(m.dc, 0, 0, 1, 1, PATPAINT);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(GetPixel(m.dc, 1, 0), 0u);
  // Negative extents are normalised; DSTINVERT needs no brush.
  SelectObject(m.dc, GetStockObject(NULL_BRUSH));
  PatBlt(m.dc, 2, 1, -2, -1, DSTINVERT);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), 0u);
  EXPECT_EQ(GetPixel(m.dc, 1, 0), 0xFFFFFFu);
}

TEST(Brushes, HatchesFollowTheBrushOriginAndBackgroundMode) {
  use_screen("32x32x32");
  MemDc m(8, 4);
  HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, RGB(255, 255, 255));
  SetBkColor(m.dc, RGB(255, 0, 0));
  RECT r{0, 0, 8, 2};
  FillRect(m.dc, &r, hatch);
  EXPECT_EQ(picture(m.dc, 8, 1, 0xFFFFFF), "#.......\n");
  EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(255, 0, 0));  // opaque gaps take the background
  SetBrushOrgEx(m.dc, 3, 0, nullptr);
  SetBkMode(m.dc, TRANSPARENT);
  RECT r2{0, 2, 8, 4};
  FillRect(m.dc, &r2, hatch);
  EXPECT_EQ(picture(m.dc, 8, 1 + 2, 0xFFFFFF).substr(18), "...#....\n");
  EXPECT_EQ(GetPixel(m.dc, 0, 2), 0u);  // transparent gaps untouched
  DeleteObject(hatch);
}

TEST(Brushes, MonochromePatternTakesTextAndBackgroundColours) {
  use_screen("32x32x32");
  MemDc m(16, 8);
  const WORD rows[8] = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};  // checker, word-aligned rows
  HBITMAP pat = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH br = CreatePatternBrush(pat);
  DeleteObject(pat);  // the brush keeps its own copy
  SetTextColor(m.dc, RGB(0, 0, 255));
  SetBkColor(m.dc, RGB(0, 255, 0));
  RECT r{0, 0, 16, 8};
  FillRect(m.dc, &r, br);
  // A set bit takes the background colour, a clear bit the text colour.
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 255, 0));
  EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(m.dc, 8, 0), RGB(0, 255, 0));  // repeats every 8
  EXPECT_EQ(GetPixel(m.dc, 0, 1), RGB(0, 0, 255));
  SetBrushOrgEx(m.dc, 1, 0, nullptr);
  FillRect(m.dc, &r, br);
  EXPECT_EQ(GetPixel(m.dc, 1, 0), RGB(0, 255, 0));
  DeleteObject(br);
}

TEST(Frames, FrameInvertFocusAndEdges) {
  use_screen("32x32x32");
  MemDc m(8, 8);
  RECT r{1, 1, 5, 4};
  FrameRect(m.dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(picture(m.dc, 6, 5, 0xFFFFFF),
            "......\n"
            ".####.\n"
            ".#..#.\n"
            ".####.\n"
            "......\n");
  InvertRect(m.dc, &r);
  EXPECT_EQ(picture(m.dc, 6, 5, 0xFFFFFF),
            "......\n"
            "......\n"
            "..##..\n"
            "......\n"
            "......\n");
  InvertRect(m.dc, &r);
  RECT e{0, 0, 8, 8};
  FillRect(m.dc, &e, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  RECT edge{0, 0, 6, 6};
  DrawEdge(m.dc, &edge, EDGE_SUNKEN, BF_RECT | BF_MIDDLE | BF_ADJUST);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(128, 128, 128));    // outer shadow, top-left
  EXPECT_EQ(GetPixel(m.dc, 5, 5), RGB(255, 255, 255));    // outer highlight, bottom-right
  EXPECT_EQ(GetPixel(m.dc, 1, 1), 0u);                    // inner dark shadow
  EXPECT_EQ(GetPixel(m.dc, 4, 4), plat::gdi::sys_color(COLOR_3DLIGHT));  // inner light
  EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(192, 192, 192));    // middle
  EXPECT_EQ(edge.left, 2);
  EXPECT_EQ(edge.right, 4);
  RECT f{0, 0, 4, 3};
  FillRect(m.dc, &e, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  DrawFocusRect(m.dc, &f);
  EXPECT_EQ(picture(m.dc, 4, 3, 0xFFFFFF),
            "#.#.\n"
            "...#\n"
            "#.#.\n");
  DrawFocusRect(m.dc, &f);  // XOR: a second call removes it
  EXPECT_EQ(picture(m.dc, 4, 3, 0xFFFFFF), "....\n....\n....\n");
}

TEST(Regions, FillFrameInvertAndPaint) {
  use_screen("32x32x32");
  MemDc m(8, 8);
  HRGN rgn = CreateRectRgn(1, 1, 6, 5);
  FrameRgn(m.dc, rgn, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)), 1, 1);
  EXPECT_EQ(picture(m.dc, 7, 6, 0xFFFFFF),
            ".......\n"
            ".#####.\n"
            ".#...#.\n"
            ".#...#.\n"
            ".#####.\n"
            ".......\n");
  InvertRgn(m.dc, rgn);
  EXPECT_EQ(GetPixel(m.dc, 1, 1), 0u);
  EXPECT_EQ(GetPixel(m.dc, 2, 2), 0xFFFFFFu);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRgn(m.dc, rgn, red);
  EXPECT_EQ(GetPixel(m.dc, 5, 4), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 6, 4), 0u);
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  SetROP2(m.dc, R2_XORPEN);
  PaintRgn(m.dc, rgn);
  EXPECT_EQ(GetPixel(m.dc, 5, 4), RGB(0, 255, 255));
  EXPECT_FALSE(FillRgn(m.dc, nullptr, red));
  DeleteObject(red);
  DeleteObject(rgn);
}

TEST(BadInput, FarOutFramesAndEdgesStayCheap) {
  use_screen("32x32x32");
  MemDc m(8, 8);
  const int big = 1 << 30;
  RECT huge{-big, -big, big, big};
  EXPECT_TRUE(DrawFocusRect(m.dc, &huge));
  EXPECT_TRUE(FrameRect(m.dc, &huge, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH))));
  RECT e = huge;
  EXPECT_TRUE(DrawEdge(m.dc, &e, EDGE_RAISED, BF_RECT | BF_MIDDLE));
  EXPECT_TRUE(InvertRect(m.dc, &huge));
  EXPECT_TRUE(Rectangle(m.dc, -big, -big, big, big));
  EXPECT_TRUE(RoundRect(m.dc, -big, -big, big, big, big, big));
  EXPECT_TRUE(Pie(m.dc, -big, -big, big, big, 0, -big, big, 0));
  POINT pts[3] = {{-big, -big}, {big, 0}, {0, big}};
  EXPECT_TRUE(Polygon(m.dc, pts, 3));
  // Degenerate shapes: nothing, and no failure.
  EXPECT_TRUE(Ellipse(m.dc, 3, 3, 3, 3));
  EXPECT_TRUE(Rectangle(m.dc, 5, 5, 5, 9));
}

TEST(Brushes, DibPatternAndPenDescriptions) {
  use_screen("32x32x32");
  MemDc m(4, 4);
  // A packed 2 x 2 DIB, 24 bits, bottom-up: bottom row red, top row blue.
  struct {
    BITMAPINFOHEADER h;
    BYTE px[16];
  } dib{};
  dib.h.biSize = sizeof(BITMAPINFOHEADER);
  dib.h.biWidth = 2;
  dib.h.biHeight = 2;
  dib.h.biPlanes = 1;
  dib.h.biBitCount = 24;
  const BYTE rows[16] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0};
  std::memcpy(dib.px, rows, sizeof rows);
  HBRUSH br = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
  ASSERT_NE(br, nullptr);
  RECT r{0, 0, 4, 4};
  FillRect(m.dc, &r, br);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(m.dc, 1, 1), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 3, 2), RGB(0, 0, 255));
  DeleteObject(br);
  dib.h.biBitCount = 3;
  EXPECT_EQ(CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS), nullptr);

  HPEN pen = CreatePen(PS_DASHDOT, 3, RGB(1, 2, 3));
  LOGPEN lp{};
  ASSERT_EQ(GetObject(pen, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DASHDOT));
  EXPECT_EQ(lp.lopnWidth.x, 3);
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  DeleteObject(pen);
  EXPECT_EQ(CreatePen(42, 1, 0), nullptr);
  EXPECT_EQ(CreateHatchBrush(6, 0), nullptr);
}
