// The changed tiles of the screen: every pixel a drawing call changes lies in a tile
// it marks, and a small drawing marks only the tiles around it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gdi/gdi_test_util.h"
#include "win_font.h"

using namespace gdi_test;

namespace {

// The damage record as the tests look at it. Each tile row is one word of d.bits, and a tile's
// column is its bit number in that word. If tiles were 16 by 16, pixel (333, 222) would be bit 20
// of row 13.
struct Damage {
  plat::gdi::ScreenDamage d;
  // Does no range check, so x and y must be on the screen.
  bool marked(int x, int y) const { return (d.bits[y / d.tile_h] >> (x / d.tile_w)) & 1; }
  // Adds up the words of the first d.rows rows; the tests compare the sum with cols * rows.
  int count() const {
    int n = 0;
    for (int r = 0; r < d.rows; ++r) n += std::popcount(d.bits[r]);
    return n;
  }
};

// Taking the damage also clears it, so a call whose result is dropped serves as a reset before the
// drawing under test.
Damage take() {
  Damage t;
  plat::gdi::take_screen_damage(t.d);
  return t;
}

// The parameter is the colour depth in bits per pixel, which becomes the last part of the screen
// mode string.
class ScreenDamage : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { use_screen("640x480x" + std::to_string(GetParam())); }
  void TearDown() override { use_screen("32x32x32"); }
};

// Compares the screen before and after each call pixel by pixel. A marked tile without a change is
// allowed, so the separate limit on small drawings is what catches marking too much.
TEST_P(ScreenDamage, EveryChangedPixelLiesInAMarkedTileAndSmallDrawingsMarkLittle) {
  struct Case {
    const char* name;
    // False for the flood fill, which marks the bounds of the whole clip however little it paints.
    bool small;  // touches a small part of the screen
    std::function<void(HDC)> draw;
  } cases[] = {
      {"SetPixel", true, [](HDC dc) { SetPixel(dc, 333, 222, RGB(255, 0, 0)); }},
      {"SetPixelV far corner", true, [](HDC dc) { SetPixelV(dc, 639, 479, RGB(0, 255, 0)); }},
      {"LineTo", true,
       [](HDC dc) {
         MoveToEx(dc, 100, 100, nullptr);
         LineTo(dc, 140, 117);
       }},
      {"wide Polyline", true,
       [](HDC dc) {
         // With width 9, stroke widens the box of the points by 10 pixels on each side, so this
         // case tests that margin.
         HPEN pen = CreatePen(PS_SOLID, 9, RGB(0, 0, 255));
         HGDIOBJ old = SelectObject(dc, pen);
         POINT pts[3] = {{300, 300}, {330, 290}, {310, 340}};
         Polyline(dc, pts, 3);
         // The inner call puts the old pen back and returns the new one, which is then no longer
         // selected when it is deleted.
         DeleteObject(SelectObject(dc, old));
       }},
      {"Ellipse", true, [](HDC dc) { Ellipse(dc, 500, 50, 560, 90); }},
      {"RoundRect", true, [](HDC dc) { RoundRect(dc, 20, 400, 80, 460, 10, 10); }},
      {"Pie", true, [](HDC dc) { Pie(dc, 200, 200, 260, 260, 260, 230, 230, 200); }},
      {"Polygon", true,
       [](HDC dc) {
         POINT pts[4] = {{400, 400}, {450, 380}, {470, 440}, {410, 450}};
         Polygon(dc, pts, 4);
       }},
      {"FillRect", true,
       [](HDC dc) {
         RECT r{50, 60, 70, 75};
         FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
       }},
      {"PatBlt DSTINVERT", true, [](HDC dc) { PatBlt(dc, 600, 10, 30, 30, DSTINVERT); }},
      {"TextOut", true, [](HDC dc) { TextOutA(dc, 150, 350, "Sterne", 6); }},
      {"DrawFocusRect", true,
       [](HDC dc) {
         RECT r{10, 10, 40, 30};
         DrawFocusRect(dc, &r);
       }},
      {"BitBlt", true,
       [](HDC dc) {
         MemDc m(16, 16);
         PatBlt(m.dc, 0, 0, 16, 16, WHITENESS);
         BitBlt(dc, 250, 20, 16, 16, m.dc, 0, 0, SRCCOPY);
       }},
      {"StretchBlt mirrored", true,
       [](HDC dc) {
         MemDc m(8, 8);
         PatBlt(m.dc, 0, 0, 8, 8, WHITENESS);
         // The negative width makes the copy run leftwards from x = 90, so the marked box must be
         // put in order first.
         StretchBlt(dc, 90, 250, -24, 24, m.dc, 0, 0, 8, 8, SRCCOPY);
       }},
      {"screen to screen BitBlt", true, [](HDC dc) { BitBlt(dc, 560, 300, 20, 20, dc, 0, 0, NOTSRCCOPY); }},
      {"ExtFloodFill", false,
       [](HDC dc) {
         HBRUSH b = CreateSolidBrush(RGB(128, 0, 128));
         HGDIOBJ old = SelectObject(dc, b);
         // Uses the start pixel's own colour, so a surface fill has something to match there.
         ExtFloodFill(dc, 5, 470, GetPixel(dc, 5, 470), FLOODFILLSURFACE);
         DeleteObject(SelectObject(dc, old));
       }},
  };
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  // A busy background, so that every operation changes something.
  for (int y = 0; y < 480; y += 7) {
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, 640, y + 3);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint32_t> before, after;
    plat::gdi::screen_rgb(before);
    // Drops the marks left by the background or the previous case.
    take();
    c.draw(dc);
    Damage d = take();
    plat::gdi::screen_rgb(after);
    ASSERT_EQ(before.size(), after.size());
    // Requiring changed to be above zero keeps a call that draws nothing from passing unnoticed.
    long changed = 0, missed = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (before[static_cast<std::size_t>(y) * 640 + x] != after[static_cast<std::size_t>(y) * 640 + x]) {
          ++changed;
          if (!d.marked(x, y)) ++missed;
        }
    EXPECT_GT(changed, 0);
    EXPECT_EQ(missed, 0) << "changed pixels outside the marked tiles";
    // Fewer than a tenth of the tiles: on a 40 by 30 grid, at most 119 of 1200.
    if (c.small) { EXPECT_LT(d.count() * 10, d.d.cols * d.d.rows) << "tiles marked"; }
  }
  DeleteDC(dc);
}

