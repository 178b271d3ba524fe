// Point painters of the scanning designs: a palette index within the design's range,
// a colour at a unit point in every area (or one pixel at speed 1), and the element
// kind at a point of one area.
#include <cmath>

#include "engine/paint_util.h"
#include "engine/sprite.h"

namespace {

// An index outside regime_values reads as 0, so a test of the form regime(i) * k > random value
// fails instead of reading past the array.
float regime(int i) {
  const auto& R = host().regime_values;
  return R.in_range(i) ? R[i] : 0.0f;
}

}  // namespace

// Until something has been painted, an index outside range_low..range_high switches early_flag on,
// and from then on the range no longer counts. With a range of 40 to 90, a first index of 10 is
// painted and opens the way for the rest. A first index of 50 sets flag_c, and a later 10 is then
// dropped.
void Saver::fill_at(float x, float y, int index) {
  if (early_flag || (range_low <= index && index <= range_high)) {
    fill_point(x, y, paint::pal_colour(index));
    flag_c = true;
    return;
  }
  if (flag_c) return;
  early_flag = true;
  fill_point(x, y, paint::pal_colour(index));
  flag_c = true;
}

// Takes a point in unit coordinates, -1 to 1 on both axes. At speed 1 it sets a single screen
// pixel and skips the frame and the areas.
void Saver::fill_point(float x, float y, ft_Color colour) {
  if (!dc || !dc->handle) return;
  if (host().speed == 1) {
    const int W = screen_width(), H = screen_height();
    // On a screen 800 wide, x = 0 gives column 400 and x = 1 gives 800, which the clamp brings
    // back to 799. The inner max keeps the upper bound from falling below 0 when the screen size
    // is 0.
    const int px = std::clamp(trunc_i32((x + 1) * (W / 2)), 0, std::max(W - 1, 0));
    const int py = std::clamp(trunc_i32((y + 1) * (H / 2)), 0, std::max(H - 1, 0));
    SetPixel(dc->handle, px, py, colour.value);
    // The clock is read just in the left column, not for each pixel. Once the time is up,
    // time_up() has also cleared ic, and the point jumps to the far corner.
    if (px == 0 && time_up()) point_x = point_y = 1;
    return;
  }
  paint::to_frame(*this, x, y);
  paint::each_area(*this, [&](Area& a) { fill_region(a, x, y, colour, true); });
}

