// The element painter: one element of a kind at a point, in every area of the design's
// current group, with the perspective division, the pen-up rule of the connected
// kinds, the element size and the bookkeeping of the last point.
#include <cmath>

#include "engine/mapping.h"
#include "engine/paint_util.h"
#include "engine/sprite.h"

namespace {

// An index outside the table reads as 0. In patch that makes the rectangle win for a random value
// of 0 or more, and in pyramid it rules out shading towards white.
float regime(int i) {
  const auto& R = host().regime_values;
  return R.in_range(i) ? R[i] : 0.0f;
}

// When pen_up is set, paint_element swallows one element of these kinds: it clears the flag and
// draws nothing, but the point is still stored as the last one. The next element then has a start
// to be joined to. Kind 20 obeys the same rule although its stroke starts from its own box size.
bool connected(int kind) {
  return kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 20 || kind == 25 || kind == 27 || kind == 41;
}
// These kinds get w and h in pixels. Kinds 16 and 20 use them inside paint_element and return
// there; the others reach paint_in_area, which lays the pixel box around the mapped point.
bool pixel_sized(int kind) {
  switch (kind) {
    case 6: case 13: case 15: case 16: case 19: case 20: case 21: case 26: case 42: return true;
    default: return false;
  }
}
// These kinds get half extents in unit coordinates, cut to the square from -1 to 1. The corners go
// through the frame once and are then mapped into each area, so the pixel size can differ between
// areas.
bool unit_boxed(int kind) {
  switch (kind) {
    case 7: case 8: case 10: case 17: case 18: case 23: case 24: case 37: case 38: case 39: return true;
    default: return false;
  }
}

// What one element needs in every area: the point, its pixel box size, its unit box.
struct Element {
  int kind;
  float x, y;          // the point (unit coordinates)
  float fx, fy;        // the point through the frame
  int w = 0, h = 0;    // pixel size
  // Half extents before the frame is applied, unlike bl to bb. Kinds 23 and 38 use them as the
  // scale of the outline curve.
  float hx = 0, hy = 0;
  float bl = 0, bt = 0, br = 0, bb = 0;  // unit box through the frame
  ft_Color c;
};

// The shadow brush of outlined shapes: hollow over a stock brush, else solid grey.
ft_Brush shadow_brush(const Saver& s) {
  ft_Brush b;
  b.make(s.brush && s.brush->owned ? 0 : 1, s.grey.value);
  return b;
}

void set_pixel(Saver& s, int x, int y, const ft_Color& c) { SetPixel(s.dc->handle, x, y, c.value); }

// Kinds 7, 8 and 10: ellipse, triangle and rectangle outlined in the design's brush.
void outlined_shape(Saver& s, const Element& e, int L, int T, int R, int B) {
  HDC h = s.dc->handle;
  const ft_Rect box = paint::ordered(L, T, R, B);
  const bool small = e.kind == 8 ? (box.width() < 3 || box.height() < 3)
                                 : (std::abs(R - L) <= 2 || std::abs(B - T) <= 2);
  // A box this small is reduced to one pixel at the corner as it was passed in, with a shadow one
  // pixel away instead of four.
  if (small) {
    if (s.outline) set_pixel(s, L + 1, T + 1, s.grey);
    set_pixel(s, L, T, e.c);
    return;
  }
  const int pstyle = s.pen ? s.pen->style : 0, pwidth = s.pen ? s.pen->width : 1;
  // Built once so that the shadow and the shape share the same corners.
  RectPolygon tri(box, trunc_i32(7 * s.random_values[2]));
  // The ellipse and the rectangle take their position from r and ignore d; the triangle ignores r
  // and moves its ready corners by d. A caller must therefore pass a shifted box and the matching
  // shift together.
  auto shape = [&](const ft_Rect& r, int d) {
    if (e.kind == 7) {
      s.dc->ellipse(r);
    } else if (e.kind == 10) {
      s.dc->rectangle(r);
    } else {
      POINT p[3];
      for (int i = 0; i < 3; ++i) p[i] = POINT{tri.points[i].x + d, tri.points[i].y + d};
      s.dc->polygon(p, 3);
    }
  };
  // The shadow comes first so that the shape covers it. Both guards end with this block, because
  // the shape itself has to be drawn with the design's brush and not with the shadow's.
  if (s.outline) {
    paint::PenGuard p(h, s.grey, 1, pstyle);
    ft_Brush b = shadow_brush(s);
    paint::BrushGuard bg(h, b.handle);
    shape(paint::ordered(L + 4, T + 4, R + 4, B + 4), 4);
  }
  paint::PenGuard p(h, e.c, pwidth, pstyle);
  shape(box, 0);
}

// Fills a shape of a pixel box by mirror mode: rectangle, triangle or ellipse.
void fill_box_shape(Saver& s, const ft_Rect& r, const ft_Color& c, int how, int code) {
  ft_Brush b(c.value);
  if (how == 0) {
    s.dc->fill_rect(r, b);
  } else if (how == 1) {
    RectPolygon tri(r, code);
    s.dc->fill_polygon(tri.points.data(), 3, b);
  } else {
    s.dc->fill_ellipse(r, b);
  }
}

// Kind 13: a filled rectangle, triangle or ellipse.
void patch(Saver& s, const ft_Color& c, int left, int top, int right, int bottom) {
  if (std::abs(right - left) <= 2 || std::abs(bottom - top) <= 2) return;
  const int m = host().mirror_mode;
  // Mirror mode 2 forces the rectangle and 3 the triangle. Otherwise regime value 10 is the chance
  // of an ellipse: at 0.37 a random value of 0.5 gives the rectangle and 0.2 the ellipse.
  const int how = m == 2 ? 0 : m == 3 ? 1 : (regime(10) <= s.random_values[10] ? 0 : 2);
  const ft_Rect box = paint::ordered(left, top, right, bottom);
  int code = trunc_i32(7 * s.random_values[2]);
  // The code is read back from a first triangle, so the shadow and the patch are both built from
  // the code that it reports.
  if (how == 1) {
    RectPolygon first(box, code);
    code = first.code;
  }
  if (s.outline) fill_box_shape(s, paint::ordered(left + 4, top + 4, right + 4, bottom + 4), s.grey, how, code);
  fill_box_shape(s, box, c, how, code);
}

// Kind 6: the box's average colour, changed by avt, filled back.
void average_patch(Saver& s, const Element& e, int left, int top, int right, int bottom) {
  // The box is read pixel by pixel, so the time check comes before any of that work is begun.
  if (s.time_up() || std::abs(right - left) <= 2 || std::abs(bottom - top) <= 2) return;
  HDC h = s.dc->handle;
  // 64-bit sums: at 255 per pixel a signed 32-bit sum would overflow after about 8.4 million
  // pixels.
  long long sr = 0, sg = 0, sb = 0, n = 0;
  for (int x = left; x <= right; ++x)
    for (int y = top; y <= bottom; ++y) {
      const COLORREF p = GetPixel(h, x, y);
      // GetPixel gives CLR_INVALID for a pixel outside the clipping region. Its bits are all set,
      // so counting it would pull the average towards white.
      if (p == CLR_INVALID) continue;
      sr += p & 0xFF;
      sg += (p >> 8) & 0xFF;
      sb += (p >> 16) & 0xFF;
      ++n;
    }
  // If no pixel could be read, n is 0 and black stands in, which avoids a division by zero.
  ft_Color c = n ? paint::rgb(static_cast<int>(sr / n), static_cast<int>(sg / n), static_cast<int>(sb / n))
                 : paint::black();
  // Any other value of avt fills the box with its plain average. Case 5 multiplies by the value of
  // point expression 0 at the design's point, not at the element's.
  switch (s.avt) {
    case 1: c.lighten(s.axis_bits); break;
    case 2: c.darken(s.axis_bits); break;
    case 3: c.radial_scale(e.x, e.y, s.random_values[25], s.flag_r42); break;
    case 4: c.radial_blend(s.point_x, s.point_y, s.random_values[25], s.flag_r42); break;
    case 5: c.scale(s.colour_at(0, s.point_x, s.point_y) * s.random_values[25]); break;
    default: break;
  }
  const int m = host().mirror_mode;
  fill_box_shape(s, paint::ordered(left, top, right, bottom), c, m == 2 ? 0 : m == 3 ? 1 : 2,
                 trunc_i32(7 * s.random_values[2]));
}

// Kinds 17 and 39: four shaded triangles meeting in the centre, 39 with a flat top.
void pyramid(Saver& s, const ft_Color& c, int L, int T, int R, int B) {
  const ft_Rect b = paint::ordered(L, T, R, B);
  if (b.width() <= 4 || b.height() <= 4) {
    set_pixel(s, L, T, c);
    return;
  }
  const POINT ctr{b.left + b.width() / 2, b.top + b.height() / 2};
  const POINT tl{b.left, b.top}, tr{b.right, b.top}, brc{b.right, b.bottom}, bl{b.left, b.bottom};
  // The faces run top, right, bottom, left, and shade gives their light in quarters in the same
  // order, so the two tables must be changed together. A channel of 100 becomes 100, 50, 25 and
  // 75; when shaded towards white it becomes 255, 177, 138 and 216.
  const POINT faces[4][2] = {{tl, tr}, {tr, brc}, {brc, bl}, {bl, tl}};
  const int shade[4] = {4, 2, 1, 3};
  const bool white = regime(62) * 0.25f > s.random_values[26];
  const int ch[3] = {c.red(), c.green(), c.blue()};
  for (int f = 0; f < 4; ++f) {
    // A waiting message ends the four faces early, but the flat top below is still drawn for 39.
    if (paint::msg_waits()) break;
    int v[3];
    for (int k = 0; k < 3; ++k)
      v[k] = white ? trunc_i32(ch[k] + (255 - ch[k]) * shade[f] * 0.25) : ch[k] * shade[f] / 4;
    const POINT tri[3] = {faces[f][0], faces[f][1], ctr};
    ft_Brush br(paint::rgb(v[0], v[1], v[2]).value);
    s.dc->fill_polygon(tri, 3, br);
  }
  if (s.dt == 39) {
    const int m = b.width(), n = b.height();
    // f is the share of the box taken away by the inset: a width of 100 and f of 0.4 move each
    // side in by 20 and leave a top 60 wide. The square root lifts the brightness, so a random
    // value of 0.25 gives half the colour.
    const double f = s.random_values[0];
    const double k = std::sqrt(static_cast<double>(s.random_values[1]));
    const ft_Rect top = paint::ordered(trunc_i32(b.left + m * f * 0.5), trunc_i32(b.top + n * f * 0.5),
                                       trunc_i32(b.right - m * f * 0.5), trunc_i32(b.bottom - n * f * 0.5));
    ft_Brush br(paint::rgb(trunc_i32(ch[0] * k), trunc_i32(ch[1] * k), trunc_i32(ch[2] * k)).value);
    s.dc->fill_rect(top, br);
  }
}

// Kind 18: the box or its ellipse inverted.
void invert(Saver& s, int L, int T, int R, int B) {
  if (!(std::abs(R - L) > 2 && std::abs(B - T) > 2)) return;
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  const int m = host().mirror_mode;
  // Large boxes are inverted whole: 256 by 256 reaches the limit of 65536, while 255 by 256 still
  // gets the ellipse. The product is 64-bit so that big boxes cannot overflow it.
  if (m == 2 || m == 3 || static_cast<long long>(R - L) * (B - T) >= 65536) {
    s.dc->invert_rect(paint::ordered(L, T, R, B));
  } else {
    ft_Region r;
    r.set_ellipse(L, T, R, B);
    s.dc->invert_rgn(r);
  }
}

// The pixels of the design's outline curve scaled by size around a frame point.
std::vector<POINT> outline_pixels(const Saver& s, const Area& a, float size, float cx, float cy) {
  // The shorter of the two coordinate arrays decides, so neither is read past its end. The result
  // may be empty, and both callers cope with that.
  const std::uint32_t n = std::min(s.outline_x.count, s.outline_y.count);
  std::vector<POINT> pts(n);
  for (std::uint32_t k = 0; k < n; ++k)
    pts[k] = paint::area_px(a, size * s.outline_x.data[k] + cx, size * s.outline_y.data[k] + cy);
  return pts;
}

// Kind 23: the outline curve filled.
void outline_shape(Saver& s, const Area& a, const Element& e) {
  // The curve has to exist before its pixels are taken. It is asked for anew on each call when
  // outline_random is set, so in that case every area may show another curve.
  if (s.outline_random || !s.outline_ready) s.random_point();
  const float size = std::max(e.hx, e.hy);
  std::vector<POINT> pts = outline_pixels(s, a, size, e.bl + size * 0.5f, e.bt + size * 0.5f);
  if (pts.size() < 3) return;
  if (s.outline) {
    // The shadow moves a copy, because the unshifted points are still needed for the shape itself.
    std::vector<POINT> sh(pts);
    for (POINT& p : sh) p.x += 4, p.y += 4;
    ft_Brush g(s.grey.value);
    s.dc->fill_polygon(sh.data(), static_cast<int>(sh.size()), g);
  }
  ft_Brush b(e.c.value);
  s.dc->fill_polygon(pts.data(), static_cast<int>(pts.size()), b);
}

// Kind 38: the outline curve's edges, each in a palette neighbour.
void outline_edges(Saver& s, const Area& a, const Element& e) {
  HDC h = s.dc->handle;
  const int i0 = saver_nearest_index(e.c);
  // For random values from 0 up to 1, d runs from 1 to 8; 0.5 gives 5. It goes to box_neighbour
  // with the palette index nearest to the element's colour, once per edge.
  const int d = trunc_i32(8 * s.random_values[8] + 1);
  if (s.outline_random || !s.outline_ready) {
    s.random_point();
    const std::uint32_t n = std::min(s.outline_x.count, s.outline_y.count);
    for (std::uint32_t k = 0; k < n; ++k) s.map_point(s.outline_x.data[k], s.outline_y.data[k]);
  }
  const float size = std::min(e.hx, e.hy);
  const std::vector<POINT> pts = outline_pixels(s, a, size, e.bl + size * 0.5f, e.bt + size * 0.5f);
  const std::size_t n = pts.size();
  for (std::size_t k = 0; k < n; ++k) {
    // The modulo joins the last point to the first and so closes the curve. With no points the
    // loop does not run, so there is no modulo by zero.
    const POINT p = pts[k], q = pts[(k + 1) % n];
    if (s.outline) {
      paint::PenGuard g(h, s.grey, 1, 0);
      paint::line(h, p.x + 1, p.y + 1, q.x + 1, q.y + 1);
    }
    paint::PenGuard pen(h, paint::box_neighbour(s, i0, d), 1, 0);
    paint::line(h, p.x, p.y, q.x, q.y);
  }
}

// Kind 24: a fixed part of the screen stretched into the box, through an ellipse.
void screen_copy(Saver& s, const Element& e, int L, int T, int R, int B) {
  SaverHost& w = host();
  if (w.safe_mode) return;
  if (std::abs(R - L) <= 2 || std::abs(B - T) <= 2) {
    set_pixel(s, L, T, e.c);
    return;
  }
  // StretchBlt mirrors the picture when an extent is negative, so the corners are put in order
  // first.
  if (L > R) std::swap(L, R);
  if (T > B) std::swap(T, B);
  const int W = screen_width(), H = screen_height();
  // The source part stays on the screen and is at least one pixel in size. With W 1000 and random
  // values 0.25 and 0.5, sx is 250 and sw is 375, ending at 625; a value close to 1 for the width
  // would end at 1000 at most.
  const int sx = trunc_i32(W * s.random_values[3]), sy = trunc_i32(H * s.random_values[4]);
  const int sw = trunc_i32((W - sx - 1) * s.random_values[5] + 1);
  const int sh = trunc_i32((H - sy - 1) * s.random_values[6] + 1);
  const bool clipped = !(w.mirror_mode == 2 || w.mirror_mode == 3);
  HDC h = s.dc->handle;
  // The shadow has its own clip guard in its own block, so its shifted ellipse is gone before the
  // clip of the copy is set.
  if (s.outline) {
    paint::ClipGuard clip(h);
    if (clipped) clip.ellipse(L + 4, T + 4, R + 4, B + 4);
    ft_Brush g(s.grey.value);
    s.dc->fill_rect(paint::ordered(L + 4, T + 4, R + 4, B + 4), g);
  }
  paint::ClipGuard clip(h);
  if (clipped) clip.ellipse(L, T, R, B);
  s.dc->stretch_blt(L, T, R - L, B - T, sx, sy, sw, sh, SRCCOPY);
}

// Kind 26: the sprite pressed along a line across the box, direction by brightness.
void sprite_sweep(Saver& s, const ft_Color& c, int left, int top, int right, int bottom) {
  Sprite& sp = s.sprite();
  if (s.colour_mode == 0) {
    sp.stamp_line(c, *s.dc, left, top, right, bottom);
    return;
  }
  // The mean of the channels, 0 to 255, is cut into eight steps of 32. Each step turns the
  // direction of travel 45 degrees anticlockwise, beginning with left to right at 0. A colour of
  // 200, 100, 60 has the mean 120 and step 3, from bottom right to top left.
  const int k = ((c.red() + c.green() + c.blue()) / 3) >> 5;
  const int mx = (right - left) / 2, my = (bottom - top) / 2;
  int x0, y0, x1, y1;
  switch (k) {
    case 0: x0 = left, y0 = top + my, x1 = right, y1 = top + my; break;
    case 1: x0 = left, y0 = bottom, x1 = right, y1 = top; break;
    case 2: x0 = right - mx, y0 = bottom, x1 = left + mx, y1 = top; break;
    case 3: x0 = right, y0 = bottom, x1 = left, y1 = top; break;
    case 4: x0 = right, y0 = top + my, x1 = left, y1 = top + my; break;
    case 5: x0 = right, y0 = top, x1 = left, y1 = bottom; break;
    case 6: x0 = left + mx, y0 = top, x1 = right - mx, y1 = bottom; break;
    default: x0 = left, y0 = top, x1 = right, y1 = bottom; break;
  }
  sp.stamp_line(c, *s.dc, x0, y0, x1, y1);
}

// One element in one area.
void paint_in_area(Saver& s, const Area& a, const Element& e) {
  const POINT p = paint::area_px(a, e.fx, e.fy);
  const int W = screen_width(), H = screen_height();
  switch (e.kind) {
    case 0: case 1: case 9: case 11: case 12: case 40:
      s.plot_spread(e.kind, p.x, p.y, e.c);
      if (e.kind == 0) s.dla = 0;
      return;
    default: break;
  }
  if (pixel_sized(e.kind) || e.kind == 22) {
    // Left and top are limited first and the far sides are counted from them. At p.x 3 with w 20
    // the box is pushed to 0 to 20 and keeps its width; at the right edge of a 1000 pixel screen
    // it is cut off at 999.
    const int left = std::max(0, p.x - e.w / 2), top = std::max(0, p.y - e.h / 2);
    const int right = std::min(W - 1, left + e.w), bottom = std::min(H - 1, top + e.h);
    switch (e.kind) {
      case 6: average_patch(s, e, left, top, right, bottom); break;
      case 13: patch(s, e.c, left, top, right, bottom); break;
      case 15: s.blob_box(e.c, left, top, right, bottom); break;
      case 19: s.fade_rows(e.c, left, top, right, bottom); break;
      case 21: s.scribble_box(e.c, left, top, right, bottom); break;
      case 22: s.blend_mask(e.c, left, top, right, bottom); break;
      case 26: sprite_sweep(s, e.c, left, top, right, bottom); break;
      case 42: s.nested_rects(e.c, left, top, right, bottom); break;
      default: break;
    }
    return;
  }
  if (unit_boxed(e.kind)) {
    // The corners may come out of the mapping in reverse order, so the painters called here have
    // to order or swap them themselves.
    const POINT lt = paint::area_px(a, e.bl, e.bt), rb = paint::area_px(a, e.br, e.bb);
    switch (e.kind) {
      case 7: case 8: case 10: outlined_shape(s, e, lt.x, lt.y, rb.x, rb.y); break;
      case 17: case 39: pyramid(s, e.c, lt.x, lt.y, rb.x, rb.y); break;
      case 18: invert(s, lt.x, lt.y, rb.x, rb.y); break;
      case 23: outline_shape(s, a, e); break;
      case 24: screen_copy(s, e, lt.x, lt.y, rb.x, rb.y); break;
      case 37: s.radial_fan(e.c, lt.x, lt.y, rb.x, rb.y); break;
      case 38: outline_edges(s, a, e); break;
      default: break;
    }
    return;
  }
  if (e.kind == 25) {
    // prev_x and prev_y still hold the preceding element's point here, since paint_element stores
    // the new one when it returns. They have not been through the frame, whereas p has.
    float sx = s.prev_x, sy = s.prev_y;
    paint::to_frame(s, sx, sy);
    const POINT q = paint::area_px(a, sx, sy);
    s.sprite().stamp_line(e.c, *s.dc, q.x, q.y, p.x, p.y);
  } else if (e.kind >= 28 && e.kind <= 36) {
    s.sprite().stamp(e.c, *s.dc, p.x, p.y);
  }
}

// The line width lowered by depth for one call, restored afterwards.
struct LoweredWidth {
  Saver& s;
  int saved;
  LoweredWidth(Saver& d, float z) : s(d), saved(d.mlw) {
    // The width is divided by z + 2: a width of 9 at z 1 becomes 3. At z -2 the division is left
    // out, and the result is kept at 1 or more.
    const double v = z + 2 != 0 ? saved / (static_cast<double>(z) + 2) : saved;
    s.mlw = std::max(1, trunc_i32(v));
  }
  ~LoweredWidth() { s.mlw = saved; }
};

}  // namespace

