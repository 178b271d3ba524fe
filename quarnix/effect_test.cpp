#include "effect.h"

#include <gtest/gtest.h>

#include "module_canvas_test.h"
#include "sphere.h"
#include "testing/core/fixture.h"
#include "threads.h"
#include "win_crt.h"

namespace quarnix {
namespace {

TEST(EffectModule, NestedRectanglesOnAFullScreen) {
  ModuleCanvas c(640, 480);
  c.clear();
  InvertNest(c.dc, 0, 0, 639, 479, 100, 80);  // widths 639, 439, 239
  struct Case {
    int x, y;
    bool white;
  } cases[] = {
      {0, 0, true},      {638, 478, true},   {639, 10, false},  {10, 479, false},  // once
      {100, 80, false},  {538, 398, false},                                        // twice
      {200, 160, true},  {438, 318, true},                                         // three times
      {320, 240, true},  {439, 200, false},
  };
  for (const Case& k : cases) EXPECT_EQ(c.at(k.x, k.y) == 0xFFFFFF, k.white) << k.x << "," << k.y;
  EXPECT_EQ(c.at(639, 10), 0u);
}

TEST(EffectModule, RingsInvertWhatTheyCoverSoTwiceRestores) {
  ModuleCanvas c(200, 160);
  c.clear();
  InvertRings(c.dc, 0, 0, 199, 159, 30, 30);  // pen width 20
  EXPECT_EQ(c.at(100, 2), 0xFFFFFFu);         // the outer ring's top
  EXPECT_EQ(c.at(100, 80), 0u);               // no ring fits at the centre
  const int once = c.lit_count();
  EXPECT_GT(once, 1000);
  InvertRings(c.dc, 0, 0, 199, 159, 30, 30);
  EXPECT_EQ(c.lit_count(), 0);
  // The raster operation is restored afterwards.
  EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
}

TEST(EffectModule, MirrorFoldsTheTopLeftQuarterIntoTheOthers) {
  ModuleCanvas c(200, 160);
  c.clear();
  RECT mark{10, 20, 13, 23}, full{0, 0, 200, 160};
  FillRect(c.dc, &mark, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  MirrorTiles(c.dc, 200, 160, 200, 160, 1, false);
  EXPECT_GT(c.lit_count(185, 15, 193, 27), 6);   // mirrored left to right
  EXPECT_GT(c.lit_count(7, 134, 16, 143), 6);    // top to bottom
  EXPECT_GT(c.lit_count(185, 134, 193, 143), 6);  // both
  EXPECT_EQ(c.lit_count(), c.lit_count(10, 20, 13, 23) + c.lit_count(185, 15, 193, 27) +
                               c.lit_count(7, 134, 16, 143) + c.lit_count(185, 134, 193, 143));
  // Depth 2 folds the top-left 50 x 40 tile into the 100 x 80 quarter first: 16 tiles.
  c.clear();
  FillRect(c.dc, &mark, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  MirrorTiles(c.dc, 200, 160, 200, 160, 2, false);
  for (POINT p : {POINT{11, 21}, POINT{88, 21}, POINT{11, 58}, POINT{88, 58}, POINT{111, 21}, POINT{188, 138}})
    EXPECT_TRUE(c.lit(p.x, p.y) || c.lit(p.x + 1, p.y) || c.lit(p.x - 1, p.y)) << p.x << "," << p.y;
  EXPECT_EQ(c.lit_count(40, 0, 60, 160), 0);
  // The jittered copy takes its source inside the screen: a white screen stays white.
  FillRect(c.dc, &full, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  for (int depth = 1; depth <= 6; ++depth) MirrorTiles(c.dc, 200, 160, 200, 160, depth, true);
  EXPECT_EQ(c.lit_count(), 200 * 160);
}

TEST(EffectModule, StripesSkipColumnsWiderThanTheScreen) {
  ModuleCanvas c(200, 160);
  c.clear();
  InvertStripes(c.dc, 200, 160, 200, 40);  // no column; rows 0..39 and 80..119
  EXPECT_EQ(c.at(5, 10), 0xFFFFFFu);
  EXPECT_EQ(c.at(5, 50), 0u);
  EXPECT_EQ(c.at(199, 100), 0xFFFFFFu);
  EXPECT_EQ(c.at(5, 130), 0u);
  c.clear();
  InvertStripes(c.dc, 200, 160, 50, 200);  // columns 0..49 and 100..149 only
  EXPECT_EQ(c.at(10, 10), 0xFFFFFFu);
  EXPECT_EQ(c.at(60, 10), 0u);
  EXPECT_EQ(c.at(120, 150), 0xFFFFFFu);
  EXPECT_EQ(c.at(160, 10), 0u);
}

TEST(EffectModule, SphereDiscsRunThroughConsecutiveIndices) {
  ModuleCanvas c(100, 100);
  struct Case {
    int type;
    int x, y, index;
  } cases[] = {
      {1, 50, 50, 12},   // circles: the last disc (k = 0) is empty, so 4 + 8 at the centre
      {1, 50, 41, 4},    // the outer ring has the first colour
      {1, 50, 42, 5},
      {9, 41, 41, 4},    // squares reach the corners
      {9, 43, 43, 6},
      {17, 41, 50, 4},   // vertical bars move right: the first is leftmost
      {17, 44, 50, 5},
      {25, 50, 41, 4},   // horizontal bars move down
      {25, 50, 59, 10}
  };
  for (const Case& k : cases) {
    c.clear();
    DrawSphereBlob(c.dc, 50, 50, 4, 20, k.type);
    EXPECT_EQ(c.index(k.x, k.y), k.index) << k.type;
  }
  c.clear();
  DrawSphereBlob(c.dc, 50, 50, 235, 6, 1);  // colours wrap at 236
  EXPECT_EQ(c.index(50, 50), 0);
  c.clear();
  DrawSphereBlob(c.dc, 50, 50, 4, 1, 1);
  EXPECT_EQ(c.lit_count(), 0);
}

class EffectRunTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    canvas = new ModuleCanvas(200, 160);
    canvas->clear();
    // type, x strength, y strength, interval, -, -, -, -, -, strength
    canvas->attach(m, {0, 100, 80, 0, 0, 0, 0, 0, 0, 3});
    InstallEffectOps(&m);
  }
  void TearDown() override {
    delete canvas;
    TempRoot::TearDown();
  }
  EffectModule m;
  ModuleCanvas* canvas = nullptr;
};

TEST_F(EffectRunTest, IntervalZeroAppliesAnOperationOnEveryStep) {
  m.Allocate(&m);
  EXPECT_EQ(g_effect.lastX, 199);
  EXPECT_EQ(g_effect.halfHeight, 80);
  m.Start(&m);
  EXPECT_EQ(canvas->lit_count(), 0);  // nothing at Start
  EXPECT_EQ(StepModuleForFrame(&m, 1), 3);
  EXPECT_EQ(canvas->at(1, 1), 0xFFFFFFu);  // the outer rectangle inverted three times
  // A Display Interval makes the next operation wait.
  m.controls[3].value = 20;
  m.Start(&m);
  canvas->clear();
  EXPECT_EQ(m.Step(&m), 0);
  EXPECT_EQ(canvas->lit_count(), 0);
  g_effect.nextDisplay = GetTickCount();
  m.Step(&m);
  EXPECT_GT(canvas->lit_count(), 0);
}

TEST_F(EffectRunTest, SpheresCountComesFromTheXStrength) {
  m.controls[0].value = 21;
  m.Allocate(&m);
  for (int want_spheres : {0, 7}) {
    canvas->clear();
    crt_srand(9);
    const int r = crt_rand() % 8;
    m.controls[1].value = 40 - r + want_spheres;  // dx = 40 + want_spheres
    m.Start(&m);
    crt_srand(9);
    m.Step(&m);
    if (want_spheres == 0) {
      EXPECT_EQ(canvas->lit_count(), 0);
    } else {
      EXPECT_GT(canvas->lit_count(), 50);
    }
  }
}

TEST_F(EffectRunTest, TinyAreasAndUnknownTypesDrawNothing) {
  for (int type : {0, 12, 18, 21, 25}) {
    ModuleCanvas one(1, 1);
    EffectModule tiny;
    one.attach(tiny, {type, 2, 2, 0});
    InstallEffectOps(&tiny);
    tiny.Allocate(&tiny);
    tiny.Start(&tiny);
    EXPECT_EQ(tiny.Step(&tiny), 0) << type;
    EXPECT_EQ(one.lit_count(), 0) << type;
  }
  m.Allocate(&m);
  g_effect.xStrength = 2;
  ApplyScreenEffect(&m, 26);
  EXPECT_EQ(canvas->lit_count(), 0);
}

}  // namespace
}  // namespace quarnix
