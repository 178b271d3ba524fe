/*
 * Checks how many times StepModuleForFrame calls a module's Step for a given strength and frame,
 * and where the overlay boxes land or are refused. The step test shares a call counter and an
 * answer threshold with its stub Step through globals, so both are set before the calls they
 * govern.
 */
#include <gtest/gtest.h>

#include <vector>

#include "overlays.h"
#include "testing/core/fixture.h"
#include "threads.h"

namespace quarnix {
namespace {

int g_calls = 0;
int g_nothing_after = 1000;  // Step answers 42 from this call on
std::int32_t counting_step(EffectModule*) { return ++g_calls >= g_nothing_after ? 42 : 0; }

class FrameTest : public plat::testing::TempRoot {};

TEST_F(FrameTest, StrengthDecidesHowOftenAModuleSteps) {
  struct Case {
    int strength, nothing_after;
    std::vector<int> calls;  // Step calls in frames 1..9
  } cases[] = {
      {-3, 1000, {0, 0, 1, 0, 0, 1, 0, 0, 1}},
      {0, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}},  // once, whatever it answers
      {3, 1000, {3, 3, 3, 3, 3, 3, 3, 3, 3}},
      {10, 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}},  // nothing to draw: one step a frame
  };
  for (const Case& c : cases) {
    EffectModule m;
    m.Step = counting_step;
    m.controls[kStrengthSlot].value = c.strength;
    g_nothing_after = c.nothing_after;
    for (std::uint32_t frame = 1; frame <= 9; ++frame) {
      // The count restarts with each frame, and so does the threshold: with nothing_after 1, the
      // first call of every frame already answers 42.
      g_calls = 0;
      DWORD before = GetTickCount();
      StepModuleForFrame(&m, frame);
      EXPECT_EQ(g_calls, c.calls[frame - 1]) << c.strength << " frame " << frame;
      if (c.strength == 10) { EXPECT_GE(GetTickCount() - before, 10u); }  // the pause after 42
    }
  }
}

TEST(OverlayPlaces, BoxesThatDoNotFitAreSkipped) {
  RECT full{0, 0, 800, 600}, preview{0, 0, 152, 112};
  RECT r;
  EXPECT_TRUE(PlaceTrackBox(full, 120, 16, r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.bottom, 600);
  EXPECT_EQ(r.right, 178);
  EXPECT_EQ(r.top, 600 - 92);
  EXPECT_TRUE(PlaceNameBox(full, 200, 16, r));
  // Half of 200 plus 29 gives 129 pixels to each side of the centre at 400.
  EXPECT_EQ(r.left, 400 - 129);
  EXPECT_EQ(r.bottom, 60);
  EXPECT_TRUE(PlaceSloganBox(full, 100, 16, r));
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.left, 642);
  // A preview never shows a box.
  EXPECT_FALSE(PlaceTrackBox(preview, 20, 10, r));
  EXPECT_FALSE(PlaceNameBox(preview, 20, 10, r));
  EXPECT_FALSE(PlaceSloganBox(preview, 20, 10, r));
  // Too wide for the screen.
  EXPECT_FALSE(PlaceTrackBox(full, 700, 16, r));
  // Half of 600 plus 29 puts the left edge at 71, which is not beyond the required 100.
  EXPECT_FALSE(PlaceNameBox(full, 600, 16, r));
}

}  // namespace
}  // namespace quarnix
