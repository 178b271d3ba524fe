/*
 * Checks the Pattern module in two ways. The first tests call PatternPixel, PatternTurbulence and
 * FoldLine directly, mostly on a small state with hand-made wave sums, so the expected numbers can
 * be worked out on paper. The others run the whole module through Allocate, Start and Step on a
 * ModuleCanvas and compare the painted indices with PatternPixel or with their own mirror images.
 * These runs share the global g_pattern, so a test that calls make again first releases the
 * module, deletes the canvas and tears the root down.
 */
#include "pattern.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "module_canvas_test.h"
#include "module_table.h"
#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

// An 8 x 6 picture with C(x) = 1000x + 100 and R(y) = 3000y + 50.
PatternState hand_state() {
  // The sums are linear in x and y, so an expected index follows by hand: at (2, 1) C is 2100 and
  // R is 3050, and 5150 >> 6 gives 80. Both sum arrays have one extra zero entry past the
  // picture's edge.
  PatternState s;
  s.width = 8, s.height = 6, s.lastX = 7, s.lastY = 5;
  s.colSums.reset(new std::int32_t[9]());
  s.rowSums.reset(new std::int32_t[7]());
  s.waveTable.reset(new std::int32_t[2048]());
  for (int x = 0; x < 8; ++x) s.colSums[x] = 1000 * x + 100;
  for (int y = 0; y < 6; ++y) s.rowSums[y] = 3000 * y + 50;
  s.shift = 6;
  s.bandSize = 2049;
  return s;
}

// A shifted sum above 235 wraps modulo 236: type 9 at (1, 0) sums to 15050 + 6100 = 21150, which
// >> 6 is 330, and 330 - 236 = 94. For type 18 at (2, 2) the mirrored point (5, 3) gives 14150 >>
// 5 = 442, hence 206.
TEST(PatternModule, GeneratorsByTheirFormulas) {
  PatternState s = hand_state();
  struct Case {
    int type, x, y, value;
  } cases[] = {
      {0, 2, 1, 80},    // (2100 + 3050) >> 6
      {1, 2, 1, 221},   // band 2: R(4) + C(2) = 14150
      {1, 0, 0, 2},     // band 0 keeps the sum
      {9, 3, 1, 96},    // (3 + 1) and 3 = 0 keeps the sum
      {9, 2, 1, 127},   // 3: R(1) + C(5)
      {9, 1, 0, 94},    // 1: R(5) + C(6)
      {11, 3, 3, 156},  // (12150 and 10150) >> 6
      {11, 0, 0, 2},
      {12, 2, 1, 91},
      {13, 2, 1, 174},
      {14, 2, 1, 111},  // g = 1: the point moves to (102 mod 7, 101 mod 5) = (4, 1)
      {18, 3, 2, 71},   // odd: >> 7
      {18, 2, 2, 206},  // even: the mirrored point, >> 5
  };
  for (const Case& c : cases) {
    s.patternType = c.type;
    EXPECT_EQ(PatternPixel(s, c.x, c.y), c.value) << "type " << c.type << " at " << c.x << "," << c.y;
  }
  // Signed sums (types 3..8) are taken as absolute values by the generator.
  s.colSums[3] = -5000;
  s.patternType = 3;
  // Without the absolute value, -1950 >> 6 would be -31, outside the index range.
  EXPECT_EQ(PatternPixel(s, 3, 1), 30);  // |-5000 + 3050| >> 6
}

// Distances are taken from the centre (3, 2), and the factor multiplies the point itself: with
// rho^2 = 13 and K = 6.5, (6, 4) becomes (12, 8) and wraps to (4, 2). The 18150 in two of the
// scales is C(6) + R(4), the wave sum at the tested point.
TEST(PatternModule, TurbulenceRules) {
  PatternState s = hand_state();
  s.turbulenceOn = true;
  struct Case {
    int rule;
    float K;
    int x, y, wantX, wantY;
  } cases[] = {
      {3, 13.0f, 6, 4, 6, 4},  // rho^2 = 9 + 4 = 13: factor 1
      {3, 6.5f, 6, 4, 4, 2},   // factor 2, then modulo the width and height
      {1, 18150.0f * 2048.0f / 511.5f, 6, 4, 2, 1},  // the sine peak: factor 0.49997
      {4, 18150.0f * 2048.0f / 511.5f, 6, 4, 0, 0},  // rule 1 again from (2, 1)
      {0, 1e9f, 6, 4, 0, 0},   // a tiny angle: factor near 0
  };
  for (const Case& c : cases) {
    s.turbulenceType = c.rule;
    s.turbulenceScale = c.K;
    int x = c.x, y = c.y;
    PatternTurbulence(s, x, y);
    EXPECT_EQ(x, c.wantX) << "rule " << c.rule;
    EXPECT_EQ(y, c.wantY) << "rule " << c.rule;
  }
}

