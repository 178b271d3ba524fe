/*
 * Checks the relief design from its parts up to whole runs: the view it draws at construction, the
 * projection and brightness arithmetic, the clipping of a line's base, then complete pictures of a
 * painted window. The runs depend on two globals: last_tilt decides whether a picture is due, and
 * screen_colour names the pixels that raise no line. The fixture therefore resets both before and
 * after its tests, and a test that needs another state sets it in its own body.
 */
#include "designs/tilt.h"

#include <cmath>

#include "designs/look_test_util.h"
#include "designs/tilt_clock.h"

using design_test::DesignFixture;

namespace {

constexpr double kPi = 3.14159265358979323846;

class Tilt : public DesignFixture {
 protected:
  void SetUp() override {
    DesignFixture::SetUp();
    // A full tilt_interval before minute 0, so a picture is already due when the program has just
    // started.
    last_tilt = -15;
    screen_colour.set_rgb(0, 0, 0);
  }
  void TearDown() override {
    last_tilt = -15;
    screen_colour.set_rgb(0, 0, 0);
    DesignFixture::TearDown();
  }
  // A flat view straight down: the plane unturned, untilted.
  static void flat(TiltSaver& d) {
    d.turn = static_cast<float>(-kPi / 2);
    d.tilt = 0;
    // The sines and cosines are fields of their own and must agree with the angles set above:
    // sin(-pi/2) = -1 and cos(-pi/2) = 0.
    d.sin_turn = -1, d.cos_turn = 0, d.sin_tilt = 0, d.cos_tilt = 1;
    d.distance = 1000;
    d.focal = 800;
  }
  // Bands of four colours across the window.
  static void bands(HDC h) {
    const COLORREF c[4] = {RGB(200, 40, 40), RGB(40, 200, 40), RGB(40, 40, 200), RGB(120, 120, 120)};
    for (int i = 0; i < 4; ++i) {
      HBRUSH b = CreateSolidBrush(c[i]);
      // Four bands of 60 rows fill the 240 rows of the window.
      RECT r{0, i * 60, 320, i * 60 + 60};
      FillRect(h, &r, b);
      DeleteObject(b);
    }
  }
};

TEST_F(Tilt, ConstructionDrawsItsViewInRange) {
  for (int seed = 1; seed <= 40; ++seed) {
    start("320x240x32", seed);
    TiltSaver d;
    EXPECT_GE(d.distance, 100);
    EXPECT_LE(d.distance, 2099);
    EXPECT_GT(d.focal, d.distance / 2);
    EXPECT_LT(d.focal, d.distance);
    // The angles are floats compared with double bounds, so the limits that can be reached get a
    // small tolerance for rounding.
    EXPECT_GT(d.turn, -3 * kPi / 4 - 1e-6);
    EXPECT_LE(d.turn, -kPi / 4 + 1e-6);
    EXPECT_GT(d.tilt, -kPi / 2);
    EXPECT_LE(d.tilt, 0);
    EXPECT_GE(d.power, 0.5f);
    EXPECT_LT(d.power, 1.0f);
    EXPECT_TRUE(d.fill_state == 0 || d.fill_state == 1);
    EXPECT_EQ(d.dla, 0);
    EXPECT_EQ(d.anim_mode, 0);
  }
}

TEST_F(Tilt, ProjectionAndBrightnessByValue) {
  TiltSaver d;
  flat(d);
  double sx = 0, sy = 0;
  ASSERT_TRUE(d.project(100, 50, 0, sx, sy));
  EXPECT_NEAR(sx, 80, 1e-9);
  EXPECT_NEAR(sy, 40, 1e-9);
  // The scale is focal / (distance - z): 800 / 1000 turns 100 into 80 above, and here 800 / (1000
  // - 200) leaves 100 as it is. At z = 1000 the divisor is 0.
  ASSERT_TRUE(d.project(100, 50, 200, sx, sy));  // nearer to the eye: larger
  EXPECT_NEAR(sx, 100, 1e-9);
  EXPECT_FALSE(d.project(0, 0, 1000, sx, sy));  // depth 0
  d.axis_bits = 2;
  d.use_power = false;
  EXPECT_DOUBLE_EQ(d.brightness(10, 200, 30), 200);
  d.axis_bits = 5;
  // Bits 0 and 2 choose red and blue, whose mean is (10 + 30) / 2 = 20; the green 200 does not
  // count.
  EXPECT_DOUBLE_EQ(d.brightness(10, 200, 30), 20);
  d.use_power = true;
  d.power = 0.5f;
  // The mean of 16 and 16 raised to the power 0.5 is 4.
  EXPECT_DOUBLE_EQ(d.brightness(16, 0, 16), 4);
}

TEST(TiltClip, BasePointsMoveOntoTheScreenAlongTheLine) {
  struct Case {
    int bx, by, tx, ty;
    bool on;
    int ox, oy;
  };
  // In the last case row 0 is already on the screen, so just the column step moves the base; at
  // column 0 the line has reached y = -100, above the screen.
  const Case cases[] = {
      {50, -10, 50, 90, true, 50, 0},     // above: onto row 0
      {0, 120, 40, 80, true, 21, 99},     // below: onto row 99 (H = 100)
      {-20, 50, 80, 50, true, 0, 50},     // left: onto column 0
      {-100, -100, 10, 10, true, 0, 0},   // row first, then column
      {-100, 0, 0, -100, false, 0, 0},    // never meets the screen
  };
  for (const Case& c : cases) {
    int bx = c.bx, by = c.by;
    const bool on = clip_to_screen(bx, by, c.tx, c.ty, 200, 100);
    EXPECT_EQ(on, c.on) << c.bx << ", " << c.by;
    if (c.on) {
      EXPECT_EQ(bx, c.ox) << c.bx << ", " << c.by;
      EXPECT_EQ(by, c.oy) << c.bx << ", " << c.by;
    }
  }
}

TEST_F(Tilt, RunsAtMostOnceInFifteenMinutes) {
  {
    // Ten minutes is less than the interval of 15, so the run must end before it handles a row.
    last_tilt = saver_minutes() - 10;
    TiltSaver d;
    design_test::run_to_end(d, 50);
    EXPECT_LT(d.ic, 1);
    EXPECT_EQ(d.lines, 0);
    EXPECT_EQ(d.row, 0);
  }
  start("320x240x32", 4243);
  last_tilt = -15;
  TiltSaver d;
  EXPECT_GE(design_test::colours_after_run(d, 2000, bands), 2);
  EXPECT_GT(d.lines, 0);
  EXPECT_EQ(d.row, screen_height());
  EXPECT_NEAR(last_tilt, saver_minutes(), 0.1);
}

TEST_F(Tilt, AScreenOfTheFillColourGivesNoLinesButCompletes) {
  TiltSaver d;
  d.fill_state = 1;
  design_test::colours_after_run(d, 2000, [](HDC h) {
    RECT all{0, 0, 320, 240};
    FillRect(h, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));  // the last fill's colour
  });
  EXPECT_EQ(d.lines, 0);
  EXPECT_EQ(d.fill_state, 1);  // no line, so no fill
  // A picture without lines still counts as made and restarts the wait.
  EXPECT_GT(last_tilt, -15);
  EXPECT_LT(d.ic, 1);
}

TEST_F(Tilt, FillsTheScreenOnceBeforeTheFirstLineAndKeepsItsColour) {
  TiltSaver d;
  flat(d);
  d.fill_state = 1;
  design_test::colours_after_run(d, 2000, bands);
  EXPECT_GT(d.lines, 0);
  // State 1 is a fill still to come, 2 a fill that has been done.
  EXPECT_EQ(d.fill_state, 2);
  EXPECT_EQ(d.pen_up, 0);
  EXPECT_EQ(screen_colour.value, d.fill_colour.value);
}

TEST_F(Tilt, AWhiteFirstPixelLowersNothingUntilADarkerOne) {
  TiltSaver d;
  flat(d);
  d.use_power = false;
  d.axis_bits = 7;
  d.fill_state = 0;
  design_test::colours_after_run(d, 2000, [](HDC h) {
    RECT all{0, 0, 320, 240};
    FillRect(h, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  });
  // The recorded fill colour is black, so white pixels are not skipped as background; it is their
  // equal brightness that raises no line.
  EXPECT_EQ(d.lines, 0);  // every pixel is as bright as the first
  EXPECT_FLOAT_EQ(d.low, 255);
}

}  // namespace
