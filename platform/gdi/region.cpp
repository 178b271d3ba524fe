/*
 * Stores a pixel set as sorted, disjoint, half-open rectangles grouped into bands: the rectangles
 * of a band share top and bottom, and bands follow each other downwards. Touching bands with equal
 * intervals are merged, so each pixel set has one form and equality is a list comparison.
 * combine() sweeps two such lists and hands the resulting bands to BandBuilder; shapes are
 * rasterized into spans, which from_spans() sorts and passes to the same builder. The bounding box
 * is kept beside the rectangles and has to be renewed whenever they change.
 */
#include "gdi/region.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

#include "gdi/raster.h"

namespace plat::gdi {
namespace {

// Held as 64-bit values so that sums can be compared with the limits before they are narrowed.
constexpr std::int64_t kLongMin = std::numeric_limits<LONG>::min();
constexpr std::int64_t kLongMax = std::numeric_limits<LONG>::max();

LONG saturate(std::int64_t v) {
  return static_cast<LONG>(std::clamp(v, kLongMin, kLongMax));
}

struct Interval {
  LONG x0, x1;
  bool operator==(const Interval&) const = default;
};

// Appends bands in y order, merging a band into the previous one when they touch
// and hold the same intervals, so equal pixel sets always give equal rectangles.
class BandBuilder {
 public:
  // Keeps a reference to the output and an index into it, so the vector must outlive the builder
  // and must not be changed by others in between.
  explicit BandBuilder(std::vector<RECT>& out) : out_(out) {}

  // Bands must arrive from top to bottom and their intervals from left to right. Rows 0 to 1 and 1
  // to 2, both holding columns 2 to 5, end up as the single rectangle {2, 0, 5, 2}. An empty band
  // adds nothing, and the gap it leaves prevents merging across it.
  void add(LONG top, LONG bottom, const std::vector<Interval>& xs) {
    if (xs.empty() || top >= bottom) return;
    const std::size_t n = out_.size();
    if (n > 0 && prev_start_ < n && out_[prev_start_].bottom == top &&
        n - prev_start_ == xs.size()) {
      bool same = true;
      for (std::size_t k = 0; k < xs.size(); ++k) {
        const RECT& r = out_[prev_start_ + k];
        if (r.left != xs[k].x0 || r.right != xs[k].x1) {
          same = false;
          break;
        }
      }
      if (same) {
        for (std::size_t k = prev_start_; k < n; ++k) out_[k].bottom = bottom;
        return;
      }
    }
    prev_start_ = n;
    for (const Interval& iv : xs) out_.push_back(RECT{iv.x0, top, iv.x1, bottom});
  }

 private:
  std::vector<RECT>& out_;
  // The largest size_t value means that there is no previous band yet, as it is never below the
  // size of the vector.
  std::size_t prev_start_ = static_cast<std::size_t>(-1);
};

// One band of a region: rects [begin, end) sharing top and bottom.
struct BandCursor {
  const std::vector<RECT>* rects;
  std::size_t begin = 0, end = 0;

