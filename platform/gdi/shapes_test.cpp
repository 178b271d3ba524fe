// Lines, figures and flood fill through DCs: pens, brushes, ROP2, background mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi/gdi_test_util.h"

using namespace gdi_test;

namespace {

// Each row takes w characters and a newline, so row y starts at y * (w + 1); the tests cut rows
// out by that offset. Pixels of a colour other than on all come out as dots.
std::string picture(HDC dc, int w, int h, COLORREF on) {
  std::string s;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s += GetPixel(dc, x, y) == on ? '#' : '.';
    s += '\n';
  }
  return s;
}

constexpr COLORREF W = RGB(255, 255, 255);

// Runs each of its tests on every depth listed at the instantiation below.
class ShapesBoth : public BothDepths {};

}  // namespace

TEST_P(ShapesBoth, LinesLeaveOutTheirLastPixel) {
  MemDc m(8, 4);
  HGDIOBJ old = SelectObject(m.dc, GetStockObject(WHITE_PEN));
  MoveToEx(m.dc, 0, 0, nullptr);
  // Covers x 0 to 3. The pixel at (4, 0) comes from the next line, which starts there and ends
  // before (4, 3).
  LineTo(m.dc, 4, 0);
  LineTo(m.dc, 4, 3);
  POINT cur;
  GetCurrentPositionEx(m.dc, &cur);
  EXPECT_EQ(cur.x, 4);
  EXPECT_EQ(cur.y, 3);
  MoveToEx(m.dc, 6, 2, nullptr);
  LineTo(m.dc, 6, 2);  // zero length, width 1: nothing
  EXPECT_EQ(picture(m.dc, 8, 4, W),
            "#####...\n"
            "....#...\n"
            "....#...\n"
            "........\n");
  // A point drawn as the polyline (x,y)-(x+1,y).
  POINT pt[2] = {{7, 3}, {8, 3}};
  // The second point lies outside the 8 pixels of the bitmap, but it is the end that is left out
  // anyway.
  Polyline(m.dc, pt, 2);
  EXPECT_EQ(GetPixel(m.dc, 7, 3), W);
  SelectObject(m.dc, old);
}

TEST_P(ShapesBoth, RectangleAndEllipseWithPenAndBrush) {
  MemDc m(8, 8);
  HPEN pen = CreatePen(PS_SOLID, 1, W);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(m.dc, pen);
  SelectObject(m.dc, red);
  // Right 6 and bottom 5 are exclusive, so the outline runs from column 1 to 5 and from row 1 to
  // 4.
  Rectangle(m.dc, 1, 1, 6, 5);
  EXPECT_EQ(picture(m.dc, 8, 6, W),
            "........\n"
            ".#####..\n"
            ".#...#..\n"
            ".#...#..\n"
            ".#####..\n"
            "........\n");
  EXPECT_EQ(GetPixel(m.dc, 3, 2), RGB(255, 0, 0));
  // Null pen: the interior still leaves out the right and bottom edges.
  RECT all{0, 0, 8, 8};
  // Clears the white outline, which would otherwise show up in the next picture.
  FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  Rectangle(m.dc, 1, 1, 4, 3);
  EXPECT_EQ(picture(m.dc, 5, 4, W),
            ".....\n"
            ".###.\n"
            ".###.\n"
            ".....\n");
  // The ellipse is symmetric in both axes.
  FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  SelectObject(m.dc, pen);
  Ellipse(m.dc, 0, 0, 7, 6);
  std::string e = picture(m.dc, 7, 6, W);
  std::vector<std::string> rows;
  // Steps by 8 because a row is 7 pixels and a newline.
  for (std::size_t i = 0; i < e.size(); i += 8) rows.push_back(e.substr(i, 7));
  for (std::size_t y = 0; y < rows.size(); ++y) {
    EXPECT_EQ(rows[y], std::string(rows[y].rbegin(), rows[y].rend())) << e;
    // Row y must equal row 5 - y, as the figure is 6 rows high.
    EXPECT_EQ(rows[y], rows[rows.size() - 1 - y]) << e;
  }
  EXPECT_EQ(GetPixel(m.dc, 3, 0), W);
  EXPECT_EQ(GetPixel(m.dc, 7, 3), 0u);  // right edge left out
  // Stock objects take the place of the pen and the brush, so neither is selected when it is
  // deleted.
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(pen);
  DeleteObject(red);
}

