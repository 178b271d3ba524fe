/*
 * Checks the wandering point at two levels. Many seeds are constructed to see which rules, shapes,
 * copies and step costs come out together; then single calls of move and frame_step run on
 * hand-set fields to see how the point fails, returns or restarts. Fields must be set after
 * construction, since the constructor overwrites them.
 */
#include "designs/wander.h"

#include <cmath>
#include <set>

#include "designs/design_test_util.h"

using design_test::DesignFixture;

namespace {

class Wander : public DesignFixture {};

TEST_F(Wander, RegimeModeTwoWalksAxisStepsWithoutCopies) {
  for (int seed : {1, 2, 3, 4, 5}) {
    start("320x240x32", seed);
    // Set before the design is made, because the constructor picks its rule by the regime.
    w->mirror_mode = 2;
    WanderSaver d;
    EXPECT_EQ(d.rule, 3);
    EXPECT_EQ(d.copies, 1);
  }
}

TEST_F(Wander, RulesSettleShapeCopiesAndStepCost) {
  std::set<int> rules;
  bool saw_copies = false;
  for (int seed = 1; seed <= 120; ++seed) {
    // Run twice with one seed, so the plain Saver and the design start from the same random
    // numbers and their step costs can be compared.
    auto prepare = [&] {
      start("320x240x32", seed);
      w->layout_seed = seed * 7919;  // a regime of its own, so the rule picks vary
    };
    prepare();
    int base_decr;
    {
      Saver plain;
      base_decr = plain.decr;
    }
    clear_areas();
    prepare();
    WanderSaver d;
    rules.insert(d.rule);
    ASSERT_GE(d.rule, 0);
    ASSERT_LE(d.rule, 11);
    ASSERT_GE(d.copies, 1);
    ASSERT_LE(d.copies, 32);
    if (d.rule == 1 || (d.rule >= 5 && d.rule <= 7)) { EXPECT_EQ(d.at, 0) << "rule " << d.rule; }
    if (d.rule != 2 && d.rule != 3 && d.rule != 4 && d.rule != 11) { EXPECT_EQ(d.copies, 1) << "rule " << d.rule; }
    EXPECT_TRUE(d.inside(0, 0));
    // Holds for a single copy as well, where the cost is unchanged.
    EXPECT_EQ(d.decr, base_decr * d.copies) << "seed " << seed;
    saw_copies = saw_copies || d.copies > 1;
    if (d.rule == 10) {
      EXPECT_GE(d.maps, 4);
      EXPECT_LE(d.maps, 14);
      EXPECT_FLOAT_EQ(d.map_odds[d.maps - 1], 1.0f);
      for (int i = 1; i < d.maps; ++i) EXPECT_GE(d.map_odds[i], d.map_odds[i - 1]);
    }
  }
  EXPECT_TRUE(saw_copies);
  EXPECT_GE(rules.size(), 8u);
}

TEST_F(Wander, MapsThatCollapseThePointEndTheDesign) {
  WanderSaver d;
  d.rule = 10;
  d.maps = 1;
  d.map_matrix.resize(4, false, true);
  d.map_shift.resize(2, false, true);
  d.map_odds.resize(1, false, true);
  // A zero matrix with a zero shift sends every point to (0, 0), which move counts as a collapse.
  d.map_matrix.fill(0);
  d.map_shift.fill(0);
  d.map_odds[0] = 1;
  d.x = 0.25f;
  d.y = -0.5f;
  // Well above 0, so the check below shows that move itself ended the design.
  d.ic = 1000;
  EXPECT_FALSE(d.move());
  EXPECT_LT(d.ic, 1);
  EXPECT_FLOAT_EQ(d.x, 0.25f);
  EXPECT_FLOAT_EQ(d.y, -0.5f);
}

TEST_F(Wander, PointsLeavingTheShapeComeBackPaintedExceptUnderAxisSteps) {
  struct Case {
    int rule;
    float chance;  // entry 2 of the design's chances
    bool painted;
  };
  // The chances 0.2, 0.5, 0.7, 0.85 and 0.95 reach the five ways back in order. Rule 3 returns
  // unpainted by any of them, and rule 11 jumps within the box, so its chance does not matter.
  const Case cases[] = {{3, 0.5f, false}, {4, 0.5f, true}, {4, 0.2f, true}, {4, 0.7f, true},
                        {4, 0.85f, true}, {4, 0.95f, false}, {11, 0.95f, true}};
  for (const Case& c : cases) {
    WanderSaver d;
    d.at = 0;
    d.rule = c.rule;
    d.flip = 1;
    d.copies = 1;
    d.random_values[2] = c.chance;
    d.x = 0.9f;
    d.y = 0.9f;
    d.x_adj = 5;  // any step leaves the box
    d.y_adj = 5;
    d.frame_step();
    EXPECT_EQ(d.painted, c.painted ? 1 : 0) << "rule " << c.rule << " chance " << c.chance;
    EXPECT_TRUE(d.inside(d.x, d.y) || std::fabs(d.x) <= 1) << "rule " << c.rule;
    EXPECT_LE(std::fabs(d.y), 1.0f);
    EXPECT_FLOAT_EQ(d.point_x, d.x);
  }
}

TEST_F(Wander, SpiralsRestartAtTheCentre) {
  WanderSaver d;
  d.at = 0;
  d.rule = 7;
  // At radius 3 the larger coordinate exceeds 2 at every angle, so the first step is outside
  // whatever phase was drawn.
  d.radius = 3;
  d.x_adj = 0.01f;
  d.y_adj = 0.1f;
  d.frame_step();
  EXPECT_EQ(d.radius, 0);
  EXPECT_EQ(d.theta, 0);
  EXPECT_EQ(d.pen_up, 1);
  EXPECT_EQ(d.painted, 0);
}

}  // namespace
