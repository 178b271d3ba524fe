#include "star.h"

#include <gtest/gtest.h>

#include <cmath>

#include "module_canvas_test.h"
#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

TEST(StarCamera, ProjectsInFrontAndRefusesTheEyePlaneAndBehind) {
  StarCamera* c = CreateStarCamera(nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->width, 320.0);
  EXPECT_EQ(c->halfHeight, 100.0);
  EXPECT_EQ(c->centre[2], -125.0);
  struct Case {
    double x, y, z;
    int result, sx, sy;
  } cases[] = {
      {0, 0, 0, 0, 160, 100},
      {10, 10, 75, 0, 170, 90},         // t = 200: one to one
      {-10, -10, 75, 0, 150, 110},
      {1, 1, -124, 0, 360, -100},       // t = 1
      {-0.3, 0.3, 75, 0, 159, 99},      // 159.7 and 99.7 truncated toward zero
      {5, 5, -125, 1, 0, 0},            // on the eye plane: no finite position
      {5, 5, -125.5, 1, 0, 0},
      {1e6, -1e6, -124.9999999, 0, 1073741824, 1073741824},  // far off, held in bounds
  };
  for (const Case& k : cases) {
    StarRecord p{k.x, k.y, k.z, 7, 7};
    std::int32_t sx = 7, sy = 7;
    EXPECT_EQ(ProjectStarPoint(c, sx, sy, p), k.result) << k.z;
    EXPECT_EQ(sx, k.sx) << k.x << "," << k.z;
    EXPECT_EQ(sy, k.sy) << k.y << "," << k.z;
  }
  ResizeStarCamera(c, RECT{0, 0, 640, 480});
  std::int32_t sx, sy;
  ProjectStarPoint(c, sx, sy, StarRecord{0, 0, 0});
  EXPECT_EQ(sx, 320);
  EXPECT_EQ(sy, 240);
  EXPECT_TRUE(FreeStarCamera(c));
  EXPECT_FALSE(FreeStarCamera(nullptr));
}

TEST(StarCamera, RotationsAboutZThenXThenY) {
  const double q = 1.5707963267948966;
  struct Case {
    double a, b, c;
    double x, y, z;
  } cases[] = {
      {0, 0, q, 0, -1, 0},   // about z: x goes to -y
      {q, 0, 0, 1, 0, 0},    // about x leaves x
      {0, q, 0, 0, 0, 1},    // about y: x goes to z
      {0, 0, 0, 1, 0, 0},
  };
  for (const Case& k : cases) {
    StarRecord p{1, 0, 0};
    RotateVector3(p, k.a, k.b, k.c);
    EXPECT_NEAR(p.x, k.x, 1e-12);
    EXPECT_NEAR(p.y, k.y, 1e-12);
    EXPECT_NEAR(p.z, k.z, 1e-12);
  }
  StarRecord p{0, 1, 0};
  RotateVector3(p, q, 0, 0);  // y := y cos a + z sin a, z := z cos a - y sin a
  EXPECT_NEAR(p.y, 0, 1e-12);
  EXPECT_NEAR(p.z, -1, 1e-12);
}

class StarRunTest : public plat::testing::TempRoot {
 protected:
  static constexpr int W = 200, H = 160;
  void SetUp() override {
    TempRoot::SetUp();
    canvas = new ModuleCanvas(W, H);
    // Stars, size, speed, revolve x y z, rotation, sides, type, strength, tiles x y, tile type, symmetry
    canvas->attach(m, {20, 1, 4, 0, 0, 0, 10, 1, 0, 1, 1, 1, 0, 1});
    InstallStarOps(&m);
    crt_srand(11);
  }
  void TearDown() override {
    m.Release(&m);
    delete canvas;
    TempRoot::TearDown();
  }
  // One star travelling from a known old screen position to a known new one.
  void single_star(double x, double y, double z, int oldX, int oldY) {
    g_star.N = 1;
    g_star.stars[0] = StarRecord{x, y, z, oldX, oldY};
  }
  EffectModule m;
  ModuleCanvas* canvas = nullptr;
};

