// Box and spread painters: textures inside a small pixel box and pixel marks spread
// around a point, for the element kinds that fill space.
#include <cmath>

#include "engine/paint_util.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// An index outside the array reads as 0 instead of running past its end.
float regime(int i) {
  const auto& R = host().regime_values;
  return R.in_range(i) ? R[i] : 0.0f;
}

// A COLORREF keeps red in its lowest byte: 0x00336699 has red 0x99, green 0x66 and blue 0x33.
int screen_r(COLORREF c) { return static_cast<int>(c & 0xFF); }
int screen_g(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
int screen_b(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

bool on_screen(int x, int y) { return x >= 0 && y >= 0 && x < screen_width() && y < screen_height(); }

// A solid brush filling one shape, made and deleted around the call.
void fill_solid(HDC h, const ft_Rect& r, const ft_Color& c) {
  ft_Brush b(c.value);
  const RECT rc{r.left, r.top, r.right, r.bottom};
  FillRect(h, &rc, b.handle);
}

}  // namespace

// Fills the box with small random ellipses in neighbours of the given colour. The box is put in
// order first, so the corners may come in either order; a side under 3 pixels paints nothing.
void Saver::blob_box(ft_Color colour, int a, int b, int c, int d) {
  if (!dc || !dc->handle) return;
  HDC h = dc->handle;
  const ft_Rect box = paint::ordered(a, b, c, d);
  if (box.width() < 3 || box.height() < 3) return;
  SaverHost& w = host();
  paint::ClipGuard clip(h);
  if (!w.safe_mode && w.mirror_mode == 1) clip.ellipse(box.left, box.top, box.right, box.bottom);
  const int i0 = saver_nearest_index(colour);
  const int dd = trunc_i32(random_values[8] * 8 + 1);
  // The number grows with the area and is at least 1 for a non-negative factor: a 100x80 box with
  // a factor of 0.5 gets 501 ellipses.
  const int count = trunc_i32(box.width() * box.height() * 0.125 * random_values[20] + 1);
  // An ellipse is at most 10 pixels wide and high, so a margin of 9 keeps the largest inside the
  // box: the last start is right - 10. Smaller boxes start all of them at the left or top edge.
  const int rx = std::max(box.right - box.left - 9, 0), ry = std::max(box.bottom - box.top - 9, 0);
  const int W = screen_width(), H = screen_height();
  for (int k = 0; k < count; ++k) {
    if (paint::msg_waits()) return;
    const int x0 = box.left + trunc_i32(u() * rx);
    const int y0 = box.top + trunc_i32(u() * ry);
    const int x1 = std::min(W, x0 + trunc_i32(u() * 8) + 3);
    const int y1 = std::min(H, y0 + trunc_i32(u() * 8) + 3);
    // Sizes start at 3, so this happens only where the screen edge cut the ellipse.
    if (x1 - x0 <= 2 || y1 - y0 <= 2) continue;
    // The grey shadow lies 4 pixels right and down, and must be painted before the ellipse that
    // covers part of it.
    if (outline) {
      ft_Brush g(grey.value);
      dc->fill_ellipse(ft_Rect{std::min(x0 + 4, x1 + 4), std::min(y0 + 4, y1 + 4), std::max(x0 + 5, x1 + 4),
                               std::max(y0 + 5, y1 + 4)},
                       g);
    }
    ft_Brush n(paint::box_neighbour(*this, i0, dd).value);
    dc->fill_ellipse(paint::ordered(x0, y0, x1, y1), n);
  }
}

// Blends the colour into the screen pixel by pixel, weighted by the sample array. The mask starts
// at (a, b) and has the size of the sample; c and d only affect the size test and the clip.
void Saver::blend_mask(ft_Color colour, int a, int b, int c, int d) {
  if (!dc || !dc->handle) return;
  HDC h = dc->handle;
  const ft_Rect box = paint::ordered(a, b, c, d);
  if (box.width() < 3 || box.height() < 3) return;
  paint::ClipGuard clip(h);
  if (!host().safe_mode) clip.ellipse(box.left, box.top, box.right, box.bottom);
  // This must come before m and n are read, so that the loops use the size it leaves behind.
  if (sample.m == 1) sample_colours();
  const int cr = colour.red(), cg = colour.green(), cb = colour.blue();
  const int m = static_cast<int>(sample.m), n = static_cast<int>(sample.n);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < m; ++j) {
      const int x = a + i, y = b + j;
      if (!on_screen(x, y)) continue;
      const int wt = sample[j][i];
      const COLORREF s = GetPixel(h, x, y);
      // GetPixel also returns this for pixels outside the clip. Split into channels it would read
      // as white.
      if (s == CLR_INVALID) continue;
      // Weights are in 256ths: screen 100, colour 200 and weight 64 give (100 * 192 + 200 * 64) >>
      // 8 = 125.
      const int r = (screen_r(s) * (256 - wt) + cr * wt) >> 8;
      const int g = (screen_g(s) * (256 - wt) + cg * wt) >> 8;
      const int bl = (screen_b(s) * (256 - wt) + cb * wt) >> 8;
      SetPixel(h, x, y, paint::rgb(r, g, bl).value);
    }
}

