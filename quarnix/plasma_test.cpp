#include "plasma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "module_canvas_test.h"
#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

TEST(PlasmaModule, RoughnessFactors) {
  EXPECT_FLOAT_EQ(PlasmaRoughness(1), 0.05f);
  EXPECT_FLOAT_EQ(PlasmaRoughness(20), 1.0f);
  EXPECT_FLOAT_EQ(PlasmaRoughness(99), 4.95f);
  std::set<int> seen;
  crt_srand(1);
  for (int i = 0; i < 2000; ++i) {
    const float r = PlasmaRoughness(100);
    ASSERT_GE(r, 1.0f);
    ASSERT_LE(r, 3.95f + 1e-5f);
    seen.insert(static_cast<int>(std::lround(r / 0.05f)));
  }
  EXPECT_EQ(seen.size(), 60u);  // 20..79
}

class PlasmaRunTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override { TempRoot::SetUp(); }
  void TearDown() override {
    PlasmaRelease(&m);
    delete canvas;
    TempRoot::TearDown();
  }
  void make(int w, int h, std::initializer_list<int> values = {10, 5, 1, 30}) {
    canvas = new ModuleCanvas(w, h);
    canvas->clear();
    canvas->attach(m, values);
    InstallPlasmaOps(&m);
    crt_srand(17);
  }
  EffectModule m;
  ModuleCanvas* canvas = nullptr;
};

TEST_F(PlasmaRunTest, SubdivisionFillsTheCloudWithAnimatedIndices) {
  make(33, 17);
  m.Start(&m);
  PlasmaState& s = g_plasma;
  ASSERT_TRUE(s.allocated);
  EXPECT_EQ(s.stride, 36);
  EXPECT_EQ(s.count, 1);
  EXPECT_EQ(s.endTime, kPlasmaGrowing);
  int rounds = 0, most = 0;
  while (s.count > 0) {
    PlasmaSubdivide(s, 1);
    most = std::max(most, s.count);
    ++rounds;
  }
  EXPECT_LE(most, 16);  // depth first: three more entries per level
  int zero = 0;
  for (int y = 0; y <= s.lastY; ++y)
    for (int x = 0; x <= s.lastX; ++x) {
      ASSERT_LE(s.p(x, y), 235);
      zero += s.p(x, y) == 0;
    }
  EXPECT_LE(zero, 3);
  // Progress runs along the diagonal from the screen's top-left corner (buffer row lastY).
  EXPECT_EQ(PlasmaProgress(s), 16);
  s.p(5, s.lastY - 5) = 0;
  EXPECT_EQ(PlasmaProgress(s), 5);
  s.p(0, s.lastY) = 0;
  EXPECT_EQ(PlasmaProgress(s), 0);
}

TEST_F(PlasmaRunTest, OnlyMidpointsStillAtZeroAreComputed) {
  make(5, 3);
  m.Start(&m);
  PlasmaState& s = g_plasma;
  s.p(0, 0) = s.p(4, 0) = s.p(0, 2) = s.p(4, 2) = 100;
  s.p(2, 0) = 77;  // computed before by a neighbour: kept
  s.roughness = 0.0f;
  PlasmaSubdivide(s, 1);
  EXPECT_EQ(s.p(2, 0), 77);
  EXPECT_EQ(s.p(2, 2), 100);
  EXPECT_EQ(s.p(4, 1), 100);
  EXPECT_EQ(s.p(2, 1), 100);  // the centre is the plain average, always
  // Values pushed below 0 become 5, above 235 become 231.
  s.p(0, 0) = s.p(4, 0) = s.p(0, 2) = s.p(4, 2) = 0;
  s.p(2, 0) = s.p(2, 2) = s.p(0, 1) = s.p(4, 1) = 0;
  s.roughness = 1000.0f;
  s.count = 0;
  s.work[++s.count] = PlasmaRect{0, 0, 4, 2};
  PlasmaSubdivide(s, 1);
  for (int v : {s.p(2, 0), s.p(4, 1), s.p(2, 2), s.p(0, 1)}) EXPECT_TRUE(v == 5 || v == 231) << v;
}

TEST_F(PlasmaRunTest, TheWorkStackNeverOutgrowsItsRoom) {
  make(64, 64);
  m.Start(&m);
  PlasmaState& s = g_plasma;
  // With 46 entries the popped rectangle's four quarters still fit (49)...
  for (int i = 2; i <= 46; ++i) s.work[i] = PlasmaRect{0, 0, 63, 63};
  s.count = 46;
  PlasmaSubdivide(s, 1);
  EXPECT_EQ(s.count, 49);
  // ...with 49 they do not: the rectangle is left undivided and nothing is written
  // past the stack.
  PlasmaSubdivide(s, 1);
  EXPECT_EQ(s.count, 48);
  while (s.count > 0) {
    PlasmaSubdivide(s, 1);
    ASSERT_LE(s.count, kPlasmaStack);
  }
}

TEST_F(PlasmaRunTest, TheFinishedCloudIsShownWholeUpsideDownAndHeld) {
  make(64, 48, {10, 5, 3, 30});
  PlasmaState& s = g_plasma;
  EXPECT_EQ(m.Step(&m), 0);  // no buffers yet: nothing
  EXPECT_EQ(canvas->lit_count(), 0);
  m.Start(&m);
  int steps = 0;
  while (!s.done && steps < 100) {
    EXPECT_EQ(m.Step(&m), 0);
    ++steps;
  }
  ASSERT_TRUE(s.done);
  EXPECT_EQ(s.count, 0);
  EXPECT_NE(s.endTime, kPlasmaGrowing);
  // Row 0 of the buffer is the bottom row of the screen.
  int mismatched = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) mismatched += canvas->index(x, y) != s.p(x, 47 - y);
  EXPECT_EQ(mismatched, 0);
  canvas->clear();
  m.Step(&m);  // held: nothing drawn, nothing computed
  EXPECT_EQ(canvas->lit_count(), 0);
  s.endTime = GetTickCount() - 1;
  m.Step(&m);
  EXPECT_FALSE(s.done);
  EXPECT_GT(s.count, 0);  // a new cloud grows
  EXPECT_EQ(s.endTime, kPlasmaGrowing);
}

TEST_F(PlasmaRunTest, TheGrowingCloudIsMirroredIntoTheFourQuarters) {
  make(320, 240);
  PlasmaState& s = g_plasma;
  m.Start(&m);
  for (int i = 0; i < 400 && canvas->lit_count(0, 0, 10, 10) == 0; ++i) {
    s.nextUpdate = 0;
    m.Step(&m);
  }
  ASSERT_GT(s.count, 0) << "shown only when finished";
  EXPECT_GT(s.shownRows, 62);
  // The top-left quarter, mirrored about (lastX, lastY) into the other three.
  int differ = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      const int v = canvas->index(x, y);
      differ += v != canvas->index(319 - x, y) || v != canvas->index(x, 239 - y) ||
                v != canvas->index(319 - x, 239 - y);
    }
  EXPECT_EQ(differ, 0);
}

TEST_F(PlasmaRunTest, AnAreaTooSmallForACloudDrawsNothing) {
  make(1, 40);
  m.Start(&m);
  EXPECT_FALSE(g_plasma.allocated);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(m.Step(&m), 0);
  EXPECT_EQ(canvas->lit_count(), 0);
}

}  // namespace
}  // namespace quarnix
