/*
 * Repaints the screen as a mosaic by reading pixels back, averaging them tile by tile and painting
 * each tile over its source. The constructor fixes the tile size, the colour mode and the band to
 * spare; draw() walks the areas of its group row by row, asks left_out() about each tile and hands
 * the others to tile(). A waiting message stops the walk, and resume_area with point_x and point_y
 * carries the position to the next draw(). Since tiles are painted while the walk goes on, later
 * tiles can sample pixels that earlier ones have already changed.
 */
#include "designs/shape_fill.h"

#include <algorithm>
#include <cmath>

#include "designs/budget.h"
#include "engine/paint_util.h"
#include "ftregion.h"

ShapeFillSaver::ShapeFillSaver() {
  SaverHost& w = host();
  // A bound on the retries: a run mode whose element kinds are all small would
  // otherwise never leave the loop.
  for (int tries = 0; tries < 1000; ++tries) {
    // Another try is made only while both element sizes are below 3, st is 1 and no message waits.
    // If the tries run out with small sizes, st falls back to 0 further down.
    st = w.run_mode != 0 ? 1 : w.pick_kind(3, 14);
    const bool keep = w.keep_desktop;
    // The flag is off only while the kinds are picked and gets its old value back right after.
    w.keep_desktop = false;
    dt = pick_kinds(9);
    w.keep_desktop = keep;
    daw = trunc_i32(mfbw);
    dah = trunc_i32(mfbh);
    element_count = clamp_i32(static_cast<std::int64_t>(trunc_i32(u() * daw) + 1) * (trunc_i32(u() * dah) + 1));
    if (dt == 16) element_count = trunc_i32(std::sqrt(static_cast<double>(element_count)));
    if (mfbw >= 3 || mfbh >= 3 || st != 1 || !w.no_msg()) break;
  }
  // A low bound above the high bound makes an empty band, so by default left_out() spares no tile.
  xma[0] = yma[0] = 1;
  xma[1] = yma[1] = -1;
  if (at == 0 && u() < 0.5 * design::regime(57)) {
    if (u() < design::regime(43)) {
      // One value sets both axes: g = -0.5 opens a centred band from -0.5 to 0.5, while a positive
      // g leaves it empty.
      const auto g = static_cast<float>(2 * u() - 1);
      xma[0] = yma[0] = g;
      xma[1] = yma[1] = -g;
    } else {
      yma[0] = static_cast<float>(2 * u() - 1);
      yma[1] = static_cast<float>(2 * u() - 1);
      xma[0] = static_cast<float>(2 * u() - 1);
      xma[1] = static_cast<float>(2 * u() - 1);
    }
  }
  if (mfbw < 3 && mfbh < 3) st = 0;
  {
    const double r = design::regime(31);
    ca = u() < r * r;
  }
  if (st == 0 || st == 2) {
    xa = 6 + range(256, 4);
    ya = coin() ? xa : 6 + range(256, 4);
  } else {
    // Tiles made of engine elements follow the element size but never go below 6 pixels, which
    // bounds the number of tiles in a row.
    xa = trunc_i32(std::max(6.0f, mfbw));
    ya = trunc_i32(std::max(6.0f, mfbh));
  }
  bb = ca && at == 0 && u() < 0.2;
  dla = 0;
  outline = false;
  mapped = u() < design::regime(52);
  if (mapped) {
    // Tries new colours and depth, at most 10 times, until neither test vector has its own
    // coordinate mapped to 0. After the last try the mapping is used as it is.
    for (int tries = 0; tries < 10; ++tries) {
      float ax = -1, ay = 0, bx = 0, by = -1;
      map_point(ax, ay);
      map_point(bx, by);
      if (ax != 0 && by != 0) break;
      pick_colours(true);
      random_depth();
      if (!w.no_msg()) break;
    }
  }
  switch (design::regime_mode()) {
    case 2: sh = 0; break;
    case 3: sh = 2; break;
    case 1: sh = 1; break;
    default: sh = w.pick_kind(4, 15); break;
  }
}

