// Shape rasterization. Pixel (x, y) has its centre at the integer point (x, y); lines
// pick the pixel nearest to the exact line on each step of the major axis, filled
// shapes take the pixels whose centres lie inside (left and top edges in, right and
// bottom edges out). Exact integer arithmetic (128-bit where products can exceed 64
// bits) keeps far-away coordinates exact; every walk starts at the clip box.
#include "gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace plat::gdi::raster {
namespace {

using i64 = std::int64_t;
using i128 = __int128;
using detail::Box;
using detail::ceil_div;
using detail::CeilStepper;
using detail::first_true;
using detail::floor_div;
using detail::to_box;
using detail::walk_line;

// Joins single pixels into row runs.
class RunEmitter {
 public:
  explicit RunEmitter(SpanFn out) : out_(out) {}
  ~RunEmitter() { flush(); }
  void pixel(int x, int y) {
    if (open_ && y == y_ && x == x1_) {
      ++x1_;
      return;
    }
    if (open_ && y == y_ && x == x0_ - 1) {
      --x0_;
      return;
    }
    flush();
    open_ = true;
    y_ = y;
    x0_ = x;
    x1_ = x + 1;
  }
  void flush() {
    if (open_ && out_) out_(y_, x0_, x1_);
    open_ = false;
  }

 private:
  SpanFn out_;
  bool open_ = false;
  int y_ = 0, x0_ = 0, x1_ = 0;
};

void emit_clipped(SpanFn out, const Box& clip, i64 y, i64 x0, i64 x1) {
  if (!out || y < clip.y0 || y >= clip.y1) return;
  x0 = std::max(x0, clip.x0);
  x1 = std::min(x1, clip.x1);
  if (x0 < x1) out(static_cast<int>(y), static_cast<int>(x0), static_cast<int>(x1));
}

// ---- Row-convex figures --------------------------------------------------------------
// A figure whose every row is one interval [l, r) (possibly empty).
struct Row {
  i64 l = 0, r = 0;
  bool empty() const { return l >= r; }
};

Box normalize(const RECT& r) {
  Box b{std::min<i64>(r.left, r.right), std::min<i64>(r.top, r.bottom),
        std::max<i64>(r.left, r.right), std::max<i64>(r.top, r.bottom)};
  b.x0 = std::clamp(b.x0, -kCoordLimit, kCoordLimit);
  b.x1 = std::clamp(b.x1, -kCoordLimit, kCoordLimit);
  b.y0 = std::clamp(b.y0, -kCoordLimit, kCoordLimit);
  b.y1 = std::clamp(b.y1, -kCoordLimit, kCoordLimit);
  return b;
}

Box inflate(const Box& b, i64 d) { return Box{b.x0 - d, b.y0 - d, b.x1 + d, b.y1 + d}; }


i64 isqrt_u64(std::uint64_t v) {
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<long double>(v)));
  while (r > 0 && (r > 0xFFFFFFFFull || r * r > v)) --r;
  while ((r + 1) <= 0xFFFFFFFFull && (r + 1) * (r + 1) <= v) ++r;
  return static_cast<i64>(r);
}

// Axes below this (doubled) length keep every product of ellipse_row within 62 bits.
constexpr i64 kSmallAxis = i64{1} << 15;

// Row y of the filled ellipse in box b, by the midpoint rule on the ellipse through
// the centres of the box's edge pixels (semi-axes (W-1)/2, (H-1)/2): on each row the
// pixel nearest to the curve, and on each column likewise, bound the filled ellipse
// (ties outward), so it touches all four sides and is symmetric in both axes.
// Doubled coordinates keep everything integral: a2 = W-1, b2 = H-1, offsets ddx, ddy.
// With small axes, root(v) gives the largest r with r^2 b2^2 <= a2^2 (b2^2 - v^2).
template <class Root>
Row ellipse_row_with(const Box& b, i64 y, Root&& root) {
  const i64 w = b.x1 - b.x0, h = b.y1 - b.y0;
  if (w <= 0 || h <= 0 || y < b.y0 || y >= b.y1) return {};
  const i64 a2 = w - 1, b2 = h - 1;
  const i64 ddy = std::llabs(2 * y - (b.y0 + b.y1 - 1));
  i64 hw = a2;  // half-width (doubled) of the row
  auto fit = [&](i64 v) {  // largest ddx <= v with the parity of a2, at most a2
    v = std::min(v, a2);
    if (((v - a2) & 1) != 0) --v;
    return v;
  };
  if (b2 > 0 && a2 < kSmallAxis && b2 < kSmallAxis) {
    // Row rule: (ddx - 1)^2 b2^2 <= a2^2 (b2^2 - ddy^2). Column rule: the column at
    // ddx reaches this row when ddx^2 b2^2 <= a2^2 (b2^2 - (ddy - 1)^2).
    const i64 by_row = fit(1 + root(ddy));
    const i64 by_col = fit(root(std::max<i64>(0, ddy - 1)));
    hw = std::max(by_row, by_col);
  } else if (b2 > 0) {
    const i128 aa = i128{a2} * a2, bb = i128{b2} * b2;
    const auto qa = static_cast<std::uint64_t>(aa * (bb - i128{ddy} * ddy) / bb);
    const i64 by_row = fit(1 + isqrt_u64(qa));
    const i64 e = std::max<i64>(0, ddy - 1);
    const auto qb = static_cast<std::uint64_t>(aa * (bb - i128{e} * e) / bb);
    const i64 by_col = fit(isqrt_u64(qb));
    hw = std::max(by_row, by_col);
  }
  if (hw < 0) return {};
  const i64 sum = b.x0 + b.x1 - 1;
  return Row{(sum - hw) / 2, (sum + hw) / 2 + 1};
}

