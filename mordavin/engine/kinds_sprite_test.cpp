// Element kinds and styles, their costs, the sprite and the screen sample.
#include <cmath>

#include "engine/engine_test_util.h"
#include "engine/sprite.h"
#include "ftdc.h"

using engine_test::EngineFixture;

namespace {
// Builds each test's Saver through one helper that clears running first, so the tests can call
// single methods on it and set its fields by hand.
class KindsTest : public EngineFixture {
 protected:
  std::unique_ptr<Saver> design() {
    auto d = std::make_unique<Saver>();
    d->running = false;
    return d;
  }
};
}  // namespace

// Neighbouring rows mostly differ in one field, to pin a limit. Kind 6 at speed 2 passes with a
// total of 16 and fails with 15; kind 30 passes in mirror mode 0 and fails in mode 3.
TEST_F(KindsTest, AllowedKindsBySpeedAndMirrorMode) {
  auto d = design();
  struct Case {
    int kind, speed, mirror;
    std::uint32_t total;
    bool allowed;
  } cases[] = {
      {6, 2, 0, 16, true},  {6, 3, 0, 16, false}, {6, 2, 0, 15, false}, {13, 1, 0, 0, false}, {13, 2, 0, 0, true},
      {30, 2, 0, 31, true}, {30, 2, 3, 31, false}, {36, 2, 3, 99, false}, {22, 2, 0, 16, true}, {8, 2, 1, 0, false},
      {8, 2, 0, 0, true},   {7, 2, 2, 0, false},  {0, 3, 0, 0, true},
  };
  for (const auto& c : cases) {
    h.speed = c.speed;
    h.mirror_mode = c.mirror;
    run_total = c.total;
    EXPECT_EQ(d->kind_allowed(c.kind), c.allowed) << "kind " << c.kind << " speed " << c.speed;
  }
  // Mirror mode 3 never allows the sprite kinds.
  h.speed = 2;
  h.mirror_mode = 3;
  run_total = 1000;
  for (int k = 28; k <= 36; ++k) EXPECT_FALSE(d->kind_allowed(k));
}

TEST_F(KindsTest, PickKindsFallbacks) {
  auto d = design();
  h.speed = 1;
  for (int i = 0; i < 5; ++i) {
    // The 7 is a marker: reading 1 afterwards shows that pick_kinds wrote daw itself.
    d->daw = d->dah = 7;
    EXPECT_EQ(d->pick_kinds(-1), 0);
    EXPECT_EQ(d->daw, 1);
    EXPECT_EQ(d->pw, 1);
  }
  // Speed 2 with every try refused (run_total 0, mirror mode 3): the fallback kind 13
  // with its size at least 3.
  h.speed = 2;
  h.mirror_mode = 0;
  run_total = 0;
  // The pick is random, so it is repeated; any allowed kind is accepted as well as 13.
  for (int i = 0; i < 20; ++i) {
    const int k = d->pick_kinds(-1);
    EXPECT_TRUE(d->kind_allowed(k) || k == 13) << k;
    EXPECT_GE(d->pw, 1);
  }
  // A waiting message gives the fallback at once.
  h.messages_after = 1;
  EXPECT_EQ(d->pick_kinds(-1), 13);
  EXPECT_GE(d->pw, 3);
  h.messages_after = -1;
}

// The cost of an element is never below 1 nor below the screen-to-frame ratio.
TEST_F(KindsTest, CostsAreAtLeastTheScreenRatio) {
  for (int seed = 1; seed < 30; ++seed) {
    reset_engine();
    app.rand.reseed(seed);
    h.speed = 1 + seed % 3;
    run_total = 100;
    auto d = design();
    // The ratio drops its fraction: a 640x480 screen over a 320x240 area gives 4. The casts to
    // double come before the products, so these are not formed in int.
    const double c = std::trunc(static_cast<double>(screen_width()) * screen_height() /
                                (static_cast<double>(d->area_width_pixels()) * d->area_height_pixels()));
    for (int k = 0; k <= 43; ++k) {
      // Set again for every kind, so that no setup starts from what the one before it left in ic.
      d->ic = 1000000;
      d->setup_kind(k);
      EXPECT_GE(d->decr, 1);
      EXPECT_GE(d->decr, c) << "kind " << k;
    }
    for (int s = 0; s <= 10; ++s) {
      d->ic = 1000000;
      d->setup_style(s);
      EXPECT_GE(d->decr, 1) << "style " << s;
    }
  }
}

