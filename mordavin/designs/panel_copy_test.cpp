/*
 * Tests the channel arithmetic by itself and then whole draws on a 32-bit screen. The screen tests
 * use a single area, so the expected result can be worked out for each pixel.
 */
#include "designs/panel_copy.h"

#include "designs/screen_test_util.h"

namespace {

using screen_test::kH;
using screen_test::kW;

TEST(PanelBlend, ChannelMixesAddsTheShiftAndWraps) {
  struct Case {
    int s, b;
    float mix;
    // With 255 on both sides and a shift of 255 the sum is 510, which wraps to 254; 0 and 1 at
    // weight 0.25 give 0.75, which truncates to 0.
    int shift, want;
  } cases[] = {{250, 0, 1.0f, 10, 4}, {100, 200, 0.0f, 0, 200}, {100, 200, 1.0f, 0, 100},
               {100, 200, 0.5f, 0, 150}, {255, 255, 0.5f, 255, 254}, {0, 1, 0.25f, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(blend_channel(c.s, c.b, c.mix, c.shift), c.want) << c.s << " " << c.b;
}

class PanelBlendScreen : public screen_test::ScreenDesign {};

// With all the weight on the screen's own pixel, the blend rewrites every pixel of the
// area with only the shifts added.
TEST_F(PanelBlendScreen, EveryPixelOfTheAreaTakesTheShift) {
  for (int shift : {0, 10}) {
    open("320x240x32", 4);
    PanelCopySaver d;
    one_area(d);
    d.anim_mode = 0;
    // Takes all weight from the enlarged block, so its random position cannot affect the result.
    d.mix = 1;
    d.red_shift = shift;
    d.green_shift = d.blue_shift = 0;
    backdrop();
    const auto before = grab();
    run(d);
    EXPECT_LT(d.ic, 1);
    EXPECT_GT(d.block.right, 0);
    const auto after = grab();
    int wrong = 0;
    for (int i = 0; i < kW * kH; ++i) {
      const COLORREF b = before[static_cast<std::size_t>(i)];
      const COLORREF want = RGB((GetRValue(b) + shift) % 256, GetGValue(b), GetBValue(b));
      wrong += after[static_cast<std::size_t>(i)] != want;
    }
    EXPECT_EQ(wrong, 0) << shift;
  }
}

TEST_F(PanelBlendScreen, AFirstAreaBelowFourPixelsPaintsNothing) {
  open("320x240x32", 4);
  PanelCopySaver d;
  one_area(d);
  clear_areas();
  auto* a = new Area(10, 10, 12, 100);  // 3 pixels wide
  a->group = d.group;
  areas.append(a);
  backdrop();
  const auto before = grab();
  run(d);
  EXPECT_LT(d.ic, 1);
  // draw() zeroes the block first and needs at least 4 pixels each way, so the width stays 0.
  EXPECT_EQ(d.block.right, 0);
  EXPECT_EQ(changed(before, grab()), 0);
}

}  // namespace