// The largest r with r^2 bb <= aa (bb - v^2), for small axes (every product stays
// within 62 bits): a floating-point guess, then exact checks.
i64 ellipse_root(std::uint64_t aa, std::uint64_t bb, i64 v) {
  const std::uint64_t rest = bb - static_cast<std::uint64_t>(v) * static_cast<std::uint64_t>(v);
  const std::uint64_t x = aa * rest;
  auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(x) / static_cast<double>(bb)));
  while (r > 0 && r * r * bb > x) --r;
  while ((r + 1) * (r + 1) * bb <= x) ++r;
  return static_cast<i64>(r);
}

Row ellipse_row(const Box& b, i64 y) {
  const auto aa = static_cast<std::uint64_t>((b.x1 - b.x0 - 1) * (b.x1 - b.x0 - 1));
  const auto bb = static_cast<std::uint64_t>((b.y1 - b.y0 - 1) * (b.y1 - b.y0 - 1));
  return ellipse_row_with(b, y, [&](i64 v) { return ellipse_root(aa, bb, v); });
}

// ellipse_root() for v = v0 .. v0 + n - 1 (all at most b2) into out: the guesses first
// (they do not wait for each other; single precision is enough for them), then the
// exact checks settle each one.
void ellipse_roots(std::uint64_t aa, std::uint64_t bb, i64 v0, std::size_t n, std::int32_t* out) {
  const float a = std::sqrt(static_cast<float>(aa)), inv_bb = 1.0f / static_cast<float>(bb);
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::uint64_t>(v0) + i;
    out[i] = static_cast<std::int32_t>(a * std::sqrt(static_cast<float>(bb - v * v) * inv_bb));
  }
  for (std::size_t i = 0; i < n; ++i) {
    const auto v = static_cast<std::uint64_t>(v0) + i;
    const std::uint64_t x = aa * (bb - v * v);
    auto r = static_cast<std::uint64_t>(std::max(out[i], 0));
    while (r > 0 && r * r * bb > x) --r;
    while ((r + 1) * (r + 1) * bb <= x) ++r;
    out[i] = static_cast<std::int32_t>(r);
  }
}

// ellipse_row() for the rows of one figure. A row depends only on its distance from
// the centre, so the lower half repeats the upper one: each distinct row is computed
// once per call (its roots computed a block at a time) and remembered.
// Keeps two boxes (a wide pen's outer and inner ellipse).
class EllipseRows {
 public:
  Row operator()(const Box& b, i64, i64 y) {
    Memo& m = memo_for(b);
    if (y < b.y0 || y >= b.y1) return {};
    const auto ddy = static_cast<std::size_t>(std::llabs(2 * y - (b.y0 + b.y1 - 1)));
    if (ddy >= m.rows.size()) return ellipse_row(b, y);
    Row& r = m.rows[ddy];
    if (r.l == kUnset) r = ellipse_row_with(b, y, [&](i64 v) { return m.root(v); });
    return r;
  }

 private:
  static constexpr i64 kMemoRows = 4096;
  static constexpr i64 kUnset = std::numeric_limits<i64>::min();
  struct Memo {
    Box box{0, 0, 0, 0};
    std::uint64_t aa = 0, bb = 0;
    std::vector<Row> rows;  // by doubled distance from the centre row; l == kUnset: not yet
    std::vector<std::int32_t> roots;  // by v (0 .. b2); -1: not yet
    // ellipse_root() for v <= b2, computed a block of neighbours at a time.
    i64 root(i64 v) {
      if (v >= static_cast<i64>(roots.size())) return ellipse_root(aa, bb, v);
      if (roots[static_cast<std::size_t>(v)] < 0) {
        const i64 from = v & ~i64{kBlock - 1}, to = std::min<i64>(from + kBlock, static_cast<i64>(roots.size()));
        ellipse_roots(aa, bb, from, static_cast<std::size_t>(to - from), roots.data() + from);
      }
      return roots[static_cast<std::size_t>(v)];
    }
  };
  static constexpr i64 kBlock = 64;
  Memo& memo_for(const Box& b) {
    for (Memo& m : memos_)
      if (m.box.x0 == b.x0 && m.box.x1 == b.x1 && m.box.y0 == b.y0 && m.box.y1 == b.y1) return m;
    Memo& m = memos_[next_];
    next_ ^= 1;
    m.box = b;
    const i64 a2 = b.x1 - b.x0 - 1, b2 = b.y1 - b.y0 - 1;
    // Only small axes take the roots (ddy <= b2 there); others go to ellipse_row().
    const bool small = a2 >= 0 && b2 > 0 && a2 < kSmallAxis && b2 < kSmallAxis;
    m.aa = small ? static_cast<std::uint64_t>(a2 * a2) : 0;
    m.bb = small ? static_cast<std::uint64_t>(b2 * b2) : 0;
    m.rows.assign(small ? static_cast<std::size_t>(std::min(b2 + 1, kMemoRows)) : 0, Row{kUnset, kUnset});
    m.roots.assign(m.rows.size(), -1);
    return m;
  }
  Memo memos_[2];
  int next_ = 0;
};

Row rect_row(const Box& b, i64 y) {
  if (y < b.y0 || y >= b.y1 || b.x0 >= b.x1) return {};
  return Row{b.x0, b.x1};
}

// Round rectangle: the corner ellipse's quarters pushed apart to the box's corners.
Row round_rect_row(const Box& b, i64 cw, i64 ch, i64 y) {
  const i64 w = b.x1 - b.x0, h = b.y1 - b.y0;
  if (w <= 0 || h <= 0 || y < b.y0 || y >= b.y1) return {};
  cw = std::min(cw, w);
  ch = std::min(ch, h);
  if (cw <= 0 || ch <= 0) return Row{b.x0, b.x1};
  const i64 j = y - b.y0;
  i64 i;
  if (j < ch / 2)
    i = j;
  else if (j >= h - ch / 2)
    i = j - (h - ch);
  else
    return Row{b.x0, b.x1};
  const Row e = ellipse_row(Box{0, 0, cw, ch}, i);
  if (e.empty()) return {};
  return Row{b.x0 + e.l, b.x1 - (cw - e.r)};
}

