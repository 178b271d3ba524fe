#include "ftdc.h"

#include <gtest/gtest.h>

#include <tuple>

#include "ft_gui_test_util.h"
#include "ftcolor.h"
#include "ftfont.h"
#include "ftregion.h"
#include "gdi/gdi_internal.h"

namespace {

class DcTest : public ft_test::ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    app.display.make_palette();
    ASSERT_TRUE(win.create("dc"));
    // Everything is invalid, so a paint context may draw anywhere.
    InvalidateRect(win.hwnd, nullptr, FALSE);
  }
  void TearDown() override {
    DestroyWindow(win.hwnd);
    ScreenFixture::TearDown();
  }
  static int count(HDC dc, const ft_Rect& r, COLORREF c) {
    int n = 0;
    for (int y = r.top; y <= r.bottom; ++y)
      for (int x = r.left; x <= r.right; ++x)
        if ((GetPixel(dc, x, y) & 0xFFFFFF) == c) ++n;
    return n;
  }
  ft_test::TestWindow win{199, 149};
};

constexpr COLORREF kRed = RGB(255, 0, 0);

TEST_F(DcTest, ShapeGuardsSkipTooSmallShapes) {
  ft_Brush white(RGB(255, 255, 255));
  ft_Brush red(kRed);
  ft_Dc dc(win);
  dc.fill_screen(white);
  dc.select_brush(red);
  const ft_Rect thin{10, 10, 12, 11};  // 3 x 2
  const ft_Rect small{30, 30, 32, 32};  // 3 x 3
  dc.ellipse(thin);
  dc.fill_ellipse(thin, red);
  dc.fill_round_rect(thin, red);
  EXPECT_EQ(count(dc.handle, ft_Rect{5, 5, 20, 20}, kRed), 0);
  dc.fill_ellipse(small, red);
  EXPECT_GT(count(dc.handle, ft_Rect{25, 25, 40, 40}, kRed), 0);

  struct Round {
    int w, h;
    bool draws;
  };
  // A 10 x 6 rectangle: corners must be positive and smaller than both sides.
  const Round rounds[] = {{0, 3, false}, {3, 0, false}, {5, 5, true}, {6, 3, false}, {3, 6, false}, {5, 6, false}};
  for (const Round& r : rounds) {
    dc.fill_screen(white);
    dc.round_rect(ft_Rect{50, 50, 59, 55}, r.w, r.h);
    EXPECT_EQ(count(dc.handle, ft_Rect{45, 45, 65, 60}, kRed) > 0, r.draws) << r.w << " " << r.h;
  }
}

