// Strokes (pen lines whose width follows the direction, in four looks) and dotted
// lines (pixel marks walked along a gently bent line).
#include <cmath>

#include "engine/paint_util.h"

namespace {

// The jittered copies' neighbour: one palette_offset step down, none or up.
ft_Color step_neighbour(Saver& s, const ft_Color& c) {
  // The index is taken from the nearest palette entry, so the result is a palette colour even when
  // c is not, and even when k is 0.
  const int i0 = saver_nearest_index(c);
  const int k = trunc_i32(s.rand.next() * 1e-9 * 3) - 1;
  return paint::pal_colour(i0 + k * s.palette_offset);
}

}  // namespace

// Draws one exact line and, in mode 0 only, possibly further jittered copies in neighbouring
// colours. Each copy gets its own width from its own direction.
void Saver::stroke_line(int mode, float xa, float ya, float xb, float yb, ft_Color colour, int n) {
  if (!dc || !dc->handle) return;
  const int k = mode == 0 ? trunc_i32(u() * n) + 1 : 1;
  for (int i = 0; i < k; ++i) {
    float ax = xa, ay = ya, bx = xb, by = yb;
    ft_Color c = colour;
    // Copy 0 keeps the given ends and colour. Later ones move each end by s() times 8 pixels,
    // clamped to the unit square.
    if (i >= 1) {
      ax = clamp_unit(static_cast<float>(xa + s() * 8 * units_per_pixel_x));
      ay = clamp_unit(static_cast<float>(ya + s() * 8 * units_per_pixel_y));
      bx = clamp_unit(static_cast<float>(xb + s() * 8 * units_per_pixel_x));
      by = clamp_unit(static_cast<float>(yb + s() * 8 * units_per_pixel_y));
      c = step_neighbour(*this, colour);
    }
    const double wb = std::max(mlw / 2, min_width);
    const double dx = bx - ax, dy = by - ay;
    double w;
    // With a base width wb of 20, a 45 degree line gets 0.25 * 20 = 5 when dy is negative and 0.75
    // * 20 = 15 when it is positive. Flat lines take wb whole. The test on dx avoids a division by
    // almost 0 for upright lines.
    if (dy < 0) {
      w = std::fabs(dx) > 1e-6 ? 0.5 / (std::fabs(dy / dx) + 1) * wb : wb;
    } else if (dy > 0 && std::fabs(dx) > 1e-6) {
      w = (1 - 0.5 / (std::fabs(dy / dx) + 1)) * wb;
    } else {
      w = wb;
    }
    const int p = trunc_i32(std::min(std::max(w + 0.5, 1.0), 30.0));
    // to_frame changes the ends in place, so the width has to be worked out from the unit
    // coordinates first.
    paint::to_frame(*this, ax, ay);
    paint::to_frame(*this, bx, by);
    if (!paint::each_area(*this, [&](Area& a) { stroke_area(a, mode, ax, ay, bx, by, p, c, true, true); }))
      return;
  }
}

// Draws what lies beneath the line first, by mode, and then the line itself on top. The fading
// glow of mode 1 is the exception and returns early.
void Saver::stroke_area(const Area& area, int mode, float xa, float ya, float xb, float yb, int width,
                        ft_Color colour, bool use_flips, bool use_pen_style) {
  if (!dc || !dc->handle) return;
  HDC h = dc->handle;
  const POINT a = paint::area_px(area, xa, ya, use_flips), b = paint::area_px(area, xb, yb, use_flips);
  const int st = use_pen_style && pen ? pen->style : 0;
  ft_Palette& pal = paint::pal();
  const int N = paint::pal_size();
  SaverHost& w = host();
  switch (mode) {
    case 1: {
      // At least 2, because the fading branch divides by q - 1.
      const int q = std::max(width, 2);
      if (!glow_fade) {
        const int i0 = saver_nearest_index(colour);
        // Goes from wide to narrow so that each line leaves a rim of the one before: q = 4 gives
        // widths 12, 10, 8 and 6, with colours 4, 3, 2 and 1 palette entries past the nearest one.
        for (int j = q - 1; j >= 0; --j) {
          if (!w.no_msg()) return;
          ft_Color c(pal.color(paint::wrap(i0 + j + 1, N)));
          c.vary(spread);
          paint::PenGuard p(h, c, 2 * j + q + 2, st);
          paint::line(h, a.x, a.y, b.x, b.y);
        }
      } else {
        ft_Color base = colour;
        // Varied once before the loop, so all rings are shades of one colour; the palette glow
        // above varies each ring separately.
        base.vary(spread);
        const int r = base.red(), g = base.green(), bl = base.blue();
        for (int j = q - 1; j >= 0; --j) {
          if (!w.no_msg()) return;
          // The outermost line has f = 1 and the full colour, the innermost f = 0 and black. With
          // q = 5 the factors are 1, 0.87, 0.71, 0.5 and 0.
          const double f = std::sqrt(static_cast<double>(j) / (q - 1));
          paint::PenGuard p(h, paint::rgb(trunc_i32(r * f), trunc_i32(g * f), trunc_i32(bl * f)), 2 * j + q + 2, st);
          paint::line(h, a.x, a.y, b.x, b.y);
        }
        return;  // the innermost line is the last one
      }
      break;
    }
    case 2: {
      ft_Color e = glow_fade ? paint::black()
                             : ft_Color(pal.color(paint::wrap(
                                   trunc_i32(saver_nearest_index(colour) + N * random_values[0]), N)));
      e.vary(spread);
      // Two pixels wider than the line drawn over it, which leaves a rim of about one pixel on
      // each side.
      paint::PenGuard p(h, e, width + 2, st);
      paint::line(h, a.x, a.y, b.x, b.y);
      break;
    }
    case 9: {
      const int hw = std::max(1, width / 2);
      // Equal values would give the polygon no width: with hw = 3, a.x = 10 and b.x = 4 both sides
      // are 7.
      if (a.x - hw != b.x + hw) {
        const POINT quad[4] = {{a.x - hw, a.y - hw}, {b.x + hw, b.y - hw}, {b.x + hw, b.y + hw}, {a.x - hw, a.y + hw}};
        ft_Region r;
        r.set_polygon(quad, 4, WINDING);
        dc->invert_rgn(r);
      }
      break;
    }
    default:
      if (outline) {
        // The grey line lies width pixels to the right and down, and is drawn first so that the
        // coloured line covers it where they meet.
        paint::PenGuard p(h, grey, width, st);
        paint::line(h, a.x + width, a.y + width, b.x + width, b.y + width);
      }
      break;
  }
  paint::PenGuard p(h, colour, width, st);
  paint::line(h, a.x, a.y, b.x, b.y);
}

