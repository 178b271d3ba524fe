/*
 * Checks the palette stepping and the wave tables by setting parameters directly on an animator,
 * stepping it by hand and comparing ramp entries, counters or written colours with worked values.
 * The fixture applies the defaults to a new record under a fixed random seed. Regeneration follows
 * the tick count, so tests keep a channel quiet with a due time far ahead and trigger it with one
 * in the past.
 */
#include "palette.h"

#include <gtest/gtest.h>

#include <memory>

#include "testing/core/fixture.h"
#include "win_crt.h"

namespace quarnix {
namespace {

class PaletteTest : public plat::testing::TempRoot {
 protected:
  // Table-driven tests call this again for each case, so it must rebuild the whole state: a new
  // record drops what the last case left, and reseeding repeats the random draws.
  void SetUp() override {
    TempRoot::SetUp();
    crt_srand(1);
    pal = std::make_unique<PaletteAnimator>();
    SetPaletteDefaults(pal.get());
  }
  // A channel that shifts (no morph, no regeneration due) and computes new entries
  // from a flat custom palette of `level`.
  void shifting(int c, int direction, int level = 200) {
    pal->Effect[c] = kEffectCustom;
    pal->custom[c] = true;
    for (auto& e : pal->Custom) e[c] = static_cast<std::uint8_t>(level);
    pal->event_due[c] = GetTickCount() + 1000000;
    pal->value(kDirection, c) = direction;
    // Each entry holds its own index, so after a step the value at a position tells which entry
    // moved there.
    for (int i = 0; i < kRampSize; ++i) pal->current[c][i] = static_cast<std::uint8_t>(i);
  }
  std::unique_ptr<PaletteAnimator> pal;
};

TEST_F(PaletteTest, DirectionShiftsTheRampAndComputesTheNewEnd) {
  struct Case {
    int direction;
    int index_after;
    int probe, expected;
  } cases[] = {
      {2, 2, 0, 2},  {2, 2, 233, 235}, {2, 2, 234, 200}, {2, 2, 235, 200},
      {-1, 1, 1, 0}, {-1, 1, 235, 234}, {-1, 1, 0, 200},
      {0, 0, 17, 17},
      {1000, 235, 0, 235}, {1000, 235, 1, 200},  // held to 235 entries
  };
  // With direction 2, entry 0 takes the old entry 2 and the last two entries are computed; with
  // -1, entry 1 takes the old entry 0 and entry 0 is computed. The index grows by the size of the
  // shift, whatever its sign.
  for (const Case& c : cases) {
    SetUp();
    shifting(0, c.direction);
    pal->index[0] = 0;
    StepPalette(pal.get());
    EXPECT_EQ(pal->current[0][c.probe], c.expected) << c.direction << " @" << c.probe;
    EXPECT_EQ(pal->index[0], c.index_after) << c.direction;
  }
}

TEST_F(PaletteTest, EventRateDecidesHowOftenEventsComeAndNeverIsKeptAsStored) {
  pal->value(kEvent, 0) = 0;
  pal->value(kEvent, 1) = kEventNever;
  PrepareChannel(pal.get(), 0);
  PrepareChannel(pal.get(), 1);
  EXPECT_EQ(pal->event_limit[1], kEventNeverLimit);
  EXPECT_EQ(pal->value(kEvent, 1), kEventNever);  // a capture saves what the user set
  int counts[4];
  // With an Event value of 0 one step still counts up before the next resets the counter. Channel
  // 1 counts on to 4, far below its limit.
  for (int& n : counts) {
    PaletteTick(pal.get());
    n = pal->event_counter[0];
  }
  EXPECT_EQ(counts[0], 1);
  EXPECT_EQ(counts[1], 0);  // an event at every second step
  EXPECT_EQ(counts[2], 1);
  EXPECT_EQ(counts[3], 0);
  EXPECT_EQ(pal->event_counter[1], 4);
}

TEST_F(PaletteTest, MorphRateSetsTheStepsOfAMorph) {
  struct Case {
    int rate, steps;
  } cases[] = {{64, 4}, {1, 256}, {0, 256}, {-5, 256}};
  for (const Case& c : cases) {
    SetUp();
    pal->Source[ParamIndex(kMorphRate, 0)] = kSet;
    pal->value(kMorphRate, 0) = c.rate;
    pal->event_due[0] = GetTickCount() - 1;
    pal->event_due[1] = pal->event_due[2] = GetTickCount() + 1000000;
    pal->value(kSeconds, 0) = 1000;
    int steps = 0;
    // The step that starts the morph counts too: a rate of 64 covers 256 in 4 steps, and rates of
    // 0 and -5 take as long as 1. The bound of 1000 ends the loop if a morph never finishes.
    do {
      StepPalette(pal.get());
      ++steps;
    } while (pal->morphing[0] && steps < 1000);
    EXPECT_EQ(steps, c.steps) << c.rate;
  }
}

TEST_F(PaletteTest, EffectsIntensityAndScaleShapeTheWrittenPalette) {
  pal->Effect[0] = kEffectBlackout;
  pal->Effect[1] = kEffectCustom;
  pal->Effect[2] = kEffectCustom;
  for (auto& e : pal->Custom) e[1] = e[2] = 200;
  pal->value(kIntensity, 1) = 200;  // 400 saturates
  pal->value(kScale, 2) = 50;
  for (int c = 0; c < 3; ++c) pal->Source[ParamIndex(kDensity, c)] = kSet;
  RegenerateAllChannels(pal.get());
  WritePalette(pal.get());
  for (int i = 0; i < kRampSize; ++i) {
    EXPECT_EQ(pal->entries[i].peRed, 0) << i;
    EXPECT_EQ(pal->entries[i].peGreen, 255) << i;
    EXPECT_EQ(pal->entries[i].peBlue, 100) << i;
    EXPECT_EQ(pal->entries[i].peFlags, PC_RESERVED);
  }
}

TEST_F(PaletteTest, SecondsZeroRegeneratesAtEveryStepOfAShiftingChannel) {
  pal->value(kSeconds, 0) = 0;
  pal->Source[ParamIndex(kMorphRate, 0)] = kSet;
  pal->value(kMorphRate, 0) = 64;
  pal->event_due[1] = pal->event_due[2] = GetTickCount() + 1000000;
  RegenerateChannel(pal.get(), 0);
  int morphs = 0;
  // Counts only changes from not morphing to morphing. At four steps a morph, 20 steps have room
  // for five, so asking for four leaves slack for the clock.
  for (int i = 0; i < 20; ++i) {
    bool was = pal->morphing[0];
    Sleep(1);
    StepPalette(pal.get());
    morphs += !was && pal->morphing[0];
  }
  EXPECT_GE(morphs, 4);
}

TEST_F(PaletteTest, AFreshRecordStartsWithTheRampEffectAndDefaultsKeepIt) {
  auto fresh = std::make_unique<PaletteAnimator>();
  for (int c = 0; c < 3; ++c) EXPECT_EQ(fresh->Effect[c], kEffectRamp) << c;
  EXPECT_EQ(fresh->AllEffect, kEffectRamp);
  fresh->Effect[1] = kEffectFade;
  SetPaletteDefaults(fresh.get());
  EXPECT_EQ(fresh->Effect[1], kEffectFade);
}

TEST(WaveTables, TriangleAndSmoothing) {
  std::int32_t t[kWaveSize];
  FillTriangleWave(t);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[1], 31);
  int peak = 0, low = 0;
  for (int v : t) peak = std::max(peak, v), low = std::min(low, v);
  EXPECT_EQ(peak, 16383);
  EXPECT_EQ(low, -16383);
  std::int32_t s[kWaveSize] = {};
  s[10] = 9;
  SmoothWave(s);
  EXPECT_EQ(s[9], 3);   // (0 + 0 + 9) / 3
  EXPECT_EQ(s[10], 4);  // (3 + 9 + 0) / 3: the left neighbour is already smoothed
  crt_srand(3);
  RoughenWave(t);
  for (int v : t) EXPECT_LE(std::abs(v), 16383);
  std::uint8_t custom[kRampSize][4];
  FillRandomWalkPalette(custom, 9, 0, 3);
  // A step of 0 must keep green constant, and the bound of 9 on red also fails if the walk wraps
  // between 0 and 255.
  for (int i = 1; i < kRampSize; ++i) {
    EXPECT_LE(std::abs(custom[i][0] - custom[i - 1][0]), 9);
    EXPECT_EQ(custom[i][1], custom[0][1]);
    EXPECT_EQ(custom[i][3], 1);
  }
}

}  // namespace
}  // namespace quarnix
