/*
 * Chooses its passes and spacing once in the constructor, then paints the chosen passes in a fixed
 * order: rows, columns, grid. The spacing is raised to suit the style at construction and the pen
 * at every draw(), and neither adjustment ever lowers it. Each line or element first tops up the
 * budget and then asks step(), whose refusal leaves draw() at once. The section ends only after
 * the chosen passes have run through.
 */
#include "designs/hatch.h"

#include <algorithm>
#include <cmath>

#include "designs/budget.h"
#include "engine/paint_util.h"
#include "engine/sprite.h"
#include "ftcolor.h"

HatchSaver::HatchSaver() {
  SaverHost& w = host();
  // Bounded: with both regime values at 0 no draw could ever pass; the design then
  // paints no lines and ends at once.
  for (int tries = 0; tries < 100000; ++tries) {
    // Both directions are drawn again together until at least one passes its regime value or a
    // message arrives.
    vertical = u() < design::regime(0);
    horizontal = u() < design::regime(1);
    if (vertical || horizontal || !w.no_msg()) break;
  }
  // One choice takes a free spacing of at least two pixels and shifts the start by it. The other
  // divides the width of 2 into a power of two: u() = 0.4 gives 2 / 2^4 = 0.125.
  if (w.pick_kind(2, 6) == 1) {
    x_adj = static_cast<float>(std::max(u(), 2.0 * units_per_pixel_x));
    y_adj = static_cast<float>(std::max(u(), 2.0 * units_per_pixel_y));
    point_x += x_adj;
    point_y += y_adj;
  } else {
    x_adj = static_cast<float>(2.0 / std::pow(2.0, trunc_i32(8 * u()) + 1));
    y_adj = static_cast<float>(2.0 / std::pow(2.0, trunc_i32(8 * u()) + 1));
  }
  // The grid needs both passes, and its random number is drawn only when both are on.
  dots = vertical && horizontal && u() < design::regime(54);
  lt = pick_count();
  fit_style(lt);
  setup_style(lt);
}

void HatchSaver::fit_style(std::int32_t style) {
  float w = 0, h = 0;
  switch (style) {
    case 3:  // the Bezier style's second element
      w = size2_w, h = size2_h;
      break;
    case 4:  // the element of the current kind
      w = mfbw, h = mfbh;
      break;
    case 8:
    case 10: {
      Sprite& sp = sprite();
      // A shifted sprite needs extra room for its offset.
      const int border = sp.shift_on ? sp.shift_half : 0;
      w = static_cast<float>(sp.cols() + border);
      h = static_cast<float>(sp.rows() + border);
      break;
    }
    default: return;
  }
  // Sizes are in pixels and are converted to design units: 10 pixels at 0.01 units each need a
  // spacing of 0.2.
  x_adj = std::max(x_adj, 2 * w * units_per_pixel_x);
  y_adj = std::max(y_adj, 2 * h * units_per_pixel_y);
}

void HatchSaver::fit_pen() {
  const int width = pen ? pen->width : mlw;
  x_adj = design::forward(std::max(x_adj, 2 * units_per_pixel_x * width));
  y_adj = design::forward(std::max(y_adj, 2 * units_per_pixel_y * width));
}

void HatchSaver::draw_spread5() { design::refuse(*this); }

void HatchSaver::draw() {
  fit_pen();
  design::top_up(*this);
  // The horizontal pass keeps its row in point_y, so an interrupted pass resumes; the
  // vertical pass and the grid start again at -1.
  if (horizontal) {
    while (point_y <= 1) {
      design::top_up(*this);
      // Returning before point_y advances means the next call paints this same row.
      if (!step()) return;
      const float y = point_y;
      float x1 = lower_edge(y, nullptr), y1 = y, x2 = upper_edge(y, nullptr), y2 = y;
      map_point(x1, y1);
      map_point(x2, y2);
      paint_line(x1, y1, x2, y2, pen_colour);
      point_y = y + y_adj;
    }
  }
  if (vertical) {
    for (point_x = -1; point_x <= 1; point_x += x_adj) {
      design::top_up(*this);
      if (!step()) return;
      const float x = point_x;
      const float lo = left_edge(x, nullptr), hi = right_edge(x, nullptr);
      // Columns where the shape has no height are skipped, though their step has been used.
      if (lo < hi) {
        float x1 = x, y1 = lo, x2 = x, y2 = hi;
        map_point(x1, y1);
        map_point(x2, y2);
        paint_line(x1, y1, x2, y2, pen_colour);
      }
    }
  }
  if (dots) {
    float y = -1, x = lower_edge(-1, nullptr), row_end = upper_edge(-1, nullptr);
    while (y <= 1) {
      design::top_up(*this);
      if (!step()) return;
      float px = x, py = y;
      map_point(px, py);
      point_dir = -1;
      plot(px, py, -1);
      x += x_adj;
      // Past the right edge the grid moves to the next row and fetches that row's own edges, since
      // the shape's width can vary with y.
      if (x > row_end) {
        y += y_adj;
        x = lower_edge(y, nullptr);
        row_end = upper_edge(y, nullptr);
      }
    }
  }
  if (step()) end_section();
}