TEST_F(DcTest, StretchLimitsAndSafeMode) {
  ft_Dc dc(win);
  struct Case {
    int w, sw;
    bool runs;
  };
  const Case cases[] = {{10, 600, false}, {10, 590, true}, {320, 10, false}, {319, 10, true},
                        {0, 10, false},   {10, 0, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(dc.stretch_blt(0, 0, c.w, 1, 0, 0, c.sw, 1, SRCCOPY) != FALSE, c.runs) << c.w << " " << c.sw;
  }
  shell_view.safe_mode = [] { return true; };
  EXPECT_FALSE(dc.stretch_blt(0, 0, 10, 10, 0, 0, 10, 10, SRCCOPY));
}

TEST_F(DcTest, ScrollNeedsBothOffsets) {
  ft_Brush white(RGB(255, 255, 255));
  ft_Brush red(kRed);
  ft_Dc dc(win);
  for (const auto& [dx, dy, moves] : {std::tuple{0, 5, false}, std::tuple{5, 0, false}, std::tuple{5, 5, true}}) {
    dc.fill_screen(white);
    dc.fill_rect(ft_Rect{20, 20, 29, 29}, red);
    dc.scroll(ft_Rect{0, 0, 100, 100}, dx, dy);
    EXPECT_EQ((GetPixel(dc.handle, 32, 32) & 0xFFFFFF) == kRed, moves) << dx << " " << dy;
  }
}

TEST_F(DcTest, SelectionsAreRestored) {
  const auto live_before = plat::gdi::live_object_count();
  {
    // Pens, brushes and fonts outlive their selection.
    ft_Pen a(3), b(4);
    ft_Brush x(RGB(1, 1, 1)), y(RGB(2, 2, 2));
    ft_Font f;
    ft_Dc dc(win);
    HGDIOBJ pen0 = GetCurrentObject(dc.handle, OBJ_PEN);
    HGDIOBJ brush0 = GetCurrentObject(dc.handle, OBJ_BRUSH);
    HGDIOBJ font0 = GetCurrentObject(dc.handle, OBJ_FONT);
    dc.select_pen(a);
    dc.select_pen(b);
    EXPECT_EQ(GetCurrentObject(dc.handle, OBJ_PEN), b.handle);
    EXPECT_EQ(dc.old_pen, pen0);
    dc.restore_pen();
    EXPECT_EQ(GetCurrentObject(dc.handle, OBJ_PEN), pen0);
    dc.restore_pen();  // nothing kept: no change
    EXPECT_EQ(GetCurrentObject(dc.handle, OBJ_PEN), pen0);

    dc.select_brush(x);
    dc.select_brush(y);
    EXPECT_EQ(dc.old_brush, brush0);
    dc.restore_brush();
    EXPECT_EQ(GetCurrentObject(dc.handle, OBJ_BRUSH), brush0);

    f.metrics.tmHeight = -1;
    dc.select_font(f);
    EXPECT_NE(GetCurrentObject(dc.handle, OBJ_FONT), font0);
    EXPECT_GT(f.metrics.tmHeight, 0);  // read back from the selected font
    dc.select_font(f);                 // the first made font is deleted
    dc.restore_font();
    EXPECT_EQ(GetCurrentObject(dc.handle, OBJ_FONT), font0);
    dc.select_pen(a);
    dc.select_font(f);
    // The destructor restores the pen and deletes the made font.
  }
  EXPECT_EQ(plat::gdi::live_object_count(), live_before);
}

TEST_F(DcTest, FillsThroughRegionsLeaveNoRegionsBehind) {
  const auto live_before = plat::gdi::live_object_count();
  {
    ft_Brush red(kRed);
    ft_Dc dc(win);
    dc.fill_round_rect(ft_Rect{10, 10, 40, 40}, red);
    dc.fill_ellipse(ft_Rect{50, 10, 80, 40}, red);
    const POINT tri[3] = {{100, 10}, {140, 10}, {100, 50}};
    dc.fill_polygon(tri, 3, red);
    EXPECT_EQ(GetPixel(dc.handle, 105, 15) & 0xFFFFFF, kRed);
    EXPECT_EQ(GetPixel(dc.handle, 25, 25) & 0xFFFFFF, kRed);
    EXPECT_EQ(GetPixel(dc.handle, 65, 25) & 0xFFFFFF, kRed);
  }
  EXPECT_EQ(plat::gdi::live_object_count(), live_before);
}

// Each drawing call of the wrapper, once, on a white window: what it leaves.
TEST_F(DcTest, DrawingCallsDrawWhatTheyName) {
  const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0), green = RGB(0, 255, 0);
  ft_Brush paper(white), red(kRed), grass(green);
  ft_Pen ink(ft_Color(black), 1, PS_SOLID);
  auto at = [](ft_Dc& dc, int x, int y) { return GetPixel(dc.handle, x, y) & 0xFFFFFF; };
  ft_Dc dc(win);
  dc.fill_screen(paper);
  dc.select_pen(ink);
  dc.select_brush(red);

  // Rectangle: pen outline, brush inside, right and bottom edges left out.
  dc.rectangle(ft_Rect{10, 10, 20, 20});
  EXPECT_EQ(at(dc, 10, 15), black);
  EXPECT_EQ(at(dc, 19, 15), black);
  EXPECT_EQ(at(dc, 15, 15), kRed);
  EXPECT_EQ(at(dc, 20, 15), white);

  // Polygon: outlined and filled with the selected pen and brush.
  const POINT tri[3] = {{30, 10}, {50, 10}, {30, 30}};
  dc.polygon(tri, 3);
  EXPECT_EQ(at(dc, 30, 20), black);
  EXPECT_EQ(at(dc, 35, 15), kRed);
  EXPECT_EQ(at(dc, 48, 28), white);

  // Text in the text colour, inside the cell it starts at.
  SetTextColor(dc.handle, black);
  SetBkMode(dc.handle, TRANSPARENT);
  EXPECT_TRUE(dc.text_out(60, 10, "HI"));
  EXPECT_GT(count(dc.handle, ft_Rect{60, 10, 80, 30}, black), 5);
  EXPECT_EQ(count(dc.handle, ft_Rect{60, 31, 80, 40}, black), 0);
  EXPECT_FALSE(dc.text_out(60, 10, nullptr));

  // Flood fill up to a border colour: a black frame holds the brush in.
  dc.frame_rect(100, 10, 130, 40);
  dc.flood_fill(115, 25, ft_Color(black));
  EXPECT_EQ(at(dc, 115, 25), kRed);
  EXPECT_EQ(at(dc, 101, 11), kRed);
  EXPECT_EQ(at(dc, 100, 25), black);
  EXPECT_EQ(at(dc, 135, 25), white);

  // Flood fill of the surface under the point: the red square turns green, the
  // white around it stays.
  dc.fill_rect(ft_Rect{140, 10, 160, 30}, red);
  dc.select_brush(grass);
  dc.flood_fill_same(150, 20);
  EXPECT_EQ(at(dc, 150, 20), green);
  EXPECT_EQ(at(dc, 140, 10), green);
  EXPECT_EQ(at(dc, 139, 20), white);

  // Inversions: of a rectangle, and of a region.
  dc.fill_screen(paper);
  dc.invert_rect(ft_Rect{10, 60, 20, 70});
  EXPECT_EQ(at(dc, 15, 65), black);
  EXPECT_EQ(at(dc, 25, 65), white);
  ft_Region oval;
  oval.set_ellipse(40, 60, 80, 100);
  dc.invert_rgn(oval);
  EXPECT_EQ(at(dc, 60, 80), black);
  EXPECT_EQ(at(dc, 41, 61), white);  // outside the ellipse, inside its box
  dc.invert_rgn(oval);
  EXPECT_EQ(at(dc, 60, 80), white);
}

