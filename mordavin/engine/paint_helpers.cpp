// Area painting helpers: a clipped frame fill, a scroll of the frame, ellipses,
// polygons and small squares in every area of the design's current group, and the
// random outline that some of them use.
#include <cmath>
#include <vector>

#include "engine/paint_util.h"
#include "fttrace.h"
#include "ftglobals.h"

// Frame first, then area: x and y are unit coordinates within the design's frame, and the area's
// mirror flags apply last.
POINT Saver::area_point(const Area& a, float x, float y) const {
  paint::to_frame(*this, x, y);
  return paint::area_px(a, x, y);
}

namespace {

// An index outside the table reads as 0, which makes random_shapes take a fixed outline for any
// draw that is not negative.
float regime(int i) {
  const auto& R = host().regime_values;
  return R.in_range(i) ? R[i] : 0.0f;
}

// The old count of xs is the slot in both arrays, so the two must have equal lengths on entry.
void push(Array<float>& xs, Array<float>& ys, float x, float y) {
  const std::uint32_t n = xs.count;
  xs.resize(n + 1, true, true);
  ys.resize(n + 1, true, true);
  xs.data[n] = x;
  ys.data[n] = y;
}

void clear(Array<float>& xs, Array<float>& ys) {
  xs.resize(0, false, true);
  ys.resize(0, false, true);
}

}  // namespace

// Leaves an outline in unit coordinates, or empty arrays, which fill_areas and draw_shapes take to
// mean an ellipse. The random outline needs a draw below regime(27), layout_phase 0 and
// mirror_mode 0; otherwise the value of at picks a fixed shape.
void Saver::random_shapes(Array<float>& xs, Array<float>& ys, bool for_clip) {
  clear(xs, ys);
  const double u0 = u();
  if (u0 >= regime(27) || layout_phase != 0 || host().mirror_mode != 0) {
    switch (at) {
      case 0: push(xs, ys, -1, -1), push(xs, ys, 1, -1), push(xs, ys, 1, 1), push(xs, ys, -1, 1); break;
      case 1:
      case 2:
      case 3:
        // One edge is laid with y rising and the other with y falling, so the points run round the
        // outline. For 1 and 2 both edges follow wave1, exactly 1 apart at equal y; 3 takes its
        // second edge from wave2.
        for (int i = 0; i < 50; ++i) push(xs, ys, (wave1.eval(0.02f * i) - 1) / 2, 0.02f * i);
        for (int i = 50; i >= 1; --i)
          push(xs, ys, at == 3 ? (1 - wave2.eval(0.02f * i)) / 2 : (wave1.eval(0.02f * i) + 1) / 2, 0.02f * i);
        break;
      case 4:
        // For clipping, the arrays stay empty and the caller uses a true ellipse; otherwise 50
        // points, 2 * pi / 50 apart, approximate the circle.
        if (!for_clip)
          for (int i = 0; i < 50; ++i) {
            const double t = i * 0.12566371;
            push(xs, ys, static_cast<float>(std::cos(t)), static_cast<float>(std::sin(t)));
          }
        break;
      case 5: push(xs, ys, -0.5f, -1), push(xs, ys, 0.5f, -1), push(xs, ys, 1, 1), push(xs, ys, -1, 1); break;
      case 7: push(xs, ys, 0, -1), push(xs, ys, 1, -1), push(xs, ys, 0, 1), push(xs, ys, -1, 1); break;
      // Shapes 8 and 9 are right triangles whose fourth point repeats the first.
      case 8: push(xs, ys, -1, 1), push(xs, ys, 1, -1), push(xs, ys, 1, 1), push(xs, ys, -1, 1); break;
      case 9: push(xs, ys, -1, 1), push(xs, ys, -1, -1), push(xs, ys, 1, -1), push(xs, ys, -1, 1); break;
      default: break;
    }
    return;
  }
  // The + 4 keeps at least four corners when the draw is 0.
  const int n = trunc_i32(u() * 50) + 4;
  float m = -1e30f;
  for (int i = 0; i < n; ++i) {
    // The angle is in half turns and stops short of 2, so the first corner is not repeated: n = 4
    // gives 0, 0.5, 1 and 1.5.
    const float t = 2.0f * i / n;
    const float r = wave1.eval(t);
    m = std::max(m, r);
    push(xs, ys, static_cast<float>(r * std::cos(t * M_PI)), static_cast<float>(r * std::sin(t * M_PI)));
  }
  // An outline whose largest radius stays below 0.5 would be too small, so the full square
  // replaces it; one radius of 0.5 or more keeps it.
  if (m < 0.5f) {
    clear(xs, ys);
    push(xs, ys, -1, -1), push(xs, ys, 1, -1), push(xs, ys, 1, 1), push(xs, ys, -1, 1);
  }
}

