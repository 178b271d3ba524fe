// Shape rasterization in device coordinates: no DC, no colours. Every function clips
// to a box (normally the surface, right/bottom exclusive) before it walks, so
// coordinates up to +-2^30 neither overflow nor take time, and reports what it covers
// to callbacks as row spans (y, x0, x1) with x1 exclusive. Within one call each pixel
// is reported at most once, so XOR-like raster operations are safe. Results depend
// only on the arguments: the same call gives the same pixels on any thread.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "win_types.h"

namespace plat::gdi {

// A non-owning reference to a callable, for callbacks that do not outlive the call.
template <class Sig>
class FnRef;
template <class R, class... A>
class FnRef<R(A...)> {
 public:
  FnRef() = default;
  FnRef(std::nullptr_t) {}
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FnRef> &&
             std::is_invocable_r_v<R, F&, A...>)
  FnRef(F&& f)  // NOLINT(google-explicit-constructor)
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* o, A... a) -> R {
          return (*static_cast<std::remove_reference_t<F>*>(o))(std::forward<A>(a)...);
        }) {}
  explicit operator bool() const { return call_ != nullptr; }
  R operator()(A... a) const { return call_(obj_, std::forward<A>(a)...); }

 private:
  void* obj_ = nullptr;
  R (*call_)(void*, A...) = nullptr;
};

// f(y, x0, x1): the pixels x0 .. x1-1 of row y. A null SpanFn discards.
using SpanFn = FnRef<void(int y, int x0, int x1)>;
// f(x, y): one pixel.
using PointFn = FnRef<void(int x, int y)>;