// Fills the box with random one-pixel lines, each in a neighbour of the given colour, and stops
// early when a message waits.
void Saver::scribble_box(ft_Color colour, int a, int b, int c, int d) {
  if (!dc || !dc->handle) return;
  HDC h = dc->handle;
  const ft_Rect box = paint::ordered(a, b, c, d);
  if (box.width() < 3 || box.height() < 3) return;
  SaverHost& w = host();
  paint::ClipGuard clip(h);
  if (!w.safe_mode && w.mirror_mode == 1) clip.ellipse(box.left, box.top, box.right, box.bottom);
  const int i0 = saver_nearest_index(colour);
  const int dd = trunc_i32(random_values[8] * 8 + 1);
  // The number follows the square root of the area: a 100x25 box with a factor of 0.5 gets 50
  // lines. The cast keeps the product of the sides from overflowing an int.
  const int count = trunc_i32(std::sqrt(static_cast<double>(box.width()) * box.height()) * 2 * random_values[20]);
  const int sw = box.right - box.left + 2, sh = box.bottom - box.top + 2;
  for (int k = 0; k < count; ++k) {
    if (paint::msg_waits()) return;
    const int x1 = box.left + trunc_i32(u() * sw);
    const int y1 = box.top + trunc_i32(u() * sh);
    const int x2 = box.left + trunc_i32(u() * sw);
    const int y2 = box.top + trunc_i32(u() * sh);
    // The shadow line comes first, one pixel right and down, and its pen is gone before the
    // coloured one is made.
    if (outline) {
      paint::PenGuard p(h, grey, 1, 0);
      paint::line(h, x1 + 1, y1 + 1, x2 + 1, y2 + 1);
    }
    paint::PenGuard p(h, paint::box_neighbour(*this, i0, dd), 1, 0);
    paint::line(h, x1, y1, x2, y2);
  }
}

// The clip of the row and box textures by area shape, mirror mode and safe mode.
static void shape_clip(Saver& s, paint::ClipGuard& clip, const ft_Rect& box, bool box_when_safe_off) {
  // A true flag asks for the ellipse whatever the area shape. Otherwise only shapes 8 and 9 are
  // clipped, to a triangle; the mirror and safe modes are weighed by the callers.
  if (box_when_safe_off) {
    clip.ellipse(box.left, box.top, box.right, box.bottom);
  } else if (s.at == 8 || s.at == 9) {
    clip.triangle(box.left, box.top, box.right, box.bottom);
  }
}

// Paints a vertical fade one row at a time, from the full colour at the top to black at the
// bottom. A box of 2 pixels or less in either direction becomes a single pixel, which also keeps
// span above zero.
void Saver::fade_rows(ft_Color colour, int a, int b, int c, int d) {
  if (!dc || !dc->handle) return;
  HDC h = dc->handle;
  const int x1 = std::min(a, c), x2 = std::max(a, c), y1 = std::min(b, d), y2 = std::max(b, d);
  if (x2 - x1 <= 2 || y2 - y1 <= 2) {
    SetPixel(h, x1, y1, colour.value);
    return;
  }
  SaverHost& w = host();
  // In this case each row is rounded to its nearest palette colour, so the fade can show as bands.
  const bool snap = rgb_mode && random_values[15] < 0.25f;
  const ft_Rect box{x1, y1, x2, y2};
  paint::ClipGuard clip(h);
  // In mirror mode 1 with safe mode off the clip is the ellipse for every shape. Otherwise shapes
  // 8 and 9 get the triangle, and others the ellipse only by a random choice, and not in mirror
  // mode 2.
  if (w.safe_mode || w.mirror_mode != 1) {
    if (at == 8 || at == 9)
      shape_clip(*this, clip, box, false);
    else if (w.mirror_mode != 2 && random_values[10] < regime(10))
      shape_clip(*this, clip, box, true);
  } else {
    shape_clip(*this, clip, box, true);
  }
  const int cr = colour.red(), cg = colour.green(), cb = colour.blue();
  const int span = y2 - y1;
  for (int i = y1; i <= y2; ++i) {
    if (paint::msg_waits()) return;
    const int k = y2 - i;
    // With span 10 and red 200, the row 5 below the top has k = 5 and red 100.
    ft_Color row = paint::rgb(k * cr / span, k * cg / span, k * cb / span);
    if (snap) row = paint::pal_colour(saver_nearest_index(row));
    paint::PenGuard p(h, row, 1, 0);
    paint::line(h, x1, i, x2, i);
  }
}