  explicit BandCursor(const std::vector<RECT>& r) : rects(&r) { load(0); }
  bool valid() const { return begin < rects->size(); }
  LONG top() const { return (*rects)[begin].top; }
  LONG bottom() const { return (*rects)[begin].bottom; }
  void next() { load(end); }
  // Finds the end of a band by its common top, which works only because rectangles of one band are
  // adjacent in the list.
  void load(std::size_t from) {
    begin = from;
    end = from;
    const std::size_t n = rects->size();
    if (begin >= n) return;
    const LONG t = (*rects)[begin].top;
    while (end < n && (*rects)[end].top == t) ++end;
  }
};

bool apply(int mode, bool a, bool b) {
  switch (mode) {
    case kRgnAnd: return a && b;
    case kRgnOr: return a || b;
    case kRgnXor: return a != b;
    case kRgnDiff: return a && !b;
    default: return false;
  }
}

// Combines two sorted interval lists (taken from region bands) with `mode`.
void combine_intervals(const RECT* a, std::size_t na, const RECT* b, std::size_t nb,
                       int mode, std::vector<Interval>& out) {
  out.clear();
  // Lies outside the range of LONG, so it cannot be mistaken for a coordinate and marks that no
  // edge is left.
  constexpr std::int64_t kInf = std::numeric_limits<std::int64_t>::max();
  std::size_t i = 0, j = 0;
  std::int64_t x = kInf;
  if (na) x = std::min<std::int64_t>(x, a[0].left);
  if (nb) x = std::min<std::int64_t>(x, b[0].left);
  while (x != kInf) {
    while (i < na && a[i].right <= x) ++i;
    while (j < nb && b[j].right <= x) ++j;
    const bool ina = i < na && a[i].left <= x;
    const bool inb = j < nb && b[j].left <= x;
    // The next position where membership in either list changes; between x and nx both flags stay
    // constant. For [0, 10) minus [4, 6) the steps are 0 to 4, 4 to 6 and 6 to 10, of which the
    // first and last are kept.
    std::int64_t nx = kInf;
    if (i < na) nx = std::min<std::int64_t>(nx, ina ? a[i].right : a[i].left);
    if (j < nb) nx = std::min<std::int64_t>(nx, inb ? b[j].right : b[j].left);
    if (nx == kInf) break;
    if (apply(mode, ina, inb)) {
      // Pieces that touch are joined, so [0, 4) or [4, 8) gives [0, 8). Without this, equal pixel
      // sets could have different rectangles.
      if (!out.empty() && out.back().x1 == x)
        out.back().x1 = static_cast<LONG>(nx);
      else
        out.push_back({static_cast<LONG>(x), static_cast<LONG>(nx)});
    }
    x = nx;
  }
}

bool overlap(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

Region::Region(const RECT& r) : Region(r.left, r.top, r.right, r.bottom) {}

Region::Region(LONG left, LONG top, LONG right, LONG bottom) {
  set_rect(left, top, right, bottom);
}

void Region::clear() {
  rects_.clear();
  bounds_ = RECT{0, 0, 0, 0};
}

void Region::set_rect(LONG left, LONG top, LONG right, LONG bottom) {
  rects_.clear();
  // Inverted edges are not swapped; they give an empty region.
  if (left < right && top < bottom) rects_.push_back(RECT{left, top, right, bottom});
  update_bounds();
}

void Region::update_bounds() {
  if (rects_.empty()) {
    bounds_ = RECT{0, 0, 0, 0};
    return;
  }
  // Top and bottom can be read from the first and last rectangle because the bands are sorted.
  // Left and right can come from any band and need the loop.
  RECT b{rects_.front().left, rects_.front().top, rects_.front().right, rects_.back().bottom};
  for (const RECT& r : rects_) {
    b.left = std::min(b.left, r.left);
    b.right = std::max(b.right, r.right);
  }
  bounds_ = b;
}

bool Region::operator==(const Region& o) const {
  return std::equal(rects_.begin(), rects_.end(), o.rects_.begin(), o.rects_.end(),
                    [](const RECT& a, const RECT& b) {
                      return a.left == b.left && a.top == b.top && a.right == b.right &&
                             a.bottom == b.bottom;
                    });
}

int Region::complexity() const {
  if (rects_.empty()) return kRegionNull;
  return rects_.size() == 1 ? kRegionSimple : kRegionComplex;
}

std::size_t Region::first_rect_at_or_below(LONG y) const {
  // The binary search relies on bottoms that never decrease along the list. If all rectangles end
  // above y, the result is the size of the list.
  auto it = std::partition_point(rects_.begin(), rects_.end(),
                                 [y](const RECT& r) { return r.bottom <= y; });
  return static_cast<std::size_t>(it - rects_.begin());
}

bool Region::contains(LONG x, LONG y) const {
  if (x < bounds_.left || x >= bounds_.right || y < bounds_.top || y >= bounds_.bottom)
    return false;
  bool hit = false;
  // The bounds test above also guarantees that x is below a LONG value, so x + 1 cannot overflow.
  clip_span(y, x, x + 1, [&](LONG, LONG) { hit = true; });
  return hit;
}

bool Region::intersects(const RECT& r) const {
  if (r.left >= r.right || r.top >= r.bottom || rects_.empty() || !overlap(r, bounds_))
    return false;
  for (std::size_t i = first_rect_at_or_below(r.top); i < rects_.size(); ++i) {
    const RECT& q = rects_[i];
    // Tops never decrease, so no later rectangle can reach the rows of r. The start index has
    // already skipped those that end above it, which leaves only the columns to compare.
    if (q.top >= r.bottom) break;
    if (q.left < r.right && r.left < q.right) return true;
  }
  return false;
}

void Region::offset(LONG dx, LONG dy) {
  if (rects_.empty() || (dx == 0 && dy == 0)) return;
  bool clamped = false;
  for (RECT& r : rects_) {
    const std::int64_t v[4] = {std::int64_t{r.left} + dx, std::int64_t{r.top} + dy,
                               std::int64_t{r.right} + dx, std::int64_t{r.bottom} + dy};
    for (std::int64_t e : v)
      if (e < kLongMin || e > kLongMax) clamped = true;
    // Without clamping, all rectangles move by the same amount, so their order and bands stay
    // valid and only the bounds need renewing.
    r = RECT{saturate(v[0]), saturate(v[1]), saturate(v[2]), saturate(v[3])};
  }
  if (clamped) {
    // Saturation may have squashed rectangles or bands together: rebuild.
    std::vector<RECT> old;
    old.swap(rects_);
    Region acc;
    for (const RECT& r : old) {
      // A rectangle pushed past the limit has both edges on it and is dropped. Adding the others
      // one at a time lets combine() restore the band form.
      if (r.left < r.right && r.top < r.bottom) acc |= Region(r);
    }
    *this = std::move(acc);
    return;
  }
  update_bounds();
}

Region Region::combine(const Region& a, const Region& b, int mode) {
  switch (mode) {
    case kRgnCopy: return a;
    case kRgnAnd:
      if (a.empty() || b.empty() || !overlap(a.bounds_, b.bounds_)) return Region();
      if (a.rects_.size() == 1 && b.rects_.size() == 1) {
        const RECT& p = a.rects_[0];
        const RECT& q = b.rects_[0];
        return Region(std::max(p.left, q.left), std::max(p.top, q.top),
                      std::min(p.right, q.right), std::min(p.bottom, q.bottom));
      }
      break;
    case kRgnOr:
      if (b.empty()) return a;
      if (a.empty()) return b;
      break;
    case kRgnXor:
      if (b.empty()) return a;
      if (a.empty()) return b;
      break;
    case kRgnDiff:
      if (a.empty()) return Region();
      if (b.empty() || !overlap(a.bounds_, b.bounds_)) return a;
      break;
    default: return Region();
  }

  Region out;
  BandBuilder builder(out.rects_);
  std::vector<Interval> xs;
  BandCursor ca(a.rects_), cb(b.rects_);
  // Starts above any possible band, so the first pass finds y in neither region and jumps to the
  // first top.
  std::int64_t y = std::numeric_limits<std::int64_t>::min();
  for (;;) {
    while (ca.valid() && ca.bottom() <= y) ca.next();
    while (cb.valid() && cb.bottom() <= y) cb.next();
    // Once a has run out, neither an intersection nor a difference can gain more rows; the same
    // holds for b in an intersection.
    if (!ca.valid() && (mode == kRgnAnd || mode == kRgnDiff)) break;
    if (!cb.valid() && mode == kRgnAnd) break;
    if (!ca.valid() && !cb.valid()) break;
    const bool ina = ca.valid() && ca.top() <= y;
    const bool inb = cb.valid() && cb.top() <= y;
    if (!ina && !inb) {
      std::int64_t next = std::numeric_limits<std::int64_t>::max();
      if (ca.valid()) next = std::min<std::int64_t>(next, ca.top());
      if (cb.valid()) next = std::min<std::int64_t>(next, cb.top());
      y = next;
      continue;
    }
    // The band ends where either region next starts or stops. If a covers rows 0 to 10 and b rows
    // 4 to 6, the bands are 0 to 4, 4 to 6 and 6 to 10, and the builder joins those that turn out
    // equal.
    std::int64_t ybot = std::numeric_limits<std::int64_t>::max();
    if (ca.valid()) ybot = std::min<std::int64_t>(ybot, ina ? ca.bottom() : ca.top());
    if (cb.valid()) ybot = std::min<std::int64_t>(ybot, inb ? cb.bottom() : cb.top());
    combine_intervals(ina ? &a.rects_[ca.begin] : nullptr, ina ? ca.end - ca.begin : 0,
                      inb ? &b.rects_[cb.begin] : nullptr, inb ? cb.end - cb.begin : 0,
                      mode, xs);
    builder.add(static_cast<LONG>(y), static_cast<LONG>(ybot), xs);
    y = ybot;
  }
  out.update_bounds();
  return out;
}

// combine() returns a new region before the assignment happens, so combining a region with itself
// works.
Region& Region::operator&=(const Region& o) { return *this = combine(*this, o, kRgnAnd); }
Region& Region::operator|=(const Region& o) { return *this = combine(*this, o, kRgnOr); }
Region& Region::operator-=(const Region& o) { return *this = combine(*this, o, kRgnDiff); }
Region& Region::operator^=(const Region& o) { return *this = combine(*this, o, kRgnXor); }

void Region::intersect_rect(const RECT& r) { *this &= Region(r); }
void Region::subtract_rect(const RECT& r) { *this -= Region(r); }

Region Region::from_spans(std::vector<Span> spans) {
  Region out;
  spans.erase(std::remove_if(spans.begin(), spans.end(),
                             [](const Span& s) { return s.x0 >= s.x1; }),
              spans.end());
  if (spans.empty()) return out;
  // The loop below compares a span only with the last interval of its row, so spans must be
  // ordered by row and then by left edge. Callers may pass them in any order, overlapping or
  // repeated.
  std::sort(spans.begin(), spans.end(), [](const Span& p, const Span& q) {
    return p.y != q.y ? p.y < q.y : p.x0 < q.x0;
  });
  BandBuilder builder(out.rects_);
  std::vector<Interval> row;
  std::size_t i = 0;
  while (i < spans.size()) {
    const LONG y = spans[i].y;
    row.clear();
    for (; i < spans.size() && spans[i].y == y; ++i) {
      // Touching spans join as well: [0, 5), [3, 8) and [8, 9) become [0, 9). The maximum is
      // needed because a span can end inside the previous one, as [2, 4) does in [0, 10).
      if (!row.empty() && spans[i].x0 <= row.back().x1)
        row.back().x1 = std::max(row.back().x1, spans[i].x1);
      else
        row.push_back({spans[i].x0, spans[i].x1});
    }
    if (y == std::numeric_limits<LONG>::max()) break;  // a row must end inside LONG
    builder.add(y, y + 1, row);
  }
  out.update_bounds();
  return out;
}

namespace {

// Where a shape is rasterized: its own box when that is small enough to hold, else
// the limit box around the origin (where the screen is).
RECT shape_limit(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  // The limit bounds the number of rows, and so the spans that have to be kept. The extents are
  // computed in 64 bits, since a box of LONG coordinates can be wider than LONG holds.
  if (r - l <= 2 * std::int64_t{kShapeRegionLimit} && b - t <= 2 * std::int64_t{kShapeRegionLimit})
    return RECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r), static_cast<LONG>(b)};
  return RECT{-kShapeRegionLimit, -kShapeRegionLimit, kShapeRegionLimit, kShapeRegionLimit};
}
RECT shape_limit(const RECT& box) { return shape_limit(box.left, box.top, box.right, box.bottom); }

struct SpanCollector {
  // A pointer, so that copies of the collector still fill the same vector.
  std::vector<Region::Span>* v;
  void operator()(int y, int x0, int x1) const { v->push_back({y, x0, x1}); }
};

}  // namespace

Region Region::ellipse(const RECT& box) {
  std::vector<Span> spans;
  SpanCollector c{&spans};
  // With pen width 0 the interior is the whole ellipse, so the outline gets no receiver.
  raster::ellipse(box, raster::FigurePen{0, false}, shape_limit(box), nullptr, c);
  return from_spans(std::move(spans));
}

Region Region::round_rect(const RECT& box, int corner_w, int corner_h) {
  std::vector<Span> spans;
  SpanCollector c{&spans};
  raster::round_rect(box, corner_w, corner_h, raster::FigurePen{0, false}, shape_limit(box),
                     nullptr, c);
  return from_spans(std::move(spans));
}

Region Region::polygon(const POINT* pts, int count, int fill_mode) {
  return poly_polygon(pts, &count, 1, fill_mode);
}

Region Region::poly_polygon(const POINT* pts, const int* counts, int polys, int fill_mode) {
  std::vector<Span> spans;
  if (!pts || !counts || polys <= 0) return Region();
  std::int64_t total = 0;
  // Negative counts are taken as zero, and the sum is 64-bit so that many large counts do not
  // overflow. The array at pts must hold that many points.
  for (int i = 0; i < polys; ++i) total += std::max(0, counts[i]);
  if (total == 0) return Region();
  std::int64_t l = pts[0].x, t = pts[0].y, r = l, b = t;
  for (std::int64_t i = 1; i < total; ++i) {
    l = std::min<std::int64_t>(l, pts[i].x);
    r = std::max<std::int64_t>(r, pts[i].x);
    t = std::min<std::int64_t>(t, pts[i].y);
    b = std::max<std::int64_t>(b, pts[i].y);
  }
  SpanCollector c{&spans};
  // The largest x and y serve as exclusive limits. That loses nothing, because the fill leaves out
  // pixels on right and bottom edges.
  raster::polygon_fill(pts, counts, polys, fill_mode, shape_limit(l, t, r, b), c);
  return from_spans(std::move(spans));
}

}  // namespace plat::gdi