void Saver::scatter_line(float xa, float ya, float xb, float yb, ft_Color colour, int n) {
  if (!dc || !dc->handle) return;
  // Copy 0 runs between the given ends, later ones are jittered by daw and dah pixels; an n of 0
  // or less draws nothing.
  for (int i = 0; i < n; ++i) {
    if (time_up()) return;
    float ax = xa, ay = ya, bx = xb, by = yb;
    ft_Color c = colour;
    if (i >= 1) {
      ax = clamp_unit(static_cast<float>(xa + s() * daw * units_per_pixel_x));
      ay = clamp_unit(static_cast<float>(ya + s() * dah * units_per_pixel_y));
      bx = clamp_unit(static_cast<float>(xb + s() * daw * units_per_pixel_x));
      by = clamp_unit(static_cast<float>(yb + s() * dah * units_per_pixel_y));
      c = step_neighbour(*this, colour);
    }
    paint::to_frame(*this, ax, ay);
    paint::to_frame(*this, bx, by);
    if (!paint::each_area(*this, [&](Area& a) { scatter_area(a, ax, ay, bx, by, c, true); })) return;
  }
}

void Saver::scatter_area(const Area& area, float xa, float ya, float xb, float yb, ft_Color colour, bool use_flips) {
  if (!dc || !dc->handle) return;
  const POINT a = paint::area_px(area, xa, ya, use_flips), b = paint::area_px(area, xb, yb, use_flips);
  // The bend comes from stored random values, not new draws, so the same line bends alike in every
  // area while those values stand.
  double c1 = random_values[10];
  if (random_values[11] >= 0.5f) c1 = -c1;
  const double c2 = random_values[12];
  const bool major_x = std::abs(b.y - a.y) < std::abs(b.x - a.x);
  // Here both points coincide, and len would be 0 in the divisions below.
  if (!major_x && a.y == b.y) return;
  const int a_major = major_x ? a.x : a.y, b_major = major_x ? b.x : b.y;
  const int a_minor = major_x ? a.y : a.x, b_minor = major_x ? b.y : b.x;
  const double len = b_major - a_major;
  const int dir = b_major >= a_major ? 1 : -1;
  double q = a_minor;
  // Minor pixels for each major step: from (10, 20) to (110, 70) len is 100 and g is 0.5. A g of 0
  // leaves the line straight.
  double g = (b_minor - a_minor) / std::fabs(len);
  double d1 = 0, d2 = 0, d3 = 0;
  if (g != 0) {
    d1 = g * c1 / len;
    d2 = -d1 * c2 / len;
    d3 = -c2 * d2 / len;
  }
  SaverHost& w = host();
  for (int p = a_major;; p += dir) {
    if (!w.no_msg()) return;
    // Falls from 0.5 at the start to 0 at the end. Numerator and len share their sign, so this
    // holds in both directions.
    if (taper_dots) dot_chance = static_cast<float>((b_major - p) / (2 * len));
    // With more than one element each pixel is plotted and u() is not called, so the random
    // sequence differs between the two cases.
    if (element_count > 1 || u() < dot_chance) {
      const int mj = trunc_i32(p + 0.5), mn = trunc_i32(q + 0.5);
      if (major_x)
        plot_spread(pdt, mj, mn, colour);
      else
        plot_spread(pdt, mn, mj, colour);
    }
    // Tested after plotting, so the end pixel is included whichever way p runs.
    if (p == b_major) break;
    // Each difference is added after the value it changes has been used; another order would alter
    // the curve.
    q += g;
    g += d1;
    d1 += d2;
    d2 += d3;
  }
}
