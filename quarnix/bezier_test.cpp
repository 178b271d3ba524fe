#include "bezier.h"

#include <gtest/gtest.h>

#include "module_canvas_test.h"
#include "threads.h"
#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

TEST(BezierModule, PointsBounceAtTheBoundsWithoutMoving) {
  const BezierBounds b{-41, 361, -41, 281};
  struct Case {
    int x, y, dx, dy, speed;
    int wx, wy, wdx, wdy;
  } cases[] = {
      {100, 100, 1, -1, 4, 104, 96, 1, -1},
      {357, 10, 1, 1, 4, 357, 14, -1, 1},   // maxX - 4: 361 is outside, turns back
      {356, 10, 1, 1, 4, 360, 14, 1, 1},    // lands on maxX - 1
      {360, 10, 1, 1, 4, 360, 14, -1, 1},   // at maxX - 1 with speed 4
      {-41, -41, -1, -1, 1, -41, -41, 1, 1},
      {-40, 280, -1, 1, 1, -41, 280, -1, -1},
  };
  for (const Case& c : cases) {
    BezierChain chain;
    chain.p[0] = POINT{c.x, c.y};
    chain.dx[0] = c.dx;
    chain.dy[0] = c.dy;
    BezierFrame f;
    f.speed = c.speed;
    BouncePoints(chain, 1, f, b);
    EXPECT_EQ(chain.p[0].x, c.wx) << c.x << "," << c.y;
    EXPECT_EQ(chain.p[0].y, c.wy) << c.x << "," << c.y;
    EXPECT_EQ(chain.dx[0], c.wdx) << c.x << "," << c.y;
    EXPECT_EQ(chain.dy[0], c.wdy) << c.x << "," << c.y;
  }
  // A point that turned back moves the other way on the next step.
  BezierChain chain;
  chain.p[0] = POINT{360, 0};
  chain.dx[0] = 1;
  chain.dy[0] = 1;
  BezierFrame f;
  f.speed = 4;
  BouncePoints(chain, 1, f, b);
  BouncePoints(chain, 1, f, b);
  EXPECT_EQ(chain.p[0].x, 356);
}

TEST(BezierModule, ColourWalksUpAndDownAndCurvesShareTheirEnds) {
  int colour = 0, step = 1;
  for (int i = 0; i < 235; ++i) NextBezierColour(colour, step);
  EXPECT_EQ(colour, 235);
  EXPECT_EQ(step, -1);
  for (int i = 0; i < 235; ++i) NextBezierColour(colour, step);
  EXPECT_EQ(colour, 0);
  EXPECT_EQ(step, 1);
  struct Case {
    int beziers, curves;
  } cases[] = {{1, 1}, {2, 1}, {3, 2}, {4, 2}, {20, 10}};
  for (const Case& c : cases) EXPECT_EQ(BezierCurveCount(c.beziers), c.curves) << c.beziers;
}

class BezierRunTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    canvas = std::make_unique<ModuleCanvas>(160, 120);
    canvas->attach(m);
    // Beziers, Symmetry, Trail Length, Width, Speed, Duration, X/Y Tiling, Tile Type
    ModuleCanvas::SetValues(m, {3, 1, 1, 3, 5, 30, 1, 1, 0, 1});
    InstallBezierOps(&m);
    crt_srand(11);
  }
  void TearDown() override {
    m.Release(&m);
    canvas.reset();
    TempRoot::TearDown();
  }
  EffectModule m;
  std::unique_ptr<ModuleCanvas> canvas;
};

TEST_F(BezierRunTest, ShortTrailIsErasedThreeFramesLaterAndWipedAtTheEnd) {
  struct Case {
    int symmetry, tiles, tileType, width;
  } cases[] = {{1, 1, 0, 3}, {5, 1, 0, 1}, {1, 3, 1, 7}, {3, 2, 2, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.symmetry << " " << c.tiles << " " << c.tileType << " " << c.width);
    canvas->clear();
    m.controls[1].value = c.symmetry;
    m.controls[3].value = c.width;
    m.controls[6].value = m.controls[7].value = c.tiles;
    m.controls[8].value = c.tileType;
    m.Allocate(&m);
    m.Start(&m);
    BezierState& s = g_bezier;
    ASSERT_EQ(s.trail, 3);
    for (int f = 0; f < 3; ++f) m.Step(&m);
    EXPECT_EQ(s.tail, 3);  // three frames shown, none erased
    EXPECT_GT(canvas->lit(), 0);
    m.Step(&m);
    EXPECT_EQ(s.tail, 4);
    for (int f = 0; f < 50; ++f) m.Step(&m);
    EXPECT_GT(canvas->lit(), 0);
    // The end of the chain's time wipes the remaining trail: the eraser retraces every pixel.
    s.endTime = GetTickCount() - 1;
    m.Step(&m);
    EXPECT_EQ(canvas->lit(), 0);
    EXPECT_EQ(s.colour, 0);  // a new chain has started
    m.Release(&m);
  }
}

TEST_F(BezierRunTest, WidthFollowingASourceErasesOldFramesWithTheirOwnWidth) {
  m.controls[3].source = kOscillate;
  m.controls[3].RangeLo = 1;
  m.controls[3].RangeHi = 40;
  m.controls[3].Sense = 10;
  m.controls[3].min = 1;
  m.controls[3].max = 200;
  m.Allocate(&m);
  m.Start(&m);
  int widths = 0, last = -1;
  for (int f = 0; f < 60; ++f) {
    m.Step(&m);
    if (g_bezier.current.penWidth != last) ++widths, last = g_bezier.current.penWidth;
  }
  EXPECT_GT(widths, 3);
  g_bezier.endTime = GetTickCount() - 1;
  m.Step(&m);
  EXPECT_EQ(canvas->lit(), 0);
}

TEST_F(BezierRunTest, FullTrailIsNeverErasedAndReleaseWhileEndingKeepsTheTrail) {
  m.controls[2].value = 100;
  m.Allocate(&m);
  m.Start(&m);
  for (int f = 0; f < 20; ++f) m.Step(&m);
  EXPECT_EQ(g_bezier.tail, 0);
  EXPECT_EQ(g_bezier.head, 20);
  const int shown = canvas->lit();
  g_bezier.endTime = GetTickCount() - 1;
  m.Step(&m);
  EXPECT_GE(canvas->lit(), shown);  // nothing wiped; the new chain draws over the old curves
  // A short trail released while the saver ends (running flag clear) stays on the screen.
  m.controls[2].value = 1;
  m.Start(&m);
  for (int f = 0; f < 10; ++f) m.Step(&m);
  canvas->clear();
  for (int f = 0; f < 2; ++f) m.Step(&m);
  const int before = canvas->lit();
  g_running = false;
  m.Release(&m);
  g_running = true;
  EXPECT_EQ(canvas->lit(), before);
  // While the saver runs, Release wipes the trail.
  canvas->clear();
  m.Allocate(&m);
  m.Start(&m);
  for (int f = 0; f < 10; ++f) m.Step(&m);
  EXPECT_GT(canvas->lit(), 0);
  m.Release(&m);
  EXPECT_EQ(canvas->lit(), 0);
  EXPECT_EQ(m.Step(&m), 0);  // no history: nothing drawn, no fault
  EXPECT_EQ(canvas->lit(), 0);
}

}  // namespace
}  // namespace quarnix
