#include "designs/shape_zoom.h"

#include "designs/screen_test_util.h"

namespace {

using screen_test::kH;
using screen_test::kW;

class ShapeZoom : public screen_test::ScreenDesign {};

// A full-screen area is too large for a clip: the source rectangle, stretched, covers it.
TEST_F(ShapeZoom, PlainCopyStretchesTheSourceOverALargeArea) {
  int copied = 0;
  for (int seed = 1; seed <= 10; ++seed) {
    open("320x240x32", seed);
    ShapeZoomSaver d;
    one_area(d);
    d.rop_period = 1;
    backdrop();
    const auto before = grab();
    run(d);
    EXPECT_LT(d.ic, 1);
    EXPECT_EQ(d.copies, 1);
    const RECT s = d.source;
    // Left out beyond the stretch limits: the picture stays.
    if (kW / s.right >= 32 || kH / s.bottom >= 32) {
      EXPECT_EQ(changed(before, grab()), 0) << seed;
      continue;
    }
    ++copied;
    EXPECT_EQ(px(0, 0), before[s.top * kW + s.left]) << seed;
    EXPECT_EQ(px(kW - 1, kH - 1), before[(s.top + s.bottom - 1) * kW + s.left + s.right - 1]) << seed;
  }
  EXPECT_GT(copied, 0);
}

TEST_F(ShapeZoom, WithoutStretchingNothingIsPainted) {
  open("320x240x32", 2);
  w->safe_mode = true;
  ShapeZoomSaver d;
  backdrop();
  const auto before = grab();
  run(d);
  EXPECT_LT(d.ic, 1);
  EXPECT_EQ(d.copies, 0);
  EXPECT_EQ(changed(before, grab()), 0);
}

}  // namespace