TEST_F(StarRunTest, StarsZeroFliesATubeOfTwentyAndOneStarABox) {
  m.controls[0].value = 0;
  m.Allocate(&m);
  m.Start(&m);
  EXPECT_TRUE(g_star.ringMode);
  EXPECT_EQ(g_star.N, 20);
  for (int i = 0; i < 20; ++i) {
    const StarRecord& s = g_star.stars[i];
    EXPECT_NEAR(std::hypot(s.x, s.y), 90.0, 1e-3);
    EXPECT_GE(s.z, 200.0);
    EXPECT_LE(s.z, 350.0);
  }
  m.controls[0].value = 1;
  m.Start(&m);
  EXPECT_FALSE(g_star.ringMode);
  EXPECT_EQ(g_star.N, 1);
  const StarRecord& s = g_star.stars[0];
  EXPECT_GE(s.x, -400.0);
  EXPECT_LE(s.x, 400.0);
  EXPECT_GE(s.z, 0.0);
  EXPECT_LE(s.z, 800.0);
  for (int f = 0; f < 60; ++f) m.Step(&m);
  EXPECT_EQ(g_star.colour, 60);
}

TEST_F(StarRunTest, AStarPassingTheEyeIsPlacedAnewWithoutDrawing) {
  m.controls[2].value = 60;
  m.Allocate(&m);
  m.Start(&m);
  canvas->clear();
  single_star(0, 0, -100, 100, 80);  // moves to -160: behind the eye
  crt_srand(3);
  m.Step(&m);
  EXPECT_EQ(canvas->lit_count(), 0);
  EXPECT_GT(g_star.stars[0].z, -125.0);
  // Landing exactly on the eye plane counts as behind too.
  single_star(0, 0, -65, 100, 80);
  m.Step(&m);
  EXPECT_EQ(canvas->lit_count(), 0);
  EXPECT_GE(g_star.stars[0].z, 0.0);
  // A star in front draws its streak from the old to the new position.
  single_star(10, 10, 135, 100, 80);  // to z = 75: (110, 70)
  m.Step(&m);
  EXPECT_EQ(g_star.stars[0].sx, 110);
  EXPECT_EQ(g_star.stars[0].sy, 70);
  EXPECT_TRUE(canvas->lit(101, 79));
  EXPECT_TRUE(canvas->lit(110, 70));
  EXPECT_TRUE(canvas->lit(105, 75));
  // An old position on the edge of the area is not drawn from.
  canvas->clear();
  single_star(10, 10, 135, 0, 80);
  m.Step(&m);
  EXPECT_EQ(canvas->lit_count(), 0);
}

TEST_F(StarRunTest, SymmetryRepeatsTheStreakAboutTheCentre) {
  m.controls[13].value = 4;
  m.Allocate(&m);
  m.Start(&m);
  canvas->clear();
  single_star(0, 40, 75, 100, 30);  // (100, 30) to (100, 40): above the centre (100, 80)
  m.Step(&m);
  // A quarter turn apart: above, right of, below and left of the centre.
  EXPECT_TRUE(canvas->lit(100, 35));
  EXPECT_TRUE(canvas->lit(100, 125));
  EXPECT_TRUE(canvas->lit(55, 80) || canvas->lit(54, 80));
  EXPECT_TRUE(canvas->lit(145, 80) || canvas->lit(146, 80));
  EXPECT_EQ(canvas->lit_count(95, 60, 106, 101), 0);  // nothing near the centre
}

TEST_F(StarRunTest, TileTypeOneDrawsHalfSizeInTheOddTilesOnly) {
  // Size 8, six sides: a hexagon stamp; in a 2 x 2 grid it is drawn at half size.
  m.controls[1].value = 8;
  m.controls[7].value = 6;
  m.controls[8].value = 1;
  m.controls[10].value = 2;
  m.controls[11].value = 2;
  m.controls[12].value = 1;
  m.Allocate(&m);
  m.Start(&m);
  canvas->clear();
  single_star(20, 20, 75, 100, 60);  // (100, 60) to (120, 60)
  m.Step(&m);
  EXPECT_EQ(canvas->lit_count(0, 0, 100, 80), 0);     // tile (0, 0)
  EXPECT_EQ(canvas->lit_count(100, 80, 200, 160), 0);  // tile (1, 1)
  EXPECT_GT(canvas->lit_count(100, 0, 200, 80), 0);    // tile (1, 0)
  EXPECT_GT(canvas->lit_count(0, 80, 100, 160), 0);    // tile (0, 1)
  // In tile (1, 0) the streak runs from (150, 30) to (160, 30), stamped 4 pixels wide.
  EXPECT_TRUE(canvas->lit(155, 30));
  EXPECT_FALSE(canvas->lit(155, 36));
  EXPECT_FALSE(canvas->lit(155, 24));
}

