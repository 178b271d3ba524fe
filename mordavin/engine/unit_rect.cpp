/*
 * Sets the edges of a rectangle at random, to the full square or by shrinking, and refreshes half
 * sizes and centre through update after each change.
 */
#include "engine/unit_rect.h"

#include "ftapp.h"

UnitRect::UnitRect() {
  if (app_draw() >= 0.5)
    randomize();
  else
    reset();
}

UnitRect::UnitRect(float x0_, float y0_, float x1_, float y1_) : x0(x0_), y0(y0_), x1(x1_), y1(y1_) {
  update();
}

void UnitRect::randomize() {
  y0 = static_cast<float>(2 * app_draw() - 1);
  // 1 - app_draw() is above 0 for draws below 1, so y1 lies beyond y0.
  y1 = static_cast<float>(y0 + (1 - app_draw()) * (1 - y0));
  x0 = static_cast<float>(2 * app_draw() - 1);
  x1 = static_cast<float>(x0 + (1 - app_draw()) * (1 - x0));
  update();
}

void UnitRect::reset() {
  x0 = y0 = -1;
  x1 = y1 = 1;
  update();
}

void UnitRect::shrink() {
  auto f = static_cast<float>(app_draw() * 0.5);
  if (y1 - y0 > x1 - x0) {
    x0 += (x1 - x0) * f;
    // Uses the x0 just moved: from -1 to 1 with f = 0.5, x0 becomes 0 and x1 0.5.
    x1 -= (x1 - x0) * f;
  } else {
    y0 += (y1 - y0) * f;
    y1 -= (y1 - y0) * f;
  }
  update();
}

void UnitRect::update() {
  half_width = (x1 - x0) / 2;
  centre_x = x0 + half_width;
  half_height = (y1 - y0) / 2;
  centre_y = y0 + half_height;
}
