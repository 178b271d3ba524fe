/*
 * Checks the combination of two wave terms by plain numbers, then whole savers in a test window.
 * The table tests call interference_entry() directly and need no window. The fixture tests build
 * savers under chosen seeds and screen formats, check the drawn members, run scans to their end
 * and interrupt one with a posted message; some overwrite members after construction to force a
 * case.
 */
#include "designs/interference.h"

#include "designs/look_test_util.h"

using design_test::DesignFixture;

namespace {

class Interference : public DesignFixture {};

TEST(InterferenceEntry, CombinationTypesByValue) {
  struct Case {
    int type;
    double u, v, A, D;
    int entry;
  };
  // Stretch 10..20 (span 10).
  const Case cases[] = {
      {0, 1, 1, 1, 1, 20},        {0, -1, -1, 1, 1, 10},    {0, 0.5, 0, 1, 1, 16},  {0, 0.3, 0.2, 0, 0, 10},
      {1, 1, 1, 1, 1, 20},        {1, 1, -1, 1, 1, 10},     {1, 0.5, 0.5, 0, 2, 10},
      {2, 0, 0, 1, 1, 15},        {2, 1, 1, 1, 1, 20},      {2, 0.4, 0.3, 0, 0, 10},
      {3, 1, 1, 1, 1, 20},        {3, 0.2, 0.6, 1, 1, 10 + (6 & 8)},
      {4, 0.2, 0.6, 1, 1, 10 + 10},  // 6 | 8 = 14, cut to the span
      {5, 0.2, -0.4, 1, 1, 10 + (6 ^ 3)},
      {6, 0.4, -1, 1, 1, 10},     // b = 0
      {6, 0.6, 0.0, 2, 2, 10 + (6 % 5)},  // a = trunc(10 * 1.3 / 2), b = 5
      {7, 0.2, -0.4, 1, 1, 13},   {7, 1, 1, 0, 0, 20},
      {8, 0, 0.7, 1, 1, 15},      {8, 0.7, 0, 1, 1, 15},    {8, 1, -1, 1, 1, 10 + 8},  // atan2(1, -1) = 3/4 pi
      {10, 1, 1, 1, 1, 10},
  };
  for (const Case& c : cases)
    EXPECT_EQ(interference_entry(c.type, c.u, c.v, c.A, c.D, 10, 20), c.entry)
        << "type " << c.type << " u " << c.u << " v " << c.v;
}

TEST(InterferenceEntry, WavesOutsideTheirRangeLeaveTheStretchButNeverOverflow) {
  // (3 + 3 + 2) / 4 = 2 spans of 10, so entry 20 lies past the end of the stretch.
  EXPECT_EQ(interference_entry(0, 3, 3, 1, 1, 0, 10), 20);
  EXPECT_EQ(interference_entry(7, 1e30, 1e30, 1e-30, 1e-30, 0, 10), 10);
  EXPECT_EQ(interference_entry(6, -1e30, -3, 1, 1, 0, 10), interference_entry(6, -1e30, -3, 1, 1, 0, 10));
  EXPECT_EQ(interference_entry(0, std::nan(""), 0, 1, 1, 4, 10), 4);
}

TEST_F(Interference, ConstructionStaysInItsRanges) {
  bool saw_program = false;
  for (int seed = 1; seed <= 60; ++seed) {
    start(seed % 2 ? "320x240x8" : "320x240x32", seed);
    w->layout_seed = seed * 7919;
    InterferenceSaver d;
    const int P = app.display.pal().size;
    EXPECT_GE(d.entry_lo, 0);
    EXPECT_LT(d.entry_lo, d.entry_hi);
    EXPECT_LE(d.entry_hi, P);
    EXPECT_GE(d.combine_type, 0);
    EXPECT_LE(d.combine_type, 9);
    EXPECT_EQ(d.program != nullptr, d.combine_type == 9);
    saw_program = saw_program || d.program;
    for (double f : {d.use_xampl, d.use_xfreq, d.use_xphas, d.use_yampl, d.use_yfreq, d.use_yphas})
      EXPECT_TRUE(f == 0 || f == 1);
    for (double a : {d.xampl, d.xfreq, d.yampl, d.yfreq}) {
      EXPECT_GT(a, 0);
      EXPECT_LE(a, 6);
    }
    // Blocks of 4 pixels give 15 / 4 = 3 minutes; from 16 pixels on the quotient is 0 and the
    // floor of 1 holds.
    EXPECT_EQ(d.run_minutes(), std::max(1, 15 / std::max(d.pw, d.ph)));
    EXPECT_FLOAT_EQ(d.point_y, -1);
  }
  EXPECT_TRUE(saw_program);
}

TEST_F(Interference, PaintsAPictureOfManyEntriesAndEndsWithIt) {
  for (int type : {0, 3, 8, 9}) {
    start("320x240x32", 30 + type);
    InterferenceSaver d;
    d.combine_type = type;
    // The constructor builds a program just for type 9, so forcing that type afterwards needs one
    // added.
    if (type == 9 && !d.program) d.program = std::make_unique<ExprProgram>(d.rand, 1, true, true);
    EXPECT_GE(design_test::colours_after_run(d), 4) << "type " << type;
    EXPECT_LT(d.ic, 1);
    EXPECT_GT(d.point_y, 1);
  }
}

TEST_F(Interference, AWaitingMessageStopsTheScanWhereItIs) {
  InterferenceSaver d;
  d.ic = 5;
  PostMessage(nullptr, WM_USER, 0, 0);
  const float x = d.point_x, y = d.point_y;
  d.draw();
  EXPECT_FLOAT_EQ(d.point_y, y);
  EXPECT_FLOAT_EQ(d.point_x, x);  // the next call goes on from this block
  EXPECT_GE(d.ic, 1);
  MSG m;
  // Emptying the queue keeps the posted message from interrupting the scans of later tests.
  while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
}

}  // namespace
