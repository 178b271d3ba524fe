#include "sphere.h"

#include <gtest/gtest.h>

#include "module_canvas_test.h"
#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

TEST(SphereModule, DiameterAndDiscChoice) {
  struct Case {
    int size, tx, ty, want;
  } cases[] = {{15, 4, 4, 10}, {100, 1, 1, 100}, {100, 2, 3, 40}, {250, 20, 20, 12}, {12, 1, 1, 12}};
  for (const Case& c : cases) EXPECT_EQ(SphereDiameter(c.size, false, c.tx, c.ty), c.want) << c.size;
  crt_srand(3);
  for (int i = 0; i < 200; ++i) {
    int d = SphereDiameter(60, true, 1, 1);
    EXPECT_GE(d, 10);
    EXPECT_LE(d, 59);
  }
  // kColour 0 always takes disc 0; otherwise the distance picks the disc.
  EXPECT_EQ(SphereDiscIndex(100.0f, 100.0f, 0), 0);
  EXPECT_EQ(SphereDiscIndex(0.0f, 100.0f, 5), 0);
  EXPECT_EQ(SphereDiscIndex(50.0f, 100.0f, 1), 5);   // 118 / 20
  EXPECT_EQ(SphereDiscIndex(100.0f, 100.0f, 7), 2);  // 1652 / 20 = 82
  EXPECT_EQ(SphereDiscIndex(10.0f, 0.0f, 7), 0);
}

class SphereTest : public plat::testing::TempRoot {
 protected:
  void SetUp() override {
    TempRoot::SetUp();
    canvas = std::make_unique<ModuleCanvas>(160, 120);
    canvas->attach(m);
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

TEST_F(SphereTest, BlobsAreRingsOfConsecutiveIndices) {
  // Circles: the edge has the first colour, the centre the last; colours wrap at 236.
  DrawSphereBlob(canvas->dc, 40, 40, 230, 21, 0);
  EXPECT_EQ(index(40 - 9, 40), 230);
  EXPECT_EQ(index(40, 40 - 8), 231);
  EXPECT_EQ(index(40, 40), 2);  // 230 + 8 wrapped past 235; the last ring is empty
  EXPECT_EQ(canvas->at(40, 40 - 11), 0u);
  // Squares reach into the corners, which circles leave out.
  canvas->clear();
  DrawSphereBlob(canvas->dc, 40, 40, 0, 21, 8);
  EXPECT_EQ(index(32, 32), 1);
  canvas->clear();
  DrawSphereBlob(canvas->dc, 40, 40, 0, 21, 0);
  EXPECT_EQ(canvas->at(32, 32) & 0xFFFFFF, 0u);
  // Vertical bars step 3 pixels to the right, each later bar over the earlier one.
  canvas->clear();
  DrawSphereBlob(canvas->dc, 40, 40, 0, 20, 16);
  EXPECT_EQ(index(30, 35), 0);
  EXPECT_EQ(index(33, 35), 1);
  EXPECT_EQ(index(36, 45), 2);
  canvas->clear();
  DrawSphereBlob(canvas->dc, 40, 40, 0, 20, 24);
  EXPECT_EQ(index(35, 30), 0);
  EXPECT_EQ(index(45, 33), 1);
  // A diameter of 1 draws nothing.
  canvas->clear();
  DrawSphereBlob(canvas->dc, 40, 40, 0, 1, 0);
  EXPECT_EQ(canvas->lit(), 0);
}

TEST_F(SphereTest, StepsDrawSpheresInEveryKindAndNothingWithoutBuffers) {
  InstallSphereOps(&m);
  // Step before Allocate: no discs, nothing drawn.
  EXPECT_EQ(m.Step(&m), 0);
  EXPECT_EQ(canvas->lit(), 0);
  struct Case {
    int size, symmetry, type, tiles, tileType;
  } cases[] = {{40, 8, 0, 1, 0}, {40, 2, 1, 1, 0}, {60, 5, 1 | 2 | 4, 2, 0}, {30, 6, 8 | 32, 3, 1}, {80, 3, 16 + 1, 2, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.size << " " << c.symmetry << " " << c.type);
    canvas->clear();
    // Size, Symmetry, Type, Image Duration, X Tiling, Y Tiling, Tile Type
    ModuleCanvas::SetValues(m, {c.size, c.symmetry, c.type, 20, c.tiles, c.tiles, c.tileType});
    crt_srand(5);
    m.Allocate(&m);
    m.Start(&m);
    EXPECT_EQ(g_sphere.wedge, (c.type & 1) != 0 && c.symmetry >= 3);
    for (int f = 0; f < 10; ++f) EXPECT_EQ(m.Step(&m), 0);
    EXPECT_GT(canvas->lit(), 50);
    // A new picture: the discs are drawn anew.
    g_sphere.endTime = GetTickCount() - 1;
    m.Step(&m);
    for (HBITMAP b : g_sphere.discs) EXPECT_NE(b, nullptr);
    m.Release(&m);
    EXPECT_EQ(g_sphere.memDC, nullptr);
  }
}

TEST_F(SphereTest, TileClipKeepsEverySphereInsideItsTile) {
  InstallSphereOps(&m);
  // One admitted tile of four (type 1 admits odd column + row; (1,0) and (0,1)); with
  // the tile clip nothing reaches the two other tiles.
  ModuleCanvas::SetValues(m, {100, 7, 32, 20, 2, 2, 1});
  crt_srand(9);
  m.Allocate(&m);
  m.Start(&m);
  for (int f = 0; f < 20; ++f) m.Step(&m);
  int inside = 0, outside = 0;
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) {
      bool admitted = ((x / 80) + (y / 60)) % 2 == 1;
      (admitted ? inside : outside) += canvas->at(x, y) != 0;
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace quarnix