namespace raster {

// Coordinates beyond +-kCoordLimit are clamped to it before any shape is walked; the
// callers keep device coordinates within it too.
inline constexpr std::int64_t kCoordLimit = std::int64_t{1} << 30;

namespace detail {

using i64 = std::int64_t;
using i128 = __int128;

inline i128 floor_div(i128 n, i128 d) {  // d > 0
  constexpr i128 kLo = std::numeric_limits<i64>::min(), kHi = std::numeric_limits<i64>::max();
  if (n > kLo && n <= kHi && d <= kHi) {  // the usual case, in 64 bits
    const i64 a = static_cast<i64>(n), b = static_cast<i64>(d);
    i64 q = a / b;
    if ((a % b) != 0 && a < 0) --q;
    return q;
  }
  i128 q = n / d;
  if ((n % d) != 0 && n < 0) --q;
  return q;
}
inline i128 ceil_div(i128 n, i128 d) { return -floor_div(-n, d); }  // d > 0

// ceil(num / d) for num changing by fixed steps: num == q * d - r with 0 <= r < d.
struct CeilStepper {
  i64 q = 0, r = 0, d = 1;
  void init(i128 num, i64 den) {
    d = den;
    const i128 qq = ceil_div(num, den);
    q = static_cast<i64>(qq);
    r = static_cast<i64>(qq * den - num);
  }
  void add(i64 delta) {
    r -= delta;
    if (r < 0) {
      if (r >= -d) {  // steps of at most d (lines): no division
        r += d;
        ++q;
        return;
      }
      const i64 k = (-r + d - 1) / d;
      r += k * d;
      q += k;
    } else if (r >= d) {
      if (r < 2 * d) {
        r -= d;
        --q;
        return;
      }
      const i64 k = r / d;
      r -= k * d;
      q -= k;
    }
  }
};

struct Box {  // half-open in both axes, 64-bit so any LONG rectangle fits
  i64 x0, y0, x1, y1;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};
inline Box to_box(const RECT& r) { return Box{r.left, r.top, r.right, r.bottom}; }

// First k in [lo, hi] with pred(k) true, for pred monotone false..true; hi + 1 if none.
template <class P>
i64 first_true(i64 lo, i64 hi, P pred) {
  i64 a = lo, b = hi + 1;
  while (a < b) {
    const i64 m = a + (b - a) / 2;
    if (pred(m))
      b = m;
    else
      a = m + 1;
  }
  return a;
}

// Visits the pixels of the 1-pixel line a -> b (b left out) that fall in `clip`,
// in walking order from a, as f(x, y, k) with k the step count from a.
template <class F>
void walk_line(POINT a, POINT b, const Box& clip, F&& f) {
  const i64 dx = i64{b.x} - a.x, dy = i64{b.y} - a.y;
  if (dx == 0 && dy == 0) return;
  if (clip.empty()) return;
  const bool xmajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
  const i64 au = xmajor ? a.x : a.y, av = xmajor ? a.y : a.x;
  const i64 du = xmajor ? dx : dy, dv = xmajor ? dy : dx;
  const i64 cu0 = xmajor ? clip.x0 : clip.y0, cu1 = xmajor ? clip.x1 : clip.y1;
  const i64 cv0 = xmajor ? clip.y0 : clip.x0, cv1 = xmajor ? clip.y1 : clip.x1;
  const i64 s = du > 0 ? 1 : -1;
  const i64 n = du < 0 ? -du : du;  // steps 0 .. n-1
  // Minor coordinate at step k: av + ceil((2 k s dv - |du|) / (2|du|)), i.e. the
  // nearest pixel with ties to the smaller coordinate, the same from either end.
  const i64 den = 2 * n;
  auto minor_at = [&](i64 k) -> i64 {
    const i128 num = i128{2} * k * dv - n;  // s * du == n, and s*s == 1
    return av + static_cast<i64>(ceil_div(num, den));
  };
  // Step range inside the clip along the major axis.
  i64 klo = 0, khi = n - 1;
  if (s > 0) {
    klo = std::max(klo, cu0 - au);
    khi = std::min(khi, cu1 - 1 - au);
  } else {
    klo = std::max(klo, au - (cu1 - 1));
    khi = std::min(khi, au - cu0);
  }
  if (klo > khi) return;
  // Along the minor axis the coordinate is monotone in k: when both ends of the step
  // range are inside, everything between is (the common case: no search).
  const i64 vlo = minor_at(klo), vhi = minor_at(khi);
  if (vlo >= cv0 && vlo < cv1 && vhi >= cv0 && vhi < cv1) {
    // nothing to trim
  } else if (dv >= 0) {
    klo = first_true(klo, khi, [&](i64 k) { return minor_at(k) >= cv0; });
    khi = first_true(klo, khi, [&](i64 k) { return minor_at(k) >= cv1; }) - 1;
  } else {
    klo = first_true(klo, khi, [&](i64 k) { return minor_at(k) < cv1; });
    khi = first_true(klo, khi, [&](i64 k) { return minor_at(k) < cv0; }) - 1;
  }
  if (klo > khi) return;
  CeilStepper st;
  st.init(i128{2} * klo * dv - n, den);
  const i64 step = 2 * dv;
  if (xmajor) {
    i64 u = au + s * klo;
    for (i64 k = klo; k <= khi; ++k, u += s) {
      f(static_cast<int>(u), static_cast<int>(av + st.q), k);
      st.add(step);
    }
  } else {
    i64 u = au + s * klo;
    for (i64 k = klo; k <= khi; ++k, u += s) {
      f(static_cast<int>(av + st.q), static_cast<int>(u), k);
      st.add(step);
    }
  }
}

}  // namespace detail

// The pixels of line(a, b, clip) one by one, in walking order, as f(x, y): for callers
// that write single pixels themselves.
template <class F>
void line_pixels(POINT a, POINT b, const RECT& clip, F&& f) {
  detail::walk_line(a, b, detail::to_box(clip), [&](int x, int y, std::int64_t) { f(x, y); });
}

// ---- Lines -------------------------------------------------------------------------
// A 1-pixel solid line from a to b, the last pixel (b) left out; a zero-length line
// draws nothing. The pixel set does not depend on the direction (apart from the
// left-out end): ties on the minor axis round towards the smaller coordinate.
void line(POINT a, POINT b, const RECT& clip, SpanFn out);

// Cosmetic pen styles (the PS_ values 0..4).
inline constexpr int kStyleSolid = 0;
inline constexpr int kStyleDash = 1;
inline constexpr int kStyleDot = 2;
inline constexpr int kStyleDashDot = 3;
inline constexpr int kStyleDashDotDot = 4;
// The on/off run lengths of a style, in pixels along the line's major axis, starting
// with an "on" run; empty for solid and unknown styles.
std::vector<int> style_pattern(int style);

// Where a styled line is in its pattern: pixels walked so far, modulo the pattern
// length. Carry one cursor along a polyline so the pattern continues at each vertex.
struct StyleCursor {
  int phase = 0;
};

// A 1-pixel styled line: the pixels of line(a, b) in order, those in "on" runs to
// `on`, those in gaps to `gap` (the caller fills gaps with the background colour in
// OPAQUE mode, or passes null). Clipped-away pixels still advance the cursor.
// Styled pens wider than one pixel draw solid (as on Windows 95): use wide_polyline.
void styled_line(POINT a, POINT b, int style, StyleCursor& cursor, const RECT& clip,
                 SpanFn on, SpanFn gap);

// A wide solid pen: the union of the discs of diameter `width` centred on every point
// of the polyline (round caps and round joins), each pixel reported once. One point,
// or a zero-length segment, draws a dot. `closed` adds the segment back to the
// first point. Width 1 or less uses the 1-pixel line rules segment by segment, as
// separate lines (last pixel of each segment left out, so a closed figure's vertices
// are all drawn; where segments cross, the pixel is reported once per segment).
void wide_polyline(const POINT* pts, int n, int width, bool closed, const RECT& clip,
                   SpanFn out);

// Points of the 1-pixel line from a to b in walking order, starting with a, leaving
// out b (LineDDA). Not clipped: the caller asked for every point.
void line_dda(POINT a, POINT b, PointFn out);

// Flattens Bezier curves into a polyline: pts holds 1 + 3k points (start, then two
// control points and an end per curve). The result starts at pts[0] and passes through
// each curve's end point; fewer than 4 points, or a count not of that form, gives the
// usable prefix (k = (n - 1) / 3 curves).
std::vector<POINT> flatten_bezier(const POINT* pts, int n);

// ---- Closed figures ---------------------------------------------------------------
// The pen of a figure. width 0 is the null pen: the whole figure is interior.
// A width above 1 is centred on the figure's edge, except with inside_frame, which
// keeps the whole pen inside the box.
struct FigurePen {
  int width = 1;
  bool inside_frame = false;
};

// Each figure reports its outline (the pen's pixels) and its interior (the brush's
// pixels) as disjoint span sets; either callback may be null. Boxes are normalised
// when inverted. The figure covers left .. right-1 x top .. bottom-1 with a 1-pixel
// pen (right and bottom edges left out); an empty box draws nothing.
void rectangle(const RECT& box, FigurePen pen, const RECT& clip, SpanFn outline,
               SpanFn interior);
// Ellipse by the midpoint rule, on the ellipse through the centres of the box's edge
// pixels: on every row and every column the pixel nearest to the curve bounds the
// filled ellipse (ties outward). It touches all four sides of left .. right-1 x
// top .. bottom-1 and is symmetric in both axes. The 1-pixel outline is the filled
// ellipse's edge pixels (those with a 4-neighbour outside).
void ellipse(const RECT& box, FigurePen pen, const RECT& clip, SpanFn outline,
             SpanFn interior);
// The pixels of rectangle() or ellipse() as one entry per row, top to bottom, already
// clipped: the outline is [x0, ix0) and [ix1, x1), the interior [ix0, ix1) (either
// part may be empty). For callers that paint whole rows themselves.
enum class FigureKind { kRectangle, kEllipse };
struct FigureRow {
  int y, x0, ix0, ix1, x1;
};
void figure_rows(FigureKind kind, const RECT& box, FigurePen pen, const RECT& clip,
                 std::vector<FigureRow>& out);

// The pixels of rectangle() as five rectangles, already clipped: the interior and the
// bands of outline above, below, left and right of it (the side bands span the
// interior's rows). Any of them may be empty. For callers that fill whole rectangles;
// the same pixels as rectangle() gives row by row.
struct RectangleParts {
  RECT interior{0, 0, 0, 0};
  RECT top{0, 0, 0, 0}, bottom{0, 0, 0, 0}, left{0, 0, 0, 0}, right{0, 0, 0, 0};
};
RectangleParts rectangle_parts(const RECT& box, FigurePen pen, const RECT& clip);

// Rectangle whose corners are the quarters of a corner_w x corner_h ellipse (clamped
// to the box's size).
void round_rect(const RECT& box, int corner_w, int corner_h, FigurePen pen,
                const RECT& clip, SpanFn outline, SpanFn interior);

// Arc, Chord and Pie: the part of the ellipse in `box` from the radial line through
// `start` counter-clockwise (on screen) to the radial through `end`; equal radials
// give the whole ellipse. A chord closes the arc with the line between its end
// points, a pie with the two radii. An arc has no interior.
enum class ArcKind { kArc, kChord, kPie };
void arc(ArcKind kind, const RECT& box, POINT start, POINT end, FigurePen pen,
         const RECT& clip, SpanFn outline, SpanFn interior);

// Polygon interiors with GDI's edge rule (pixel centres on left and top edges are in,
// on right and bottom edges out); fill_mode 1 = ALTERNATE, 2 = WINDING. counts[i]
// points per polygon, each closed implicitly; polygons of fewer than 3 points
// contribute nothing.
void polygon_fill(const POINT* pts, const int* counts, int polys, int fill_mode,
                  const RECT& clip, SpanFn out);

// ---- Span sets ------------------------------------------------------------------
// Collects spans and reports their union, row by row, each pixel once.
class SpanSet {
 public:
  SpanSet() = default;
  SpanSet(const SpanSet&) = delete;
  SpanSet& operator=(const SpanSet&) = delete;
  void add(int y, int x0, int x1) {
    if (x0 < x1) spans_.push_back({y, x0, x1});
  }
  SpanFn adder() { return SpanFn(add_fn_); }
  bool empty() const { return spans_.empty(); }
  // Sorts and merges; afterwards spans() are disjoint, sorted by (y, x0).
  void normalize();
  struct Span { int y, x0, x1; };
  const std::vector<Span>& spans() const { return spans_; }
  void emit(SpanFn out);           // normalizes, then reports every span
  bool contains(int x, int y) const;  // after normalize()
  void clear() { spans_.clear(); }

 private:
  std::vector<Span> spans_;
  struct AddFn {
    SpanSet* s;
    void operator()(int y, int x0, int x1) const { s->add(y, x0, x1); }
  } add_fn_{this};
};

}  // namespace raster
}  // namespace plat::gdi