namespace {

// PatBlt has no source: an operation that reads one is applied with the source taken
// as white, so that PATPAINT (P | ~S | D) paints the brush over the picture (P | D)
// instead of turning the whole box white.
DWORD pattern_operation(DWORD rop) {
  // Bits 16 to 23 of a raster operation are its truth table, indexed by pattern * 4 + source * 2 +
  // destination. For PATPAINT, 0xFB folds to 0xFA; PATINVERT's 0x5A reads no source and is
  // returned whole, low word included.
  const unsigned code = (rop >> 16) & 0xFF;
  unsigned folded = 0;
  for (unsigned i = 0; i < 8; ++i)
    if ((code >> (i | 2u)) & 1u) folded |= 1u << i;  // the same pattern and destination bits, S = 1
  return folded == code ? rop : static_cast<DWORD>(folded) << 16;
}

}  // namespace

// One outline is drawn up front and shared by all painted areas.
void Saver::fill_areas(DWORD rop) {
  if (!dc || !dc->handle) return;
  rop = pattern_operation(rop);
  HDC h = dc->handle;
  Array<float> xs(0u, 0), ys(0u, 0);
  random_shapes(xs, ys, true);
  const bool safe = host().safe_mode;
  // These corners are already frame coordinates, so they go straight to area_px; area_point would
  // apply the frame twice.
  const float l = frame.centre_x - frame.half_width, r = frame.centre_x + frame.half_width;
  const float t = frame.centre_y - frame.half_height, b = frame.centre_y + frame.half_height;
  std::vector<POINT> pts(xs.count);
  paint::each_area(*this, [&](Area& a) {
    // Made anew for each area, so its destructor lifts the clip before the next area is painted.
    paint::ClipGuard clip(h);
    const POINT p0 = paint::area_px(a, l, t), p1 = paint::area_px(a, r, b);
    // Only areas under 65536 pixels are clipped: 255 x 256 is, 256 x 256 is not. The product is
    // taken in long long so that large areas can't overflow int.
    if (!safe && static_cast<long long>(a.width()) * a.height() < 65536) {
      if (xs.count > 0) {
        // The outline's own pixel positions in the area; the box below is the frame's.
        for (std::uint32_t k = 0; k < xs.count; ++k) pts[k] = paint::area_px(a, xs.data[k], ys.data[k]);
        clip.polygon(pts.data(), static_cast<int>(pts.size()));
      } else {
        clip.ellipse(p0.x, p0.y, p1.x, p1.y);
      }
    }
    // In a mirrored area p1 can lie left of or above p0, which makes these extents negative.
    dc->pat_blt(p0.x, p0.y, p1.x - p0.x, p1.y - p0.y, rop);
  });
}

// Works on the frame's box on the whole screen, without walking the areas. A divisor of 0 returns
// before the division below.
void Saver::scroll(float divisor) {
  if (!dc || !dc->handle || divisor == 0) return;
  const int W = screen_width(), H = screen_height();
  const double l0 = frame.centre_x - frame.half_width, r0 = frame.centre_x + frame.half_width;
  const double t0 = frame.centre_y - frame.half_height, b0 = frame.centre_y + frame.half_height;
  const int l = std::max(0, trunc_i32(W * (l0 + 1) / 2)), t = std::max(0, trunc_i32(H * (t0 + 1) / 2));
  const int r = std::min(W - 1, trunc_i32(W * (r0 + 1) / 2)), b = std::min(H - 1, trunc_i32(H * (b0 + 1) / 2));
  const ft_Rect rc = paint::ordered(l, t, r, b);
  // x_adj is measured from the screen centre: W = 800, x_adj = 0.5 and divisor 10 give (600 - 400)
  // / 10 = 20 pixels.
  int dx = trunc_i32((W * (x_adj + 1.0) / 2 - W / 2) / divisor);
  int dy = trunc_i32((H * (y_adj + 1.0) / 2 - H / 2) / divisor);
  // Keeps the moved box on the screen: with W = 800, left 100 and right 699, dx stays within
  // -100..100.
  dx = std::min(std::max(dx, -rc.left), W - (rc.right + 1));
  dy = std::min(std::max(dy, -rc.top), H - (rc.bottom + 1));
  dc->scroll(rc, dx, dy);
}