// Paints one element in one area. x and y have already been through to_frame, so a branch that
// works in unit coordinates must first undo the frame with unframe_x and unframe_y.
void Saver::fill_region(Area& area, float x, float y, ft_Color colour, bool use_flips) {
  if (!dc || !dc->handle) return;
  HDC h = dc->handle;
  const POINT p = paint::area_px(area, x, y, use_flips);
  if (p.y == area.last_row) return;
  int w = pw, hh = ph;
  // random_values is filled once in construct, so a design either varies the box size for its
  // elements throughout or keeps pw by ph.
  if (random_values[6] >= 0.5f) {
    w = pw - range(pw / 2, 2);
    hh = ph - range(ph / 2, 2);
  }
  const int W = screen_width(), H = screen_height();
  // The right and bottom edges are measured from the clamped left and top, so a box over the left
  // edge is pushed inwards at full size, while one over the right edge is cut. With w = 10, p.x =
  // 3 gives 0 to 10. On a screen 100 wide, p.x = 98 gives 93 to 99. A point far outside can leave
  // right below left, which the size tests below must catch.
  const int left = std::max(p.x - w / 2, 0), top = std::max(p.y - hh / 2, 0);
  const int right = std::min(left + w, W - 1), bottom = std::min(top + hh, H - 1);
  const float sx = area.scale_x, sy = area.scale_y;
  // A frame point back to the design's unit coordinates and forth again.
  auto unframe_x = [&](float fx) { return frame.half_width != 0 ? (fx - frame.centre_x) / frame.half_width : 0.0f; };
  auto unframe_y = [&](float fy) {
    return frame.half_height != 0 ? (fy - frame.centre_y) / frame.half_height : 0.0f;
  };
  switch (dt) {
    case 0: SetPixel(h, p.x, p.y, colour.value); break;
    case 13: {
      // Boxes narrower or lower than 3 pixels are left out, including those with right below left.
      if (right - left < 3 || bottom - top < 3) break;
      const ft_Rect r = paint::ordered(left, top, right, bottom);
      ft_Brush b(colour.value);
      if (at == 0) {
        dc->fill_rect(r, b);
      } else if (at == 8 || at == 9) {
        RectPolygon tri(r, trunc_i32(random_values[2] * 7));
        dc->fill_polygon(tri.points.data(), 3, b);
      } else if (regime(10) * 0.5f > random_values[10]) {
        dc->fill_ellipse(r, b);
      } else {
        dc->fill_rect(r, b);
      }
      break;
    }
    case 14: {
      // With a frame of non-zero size this comes to y - sy * half_height, so the stroke runs to
      // the point from one scale step before it on both axes.
      const float y0 = (unframe_y(y) - sy) * frame.half_height + frame.centre_y;
      const float x0 = (unframe_x(x) - sx) * frame.half_width + frame.centre_x;
      stroke_area(area, 1, x0, y0, x, y, mlw / 2, colour, use_flips, true);
      break;
    }
    case 15: blob_box(colour, left, top, right, bottom); break;
    case 16: {
      // The lines start across the width w, daw pixels apart, and share one slant. reach lies
      // between minus and plus half the width, depending on random_values[21].
      const float half = sx * w * 0.5f, step = sx * daw;
      const float ux = unframe_x(x), uy = unframe_y(y);
      const float reach = (w * random_values[21] - w * 0.5f) * sx;
      const float by = sy * hh + uy;
      int lines = 0;
      // The count of lines is capped as well as the position, because a tiny step could otherwise
      // leave xs unchanged by rounding and the loop without an end.
      for (float xs = ux - half; xs <= ux + half && !time_up() && lines <= w + 1; xs += step, ++lines) {
        if (paint::msg_waits()) break;
        // ay is still a frame coordinate and stays as it is. The other three are unit coordinates
        // and are converted below.
        float ax = xs, ay = y, bx = xs + reach, byy = by;
        ax = ax * frame.half_width + frame.centre_x;
        bx = bx * frame.half_width + frame.centre_x;
        byy = byy * frame.half_height + frame.centre_y;
        scatter_area(area, ax, ay, bx, byy, colour, use_flips);
        if (!(step > 0)) break;
      }
      break;
    }
    case 17:
    case 39: {
      // right and bottom are raised to at least one pixel past left and top, so this box has a
      // positive size even where the screen edge cut it away.
      const ft_Rect b{left, top, std::max(left + 1, right), std::max(top + 1, bottom)};
      if (b.width() <= 4 || b.height() <= 4) {
        SetPixel(h, left, top, colour.value);
        break;
      }
      const POINT c{left + b.width() / 2, top + b.height() / 2};
      const POINT tl{b.left, b.top}, tr{b.right, b.top}, br{b.right, b.bottom}, bl{b.left, b.bottom};
      const POINT faces[4][2] = {{tl, tr}, {tr, br}, {br, bl}, {bl, tl}};
      // Shades of the top, right, bottom and left faces in quarters, which makes the four
      // triangles look like a lit pyramid.
      const int level[4] = {4, 2, 1, 3};
      // Chooses between mixing towards white and darkening towards black. For a channel of 100 at
      // level 2 the first gives 100 + 155 * 0.5 = 177 and the second 50. Level 4 is pure white in
      // the first case and the plain colour in the second.
      const bool white = regime(62) * 0.25f > random_values[26];
      const int ch[3] = {colour.red(), colour.green(), colour.blue()};
      for (int f = 0; f < 4; ++f) {
        if (paint::msg_waits()) return;
        int v[3];
        for (int k = 0; k < 3; ++k)
          v[k] = white ? trunc_i32(ch[k] + (255 - ch[k]) * level[f] * 0.25) : ch[k] * level[f] / 4;
        const POINT tri[3] = {faces[f][0], faces[f][1], c};
        ft_Brush fb(paint::rgb(v[0], v[1], v[2]).value);
        dc->fill_polygon(tri, 3, fb);
      }
      if (dt == 39) {
        // The flat top is inset on both sides by half of f times the size. With f = 0.5, a box 40
        // wide gets margins of 10 and a top 20 wide.
        const int BW = b.width(), BH = b.height();
        const double f = random_values[0];
        const ft_Rect in = paint::ordered(trunc_i32(left + BW * f * 0.5), trunc_i32(top + BH * f * 0.5),
                                          trunc_i32(b.right - BW * f * 0.5), trunc_i32(b.bottom - BH * f * 0.5));
        if (in.width() > 1 && in.height() > 1) {
          const double k = std::sqrt(static_cast<double>(random_values[1]));
          ft_Brush ib(paint::rgb(trunc_i32(ch[0] * k), trunc_i32(ch[1] * k), trunc_i32(ch[2] * k)).value);
          dc->fill_rect(in, ib);
        }
      }
      break;
    }
    case 19: fade_rows(colour, left, top, right, bottom); break;
    case 21: scribble_box(colour, left, top, right, bottom); break;
    case 22: blend_mask(colour, left, top, right, bottom); break;
    case 23:
    case 38: {
      // map_point changes the stored outline in place, so it must run just after a fresh
      // random_point. Running it for a reused outline would map the same points again.
      if (outline_random || !outline_ready) {
        random_point();
        if (dt == 38)
          for (std::uint32_t k = 0; k < std::min(outline_x.count, outline_y.count); ++k)
            map_point(outline_x.data[k], outline_y.data[k]);
      }
      if (right - left < 3 || bottom - top < 3) break;
      const float size = std::min(w * sx, hh * sy);
      const std::uint32_t n = std::min(outline_x.count, outline_y.count);
      std::vector<POINT> pts(n);
      for (std::uint32_t k = 0; k < n; ++k)
        pts[k] = paint::area_px(area, x + size * 0.5f + size * outline_x.data[k],
                                y + size * 0.5f + size * outline_y.data[k], use_flips);
      if (dt == 23) {
        if (n < 3) break;
        ft_Brush b(colour.value);
        dc->fill_polygon(pts.data(), static_cast<int>(n), b);
        break;
      }
      const int i0 = saver_nearest_index(colour);
      const int d = trunc_i32(random_values[8] * 8 + 1);
      for (std::uint32_t k = 0; k < n; ++k) {
        // The modulo closes the outline: with five points, the last one joins to point 0. For n =
        // 0 the loop is not entered, so there is no division by zero.
        const POINT a = pts[k], q = pts[(k + 1) % n];
        if (outline) {
          // The grey line lies one pixel down and right and is drawn first, so the coloured line
          // stays on top of it.
          paint::PenGuard g(h, grey, 1, 0);
          paint::line(h, a.x + 1, a.y + 1, q.x + 1, q.y + 1);
        }
        paint::PenGuard pg(h, paint::box_neighbour(*this, i0, d), 1, 0);
        paint::line(h, a.x, a.y, q.x, q.y);
      }
      break;
    }
    case 26:
    case 27: {
      Sprite& sp = sprite();
      if (colour_mode == 0) {
        sp.stamp_line(colour, *dc, left, top, right, bottom);
        break;
      }
      const int e = (right - left) / 2, m = top + (bottom - top) / 2;
      // The channel sum picks the direction of the line. The sum is at most 765, so the result
      // runs from 0 to 7. A colour of 200, 100, 100 gives 400 / 96 = 4, which draws nothing.
      switch ((colour.red() + colour.green() + colour.blue()) / 96) {
        case 0: sp.stamp_line(colour, *dc, left, m, right, m); break;
        case 1: sp.stamp_line(colour, *dc, left, bottom, right, top); break;
        case 2: sp.stamp_line(colour, *dc, right - e, bottom, left + e, top); break;
        case 3: sp.stamp_line(colour, *dc, right, bottom, left, top); break;
        case 5: sp.stamp_line(colour, *dc, right, top, left, bottom); break;
        case 6: sp.stamp_line(colour, *dc, left + e, top, right - e, bottom); break;
        case 7: sp.stamp_line(colour, *dc, left, top, right, bottom); break;
        default: break;
      }
      break;
    }
    case 28: case 29: case 30: case 31: case 32: case 33: case 34: case 35: case 36: {
      Sprite& sp = sprite();
      float fx = x * frame.half_width + frame.centre_x, fy = y * frame.half_height + frame.centre_y;
      const POINT q = paint::area_px(area, fx, fy, use_flips);
      const int n = sp.rows() + (sp.shift_on ? sp.shift_half : 0);
      // Skips a stamp whose lower half would pass the bottom of the area. With 16 rows, no shift
      // and a bottom of 100, a centre at 93 reaches 101 and is left out.
      if (area.bottom < q.y + n / 2) break;
      sp.stamp(colour, *dc, q.x, q.y);
      break;
    }
    case 37: radial_fan(colour, left, top, right, bottom); break;
    case 42: nested_rects(colour, left, top, right, bottom); break;
    default: plot_spread(dt, p.x, p.y, colour); break;
  }
}

// Gives the width in pixels that a dot of style lt covers, at least 1. Style 3 depends on size2_w,
// which construct derives from bzdt, and the plain styles follow the current pen, or mlw while
// there is no pen.
int Saver::sprite_size() {
  const int w = pen ? pen->width : mlw;
  int r;
  switch (lt) {
    case 1: r = trunc_i32(w * 1.5); break;
    case 2: r = w + 1; break;
    case 3: r = trunc_i32(size2_w); break;
    case 4: r = dot_size; break;
    case 8:
    case 10: {
      Sprite& sp = sprite();
      r = sp.cols() + (sp.shift_on ? sp.shift_half : 0);
      break;
    }
    default: r = w; break;
  }
  return std::max(r, 1);
}
