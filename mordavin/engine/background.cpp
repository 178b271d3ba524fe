// The dark background under a design whose base colour is light: a flat fill, a
// vertical gradient of strokes, brick-like tiles or a bevelled panel.
#include <cmath>

#include "engine/paint_util.h"

namespace {

// Set by the first background request of the program run, which paints nothing.
bool first_background = false;

// Integer division cuts each channel on its own: 200 / 8 gives 25, and a channel below n becomes
// 0.
ft_Color divided(const ft_Color& c, int n) { return paint::rgb(c.red() / n, c.green() / n, c.blue() / n); }

// Frame corners (-1, -1) and (1, 1) in an area, with its flips.
void frame_box(const Saver& s, const Area& a, int& x0, int& y0, int& x1, int& y1) {
  // The corners are mapped in place and then turned into pixels of this area. A flip can leave x0
  // > x1 or y0 > y1, so callers must order them before using them as a rectangle.
  float ax = -1, ay = -1, bx = 1, by = 1;
  paint::to_frame(s, ax, ay);
  paint::to_frame(s, bx, by);
  const POINT p = paint::area_px(a, ax, ay), q = paint::area_px(a, bx, by);
  x0 = p.x, y0 = p.y, x1 = q.x, y1 = q.y;
}

}  // namespace

// After this the next paint_background() counts as the first of the run again and paints nothing.
void reset_first_background() { first_background = false; }

