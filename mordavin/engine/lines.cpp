// The line painter: one line of a design in its line style, coloured by the caller or
// by a colour ramp over the line's length or direction.
#include <cmath>

#include "engine/paint_util.h"
#include "engine/sprite.h"

// Paints one line of a design as strokes, curves, boxes, triangles, ellipses or sprite stamps.
// Saver::paint_line settles the colour first: line_colour keeps the caller's, or derives t from
// the line's length or direction and passes it to ramp_colour. It then branches on lt. Stroke,
// curve and scatter styles go to other Saver methods in the caller's coordinates, while box and
// sprite styles pass the ends through to_frame and then to pixels for each area.
ft_Color paint::ramp_colour(const Saver& s, double t) {
  switch (s.ramp_kind) {
    case 0: {
      const int n = pal_size();
      // t = 1 gives n, one past the last entry, so the index goes through wrap before the lookup.
      return pal_colour(wrap(trunc_i32(n * t), n));
    }
    case 1: {
      // Blends from A at t = 0 to B at t = 1: channels 100 and 200 give 125 at t = 0.25.
      const ft_Color &A = s.colour_a, &B = s.colour_b;
      return rgb(trunc_i32(A.red() + (B.red() - A.red()) * t), trunc_i32(A.green() + (B.green() - A.green()) * t),
                 trunc_i32(A.blue() + (B.blue() - A.blue()) * t));
    }
    case 2: {
      const ft_Color& c = s.pen_colour;
      return rgb(trunc_i32(c.red() * t), trunc_i32(c.green() * t), trunc_i32(c.blue() * t));
    }
    default:
      return s.pen_colour;
  }
}

ft_Color paint::line_colour(const Saver& s, float x1, float y1, float x2, float y2, const ft_Color& colour) {
  const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  double t;
  if (s.colour_mode == 1) {
    // A length of sqrt(2) gives t = 1; longer lines give more, as t is not limited here.
    t = std::sqrt(dx * dx + dy * dy) * 0.7071067811865475;
  } else if (s.colour_mode == 2) {
    // Without flag_g, atan2(0, -0.0) would be pi and put a zero-length line at t = 1 instead of 0.
    if (dx == 0 && dy == 0) {
      t = 0;
    } else {
      // The angle is taken from the negative y direction: dy < 0 alone gives t = 0.5, dx > 0 alone
      // 0.75, dx < 0 alone 0.25. flag_f folds t into 0.5..1, flag_g into 0.25..0.75.
      double a = dx, b = -dy;
      if (s.flag_f) a = std::fabs(a);
      if (s.flag_g) b = std::fabs(b);
      t = (std::atan2(a, b) * 0.3183098861837907 + 1) * 0.5;
    }
  } else {
    return colour;
  }
  return ramp_colour(s, t);
}

