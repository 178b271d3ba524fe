#include "stain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "module_canvas_test.h"
#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

// A 31 x 41 area (diagonal 50) with nodes at (0, 0) and (30, 40).
struct Fixture {
  StainState s;
  Fixture(StainNode a, StainNode b) {
    EXPECT_TRUE(AllocateStainTables(s, 31, 41));
    s.N = 2;
    s.nodes[0] = a;
    s.nodes[1] = b;
    s.diag = 50;
    FillStainTables(s);
  }
};

TEST(StainGenerators, ValuesByTable) {
  Fixture f({0, 0, 200}, {30, 40, 20});
  f.s.fx = 0.5f;
  f.s.fy = 0.25f;
  struct Case {
    int T, x, y, want;
  } cases[] = {
      // (3, 4): distances 5 and 45 of 50 give rings 23 and 212.
      {0, 3, 4, 23 ^ 212},
      {2, 3, 4, 235},
      {4, 3, 4, 23 | 212},
      // W = 25 * 200 + 2025 * 20 = 45500, S = 2050 >> 2 = 512: 88.
      {1, 3, 4, 88},
      {3, 10, 20, 5 ^ 5},
      {3, 11, 8, 5 ^ 2},
      {5, 0, 0, 0},   // at a node's own position the field is 0
      {5, 30, 40, 0},
  };
  for (const Case& c : cases) {
    if (c.want < 0) continue;
    EXPECT_EQ(StainValue(f.s, c.T, c.x, c.y), c.want) << "T" << c.T << " " << c.x << "," << c.y;
  }
  // Checker: generator 1 on even x + y, generator 2 on odd.
  EXPECT_EQ(StainValue(f.s, 6, 3, 5), StainValue(f.s, 1, 3, 5));
  EXPECT_EQ(StainValue(f.s, 6, 3, 4), 235);
  // The band generators pick by generator 1's index: 88 is band (88 / 20) % 3 = 1.
  EXPECT_EQ(StainValue(f.s, 7, 3, 4), StainValue(f.s, 1, 3, 4));
  EXPECT_EQ(StainValue(f.s, 8, 3, 4), StainValue(f.s, 0, 30 - 3, 4));
  EXPECT_EQ(StainValue(f.s, 9, 3, 4), StainValue(f.s, 1, 3, 40 - 4));
}

TEST(StainGenerators, FieldUsesArithmeticShiftsAndNegativeSquares) {
  // (5, 5) between (0, 0) colour 235 and (10, 0) colour 200: sx = -17400, sy = -1400,
  // shifted to -1088 and -88; sqrt(1191488) = 1091, shifted by 7: 8.
  Fixture f({0, 0, 235}, {10, 0, 200});
  EXPECT_EQ(StainValue(f.s, 5, 5, 5), 8);
  EXPECT_EQ(FieldRoot(-1), INT32_MIN);
  EXPECT_EQ(FieldRoot(1191488), 1091);
  // INT32_MIN >> 7 = -16777216, whose truncating remainder by 236 is -212: index 44.
  EXPECT_EQ(StainIndex(FieldRoot(-5) >> 7), 44);
  EXPECT_EQ(StainIndex(-1), 255);
  EXPECT_EQ(StainIndex(500), 28);
  // Weighted colour with every distance 0 divides by nothing: 0.
  Fixture same({7, 7, 100}, {7, 7, 50});
  EXPECT_EQ(StainValue(same.s, 1, 7, 7), 0);
}

TEST(StainGenerators, FoldedStretchesGoForwardsAndBackwards) {
  int got[10];
  for (int k = 0; k < 10; ++k) got[k] = FoldedSample(k, 4);
  const int want[10] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1};
  for (int k = 0; k < 10; ++k) EXPECT_EQ(got[k], want[k]) << k;
}

class StainRunTest : public plat::testing::TempRoot {
 protected:
  void make(int w, int h) {
    canvas = std::make_unique<ModuleCanvas>(w, h);
    canvas->attach(m);
    // Nodes, Folding, Type, Image Duration; slots 10-12 tiling
    ModuleCanvas::SetValues(m, {2, 0, 0, 5});
    m.controls[10].value = m.controls[11].value = 1;
    InstallStainOps(&m);
    crt_srand(21);
  }
  void TearDown() override {
    if (m.Release) m.Release(&m);
    canvas.reset();
    TempRoot::TearDown();
  }
  int index(int x, int y) const { return static_cast<int>((canvas->at(x, y) >> 8) & 0xFF); }
  EffectModule m;
  std::unique_ptr<ModuleCanvas> canvas;
};

