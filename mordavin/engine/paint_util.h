// Small tools shared by the painters: the queue look, colour channels and composed
// colours, palette neighbours, pixel mapping into an area, and guards that select a
// temporary pen, brush or clip region and free it again on every path.
#pragma once
#include <algorithm>
#include <cstdint>

#include "engine/arith.h"
#include "engine/host.h"
#include "engine/layout.h"
#include "engine/saver.h"
#include "ftapp.h"
#include "ftcolor.h"
#include "ftdc.h"
#include "ftdisplay.h"
#include "ftregion.h"

std::int32_t saver_nearest_index(const ft_Color& c);

namespace paint {

// True when a message waits in the saver window's queue (looked at, not removed).
inline bool msg_waits() { return !host().no_msg(); }

inline ft_Palette& pal() { return app.display.pal(); }
inline int pal_size() { return std::max(pal().size, 1); }
inline ft_Color pal_colour(int i) { return ft_Color(pal().color(i)); }

// A colour composed from channels: each cut to 8 bits, bit 25 unless rgb_mode.
inline ft_Color rgb(int r, int g, int b) {
  ft_Color c;
  c.set_rgb(r, g, b);
  return c;
}
inline ft_Color black() { return rgb(0, 0, 0); }

// An index wrapped into 0..n-1.
inline int wrap(int i, int n) {
  if (n <= 0) return 0;
  i %= n;
  return i < 0 ? i + n : i;
}

// The box painters' neighbour: i0 + range(2d + 1, 2) - d, wrapped.
inline ft_Color box_neighbour(Saver& s, int i0, int d) {
  const int n = pal_size();
  int index = i0 + s.rand.range(2 * d + 1, 2) - d;
  if (index < 0) index += n;
  if (index >= n) index %= n;
  return pal_colour(index);
}

// The point through the design's frame.
inline void to_frame(const Saver& s, float& x, float& y) {
  x = x * s.frame.half_width + s.frame.centre_x;
  y = y * s.frame.half_height + s.frame.centre_y;
}

// The pixel of a frame point in an area, with or without its mirror flags.
inline POINT area_px(const Area& a, float fx, float fy, bool flips = true) {
  const float px = flips && a.flip_x ? a.centre_x - fx * a.half_width : a.centre_x + fx * a.half_width;
  const float py = flips && a.flip_y ? a.centre_y - fy * a.half_height : a.centre_y + fy * a.half_height;
  return POINT{trunc_i32(px), trunc_i32(py)};
}

// Walks the areas of the design's group; false when a waiting message stopped it.
template <class F>
bool each_area(const Saver& s, F&& f) {
  SaverHost& w = host();
  ListIter<Area*> it(areas);
  for (Area** pa = it.first(); pa; pa = it.next()) {
    if (!w.no_msg()) return false;
    if ((*pa)->group != s.group) continue;
    f(**pa);
  }
  return true;
}

// The ordered box of two corners: at least one pixel wide and high.
inline ft_Rect ordered(int a, int b, int c, int d) {
  return ft_Rect{std::min(a, c), std::min(b, d), std::max(c, a + 1), std::max(d, b + 1)};
}

// The box between two corners given in either order: the smaller of each pair, then
// the larger but at least one past the smaller; a mirrored box keeps its size.
inline ft_Rect between(int a, int b, int c, int d) {
  const int l = std::min(a, c), t = std::min(b, d);
  return ft_Rect{l, t, std::max(l + 1, std::max(a, c)), std::max(t + 1, std::max(b, d))};
}

// A line with its start clamped to the last pixel and its end to the screen size.
inline void line(HDC h, int x0, int y0, int x1, int y1) {
  const int W = screen_width(), H = screen_height();
  MoveToEx(h, std::min(W - 1, x0), std::min(H - 1, y0), nullptr);
  LineTo(h, std::min(W, x1), std::min(H, y1));
}

// A pen made and selected for the guard's life; the previous pen comes back and the
// pen is deleted at the end.
class PenGuard {
 public:
  PenGuard(HDC h, const ft_Color& c, int width, int style) : h_(h), pen_(c, std::max(width, 1), style) {
    old_ = SelectObject(h_, pen_.handle);
  }
  ~PenGuard() {
    if (old_) SelectObject(h_, old_);
  }
  PenGuard(const PenGuard&) = delete;
  PenGuard& operator=(const PenGuard&) = delete;

 private:
  HDC h_;
  ft_Pen pen_;
  HGDIOBJ old_ = nullptr;
};

// A brush handle selected for the guard's life (the guard does not own it).
class BrushGuard {
 public:
  BrushGuard(HDC h, HBRUSH b) : h_(h) { old_ = SelectObject(h_, b); }
  ~BrushGuard() {
    if (old_) SelectObject(h_, old_);
  }
  BrushGuard(const BrushGuard&) = delete;
  BrushGuard& operator=(const BrushGuard&) = delete;

 private:
  HDC h_;
  HGDIOBJ old_ = nullptr;
};

// A clip region selected for the guard's life; removed (no clip) and deleted after.
class ClipGuard {
 public:
  explicit ClipGuard(HDC h) : h_(h) {}
  ~ClipGuard() {
    if (on_) SelectClipRgn(h_, nullptr);
  }
  ClipGuard(const ClipGuard&) = delete;
  ClipGuard& operator=(const ClipGuard&) = delete;
  void ellipse(int l, int t, int r, int b) {
    region.set_ellipse(l, t, r, b);
    select();
  }
  void triangle(int l, int t, int r, int b) {
    region.set_triangle(l, t, r, b, 2);
    select();
  }
  void polygon(const POINT* p, int n) {
    region.set_polygon(p, n, WINDING);
    select();
  }
  ft_Region region;

 private:
  void select() {
    if (region.handle) {
      SelectClipRgn(h_, region.handle);
      on_ = true;
    }
  }
  HDC h_;
  bool on_ = false;
};

}  // namespace paint

namespace paint {
// The colour of a ramp position t by the design's ramp kind: 0 palette walk, 1 blend
// of the two ramp colours, 2 the base colour scaled.
ft_Color ramp_colour(const Saver& s, double t);
// The design's line colour rule: the caller's colour (mode 0), a ramp by the length
// (mode 1) or by the direction (mode 2) of the step from (x1, y1) to (x2, y2).
ft_Color line_colour(const Saver& s, float x1, float y1, float x2, float y2, const ft_Color& colour);
}  // namespace paint