INSTANTIATE_TEST_SUITE_P(Gdi, ShapesBoth, ::testing::Values(8, 32), depth_name);

TEST(Pens, DashGapsFollowTheBackgroundModeAndWidePensDrawSolid) {
  use_screen("32x32x32");
  MemDc m(32, 3);
  HPEN dash = CreatePen(PS_DASH, 1, W);
  SelectObject(m.dc, dash);
  // Red differs from both the white dashes and the black bitmap, so a painted gap can be told from
  // an untouched one.
  SetBkColor(m.dc, RGB(255, 0, 0));
  MoveToEx(m.dc, 0, 0, nullptr);
  LineTo(m.dc, 32, 0);
  std::string row = picture(m.dc, 32, 1, W);
  EXPECT_NE(row.find('#'), std::string::npos);
  EXPECT_NE(row.find('.'), std::string::npos);
  // The first gap of the opaque line; the transparent line is checked at the same x, since its
  // dashes start afresh.
  int gap = static_cast<int>(row.find('.'));
  EXPECT_EQ(GetPixel(m.dc, gap, 0), RGB(255, 0, 0));  // opaque gaps
  SetBkMode(m.dc, TRANSPARENT);
  MoveToEx(m.dc, 0, 1, nullptr);
  LineTo(m.dc, 32, 1);
  EXPECT_EQ(GetPixel(m.dc, gap, 1), 0u);  // transparent gaps untouched
  // A row is 33 characters with its newline, so this is the second row alone.
  EXPECT_EQ(picture(m.dc, 32, 2, W).substr(33), row);  // same dashes
  // Dashed wider than one pixel: solid.
  HPEN wide = CreatePen(PS_DASH, 3, W);
  // Replaces the dashed pen, which can then be deleted.
  SelectObject(m.dc, wide);
  DeleteObject(dash);
  MoveToEx(m.dc, 2, 1, nullptr);
  LineTo(m.dc, 29, 1);
  // Stops before 29 and so makes no demand on the end point of the wide line.
  for (int x = 2; x < 29; ++x) EXPECT_EQ(GetPixel(m.dc, x, 1), W) << x;
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  DeleteObject(wide);
}

TEST(Pens, ZeroLengthWideLineDrawsADotAndRepeatsAreDeterministic) {
  use_screen("32x32x32");
  MemDc m(9, 9);
  HPEN pen = CreatePen(PS_SOLID, 5, W);
  SelectObject(m.dc, pen);
  MoveToEx(m.dc, 4, 4, nullptr);
  // A line of width 1 would draw nothing here. Wider pens go through wide_polyline, which gives a
  // dot for a zero-length line.
  LineTo(m.dc, 4, 4);
  std::string dot = picture(m.dc, 9, 9, W);
  EXPECT_EQ(GetPixel(m.dc, 4, 4), W);
  // A dot 5 wide around row 4 reaches two rows up, to row 2.
  EXPECT_EQ(GetPixel(m.dc, 4, 2), W);
  EXPECT_EQ(GetPixel(m.dc, 0, 0), 0u);
  // An eraser redraw in black hits exactly the same pixels.
  HPEN black = CreatePen(PS_SOLID, 5, 0);
  SelectObject(m.dc, black);
  DeleteObject(pen);
  MoveToEx(m.dc, 4, 4, nullptr);
  LineTo(m.dc, 4, 4);
  // Nine rows of nine dots: if the black pass missed a single white pixel, a '#' would remain.
  EXPECT_EQ(picture(m.dc, 9, 9, W), std::string(9, '.').append("\n").append(std::string(9, '.')).append("\n")
                                        .append(std::string(9, '.')).append("\n").append(std::string(9, '.')).append("\n")
                                        .append(std::string(9, '.')).append("\n").append(std::string(9, '.')).append("\n")
                                        .append(std::string(9, '.')).append("\n").append(std::string(9, '.')).append("\n")
                                        .append(std::string(9, '.')).append("\n"));
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
  DeleteObject(black);
  // Far-out coordinates: clipped, no crash.
  MoveToEx(m.dc, -(1 << 30), -(1 << 30), nullptr);
  // The ends are 1 << 31 apart, more than a 32-bit int holds, so this relies on to_surface
  // limiting them first.
  EXPECT_TRUE(LineTo(m.dc, 1 << 30, 1 << 30));
  EXPECT_TRUE(Ellipse(m.dc, -(1 << 30), -(1 << 30), 1 << 30, 1 << 30));
}