constexpr int kMaxPenWidth = 1 << 16;

// Reports a figure given by shape(box, grow, y): `grow` is how far the box was
// inflated from the figure's own box (negative: deflated), for shapes whose details
// scale with it.
// sink(y, o, in) gets each row inside the clip's rows: o the figure's row, in the
// interior's part of it (empty: all outline).
template <class Shape, class Sink>
void walk_figure(const RECT& box_in, FigurePen pen, const RECT& clip_in, Shape shape, Sink&& sink) {
  const Box box = normalize(box_in);
  const Box clip = to_box(clip_in);
  if (box.empty() || clip.empty()) return;
  const i64 w = std::clamp(pen.width, 0, kMaxPenWidth);
  Box outer = box;
  i64 grow = 0;
  if (w >= 2 && !pen.inside_frame) {
    grow = w / 2;
    outer = inflate(box, grow);
  }
  const Box inner = inflate(outer, -w);
  const i64 y0 = std::max(outer.y0, clip.y0), y1 = std::min(outer.y1, clip.y1);
  // Each row of the outer shape is computed once: a 1-pixel pen also looks at the rows
  // above and below.
  Row up, cur, down;
  if (y0 < y1) {
    cur = shape(outer, grow, y0);
    if (w == 1) up = shape(outer, grow, y0 - 1);
  }
  for (i64 y = y0; y < y1; up = cur, cur = down, ++y) {
    if (w == 1 || y + 1 < y1) down = shape(outer, grow, y + 1);
    const Row o = cur;
    if (o.empty()) continue;
    Row in;
    if (w == 0) {
      in = o;
    } else if (w == 1) {
      if (!up.empty() && !down.empty()) {
        in.l = std::max({o.l + 1, up.l, down.l});
        in.r = std::min({o.r - 1, up.r, down.r});
      }
    } else if (!inner.empty()) {
      in = shape(inner, grow - w, y);
    }
    in.l = std::max(in.l, o.l);
    in.r = std::min(in.r, o.r);
    sink(y, o, in);
  }
}

template <class Shape>
void figure(const RECT& box_in, FigurePen pen, const RECT& clip_in, SpanFn outline,
            SpanFn interior, Shape shape) {
  const Box clip = to_box(clip_in);
  walk_figure(box_in, pen, clip_in, shape, [&](i64 y, const Row& o, const Row& in) {
    if (in.empty()) {
      emit_clipped(outline, clip, y, o.l, o.r);
    } else {
      emit_clipped(outline, clip, y, o.l, in.l);
      emit_clipped(interior, clip, y, in.l, in.r);
      emit_clipped(outline, clip, y, in.r, o.r);
    }
  });
}

// The rows of a figure for figure_rows(), clipped, for figures symmetric about their
// middle row (rectangles, ellipses: every row, with the rows around it, mirrors one
// in the upper half): the rows of the upper half are walked once, then each row is
// copied to its mirror.
template <class Shape>
void collect_symmetric_rows(const RECT& box_in, FigurePen pen, const RECT& clip_in, Shape shape,
                            std::vector<FigureRow>& out) {
  const Box nb = normalize(box_in);
  const Box clip = to_box(clip_in);
  const i64 w = std::clamp(pen.width, 0, kMaxPenWidth);
  const Box outer = (w >= 2 && !pen.inside_frame) ? inflate(nb, w / 2) : nb;
  const i64 y0 = std::max(outer.y0, clip.y0), y1 = std::min(outer.y1, clip.y1);
  if (nb.empty() || clip.empty() || y0 >= y1) {
    out.clear();
    return;
  }
  const i64 mirror = outer.y0 + outer.y1 - 1;  // row y mirrors row mirror - y
  auto upper = [&](i64 y) { return std::min(y, mirror - y); };
  const i64 lo = std::min(upper(y0), upper(y1 - 1));
  const i64 hi = upper(std::clamp<i64>(floor_div(mirror, 2), y0, y1 - 1));
  [[gnu::tls_model("initial-exec")]] thread_local std::vector<FigureRow> half;
  half.assign(static_cast<std::size_t>(hi - lo + 1), FigureRow{0, 0, 0, 0, 0});
  const RECT rows_clip{static_cast<LONG>(clip.x0), static_cast<LONG>(lo), static_cast<LONG>(clip.x1),
                       static_cast<LONG>(hi + 1)};
  walk_figure(box_in, pen, rows_clip, shape, [&](i64 y, const Row& o, const Row& in) {
    const i64 l = std::max(o.l, clip.x0), r = std::min(o.r, clip.x1);
    if (l >= r) return;
    i64 il = r, ir = r;  // no interior: all outline
    if (!in.empty()) {
      il = std::clamp(in.l, l, r);
      ir = std::clamp(in.r, il, r);
    }
    half[static_cast<std::size_t>(y - lo)] =
        FigureRow{0, static_cast<int>(l), static_cast<int>(il), static_cast<int>(ir), static_cast<int>(r)};
  });
  // Room for every row first; growing only, a reused vector is not cleared again.
  if (out.size() < static_cast<std::size_t>(y1 - y0)) out.resize(static_cast<std::size_t>(y1 - y0));
  std::size_t n = 0;
  for (i64 y = y0; y < y1; ++y) {
    const FigureRow& r = half[static_cast<std::size_t>(upper(y) - lo)];
    if (r.x0 < r.x1) out[n++] = FigureRow{static_cast<int>(y), r.x0, r.ix0, r.ix1, r.x1};
  }
  out.resize(n);
}