TEST(PatternModule, FoldedLinesRunForwardThenMirrored) {
  const std::uint8_t v[8] = {10, 11, 12, 13, 14, 15, 16, 17};
  std::uint8_t out[12];
  // fw = 5 uses six values, v[0] to v[5]. The turning value 15 appears once, and after ten pixels
  // the line starts over with 10.
  FoldLine(v, 5, 12, out);
  const std::uint8_t want[12] = {10, 11, 12, 13, 14, 15, 14, 13, 12, 11, 10, 11};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(out[i], want[i]) << i;
}

class PatternRunTest : public plat::testing::TempRoot {
 protected:
  // The module is released while the canvas whose dc it was given still exists. Loops that delete
  // their canvas set the pointer to null, which delete ignores.
  void TearDown() override {
    PatternRelease(&m);
    delete canvas;
    TempRoot::TearDown();
  }
  // waves, turbulence, type, duration, turbulence type, density, wave type, folding,
  // -, strength, tiles x, y, tile type
  void make(int w, int h, std::vector<int> values) {
    TempRoot::SetUp();
    canvas = new ModuleCanvas(w, h);
    canvas->clear();
    int i = 0;
    for (int v : values) m.controls[i++].value = v;
    m.width = w, m.height = h, m.dc = canvas->dc;
    // The ops must be in place before the calls through m, and Start follows Allocate. The fixed
    // seed repeats the same random draws on each run.
    InstallPatternOps(&m);
    crt_srand(23);
    m.Allocate(&m);
    m.Start(&m);
  }
  EffectModule m;
  ModuleCanvas* canvas = nullptr;
};

TEST_F(PatternRunTest, EightyStepsPaintAFullScreenAndTheNextStartsTheHold) {
  make(640, 480, {2, 0, 0, 30, 1, 50, 1, 0, 0, 1, 1, 1, 0});
  ASSERT_TRUE(g_pattern.allocated);
  // A height of 480 has 240 rings, so 80 steps mean three rings a step.
  for (int i = 0; i < 80; ++i) ASSERT_EQ(m.Step(&m), 0);
  EXPECT_EQ(canvas->lit_count(), 640 * 480);
  EXPECT_EQ(g_pattern.ring.left, 240);  // moved in, not yet restarted
  EXPECT_EQ(m.Step(&m), 0);            // the end of the pattern
  EXPECT_EQ(g_pattern.ring.left, 0);   // the next one is set up...
  EXPECT_EQ(m.Step(&m), 42);           // ...and waits out the hold
}

TEST_F(PatternRunTest, EveryGeneratorPaintsItsImageUpsideDownInAnimatedEntries) {
  for (int type = 0; type <= 20; ++type) {
    SCOPED_TRACE(type);
    // 40 x 30 has 15 rings, done in the five steps below. Wave types run from 1 to 6 here because
    // 0 asks for a random one.
    make(40, 30, {3, type % 3 == 0 ? 0 : 60, type, 30, type % 5, 50, 1 + type % 6, 0, 0, 1, 1, 1, 0});
    const PatternState& s = g_pattern;
    EXPECT_EQ(s.patternType, type);
    for (int i = 0; i < 5; ++i) m.Step(&m);
    int wrong = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        const int v = PatternPixel(s, x, 29 - y);
        ASSERT_LT(v, 236) << x << "," << y;
        wrong += canvas->index(x, y) != v;
      }
    EXPECT_EQ(wrong, 0);
    // make builds a new root and canvas on each pass, so the old ones are undone here in the same
    // order as in TearDown.
    PatternRelease(&m);
    delete canvas;
    canvas = nullptr;
    TempRoot::TearDown();
  }
}

TEST_F(PatternRunTest, FoldingMirrorsEachRingsRowAndColumn) {
  make(40, 30, {2, 0, 0, 30, 1, 50, 2, 1, 0, 1, 1, 1, 0});  // folding 1: f = 2
  const PatternState& s = g_pattern;
  EXPECT_EQ(s.folding, 2);
  m.Step(&m);
  // Ring 0: fw = 20; 21 values along the top from x = 0.
  std::uint8_t values[21], row[40];
  // One value more than fw is needed, as the line turns on values[20]; pixels 19 and 21 both show
  // values[19].
  for (int i = 0; i <= 20; ++i) values[i] = PatternPixel(s, i, 0);
  FoldLine(values, 20, 40, row);
  for (int x = 1; x < 39; ++x) {
    EXPECT_EQ(canvas->index(x, 0), row[x]) << x;  // copied to the top
    EXPECT_EQ(canvas->index(x, 29), row[x]) << x;
  }
  EXPECT_EQ(canvas->index(19, 0), canvas->index(21, 0));
}