TEST_P(ScreenDamage, TilesCoverTheScreenAndWholeScreenChangesMarkThemAll) {
  Damage d = take();  // the new screen: all of it
  // The second half makes sure that the last column still starts on the screen, so no column is
  // superfluous.
  EXPECT_EQ(d.d.cols * d.d.tile_w >= 640 && (d.d.cols - 1) * d.d.tile_w < 640, true);
  EXPECT_EQ(d.d.rows * d.d.tile_h >= 480 && (d.d.rows - 1) * d.d.tile_h < 480, true);
  EXPECT_LE(d.d.cols, 64);
  EXPECT_LE(d.d.rows, 64);
  EXPECT_EQ(d.count(), d.d.cols * d.d.rows);
  EXPECT_EQ(take().count(), 0);
  // A mode switch changes everything, and the tiles follow the new size.
  ASSERT_TRUE(plat::gdi::set_screen_mode(1920, 1080, GetParam()));
  d = take();
  EXPECT_EQ(d.count(), d.d.cols * d.d.rows);
  EXPECT_LE(d.d.cols, 64);
  // With at most 64 columns, tiles must be at least 30 pixels wide to span 1920.
  EXPECT_GE(d.d.cols * d.d.tile_w, 1920);
  EXPECT_EQ(take().count(), 0);
  // Drawing outside the screen marks nothing.
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  SetPixel(dc, -5, 20, RGB(1, 2, 3));
  MoveToEx(dc, 2000, 10, nullptr);
  LineTo(dc, 2100, 50);
  EXPECT_EQ(take().count(), 0);
  DeleteDC(dc);
}

TEST_P(ScreenDamage, APaletteChangeSendsEveryTileButOnlyDrawingCountsAsDrawn) {
  // Clears the full damage that a new screen starts with.
  take();
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  std::vector<std::uint8_t> lp(sizeof(LOGPALETTE) + 4 * sizeof(PALETTEENTRY));
  auto* pal = reinterpret_cast<LOGPALETTE*>(lp.data());
  pal->palVersion = 0x300;
  pal->palNumEntries = 4;
  // PC_RESERVED is what lets AnimatePalette change these entries later.
  for (int i = 0; i < 4; ++i) pal->palPalEntry[i] = PALETTEENTRY{BYTE(40 * i), 90, 200, PC_RESERVED};
  HPALETTE hpal = CreatePalette(pal);
  HPALETTE old = SelectPalette(dc, hpal, FALSE);
  RealizePalette(dc);
  // Keeps the effects of realizing the palette out of the counts below.
  take();
  SetPixel(dc, 300, 200, RGB(1, 2, 3));
  pal->palPalEntry[2].peRed = 7;
  ASSERT_TRUE(AnimatePalette(hpal, 2, 1, &pal->palPalEntry[2]));
  // Only a palette screen shows the change.
  const bool palette = GetParam() == 8;
  Damage d = take();
  EXPECT_EQ(d.d.palette, palette);
  // On 8 bits the palette change marks every tile; on 32 bits just the tile of the SetPixel
  // remains.
  EXPECT_EQ(d.count(), palette ? d.d.cols * d.d.rows : 1);
  int drawn = 0;
  for (int r = 0; r < d.d.rows; ++r) drawn += std::popcount(d.d.drawn[r]);
  EXPECT_EQ(drawn, 1);
  // The one drawn tile must be the one that holds (300, 200), not merely some tile.
  EXPECT_EQ((d.d.drawn[200 / d.d.tile_h] >> (300 / d.d.tile_w)) & 1, 1u);
  // Taken once: the next look finds nothing.
  d = take();
  EXPECT_FALSE(d.d.palette);
  EXPECT_EQ(d.count(), 0);
  SelectPalette(dc, old, FALSE);
  DeleteObject(hpal);
  DeleteDC(dc);
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenDamage, ::testing::Values(8, 32), depth_name);

}  // namespace