// figure_rows() of an ellipse with a pen of at most one pixel and small axes (the
// common case, and the one drawn thousands of times a frame): the rows of the upper
// half and the row on each side of them first, then the outline and interior of each
// row from its neighbours as walk_figure() does, mirrored to the lower half. False
// when the ellipse is not of that kind.
bool thin_ellipse_rows(const RECT& box_in, FigurePen pen, const RECT& clip_in, std::vector<FigureRow>& out) {
  const i64 w = std::clamp(pen.width, 0, kMaxPenWidth);
  const Box b = normalize(box_in);
  const Box clip = to_box(clip_in);
  const i64 a2 = b.x1 - b.x0 - 1, b2 = b.y1 - b.y0 - 1;
  if (w > 1 || b.empty() || clip.empty() || b2 <= 0 || a2 >= kSmallAxis || b2 >= kSmallAxis) return false;
  const i64 y0 = std::max(b.y0, clip.y0), y1 = std::min(b.y1, clip.y1);
  if (y0 >= y1) {
    out.clear();
    return true;
  }
  const i64 mirror = b.y0 + b.y1 - 1;
  auto upper = [&](i64 y) { return std::min(y, mirror - y); };
  const i64 lo = std::min(upper(y0), upper(y1 - 1));
  const i64 hi = upper(std::clamp<i64>(floor_div(mirror, 2), y0, y1 - 1));
  // Rows lo - 1 .. hi + 1 of the ellipse (empty outside the box), from the roots of
  // ellipse_row_with() for every v they use, computed together first.
  [[gnu::tls_model("initial-exec")]] thread_local std::vector<Row> shape;
  [[gnu::tls_model("initial-exec")]] thread_local std::vector<FigureRow> half;
  [[gnu::tls_model("initial-exec")]] thread_local std::vector<std::int32_t> roots;
  const auto n = static_cast<std::size_t>(hi - lo + 3);
  if (shape.size() < n) shape.resize(n);
  const i64 v_lo = std::clamp<i64>(mirror - 2 * (hi + 1) - 1, 0, b2);
  const i64 v_hi = std::clamp<i64>(mirror - 2 * (lo - 1), 0, b2);
  const auto nv = static_cast<std::size_t>(v_hi - v_lo + 1);
  if (roots.size() < nv) roots.resize(nv);
  const auto aa = static_cast<std::uint64_t>(a2 * a2), bb = static_cast<std::uint64_t>(b2 * b2);
  ellipse_roots(aa, bb, v_lo, nv, roots.data());
  const std::int32_t* rv = roots.data();
  const i64 sum = b.x0 + b.x1 - 1;
  for (std::size_t i = 0; i < n; ++i) {
    const i64 t = lo - 1 + static_cast<i64>(i);
    if (t < b.y0 || t >= b.y1) {
      shape[i] = Row{};
      continue;
    }
    // As ellipse_row_with(): the row rule and the column rule, each fitted to a2's parity.
    const i64 ddy = std::llabs(2 * t - mirror);
    auto fit = [&](i64 v) {
      v = std::min(v, a2);
      if (((v - a2) & 1) != 0) --v;
      return v;
    };
    const i64 hw = std::max(fit(1 + rv[ddy - v_lo]), fit(rv[std::max<i64>(0, ddy - 1) - v_lo]));
    shape[i] = hw < 0 ? Row{} : Row{(sum - hw) / 2, (sum + hw) / 2 + 1};
  }
  if (half.size() < n) half.resize(n);
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const Row o = shape[i];
    FigureRow& f = half[i];
    f.x0 = f.x1 = 0;
    const i64 l = std::max(o.l, clip.x0), r = std::min(o.r, clip.x1);
    if (o.empty() || l >= r) continue;
    Row in = o;
    if (w == 1) {
      const Row up = shape[i - 1], down = shape[i + 1];
      in = Row{};
      if (!up.empty() && !down.empty()) {
        in.l = std::max({o.l + 1, up.l, down.l});
        in.r = std::min({o.r - 1, up.r, down.r});
      }
      in.l = std::max(in.l, o.l);
      in.r = std::min(in.r, o.r);
    }
    i64 il = r, ir = r;  // no interior: all outline
    if (!in.empty()) {
      il = std::clamp(in.l, l, r);
      ir = std::clamp(in.r, il, r);
    }
    f = FigureRow{0, static_cast<int>(l), static_cast<int>(il), static_cast<int>(ir), static_cast<int>(r)};
  }
  if (out.size() < static_cast<std::size_t>(y1 - y0)) out.resize(static_cast<std::size_t>(y1 - y0));
  std::size_t k = 0;
  for (i64 y = y0; y < y1; ++y) {
    const FigureRow& r = half[static_cast<std::size_t>(upper(y) - lo + 1)];
    if (r.x0 < r.x1) out[k++] = FigureRow{static_cast<int>(y), r.x0, r.ix0, r.ix1, r.x1};
  }
  out.resize(k);
  return true;
}

// Interior spans of `a` that are not in `b`; both normalized.
void subtract_spans(const std::vector<SpanSet::Span>& a, const std::vector<SpanSet::Span>& b,
                    SpanFn out) {
  std::size_t j = 0;
  for (const SpanSet::Span& s : a) {
    while (j < b.size() && (b[j].y < s.y || (b[j].y == s.y && b[j].x1 <= s.x0))) ++j;
    int x = s.x0;
    for (std::size_t k = j; k < b.size() && b[k].y == s.y && b[k].x0 < s.x1; ++k) {
      if (b[k].x0 > x) out(s.y, x, b[k].x0);
      x = std::max(x, b[k].x1);
    }
    if (x < s.x1) out(s.y, x, s.x1);
  }
}

POINT round_point(double x, double y) {
  auto r = [](double v) {
    v = std::floor(v + 0.5);
    v = std::clamp(v, -static_cast<double>(kCoordLimit) * 2, static_cast<double>(kCoordLimit) * 2);
    return static_cast<LONG>(v);
  };
  return POINT{r(x), r(y)};
}

