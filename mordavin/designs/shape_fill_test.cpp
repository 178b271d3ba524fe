/*
 * Checks the mosaic design by setting its fields after construction, so that the random choices
 * don't decide the outcome: the band test on its own, then whole runs over a black and a striped
 * screen with changed pixels counted.
 */
#include "designs/shape_fill.h"

#include "designs/painted_test_util.h"
#include "engine/paint_util.h"

using design_test::DesignFixture;

namespace {

// Vertical stripes of red and blue, 7 pixels wide.
void stripes(HDC h) {
  for (int x = 0; x < 320; ++x)
    for (int y = 0; y < 240; ++y) SetPixel(h, x, y, (x / 7) % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
}

class ShapeFill : public DesignFixture {};

TEST_F(ShapeFill, CentreBandIsLeftOut) {
  ShapeFillSaver d;
  d.xma[0] = d.yma[0] = -0.5f;
  d.xma[1] = d.yma[1] = 0.5f;
  d.x_adj = d.y_adj = 0.1f;
  EXPECT_TRUE(d.left_out(0, 0));
  EXPECT_TRUE(d.left_out(-0.4f, 0.3f));
  EXPECT_FALSE(d.left_out(0.8f, 0));
  EXPECT_FALSE(d.left_out(0, -0.6f));
  // The limit is 0.5 - 1.5 * 0.1 = 0.35.
  EXPECT_FALSE(d.left_out(0.4f, 0));  // within 1.5 tiles of the band's high end
  d.xma[0] = d.yma[0] = 1;
  d.xma[1] = d.yma[1] = -1;
  EXPECT_FALSE(d.left_out(0, 0));
}

TEST_F(ShapeFill, BrightnessModeKeepsABlackScreenBlack) {
  ShapeFillSaver d;
  d.st = 2;
  // Even a white pen scaled by brightness 0 paints black, so repainted tiles don't count as
  // changes.
  d.pen_colour = paint::rgb(255, 255, 255);
  const int changed = design_test::changed_pixels(d, 20000, [](HDC h) {
    for (int x = 0; x < 320; ++x)
      for (int y = 0; y < 240; ++y) SetPixel(h, x, y, RGB(0, 0, 0));
  });
  EXPECT_EQ(changed, 0);
  EXPECT_LT(d.ic, 1);
}

TEST_F(ShapeFill, MosaicRepaintsTheStripesAndClearsTheMirrorFlags) {
  start("320x240x32", 19);  // a layout and shape that leave room for tiles
  ShapeFillSaver d;
  d.st = 0;
  d.sh = 0;
  d.ca = true;
  d.mapped = false;
  d.avt = 0;
  // A full tile 14 wide covers 7 red and 7 blue columns, averaging to about (127, 0, 127), which
  // differs from both stripe colours.
  d.xa = d.ya = 14;
  d.xma[0] = d.yma[0] = -0.5f;
  d.xma[1] = d.yma[1] = 0.5f;
  const int changed = design_test::changed_pixels(d, 20000, stripes);
  EXPECT_GT(changed, 1000);
  EXPECT_LT(d.ic, 1);
  {
    ListIter<Area*> it(areas);
    for (Area** pa = it.first(); pa; pa = it.next()) {
      EXPECT_FALSE((*pa)->flip_x);
      EXPECT_FALSE((*pa)->flip_y);
    }
  }
}

}  // namespace
