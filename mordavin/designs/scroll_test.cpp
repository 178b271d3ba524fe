/*
 * Runs the scroll design on a known backdrop inside a half-size frame and compares pixels before
 * and after, for shifts that move the picture and for cases where nothing may move.
 */
#include "designs/scroll.h"

#include "designs/screen_test_util.h"

namespace {

class Scroll : public screen_test::ScreenDesign {};

TEST_F(Scroll, PictureMovesByTheWholeStepsOfTheShift) {
  int moved = 0;
  for (int seed = 1; seed <= 6; ++seed) {
    open("320x240x32", seed);
    ScrollSaver d;
    one_area(d);
    d.frame = UnitRect(-0.5f, -0.5f, 0.5f, 0.5f);  // pixels 80..240 by 60..180
    d.x_adj = 0.25f;   // 40 pixels right in all
    d.y_adj = -0.5f;   // 60 pixels up in all
    backdrop();
    const auto before = grab();
    run(d);
    EXPECT_LT(d.ic, 1);
    // Each step moves whole pixels, so the remainder is lost: 7 steps give 40 / 7 = 5 right and 60
    // / 7 = 8 up, 35 and 56 in all.
    const int sx = d.steps ? 40 / d.steps : 0, sy = d.steps ? -(60 / d.steps) : 0;
    if (sx == 0 || sy == 0) {  // a step with a part of 0 moves nothing
      EXPECT_EQ(changed(before, grab()), 0);
      continue;
    }
    ++moved;
    const int dx = d.steps * sx, dy = d.steps * sy;
    // Sources and targets both stay inside the frame: 199 + 40 = 239 and 120 - 60 = 60.
    for (int y : {120, 150, 179})
      for (int x : {81, 150, 199}) {
        EXPECT_EQ(px(x + dx, y + dy), before[y * screen_test::kW + x]) << "steps " << d.steps;
      }
  }
  EXPECT_GT(moved, 0);
}

TEST_F(Scroll, StepBelowOnePixelOrAWaitingMessageMovesNothing) {
  for (bool message : {false, true}) {
    for (int seed = 1; seed <= 3; ++seed) {
      open("320x240x32", seed);
      ScrollSaver d;
      one_area(d);
      d.frame = UnitRect(-0.5f, -0.5f, 0.5f, 0.5f);
      // 0.001 is 0.16 pixel in all.
      d.x_adj = message ? 0.5f : 0.001f;
      d.y_adj = 0.5f;
      backdrop();
      const auto before = grab();
      if (message) post();
      run(d);
      EXPECT_LT(d.ic, 1);
      EXPECT_EQ(changed(before, grab()), 0) << "message " << message;
      drain();
    }
  }
}

}  // namespace