// The capsule of radius r around segment p-q, row yc: the x interval of points within
// distance r (false when the row misses it).
bool capsule_row(double px, double py, double qx, double qy, double r, double yc, double& lo,
                 double& hi) {
  lo = std::numeric_limits<double>::infinity();
  hi = -lo;
  auto take = [&](double a, double b) {
    if (a > b) std::swap(a, b);
    lo = std::min(lo, a);
    hi = std::max(hi, b);
  };
  auto disc = [&](double cx, double cy) {
    const double d = yc - cy;
    if (std::fabs(d) <= r) {
      const double half = std::sqrt(std::max(0.0, r * r - d * d));
      take(cx - half, cx + half);
    }
  };
  disc(px, py);
  disc(qx, qy);
  const double dx = qx - px, dy = qy - py;
  const double len2 = dx * dx + dy * dy;
  if (len2 > 0) {
    const double len = std::sqrt(len2);
    const double ry = yc - py;
    if (dy == 0) {
      if (std::fabs(ry) <= r) take(px, qx);
    } else {
      // Perpendicular distance: |dx*ry - dy*(x-px)| <= r*len.
      double a0 = (dx * ry - r * len) / dy, a1 = (dx * ry + r * len) / dy;
      if (a0 > a1) std::swap(a0, a1);
      // Projection inside the segment: 0 <= dx*(x-px) + dy*ry <= len2.
      double b0, b1;
      bool ok = true;
      if (dx == 0) {
        const double t = dy * ry;
        ok = t >= 0 && t <= len2;
        b0 = -std::numeric_limits<double>::infinity();
        b1 = -b0;
      } else {
        b0 = (-dy * ry) / dx;
        b1 = (len2 - dy * ry) / dx;
        if (b0 > b1) std::swap(b0, b1);
      }
      const double l = std::max(a0, b0), h = std::min(a1, b1);
      if (ok && l <= h) take(px + l, px + h);
    }
  }
  return lo <= hi;
}

void wide_segments(const std::vector<std::pair<double, double>>& pts, bool closed, int width,
                   const Box& clip, SpanSet& set) {
  const double r = width / 2.0;
  const double shift = (width % 2 == 0) ? -0.5 : 0.0;  // even widths sit up-left
  constexpr double kEps = 1e-7;
  const std::size_t n = pts.size();
  const std::size_t segs = n == 1 ? 1 : (closed ? n : n - 1);
  for (std::size_t i = 0; i < segs; ++i) {
    const auto [px0, py0] = pts[i];
    const auto [qx0, qy0] = pts[n == 1 ? 0 : (i + 1) % n];
    const double px = px0 + shift, py = py0 + shift, qx = qx0 + shift, qy = qy0 + shift;
    const double top = std::min(py, qy) - r, bottom = std::max(py, qy) + r;
    const i64 y0 = std::max<i64>(clip.y0, static_cast<i64>(std::ceil(top - kEps)));
    const i64 y1 = std::min<i64>(clip.y1 - 1, static_cast<i64>(std::floor(bottom + kEps)));
    for (i64 y = y0; y <= y1; ++y) {
      double lo, hi;
      if (!capsule_row(px, py, qx, qy, r, static_cast<double>(y), lo, hi)) continue;
      const double fl = std::max(std::ceil(lo - kEps), static_cast<double>(clip.x0));
      const double fh = std::min(std::floor(hi + kEps), static_cast<double>(clip.x1 - 1));
      if (fl <= fh) set.add(static_cast<int>(y), static_cast<int>(fl), static_cast<int>(fh) + 1);
    }
  }
}

}  // namespace

// ---- Span sets ------------------------------------------------------------------------

void SpanSet::normalize() {
  std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) {
    return a.y != b.y ? a.y < b.y : a.x0 < b.x0;
  });
  std::size_t o = 0;
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    if (o > 0 && spans_[o - 1].y == spans_[i].y && spans_[i].x0 <= spans_[o - 1].x1) {
      spans_[o - 1].x1 = std::max(spans_[o - 1].x1, spans_[i].x1);
    } else {
      spans_[o++] = spans_[i];
    }
  }
  spans_.resize(o);
}

void SpanSet::emit(SpanFn out) {
  normalize();
  if (!out) return;
  for (const Span& s : spans_) out(s.y, s.x0, s.x1);
}

bool SpanSet::contains(int x, int y) const {
  auto it = std::upper_bound(spans_.begin(), spans_.end(), std::pair<int, int>(y, x),
                             [](const std::pair<int, int>& p, const Span& s) {
                               return p.first != s.y ? p.first < s.y : p.second < s.x0;
                             });
  if (it == spans_.begin()) return false;
  --it;
  return it->y == y && x >= it->x0 && x < it->x1;
}

// ---- Lines ----------------------------------------------------------------------------

void line(POINT a, POINT b, const RECT& clip, SpanFn out) {
  if (!out) return;
  RunEmitter runs(out);
  walk_line(a, b, to_box(clip), [&](int x, int y, i64) { runs.pixel(x, y); });
}

std::vector<int> style_pattern(int style) {
  switch (style) {
    case kStyleDash: return {18, 6};
    case kStyleDot: return {3, 3};
    case kStyleDashDot: return {9, 6, 3, 6};
    case kStyleDashDotDot: return {9, 3, 3, 3, 3, 3};
    default: return {};
  }
}

void styled_line(POINT a, POINT b, int style, StyleCursor& cursor, const RECT& clip, SpanFn on,
                 SpanFn gap) {
  const std::vector<int> pat = style_pattern(style);
  if (pat.empty()) {
    line(a, b, clip, on);
    return;
  }
  std::vector<char> lit;
  for (std::size_t i = 0; i < pat.size(); ++i) lit.insert(lit.end(), pat[i], i % 2 == 0);
  const i64 len = static_cast<i64>(lit.size());
  const i64 phase = ((cursor.phase % len) + len) % len;
  {
    RunEmitter on_runs(on), gap_runs(gap);
    walk_line(a, b, to_box(clip), [&](int x, int y, i64 k) {
      if (lit[static_cast<std::size_t>((phase + k) % len)])
        on_runs.pixel(x, y);
      else
        gap_runs.pixel(x, y);
    });
  }
  const i64 steps = std::max(std::llabs(i64{b.x} - a.x), std::llabs(i64{b.y} - a.y));
  cursor.phase = static_cast<int>((phase + steps) % len);
}