void Saver::draw_ellipses(int offset) {
  if (!dc || !dc->handle) return;
  paint::each_area(*this, [&](Area& a) {
    // The offset is added in pixels after mapping, so mirroring doesn't reverse it; between then
    // puts mirrored corners in order.
    const POINT p = area_point(a, -1, -1), q = area_point(a, 1, 1);
    dc->ellipse(paint::between(p.x + offset, p.y + offset, q.x + offset, q.y + offset));
  });
}

namespace {

void into_frame(const Saver& s, Array<float>& xs, Array<float>& ys) {
  const std::uint32_t n = std::min(xs.count, ys.count);
  for (std::uint32_t i = 0; i < n; ++i) paint::to_frame(s, xs.data[i], ys.data[i]);
}

}  // namespace

// Overwrites the caller's arrays with frame coordinates, even without a device context, so passing
// the same arrays again would apply the frame twice.
void Saver::draw_polygon(Array<float>& xs, Array<float>& ys, int offset) {
  into_frame(*this, xs, ys);
  if (!dc || !dc->handle) return;
  const std::uint32_t n = std::min(xs.count, ys.count);
  std::vector<POINT> pts(n);
  paint::each_area(*this, [&](Area& a) {
    for (std::uint32_t i = 0; i < n; ++i) {
      pts[i] = paint::area_px(a, xs.data[i], ys.data[i]);
      pts[i].x += offset, pts[i].y += offset;
    }
    dc->polygon(pts.data(), static_cast<int>(n));
  });
}

// Converts the caller's arrays in place as draw_polygon does, but paints with the brush passed in.
void Saver::fill_polygon(Array<float>& xs, Array<float>& ys, const ft_Brush& b, int offset) {
  into_frame(*this, xs, ys);
  if (!dc || !dc->handle) return;
  const std::uint32_t n = std::min(xs.count, ys.count);
  std::vector<POINT> pts(n);
  paint::each_area(*this, [&](Area& a) {
    for (std::uint32_t i = 0; i < n; ++i) {
      pts[i] = paint::area_px(a, xs.data[i], ys.data[i]);
      pts[i].x += offset, pts[i].y += offset;
    }
    dc->fill_polygon(pts.data(), static_cast<int>(n), b);
  });
}

void Saver::fill_rect(float x, float y, const ft_Brush& b) {
  if (trace_on) trace_marker("saver2.c", 1589);
  paint::to_frame(*this, x, y);
  if (!dc || !dc->handle) return;
  SaverHost& w = host();
  ListIter<Area*> it(areas);
  for (Area** pa = it.first(); pa; pa = it.next()) {
    // The queue is checked before each area, so a waiting message leaves the remaining areas
    // unpainted.
    if (!w.no_msg()) return;
    if (trace_on) trace_marker("saver2.c", 1595);
    const Area& a = **pa;
    if (a.group != group) continue;
    if (trace_on) trace_marker("saver2.c", 1598);
    const POINT p = paint::area_px(a, x, y);
    // The square extends 8 pixels in the area's own direction: from p.x = 100 it reaches 108, or
    // 92 when mirrored.
    const int x1 = a.flip_x ? p.x - 8 : p.x + 8, y1 = a.flip_y ? p.y - 8 : p.y + 8;
    dc->fill_rect(paint::between(p.x, p.y, x1, y1), b);
  }
}

void Saver::draw_shapes(int offset) {
  Array<float> xs(0u, 0), ys(0u, 0);
  random_shapes(xs, ys, true);
  if (xs.count == 0) {
    draw_ellipses(offset);
    return;
  }
  // map_point expects unit coordinates, so it must run before draw_polygon applies the frame. The
  // ellipse path above skips this mapping.
  for (std::uint32_t i = 0; i < xs.count; ++i) map_point(xs.data[i], ys.data[i]);
  draw_polygon(xs, ys, offset);
}

void Saver::draw_frame_pen(bool with_brush) {
  if (!dc || !dc->handle) return;
  HDC h = dc->handle;
  // Without a design pen the outline is solid and one pixel wide; the guard puts the previous pen
  // back on return.
  paint::PenGuard p(h, grey, pen ? pen->width : 1, pen ? pen->style : 0);
  ft_Brush b(grey.value);
  HGDIOBJ old_brush = with_brush ? SelectObject(h, b.handle) : nullptr;
  draw_shapes(trunc_i32(u() * 4) + 1);
  // The old brush must return before b is destroyed, because GDI does not delete a brush that is
  // still selected.
  if (old_brush) SelectObject(h, old_brush);
}
