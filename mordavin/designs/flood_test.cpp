#include "designs/flood.h"

#include <set>

#include "designs/screen_test_util.h"

namespace {

using screen_test::kH;
using screen_test::kW;

class Flood : public screen_test::ScreenDesign {};

// On a screen of one colour the sampled border is that colour: a surface fill covers
// the screen, black covers it in black, and a border fill finds nothing to fill.
TEST_F(Flood, OneColourScreenByFillKind) {
  std::set<FloodSaver::Fill> seen;
  for (int seed = 1; seed <= 40; ++seed) {
    open("320x240x32", seed);
    FloodSaver d;
    // A palette-relative grey, so that the outline in the sampled colour matches it.
    fill(0x02808080);
    const auto before = grab();
    run(d);
    EXPECT_LT(d.ic, 1);
    EXPECT_EQ(d.border, 0x02000000u | before[0]);
    const int n = changed(before, grab());
    seen.insert(d.fill);
    switch (d.fill) {
      case FloodSaver::Fill::none:
      case FloodSaver::Fill::border: EXPECT_EQ(n, 0) << seed; break;
      case FloodSaver::Fill::black: EXPECT_EQ(n, kW * kH) << seed; break;
      case FloodSaver::Fill::surface: EXPECT_GT(n, 0) << seed; break;
    }
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(Flood, PaintsNothingOverTheDesktopWithoutStretchingOrUnderSpreadsFourAndFive) {
  struct Case {
    bool keep_desktop, safe;
    int spread;
  } cases[] = {{true, false, 1}, {false, true, 1}, {false, false, 4}, {false, false, 5}};
  for (const Case& c : cases)
    for (int seed = 1; seed <= 8; ++seed) {
      open("320x240x32", seed);
      w->keep_desktop = c.keep_desktop;
      w->safe_mode = c.safe;
      FloodSaver d;
      spread = c.spread;
      fill(RGB(128, 128, 128));
      const auto before = grab();
      run(d);
      EXPECT_LT(d.ic, 1);
      EXPECT_EQ(d.fill, FloodSaver::Fill::none);
      EXPECT_EQ(changed(before, grab()), 0);
    }
}

}  // namespace
