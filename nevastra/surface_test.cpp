#include "surface.h"

#include <gtest/gtest.h>

#include "surface_fixture.h"

namespace {

using SurfaceTest = MemorySurfaceTest;

TEST_F(SurfaceTest, OutOfRangeCoordinatesDrawNothing) {
  const COLORREF white = RGB(255, 255, 255);
  surface.Point(-1, 5, white, 1);
  surface.Point(5, 70000, white, 1);
  surface.Line(10, 10, -5, 20, white);
  surface.Line(10, 10, 20, 65536, white);
  surface.Text(-1, 0, "x", white);
  EXPECT_EQ(lit(), 0);
}

TEST_F(SurfaceTest, PointsLinesAndDotsAreDrawnAndErased) {
  const COLORREF yellow = RGB(255, 255, 0);
  surface.Line(5, 5, 5, 5, yellow);  // no length: one dot
  EXPECT_EQ(GetPixel(dc, 6, 5), yellow);  // drawn from x + 1 back to x
  EXPECT_EQ(lit(), 1);
  surface.EraseLine(5, 5, 5, 5);
  EXPECT_EQ(lit(), 0);

  surface.Line(10, 10, 20, 10, yellow);  // the last pixel is left out
  EXPECT_EQ(lit(), 10);
  surface.EraseLine(10, 10, 20, 10);
  EXPECT_EQ(lit(), 0);

  surface.Point(30, 30, yellow, 2);  // a wide pen draws a thicker dot
  int wide = lit();
  EXPECT_GT(wide, 1);
  surface.ErasePoint(30, 30, 2);
  EXPECT_EQ(lit(), 0);
}

TEST_F(SurfaceTest, SwitchedOffItClearsOnceAndDrawsNothingButBoxes) {
  surface.Line(0, 1, 30, 1, RGB(255, 0, 0));
  surface.SetEnabled(0);
  EXPECT_EQ(lit(), 0);  // cleared when switched off
  surface.Line(0, 2, 30, 2, RGB(255, 0, 0));
  surface.Point(3, 3, RGB(255, 0, 0), 1);
  surface.Text(0, 0, "hidden", RGB(255, 255, 255));
  EXPECT_EQ(lit(), 0);
  surface.FillBox(0, 0, 2, 2, RGB(0, 0, 200));  // boxes are drawn either way
  EXPECT_EQ(lit(), 4);
  surface.SetEnabled(0);  // unchanged: no second clear
  EXPECT_EQ(lit(), 4);
  surface.SetEnabled(1);
  surface.Point(40, 40, RGB(0, 255, 0), 1);
  EXPECT_EQ(lit(), 5);
}

TEST(ScannerBar, LayoutOnA640By480Screen) {
  ScannerBar bar;
  bar.mode = 1;
  ASSERT_EQ(bar.Layout(640, 480), 1);
  EXPECT_EQ(bar.barWidth, 10);
  EXPECT_EQ(bar.bottom - bar.top, 4);
  EXPECT_EQ(bar.top, 407);
  EXPECT_EQ(bar.minX, 80);
  EXPECT_EQ(bar.maxX, 560);
  bar.Step(1.0);
  EXPECT_EQ(bar.drawX, 85);  // 5 pixels per time-step unit
  // It starts again at the left after passing the right end.
  bar.pos = 558;
  bar.Step(1.0);
  EXPECT_EQ(bar.drawX, 80);
}

TEST(ScannerBar, ModesRunTheirWays) {
  struct Case {
    int mode;
    int startX;      // drawX after Layout
    int afterStep;   // drawX after one unit
    int mirrorBase;  // 0: one bar
  } cases[] = {
      {1, 80, 85, 0},
      {2, 80, 560, 0},     // runs left: below the left end it starts again at the right
      {3, 80, 85, 640},    // two bars crossing in the middle
      {4, 560, 555, 640},  // from the ends inward
      {5, 560, 320, 640},  // from the middle outward: starts at the outer end, then wraps inward
  };
  for (const Case& c : cases) {
    ScannerBar bar;
    bar.mode = c.mode;
    bar.Layout(640, 480);
    EXPECT_EQ(static_cast<int>(bar.pos), c.startX) << c.mode;
    EXPECT_EQ(bar.mirrorBase, c.mirrorBase) << c.mode;
    bar.Step(1.0);
    EXPECT_EQ(bar.drawX, c.afterStep) << c.mode;
  }
  // Mode 4 wraps at the middle back to its outer end.
  ScannerBar bar;
  bar.mode = 4;
  bar.Layout(640, 480);
  bar.pos = 321;
  bar.Step(1.0);
  EXPECT_EQ(bar.drawX, 560);
}

TEST_F(SurfaceTest, ScannerDrawsRedBarsAndErasesTheOldPlace) {
  ScannerBar bar;
  bar.mode = 3;
  bar.Layout(64, 48);  // bars 10 wide, 0 high below a height of 100: use a taller band
  bar.top = 30;
  bar.bottom = 34;
  bar.Draw(surface, 1.0);
  EXPECT_EQ(GetPixel(dc, bar.drawX, 31), RGB(200, 0, 0));
  EXPECT_EQ(GetPixel(dc, 64 - bar.drawX, 31), RGB(200, 0, 0));
  int first = bar.drawX;
  bar.Draw(surface, 4.0);  // moves 20 pixels: the old place is black again
  EXPECT_EQ(GetPixel(dc, first, 31), 0u);

  ScannerBar off;
  off.mode = 0;
  off.Layout(64, 48);
  off.top = 0;
  off.bottom = 10;
  surface.Clear();
  off.Draw(surface, 1.0);
  EXPECT_EQ(lit(), 0);
}

}  // namespace