TEST(Polygons, FillModesDifferOnASelfCrossingStar) {
  use_screen("32x32x32");
  MemDc m(21, 21);
  const POINT star[5] = {{10, 0}, {16, 20}, {0, 7}, {20, 7}, {4, 20}};
  // Without an outline, the pixels tested below can only come from the fill.
  SelectObject(m.dc, GetStockObject(NULL_PEN));
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  Polygon(m.dc, star, 5);
  // The star's path goes round its centre twice. An even number counts as outside with ALTERNATE,
  // while WINDING fills whatever has a number other than zero.
  EXPECT_EQ(GetPixel(m.dc, 10, 10), 0u);  // the centre is outside with ALTERNATE
  EXPECT_EQ(GetPixel(m.dc, 10, 3), W);    // a point
  SetPolyFillMode(m.dc, WINDING);
  Polygon(m.dc, star, 5);
  EXPECT_EQ(GetPixel(m.dc, 10, 10), W);
  // One point is below the minimum of two, so the call fails before it draws.
  EXPECT_FALSE(Polygon(m.dc, star, 1));
  SelectObject(m.dc, GetStockObject(BLACK_PEN));
}

TEST(Flood, BorderAndSurfaceFills) {
  use_screen("32x32x8");
  MemDc m(8, 8);
  SelectObject(m.dc, GetStockObject(WHITE_PEN));
  // Leaves the inside of the white frame black, so the fill has an area to enter.
  SelectObject(m.dc, GetStockObject(NULL_BRUSH));
  Rectangle(m.dc, 1, 1, 6, 6);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(m.dc, red);
  // W is the colour that stops the fill. From (3, 3) it covers 2 to 4 in both directions and
  // leaves the frame at 1 and 5 as it is.
  ASSERT_TRUE(ExtFloodFill(m.dc, 3, 3, W, FLOODFILLBORDER));
  EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 4, 4), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(m.dc, 0, 0), 0u);
  EXPECT_EQ(GetPixel(m.dc, 1, 1), W);
  // Surface mode replaces the area of one colour (here: the outside, black).
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  SelectObject(m.dc, blue);
  // The black outside is connected all round the frame, so the fill gets from (0, 0) to (7, 7),
  // while the white frame keeps it away from the red inside.
  ASSERT_TRUE(ExtFloodFill(m.dc, 0, 0, RGB(0, 0, 0), FLOODFILLSURFACE));
  EXPECT_EQ(GetPixel(m.dc, 7, 7), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(m.dc, 3, 3), RGB(255, 0, 0));
  // A surface colour that matches nothing leaves everything alone.
  EXPECT_FALSE(ExtFloodFill(m.dc, 0, 0, RGB(0, 255, 0), FLOODFILLSURFACE));
  // x = 100 is beyond the 8 pixels of the bitmap, so the call fails on its range test.
  EXPECT_FALSE(FloodFill(m.dc, 100, 0, W));
  SelectObject(m.dc, GetStockObject(WHITE_BRUSH));
  DeleteObject(red);
  DeleteObject(blue);
  // Puts back 32 bits, as this test switched the screen to 8.
  use_screen("32x32x32");
}

TEST(LineDda, WalksFromTheFirstPointAndLeavesOutTheEnd) {
  std::vector<POINT> pts;
  // Captures nothing, so that it converts to a plain function pointer; the vector comes in through
  // the LPARAM instead.
  auto cb = [](int x, int y, LPARAM d) { reinterpret_cast<std::vector<POINT>*>(d)->push_back(POINT{x, y}); };
  // Goes leftwards along one row, giving x = 3, 2 and 1 and leaving out the end at 0.
  ASSERT_TRUE(LineDDA(3, 1, 0, 1, cb, reinterpret_cast<LPARAM>(&pts)));
  ASSERT_EQ(pts.size(), 3u);
  EXPECT_EQ(pts[0].x, 3);
  EXPECT_EQ(pts[2].x, 1);
}