namespace {

// The rectangle, right-triangle and ellipse styles in one area.
void box_style(Saver& s, const Area& area, int style, float x1, float y1, float x2, float y2, const ft_Color& c) {
  HDC h = s.dc->handle;
  const POINT p1 = paint::area_px(area, x1, y1), p2 = paint::area_px(area, x2, y2);
  int left = std::min(p1.x, p2.x), top = std::min(p1.y, p2.y);
  int right = std::max(p1.x + 1, p2.x), bottom = std::max(p1.y + 1, p2.y);
  const int W = right - left + 1, H = bottom - top + 1;
  // Equal x values give right = left + 1 and W = 2, so such a box is skipped.
  if (!(W > 2 && H > 2)) return;
  if (!s.sparse) {
    // The far edges are kept because the resizing below overwrites them and the flips need them.
    const int R0 = right, B0 = bottom;
    const float p0 = s.random_values[0];
    if (p0 < 0.2f) {
      const int side = std::min(W, H);
      right = left + side;
      bottom = top + side;
    } else if (p0 < 0.6f) {
      // The factor is 1/640: a random value of 0.5 gives a side of about 7 pixels on a 640-pixel
      // screen and 12 on 1280.
      const int side = trunc_i32(s.random_values[2] * 10 * screen_width() * 0.0015625 + 2);
      right = left + side;
      bottom = top + side;
    }
    if (area.flip_x) {
      // A flipped area anchors the shape at the far edge: left 10, R0 50 and side 8 become 41..50.
      left = R0 + left - right - 1;
      right = R0;
    }
    if (area.flip_y) {
      top = B0 + top - bottom - 1;
      bottom = B0;
    }
  }
  int k = 0;
  if (style == 6) {
    const float p3 = s.random_values[3];
    // Below 0.8 the corner is fixed by the stored value (0.5 gives 2); from 0.8 on it is drawn
    // again for each area and advances s.rand.
    k = p3 >= 0.8f ? trunc_i32(s.rand.next() * 1e-9 * 4) : trunc_i32(p3 * 5);
  }
  auto triangle = [&](int dx, int dy, POINT out[3]) {
    const int l = left + dx, t = top + dy, r = right + dx, b = bottom + dy;
    switch (k) {
      case 1: out[0] = {r, t}, out[1] = {r, b}, out[2] = {l, b}; break;
      case 2: out[0] = {r, t}, out[1] = {r, b}, out[2] = {l, t}; break;
      case 3: out[0] = {l, t}, out[1] = {r, b}, out[2] = {l, b}; break;
      default: out[0] = {l, t}, out[1] = {r, t}, out[2] = {l, b}; break;
    }
  };
  const int pstyle = s.pen ? s.pen->style : 0;
  const int pwidth = s.pen ? s.pen->width : 1;
  auto shape = [&](int dx, int dy) {
    if (style == 6) {
      POINT t[3];
      triangle(dx, dy, t);
      s.dc->polygon(t, 3);
    } else {
      // Any non-zero dx means a shift of exactly 4 here, whereas triangle uses dx and dy
      // themselves; a new shadow distance must change both.
      const ft_Rect r = dx == 0 ? ft_Rect{left, top, right, bottom}
                                : ft_Rect{left + 4, top + 4, std::max(left + 5, right + 4), std::max(top + 5, bottom + 4)};
      if (style == 5)
        s.dc->rectangle(r);
      else
        s.dc->ellipse(r);
    }
  };
  if (s.outline) {
    // The shadow goes first so that the shape covers it. The brush is declared before its guard
    // and therefore outlives it.
    paint::PenGuard p(h, s.grey, 1, pstyle);
    ft_Brush b;
    b.make(s.brush && s.brush->owned ? 0 : 1, s.grey.value);
    paint::BrushGuard bg(h, b.handle);
    shape(4, 4);
  }
  paint::PenGuard p(h, c, pwidth, pstyle);
  shape(0, 0);
}

}  // namespace

