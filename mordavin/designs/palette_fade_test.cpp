/*
 * Checks when the design paints and how its palette fade behaves. The first two tests run whole
 * draws on a 32-bit screen and compare the pixels before and after. The last two call
 * fade_palette() directly on an 8-bit screen, forcing the stepwise or the wipe branch through
 * random_values[0].
 */
#include "designs/palette_fade.h"

#include <algorithm>

#include "designs/screen_test_util.h"
#include "engine/paint_util.h"

namespace {

using screen_test::kH;
using screen_test::kW;

class PaletteFade : public screen_test::ScreenDesign {};

TEST_F(PaletteFade, RunsOnlyAfterOneHundredFiftyMinutesCountedUnsigned) {
  struct Case {
    std::uint32_t total;
    // -11 becomes 4294967285 as an unsigned count, so it passes the threshold; a signed comparison
    // would decline it.
    bool paints;
  } cases[] = {{149u, false}, {150u, true}, {static_cast<std::uint32_t>(-11), true}, {0u, false}};
  for (const Case& c : cases) {
    open("320x240x32", 3);
    PaletteFadeSaver d;
    backdrop();
    const auto before = grab();
    fade_total = c.total;
    run_total = 40;
    run(d);
    EXPECT_LT(d.ic, 1);
    EXPECT_EQ(d.filled, c.paints) << c.total;
    if (c.paints) {
      EXPECT_EQ(fade_total, 0u);
      EXPECT_EQ(background_done, false);
      // One colour over the whole screen.
      const auto after = grab();
      EXPECT_EQ(std::count(after.begin(), after.end(), after[0]), kW * kH);
      EXPECT_EQ(screen_colour.value, d.fill_colour);
    } else {
      // Declining must leave the total standing, or the 150 could never be reached.
      EXPECT_EQ(fade_total, c.total);
      EXPECT_EQ(changed(before, grab()), 0);
      EXPECT_EQ(run_total, 40u);  // a declined design of one minute counts one minute
    }
  }
}

TEST_F(PaletteFade, OverTheKeptDesktopItClearsOnceThenStaysOut) {
  for (bool erased : {false, true}) {
    open("320x240x32", 3);
    w->keep_desktop = true;
    w->screen_erased = erased;
    // Above the threshold, so just the desktop flags decide whether it paints.
    fade_total = 200;
    PaletteFadeSaver d;
    backdrop();
    const auto before = grab();
    run(d);
    EXPECT_LT(d.ic, 1);
    EXPECT_EQ(d.filled, !erased);
    EXPECT_TRUE(w->screen_erased);
    EXPECT_EQ(w->keep_desktop, erased);
    EXPECT_EQ(changed(before, grab()) > 0, !erased);
  }
}

// On a palette screen the fade recolours what is drawn through the palette alone.
TEST_F(PaletteFade, FadeTurnsEveryDrawnPixelIntoTheTargetColour) {
  for (float chance : {0.7f, 0.2f}) {  // stepwise, wipe
    open("320x240x8", 5);
    PaletteFadeSaver d;
    d.random_values[0] = chance;
    // The wipe waits dla after each entry, so a small value keeps the test short.
    d.dla = 1;
    // Every pixel through an entry of the design's palette.
    const int n = paint::pal_size();
    // The high byte 1 marks a COLORREF as a palette index, so the pixel names an entry and follows
    // it when the entry changes, with no redraw.
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) SetPixel(hdc(), x, y, 0x01000000u | static_cast<unsigned>((x + 3 * y) % n));
    const auto before = grab();
    EXPECT_TRUE(d.fade_palette());
    const auto after = grab();
    const COLORREF target = RGB(d.pen_colour.red(), d.pen_colour.green(), d.pen_colour.blue());
    EXPECT_EQ(std::count(after.begin(), after.end(), target), kW * kH) << chance;
    EXPECT_GT(changed(before, after), 0);
  }
}

TEST_F(PaletteFade, AWaitingMessageCutsTheFadeShort) {
  for (float chance : {0.7f, 0.2f}) {
    open("320x240x8", 5);
    PaletteFadeSaver d;
    d.random_values[0] = chance;
    backdrop();
    post();
    EXPECT_FALSE(d.fade_palette());
    // The wipe never enters its loop and stays at 0; the stepwise sweep stops at the first entry
    // it changes, which is 1 if entry 0 already had the colour.
    EXPECT_LE(d.entry_index, 1);
    drain();
  }
}

}  // namespace