// Paints rectangles that shrink by one pixel per side, each over the middle of the last, so the
// colour runs from out at the edge to in at the centre. One end is the given colour, the other
// black or white.
void Saver::nested_rects(ft_Color colour, int a, int b, int c, int d) {
  if (!dc || !dc->handle) return;
  HDC h = dc->handle;
  const int x1 = std::min(a, c), x2 = std::max(a, c), y1 = std::min(b, d), y2 = std::max(b, d);
  if (x2 - x1 <= 2 || y2 - y1 <= 2) {
    SetPixel(h, x1, y1, colour.value);
    return;
  }
  SaverHost& w = host();
  const ft_Rect box{x1, y1, x2, y2};
  paint::ClipGuard clip(h);
  if (w.safe_mode || at != 4) {
    if (at == 8 || at == 9)
      shape_clip(*this, clip, box, false);
    else if (at != 0 && random_values[10] < regime(10))
      shape_clip(*this, clip, box, true);
  } else {
    shape_clip(*this, clip, box, true);
  }
  const int ev = regime(68) * 0.25f > random_values[26] ? 255 : 0;
  int in[3], out[3];
  const int given[3] = {colour.red(), colour.green(), colour.blue()};
  const bool inner_given = random_values[27] >= regime(62);
  for (int k = 0; k < 3; ++k) {
    in[k] = inner_given ? given[k] : ev;
    out[k] = inner_given ? ev : given[k];
  }
  const int n = (y2 - y1) / 2;
  // With n = 1 the divisor t would be 0, so a box 3 pixels high paints nothing.
  if (n <= 1) return;
  const int t = n - 1;
  for (int i = 0; i <= t; ++i) {
    if (paint::msg_waits()) return;
    int ch[3];
    // At height 20, n is 10 and t is 9: going from 0 outside to 255 inside, step 3 gives 3 * 255 /
    // 9 = 85.
    for (int k = 0; k < 3; ++k) ch[k] = (i * in[k] + (t - i) * out[k]) / t;
    const ft_Rect r{std::min(x1 + i, x2 - i), std::min(y1 + i, y2 - i), std::max(x1 + i + 1, x2 - i),
                    std::max(y1 + i + 1, y2 - i)};
    fill_solid(h, r, paint::rgb(ch[0], ch[1], ch[2]));
    // The step count comes from the height alone, so a narrow box has to stop here before its
    // sides cross.
    if (r.right - r.left <= 2 || r.bottom - r.top <= 2) break;
  }
}

// Paints a disc of triangles around the box centre, with shades that rise and fall around the
// circle. The corners must be in order and more than 7 pixels apart; otherwise, or when time is
// up, only the pixel (a, b) is set.
void Saver::radial_fan(ft_Color colour, int a, int b, int c, int d) {
  if (!dc || !dc->handle) return;
  HDC h = dc->handle;
  if (!(c - a > 7 && d - b > 7) || time_up()) {
    SetPixel(h, a, b, colour.value);
    return;
  }
  const double f = outline_random ? u() : outline_density;
  const int s = trunc_i32(f * 100 + 4);
  const double R = std::min((c - a) * 0.5, (d - b) * 0.5);
  const int cx = (a + c) / 2, cy = (b + d) / 2;
  const double step = 2 * kPi / s;
  const int half = s / 2;
  const float start = static_cast<float>(kPi / 2);
  const POINT first{trunc_i32(cx + R * std::cos(start)), trunc_i32(cy + R * std::sin(start))};
  POINT prev = first;
  const int base[3] = {colour.red(), colour.green(), colour.blue()};
  const bool towards_white = regime(62) * 0.25f > random_values[26];
  for (int i = 0; i < s; ++i) {
    if (paint::msg_waits()) return;
    const double ang = (i + 1) * step + kPi / 2;
    // The last triangle ends on the stored first point, so rounding of the angle cannot leave a
    // gap.
    const POINT next =
        i == s - 1 ? first : POINT{trunc_i32(cx + R * std::cos(ang)), trunc_i32(cy + R * std::sin(ang))};
    // k climbs and falls again, so the shades match where the circle closes: s = 10 gives 0, 1, 2,
    // 3, 4, 4, 3, 2, 1, 0. A base of 180 then peaks at 4 * 180 / 9 = 80, or the colour goes up to
    // 4/9 of the way to white.
    const int k = i < half ? i : (s - 1) - i;
    const double q = static_cast<double>(k) / (s - 1);
    int ch[3];
    for (int j = 0; j < 3; ++j)
      ch[j] = towards_white ? trunc_i32(base[j] + (255 - base[j]) * q) : k * base[j] / (s - 1);
    const POINT tri[3] = {prev, next, POINT{cx, cy}};
    ft_Brush br(paint::rgb(ch[0], ch[1], ch[2]).value);
    dc->fill_polygon(tri, 3, br);
    prev = next;
  }
}

