/*
 * Checks that the constructor leaves a small start point, that at least half of the seeds plot
 * something, and that an escape ends the run before its point is plotted.
 */
#include "designs/iterated_map.h"

#include <cmath>

#include "designs/painted_test_util.h"

using design_test::DesignFixture;

namespace {

class IteratedMap : public DesignFixture {};

TEST_F(IteratedMap, CountsFourMinutesOnlyOnTheFirstRun) {
  IteratedMapSaver d;
  EXPECT_EQ(d.run_minutes(), 2);
  w->first_run = true;
  EXPECT_EQ(d.run_minutes(), 4);
}

TEST_F(IteratedMap, TestedOrbitStartsSmallAndPlotsWithinTheSquare) {
  int drawn = 0;
  for (int seed = 1; seed <= 8; ++seed) {
    start("320x240x32", seed);
    IteratedMapSaver d;
    EXPECT_EQ(d.at, 0);
    EXPECT_LE(std::fabs(d.orbit.x), 0.2f);
    EXPECT_LE(std::fabs(d.orbit.y), 0.2f);
    EXPECT_GE(d.orbit.max_x, 1);
    // Caps the budget at 3000 times decr to keep the test short; 3000ll makes the product 64 bits
    // wide, so it cannot overflow.
    d.ic = static_cast<int>(std::min<std::int64_t>(d.ic, 3000ll * d.decr));
    design_test::changed_pixels(d);
    EXPECT_LT(d.ic, 1);
    drawn += d.plotted > 0 ? 1 : 0;
  }
  EXPECT_GE(drawn, 4);
}

TEST_F(IteratedMap, AnEscapingOrbitEndsTheRunWithoutPlottingThePoint) {
  IteratedMapSaver d;
  d.maps.kind = 0;
  d.maps.lengths[0] = 1;
  d.maps.lengths[1] = 1;
  d.maps.codes.at(0, 0) = 1;
  d.maps.codes.at(1, 0) = 1;
  d.maps.constants.at(0, 0) = -1000000;
  d.maps.constants.at(1, 0) = 1000000;
  d.transform_kind = 0;  // plotted points are not moved
  d.orbit.x = 1;
  d.orbit.y = 0;
  d.orbit.max_x = d.orbit.max_y = 1;
  design_test::changed_pixels(d);
  // The first step still moves and is plotted; the second escapes and leaves the loop ahead of
  // plot().
  EXPECT_EQ(d.plotted, 1);
  EXPECT_LT(d.ic, 1);
}

}  // namespace
