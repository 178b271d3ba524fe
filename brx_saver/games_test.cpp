// The skate and fighter games on blank sprites of the sheets' sizes: projections,
// the collision tests, bounded placement and the first steps of seeded runs.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "games.h"
#include "objects.h"

namespace {

int g_calls = 0;
int AllOnes() { ++g_calls; return 0x7fff; }  // every draw alike: odd, far away

// Blank sprites with the frames of each record's sheet.
template <class Game, class SheetOf>
std::array<KNHANDLE, 16> MakeSprites(std::vector<KNHANDLE>& owned, SheetOf sheetOf) {
  std::array<KNHANDLE, 16> sprites{};
  for (int a = 1; a <= 15; ++a) {
    const auto s = sheetOf(a);
    KNHANDLE dib = KN_CreateDibObject(s.frames * (s.w + 1) + 1, s.h + 1);
    KNHANDLE anim = KN_CreateAnimObject();
    for (int i = 0; i < s.frames; ++i) {
      RECT r{1 + i * (s.w + 1), 1, s.w + i * (s.w + 1), s.h};
      KN_AddAnimFrame(anim, dib, &r);
    }
    owned.push_back(dib);
    owned.push_back(anim);
    sprites[static_cast<std::size_t>(a)] = anim;
  }
  return sprites;
}

class Games : public ::testing::Test {
 protected:
  void SetUp() override {
    g_skate = SkateState{};
    g_kyk = KykState{};
    g_calls = 0;
  }
  void TearDown() override {
    for (KNHANDLE h : owned_) {
      KN_DeleteAnimObject(h);
      KN_DeleteDibObject(h);
    }
  }
  SkateGame Skate() {
    SkateGame g(800, 600, AllOnes);
    g.Setup(MakeSprites<SkateGame>(owned_, [](int a) { return SkateGame::kSheets[SkateGame::kRecordSheet[a]]; }));
    return g;
  }
  KykGame Kyk() {
    KykGame g(800, 600, AllOnes);
    g.Setup(MakeSprites<KykGame>(owned_, [](int a) { return KykGame::kRecords[a]; }));
    return g;
  }
  std::vector<KNHANDLE> owned_;
};

TEST(WorldTests, HitAndNearCountTouchingRanges) {
  brx_world::Object p, o;
  p.x = 100, p.z = -100, p.extentX = p.extentZ = 12, p.extentY = 100;
  o.extentX = o.extentZ = 12, o.extentY = 40;
  const struct { int dx, dy, dz; bool hit, near; } cases[] = {
      {0, 0, 0, true, false},   {6, 0, 0, true, true},     // x quarters touch at 6
      {7, 0, 0, false, true},   {26, 0, 0, false, true},   // near is shifted by 14
      {27, 0, 0, false, false}, {1, 0, 0, true, false},
      {6, 50, 0, true, true},   {6, 51, 0, false, true},   // half height against whole
      {6, 101, 0, false, false}, {6, 0, 6, true, true},
      {6, 0, 24, false, true},  {6, 0, 25, false, false},
  };
  for (const auto& c : cases) {
    o.x = p.x + c.dx, o.y = p.y + c.dy, o.z = p.z + c.dz;
    EXPECT_EQ(brx_world::Hits(o, p), c.hit) << c.dx << "," << c.dy << "," << c.dz;
    EXPECT_EQ(brx_world::Near(o, p), c.near) << c.dx << "," << c.dy << "," << c.dz;
  }
}

TEST_F(Games, SkateProjectionAndDepthOrder) {
  SkateGame g = Skate();
  // The skater: (266 * 7 / 5 - 100 - 0 - 31, 266 + 100 - 0 - 142), z-order 1100.
  EXPECT_EQ(g.player().screenX, 241);
  EXPECT_EQ(g.player().screenY, 224);
  EXPECT_EQ(KN_GetAnimZOrder(g.player().sprite), 1100);
  const struct { int a, x, y, z, sx, sy, order; } cases[] = {
      {1, 100, 0, 0, 140 - 24, 100 - 49, 1000},     // cone: half width left, height up
      {6, 10, 5, -20, 14 - 20 - 30, 25 - 70, 1020},  // sawhorse: 10 * 7 / 5 = 14
      {8, -7, 0, 3, -9 + 3 - 40, -10 - 81, 997},    // -7 * 7 / 5 truncates to -9
  };
  for (const auto& c : cases) {
    auto& o = g.objects[static_cast<std::size_t>(c.a)];
    o.x = c.x, o.y = c.y, o.z = c.z;
    g.Place(c.a);
    EXPECT_EQ(o.screenX, c.sx) << c.a;
    EXPECT_EQ(o.screenY, c.sy) << c.a;
    EXPECT_EQ(KN_GetAnimZOrder(o.sprite), c.order) << c.a;
  }
}

TEST_F(Games, PlacementGivesUpAfterAHundredDraws) {
  // Every draw is the same, so each cone after the first always overlaps: the
  // draws stop at 100 and the cone stays where the last one put it.
  SkateGame g = Skate();
  EXPECT_EQ(g.objects[2].x, 0x7fff % 512 + 800 * 7 / 5);
  EXPECT_EQ(g.objects[2].x, g.objects[1].x);
  // Cone 1 and sawhorse 6 needed one draw of two numbers; cones 2-5 overlap cone 1
  // (100 draws each); sawhorse 7 overlaps sawhorse 6.
  EXPECT_EQ(g_calls, 2 + 4 * 200 + 2 + 200);
  EXPECT_EQ(KN_GetAnimState(g.objects[5].sprite), KN_AnimShown);
}

TEST_F(Games, SkaterActionCycleOfTheFirstShowing) {
  SkateGame g = Skate();
  std::map<int, int> changes;  // step -> new action
  int last = g.action;
  for (int step = 1; step <= 121; ++step) {
    g.Step();
    if (g.action != last) changes[step] = last = g.action;
    if (step == 23) { EXPECT_EQ(g.player().y, 0) << "the bob returns to the ground"; }
  }
  // Glide 23 steps, slide 1 for 24, push twice (its 8 frames on odd ticks), rotate,
  // slide 2, glide again.
  const std::map<int, int> expected{{24, 2}, {48, 3}, {63, 4}, {79, 5}, {97, 6}, {121, 0}};
  EXPECT_EQ(changes, expected);
  EXPECT_EQ(g.player().vz, 0);
  EXPECT_EQ(g.player().sprite, g.objects[9].sprite);
  EXPECT_EQ(KN_GetAnimState(g.objects[15].sprite), KN_AnimHiding);
}

TEST_F(Games, SawhorseMakesTheSkaterJumpOrFall) {
  const struct { int dx, action; } cases[] = {{0, 7}, {20, 1}, {40, 0}};
  for (const auto& c : cases) {
    g_skate = SkateState{};
    SkateGame g = Skate();
    auto& s = g.objects[6];
    s.x = g.player().x + c.dx, s.z = g.player().z;
    g.Step();
    EXPECT_EQ(g.action, c.action) << c.dx;
    EXPECT_EQ(g.player().sprite, g.objects[static_cast<std::size_t>(SkateGame::kActionSheet[c.action])].sprite);
    if (c.action == 7) {
      g.Step();
      g.Step();
      EXPECT_EQ(g.player().vx, 46) << "the face plant slows by one a step";
    }
  }
}

TEST_F(Games, FighterPlacementAndFirstSteps) {
  KykGame g = Kyk();
  // (266 * 2 - 100 - 31, 266 + 100 - 142)
  EXPECT_EQ(g.player().screenX, 401);
  EXPECT_EQ(g.player().screenY, 224);
  // The flames wait at (8000, 8000) until their poles have stepped once.
  KNHANDLE flame = g.objects[3].sprite, pole = g.objects[5].sprite;
  g.Step();
  EXPECT_EQ(brx::find<brx::Anim>(flame)->pendingX, 8000);
  // Then they follow the pole's place of the step before (flames step first).
  const int poleX = g.objects[5].screenX, poleY = g.objects[5].screenY;
  g.Step();
  EXPECT_EQ(brx::find<brx::Anim>(flame)->pendingX, poleX - 40);
  EXPECT_EQ(brx::find<brx::Anim>(flame)->pendingY, poleY - 60);
  EXPECT_EQ(KN_GetAnimZOrder(flame), KN_GetAnimZOrder(pole));
  // The front bridge is drawn above everything.
  EXPECT_EQ(KN_GetAnimZOrder(g.objects[1].sprite), 10000);
  EXPECT_GT(10000, KN_GetAnimZOrder(g.player().sprite));

  std::map<int, int> changes;
  int last = g.action;
  for (int step = 3; step <= 53; ++step) {
    g.Step();
    if (g.action != last) changes[step] = last = g.action;
  }
  // After 20 glide steps an odd draw starts the pad push; its 16 frames on odd ticks.
  EXPECT_EQ(changes, (std::map<int, int>{{21, 2}, {53, 0}}));
  EXPECT_EQ(g.direction, 1);
}

TEST_F(Games, BridgeRollAndRockHits) {
  {
    KykGame g = Kyk();
    g.objects[1].x = g.player().x + 50;
    g.Step();
    EXPECT_EQ(g.action, 1);
    EXPECT_EQ(g.player().sprite, g.objects[13].sprite);
  }
  // Every rock_1 record clears the flag before its own test: a hit by the first one is
  // cleared by the second when that one misses; the flag still steers the hit itself.
  const struct { int rock, dz, vz, direction, hit; } cases[] = {
      {7, 10, -4, 2, 0}, {8, 10, -4, 2, 1}, {10, -10, 4, 1, 1}, {9, 10, -4, 2, 1}};
  for (const auto& c : cases) {
    KykGame g = Kyk();
    auto& r = g.objects[static_cast<std::size_t>(c.rock)];
    r.x = g.player().x, r.z = g.player().z + c.dz;
    g.Step();
    EXPECT_EQ(g.rockHit, c.hit) << c.rock;
    EXPECT_EQ(g.player().vz, c.vz) << c.rock;
    EXPECT_EQ(g.direction, c.direction) << c.rock;
    EXPECT_EQ(g.player().vx, 45) << c.rock;  // 48 - 2, then - 1
  }
}

}  // namespace
