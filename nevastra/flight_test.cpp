#include "flight.h"

#include <gtest/gtest.h>

#include <cmath>

#include "render.h"
#include "stars.h"
#include "testing/core/fixture.h"

namespace {

using FlightTest = plat::testing::TempRoot;

TEST_F(FlightTest, RandomBelowStaysInRange) {
  EXPECT_EQ(RandomBelow(0), 0);
  EXPECT_EQ(RandomBelow(-4), 0);
  EXPECT_EQ(RandomBelow(1), 0);
  bool seen[7] = {};
  for (int i = 0; i < 500; ++i) {
    int v = RandomBelow(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    seen[v] = true;
  }
  for (bool s : seen) EXPECT_TRUE(s);
}

TEST_F(FlightTest, ViewModesSetAnglesAndSpeed) {
  struct Case {
    int sight;
    int flags;
    double speed;
    bool fixedY;  // a fixed y angle whose cosine is given
    double cosY;
  } cases[] = {
      {0, 0, 3.0, true, 1.0},
      {1, 0, 3.0, true, -1.0},
      {2, 0, 3.0, true, 0.0},
      {3, 0, 3.0, true, std::cos(80 * 0.0174532925194)},
      {7, 0, 3.0, false, 0},
      {8, FlightControl::kMouse, 1.0, true, 1.0},
      {9, FlightControl::kDynamic, 3.0, true, 1.0},
      {12, 0, 3.0, true, 1.0},  // unknown: straight ahead
  };
  for (const Case& c : cases) {
    Camera cam;
    cam.Init(640, 480);
    FlightControl f;
    f.MainSpeed = 30;
    f.sight = c.sight;
    ASSERT_NE(f.Start(&cam), 0);
    EXPECT_EQ(f.flags, c.flags) << c.sight;
    EXPECT_DOUBLE_EQ(f.speed, c.speed) << c.sight;
    if (c.fixedY) { EXPECT_NEAR(cam.cosY, c.cosY, 1e-9) << c.sight; }
  }
  FlightControl f;
  EXPECT_EQ(f.Start(nullptr), 0);
}

TEST_F(FlightTest, MouseFlightFollowsButtonsAndPointer) {
  Camera cam;
  cam.Init(640, 480);
  FlightControl f;
  f.sight = kSightMouse;
  f.Start(&cam);
  f.Step(10.0, 1, 0, 0, 0);
  EXPECT_NEAR(f.speed, 1.2, 1e-9);  // left: +0.02 a unit
  f.Step(10.0, 0, 1, 0, 0);
  EXPECT_NEAR(f.speed, 0.9, 1e-9);  // right: -0.03 a unit
  f.Step(10.0, 1, 1, 0, 0);
  EXPECT_NEAR(f.speed, 1.1, 1e-9);  // both: the left one counts
  f.Step(1000.0, 1, 0, 0, 0);
  EXPECT_DOUBLE_EQ(f.speed, 10.0);
  f.Step(1000.0, 0, 1, 0, 0);
  EXPECT_DOUBLE_EQ(f.speed, 0.0);
  // Up and down turns about x, left and right about y.
  f.Step(1.0, 0, 0, 90, 180);
  EXPECT_NEAR(cam.sinX, 0.0, 1e-9);
  EXPECT_NEAR(cam.cosX, -1.0, 1e-9);
  EXPECT_NEAR(cam.sinY, 1.0, 1e-9);
}

TEST_F(FlightTest, DynamicValuesPauseThenGlide) {
  DynamicValue v;
  v.minDelay = 3;
  v.randomDelay = 5;
  v.rate = 20;  // 2 units a time-step unit
  v.SetRange(100, 0, 50);
  EXPECT_EQ(v.min, 0);
  EXPECT_EQ(v.max, 100);
  EXPECT_EQ(v.span, 100);
  // Pauses minDelay units first.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(v.Step(1.0), 50);
  EXPECT_FALSE(v.gliding);
  v.Step(1.0);  // chooses a target
  ASSERT_TRUE(v.gliding);
  double target = v.value + v.stepPerUnit * v.glideTime;
  EXPECT_GE(target, 0);
  EXPECT_LT(target, 100);
  int guard = 0;
  while (v.gliding && ++guard < 1000) v.Step(1.0);
  EXPECT_NEAR(v.value, target, 2.0 + 1e-9);  // may pass the target by up to one step
  EXPECT_GE(v.pause, 3);
  EXPECT_LT(v.pause, 3 + 5);

  DynamicValue still;
  still.rate = 0;
  still.SetRange(0, 180, 0);
  for (int i = 0; i < 300; ++i) still.Step(1.0);
  EXPECT_EQ(still.Step(1.0), 0);
  DynamicValue off;
  off.off = 1;
  off.rate = 50;
  off.SetRange(0, 100, 20);
  for (int i = 0; i < 300; ++i) EXPECT_EQ(off.Step(1.0), 20);
}

TEST_F(FlightTest, DynamicFlightMovesTheCamera) {
  Camera cam;
  cam.Init(640, 480);
  FlightControl f;
  f.sight = kSightDynamic;
  f.MainSpeed = 40;
  for (DynamicValue* v : {&f.xangle, &f.yangle, &f.zangle, &f.speedValue}) {
    v->off = 0;
    v->rate = 50;
    v->minDelay = 1;
    v->randomDelay = 1;
  }
  f.Start(&cam);
  bool turned = false;
  for (int i = 0; i < 200; ++i) {
    f.Step(1.0, 0, 0, 0, 0);
    turned = turned || cam.cosY < 0.999;
    EXPECT_GE(f.speed, 0.0);
    EXPECT_LE(f.speed, 10.0);
  }
  EXPECT_TRUE(turned);
}

TEST(FrameTiming, TimeStepAndAverages) {
  EXPECT_DOUBLE_EQ(TimeStepFor(25), 1.0);
  EXPECT_DOUBLE_EQ(TimeStepFor(0), 0.003);
  EXPECT_DOUBLE_EQ(TimeStepFor(400), 16.0);
  EXPECT_EQ(NextAverage(250, 25), 25);
  EXPECT_EQ(NextAverage(250, 400), 212);  // a saved 400 halves toward the frame time
  EXPECT_EQ(NextAverage(9, 0), 0);
  EXPECT_EQ(NextAverage(-10, 0), 0);  // truncating toward zero
}

TEST(FrameTiming, InformationLine) {
  EXPECT_EQ(InfoLine(120000, 25, 12, 240, 2.0 * 0.9999),
            "02:00 Nevastra, fps=0040, stars=0012/240, speed = 2.000  ");
  EXPECT_EQ(InfoLine(61500, 0, 3, 4, 0.5), "01:01 Nevastra, fps=9999, stars=0003/4, speed = 0.500  ");
  EXPECT_EQ(InfoLine(999, 50, 0, 0, 0.0), "00:00 Nevastra, fps=0020, stars=0000/0, speed = 0.000  ");
}

}  // namespace
