#include "designs/recolour.h"

#include "designs/screen_test_util.h"

namespace {

using screen_test::kH;
using screen_test::kW;

class Recolour : public screen_test::ScreenDesign {
 protected:
  // A design with fixed choices on the true-colour screen.
  std::unique_ptr<RecolourSaver> make(int kind) {
    auto d = std::make_unique<RecolourSaver>();
    d->kind = kind;
    d->axis_bits = 5;  // red and blue
    d->channel_count = 2;
    d->random_red = 10, d->random_green = 20, d->random_blue = 30;
    d->jitter = 0;
    d->poster_step = 60;
    d->avt = 0;
    d->pen_colour = ft_Color(RGB(200, 100, 50));
    return d;
  }
};

TEST_F(Recolour, KindsByValue) {
  open("320x240x32", 3);
  const std::uint32_t c = RGB(100, 150, 250);
  struct Case {
    int kind;
    COLORREF want;
  } cases[] = {
      {0, RGB(110, 170, 24)},   // shifts wrap modulo 256
      {1, RGB(155, 150, 5)},    // masked channels inverted
      {2, RGB(175, 175, 175)},  // grey of the masked channels
      {3, RGB(66, 150, 166)},   // darkened by a third
      {4, RGB(151, 150, 251)},  // lightened by a third of the rest
      {6, RGB(100, 150, 250)},  // colour field 0: unchanged
      {9, RGB(100, 140, 240)},  // quantised by the shifts
      {14, RGB(60, 120, 240)},  // posterised
      {15, RGB(130, 32, 65)},   // the design colour, green and blue exchanged, at 166/255
  };
  for (const Case& k : cases) {
    auto d = make(k.kind);
    EXPECT_EQ(d->recolour(c, 0, 0, 0, 0) & 0xFFFFFFu, k.want) << "kind " << k.kind;
  }
}

TEST_F(Recolour, TextureShadesDarkBelowTheMiddleAndLightAboveAndRunsOn) {
  open("320x240x32", 3);
  auto d = make(8);
  d->sample.resize(1, 2, false, true);
  d->sample[0][0] = 0;
  d->sample[0][1] = 255;
  const std::uint32_t c = RGB(100, 150, 250);
  EXPECT_EQ(d->recolour(c, 0, 0, 0, 0) & 0xFFFFFFu, RGB(50, 75, 125));
  EXPECT_EQ(d->texture_x, 1);
  EXPECT_EQ(d->recolour(c, 0, 0, 0, 0) & 0xFFFFFFu, RGB(177, 202, 252));
  EXPECT_EQ(d->texture_x, 0);
  EXPECT_EQ(d->texture_y, 0);
}

// Inversion of every channel, applied to every pixel, twice, gives the picture back.
TEST_F(Recolour, EveryPixelInvertedThenRestored) {
  open("320x240x32", 3);
  auto d = make(1);
  one_area(*d);
  d->axis_bits = 7;
  d->every_pixel = true;
  d->anim_mode = 0;
  backdrop();
  const auto before = grab();
  run(*d);
  EXPECT_LT(d->ic, 1);
  const auto after = grab();
  int inverted = 0;
  for (std::size_t i = 0; i < after.size(); ++i) inverted += after[i] == (before[i] ^ 0xFFFFFFu);
  EXPECT_EQ(inverted, kW * kH);
  auto again = make(1);
  one_area(*again);
  again->axis_bits = 7;
  again->every_pixel = true;
  again->anim_mode = 0;
  run(*again);
  EXPECT_EQ(changed(before, grab()), 0);
}

// A mask of one changing and one resting cell along the row changes every other pixel.
TEST_F(Recolour, MaskSelectsEveryOtherPixelOfARow) {
  open("320x240x32", 3);
  auto d = make(1);
  one_area(*d);
  d->axis_bits = 7;
  d->every_pixel = false;
  d->anim_mode = 0;
  d->mask_rows = 2;
  d->mask_cols = 1;
  d->mask.resize(2, 1, false, true);
  d->mask[0][0] = 1;
  d->mask[1][0] = 0;
  backdrop();
  const auto before = grab();
  run(*d);
  EXPECT_EQ(changed(before, grab()), kW * kH / 2);
  EXPECT_NE(px(0, 5), before[5 * kW]);
  EXPECT_EQ(px(1, 5), before[5 * kW + 1]);
}

}  // namespace
