/*
 * Checks the ramp design at two levels: the slope and colour arithmetic on hand-set end colours,
 * and whole runs on a small screen that count changed pixels. The palette flag is set before the
 * design is built, because the constructor reads it to choose between lines and cells.
 */
#include "designs/ring_shade.h"

#include "designs/painted_test_util.h"
#include "engine/paint_util.h"

using design_test::DesignFixture;

namespace {

class RingShade : public DesignFixture {};

TEST_F(RingShade, PaletteModeShadesStraightRowsAndSpreadEightOtherwiseGivesRings) {
  // Several seeds show that spread 8 gives rings whatever the random draw says.
  for (bool palette : {true, false})
    for (int seed = 1; seed <= 6; ++seed) {
      start("320x240x32", seed);
      paint::pal().palette_mode = palette;  // the display without a logical palette ("-p")
      { Saver layout; }  // a layout exists, so the design keeps the spread type set below
      spread = 8;
      layout_budget = 1000000;
      RingShadeSaver d;
      if (palette) {
        EXPECT_FALSE(d.radial);
        EXPECT_GE(d.cell_h, d.units_per_pixel_y);
        // The four excluded styles may enlarge the cell.
        if (d.lt != 3 && d.lt != 4 && d.lt != 8 && d.lt != 10) { EXPECT_FLOAT_EQ(d.cell_h, d.units_per_pixel_y); }
      } else {
        EXPECT_TRUE(d.radial) << "seed " << seed;
      }
    }
}

TEST_F(RingShade, StraightRampRunsFromTheFirstColourToTheSecond) {
  RingShadeSaver d;
  d.radial = false;
  d.shade_a = paint::rgb(0, 200, 10);
  d.shade_b = paint::rgb(200, 100, 61);
  int slope[3];
  // Slopes are cut towards zero: blue has (61 - 10) / 2 = 25.5, so 25, and the ramp ends at 10 + 2
  // * 25 = 60, not 61.
  d.slopes(slope);
  EXPECT_EQ(slope[0], 100);
  EXPECT_EQ(slope[1], -50);
  EXPECT_EQ(slope[2], 25);
  const ft_Color top = d.shade_at(0, slope), bottom = d.shade_at(2, slope);
  EXPECT_EQ(top.red(), 0);
  EXPECT_EQ(top.green(), 200);
  EXPECT_EQ(bottom.red(), 200);
  EXPECT_EQ(bottom.green(), 100);
  EXPECT_EQ(bottom.blue(), 60);
  // Rings spread the same ramp over the square's diagonal.
  d.radial = true;
  d.slopes(slope);
  EXPECT_EQ(slope[0], 70);  // 200 / sqrt(8)
}

TEST_F(RingShade, PaintsNothingWhileTheDesktopIsKept) {
  RingShadeSaver d;
  w->keep_desktop = true;
  EXPECT_EQ(design_test::changed_pixels(d), 0);
  EXPECT_LT(d.ic, 1);
}

TEST_F(RingShade, ShadesTheScreenInLinesOrCells) {
  for (bool palette : {true, false}) {
    start("320x240x32", 21);
    paint::pal().palette_mode = palette;
    RingShadeSaver d;
    // Both ends are nearly white, so the whole ramp stays close to one colour.
    d.shade_a = paint::rgb(255, 255, 255);
    d.shade_b = paint::rgb(250, 250, 250);
    EXPECT_GT(design_test::changed_pixels(d), 320 * 240 / 4) << palette;
    EXPECT_GT(d.point_y, 1.0f) << palette;
  }
}

}  // namespace
