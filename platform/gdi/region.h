// Regions: sets of device pixels kept as y-sorted bands of x-sorted, non-overlapping
// rectangles (right and bottom exclusive). A window's visible region and a DC's clip
// are Regions, so the clipping queries below are on every drawing call's path.
#pragma once
#include <cstddef>
#include <vector>

#include "win_types.h"

namespace plat::gdi {

// Region complexity, as CombineRgn and friends report it.
inline constexpr int kRegionError = 0;    // ERROR
inline constexpr int kRegionNull = 1;     // NULLREGION
inline constexpr int kRegionSimple = 2;   // SIMPLEREGION
inline constexpr int kRegionComplex = 3;  // COMPLEXREGION

// CombineRgn modes.
inline constexpr int kRgnAnd = 1;
inline constexpr int kRgnOr = 2;
inline constexpr int kRgnXor = 3;
inline constexpr int kRgnDiff = 4;
inline constexpr int kRgnCopy = 5;

// Polygon fill modes.
inline constexpr int kFillAlternate = 1;
inline constexpr int kFillWinding = 2;

// Shapes that are rasterized into regions (ellipses, round rectangles, polygons) may
// span at most 2 * kShapeRegionLimit in each direction, the 16-bit coordinate range of
// the classic GDI; a larger one keeps only its part within +-kShapeRegionLimit of the
// origin, so a huge shape costs bounded memory. Rectangles keep their full coordinates.
inline constexpr LONG kShapeRegionLimit = 32768;

class Region {
 public:
  Region() = default;
  // The rectangle's pixels; empty when right <= left or bottom <= top.
  explicit Region(const RECT& r);
  Region(LONG left, LONG top, LONG right, LONG bottom);

  // Shapes. Inverted boxes are normalised. The ellipse is inscribed in
  // left .. right-1 x top .. bottom-1 and symmetric in both axes; the round
  // rectangle's corners are quarters of an ellipse of corner_w x corner_h.
  static Region ellipse(const RECT& box);
  static Region round_rect(const RECT& box, int corner_w, int corner_h);
  // One or several polygons (counts[i] points each), filled with kFillAlternate or
  // kFillWinding; left and top edges are inside, right and bottom edges outside.
  static Region polygon(const POINT* pts, int count, int fill_mode);
  static Region poly_polygon(const POINT* pts, const int* counts, int polys, int fill_mode);

  // Builds from rows of spans: `spans` holds (y, x0, x1) triples, x1 exclusive,
  // in any order, overlapping allowed.
  struct Span { LONG y, x0, x1; };
  static Region from_spans(std::vector<Span> spans);

  // ---- Queries ----------------------------------------------------------------------
  bool empty() const { return rects_.empty(); }
  // kRegionNull, kRegionSimple (one rectangle) or kRegionComplex.
  int complexity() const;
  // Bounding box; {0,0,0,0} when empty.
  RECT bounds() const { return bounds_; }
  bool contains(LONG x, LONG y) const;
  // True when any pixel of r (right/bottom exclusive) is in the region.
  bool intersects(const RECT& r) const;
  bool operator==(const Region& o) const;
  bool operator!=(const Region& o) const { return !(*this == o); }
  // The rectangles, band by band (top to bottom), left to right within a band.
  const std::vector<RECT>& rects() const { return rects_; }

  // ---- Changes --------------------------------------------------------------------
  void clear();
  void set_rect(LONG left, LONG top, LONG right, LONG bottom);
  // Moves the region; coordinates saturate at the LONG range.
  void offset(LONG dx, LONG dy);
  // The five CombineRgn modes; kRgnCopy copies a (b is ignored). An unknown mode
  // gives an empty region.
  static Region combine(const Region& a, const Region& b, int mode);
  Region& operator&=(const Region& o);  // intersection
  Region& operator|=(const Region& o);  // union
  Region& operator-=(const Region& o);  // difference
  Region& operator^=(const Region& o);  // symmetric difference
  void intersect_rect(const RECT& r);
  void subtract_rect(const RECT& r);

  // ---- Clipping helpers -----------------------------------------------------------
  // Calls f(x0, x1) for each part of the row span y, [x0, x1) inside the region,
  // left to right.
  template <class F>
  void clip_span(LONG y, LONG x0, LONG x1, F&& f) const {
    if (x0 >= x1 || rects_.empty() || y < bounds_.top || y >= bounds_.bottom) return;
    std::size_t i = first_rect_at_or_below(y);
    const std::size_t n = rects_.size();
    if (i >= n || rects_[i].top > y) return;
    const LONG band_top = rects_[i].top;
    for (; i < n && rects_[i].top == band_top; ++i) {
      const RECT& r = rects_[i];
      if (r.right <= x0) continue;
      if (r.left >= x1) break;
      f(r.left > x0 ? r.left : x0, r.right < x1 ? r.right : x1);
    }
  }
  // Calls f(const RECT&) for each non-empty intersection of r with the region's
  // rectangles, top to bottom, left to right.
  template <class F>
  void clip_rect(const RECT& r, F&& f) const {
    if (r.left >= r.right || r.top >= r.bottom) return;
    for (std::size_t i = first_rect_at_or_below(r.top); i < rects_.size(); ++i) {
      const RECT& q = rects_[i];
      if (q.top >= r.bottom) break;
      if (q.right <= r.left || q.left >= r.right) continue;
      RECT o{q.left > r.left ? q.left : r.left, q.top > r.top ? q.top : r.top,
             q.right < r.right ? q.right : r.right, q.bottom < r.bottom ? q.bottom : r.bottom};
      f(o);
    }
  }

  // Index of the first rectangle whose bottom is > y (the band containing or after y).
  std::size_t first_rect_at_or_below(LONG y) const;

 private:
  void update_bounds();
  std::vector<RECT> rects_;
  RECT bounds_{0, 0, 0, 0};
};

// ---- Region handles (OBJ_REGION in the GDI object table) ------------------------------
// A new region object holding `r`; null when the table refuses it.
HRGN make_region_handle(Region r);
// The region behind a handle, or null for a null, deleted or non-region handle.
Region* region_from_handle(HRGN h);

}  // namespace plat::gdi
