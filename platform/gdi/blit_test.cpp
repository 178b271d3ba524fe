// BitBlt, StretchBlt (mirroring, stretch modes), ScrollDC and monochrome conversion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gdi/gdi_test_util.h"
#include "win_region.h"

using namespace gdi_test;

namespace {

// Paints column x of a w x h bitmap with a distinct static colour per column.
const COLORREF kCols[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 0),
                          RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 255), RGB(128, 128, 128)};
void columns(HDC dc, int w, int h) {
  for (int x = 0; x < w; ++x)
    for (int y = 0; y < h; ++y) SetPixel(dc, x, y, kCols[x % 8]);
}
// The column index of each pixel in row y (by colour), '?' when unknown, '.' black.
std::string row_of(HDC dc, int y, int w) {
  std::string s;
  for (int x = 0; x < w; ++x) {
    COLORREF c = GetPixel(dc, x, y);
    char ch = c == 0 ? '.' : '?';
    for (int k = 0; k < 8; ++k)
      if (c == kCols[k]) ch = static_cast<char>('0' + k);
    s += ch;
  }
  return s;
}

class BlitBoth : public BothDepths {};

}  // namespace

TEST_P(BlitBoth, BitBltCopiesHonoursClipAndOverlap) {
  MemDc src(8, 2), dst(8, 2);
  columns(src.dc, 8, 2);
  ASSERT_TRUE(BitBlt(dst.dc, 2, 0, 4, 1, src.dc, 1, 0, SRCCOPY));
  EXPECT_EQ(row_of(dst.dc, 0, 8), "..1234..");
  // Source outside the bitmap leaves the destination alone.
  BitBlt(dst.dc, 0, 1, 8, 1, src.dc, 5, 1, SRCCOPY);
  EXPECT_EQ(row_of(dst.dc, 1, 8), "567.....");
  // Overlapping copy within one DC, both directions.
  BitBlt(src.dc, 1, 0, 6, 1, src.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(row_of(src.dc, 0, 8), "00123457");
  BitBlt(src.dc, 0, 1, 6, 1, src.dc, 1, 1, SRCCOPY);
  EXPECT_EQ(row_of(src.dc, 1, 8), "12345667");
  // Clipping applies.
  IntersectClipRect(dst.dc, 0, 0, 3, 2);
  BitBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 1, SRCCOPY);
  SelectClipRgn(dst.dc, nullptr);
  EXPECT_EQ(row_of(dst.dc, 0, 8), "123234..");
}

