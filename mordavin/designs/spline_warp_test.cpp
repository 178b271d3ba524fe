/*
 * Checks the box arithmetic by itself, then runs whole savers over a picture of four colour bands
 * and judges them by the painted counter, the colours left and the final picture. The fixture
 * supplies the screen and a seed for each start.
 */
#include "designs/spline_warp.h"

#include "designs/look_test_util.h"

using design_test::DesignFixture;

namespace {

// Bands of four colours down the screen, the picture the design reworks.
void bands(HDC h) {
  const COLORREF c[4] = {RGB(200, 40, 40), RGB(40, 200, 40), RGB(40, 40, 200), RGB(220, 220, 60)};
  for (int i = 0; i < 4; ++i) {
    HBRUSH b = CreateSolidBrush(c[i]);
    RECT r{0, i * 60, 320, i * 60 + 60};
    FillRect(h, &r, b);
    DeleteObject(b);
  }
}

class SplineWarp : public DesignFixture {
 protected:
  void SetUp() override {
    DesignFixture::SetUp();
    // 15 is the lowest value at which draw() paints.
    fade_total = 15;
  }
};

TEST(SplineWarpPlane, BoxOfTheProjectedCorners) {
  struct Case {
    float xs[4], ys[4];
    int box[4];
  };
  // In the first case a pixel is 0.02 wide and 0.04 high, so 0.51 gives 25 and 12 and 1.51 gives
  // 75 and 37, fractions cut.
  const Case cases[] = {
      {{-0.49f, -0.49f, 0.51f, 0.51f}, {-0.49f, 0.51f, 0.51f, -0.49f}, {25, 12, 75, 37}},  // W 101, H 51
      {{-3, -3, 3, 3}, {-3, 3, 3, -3}, {0, 0, 101, 51}},                          // cut to the area
  };
  for (const Case& c : cases) {
    int box[4];
    plane_box(c.xs, c.ys, 101, 51, box);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(box[i], c.box[i]) << i;
  }
}

TEST_F(SplineWarp, PaintsNothingBeforeFifteenMinutesHaveStarted) {
  fade_total = 14;
  SplineWarpSaver d;
  // Four colours left means the bands are untouched.
  EXPECT_EQ(design_test::colours_after_run(d, 10, bands), 4);
  EXPECT_EQ(d.painted, 0);
  EXPECT_LT(d.ic, 1);
  EXPECT_EQ(d.mem_dc, nullptr);
  start("320x240x32", 4243);
  fade_total = 15;
  SplineWarpSaver e;
  design_test::colours_after_run(e, 10, bands);
  EXPECT_GT(e.painted, 0);
}

TEST_F(SplineWarp, EveryKindReworksThePicture) {
  for (int kind = 0; kind <= 3; ++kind) {
    start("320x240x32", 70 + kind);
    fade_total = 15;
    SplineWarpSaver d;
    d.kind = kind;
    d.channel_interp[0] = 1;  // red linear, green and blue splines
    d.channel_interp[1] = d.channel_interp[2] = 2;
    d.block_scale = 0.5f;
    // Unscaled and unturned, the square's corners project to 0.5 either side of the centre, so
    // kind 3 still has pixels to paint.
    d.plane_scale = 1;
    d.angle_a = d.angle_b = d.angle_c = 0;
    design_test::colours_after_run(d, 10, bands);
    EXPECT_GT(d.painted, 0) << "kind " << kind;
    EXPECT_LT(d.ic, 1) << "kind " << kind;
    EXPECT_FALSE(d.block_held);
  }
}

TEST_F(SplineWarp, AnInterruptedAreaIsContinuedWithItsBlock) {
  std::uint64_t whole = 0, broken = 0;
  std::int64_t painted = 0;
  // The undisturbed run comes first because the second is compared with its count and picture.
  for (bool interrupt : {false, true}) {
    start("320x240x32", 99);
    fade_total = 15;
    SplineWarpSaver d;
    d.kind = 0;
    d.block_scale = 0.3f;
    design_test::colours_after_run(d, 10, [&](HDC h) {
      bands(h);
      // With no window given the message goes to this thread's own queue, where it interrupts the
      // painting.
      if (interrupt) PostMessage(nullptr, WM_USER, 0, 0);
    }, interrupt ? &broken : &whole);
    EXPECT_LT(d.ic, 1);
    if (interrupt) {
      EXPECT_EQ(d.painted, painted);
    } else {
      painted = d.painted;
    }
  }
  EXPECT_EQ(broken, whole);
}

}  // namespace
