/*
 * These tests drive the control sources from raw sound data up to the values a module uses.
 * SoundLevel reads levels and scales out of a SoundLinkView, MapLevelToRange turns a level into a
 * position in a range, and the control passes act on a whole module's controls. The smoothing
 * state or phase lives in the float the caller passes in, so each test keeps one variable per
 * source. The auto gain's extremes outlive a single call and must be reset between tests that use
 * them.
 */
#include "controls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "module_table.h"
#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

class ControlsTest : public plat::testing::TempRoot {
 protected:
  // The link is closed only if the test opened one, and before the base class tears down. The auto
  // gain is reset so that its extremes don't reach the next test.
  void TearDown() override {
    if (SoundLinkView* v = SoundLink()) CloseSoundLink(v);
    ResetAutoGain();
    TempRoot::TearDown();
  }
};

// Zeroed storage for a view, so SoundLevel can be tested without opening a link.
struct alignas(8) Block {
  unsigned char b[kLinkSize] = {};
};

// The peaks and zeros fit an entry i that holds the sine of (i + 1) / 2048 of a turn: entry 511 is
// a quarter turn, 1023 a half.
TEST(SineTable, PeaksAndZeros) {
  EXPECT_EQ(SineTable[511], 16382);
  EXPECT_EQ(SineTable[1023], 0);
  EXPECT_EQ(SineTable[2047], 0);
  EXPECT_EQ(SineTable[1535], -16382);
}

TEST(MapLevelToRange, OscillatorSweepsTheRangeAndInvertsWhenLoIsAboveHi) {
  // Both phases start equal, so a and b sample the same point of the wave and must add up to 20 +
  // 80.
  float up = 0.5f, down = 0.5f;
  float first_up = 0, first_down = 0;
  for (int i = 0; i < 40; ++i) {
    float a = MapLevelToRange(kOscillate, up, 10, 20, 80);
    float b = MapLevelToRange(kOscillate, down, 10, 80, 20);
    EXPECT_GE(a, 20.0f);
    EXPECT_LE(a, 80.0f);
    EXPECT_NEAR(a + b, 100.0f, 0.01f) << i;  // mirror images of each other
    if (i == 0) first_up = a, first_down = b;
  }
  // Sense 10: one period takes 40 calls.
  EXPECT_NEAR(MapLevelToRange(kOscillate, up, 10, 20, 80), first_up, 0.01f);
  EXPECT_NEAR(MapLevelToRange(kOscillate, down, 10, 80, 20), first_down, 0.01f);
  // Sense 0 stops the phase, so two calls in a row agree.
  float still = 0.3f;
  float v0 = MapLevelToRange(kOscillate, still, 0, 0, 100);
  EXPECT_EQ(MapLevelToRange(kOscillate, still, 0, 0, 100), v0);
}

TEST(SoundLevel, WithoutAutoGainLevelsHaveNoLimitAndBrokenValuesAreSilence) {
  // A NaN or an infinity in a level or in the scale reads as 0, while finite levels pass
  // unclamped, such as 3 and -2.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float left, right, scale;
    std::int32_t source;
    float level;
  } cases[] = {
      {0.5f, 0.5f, 1.0f, kVolume, 0.5f}, {0.25f, 0.0f, 1.0f, kLeft, 0.25f}, {0.0f, 3.0f, 1.0f, kRight, 3.0f},
      {0.5f, 0.5f, 0.0f, kVolume, 0.0f}, {0.5f, 0.5f, nan, kVolume, 0.0f},  {nan, 0.5f, 1.0f, kLeft, 0.0f},
      {inf, 0.5f, 1.0f, kVolume, 0.0f},  {-2.0f, 0.0f, 1.0f, kLeft, -2.0f},  {1.0f, 1.0f, inf, kVolume, 0.0f},
  };
  for (const Case& c : cases) {
    Block blk;
    SoundLinkView v(blk.b);
    InitLinkBlock(v);
    v.set_f32(kLeftLevel, c.left);
    v.set_f32(kRightLevel, c.right);
    v.set_f32(kLevelScale, c.scale);
    EXPECT_FLOAT_EQ(SoundLevel(&v, c.source), c.level) << c.left << " " << c.right << " " << c.scale;
  }
  Block blk;
  SoundLinkView v(blk.b);
  InitLinkBlock(v);
  // Fields are addressed by byte offset, so band 4 lies 4 * 4 bytes in. The two sides average to
  // (3 + 1) / 2 = 2, which is divided by the scale: 2 / 4 = 0.5 and 2 / 0.5 = 4. A scale of 0
  // gives silence.
  v.set_f32(kBandA + 4 * 4, 3.0f);
  v.set_f32(kBandB + 4 * 4, 1.0f);
  v.set_f32(kBandScale, 4.0f);
  EXPECT_FLOAT_EQ(SoundLevel(&v, kFirstBand + 4), 0.5f);
  v.set_f32(kBandScale, 0.5f);
  EXPECT_FLOAT_EQ(SoundLevel(&v, kFirstBand + 4), 4.0f);
  v.set_f32(kBandScale, 0.0f);
  EXPECT_FLOAT_EQ(SoundLevel(&v, kFirstBand + 4), 0.0f);
  EXPECT_FLOAT_EQ(SoundLevel(&v, kSet), 0.0f);
  EXPECT_FLOAT_EQ(SoundLevel(nullptr, kVolume), 0.0f);
}