TEST_F(KindsTest, SpriteWeightsAndPresses) {
  start("64x48x32", 11);
  ft_test::TestWindow win(63, 47);
  ASSERT_TRUE(win.create("sprite"));
  auto d = design();
  // This sprite has a single cell, so its one weight can be checked against a single pixel.
  Sprite dot(7, false, 0);
  dot.owner = d.get();
  EXPECT_EQ(dot.rows(), 1);
  EXPECT_EQ(dot.cols(), 1);
  EXPECT_GE(dot.blend_percent, 25);
  const std::uint32_t v = dot.at(0, 0);
  ASSERT_GE(v, 1u);
  dot.tint_on = false;
  {
    ft_Dc dc(win);
    SetPixel(dc.handle, 10, 10, RGB(0, 0, 0));
    SetPixel(dc.handle, 11, 10, RGB(0, 0, 0));
    SetPixel(dc.handle, 20, 20, RGB(0, 0, 0));
    ft_Color white;
    white.value = 0x00FFFFFF;
    dot.stamp(white, dc, 10, 10);
    const COLORREF got = GetPixel(dc.handle, 10, 10);
    // White over black leaves the weight scaled by 255/256 and cut to an integer: a weight of 128
    // gives 127.
    EXPECT_EQ(static_cast<std::uint32_t>(GetRValue(got)), v * 255 / 256);
    EXPECT_EQ(GetPixel(dc.handle, 11, 10) & 0xFFFFFF, 0u);
    // A line of one point presses nothing.
    dot.stamp_line(white, dc, 20, 20, 20, 20);
    EXPECT_EQ(GetPixel(dc.handle, 20, 20) & 0xFFFFFF, 0u);
  }
  // Weights stay within 0..255 for every kind; masked kinds leave the corners empty.
  for (int kind = 0; kind <= 9; ++kind) {
    Sprite sp(kind, true, 0.3f);
    EXPECT_GE(sp.copies, 1);
    EXPECT_GE(sp.spacing, 1);
    for (int i = 0; i < sp.rows(); ++i)
      for (int j = 0; j < sp.cols(); ++j) EXPECT_LE(sp.at(i, j), 255u);
    // Corners are checked only on sprites larger than 3 both ways, and on the kind the sprite
    // itself reports.
    if ((sp.kind == 0 || sp.kind == 2 || sp.kind == 8) && sp.rows() > 3 && sp.cols() > 3) {
      EXPECT_EQ(sp.at(0, 0), 0u);
    }
  }
}

TEST_F(KindsTest, DesignSpriteIsMadeOnceFromTheSpriteChoice) {
  auto d = design();
  // 99 is a marker that the first sprite() call must replace; the second call must return the same
  // object.
  d->prdt = 99;
  Sprite& a = d->sprite();
  EXPECT_EQ(d->prdt, 36);
  EXPECT_EQ(&d->sprite(), &a);
  d->drop_sprite();
  EXPECT_EQ(d->sprite_ptr, nullptr);
}

// A screen of one colour gives a sample of 255 everywhere.
TEST_F(KindsTest, FlatScreenSample) {
  ft_test::TestWindow win(319, 239);
  ASSERT_TRUE(win.create("sample"));
  auto d = design();
  d->mfbw = 6;
  d->mfbh = 4;
  ft_Dc dc(win);
  ft_Brush black(0u);
  dc.fill_rect(ft_Rect{0, 0, 320, 240}, black);
  // The Saver outlives this local dc, because it was declared earlier, so the pointer is cleared
  // again after sampling.
  d->dc = &dc;
  d->sample_colours();
  d->dc = nullptr;
  // Rows come from mfbh and columns from mfbw. Both are asserted before the loops index the
  // sample, row first.
  ASSERT_EQ(d->sample.m, 4u);
  ASSERT_EQ(d->sample.n, 6u);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 6; ++i) EXPECT_EQ(d->sample[j][i], 255);
}
