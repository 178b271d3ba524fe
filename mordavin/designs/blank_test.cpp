/*
 * Compares the screen before and after a run for each mix of settings and spread type.
 */
#include "designs/blank.h"

#include "designs/screen_test_util.h"

namespace {

class Blank : public screen_test::ScreenDesign {};

TEST_F(Blank, PaintsOnlyWhenInvertingIsAllowed) {
  struct Case {
    bool invert, safe;
    int spread;
    bool paints;
  } cases[] = {{true, false, 1, true}, {false, false, 1, false}, {true, true, 1, false}, {true, false, 5, false}};
  for (const Case& c : cases) {
    int changes = 0;
    for (int seed = 1; seed <= 4; ++seed) {
      open("320x240x32", seed);
      w->invert_region = c.invert;
      w->safe_mode = c.safe;
      BlankSaver d;
      one_area(d);
      spread = c.spread;
      backdrop();
      const auto before = grab();
      run(d);
      EXPECT_LT(d.ic, 1);
      // Summed over four seeds, because a single random operation may leave the backdrop
      // unchanged.
      changes += changed(before, grab());
      // Spread type 5 is refused, and refusing clears the layout budget.
      if (c.spread == 5) {
        EXPECT_EQ(layout_budget, 0);
      }
    }
    EXPECT_EQ(changes > 0, c.paints) << c.invert << c.safe << c.spread;
  }
}

}  // namespace