// Puts up to element_count marks around (x, y), their form chosen by kind. A count of 1 marks the
// point itself without the dot_chance test. choice_c 0 spreads over a box, 1 keeps only marks
// within a circle, and other values paint nothing.
void Saver::plot_spread(int kind, int x, int y, ft_Color colour) {
  if (!dc || !dc->handle) return;
  if (choice_c != 0 && choice_c != 1) return;
  HDC h = dc->handle;
  const int hx = daw / 2, hy = dah / 2;
  const int r = std::min(daw, dah);
  const int count = element_count;
  for (int k = 0; k < count; ++k) {
    int px = x, py = y;
    if (count != 1) {
      if (!(u() < dot_chance)) continue;
      const int ox = range(hx, spread_skew);
      const int sx = trunc_i32(u() * 2) == 1 ? 1 : -1;
      const int oy = range(hy, spread_skew);
      const int sy = trunc_i32(u() * 2) == 1 ? 1 : -1;
      px = x + ox * sx;
      py = y + oy * sy;
    }
    if (choice_c == 1) {
      const double dx = px - x, dy = py - y;
      // With daw 60 and dah 20, r is 20: an offset of (25, 5) gives 650, not below 400, and is
      // dropped, while (15, 5) gives 250 and stays.
      if (!(dx * dx + dy * dy < static_cast<double>(r) * r)) continue;
    }
    switch (kind) {
      case 0:
      case 1:
        if (outline) SetPixel(h, px + 1, py + 1, grey.value);
        SetPixel(h, px, py, colour.value);
        break;
      // Moves the pixel halfway to the colour, 100 towards 200 giving 150, so repeated hits come
      // closer to it.
      case 9: {
        const COLORREF p = GetPixel(h, px, py);
        if (p == CLR_INVALID) break;
        const int pr = screen_r(p), pg = screen_g(p), pb = screen_b(p);
        SetPixel(h, px, py,
                 paint::rgb(pr + (colour.red() - pr) / 2, pg + (colour.green() - pg) / 2,
                            pb + (colour.blue() - pb) / 2)
                     .value);
        break;
      }
      case 11: {
        SetPixel(h, px, py, colour.value);
        const int cr = colour.red(), cg = colour.green(), cb = colour.blue();
        // Each of the eight neighbours becomes the mean of the colour and the pixel one step
        // further out, which softens the edge. Writes stay within distance 1 and reads are at
        // distance 2, so one neighbour does not affect another.
        for (int i = -1; i <= 1; ++i)
          for (int j = -1; j <= 1; ++j) {
            if (i == 0 && j == 0) continue;
            // This ends the whole spread, not just the current mark.
            if (paint::msg_waits()) return;
            if (!on_screen(px + 2 * i, py + 2 * j)) continue;
            const COLORREF q = GetPixel(h, px + 2 * i, py + 2 * j);
            if (q == CLR_INVALID) continue;
            SetPixel(h, px + i, py + j,
                     paint::rgb((screen_r(q) + cr) / 2, (screen_g(q) + cg) / 2, (screen_b(q) + cb) / 2).value);
          }
        break;
      }
      case 12: {
        const bool across = u() >= regime(1);
        const int x0 = across ? px - 2 : px, y0 = across ? py : py - 2;
        const int x1 = across ? px + 2 : px, y1 = across ? py : py + 2;
        if (outline) {
          paint::PenGuard g(h, grey, 1, 0);
          paint::line(h, x0 + 1, y0 + 1, x1 + 1, y1 + 1);
        }
        paint::PenGuard p(h, colour, 1, 0);
        paint::line(h, x0, y0, x1, y1);
        break;
      }
      // Inverts the pixel, 40 becoming 215, so a second hit on the same place turns it back where
      // the display keeps exact colours.
      case 40: {
        const COLORREF p = GetPixel(h, px, py);
        if (p == CLR_INVALID) break;
        SetPixel(h, px, py, paint::rgb(255 - screen_r(p), 255 - screen_g(p), 255 - screen_b(p)).value);
        break;
      }
      default:
        break;
    }
  }
}