TEST_F(StainRunTest, RandomTypePicksGeneratorAndNodeCount) {
  make(64, 48);
  m.Allocate(&m);
  std::set<int> generators, counts2, counts4;
  for (int i = 0; i < 200; ++i) {
    ModuleCanvas::SetValues(m, {2, 0, 10, 5});
    m.Start(&m);
    counts2.insert(g_stain.N);
    generators.insert(g_stain.T);
    ModuleCanvas::SetValues(m, {4, 0, 10, 5});
    m.Start(&m);
    counts4.insert(g_stain.N);
  }
  EXPECT_EQ(counts2, std::set<int>({2}));
  EXPECT_EQ(counts4, std::set<int>({2, 3, 4}));
  EXPECT_EQ(generators.size(), 10u);
  ModuleCanvas::SetValues(m, {3, 3, 7, 5});
  m.Start(&m);
  EXPECT_EQ(g_stain.F, 6);  // "Folding" set by the user counts double
  EXPECT_EQ(g_stain.T, 7);
  for (int i = 0; i < g_stain.N; ++i) {
    EXPECT_GE(g_stain.nodes[i].x, 4);
    EXPECT_LT(g_stain.nodes[i].x, 4 + 63 - 8);
    if (i % 2 == 0) {
      EXPECT_GE(g_stain.nodes[i].colour, 235 - 58);
    } else {
      EXPECT_LE(g_stain.nodes[i].colour, 58);
    }
  }
}

TEST_F(StainRunTest, WideTileGrowsFromAHorizontalLineAndShowsTheFieldMirrored) {
  make(101, 41);  // tw 100, th 40: r = 20, complete after 21 rings
  m.Allocate(&m);
  m.Start(&m);
  const int T = g_stain.T;
  ASSERT_EQ(T, 0);
  for (int k = 0; k < 5; ++k) EXPECT_EQ(m.Step(&m), 0);
  EXPECT_EQ(g_stain.growth, 20);
  // Rings 0..19 cover x 1..99, y 1..39; (x, Y) shows the value of (x, 40 - Y).
  for (int y = 1; y < 40; y += 3)
    for (int x = 1; x < 100; x += 7)
      ASSERT_EQ(index(x, y), StainIndex(StainValue(g_stain, T, x, 40 - y))) << x << "," << y;
  EXPECT_EQ(canvas->at(0, 0), 0u);
  EXPECT_EQ(m.Step(&m), 0);  // the 21st ring, then the picture is complete
  EXPECT_EQ(g_stain.growth, 0);
  EXPECT_EQ(canvas->lit(), 101 * 41);
  // Held for "Image Duration" seconds: nothing drawn.
  EXPECT_EQ(m.Step(&m), 42);
  Sleep(5001);
  EXPECT_EQ(m.Step(&m), 0);
  EXPECT_EQ(g_stain.growth, 4);
}

TEST_F(StainRunTest, TilesFoldingAndUnadmittedFirstTileAllDraw) {
  struct Case {
    int folding, tiles, tileType;
  } cases[] = {{3, 1, 0}, {1, 2, 0}, {0, 3, 1}, {2, 2, 2}, {0, 2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.folding << " " << c.tiles << " " << c.tileType);
    make(120, 90);
    ModuleCanvas::SetValues(m, {3, c.folding, 4, 1});
    m.controls[10].value = m.controls[11].value = c.tiles;
    m.controls[12].value = c.tileType;
    m.Allocate(&m);
    m.Start(&m);
    for (int k = 0; k < 6; ++k) m.Step(&m);
    EXPECT_GT(canvas->lit(), 400);
    m.Release(&m);
  }
}

TEST_F(StainRunTest, NothingToDrawSkipsWithoutFault) {
  // Tile type 1 on one tile admits nothing: every step completes the picture at once.
  make(64, 48);
  m.controls[12].value = 1;
  m.Allocate(&m);
  m.Start(&m);
  EXPECT_EQ(m.Step(&m), 0);
  EXPECT_EQ(m.Step(&m), 42);  // held
  EXPECT_EQ(canvas->lit(), 0);
  m.Release(&m);
  // Without buffers nothing is drawn.
  m.controls[12].value = 0;
  m.Start(&m);
  EXPECT_EQ(m.Step(&m), 42);
  EXPECT_EQ(canvas->lit(), 0);
  // An area too small for nodes is never drawn; no division by zero.
  for (int w : {1, 8, 9}) {
    make(w, 40);
    m.Allocate(&m);
    m.Start(&m);
    EXPECT_EQ(m.Step(&m), 42) << w;
    EXPECT_EQ(canvas->lit(), 0) << w;
    m.Release(&m);
  }
  // A failed allocation says so.
  make(64, 48);
  m.width = 0;
  m.Allocate(&m);
  auto events = plat::testing::event_lines();
  EXPECT_NE(std::find(events.begin(), events.end(), "debug Could not allocate buffers"), events.end());
}

}  // namespace
}  // namespace quarnix
