/*
 * Compares gear_pen with hand-worked positions, then checks the random chains of GearSaver and its
 * frame logic, and finally the spread types that designs refuse. The pen cases divide by
 * gear_reach of the same chain, so the two functions are tested as a pair. The refusal test at the
 * end also covers HatchSaver and works through Saver pointers.
 */
#include "designs/gear.h"

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "designs/hatch.h"
#include "designs/painted_test_util.h"

using design_test::DesignFixture;

namespace {

constexpr double kPi = 3.14159265358979323846;

Array<float> chain(const std::vector<float>& r) {
  Array<float> a(static_cast<std::uint32_t>(r.size()), 0);
  for (std::size_t i = 0; i < r.size(); ++i) a[static_cast<int>(i)] = r[i];
  return a;
}

TEST(GearPen, PositionsOfKnownChains) {
  struct Case {
    std::vector<float> r;
    double a, xph, yph;
    float x, y;
  };
  const Case cases[] = {
      {{1, 0.5f, 0.25f}, 0, 0, 0, 1, 0},
      // The second circle turns back twice as fast: b = -pi at the pen arm.
      {{1, 0.5f, 0.25f}, kPi / 2, 0, 0, -1.0f / 3, 2.0f / 3},
      // Negative radii: arms 1.2 and -0.9, the pen arm -0.2, reach 2.3.
      {{0.8f, -0.4f, 0.5f, -0.2f}, 0, 0, 0, 0.1f / 2.3f, 0},
      // The second pen: a quarter turn inside every cosine.
      {{1, 0.5f, 0.25f}, 0, kPi / 2, 0, 0, 0},
      {{1, 0.5f, 0.25f}, 0, 0, kPi / 2, 1, 1.0f / 3},
  };
  for (const Case& c : cases) {
    const Array<float> r = chain(c.r);
    // Starting at 9, outside the unit disc, shows up a result that was never written.
    float x = 9, y = 9;
    // In the last case both angles are 0 and the sines become 1; the pen arm's sine is subtracted,
    // so y = (0.5 - 0.25) / 0.75 = 1/3.
    gear_pen(r, c.a, gear_reach(r), c.xph, c.yph, x, y);
    EXPECT_NEAR(x, c.x, 1e-5) << c.r.size() << " arms at " << c.a;
    EXPECT_NEAR(y, c.y, 1e-5) << c.r.size() << " arms at " << c.a;
  }
}

class Gear : public DesignFixture {};

TEST_F(Gear, ChainsHaveThreeToTwentyNonZeroCirclesAndStayInTheDisc) {
  for (int seed = 1; seed <= 30; ++seed) {
    start("320x240x32", seed);
    GearSaver d;
    ASSERT_GE(d.arms.count, 3u);
    ASSERT_LE(d.arms.count, 20u);
    EXPECT_GT(d.arms[0], 0);
    // gear_pen divides by every radius except the first, so a zero here would break the curve.
    for (std::uint32_t i = 1; i < d.arms.count; ++i) EXPECT_NE(d.arms[static_cast<int>(i)], 0);
    EXPECT_NEAR(d.reach, gear_reach(d.arms), 1e-5);
    for (double a = 0; a < 50; a += 0.37) {
      float x, y;
      gear_pen(d.arms, a, d.reach, 0, 0, x, y);
      // A sum of arms cannot be longer than the sum of their lengths, so dividing by reach keeps
      // the pen within radius 1. The small excess allows for float rounding.
      ASSERT_LE(std::hypot(x, y), 1.0001) << "seed " << seed;
    }
  }
}

TEST_F(Gear, FirstFramePlacesTheStartWithoutPainting) {
  GearSaver d;
  // With both flags off, frame_step leaves the other end alone, so only the raised pen can make
  // prev_x and prev_y equal to the new point.
  d.twin = false;
  d.sparse = false;
  ASSERT_EQ(d.pen_up, 1);
  d.frame_step(0.1);
  EXPECT_EQ(d.pen_up, 0);
  EXPECT_EQ(d.prev_x, d.point_x);
  EXPECT_EQ(d.prev_y, d.point_y);
  EXPECT_FLOAT_EQ(d.drive, 0.1f);
}

TEST_F(Gear, DrawsACurve) {
  for (int seed : {2, 9}) {
    start("320x240x32", seed);
    GearSaver d;
    EXPECT_GT(design_test::changed_pixels(d), 100) << "seed " << seed;
  }
}

}  // namespace

namespace {

class Refusals : public DesignFixture {};

// The spread types under which a design paints nothing and ends at once, leaving a
// new colour and a new layout for the next design.
TEST_F(Refusals, RefusedSpreadTypesEndTheDesignAtOnce) {
  struct Case {
    const char* name;
    std::function<Saver*()> make;
    // A pointer to a virtual member still dispatches on the object, so the overrides of GearSaver
    // and HatchSaver run.
    void (Saver::*variant)();
  };
  const Case cases[] = {
      {"gear 4", [] { return new GearSaver; }, &Saver::draw_spread4},
      {"gear 10", [] { return new GearSaver; }, &Saver::draw_spread10},
      {"gear 12", [] { return new GearSaver; }, &Saver::draw_spread12},
      {"hatch 5", [] { return new HatchSaver; }, &Saver::draw_spread5},
  };
  for (const Case& c : cases) {
    std::unique_ptr<Saver> d(c.make());
    // Both counters start well above zero, so the zeros expected below can only come from the
    // refusal.
    d->colour_countdown = 1000;
    layout_budget = 1000;
    (d.get()->*c.variant)();
    EXPECT_LT(d->ic, 1) << c.name;
    EXPECT_EQ(d->colour_countdown, 0) << c.name;
    EXPECT_EQ(layout_budget, 0) << c.name;
  }
}

}  // namespace