TEST_F(PatternRunTest, TilesCopyTheRingMirroredAndSkipRefusedTiles) {
  make(40, 30, {2, 0, 0, 30, 1, 50, 1, 0, 0, 1, 2, 1, 1});  // 2 x 1, tile type 1
  for (int i = 0; i < 6; ++i) m.Step(&m);
  // The tiles are 20 pixels wide, and tile type 1 refuses the left one.
  EXPECT_EQ(canvas->lit_count(0, 0, 20, 30), 0);
  EXPECT_EQ(canvas->lit_count(20, 0, 40, 30), 20 * 30);
  PatternRelease(&m);
  delete canvas;
  TempRoot::TearDown();
  make(40, 30, {2, 0, 0, 30, 1, 50, 1, 0, 0, 1, 2, 2, 0});  // 2 x 2, every tile
  for (int i = 0; i < 4; ++i) m.Step(&m);
  EXPECT_EQ(canvas->lit_count(), 40 * 30);
  // Each pixel of the top left 20 x 15 tile is compared with its mirror image in the other three.
  int differ = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = 0; x < 20; ++x) {
      const int v = canvas->index(x, y);
      differ += v != canvas->index(39 - x, y) || v != canvas->index(x, 29 - y) || v != canvas->index(39 - x, 29 - y);
    }
  EXPECT_EQ(differ, 0);
}

TEST_F(PatternRunTest, RandomTypeAndTurbulenceDraws) {
  // Here 21, 5 and 0 ask for a random type, turbulence type and wave type, while the 5 for waves
  // is an upper limit.
  make(40, 30, {5, 0, 21, 30, 5, 50, 0, 0, 0, 1, 1, 1, 0});
  std::set<int> types, waves, turbulence, waveTypes;
  for (int i = 0; i < 300; ++i) {
    m.Start(&m);
    types.insert(g_pattern.patternType);
    waves.insert(g_pattern.waves);
    turbulence.insert(g_pattern.turbulenceType);
    waveTypes.insert(g_pattern.waveType);
    EXPECT_FALSE(g_pattern.turbulenceOn);
  }
  EXPECT_EQ(types.size(), 21u);
  EXPECT_EQ(*types.rbegin(), 20);
  EXPECT_EQ(waves, (std::set<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(turbulence.size(), 5u);
  EXPECT_EQ(waveTypes, (std::set<int>{1, 2, 3, 4, 5, 6}));
  // Turbulence 100 switches it on about one time in three.
  m.controls[1].value = 100;
  int on = 0;
  for (int i = 0; i < 300; ++i) {
    m.Start(&m);
    on += g_pattern.turbulenceOn;
  }
  // One start in three makes about 100 of 300, and the bounds leave 40 on either side.
  EXPECT_GT(on, 60);
  EXPECT_LT(on, 140);
  m.controls[1].value = 1;
  m.Start(&m);
  EXPECT_TRUE(g_pattern.turbulenceOn);
}

TEST_F(PatternRunTest, SmallAreasWithExtremeFoldingAndTilingEndTheirPattern) {
  struct Case {
    int w, h, folding, tilesX, tilesY, tileType;
  } cases[] = {{2, 2, 0, 1, 1, 0}, {2, 2, 20, 20, 20, 2}, {3, 5, 1, 1, 1, 0},
               {7, 3, 20, 3, 1, 3}, {16, 9, 5, 20, 1, 0}, {9, 16, 2, 1, 20, 1}};
  for (const Case& c : cases) {
    for (int type = 0; type <= 20; type += 4) {
      SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " fold " << c.folding << " type " << type);
      make(c.w, c.h, {30, 100, type, 0, 5, 0, 0, c.folding, 0, 1, c.tilesX, c.tilesY, c.tileType});
      // The ring's left edge leaves 0 as painting moves inwards and returns to 0 when the next
      // pattern is set up. The step limits keep a pattern that fails to end from hanging the test.
      int steps = 0;
      while (g_pattern.ring.left == 0 && steps < 10) m.Step(&m), ++steps;  // moved in
      while (g_pattern.ring.left != 0 && steps < 40) m.Step(&m), ++steps;  // and ended
      EXPECT_LT(steps, 40);
      for (int y = 0; y < c.h; ++y)
        for (int x = 0; x < c.w; ++x) EXPECT_LT(canvas->index(x, y), 236);
      PatternRelease(&m);
      delete canvas;
      canvas = nullptr;
      TempRoot::TearDown();
    }
  }
}

TEST_F(PatternRunTest, AnAreaOnePixelWideDrawsNothing) {
  make(1, 30, {2, 0, 14, 30, 1, 50, 1, 0, 0, 1, 1, 1, 0});
  // A width of 1 leaves the state unallocated, and Step must still return 0.
  EXPECT_FALSE(g_pattern.allocated);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.Step(&m), 0);
  EXPECT_EQ(canvas->lit_count(), 0);
}

}  // namespace
}  // namespace quarnix