void Saver::paint_element(int kind, float sw, float sh, float x, float y, float z, ft_Color colour) {
  normalise2(x, y, z);
  normalise2(sw, sh, z);
  // The destructor stores the normalised point on every way out, including the early returns for a
  // bad kind, a raised pen or no device. Until then prev_x and prev_y describe the preceding
  // element, which the connected kinds rely on.
  struct LastPoint {
    Saver& s;
    float x, y;
    ~LastPoint() {
      s.prev_x = x;
      s.prev_y = y;
    }
  } last{*this, x, y};
  if (kind < 0 || kind > 42) return;
  if (connected(kind) && pen_up != 0) {
    pen_up = 0;
    return;
  }
  if (!dc || !dc->handle) return;
  SaverHost& w = host();
  Element e{kind, x, y, x, y, 0, 0, 0, 0, 0, 0, 0, 0, colour};
  e.c = colour;
  paint::to_frame(*this, e.fx, e.fy);
  if (pixel_sized(kind)) {
    if (variant != 0 || random_values[6] < 0.5f || lt == 3) {
      e.w = trunc_i32(sw);
      e.h = trunc_i32(sh);
    } else {
      // The random size is at least 2 if u() gives no negative value: 0.5 turns an sw of 40 into
      // 22. The height has its own draw, or else takes the larger of the width and half of sh.
      e.w = trunc_i32(u() * trunc_i32(sw)) + 2;
      e.h = random_values[8] >= 0.4f ? trunc_i32(u() * trunc_i32(sh)) + 2 : std::max(e.w, trunc_i32(sh * 0.5));
    }
  } else if (kind == 22) {
    e.w = trunc_i32(sw);
    e.h = trunc_i32(sh);
  } else if (unit_boxed(kind)) {
    float hx, hy;
    const float by_size_x = sw * units_per_pixel_x * 0.5f, by_size_y = sh * units_per_pixel_y * 0.5f;
    if (variant != 0 || w.keep_desktop) {
      hx = by_size_x, hy = by_size_y;
    } else if (osc_on && lt != 3) {
      hx = hy = osc_value * units_per_pixel_x;
    } else {
      const float p = random_values[22];
      const double dx = x - shift_x, dy = y - shift_y;
      // The root of 8 is the diagonal of the square from -1 to 1, so r stays within 0 to 1 for
      // points inside it. Below 0.4, p makes elements shrink with distance from the shift point,
      // and from 0.4 to 0.6 it makes them grow: r 0.25 gives f 0.5625 or 0.0625.
      const double r = std::sqrt(dx * dx + dy * dy) / std::sqrt(8.0);
      if (lt == 3 || p >= 0.6f) {
        hx = by_size_x, hy = by_size_y;
      } else {
        const double f = p < 0.4f ? (1 - r) * (1 - r) : r * r;
        hx = static_cast<float>(f * std::pow(static_cast<double>(x_adj), 4));
        hy = random_values[8] < 0.8f ? hx : static_cast<float>(f * std::pow(static_cast<double>(y_adj), 4));
      }
    }
    // The half extent ends at the nearer edge so that the box stays centred on its point: x 0.9
    // cuts 0.3 down to 0.1. For a point outside the square, such as 1.2, the limits below close
    // the box to zero width at the edge.
    hx = std::min({hx, std::fabs(1 + x), std::fabs(1 - x)});
    hy = std::min({hy, std::fabs(1 + y), std::fabs(1 - y)});
    e.hx = hx, e.hy = hy;
    e.bl = std::max(x - hx, -1.0f), e.br = std::min(x + hx, 1.0f);
    e.bt = std::max(y - hy, -1.0f), e.bb = std::min(y + hy, 1.0f);
    paint::to_frame(*this, e.bl, e.bt);
    paint::to_frame(*this, e.br, e.bb);
  }

  // Kinds painted once for the whole picture; their painters walk the areas.
  if (kind == 2 || kind == 3 || kind == 4 || kind == 5 || kind == 41) {
    float sx = prev_x, sy = prev_y;
    // A sparse design does not join successive points: each line starts at the fixed shift point
    // or at a place on the two waves that moves with the frame count.
    if (sparse) {
      if (!flag_r50) {
        sx = shift_x0, sy = shift_y0;
      } else {
        sx = wave2.eval(static_cast<float>(frame_count) / screen_width());
        sy = wave1.eval(static_cast<float>(frame_count) / screen_height());
      }
    }
    // The start is pulled towards the end along the same slope. With quartic 0.5, a line from 0, 0
    // to 0.8, 0.4 starts at 0.4, 0.2. A vertical line has no slope to divide by and keeps its full
    // length.
    if (half_flag && x != sx) {
      const double m = (static_cast<double>(y) - sy) / (static_cast<double>(x) - sx);
      const double b = y - m * x;
      sx = static_cast<float>(x - (x - sx) * quartic);
      sy = static_cast<float>(m * sx + b);
    }
    // These values hold only while the line is being painted; on return the element's own point
    // replaces them, even when the start lies outside and nothing is drawn.
    prev_x = sx, prev_y = sy;
    if (!inside(sx, sy)) return;
    if (kind == 5) {
      if (outline) {
        // The shadow is offset by a quarter of the pen width, at least one pixel: a width of 10
        // gives 2.
        const int o = std::max(1, (pen ? pen->width : mlw) / 4);
        const float ox = o * units_per_pixel_x, oy = o * units_per_pixel_y;
        scatter_line(sx + ox, sy + oy, x + ox, y + oy, grey, 1);
      }
      scatter_line(sx, sy, x, y, colour, 1);
      return;
    }
    // Created after the kind 5 branch, so the scatter lines above run with the full width.
    LoweredWidth lw(*this, z);
    switch (kind) {
      case 2: stroke_line(0, sx, sy, x, y, colour, style_count); break;
      case 4: stroke_line(2, sx, sy, x, y, colour, 1); break;
      case 41: stroke_line(9, sx, sy, x, y, colour, 1); break;
      default: {
        stroke_line(1, sx, sy, x, y, colour, 1);
        // The dots at the ends are strokes one pixel long at twice the lowered width: end_dots 1
        // marks the new point, 2 the start and 3 both. mlw goes back to the lowered value here,
        // and the guard then restores the full one.
        const int base = mlw;
        mlw = base * 2;
        if (end_dots == 1 || end_dots == 3)
          stroke_line(1, x - units_per_pixel_x, y - units_per_pixel_y, x, y, colour, 1);
        if (end_dots == 2 || end_dots == 3)
          stroke_line(1, sx - units_per_pixel_x, sy - units_per_pixel_y, sx, sy, colour, 1);
        mlw = base;
        break;
      }
    }
    return;
  }
  switch (kind) {
    case 14: {
      LoweredWidth lw(*this, z);
      stroke_line(1, x - units_per_pixel_x, y - units_per_pixel_y, x, y, colour, 1);
      return;
    }
    case 16: {
      const float half = e.w * units_per_pixel_x * 0.5f;
      const float step = daw * units_per_pixel_x;
      const float slant = (e.w * random_values[21] - e.w * 0.5f) * units_per_pixel_x;
      const float end_y = y + e.h * units_per_pixel_y;
      int lines = 0;
      // The line count bounds the loop even when the step is too small to change a. A step that is
      // not positive draws one line and stops below.
      for (float a = x - half; a <= x + half && !time_up() && lines <= e.w + 1; a += step, ++lines) {
        if (paint::msg_waits()) return;
        scatter_line(a, y, a + slant, end_y, colour, 1);
        if (!(step > 0)) break;
      }
      return;
    }
    case 20: {
      LoweredWidth lw(*this, z);
      stroke_line(0, x + e.w * units_per_pixel_x, y + e.h * units_per_pixel_y, x, y, colour, style_count);
      return;
    }
    case 27: {
      const int saved = lt;
      // Changed for this one call and put back afterwards, because the size rules above test lt
      // for the next element.
      lt = 10;
      paint_line(prev_x, prev_y, x, y, colour);
      lt = saved;
      return;
    }
    default: break;
  }
  // The element is worked out once and shared by all areas, so its random size is the same in each
  // of them.
  paint::each_area(*this, [&](Area& a) { paint_in_area(*this, a, e); });
}