// The surface colour is the pixel's own (palette-relative on a palette device, plain
// in true colour): the fill covers the connected area of that colour and no more.
TEST_F(DcTest, FloodFillOfTheSameColourOnBothScreens) {
  for (const char* mode : {"320x240x8", "320x240x32"}) {
    SCOPED_TRACE(mode);
    DestroyWindow(win.hwnd);
    choose_screen(mode);
    app.display.make_palette();
    ft_test::TestWindow w{199, 149};
    ASSERT_TRUE(w.create("flood"));
    InvalidateRect(w.hwnd, nullptr, FALSE);
    const COLORREF white = RGB(255, 255, 255);
    ft_Brush paper(white), red(kRed), blue(RGB(0, 0, 255));
    ft_Dc dc(w);
    dc.fill_screen(paper);
    dc.fill_rect(ft_Rect{20, 20, 40, 40}, red);
    dc.fill_rect(ft_Rect{60, 20, 80, 40}, red);  // the same colour, not touching
    const COLORREF shown = GetPixel(dc.handle, 30, 30) & 0xFFFFFF;
    dc.select_brush(blue);
    EXPECT_TRUE(dc.flood_fill_same(30, 30));
    const COLORREF filled = GetPixel(dc.handle, 30, 30) & 0xFFFFFF;
    EXPECT_NE(filled, shown);
    EXPECT_EQ(GetPixel(dc.handle, 21, 21) & 0xFFFFFF, filled);
    EXPECT_EQ(GetPixel(dc.handle, 70, 30) & 0xFFFFFF, shown);  // not connected: unchanged
    EXPECT_EQ(GetPixel(dc.handle, 50, 30) & 0xFFFFFF, GetPixel(dc.handle, 10, 10) & 0xFFFFFF);
    dc.restore_brush();
  }
}

TEST_F(DcTest, FrameRectIsClampedToTheScreen) {
  ft_Brush white(RGB(255, 255, 255));
  ft_Pen black(ft_Color(RGB(0, 0, 0)), 1, PS_SOLID);
  ft_Dc dc(win);
  dc.fill_screen(white);
  dc.select_pen(black);
  dc.frame_rect(10, 10, 5000, 5000);
  EXPECT_EQ(GetPixel(dc.handle, 50, 10) & 0xFFFFFF, RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc.handle, 10, 50) & 0xFFFFFF, RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc.handle, 50, 50) & 0xFFFFFF, RGB(255, 255, 255));
}

TEST_F(DcTest, ScreenRectAndCursorHelpers) {
  const ft_Rect client = screen_rect(&win);
  EXPECT_EQ(client.right - client.left, 200);
  EXPECT_EQ(client.bottom - client.top, 150);
  const ft_Rect screen = screen_rect(nullptr);
  EXPECT_EQ(screen.right, 320);
  EXPECT_EQ(screen.bottom, 240);
  SetCursorPos(100, 100);
  POINT p{};
  get_cursor_pos(p);
  EXPECT_EQ(p.x, 100);
  EXPECT_FALSE(cursor_moved(POINT{81, 119}));
  EXPECT_TRUE(cursor_moved(POINT{80, 100}));
  EXPECT_TRUE(cursor_moved(POINT{100, 120}));
}

}  // namespace
