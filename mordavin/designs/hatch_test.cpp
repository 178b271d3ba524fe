/*
 * Checks the choice of passes, the minimum spacing and the way the design ends. Members are
 * overwritten after construction wherever a test needs a certain pass or spacing, so those cases
 * do not depend on the seed.
 */
#include "designs/hatch.h"

#include "designs/painted_test_util.h"
#include "ftcolor.h"

using design_test::DesignFixture;

namespace {

class Hatch : public DesignFixture {};

TEST_F(Hatch, ChoosesAtLeastOnePassAndTheGridOnlyWithBoth) {
  bool saw_dots = false, saw_one = false;
  for (int seed = 1; seed <= 40; ++seed) {
    start("320x240x32", seed);
    // At 0.5 each, about a quarter of the draws select neither pass, which exercises the
    // constructor's retry.
    w->regime_values[0] = w->regime_values[1] = 0.5f;
    w->regime_values[54] = 0.9f;
    HatchSaver d;
    EXPECT_TRUE(d.vertical || d.horizontal) << "seed " << seed;
    if (d.dots) { EXPECT_TRUE(d.vertical && d.horizontal); }
    saw_dots = saw_dots || d.dots;
    saw_one = saw_one || d.vertical != d.horizontal;
    EXPECT_GT(d.x_adj, 0);
    EXPECT_GT(d.y_adj, 0);
  }
  EXPECT_TRUE(saw_dots);
  EXPECT_TRUE(saw_one);
}

TEST_F(Hatch, SpacingNeverFallsBelowTwiceThePenWidth) {
  HatchSaver d;
  ft_Color c;
  c.set_rgb(255, 255, 255);
  ft_Pen thick(c, 12, 0);
  d.pen = &thick;
  d.x_adj = d.y_adj = 1e-6f;
  d.fit_pen();
  // Twice the 12-pixel pen is 24 pixels; the factor 0.999 allows for float rounding.
  EXPECT_GE(d.x_adj, 24 * d.units_per_pixel_x * 0.999f);
  EXPECT_GE(d.y_adj, 24 * d.units_per_pixel_y * 0.999f);
  // The local pen is destroyed before the design, so the pointer must not outlive it.
  d.pen = nullptr;
}

TEST_F(Hatch, WithoutPassesItEndsAtOnceAndPaintsNothing) {
  HatchSaver d;
  d.vertical = d.horizontal = d.dots = false;
  EXPECT_EQ(design_test::changed_pixels(d), 0);
  EXPECT_LT(d.ic, 1);
}

TEST_F(Hatch, LinesCoverTheScreenAndEndTheDesign) {
  for (int seed : {3, 8}) {
    start("320x240x32", seed);
    HatchSaver d;
    d.horizontal = true;
    d.vertical = true;
    d.x_adj = d.y_adj = 0.25f;
    EXPECT_GT(design_test::changed_pixels(d), 200) << "seed " << seed;
    EXPECT_LT(d.ic, 1);
    EXPECT_GT(d.point_y, 1.0f);  // the horizontal pass ran to its end
  }
}

}  // namespace