void ShapeFillSaver::print(std::ostream& os) const {
  os << std::boolalpha << " bb " << bb << " ca " << ca << std::noboolalpha << " st " << st << " sh " << sh << " at "
     << avt << " xa " << xa << " ya " << ya << " xma " << xma[0] << ' ' << xma[1] << " yma " << yma[0] << ' '
     << yma[1];
  Saver::print(os);
}

bool ShapeFillSaver::left_out(float x, float y) const {
  // Both axes must match. x and y are the tile's starting corner, so the high end is pulled in by
  // 1.5 tiles: with a bound of 0.5 and a step of 0.1, only corners below 0.35 are spared.
  return y > yma[0] && y < yma[1] - 1.5f * y_adj && x > xma[0] && x < xma[1] - 1.5f * x_adj;
}

POINT ShapeFillSaver::pixel_of(const Area& a, float x, float y) const {
  // Unit coordinates go through the frame first and the area second. With a full frame and an area
  // centre and half width of 160, x = 0.5 lands on column 240. The area's mirror flags play no
  // part.
  return POINT{trunc_i32((x * frame.half_width + frame.centre_x) * a.half_width + a.centre_x),
               trunc_i32((y * frame.half_height + frame.centre_y) * a.half_height + a.centre_y)};
}

void ShapeFillSaver::tile(Area& a, float x, float y, float apw, float aph) {
  int ox = 0, oy = 0, j_end = xa, k_end = ya;
  if (!ca) {
    // Without ca the tile is shifted and enlarged at random. For xa = 20 and ox = 4, columns 4 to
    // 27 are sampled and the painted box is 28 wide, so it overlaps its neighbour.
    ox = trunc_i32(u() * (xa / 2));
    oy = trunc_i32(u() * (ya / 2));
    j_end = 2 * ox + xa;
    k_end = 2 * oy + ya;
  }
  float sx = x, sy = y;
  // Only the sampling position is mapped; painting stays at x and y, so the tile shows colours
  // from elsewhere.
  if (mapped) map_point(sx, sy);
  std::int64_t sum[3] = {0, 0, 0}, count = 0;
  HDC h = dc && dc->handle ? dc->handle : nullptr;
  for (int j = ox; j < j_end && h && !paint::msg_waits(); ++j) {
    const int col = pixel_of(a, sx + j * apw, sy).x;
    // A start outside the area ends the sampling at once, and a tile reaching over the far edge
    // averages just the part inside.
    if (col < a.left || col > a.right) break;
    for (int k = oy; k < k_end; ++k) {
      const int row = pixel_of(a, sx, sy + k * aph).y;
      if (row < a.top || row > a.bottom) break;
      const ft_Color c(GetPixel(h, col, row));
      sum[0] += c.red();
      sum[1] += c.green();
      sum[2] += c.blue();
      ++count;
    }
  }
  // Nothing was read, so there is no colour to paint and the divisions below would be by zero.
  if (count == 0) return;
  ft_Color colour;
  if (st == 2) {
    // Brightness from 0 to 1 over all three channels: a tile half white and half black gives 0.5,
    // turning a pen channel of 200 into 100.
    const double b = static_cast<double>(sum[0] + sum[1] + sum[2]) / (3.0 * count) / 255;
    colour = paint::rgb(trunc_i32(pen_colour.red() * b), trunc_i32(pen_colour.green() * b),
                        trunc_i32(pen_colour.blue() * b));
  } else {
    colour = paint::rgb(static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
                        static_cast<int>(sum[2] / count));
    switch (avt) {
      case 1: colour.lighten(axis_bits); break;
      case 2: colour.darken(axis_bits); break;
      case 3: colour.radial_scale(x, y, random_values[25], flag_r42); break;
      case 4: colour.radial_blend(x, y, random_values[25], flag_r42); break;
      case 5: {
        const float v = random_values[24] < 0.5f ? colour_at(0, x, y) : colour_at(0, y, x);
        colour.scale(v * random_values[25]);
        break;
      }
      default: break;
    }
    colour = paint::rgb(colour.red(), colour.green(), colour.blue());
  }
  const int w = xa + 2 * ox, hgt = ya + 2 * oy;
  if (st == 0 || st == 2) {
    const POINT p = pixel_of(a, x + ox * apw, y + oy * aph);
    const ft_Rect box = paint::ordered(p.x, p.y, p.x + w, p.y + hgt);
    if (box.right - box.left <= 2 || box.bottom - box.top <= 2) return;
    const ft_Brush brush(colour.value);
    switch (sh) {
      case 0: dc->fill_rect(box, brush); break;
      case 1:
        // The design's own brush fills the box first and stays visible in the corners the ellipse
        // doesn't reach.
        if (bb && this->brush) dc->fill_rect(box, *this->brush);
        dc->fill_ellipse(box, brush);
        break;
      case 2: {
        if (bb && this->brush) dc->fill_rect(box, *this->brush);
        RectPolygon tri(box, trunc_i32(7 * random_values[2]));
        dc->fill_polygon(tri.points.data(), 3, brush);
        break;
      }
      default: dc->fill_round_rect(box, brush); break;
    }
  } else {
    // The element sizes must be set before fill_region(), which gets the tile's centre rather than
    // its corner, converted to frame coordinates.
    pw = daw = w;
    ph = dah = hgt;
    mlw = std::max(1, std::max(w, hgt) / 2);
    float fx = x + (w / 2 + ox) * apw, fy = y + (hgt / 2 + oy) * aph;
    paint::to_frame(*this, fx, fy);
    fill_region(a, fx, fy, colour, true);
  }
}