TEST(SoundLevel, AutoGainNeedsASpanAndAScale) {
  ResetAutoGain();
  Block blk;
  SoundLinkView v(blk.b);
  InitLinkBlock(v);
  v.set_u32(kAutoGain, 1);
  v.set_f32(kLeftLevel, 4.0f);
  v.set_u32(kAutoGainScale, 0);
  // This call must not record an extreme. Had it stored 0, the next reading of 4 / 2 = 2 would
  // span 0..2 and give 1.
  EXPECT_FLOAT_EQ(SoundLevel(&v, kLeft), 0.0f);  // zero divisor
  v.set_u32(kAutoGainScale, 2);
  // The first value sets both extremes: no span yet.
  EXPECT_FLOAT_EQ(SoundLevel(&v, kLeft), 0.0f);
  v.set_f32(kLeftLevel, 0.0f);
  EXPECT_FLOAT_EQ(SoundLevel(&v, kLeft), 0.0f);
  v.set_f32(kLeftLevel, 4.0f);
  EXPECT_FLOAT_EQ(SoundLevel(&v, kLeft), 1.0f);  // raw 2 over the span 0..2
  v.set_f32(kLeftLevel, 2.0f);
  // Raw 2 / 2 = 1 lies halfway up the span 0..2 that earlier calls left behind.
  EXPECT_FLOAT_EQ(SoundLevel(&v, kLeft), 0.5f);
  ResetAutoGain();
}

TEST_F(ControlsTest, SoundSourcesSmoothBySenseAndSlowCpuFollowsVolume) {
  SoundLinkView* v = OpenSoundLink();
  ASSERT_NE(v, nullptr);
  v->set_f32(kLevelScale, 1.0f);
  v->set_f32(kBandScale, 1.0f);
  v->set_f32(kLeftLevel, 1.0f);
  v->set_f32(kRightLevel, 1.0f);
  // Sense 10 takes over the new level at once, whereas Sense 0 keeps the stored 0.25 whatever the
  // level does.
  float fast = 0.0f, frozen = 0.25f;
  EXPECT_FLOAT_EQ(MapLevelToRange(kLeft, fast, 10, 0, 100), 100.0f);
  EXPECT_FLOAT_EQ(MapLevelToRange(kLeft, frozen, 0, 0, 100), 25.0f);
  v->set_f32(kLeftLevel, 0.0f);
  EXPECT_FLOAT_EQ(MapLevelToRange(kLeft, fast, 10, 0, 100), 0.0f);
  EXPECT_FLOAT_EQ(MapLevelToRange(kLeft, frozen, 0, 0, 100), 25.0f);
  // Bands silent, volume at 0.5: with SlowCPU the band follows the volume.
  float band = 0.0f;
  EXPECT_FLOAT_EQ(MapLevelToRange(kFirstBand + 4, band, 10, 0, 100), 0.0f);
  // Left is 0 and right is still 1, so the volume averages 0.5 and maps to 50.
  v->set_u32(kSlowCPU, 1);
  EXPECT_FLOAT_EQ(MapLevelToRange(kFirstBand + 4, band, 10, 0, 100), 50.0f);
}

TEST(ControlPasses, ClampRandomizeAndApply) {
  EffectModule m;
  // Control numbers count from 1 but the array from 0. The value and its range have separate
  // limits: here the value stops at 4 and the range at 1..320.
  DeclareControl(&m, 1, 0, 4, 1, 320);
  DeclareControl(&m, 2, 1, 10, 0, 100);
  m.controls[0].value = 500;
  m.controls[0].RangeLo = -5;
  m.controls[0].RangeHi = 400;
  ClampModuleControls(&m);
  EXPECT_EQ(m.controls[0].value, 4);
  EXPECT_EQ(m.controls[0].RangeLo, 1);
  EXPECT_EQ(m.controls[0].RangeHi, 320);

  m.controls[1].source = kRandom;
  // The range is reversed on purpose: draws must still land in 50..60.
  m.controls[1].RangeLo = 60;
  m.controls[1].RangeHi = 50;
  crt_srand(7);
  for (int i = 0; i < 50; ++i) {
    RandomizeControls(&m);
    EXPECT_GE(m.controls[1].value, 50);
    EXPECT_LE(m.controls[1].value, 60);
  }
  EXPECT_EQ(m.controls[0].value, 4);  // Set: untouched

  m.controls[1].source = kOscillate;
  m.controls[1].RangeLo = 0;
  m.controls[1].RangeHi = 100;
  float before = m.controls[1].phase;
  ApplyControlSources(&m);
  EXPECT_NE(m.controls[1].phase, before);
  EXPECT_GE(m.controls[1].value, 0);
  EXPECT_LE(m.controls[1].value, 100);
}

}  // namespace
}  // namespace quarnix