void wide_polyline(const POINT* pts, int n, int width, bool closed, const RECT& clip_in,
                   SpanFn out) {
  if (!pts || n <= 0 || !out) return;
  const Box clip = to_box(clip_in);
  if (clip.empty()) return;
  if (width <= 1) {
    for (int i = 0; i + 1 < n; ++i) line(pts[i], pts[i + 1], clip_in, out);
    if (closed && n > 2) line(pts[n - 1], pts[0], clip_in, out);
    return;
  }
  width = std::min(width, kMaxPenWidth);
  std::vector<std::pair<double, double>> p;
  p.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) p.emplace_back(pts[i].x, pts[i].y);
  SpanSet set;
  wide_segments(p, closed && n > 2, width, clip, set);
  set.emit(out);
}

void line_dda(POINT a, POINT b, PointFn out) {
  if (!out) return;
  const Box all{std::numeric_limits<LONG>::min(), std::numeric_limits<LONG>::min(),
                i64{std::numeric_limits<LONG>::max()} + 1, i64{std::numeric_limits<LONG>::max()} + 1};
  walk_line(a, b, all, [&](int x, int y, i64) { out(x, y); });
}

std::vector<POINT> flatten_bezier(const POINT* pts, int n) {
  std::vector<POINT> out;
  if (!pts || n <= 0) return out;
  out.push_back(pts[0]);
  const int curves = (n - 1) / 3;
  for (int c = 0; c < curves; ++c) {
    const POINT* q = pts + 3 * c;
    const double x0 = q[0].x, y0 = q[0].y, x1 = q[1].x, y1 = q[1].y;
    const double x2 = q[2].x, y2 = q[2].y, x3 = q[3].x, y3 = q[3].y;
    // Uniform steps, enough to keep the chord within half a pixel of the curve.
    const double dd = std::max(std::hypot(x0 - 2 * x1 + x2, y0 - 2 * y1 + y2),
                               std::hypot(x1 - 2 * x2 + x3, y1 - 2 * y2 + y3));
    const int steps = static_cast<int>(std::clamp(std::ceil(std::sqrt(1.5 * dd)), 1.0, 1024.0));
    for (int i = 1; i < steps; ++i) {
      const double t = static_cast<double>(i) / steps, u = 1 - t;
      const double b0 = u * u * u, b1 = 3 * u * u * t, b2 = 3 * u * t * t, b3 = t * t * t;
      const POINT p = round_point(b0 * x0 + b1 * x1 + b2 * x2 + b3 * x3,
                                  b0 * y0 + b1 * y1 + b2 * y2 + b3 * y3);
      if (p.x != out.back().x || p.y != out.back().y) out.push_back(p);
    }
    if (q[3].x != out.back().x || q[3].y != out.back().y) out.push_back(q[3]);
  }
  return out;
}

// ---- Closed figures --------------------------------------------------------------------

void rectangle(const RECT& box, FigurePen pen, const RECT& clip, SpanFn outline,
               SpanFn interior) {
  figure(box, pen, clip, outline, interior,
         [](const Box& b, i64, i64 y) { return rect_row(b, y); });
}

RectangleParts rectangle_parts(const RECT& box_in, FigurePen pen, const RECT& clip_in) {
  RectangleParts out;
  const Box box = normalize(box_in);
  const Box clip = to_box(clip_in);
  if (box.empty() || clip.empty()) return out;
  // The boxes walk_figure() uses: the pen's outer edge, and inside it the interior
  // (the whole figure without a pen; a 1-pixel pen leaves the first and last row
  // and column, as a wider one leaves its width).
  const i64 w = std::clamp(pen.width, 0, kMaxPenWidth);
  const Box outer = (w >= 2 && !pen.inside_frame) ? inflate(box, w / 2) : box;
  const Box inner = inflate(outer, -w);
  auto cut = [&](const Box& b) {
    const Box c{std::max(b.x0, clip.x0), std::max(b.y0, clip.y0), std::min(b.x1, clip.x1),
                std::min(b.y1, clip.y1)};
    if (c.empty()) return RECT{0, 0, 0, 0};
    return RECT{static_cast<LONG>(c.x0), static_cast<LONG>(c.y0), static_cast<LONG>(c.x1),
                static_cast<LONG>(c.y1)};
  };
  if (inner.empty()) {
    out.top = cut(outer);
    return out;
  }
  out.interior = cut(inner);
  out.top = cut(Box{outer.x0, outer.y0, outer.x1, inner.y0});
  out.bottom = cut(Box{outer.x0, inner.y1, outer.x1, outer.y1});
  out.left = cut(Box{outer.x0, inner.y0, inner.x0, inner.y1});
  out.right = cut(Box{inner.x1, inner.y0, outer.x1, inner.y1});
  return out;
}

void ellipse(const RECT& box, FigurePen pen, const RECT& clip, SpanFn outline,
             SpanFn interior) {
  figure(box, pen, clip, outline, interior, EllipseRows());
}

void figure_rows(FigureKind kind, const RECT& box, FigurePen pen, const RECT& clip,
                 std::vector<FigureRow>& out) {
  if (kind == FigureKind::kRectangle)
    collect_symmetric_rows(box, pen, clip, [](const Box& b, i64, i64 y) { return rect_row(b, y); }, out);
  else if (!thin_ellipse_rows(box, pen, clip, out))
    collect_symmetric_rows(box, pen, clip, EllipseRows(), out);
}

void round_rect(const RECT& box, int corner_w, int corner_h, FigurePen pen, const RECT& clip,
                SpanFn outline, SpanFn interior) {
  const i64 cw = std::clamp<i64>(std::llabs(corner_w), 0, 2 * kCoordLimit);
  const i64 ch = std::clamp<i64>(std::llabs(corner_h), 0, 2 * kCoordLimit);
  figure(box, pen, clip, outline, interior, [cw, ch](const Box& b, i64 grow, i64 y) {
    return round_rect_row(b, std::max<i64>(0, cw + 2 * grow), std::max<i64>(0, ch + 2 * grow),
                          y);
  });
}

