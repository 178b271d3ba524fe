#include "designs/filter.h"

#include "designs/screen_test_util.h"
#include "engine/paint_util.h"

namespace {

using screen_test::kH;
using screen_test::kW;

class Filter : public screen_test::ScreenDesign {
 protected:
  // A design of `kind` over windows of width w, rows h, each entry set by f(x, j).
  template <class F>
  std::unique_ptr<FilterSaver> with_windows(int kind, bool rgb, int w, int h, F f) {
    auto d = std::make_unique<FilterSaver>();
    d->kind = kind;
    d->filter_rgb = rgb;
    d->x_area_pixels = 3;
    d->y_area_pixels = h;
    d->level = 255;
    d->index_offset = 0;
    d->win.make(w, h);
    for (int j = 0; j < h; ++j)
      for (int x = 0; x < w; ++x) {
        const int v = f(x, j);
        d->win.row(d->win.index, j)[x] = v;
        d->win.row(d->win.red, j)[x] = v;
        d->win.row(d->win.green, j)[x] = v / 2;
        d->win.row(d->win.blue, j)[x] = 0;
      }
    return d;
  }
};

TEST(FilterShapes, OddSizesRingAndLineWeights) {
  for (auto [v, odd] : std::vector<std::pair<int, int>>{{2, 3}, {3, 3}, {4, 5}, {129, 129}, {130, 131}})
    EXPECT_EQ(make_odd(v), odd) << v;
}

TEST_F(Filter, ConstructionByKind) {
  for (int seed = 1; seed <= 60; ++seed) {
    start("320x240x8", seed);
    w->layout_seed = seed * 131;
    FilterSaver d;
    EXPECT_EQ(d.x_area_pixels % 2, 1);
    switch (d.kind) {
      case 1:
      case 4:
      case 7:
        EXPECT_TRUE(d.filter_rgb);
        EXPECT_EQ(d.x_area_pixels, 3);
        EXPECT_EQ(d.y_area_pixels, 3);
        EXPECT_EQ(d.anim_mode, 0);
        break;
      case 3: {
        const int r = d.x_area_pixels, c = d.y_area_pixels;
        EXPECT_EQ(d.weights[0][0], 1);
        EXPECT_EQ(d.weights[r - 1][c - 1], 1);
        if (r > 2 && c > 2) {
          EXPECT_EQ(d.weights[1][1], 0);
        }
        break;
      }
      case 6: {
        EXPECT_EQ(d.y_area_pixels, 1);
        const int half = d.x_area_pixels / 2;
        EXPECT_EQ(d.weights[0][0], 1);
        EXPECT_EQ(d.weights[half - 1][0], half);
        EXPECT_EQ(d.weights[half][0], 0);
        break;
      }
      case 5:
        EXPECT_FALSE(d.filter_rgb);
        EXPECT_EQ(d.y_area_pixels, 2);
        EXPECT_GE(d.states, 2);
        EXPECT_LE(d.states, std::min(31, paint::pal_size()));
        EXPECT_EQ(d.rule.count, static_cast<std::uint32_t>(d.states * d.states * d.states));
        for (std::uint32_t i = 0; i < d.rule.count; ++i) ASSERT_LT(d.rule[static_cast<int>(i)], d.states);
        break;
      default: break;
    }
    clear_areas();
  }
}

TEST_F(Filter, AverageEdgeMarkRingAndKernelByValue) {
  open("320x240x8", 2);
  // Colour average over the 3 by 3 neighbourhood of column 2 (values 9x + j).
  auto avg = with_windows(0, true, 5, 3, [](int x, int j) { return 9 * x + j; });
  std::uint32_t out = 0;
  ASSERT_TRUE(avg->compute(2, 3, 1, out));
  EXPECT_EQ(out & 0xFFFFFFu, RGB(19, 9, 0));
  // Near the left edge the neighbourhood is cut: columns 0 and 1 only.
  ASSERT_TRUE(avg->compute(0, 3, 1, out));
  EXPECT_EQ(out & 0xFFFFFFu, RGB(5, 2, 0));
  // Below the level the pixel stays.
  avg->level = 8;  // centre brightness (19 + 9 + 0) / 3 = 9
  EXPECT_FALSE(avg->compute(2, 3, 1, out));

  // Edge mark: a bright centre against dark neighbours differs by -(8 * 90) / 9 per
  // channel sum; a dark centre against bright neighbours by +.
  auto edge = with_windows(1, true, 3, 3, [](int x, int j) { return x == 1 && j == 1 ? 0 : 90; });
  edge->threshold = 50;
  edge->random_values[0] = 0.3f;  // white marks
  edge->set_mark_colour();
  ASSERT_TRUE(edge->compute(1, 3, 1, out));
  EXPECT_EQ(out, 0x02FFFFFFu);
  EXPECT_TRUE(edge->marked);
  edge->threshold = 64;  // (720 + 360) / 3 = 360: still above
  EXPECT_TRUE(edge->compute(1, 3, 1, out));
  edge->threshold = 361;
  EXPECT_FALSE(edge->compute(1, 3, 1, out));

  // Ring weights summing to 0 nowhere in the window paint palette entry 0.
  auto ring = with_windows(3, true, 3, 3, [](int, int) { return 50; });
  ring->weights.resize(3, 3, false, true);
  ring->weights.fill(0);
  ASSERT_TRUE(ring->compute(1, 3, 1, out));
  EXPECT_EQ(out, paint::pal().color(0));

  // A kernel of weight sum 0 takes the raw weighted sum, wrapped by the palette.
  auto k = with_windows(2, false, 3, 3, [](int x, int) { return x == 0 ? 10 : 0; });
  k->kernel.resize(3, 3, false, true);
  k->kernel.fill(0);
  k->kernel[0][0] = 1;
  k->kernel[2][0] = -1;
  ASSERT_TRUE(k->compute(1, 3, 1, out));
  EXPECT_EQ(out, paint::pal().color(10));
}

TEST_F(Filter, AutomatonRuleLooksUpNeighbourStatesAndStoresTheNext) {
  open("320x240x8", 2);
  auto d = with_windows(5, false, 4, 2, [](int x, int j) { return j == 0 ? x % 2 : 0; });  // 0 1 0 1
  d->states = 2;
  d->rule.resize(8, false, true);
  for (int i = 0; i < 8; ++i) d->rule[i] = static_cast<std::int8_t>(i % 2 == 0 ? 1 : 0);
  std::uint32_t out = 0;
  // x = 1: (0, 1, 0) -> entry 2 -> state 1; x = 0: (1, 0) -> entry 1 -> 0; x = 3: (0, 1) -> 1 -> 0.
  ASSERT_TRUE(d->compute(1, 2, 0, out));
  EXPECT_EQ(d->win.row(d->win.index, 1)[1], 1);
  EXPECT_EQ(out, paint::pal().color(1));
  d->compute(0, 2, 0, out);
  EXPECT_EQ(d->win.row(d->win.index, 1)[0], 0);
  d->compute(3, 2, 0, out);
  EXPECT_EQ(d->win.row(d->win.index, 1)[3], 0);
}

// Both screens work through the display palette: both are filtered; without palette
// mode the design only ends its section.
TEST_F(Filter, FiltersInPaletteModeOnly) {
  for (const char* mode : {"320x240x32", "320x240x8", "none"}) {
    const bool off = std::string(mode) == "none";
    open(off ? "320x240x32" : mode, 6);
    FilterSaver d;
    one_area(d);
    if (off) paint::pal().palette_mode = false;
    d.kind = 0;
    d.filter_rgb = true;
    d.level = 255;
    d.x_area_pixels = d.y_area_pixels = 3;
    d.anim_mode = 0;
    backdrop();
    const auto before = grab();
    run(d);
    EXPECT_LT(d.ic, 1);
    EXPECT_EQ(changed(before, grab()) > 0, !off) << mode;
    paint::pal().palette_mode = true;
  }
}

}  // namespace
