#include "vortex.h"

#include <gtest/gtest.h>

#include <cmath>

#include "module_canvas_test.h"
#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

TEST(VortexModule, OddPointsTakeTheirColourByRingType) {
  struct Case {
    int i, type, colour;
  } cases[] = {
      {4, 3, 4},   {5, 0, 5},  {5, 1, 55}, {5, 2, 25}, {5, 3, 25},
      {5, 4, 2},   {5, 5, 10}, {59, 3, 3481}, {7, 9, 7},
  };
  for (const Case& c : cases) EXPECT_EQ(VortexPointColour(c.i, 60, c.type), c.colour) << c.i << "/" << c.type;
}

VortexState square_ring(float radius, float collapse) {
  VortexState s;
  s.N = 4;
  s.centreX = 100;
  s.centreY = 80;
  s.radius = radius;
  s.collapse = collapse;
  s.spinDivisor = 900.0f;
  s.spinAmplitude = 0.0f;
  const float q = 1.5707964f;
  for (int i = 0; i < 4; ++i) s.points[i].angle = q * static_cast<float>(i);
  return s;
}

TEST(VortexModule, WithoutFluxTheRingIsRegularAndVanishesWhenTheRadiusGoesNegative) {
  VortexState s = square_ring(50.0f, 20.0f);
  s.fluxAmplitude = 300.0f;  // no effect while the flux frequency is 0
  VortexRingUpdate(s);
  EXPECT_TRUE(s.ringVisible);
  EXPECT_EQ(s.points[0].x, 100);
  EXPECT_EQ(s.points[0].y, 130);
  EXPECT_EQ(s.points[1].x, 150);
  EXPECT_EQ(s.points[1].y, 80);  // cos(pi/2) * 50 truncated toward zero
  EXPECT_EQ(s.points[2].y, 30);
  EXPECT_EQ(s.points[3].x, 50);
  EXPECT_FLOAT_EQ(s.radius, 30.0f);
  VortexRingUpdate(s);
  EXPECT_EQ(s.points[0].prevY, 130);
  EXPECT_EQ(s.points[0].y, 110);
  VortexRingUpdate(s);  // radius 10: still out
  EXPECT_TRUE(s.ringVisible);
  EXPECT_EQ(s.points[1].x, 110);
  VortexRingUpdate(s);  // radius -10: every point sits at the centre
  EXPECT_FALSE(s.ringVisible);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(s.points[i].x, 100);
    EXPECT_EQ(s.points[i].y, 80);
  }
}

TEST(VortexModule, FluxKeepsSomePointsOutWhileOthersSitAtTheCentre) {
  VortexState s = square_ring(10.0f, 1.0f);
  s.fluxFrequency = 1.5707964f;  // point i: sin(i pi / 2) = 0, 1, 0, -1
  s.fluxAmplitude = 40.0f;
  VortexRingUpdate(s);
  EXPECT_TRUE(s.ringVisible);
  EXPECT_EQ(s.points[1].x, 150);  // 10 + 40
  EXPECT_EQ(s.points[3].x, 100);  // 10 - 40 < 0: at the centre
  EXPECT_EQ(s.points[3].y, 80);
  // The ring turns by the same angle at every point, from the new radius.
  VortexState t = square_ring(100.0f, 10.0f);
  t.spinDivisor = 90.0f;
  t.spinAmplitude = 0.5f;
  VortexRingUpdate(t);
  const float turn = std::sin(90.0f / 90.0f) * 0.5f;
  EXPECT_FLOAT_EQ(t.points[0].angle, turn);
  EXPECT_FLOAT_EQ(t.points[2].angle, 3.1415928f + turn);
}