void arc(ArcKind kind, const RECT& box_in, POINT start, POINT end, FigurePen pen,
         const RECT& clip_in, SpanFn outline, SpanFn interior) {
  const Box box = normalize(box_in);
  const Box clip = to_box(clip_in);
  if (box.empty() || clip.empty()) return;
  const int w = std::clamp(pen.width, 0, kMaxPenWidth);
  const Box cb = (w >= 2 && pen.inside_frame) ? inflate(box, -(w / 2)) : box;
  // Doubled centre; vectors in doubled units with y pointing up.
  const i64 cx2 = box.x0 + box.x1 - 1, cy2 = box.y0 + box.y1 - 1;
  const i64 sx = 2 * i64{start.x} - cx2, sy = cy2 - 2 * i64{start.y};
  const i64 ex = 2 * i64{end.x} - cx2, ey = cy2 - 2 * i64{end.y};
  auto cross = [](i64 ax, i64 ay, i64 bx, i64 by) { return i128{ax} * by - i128{ay} * bx; };
  const i128 cse = cross(sx, sy, ex, ey);
  const i128 dse = i128{sx} * ex + i128{sy} * ey;
  const bool full = (sx == 0 && sy == 0) || (ex == 0 && ey == 0) || (cse == 0 && dse > 0);
  auto in_sector = [&](i64 x, i64 y) {
    if (full) return true;
    const i64 vx = 2 * x - cx2, vy = cy2 - 2 * y;
    if (cse > 0) return cross(sx, sy, vx, vy) >= 0 && cross(vx, vy, ex, ey) >= 0;
    return cross(sx, sy, vx, vy) >= 0 || cross(vx, vy, ex, ey) >= 0;
  };

  // Where the radials meet the pen's centre line (an ellipse through pixel centres).
  const double a = (cb.x1 - cb.x0 - 1) / 2.0, b = (cb.y1 - cb.y0 - 1) / 2.0;
  const double cx = cx2 / 2.0, cy = cy2 / 2.0;
  auto param = [&](i64 vx, i64 vy) {  // ellipse parameter of the radial (y up)
    // (vx, vy) is parallel to (a cos t, b sin t): tan t = (vy a) / (vx b).
    if (vx == 0 && vy == 0) return 0.0;
    return std::atan2(static_cast<double>(vy) * std::max(a, 1e-9),
                      static_cast<double>(vx) * std::max(b, 1e-9));
  };
  const double phs = param(sx, sy), phe = param(ex, ey);
  auto on_ellipse = [&](double ph) {
    return round_point(cx + std::max(a, 0.0) * std::cos(ph), cy - std::max(b, 0.0) * std::sin(ph));
  };
  const POINT ps = on_ellipse(phs), pe = on_ellipse(phe);
  const POINT centre{static_cast<LONG>(floor_div(cx2, 2)), static_cast<LONG>(floor_div(cy2, 2))};

  SpanSet pen_set;
  auto add_pixel = [&](POINT p) {
    if (p.x >= clip.x0 && p.x < clip.x1 && p.y >= clip.y0 && p.y < clip.y1)
      pen_set.add(p.y, p.x, p.x + 1);
  };
  if (w == 1) {
    SpanSet ring;
    ellipse(RECT{static_cast<LONG>(cb.x0), static_cast<LONG>(cb.y0), static_cast<LONG>(cb.x1),
                 static_cast<LONG>(cb.y1)},
            FigurePen{1, false}, clip_in, ring.adder(), nullptr);
    for (const SpanSet::Span& s : ring.spans())
      for (int x = s.x0; x < s.x1; ++x)
        if (in_sector(x, s.y)) pen_set.add(s.y, x, x + 1);
    if (kind == ArcKind::kChord && !full) {
      line(ps, pe, clip_in, pen_set.adder());
      add_pixel(ps);
      add_pixel(pe);
    } else if (kind == ArcKind::kPie) {
      if (!full) line(pe, centre, clip_in, pen_set.adder());
      line(centre, ps, clip_in, pen_set.adder());
      add_pixel(ps);
      add_pixel(pe);
      add_pixel(centre);
    }
  } else if (w >= 2) {
    double sweep = phe - phs;
    const double two_pi = 2 * std::numbers::pi;
    while (sweep <= 0) sweep += two_pi;
    if (full) sweep = two_pi;
    const double radius = std::max(a, b);
    const int steps = static_cast<int>(std::clamp(std::ceil(sweep * radius / 2), 8.0, 4096.0));
    std::vector<std::pair<double, double>> path;
    for (int i = 0; i <= steps; ++i) {
      const double ph = phs + sweep * i / steps;
      const POINT p = on_ellipse(ph);
      path.emplace_back(p.x, p.y);
    }
    if (kind == ArcKind::kPie) path.emplace_back(centre.x, centre.y);
    wide_segments(path, kind != ArcKind::kArc, w, clip, pen_set);
  }
  pen_set.normalize();
  pen_set.emit(outline);

  if (kind == ArcKind::kArc || !interior) return;
  // The interior: the filled ellipse cut by the chord or the radii, minus the pen.
  // Along a row each cut is a linear test A x + B >= 0, so it keeps a half-line.
  const i64 chx = i64{pe.x} - ps.x, chy = i64{pe.y} - ps.y;
  struct Iv {
    i64 lo, hi;  // inclusive; empty when lo > hi
  };
  auto half = [](i128 A, i128 B, i64 x0, i64 x1) -> Iv {
    if (A == 0) return B >= 0 ? Iv{x0, x1 - 1} : Iv{1, 0};
    if (A > 0) return Iv{std::max<i64>(x0, static_cast<i64>(std::max<i128>(ceil_div(-B, A), x0))), x1 - 1};
    return Iv{x0, static_cast<i64>(std::min<i128>(x1 - 1, floor_div(B, -A)))};
  };
  SpanSet fill;
  auto add_iv = [&](i64 y, Iv v) {
    if (v.lo <= v.hi) fill.add(static_cast<int>(y), static_cast<int>(v.lo), static_cast<int>(v.hi + 1));
  };
  const i64 y0 = std::max(cb.y0, clip.y0), y1 = std::min(cb.y1, clip.y1);
  for (i64 y = y0; y < y1; ++y) {
    const Row r = ellipse_row(cb, y);
    const i64 x0 = std::max(r.l, clip.x0), x1 = std::min(r.r, clip.x1);
    if (x0 >= x1) continue;
    const Iv row{x0, x1 - 1};
    if (kind == ArcKind::kChord) {
      if (full || (chx == 0 && chy == 0)) {
        // End points that round together: a sliver under 180 degrees is empty, a
        // sweep over 180 degrees the whole ellipse.
        if (full || cse <= 0) add_iv(y, row);
      } else {
        // Screen coordinates: the arc lies left of ps -> pe.
        add_iv(y, half(-i128{chy}, i128{chx} * (y - ps.y) + i128{chy} * ps.x, x0, x1));
      }
      continue;
    }
    if (full) {
      add_iv(y, row);
      continue;
    }
    // cross(s, v) >= 0 and cross(v, e) >= 0 with v = (2x - cx2, cy2 - 2y).
    const i64 vy = cy2 - 2 * y;
    const Iv h1 = half(-2 * i128{sy}, i128{sx} * vy + i128{sy} * cx2, x0, x1);
    const Iv h2 = half(2 * i128{ey}, -i128{cx2} * ey - i128{vy} * ex, x0, x1);
    if (cse > 0) {
      add_iv(y, Iv{std::max(h1.lo, h2.lo), std::min(h1.hi, h2.hi)});
    } else {
      add_iv(y, h1);
      add_iv(y, h2);
    }
  }
  fill.normalize();
  subtract_spans(fill.spans(), pen_set.spans(), interior);
}