void Saver::paint_line(float x1, float y1, float x2, float y2, ft_Color colour) {
  pen_up = 0;
  const ft_Color c = paint::line_colour(*this, x1, y1, x2, y2, colour);
  // The destructor stores the end point on every return, even without a device context, and only
  // after the drawing code has run with the previous point.
  struct LastPoint {
    Saver& s;
    float x, y;
    ~LastPoint() {
      s.prev_x = x;
      s.prev_y = y;
    }
  } last{*this, x2, y2};
  if (!dc || !dc->handle) return;
  const float px = units_per_pixel_x, py = units_per_pixel_y;
  auto shadow_shift = [&]() {
    // Width 12 shifts the shadow by 3 pixels; widths up to 7 shift it by 1.
    const int w = pen ? pen->width : mlw;
    return w > 3 ? w / 4 : 1;
  };
  switch (lt) {
    case 0: stroke_line(0, x1, y1, x2, y2, c, style_count); break;
    case 1: {
      stroke_line(1, x1, y1, x2, y2, c, 1);
      const int saved = mlw;
      // The doubled width is for the end dots only and must be restored before leaving; end_dots 1
      // marks the start, 2 the end, 3 both.
      mlw = saved * 2;
      if (end_dots == 1 || end_dots == 3) stroke_line(1, x1 - px, y1 - py, x1, y1, c, 1);
      if (end_dots == 2 || end_dots == 3) stroke_line(1, x2 - px, y2 - py, x2, y2, c, 1);
      mlw = saved;
      break;
    }
    case 2: stroke_line(2, x1, y1, x2, y2, c, 1); break;
    case 3:
      if (outline) {
        const int k = shadow_shift();
        bezier_line(x1 + k * px, y1 + k * py, x2 + k * px, y2 + k * py, grey);
      }
      bezier_line(x1, y1, x2, y2, c);
      break;
    case 4:
      if (outline) {
        const int k = shadow_shift();
        scatter_line(x1 + k * px, y1 + k * py, x2 + k * px, y2 + k * py, grey, 1);
      }
      scatter_line(x1, y1, x2, y2, c, style_count);
      break;
    case 5:
    case 6:
    case 7: {
      float ax = x1, ay = y1, bx = x2, by = y2;
      paint::to_frame(*this, ax, ay);
      paint::to_frame(*this, bx, by);
      paint::each_area(*this, [&](Area& a) { box_style(*this, a, lt, ax, ay, bx, by, c); });
      break;
    }
    case 8: {
      float ax = x1, ay = y1, bx = x2, by = y2;
      paint::to_frame(*this, ax, ay);
      paint::to_frame(*this, bx, by);
      Sprite& sp = sprite();
      paint::each_area(*this, [&](Area& a) {
        const POINT p = paint::area_px(a, ax, ay), q = paint::area_px(a, bx, by);
        sp.stamp_line(c, *dc, p.x, p.y, q.x, q.y);
      });
      break;
    }
    case 9: stroke_line(9, x1, y1, x2, y2, c, style_count); break;
    case 10: {
      // The reference below is taken after this check, since drop_sprite may end the sprite an
      // earlier one referred to.
      if (sprite().kind != 7) {
        drop_sprite();
        prdt = 35;
      }
      Sprite& sp = sprite();
      const double dx = x2 - x1, dy = y2 - y1;
      // The scatter grows with the line: length sqrt(2) gives 8, and length 0 leaves all copies on
      // the same point.
      const double J = std::sqrt(dx * dx + dy * dy) * 8 * 0.7071067811865475;
      const int i0 = saver_nearest_index(c);
      paint::each_area(*this, [&](Area& a) {
        const int n = trunc_i32(u() * style_count) + 1;
        for (int i = 0; i < n; ++i) {
          // Each pass starts again from the caller's ends, so neither the scatter nor to_frame
          // accumulates. Pass 0 keeps the exact line and colour.
          float ax = x1, ay = y1, bx = x2, by = y2;
          ft_Color sc = c;
          if (i > 0) {
            ax = clamp_unit(static_cast<float>(x1 + s() * a.scale_x * J));
            ay = clamp_unit(static_cast<float>(y1 + s() * a.scale_y * J));
            bx = clamp_unit(static_cast<float>(x2 + s() * a.scale_x * J));
            by = clamp_unit(static_cast<float>(y2 + s() * a.scale_y * J));
            // A draw of 0.5 keeps index i0; 0.9 moves it up by palette_offset and 0.1 down.
            sc = paint::pal_colour(i0 + (trunc_i32(u() * 3) - 1) * palette_offset);
          }
          paint::to_frame(*this, ax, ay);
          paint::to_frame(*this, bx, by);
          const POINT p = paint::area_px(a, ax, ay), q = paint::area_px(a, bx, by);
          sp.stamp_line(sc, *dc, p.x, p.y, q.x, q.y);
        }
      });
      break;
    }
    default: break;
  }
}