TEST_F(StarRunTest, AStreakToAPointJustInFrontOfTheEyeIsCutAtTheScreen) {
  m.controls[1].value = 4;  // triangles of radius 4 along the streak
  m.controls[7].value = 3;
  m.controls[8].value = 1;
  m.controls[2].value = 1;
  m.Allocate(&m);
  m.Start(&m);
  canvas->clear();
  single_star(50, 0, -123.99999, 100, 80);  // to t = 1e-5: a billion pixels to the right
  m.Step(&m);
  EXPECT_GT(g_star.stars[0].sx, 100000000);
  EXPECT_TRUE(canvas->lit(150, 80));
  EXPECT_TRUE(canvas->lit(198, 80));
  EXPECT_EQ(canvas->lit_count(0, 0, 95, H), 0);
}

// Star Size 4, Sides 3 and Symmetry 4. A star passing just in front of the eye makes a
// streak billions of pixels long; turned about the centre, both its ends may lie below
// the screen, level with each other. Such a streak must neither come back with a far
// end out of any integer's range nor be walked point by point (both froze the
// drawing): it draws nothing. The field flying through the eye keeps drawing.
TEST_F(StarRunTest, FarStreaksOfAFieldThroughTheEyeAreCutOrLeftOut) {
  m.controls[1].value = 4;
  m.controls[7].value = 3;
  m.controls[8].value = 1;
  m.controls[2].value = 60;
  m.controls[13].value = 4;
  m.Allocate(&m);
  m.Start(&m);
  canvas->clear();
  SelectStampColours(&g_star.stamp, PALETTEINDEX(5));
  DrawStarStroke(&m, 1000000000, 178, 100, 178);        // level, below the screen's reach
  DrawStarStroke(&m, 1000000000, 178, 100, 177);        // nearly level
  DrawStarStroke(&m, -1000000000, 178, 100, 178);
  ReleaseStampObjects(&g_star.stamp);
  EXPECT_EQ(canvas->lit_count(), 0);
  for (int f = 0; f < 200; ++f) m.Step(&m);
  EXPECT_GT(canvas->lit_count(), 0);
}

TEST(StarStreak, ClipsInFloatingPointToTheBox) {
  struct Case {
    double x1, y1, x2, y2;  // the new end, then the old one (where stamping starts)
    bool visible;
    double t0, t1;
  } cases[] = {
      {50, 50, 10, 10, true, 0, 1},                   // inside: kept whole
      {1e9, 50, 50, 50, true, 0, 50.0 / (1e9 - 50)},  // cut where it leaves the box
      {1e9, 178, 100, 178, false, 0, 0},              // level below the box: nothing
      {100, 1e9, 100, 178, false, 0, 0},              // old end below and moving away
      {-1e9, -1e9, 1e9, 1e9, true, 0.5 - 100 / 2e9, 0.5},  // through it
      {50, 50, -100, 50, true, 100.0 / 150, 1},      // the old end outside: cut there
      {1e300, 5, -1e300, 5, true, 0.5, 0.5},          // huge both ways: finite fractions
  };
  for (const Case& k : cases) {
    double t0 = -1, t1 = -1;
    EXPECT_EQ(ClipStreak(k.x1, k.y1, k.x2, k.y2, 0, 0, 100, 100, t0, t1), k.visible) << k.x1 << "," << k.y1;
    if (!k.visible) continue;
    EXPECT_NEAR(t0, k.t0, 1e-9) << k.x1 << "," << k.y1;
    EXPECT_NEAR(t1, k.t1, 1e-9) << k.x1 << "," << k.y1;
  }
}

TEST_F(StarRunTest, WithoutItsCameraTheModuleDrawsNothing) {
  m.Start(&m);  // no Allocate
  canvas->clear();
  for (int f = 0; f < 20; ++f) EXPECT_EQ(m.Step(&m), 0);
  EXPECT_EQ(canvas->lit_count(), 0);
}

}  // namespace
}  // namespace quarnix
