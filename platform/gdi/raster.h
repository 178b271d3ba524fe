// Shape rasterization in device coordinates: no DC, no colours. Every function clips
// to a box (normally the surface, right/bottom exclusive) before it walks, so
// coordinates up to +-2^30 neither overflow nor take time, and reports what it covers
// to callbacks as row spans (y, x0, x1) with x1 exclusive. Within one call each pixel
// is reported at most once, so XOR-like raster operations are safe. Results depend
// only on the arguments: the same call gives the same pixels on any thread.
#pragma once
#include <cstddef>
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
