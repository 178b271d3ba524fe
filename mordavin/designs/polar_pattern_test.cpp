/*
 * Checks the generated programs over 30 seeds, the limits of the colour mix, and that a scan
 * reaches its end in both colour depths.
 */
#include "designs/polar_pattern.h"

#include <climits>

#include "designs/painted_test_util.h"
#include "engine/paint_util.h"

using design_test::DesignFixture;

namespace {

class PolarPattern : public DesignFixture {};

TEST_F(PolarPattern, ProgramsPushBothCoordinatesAndStayWithinTheirCodes) {
  for (int seed = 1; seed <= 30; ++seed) {
    // Alternates the depth, since scheme 3 can come up just on a palette screen.
    start(seed % 2 ? "320x240x32" : "320x240x8", seed);
    PolarPatternSaver d;
    ASSERT_GE(d.program_count, 1);
    ASSERT_LE(d.program_count, 3);
    if (!paint::pal().palette_mode) { EXPECT_EQ(d.scheme, 1); }
    if (d.scheme == 3) { EXPECT_EQ(d.program_count, 3); }
    for (int p = 0; p < d.program_count; ++p) {
      const auto row = static_cast<std::uint32_t>(p);
      EXPECT_GE(d.lengths[p], 3);
      // The first draw gives 3 to 21 codes; the codes added after the trial run may lengthen it.
      EXPECT_LE(d.lengths[p], 22);
      EXPECT_EQ(d.programs.at(row, 0) + d.programs.at(row, 1), 1);  // 0, 1 or 1, 0
      EXPECT_GE(d.coords[p], 0);
      EXPECT_LE(d.coords[p], 4);
      // Starts at 2 because the sum above has already checked the first pair.
      for (int k = 2; k < d.lengths[p]; ++k) {
        EXPECT_GE(d.programs.at(row, static_cast<std::uint32_t>(k)), 0);
        EXPECT_LE(d.programs.at(row, static_cast<std::uint32_t>(k)), 16);
      }
    }
  }
}

TEST_F(PolarPattern, MixedColoursRunFromTheFirstColourTowardsTheSecond) {
  PolarPatternSaver d;
  d.mix_a = paint::rgb(0, 100, 200);
  d.mix_b = paint::rgb(256 - 1, 100, 0);
  // 0, 256 and -512 are all multiples of 256, so each channel gets weight 0 and keeps the first
  // colour.
  const ft_Color first = d.mixed(0, 256, -512);
  EXPECT_EQ(first.red(), 0);
  EXPECT_EQ(first.green(), 100);
  EXPECT_EQ(first.blue(), 200);
  // 255 and -255 carry the same weight of 255, as the sign is dropped.
  const ft_Color last = d.mixed(255, -255, INT_MIN);
  EXPECT_EQ(last.red(), 254);
  EXPECT_EQ(last.blue(), 200);  // |INT_MIN| mod 256 is 0
}

TEST_F(PolarPattern, ScansThePatternToItsEnd) {
  for (const char* mode : {"320x240x32", "320x240x8"}) {
    start(mode, 33);
    PolarPatternSaver d;
    const int changed = design_test::changed_pixels(d);
    EXPECT_LT(d.ic, 1) << mode;
    // The scan is over when the row has passed 1, whether by stepping or by running out of time.
    EXPECT_GT(d.point_y, 1.0f) << mode;
    EXPECT_GT(changed, 1000) << mode;
  }
}

}  // namespace