void ShapeFillSaver::draw() {
  design::top_up(*this);
  // The remembered area may have been deleted, so its address is only compared with the current
  // list. If it is gone, the walk starts over from the first area.
  bool resume_found = resume_area == nullptr;
  {
    ListIter<Area*> it(areas);
    for (Area** pa = it.first(); pa; pa = it.next())
      if (*pa == resume_area) resume_found = true;
  }
  if (!resume_found) resume_area = nullptr;  // the layout changed since the stop
  ListIter<Area*> it(areas);
  for (Area** pa = it.first(); pa; pa = it.next()) {
    Area& a = **pa;
    float x, y;
    if (resume_area) {
      if (&a != resume_area) continue;
      resume_area = nullptr;
      x = point_x, y = point_y;
    } else {
      y = -1;
      x = lower_edge(y, &a);
    }
    design::top_up(*this);
    a.flip_x = a.flip_y = false;
    if (a.group == group) {
      const float apw = a.scale_x > 0 ? a.scale_x : units_per_pixel_x;
      const float aph = a.scale_y > 0 ? a.scale_y : units_per_pixel_y;
      x_adj = design::forward(xa * apw);
      y_adj = design::forward(ya * aph);
      // Truncating to a multiple of x_adj lines up the columns of all rows: -0.95 with a step of
      // 0.2 becomes -0.8.
      x = std::trunc(x / x_adj) * x_adj;
      float row_end = upper_edge(y, &a) - x_adj;
      const float last_row = 1 - y_adj;
      while (y <= last_row && !paint::msg_waits()) {
        if (!left_out(x, y)) tile(a, x, y, apw, aph);
        x += x_adj;
        if (x > row_end) {
          y += y_adj;
          x = std::trunc(lower_edge(y, &a) / x_adj) * x_adj;
          row_end = upper_edge(y, &a) - x_adj;
        }
        // Saved after advancing, so a resumed walk goes on with the next tile instead of repeating
        // this one.
        point_x = x, point_y = y;
        pace();
      }
    }
    if (paint::msg_waits()) {
      resume_area = &a;
      return;
    }
  }
  // The section ends only after a full pass; an interrupted one has already returned above.
  if (!paint::msg_waits()) {
    end_section();
    background_done = false;
  }
}
