// Changed tiles as rectangles, and where the screen shows in a window.
#include "backend/damage.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

#include "gdi/gdi_internal.h"

namespace {

using plat::backend::Box;
using plat::backend::View;
using plat::backend::settle_after;

// The cases use the default gap of 2. Bits 0b1000011 leave four clear tiles between columns 1 and
// 6, so two boxes come out, the second only 4 pixels wide because the screen ends at 100.
TEST(DamageBoxes, TilesBecomeFewRectangles) {
  struct Case {
    const char* name;
    std::initializer_list<std::pair<int, std::uint64_t>> rows;  // tile row, bits
    std::vector<Box> want;
  } cases[] = {
      {"nothing", {}, {}},
      {"one tile", {{2, 1u << 3}}, {{48, 16, 16, 8}}},
      {"a run", {{0, 0b1110}}, {{16, 0, 48, 8}}},
      {"short gap joined", {{0, 0b10011}}, {{0, 0, 80, 8}}},
      {"long gap kept", {{0, 0b1000011}}, {{0, 0, 32, 8}, {96, 0, 4, 8}}},
      {"same columns in successive rows", {{1, 0b110}, {2, 0b110}, {3, 0b110}}, {{16, 8, 32, 24}}},
      {"rows apart stay apart", {{1, 1}, {3, 1}}, {{0, 8, 16, 8}, {0, 24, 16, 8}}},
      // The last column and row are cut at the screen's edge (100 x 45).
      {"edge tiles clipped", {{5, 1u << 6}}, {{96, 40, 4, 5}}},
      {"bits beyond the screen ignored", {{0, 1ull << 40}, {9, 1}}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::gdi::ScreenDamage d;
    d.tile_w = 16;
    d.tile_h = 8;
    // Seven tiles span 112 pixels and six rows span 48, so the last column keeps 4 pixels and the
    // last row 5.
    d.cols = 7;  // 100 pixels
    d.rows = 6;  // 45 pixels
    // Row 9 of the last case is past d.rows but within the 64 rows of the array, so the write is
    // valid and damage_boxes() has to skip it.
    for (auto [r, bits] : c.rows) d.bits[r] = bits;
    std::vector<Box> got;
    plat::backend::damage_boxes(d, 100, 45, got);
    EXPECT_EQ(got, c.want);
  }
}

// The widest grid, where a run ends at column 64 and shifting by that count would be undefined.
// Two full rows must also merge into one box.
TEST(DamageBoxes, AllSixtyFourColumns) {
  plat::gdi::ScreenDamage d;
  d.tile_w = d.tile_h = 32;
  d.cols = 64;
  d.rows = 2;
  d.bits[0] = d.bits[1] = ~std::uint64_t{0};
  std::vector<Box> got;
  plat::backend::damage_boxes(d, 2048, 64, got);
  EXPECT_EQ(got, (std::vector<Box>{{0, 0, 2048, 64}}));
  // Only column 63 is set: it starts at 63 * 32 = 2016, and the 2040 pixel width cuts it from 32
  // to 24.
  d.bits[0] = d.bits[1] = std::uint64_t{1} << 63;
  plat::backend::damage_boxes(d, 2040, 64, got);
  EXPECT_EQ(got, (std::vector<Box>{{2016, 0, 24, 64}}));
}

TEST(DamageBoxes, APresentSendsDrawnTilesOnceMoreButAPaletteChangeOnlyOnce) {
  plat::gdi::ScreenDamage taken, settle;
  taken.cols = taken.rows = 4;
  // Marks the tiles as changed without marking them as drawn, the state that must leave nothing to
  // send again.
  for (int r = 0; r < 4; ++r) taken.bits[r] = 0xF;
  taken.palette = true;
  EXPECT_FALSE(settle_after(taken, settle));
  for (std::uint64_t b : settle.bits) EXPECT_EQ(b, 0u);
  taken.drawn[2] = 0x4;
  // Reuses `settle` from the first call, so the result must replace what was there. Row 1 is still
  // 0xF in taken.bits, and its zero below shows that only `drawn` counts.
  EXPECT_TRUE(settle_after(taken, settle));
  EXPECT_EQ(settle.bits[2], 0x4u);
  EXPECT_EQ(settle.bits[1], 0u);
  EXPECT_FALSE(settle.palette);
}

// Covers both branches of the fit. For 1920x1080 in 640x480 the width decides: the height becomes
// 1080 * 640 / 1920 = 360, leaving bars of 60 above and below.
TEST(View, FitsTheScreenKeepingItsShape) {
  struct Case {
    int sw, sh, ww, wh;
    Box dst;
  } cases[] = {
      {640, 480, 640, 480, {0, 0, 640, 480}},     // 1:1
      {320, 240, 640, 480, {0, 0, 640, 480}},     // twice the size
      {640, 480, 1920, 1080, {240, 0, 1440, 1080}},  // bars left and right
      {800, 600, 800, 800, {0, 100, 800, 600}},   // bars above and below
      {1920, 1080, 640, 480, {0, 60, 640, 360}},  // smaller
  };
  for (const Case& c : cases) {
    View v = plat::backend::fit_view(c.sw, c.sh, c.ww, c.wh);
    EXPECT_EQ(v.src, (Box{0, 0, c.sw, c.sh}));
    EXPECT_EQ(v.dst, c.dst) << c.sw << "x" << c.sh << " in " << c.ww << "x" << c.wh;
  }
}

// to_window() is exactly the set of window pixels whose screen_x/screen_y fall inside
// the screen box, and window_x() lies among the pixels showing its screen pixel.
TEST(View, MappingsAgree) {
  // One view for each kind of scaling: equal sizes, exact doubling, an uneven enlargement with
  // side bars (40x30 becomes 67x50 at x = 15), a reduction, and a source that does not start at 0.
  View views[] = {
      plat::backend::fit_view(40, 30, 40, 30),
      plat::backend::fit_view(20, 15, 40, 30),
      plat::backend::fit_view(40, 30, 97, 50),
      plat::backend::fit_view(60, 45, 40, 30),
      View{{10, 5, 20, 10}, {0, 0, 20, 10}},  // a part of the screen, 1:1
  };
  for (const View& v : views) {
    SCOPED_TRACE(::testing::Message() << v.src.w << "x" << v.src.h << " -> " << v.dst.w << "x" << v.dst.h);
    // The last box begins 5 pixels outside the view's top left corner, so only its inner 4x4
    // pixels may count.
    const Box boxes[] = {{v.src.x, v.src.y, 1, 1}, {v.src.x + 3, v.src.y + 2, 5, 4}, v.src,
                         {v.src.x - 5, v.src.y - 5, 9, 9}};
    for (const Box& s : boxes) {
      Box w = v.to_window(s);
      // The loops stay inside dst because screen_x() and screen_y() clamp: a pixel in the black
      // bars would report an edge pixel that to_window() rightly leaves out.
      for (int wy = v.dst.y; wy < v.dst.y + v.dst.h; ++wy)
        for (int wx = v.dst.x; wx < v.dst.x + v.dst.w; ++wx) {
          const int sx = v.screen_x(wx), sy = v.screen_y(wy);
          const bool shows = sx >= s.x && sx < s.x + s.w && sy >= s.y && sy < s.y + s.h;
          const bool in = wx >= w.x && wx < w.x + w.w && wy >= w.y && wy < w.y + w.h;
          ASSERT_EQ(shows, in) << "window " << wx << "," << wy;
        }
    }
    for (int sx = v.src.x; sx < v.src.x + v.src.w; ++sx) {
      const int wx = v.window_x(sx);
      // The round trip holds only without reduction. With 60 screen pixels in 40 window pixels,
      // some screen pixels have no window pixel of their own.
      if (v.dst.w >= v.src.w) { EXPECT_EQ(v.screen_x(wx), sx); }
    }
    // Outside positions give the nearest edge.
    EXPECT_EQ(v.screen_x(v.dst.x - 50), v.src.x);
    EXPECT_EQ(v.screen_y(v.dst.y + v.dst.h + 50), v.src.y + v.src.h - 1);
  }
}

}  // namespace
