#include "cyclic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "module_canvas_test.h"
#include "testing/core/fixture.h"
#include "threads.h"
#include "win_crt.h"

namespace quarnix {
namespace {

TEST(CyclicModule, ColourRunsUpAndDownTheAnimatedEntries) {
  int colour = 0, dir = 1;
  std::vector<int> seen;
  for (int i = 0; i < 240; ++i) {
    NextCyclicColour(colour, dir);
    seen.push_back(colour);
  }
  EXPECT_EQ(seen[0], 1);
  EXPECT_EQ(seen[2], 3);
  EXPECT_EQ(seen[234], 235);
  EXPECT_EQ(seen[235], 234);
  colour = 1, dir = -1;
  NextCyclicColour(colour, dir);
  EXPECT_EQ(colour, 0);
  NextCyclicColour(colour, dir);
  EXPECT_EQ(colour, 1);
}

TEST(CyclicModule, StampSizesForTilesAndPulse) {
  struct Case {
    int tx, ty;
    float want;
  } cases[] = {{1, 1, 120.0f}, {3, 1, 60.0f}, {2, 1, 120.0f}, {20, 20, 6.0f}, {4, 5, 30.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(TiledStampSize(120.0f, c.tx, c.ty), c.want) << c.tx << "x" << c.ty;
  EXPECT_FLOAT_EQ(PulseSize(0.0f), 70.0f);
  EXPECT_NEAR(PulseSize(1.5707964f), 140.0f, 1e-3);
  EXPECT_NEAR(PulseSize(-1.5707964f), 140.0f, 1e-3);
}

TEST(CyclicModule, OrbitStepMovesObjectsAndAdvancesPhases) {
  OrbitSet set;
  ResetOrbitSet(set, 4, 320, 240);
  EXPECT_FLOAT_EQ(set.obj[3].phi, 0.0f);
  EXPECT_FLOAT_EQ(set.obj[0].phi, 3 * 6.283184f / 4);
  StrokeRecord rec;
  rec.incA = 0.25f, rec.incB = 0.5f, rec.incC = 1.0f;
  // All phases 0: the amplitude sin(a) is 0, so every object stays at the centre.
  OrbitStep(set, rec, 4, 1, 1, 320, 240, 320.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(set.obj[i].x, 320);
    EXPECT_EQ(set.obj[i].y, 240);
  }
  EXPECT_FLOAT_EQ(set.a, 0.25f);
  EXPECT_FLOAT_EQ(set.c, 1.0f);
  EXPECT_FLOAT_EQ(set.d, std::sin(1.0f));
  EXPECT_FLOAT_EQ(set.obj[3].phi, std::sin(0.75f) * 0.01f);
  // A quarter turn of a gives the full amplitude; b = 0 makes rule 1's F the angle itself.
  set.a = 1.5707964f;
  set.b = 0.0f;
  set.obj[3].phi = 0.0f;
  set.obj[1].phi = 3.1415927f;
  OrbitStep(set, rec, 4, 1, 1, 320, 240, 320.0f);
  EXPECT_EQ(set.obj[3].prevX, 320);
  EXPECT_EQ(set.obj[3].x, 320);
  EXPECT_EQ(set.obj[3].y, 560);  // below a 480-high screen: clipped when drawn
  EXPECT_NEAR(set.obj[1].x, 320, 1);
  EXPECT_NEAR(set.obj[1].y, -80, 1);
  // Rule 7 depends on d alone: with d = 0 the amplitude is 0 whatever a is.
  set.a = 1.0f, set.d = 0.0f;
  OrbitStep(set, rec, 4, 7, 7, 320, 240, 320.0f);
  EXPECT_EQ(set.obj[2].x, 320);
  EXPECT_EQ(set.obj[2].y, 240);
}

class CyclicRunTest : public plat::testing::TempRoot {
 protected:
  static constexpr int W = 160, H = 120;
  void SetUp() override {
    TempRoot::SetUp();
    canvas = std::make_unique<ModuleCanvas>(W, H);
    canvas->attach(m, {4, 25, 1, 8, 1, 10, 1, 0, 0, 1, 1, 1, 0});
    InstallCyclicOps(&m);
    crt_srand(7);
  }
  void TearDown() override {
    m.Release(&m);
    canvas.reset();
    TempRoot::TearDown();
  }
  int lit() const { return canvas->lit(); }
  EffectModule m;
  std::unique_ptr<ModuleCanvas> canvas;
};

TEST_F(CyclicRunTest, ShortTrailIsErasedFromTheFourthFrameAndWipedAtTheEnd) {
  m.Allocate(&m);
  m.Start(&m);
  CyclicState& s = g_cyclic;
  ASSERT_EQ(s.trail, 3);
  EXPECT_EQ(s.head, 3);
  for (int f = 1; f <= 3; ++f) m.Step(&m);
  EXPECT_EQ(s.tail, 3);  // three frames kept, nothing erased yet
  EXPECT_EQ(s.framesDrawn, 3);
  m.Step(&m);
  EXPECT_EQ(s.tail, 4);
  EXPECT_EQ(s.head, 7);
  for (int f = 0; f < 40; ++f) m.Step(&m);
  EXPECT_GT(lit(), 0);
  // The figure's end wipes the rest of the trail: the eraser hits every drawn pixel.
  s.endTime = GetTickCount() - 1;
  m.Step(&m);
  EXPECT_EQ(lit(), 0);
  EXPECT_EQ(s.colour, 0);  // a new figure has started
}

TEST_F(CyclicRunTest, FullTrailPilesUpAndPlanarSymmetryRepeatsTheFigure) {
  struct Case {
    int trail, planar, sides, style;
  } cases[] = {{100, 1, 1, 0}, {100, 4, 3, 1}, {10, 3, 5, 7}};
  for (const Case& c : cases) {
    canvas->clear();
    m.controls[2].value = c.trail;
    m.controls[4].value = c.planar;
    m.controls[6].value = c.sides;
    m.controls[7].value = c.style;
    m.Allocate(&m);
    m.Start(&m);
    for (int f = 0; f < 30; ++f) m.Step(&m);
    EXPECT_GT(lit(), 20) << c.trail << "/" << c.planar;
    if (c.trail == 100) {
      EXPECT_EQ(g_cyclic.tail, 0);  // no erasing
      EXPECT_EQ(g_cyclic.head, 30);
    }
    g_cyclic.endTime = GetTickCount() - 1;
    m.Step(&m);
    if (c.trail < 100) {
      EXPECT_EQ(lit(), 0) << c.trail << "/" << c.planar;
    }
    m.Release(&m);
  }
}

}  // namespace
}  // namespace quarnix