class VortexRunTest : public plat::testing::TempRoot {
 protected:
  static constexpr int W = 200, H = 160;
  void SetUp() override {
    TempRoot::SetUp();
    canvas = new ModuleCanvas(W, H);
    // points, spasticity, amplitude, duration, type, collapse, flux, flux amplitude, -, strength, tiles x, y, type
    canvas->attach(m, {60, 300, 20, 20, 1, 5, 34, 0, 0, 1, 1, 1, 0});
    InstallVortexOps(&m);
    crt_srand(5);
  }
  void TearDown() override {
    delete canvas;
    TempRoot::TearDown();
  }
  EffectModule m;
  ModuleCanvas* canvas = nullptr;
};

TEST_F(VortexRunTest, BandsFillTheScreenThenTheImageIsHeldAndANewVortexStarts) {
  m.Allocate(&m);
  m.Start(&m);
  VortexState& s = g_vortex;
  EXPECT_EQ(s.N, 60);
  EXPECT_EQ(s.holdMs, 20000u);
  EXPECT_FLOAT_EQ(s.radius, std::sqrt(100.0f * 100 + 80 * 80) - s.collapse);
  EXPECT_GE(s.collapse, 5.0f);
  EXPECT_LE(s.collapse, 6.0f);
  // Point 59 starts at angle 0; the first update turns all points alike.
  EXPECT_NEAR(s.points[0].angle - s.points[59].angle, 59 * 6.283184f / 60, 1e-4);
  int steps = 0;
  while (s.ringVisible && steps < 100) {
    EXPECT_EQ(m.Step(&m), 42);
    ++steps;
  }
  EXPECT_GT(steps, 10);
  EXPECT_LT(steps, 40);
  EXPECT_GT(canvas->lit_count(), W * H * 9 / 10);  // the spiral covers the screen
  EXPECT_EQ(s.colourShift, steps + 1);
  EXPECT_EQ(m.Step(&m), 42);  // held
  EXPECT_EQ(s.colourShift, steps + 1);
  s.holdUntil = GetTickCount() - 1;
  EXPECT_EQ(m.Step(&m), 0);  // the next vortex, over the old picture
  EXPECT_TRUE(s.ringVisible);
  EXPECT_EQ(s.colourShift, 1);
}

TEST_F(VortexRunTest, TileTypeOneWithTwoColumnsDrawsOnlyTheRightHalf) {
  m.controls[10].value = 2;
  m.controls[12].value = 1;
  m.Start(&m);
  for (int f = 0; f < 40 && g_vortex.ringVisible; ++f) m.Step(&m);
  // The ring starts outside the screen (x from -28 to 228), so the half-size
  // picture reaches 14 pixels into tile 0 but no further.
  EXPECT_EQ(canvas->lit_count(0, 0, 86, H), 0);
  EXPECT_GT(canvas->lit_count(0, 0, 100, H), 0);
  EXPECT_GT(canvas->lit_count(100, 0, W, H), 100 * H * 8 / 10);
}

TEST_F(VortexRunTest, BandColoursWrapAtTheAnimatedEntries) {
  // Four points, ring type 3: colours 0, 1, 2, 9; shifted by 234 they are drawn
  // as 234, 235, 0 and 7.
  VortexState& s = g_vortex;
  s = square_ring(60.0f, 30.0f);
  for (int i = 0; i < 4; ++i) s.points[i].colour = VortexPointColour(i, 4, 3);
  VortexRingUpdate(s);
  VortexRingUpdate(s);  // now on radius 30, before on 60
  s.colourShift = 234;
  VortexDrawRing(&m, s);
  EXPECT_EQ(canvas->index(100 + 20, 80 + 25), 234);  // between points 0 (below) and 1 (right)
  EXPECT_EQ(canvas->index(100 + 20, 80 - 25), 235);  // points 1 and 2 (above)
  EXPECT_EQ(canvas->index(100 - 20, 80 - 25), 0);
  EXPECT_EQ(canvas->index(100 - 20, 80 + 25), 7);
  EXPECT_FALSE(canvas->lit(100, 80));  // the inner square is left alone
  EXPECT_EQ(s.colourShift, 235);
}

}  // namespace
}  // namespace quarnix