// Paints at most once for each time flag_i is cleared. The first call of the run sets flag_i and
// clears flag_h, so it returns at the flag_i test. flag_i is set before the remaining conditions,
// so a request they refuse is not tried again until flag_i is cleared.
void Saver::paint_background() {
  if (!first_background) {
    first_background = true;
    flag_i = true;
    flag_h = false;
  }
  if (flag_i) return;
  flag_i = true;
  if (!flag_h) return;
  // The mean is an integer: a channel sum of 194 gives 64 and stops here, 195 gives 65 and goes
  // on.
  if ((pen_colour.red() + pen_colour.green() + pen_colour.blue()) / 3 <= 64) return;
  SaverHost& w = host();
  // u() is evaluated first, so a random number is used up even when keep_desktop is set.
  if (u() >= w.background_chance || w.keep_desktop) return;
  if (!dc || !dc->handle) return;
  const ft_Color bg = paint::pal_colour(trunc_i32(u() * paint::pal_size()));
  const int W = screen_width(), H = screen_height();
  switch (choice_e) {
    case 0: {
      ft_Brush b(divided(bg, 8).value);
      paint::each_area(*this, [&](Area& a) {
        int x0, y0, x1, y1;
        frame_box(*this, a, x0, y0, x1, y1);
        if (x1 >= W - 8) x1 = W;
        if (y1 >= H - 8) y1 = H;
        const ft_Rect r = paint::ordered(x0, y0, x1, y1);
        // Areas under an eighth of the screen in either direction stay bare: on 640x480, less than
        // 80 wide or 60 high.
        if (r.width() < W / 8 || r.height() < H / 8) return;
        if (at == 4)
          dc->fill_ellipse(r, b);
        else
          dc->fill_rect(r, b);
      });
      break;
    }
    case 1: {
      const ft_Color A = divided(bg, 2), K = paint::black();
      const bool down = u() >= host().regime_values[65];
      const ft_Color &top = down ? A : K, &bottom = down ? K : A;
      const int tc[3] = {top.red(), top.green(), top.blue()};
      const int bc[3] = {bottom.red(), bottom.green(), bottom.blue()};
      // y + 1 runs from 0 to 2, so half the difference reaches the bottom colour at y = 1: from 0
      // to 100, half is 50 and the middle row gets 50.
      int half[3];
      for (int k = 0; k < 3; ++k) half[k] = (bc[k] - tc[k]) / 2;
      // The loop changes point_y and outline, which belong to the saver. It is left only by its
      // condition or break, so both are put back below even when painting stops early.
      const float saved_y = point_y;
      const bool saved_outline = outline;
      outline = false;
      const int n = std::max(style_count, 1);
      bool stopped = false;
      // One pixel row per step. The fallback of 1 keeps the loop finite when the pixel size is
      // zero or negative.
      const float step = units_per_pixel_y > 0 ? units_per_pixel_y : 1.0f;
      for (float y = -1; y <= 1 && !stopped; y += step) {
        point_y = y;
        ft_Color c = paint::rgb(trunc_i32((y + 1) * half[0] + tc[0]), trunc_i32((y + 1) * half[1] + tc[1]),
                                trunc_i32((y + 1) * half[2] + tc[2]));
        for (int i = 0; i < n && !stopped; ++i) {
          float x1 = -1, y1 = y, x2 = 1, y2 = y;
          // The first stroke of a row is straight and has the gradient colour. Later ones have
          // their ends shifted by s() times 8 pixels and clamped to the frame. Their palette index
          // moves by -1, 0 or 1 times palette_offset from the previous stroke's colour, so the
          // shifts add up along the row.
          if (i > 0) {
            x1 = clamp_unit(static_cast<float>(x1 + s() * 8 * units_per_pixel_x));
            y1 = clamp_unit(static_cast<float>(y1 + s() * 8 * units_per_pixel_y));
            x2 = clamp_unit(static_cast<float>(x2 + s() * 8 * units_per_pixel_x));
            y2 = clamp_unit(static_cast<float>(y2 + s() * 8 * units_per_pixel_y));
            c = paint::pal_colour(saver_nearest_index(c) + (trunc_i32(u() * 3) - 1) * palette_offset);
          }
          paint::to_frame(*this, x1, y1);
          paint::to_frame(*this, x2, y2);
          stopped = !paint::each_area(*this, [&](Area& a) {
            if (a.width() < W / 8 || a.height() < H / 8) return;
            stroke_area(a, 0, x1, y1, x2 + a.scale_x, y2, 1, c, true, false);
          });
        }
        if (paint::msg_waits()) break;
      }
      outline = saved_outline;
      point_y = saved_y;
      break;
    }
    case 2: {
      const ft_Color K = divided(bg, 2);
      const int kc[3] = {K.red(), K.green(), K.blue()};
      // These choices are made once and shared by all areas, so noise strength and shading agree
      // between them; tile sizes are drawn anew in each area.
      const int J = trunc_i32(u() * 34);
      const double fa = u(), fb = u();
      const bool radial = trunc_i32(u() * 2) == 1;
      paint::each_area(*this, [&](Area& a) {
        int x0, y0, x1, y1;
        frame_box(*this, a, x0, y0, x1, y1);
        const int left = std::min(x0, x1), right = std::max(x0, x1), top = std::min(y0, y1),
                  bottom = std::max(y0, y1);
        double ox = u(), ow = u();
        int rh = trunc_i32(u() * 16) + 2;
        const double cx = (left + right) * 0.5, cy = (top + bottom) * 0.5;
        const double R = std::sqrt((right - cx) * (right - cx) + (bottom - cy) * (bottom - cy));
        if (!(bottom - top >= H / 8 && right - left >= W / 8)) return;
        int x = left + trunc_i32(ox * 16), row = top, tw = trunc_i32(ow * 16) + 2;
        bool first_row = true;
        for (;;) {
          // In the vertical shading f is fb at the top and fa at the bottom. The radial one
          // replaces it with fa at the centre, going to fb at the corners.
          double f = fa + (fb - fa) * (bottom - row) / (bottom - top);
          for (;;) {
            const int th = rh / 2 + range(rh / 2, -2);
            const int voff = first_row ? trunc_i32(u() * 16) : 0;
            int off[3];
            // The noise is roughly centred on zero: J = 10 gives -5 to 4 for each channel.
            for (int& o : off) o = trunc_i32(u() * J) - J / 2;
            if (radial && R > 0) f = fa + std::hypot(x - cx, row - cy) * (fb - fa) / R;
            int ch[3];
            // Only the low end needs a limit: kc is at most 127 after the halving, and the noise
            // adds at most 16.
            for (int k = 0; k < 3; ++k) ch[k] = std::max(trunc_i32(f * kc[k] + off[k]), 0);
            const int ty = row + voff;
            ft_Brush b(paint::rgb(ch[0], ch[1], ch[2]).value);
            dc->fill_rect(ft_Rect{std::min(x, x + tw), std::min(ty, ty + th), std::max(x + 1, x + tw),
                                  std::max(ty + 1, ty + th)},
                          b);
            const int next = trunc_i32(u() * 16) + 2;
            if (x + tw + next >= right || paint::msg_waits()) break;
            x += tw;
            tw = next;
          }
          ox = u();
          ow = u();
          const int rh2 = trunc_i32(u() * 16) + 2;
          // rh is at least 2, so each row moves down by at least one pixel and the loop ends.
          row += rh / 2;
          rh = rh2;
          first_row = false;
          if (row + rh >= bottom || paint::msg_waits()) break;
          x = left + trunc_i32(ox * 16);
          tw = trunc_i32(ow * 16) + 2;
        }
      });
      break;
    }
    case 3: {
      float li = -0.75f, ti = -0.75f, ri = 0.75f, bi = static_cast<float>(u() * 0.5 + 0.5);
      float lo = -1, to = -1, ro = 1, bo = 1;
      paint::to_frame(*this, li, ti);
      paint::to_frame(*this, ri, bi);
      paint::to_frame(*this, lo, to);
      paint::to_frame(*this, ro, bo);
      paint::each_area(*this, [&](Area& a) {
        const POINT i0 = paint::area_px(a, li, ti, false), i1 = paint::area_px(a, ri, bi, false);
        const POINT o0 = paint::area_px(a, lo, to, false);
        POINT o1 = paint::area_px(a, ro, bo, false);
        if (o1.x >= W - 8) o1.x = W;
        if (o1.y >= H - 8) o1.y = H;
        // A centre quad and four bevel sides that share their corners, so they meet without gaps.
        // With a bg channel of 240 the centre gets 60, the top 30, the left 40, the right 80 and
        // the bottom 120.
        const POINT quads[5][4] = {
            {{i0.x, i0.y}, {i1.x, i0.y}, {i1.x, i1.y}, {i0.x, i1.y}},
            {{o0.x, o0.y}, {o1.x, o0.y}, {i1.x, i0.y}, {i0.x, i0.y}},
            {{o0.x, o0.y}, {i0.x, i0.y}, {i0.x, i1.y}, {o0.x, o1.y}},
            {{o1.x, o0.y}, {o1.x, o1.y}, {i1.x, i1.y}, {i1.x, i0.y}},
            {{o1.x, o1.y}, {o0.x, o1.y}, {i0.x, i1.y}, {i1.x, i1.y}},
        };
        const int div[5] = {4, 8, 6, 3, 2};
        for (int q = 0; q < 5; ++q) {
          ft_Brush b(divided(bg, div[q]).value);
          dc->fill_polygon(quads[q], 4, b);
        }
      });
      break;
    }
    default: break;
  }
}