TEST_P(BlitBoth, StretchBltMirrorsOnNegativeExtents) {
  MemDc src(4, 1), dst(8, 1);
  columns(src.dc, 4, 1);
  // -w at x covers x-w+1 .. x, origin pixel first.
  ASSERT_TRUE(StretchBlt(dst.dc, 3, 0, -4, 1, src.dc, 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(row_of(dst.dc, 0, 8), "3210....");
  // Negative source extent: the same picture, mirrored.
  StretchBlt(dst.dc, 4, 0, 4, 1, src.dc, 3, 0, -4, 1, SRCCOPY);
  EXPECT_EQ(row_of(dst.dc, 0, 8), "32103210");
  // Both negative: not mirrored.
  StretchBlt(dst.dc, 7, 0, -4, 1, src.dc, 3, 0, -4, 1, SRCCOPY);
  EXPECT_EQ(row_of(dst.dc, 0, 8), "32100123");
  // Doubling repeats each pixel.
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  StretchBlt(dst.dc, 0, 0, 8, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ(row_of(dst.dc, 0, 8), "00112233");
}

TEST_P(BlitBoth, StretchingPicksTheNearestSourcePixelUnderClipsAndCodes) {
  // A source of distinct colours per column and row, stretched by odd ratios, mirrored,
  // partly off the source, through a clip of two pieces and with a code that reads the
  // destination: every pixel must follow the nearest-pixel rule.
  MemDc src(7, 5), dst(23, 13);
  auto src_color = [](int x, int y) { return kCols[(x + 3 * y) % 8]; };
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) SetPixel(src.dc, x, y, src_color(x, y));
  struct Case {
    int x, y, w, h, sx, sy, sw, sh;
    DWORD rop;
  } cases[] = {
      {0, 0, 23, 13, 0, 0, 7, 5, SRCCOPY},      // enlarge by odd ratios
      {22, 12, -23, -13, 0, 0, 7, 5, SRCCOPY},  // mirrored both ways
      {1, 2, 20, 9, -2, -1, 9, 4, SRCCOPY},     // the source reaches off the bitmap
      {0, 0, 5, 3, 0, 0, 7, 5, SRCCOPY},        // shrinking without combining
      {3, 1, 17, 11, 6, 4, -6, -4, SRCINVERT},  // a code reading the destination
  };
  HRGN two = CreateRectRgn(0, 0, 9, 13);
  HRGN right = CreateRectRgn(12, 3, 23, 10);
  CombineRgn(two, two, right, RGN_OR);
  SetStretchBltMode(dst.dc, COLORONCOLOR);
  for (const Case& c : cases) {
    for (bool clipped : {false, true}) {
      PatBlt(dst.dc, 0, 0, 23, 13, BLACKNESS);
      SelectClipRgn(dst.dc, clipped ? two : nullptr);
      ASSERT_TRUE(StretchBlt(dst.dc, c.x, c.y, c.w, c.h, src.dc, c.sx, c.sy, c.sw, c.sh, c.rop));
      SelectClipRgn(dst.dc, nullptr);
      // Normalised rectangles, with mirroring when the signs differ.
      const long dl = c.w < 0 ? c.x + c.w + 1 : c.x, dt = c.h < 0 ? c.y + c.h + 1 : c.y;
      const long sl = c.sw < 0 ? c.sx + c.sw + 1 : c.sx, st = c.sh < 0 ? c.sy + c.sh + 1 : c.sy;
      const long dw = std::labs(c.w), dh = std::labs(c.h), sw = std::labs(c.sw), sh = std::labs(c.sh);
      const bool mx = (c.w < 0) != (c.sw < 0), my = (c.h < 0) != (c.sh < 0);
      for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 23; ++x) {
          COLORREF want = 0;
          const bool in_clip = !clipped || PtInRegion(two, x, y);
          if (in_clip && x >= dl && x < dl + dw && y >= dt && y < dt + dh) {
            long i = x - dl, j = y - dt;
            if (mx) i = dw - 1 - i;
            if (my) j = dh - 1 - j;
            const long px = sl + (2 * i + 1) * sw / (2 * dw), py = st + (2 * j + 1) * sh / (2 * dh);
            if (px >= 0 && px < 7 && py >= 0 && py < 5) want = src_color(static_cast<int>(px), static_cast<int>(py));
          }
          ASSERT_EQ(GetPixel(dst.dc, x, y), want) << "case " << (&c - cases) << (clipped ? " clipped" : "")
                                                  << " at " << x << "," << y;
        }
    }
  }
  DeleteObject(two);
  DeleteObject(right);
}

INSTANTIATE_TEST_SUITE_P(Gdi, BlitBoth, ::testing::Values(8, 32), depth_name);

TEST(StretchModes, ShrinkingCombinesPixelsByMode) {
  use_screen("32x32x32");
  MemDc src(2, 1), dst(1, 1);
  SetPixel(src.dc, 0, 0, RGB(255, 0, 0));
  SetPixel(src.dc, 1, 0, RGB(0, 0, 255));
  struct Case { int mode; COLORREF expect; } cases[] = {
      {BLACKONWHITE, RGB(0, 0, 0)},        // AND
      {WHITEONBLACK, RGB(255, 0, 255)},    // OR
      {COLORONCOLOR, RGB(0, 0, 255)},      // nearest (centre sampling picks the second)
      {HALFTONE, RGB(127, 0, 127)},        // average
  };
  for (const Case& c : cases) {
    SetStretchBltMode(dst.dc, c.mode);
    StretchBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(GetPixel(dst.dc, 0, 0), c.expect) << c.mode;
  }
}

TEST(Monochrome, ConversionsUseTextAndBackgroundColours) {
  use_screen("32x32x32");
  MemDc dst(4, 1);
  HDC mono_dc = CreateCompatibleDC(dst.dc);
  // A memory DC still holding its default bitmap makes monochrome bitmaps.
  HBITMAP mono = CreateCompatibleBitmap(mono_dc, 4, 1);
  BITMAP bm{};
  GetObject(mono, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  HGDIOBJ old = SelectObject(mono_dc, mono);
  SetPixel(mono_dc, 1, 0, RGB(255, 255, 255));
  SetPixel(mono_dc, 3, 0, RGB(200, 200, 200));  // nearest: white
  SetTextColor(dst.dc, RGB(255, 0, 0));
  SetBkColor(dst.dc, RGB(0, 0, 255));
  BitBlt(dst.dc, 0, 0, 4, 1, mono_dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(dst.dc, 0, 0), RGB(255, 0, 0));  // 0 -> text colour
  EXPECT_EQ(GetPixel(dst.dc, 1, 0), RGB(0, 0, 255));  // 1 -> background colour
  EXPECT_EQ(GetPixel(dst.dc, 3, 0), RGB(0, 0, 255));
  // Colour to monochrome: the source background colour becomes white.
  SetBkColor(dst.dc, RGB(255, 0, 0));
  BitBlt(mono_dc, 0, 0, 4, 1, dst.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(GetPixel(mono_dc, 0, 0), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(mono_dc, 1, 0), 0u);
  SelectObject(mono_dc, old);
  DeleteObject(mono);
  DeleteDC(mono_dc);
}

TEST(ScrollDc, MovesPixelsInsideTheClipAndReportsTheUncoveredStrip) {
  use_screen("32x32x32");
  MemDc m(8, 8);
  columns(m.dc, 8, 8);
  RECT clip{0, 0, 6, 8};
  HRGN upd = CreateRectRgn(0, 0, 0, 0);
  RECT ur{};
  ASSERT_TRUE(ScrollDC(m.dc, 2, 1, &clip, &clip, upd, &ur));
  EXPECT_EQ(row_of(m.dc, 0, 8), "01234567");  // uncovered row keeps its old pixels
  EXPECT_EQ(row_of(m.dc, 1, 8), "01012367");  // moved right by 2 inside columns 0..5
  EXPECT_EQ(ur.left, 0);
  EXPECT_EQ(ur.top, 0);
  EXPECT_EQ(ur.right, 6);
  EXPECT_EQ(ur.bottom, 8);
  EXPECT_TRUE(PtInRegion(upd, 0, 5));
  EXPECT_TRUE(PtInRegion(upd, 5, 0));
  EXPECT_FALSE(PtInRegion(upd, 3, 3));
  DeleteObject(upd);
  // A scroll larger than the area moves nothing and uncovers all of it.
  ASSERT_TRUE(ScrollDC(m.dc, 100, 0, &clip, &clip, nullptr, &ur));
  EXPECT_EQ(ur.right, 6);
}

TEST(BadInput, FarOutBlitsAreClippedWithoutOverflow) {
  use_screen("32x32x32");
  MemDc src(4, 4), dst(4, 4);
  columns(src.dc, 4, 4);
  const int big = 1 << 30;
  EXPECT_TRUE(StretchBlt(dst.dc, -big, -big, 2 * (big - 1), 2 * (big - 1), src.dc, 0, 0, 4, 4, SRCCOPY));
  EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 4, 4, src.dc, -big, -big, 2 * (big - 1), 2 * (big - 1), SRCCOPY));
  EXPECT_TRUE(StretchBlt(dst.dc, big, big, -big, -big, src.dc, 0, 0, 4, 4, SRCINVERT));
  EXPECT_TRUE(BitBlt(dst.dc, big, -big, big, big, src.dc, -big, big, SRCCOPY));
  EXPECT_TRUE(PatBlt(dst.dc, -big, -big, 2 * (big - 1), 2 * (big - 1), PATINVERT));
  EXPECT_TRUE(StretchBlt(dst.dc, 0, 0, 0, 4, src.dc, 0, 0, 4, 4, SRCCOPY));  // empty: nothing, no failure
}

TEST(BadInput, ScrollDcWithExtremeOffsets) {
  use_screen("32x32x32");
  MemDc m(4, 4);
  RECT ur;
  EXPECT_TRUE(ScrollDC(m.dc, INT32_MAX, INT32_MIN, nullptr, nullptr, nullptr, &ur));
  EXPECT_EQ(ur.right, 4);  // everything uncovered
  RECT huge{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
  EXPECT_TRUE(ScrollDC(m.dc, 1, 1, &huge, &huge, nullptr, &ur));
}

TEST(ScrollDc, SideBySideClipPiecesReadTheOriginalPixels) {
  use_screen("32x32x32");
  MemDc m(8, 1);
  columns(m.dc, 8, 1);
  ExcludeClipRect(m.dc, 3, 0, 4, 1);  // two pieces in one band
  BitBlt(m.dc, 2, 0, 6, 1, m.dc, 0, 0, SRCCOPY);
  SelectClipRgn(m.dc, nullptr);
  EXPECT_EQ(row_of(m.dc, 0, 8), "01032345");
}