// ---- Polygons ---------------------------------------------------------------------------

void polygon_fill(const POINT* pts, const int* counts, int polys, int fill_mode,
                  const RECT& clip_in, SpanFn out) {
  const Box clip = to_box(clip_in);
  if (!pts || !counts || polys <= 0 || !out || clip.empty()) return;
  struct Edge {
    i64 top, bottom;  // rows top .. bottom-1
    i64 x0, y0, dx, dy;
    int dir;
    CeilStepper st;
  };
  std::vector<Edge> edges;
  const POINT* p = pts;
  for (int k = 0; k < polys; ++k) {
    const int n = counts[k];
    if (n < 0) return;
    if (n >= 3) {
      for (int i = 0; i < n; ++i) {
        POINT a = p[i], b = p[(i + 1) % n];
        if (a.y == b.y) continue;
        int dir = 1;
        if (a.y > b.y) {
          std::swap(a, b);
          dir = -1;
        }
        Edge e{};
        e.top = a.y;
        e.bottom = b.y;
        e.x0 = a.x;
        e.y0 = a.y;
        e.dx = i64{b.x} - a.x;
        e.dy = i64{b.y} - a.y;
        e.dir = dir;
        if (e.bottom <= clip.y0 || e.top >= clip.y1) {
          // Outside the clip rows; crossings elsewhere do not matter.
          continue;
        }
        edges.push_back(e);
      }
    }
    p += n;
  }
  if (edges.empty()) return;
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.top < b.top; });
  i64 ymin = edges.front().top, ymax = edges.front().bottom;
  for (const Edge& e : edges) ymax = std::max(ymax, e.bottom);
  ymin = std::max(ymin, clip.y0);
  ymax = std::min(ymax, clip.y1);

  std::vector<Edge*> active;
  struct Cross {
    i64 x;
    int dir;
  };
  std::vector<Cross> xs;
  std::size_t next = 0;
  const bool winding = fill_mode == 2;
  for (i64 y = ymin; y < ymax; ++y) {
    while (next < edges.size() && edges[next].top <= y) {
      Edge& e = edges[next++];
      if (e.bottom <= y) continue;
      // x at row y: x0 + ceil((y - y0) * dx / dy); left edges in, right edges out.
      e.st.init(i128{y - e.y0} * e.dx, e.dy);
      active.push_back(&e);
    }
    active.erase(std::remove_if(active.begin(), active.end(),
                                [y](const Edge* e) { return e->bottom <= y; }),
                 active.end());
    xs.clear();
    for (Edge* e : active) xs.push_back({e->x0 + e->st.q, e->dir});
    std::sort(xs.begin(), xs.end(), [](const Cross& a, const Cross& b) { return a.x < b.x; });
    i64 run0 = 0, run1 = 0;
    bool open = false;
    auto span = [&](i64 x0, i64 x1) {
      x0 = std::max(x0, clip.x0);
      x1 = std::min(x1, clip.x1);
      if (x0 >= x1) return;
      if (open && x0 <= run1) {
        run1 = std::max(run1, x1);
        return;
      }
      if (open) out(static_cast<int>(y), static_cast<int>(run0), static_cast<int>(run1));
      open = true;
      run0 = x0;
      run1 = x1;
    };
    if (winding) {
      int wn = 0;
      i64 start = 0;
      for (const Cross& c : xs) {
        const int before = wn;
        wn += c.dir;
        if (before == 0 && wn != 0) start = c.x;
        if (before != 0 && wn == 0) span(start, c.x);
      }
    } else {
      for (std::size_t i = 0; i + 1 < xs.size(); i += 2) span(xs[i].x, xs[i + 1].x);
    }
    if (open) out(static_cast<int>(y), static_cast<int>(run0), static_cast<int>(run1));
    for (Edge* e : active) e->st.add(e->dx);
  }
}

}  // namespace plat::gdi::raster
