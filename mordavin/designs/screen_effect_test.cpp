#include "designs/screen_effect.h"

#include <map>

#include "designs/screen_test_util.h"
#include "gdi/gdi_internal.h"

namespace {

using screen_test::kH;
using screen_test::kW;

TEST(ScreenEffectMaths, TriangleWave) {
  const std::pair<float, float> cases[] = {{0, 1}, {0.5f, 0}, {1, -1}, {1.5f, 0}, {2, 1}, {2.25f, 0.5f}, {3.75f, 0.5f}};
  for (auto [t, want] : cases) EXPECT_NEAR(effect::tri(t), want, 1e-6) << t;
}

TEST(ScreenEffectMaths, PolarUnwrapAndSwirl) {
  float su = 0, sv = 0;
  effect::polar_source(su, sv, false, false);  // the centre: middle column, bottom row
  EXPECT_FLOAT_EQ(su, 0);
  EXPECT_FLOAT_EQ(sv, 1);
  su = 0, sv = -1;  // straight above: middle column
  effect::polar_source(su, sv, false, false);
  EXPECT_FLOAT_EQ(su, 0);
  EXPECT_NEAR(sv, 1 - 1.41421356f, 1e-5);
  su = 1, sv = -1;  // a corner: the top row, an eighth of a turn to the right
  effect::polar_source(su, sv, false, false);
  EXPECT_NEAR(su, 0.25f, 1e-6);
  EXPECT_NEAR(sv, -1, 1e-5);
  su = -1, sv = 1;  // lower left: -3/4 turn; mirrored to -1/4, folded to +1/4
  effect::polar_source(su, sv, true, true);
  EXPECT_NEAR(su, 0.25f, 1e-6);
  for (auto [u, v] : std::vector<std::pair<float, float>>{{0.3f, -0.7f}, {-1, 1}, {0.9f, 0.2f}}) {
    float a = u, b = v;
    effect::swirl_source(a, b, 0);
    EXPECT_FLOAT_EQ(a, u);
    EXPECT_FLOAT_EQ(b, v);
  }
}

TEST(ScreenEffectMaths, ShadeAndChannelSettling) {
  const float split = 0.6f, rest = 0.4f;
  EXPECT_EQ(effect::shade_channel(200, 1, split, rest), 200);   // s = 1 leaves it
  EXPECT_EQ(effect::shade_channel(200, 0, split, rest), 120);   // s = 0 darkens to the split
  EXPECT_EQ(effect::shade_channel(200, -1, split, rest), 200);  // s = -1 leaves it
  EXPECT_EQ(effect::shade_channel(100, -1e-6f, split, rest), 161);  // just below 0: towards white
  struct Case {
    int c;
    bool clamp;
    int shift, q, want;
  } cases[] = {{300, true, 50, 1, 255}, {-5, true, 50, 1, 0},   {300, false, 50, 1, 250},
               {-5, false, 50, 1, 45},  {250, true, 0, 16, 240}, {700, false, 50, 1, 650}};
  for (const Case& k : cases) EXPECT_EQ(effect::settle_channel(k.c, k.clamp, k.shift, k.q), k.want) << k.c;
}

TEST(ScreenEffectMaths, SamplePositionsStayApart) {
  EXPECT_EQ(effect::positions({0, 0.5f, 1}, 10), (std::vector<float>{0, 5, 9}));
  // Pushed apart by a pixel: the last one falls on the spare column.
  EXPECT_EQ(effect::positions({0, 0.95f, 1}, 10), (std::vector<float>{0, 9, 10}));
}

class ScreenEffect : public screen_test::ScreenDesign {};

// Every effect, found by seed, runs over the backdrop to its end on both screens,
// frees what it made and (nearly always) changes the picture.
TEST_F(ScreenEffect, EveryEffectRunsToItsEndOnBothScreens) {
  for (const char* mode : {"320x240x32", "320x240x8"}) {
    std::map<int, bool> changes;  // by effect
    for (int seed = 1; seed <= 400 && changes.size() < 14; ++seed) {
      open(mode, seed);
      w->layout_seed = seed * 7919;
      run_total = 40;
      const auto live = plat::gdi::live_object_count();
      {
        ScreenEffectSaver d;
        const int e = d.effect;
        if (changes.count(e)) continue;
        one_area(d);
        backdrop();
        const auto before = grab();
        run(d, 50);
        EXPECT_LT(d.ic, 1) << "effect " << e << " " << mode;
        changes[e] = changed(before, grab()) > 0;
        look(std::string("effect") + std::to_string(e) + "_" + mode);
      }
      EXPECT_EQ(plat::gdi::live_object_count(), live) << mode;
    }
    EXPECT_EQ(changes.size(), 14u) << mode;
    int changing = 0;
    for (auto [e, c] : changes) changing += c;
    EXPECT_GE(changing, 12) << mode;
  }
}

TEST_F(ScreenEffect, ALongEffectBeforeThirtyMinutesPaintsNothing) {
  for (int seed = 1; seed <= 40; ++seed) {
    open("320x240x32", seed);
    w->layout_seed = seed * 7919;
    run_total = 10;
    ScreenEffectSaver d;
    if (d.run_minutes() <= 3) continue;
    one_area(d);
    backdrop();
    const auto before = grab();
    run(d, 5);
    EXPECT_LT(d.ic, 1);
    EXPECT_EQ(changed(before, grab()), 0) << "effect " << d.effect;
    return;
  }
  FAIL() << "no long effect drawn";
}

TEST_F(ScreenEffect, AtSpeedOneOnlyTheResynthesisEffects) {
  for (int seed = 1; seed <= 30; ++seed) {
    start("320x240x32", seed);
    w->speed = 1;
    ScreenEffectSaver d;
    EXPECT_TRUE(d.effect == 2 || d.effect == 6) << d.effect;
    clear_areas();
  }
}

}  // namespace
