/*
 * Draws stamps into a 120 x 120 memory bitmap and judges them by the white pixels found in its
 * bits. The drawing tests select colours, draw and release the objects before they look at the
 * pixels. The last test covers CreateDib8 from dib.h and its choice of colour table.
 */
#include "stamp.h"

#include "dib.h"

#include <gtest/gtest.h>

#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

class StampTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    dc = CreateCompatibleDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 120;
    // A negative height makes the rows run from the top down, which px[y * 120 + x] relies on.
    bi.bmiHeader.biHeight = -120;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The pixels belong to the bitmap, so px is valid only until TearDown deletes it.
    px = static_cast<std::uint32_t*>(bits);
    old = SelectObject(dc, bmp);
  }
  void TearDown() override {
    // A bitmap cannot be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    TempRoot::TearDown();
  }
  // The mask leaves out the top byte, which holds no colour.
  bool white(int x, int y) const { return (px[y * 120 + x] & 0xFFFFFF) == 0xFFFFFF; }
  int whites() const {
    int n = 0;
    for (int i = 0; i < 120 * 120; ++i) n += (px[i] & 0xFFFFFF) == 0xFFFFFF;
    return n;
  }
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  std::uint32_t* px = nullptr;
};

TEST_F(StampTest, SmallSizesBecomeFilledDots) {
  struct Case {
    int sides, style, size;
    int want_sides, want_style;
  } cases[] = {
      {6, 0, 2, 1, 1}, {6, 5, 1, 1, 4}, {6, 8, 3, 1, 8}, {2, 0, 10, 2, 1}, {2, 6, 10, 2, 7}, {5, 2, 10, 5, 2},
  };
  for (const Case& c : cases) {
    ShapeStamp s;
    InitShapeStamp(dc, c.sides, c.style, 0, c.size, 0.1f, &s);
    EXPECT_EQ(s.sides, c.want_sides) << c.sides << "/" << c.style << "/" << c.size;
    EXPECT_EQ(s.style, c.want_style) << c.sides << "/" << c.style << "/" << c.size;
    // The random part runs from 0 to 1, so the divisor lies between 1.5 and 5.5.
    EXPECT_GE(s.nestScale, 1.0f / 5.5f);
    EXPECT_LE(s.nestScale, 1.0f / 1.5f);
  }
}

TEST_F(StampTest, NestedStyleDrawsOnlyTheCornerCopies) {
  ShapeStamp s;
  // Style 7 nests twice. With the scale fixed at 0.25 below, the sizes are 40, then 11, then 3.75,
  // too small to reach the centre from corners 40 pixels away.
  InitShapeStamp(dc, 3, 7, 0, 40, 0.0f, &s);
  s.nestScale = 0.25f;
  SelectStampColours(&s, RGB(255, 255, 255));
  DrawStamp(60, 60, &s);
  ReleaseStampObjects(&s);
  EXPECT_FALSE(white(60, 60));  // the large triangle is not drawn
  EXPECT_GT(whites(), 0);
  // Corner 0 of the large triangle lies straight below the centre.
  int near = 0;
  // Corner 0 is at (60, 100), as sin(0) = 0 and cos(0) = 1; the window spans about 15 pixels
  // around it.
  for (int y = 85; y < 115; ++y)
    for (int x = 45; x < 75; ++x) near += white(x, y);
  EXPECT_GT(near, 0);
}

TEST_F(StampTest, LineStampsEverySpacingPointAndKeepsTheStamp) {
  ShapeStamp s;
  InitShapeStamp(dc, 4, 1, 0, 3, 0.5f, &s);  // size 3: a filled dot
  SelectStampColours(&s, RGB(255, 255, 255));
  // Size 3 has reduced the sides to 1, so this draws one wide line and no separate stamps.
  DrawStampLine(10, 10, 100, 10, &s);
  ReleaseStampObjects(&s);
  EXPECT_TRUE(white(50, 10));
  ShapeStamp p;
  // Size 6 keeps the four sides, so the next lines go through LineDDA and change angle, step and
  // counter on the way.
  InitShapeStamp(dc, 4, 1, 5, 6, 0.5f, &p);
  float angle = p.angle, step = p.angleStep;
  SelectStampColours(&p, RGB(255, 255, 255));
  DrawStampLine(10, 60, 110, 60, &p);
  DrawStampLine(10, 60, 10, 60, &p);  // no length: nothing drawn, nothing changed
  ReleaseStampObjects(&p);
  // These hold because DrawStampLine puts its saved copy back.
  EXPECT_EQ(p.angle, angle);
  EXPECT_EQ(p.angleStep, step);
  EXPECT_EQ(p.counter, 0);
  EXPECT_TRUE(white(110, 60) || white(109, 60) || white(108, 61));  // stamped at the start point (x2, y2)
}

TEST_F(StampTest, EightBitDibsTakeGreyOrTheSelectedSectionsColours) {
  BITMAPINFO* info = nullptr;
  void* bits = nullptr;
  HBITMAP grey = CreateDib8(dc, true, 10, 6, &info, &bits);
  ASSERT_NE(grey, nullptr);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->bmiHeader.biHeight, 6);
  EXPECT_EQ(info->bmiHeader.biBitCount, 8);
  EXPECT_EQ(info->bmiHeader.biClrUsed, 256u);
  // In the grey table entry 200 has the value 200 in its channels.
  EXPECT_EQ(info->bmiColors[200].rgbRed, 200);
  EXPECT_EQ(info->bmiColors[200].rgbBlue, 200);
  // An 8-bit section of its own colours, selected into a DC, lends them to the next.
  info->bmiColors[5] = RGBQUAD{1, 2, 3, 0};
  HBITMAP coloured = CreateDIBSection(dc, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ was = SelectObject(mem, coloured);
  BITMAPINFO* info2 = nullptr;
  HBITMAP copy = CreateDib8(mem, false, 4, 4, &info2, &bits);
  ASSERT_NE(copy, nullptr);
  // RGBQUAD lists blue first, so {1, 2, 3, 0} reads back as blue 1 and red 3.
  EXPECT_EQ(info2->bmiColors[5].rgbBlue, 1);
  EXPECT_EQ(info2->bmiColors[5].rgbRed, 3);
  // Takes the section out of the DC so that it can be deleted below.
  SelectObject(mem, was);
  DeleteDC(mem);
  for (HBITMAP b : {grey, coloured, copy}) DeleteObject(b);
  // The caller owns each header block as well as the bitmap and frees it separately.
  LocalFree(info);
  LocalFree(info2);
}

}  // namespace
}  // namespace quarnix
