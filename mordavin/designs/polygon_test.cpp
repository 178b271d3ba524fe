/*
 * Checks the turning of copies as plain arithmetic, then the constructor's choices under special
 * modes, the shrinking of areas, and that each kind paints something. Most tests set fields after
 * construction to replace the random choices.
 */
#include "designs/polygon.h"

#include <cmath>

#include "designs/painted_test_util.h"

using design_test::DesignFixture;

namespace {

TEST(PolygonCopies, SpreadEvenlyOverATurnAndScaled) {
  struct Case {
    int i, copies;
    bool shrink;
    float x, y;  // the copy of (1, 0)
  };
  const float h = 0.70710678f;
  const Case cases[] = {
      {0, 4, false, h, 0},          // the first copy unturned but scaled
      {1, 4, false, 0, h},          // a quarter turn
      {2, 4, false, -h, 0},
      {1, 4, true, 0, h * 0.75f},   // shrinking: 1 - 1/4
      {3, 4, true, 0, -h * 0.25f},
  };
  for (const Case& c : cases) {
    float x = 1, y = 0;
    turned_copy(c.i, c.copies, c.shrink, x, y);
    EXPECT_NEAR(x, c.x, 1e-6) << c.i << " of " << c.copies;
    EXPECT_NEAR(y, c.y, 1e-6) << c.i << " of " << c.copies;
  }
}

class Polygon : public DesignFixture {};

TEST_F(Polygon, OtherRunModesOnlyTakeOutlinesOrChords) {
  for (int seed = 1; seed <= 20; ++seed) {
    start("320x240x32", seed);
    // With a run mode set, the constructor redraws the kind up to 100 times, which makes a
    // different kind very unlikely.
    w->run_mode = 1;
    PolygonSaver d;
    EXPECT_TRUE(d.kind == 3 || d.kind == 4) << "seed " << seed << " kind " << d.kind;
  }
}

TEST_F(Polygon, RegimeModeTwoForcesSingleEdges) {
  for (int seed = 1; seed <= 10; ++seed) {
    start("320x240x32", seed);
    w->mirror_mode = 2;
    PolygonSaver d;
    EXPECT_EQ(d.copies, 1);
    EXPECT_GE(d.shrink_steps, 1);
    EXPECT_LE(d.shrink_steps, 64);
    // Follows from (1 - u()) * 0.5, which stays above 0 as long as u() is below 1.
    EXPECT_GT(d.inset, 0);
    EXPECT_LE(d.inset, 0.5f);
  }
}

TEST_F(Polygon, BevelShrinksLargeAreasToTheFrameInsideOnly) {
  PolygonSaver d;
  clear_areas();
  areas.append(new Area(0, 0, 99, 49));
  areas.append(new Area(200, 200, 209, 209));  // 7.5 pixels once inset: kept
  d.inset = 0.25f;
  d.shrink_to_frame();
  const Area& big = **areas.at(0);
  // An eighth of 100 pixels is 12.5, so the sides fall at 12.5 and 86.5 and are cut to 12 and 86.
  EXPECT_EQ(big.left, 12);
  EXPECT_EQ(big.top, 6);
  EXPECT_EQ(big.right, 86);
  EXPECT_EQ(big.bottom, 42);
  // 12 to 86 is 75 pixels, so the half width was worked out again for the new box.
  EXPECT_FLOAT_EQ(big.half_width, 37.5f);
  const Area& small = **areas.at(1);
  EXPECT_EQ(small.left, 200);
  EXPECT_EQ(small.right, 209);
}

TEST_F(Polygon, EveryKindPaintsInOneCall) {
  for (int kind = 0; kind <= 6; ++kind) {
    start("320x240x32", 40 + kind);
    PolygonSaver d;
    // Overrides the random choice so that each branch of draw() is reached; one copy keeps the
    // edges unturned and unscaled.
    d.kind = kind;
    d.copies = 1;
    const int changed = design_test::changed_pixels(d);
    EXPECT_GT(changed, 0) << "kind " << kind;
    EXPECT_LT(d.ic, 1);
  }
}

}  // namespace
