/*
 * Checks the line saver through its public members and the pixels it changes. One test builds it
 * from 40 seeds and checks the ranges of its random choices; the others fix a figure or a palette
 * and look at colours and the segment counter. Where the mode or seed matters, start() runs before
 * construction, since the choices are made while the saver is built.
 */
#include "designs/wave_line.h"

#include <algorithm>

#include "designs/painted_test_util.h"
#include "engine/paint_util.h"

using design_test::DesignFixture;

namespace {

class WaveLine : public DesignFixture {};

TEST_F(WaveLine, ChoicesStayInTheirRanges) {
  bool saw_turns = false, saw_single = false;
  for (int seed = 1; seed <= 40; ++seed) {
    start("320x240x32", seed);
    WaveLineSaver d;
    ASSERT_GE(d.kind, 0);
    ASSERT_LE(d.kind, 7);
    EXPECT_EQ(d.x_waves.size(), 100u);
    if (d.at == 8 || d.at == 9) {
      EXPECT_EQ(d.points, 3);
    } else {
      EXPECT_GE(d.points, 2);
      EXPECT_LE(d.points, 99);
    }
    EXPECT_GE(d.pairs, 2);
    EXPECT_LE(d.pairs, 49);
    EXPECT_GT(d.t_step, 0);
    EXPECT_LE(d.t_step, 1);
    EXPECT_TRUE(d.turns == 1 || d.turns == 2 || d.turns == 4 || d.turns == 8 || d.turns == 16 || d.turns == 32);
    if (d.turns == 1) { EXPECT_FALSE(d.mirror_odd); }
    saw_single = saw_single || d.turns == 1;
    saw_turns = saw_turns || d.turns > 1;
    for (float p : {d.x_period, d.y_period, d.anchor_x_period, d.anchor_y_period}) {
      EXPECT_GE(p, 1);
      EXPECT_LE(p, 10000);
    }
    if (d.lt != 7) { EXPECT_EQ(d.x_phases[5], 0); }
    // Both sides are bools: the box must span -1 to 1 across exactly when it does so down.
    EXPECT_EQ(d.box[0] == -1 && d.box[2] == 1, d.box[1] == -1 && d.box[3] == 1);
  }
  EXPECT_TRUE(saw_single && saw_turns);
}

TEST_F(WaveLine, SegmentColoursSpreadOverThePalette) {
  start("320x240x8", 3);
  const int size = paint::pal_size();
  EXPECT_EQ(WaveLineSaver::ramp_colour(0, 4).value, paint::pal_colour(0).value);
  // With 256 palette colours, segment 3 of 4 gets index 192.
  EXPECT_EQ(WaveLineSaver::ramp_colour(3, 4).value, paint::pal_colour(3 * size / 4).value);
}

TEST_F(WaveLine, EveryFigurePaintsSegments) {
  for (int kind = 0; kind <= 7; ++kind) {
    start("320x240x32", 60 + kind);
    WaveLineSaver d;
    d.kind = kind;
    // The product is 64-bit and then saturated, so a large decr cannot overflow ic.
    d.ic = clamp_i32(400ll * d.decr);  // a few hundred frames
    d.width_countdown = d.width_period = 1 << 30;  // at a steady cost
    const int changed = design_test::changed_pixels(d);
    EXPECT_GT(d.segments, 0) << "figure " << kind;
    EXPECT_GT(changed, 0) << "figure " << kind;
  }
}

TEST_F(WaveLine, SinglePairFigureFivePaintsOneSegmentPerFrame) {
  WaveLineSaver d;
  d.kind = 5;
  d.turns = 1;
  d.mirror_odd = false;
  d.ic = 1000000;
  d.frame_step();
  EXPECT_EQ(d.segments, 1);
  // The counter adds up over frames and is not reset by frame_step().
  d.frame_step();
  EXPECT_EQ(d.segments, 2);
}

}  // namespace
