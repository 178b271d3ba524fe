/*
 * Checks region algebra, shape building, the handle-based region functions and the RECT helpers.
 * Random regions are combined and compared with a bitset of pixels, which gives the expected
 * answer without any band logic. Shapes are compared with the spans the rasterizer emits, turned
 * back into a region by from_spans. A shared check of the rectangle list runs on many of the
 * results, since equality and complexity depend on each pixel set having one representation. The
 * remaining tests use small fixed cases whose answers can be worked out by hand.
 */
#include "gdi/region.h"

#include <gtest/gtest.h>

#include <bitset>
#include <random>
#include <string>
#include <vector>

#include "gdi/raster.h"
#include "win_gdi.h"
#include "win_region.h"

namespace plat::gdi {
namespace {

// Rectangle edges may reach 24 because right and bottom are exclusive, while pixels stop at 23.
constexpr int kN = 24;  // model domain: 0 .. kN-1 squared
using Model = std::bitset<kN * kN>;

// Asks contains about each pixel of the domain and stores the answer in bit y * kN + x, so pixel
// (3, 2) is bit 51. Pixels outside the domain are not seen, so inputs have to stay within it.
Model model_of(const Region& r) {
  Model m;
  for (int y = 0; y < kN; ++y)
    for (int x = 0; x < kN; ++x)
      if (r.contains(x, y)) m.set(static_cast<std::size_t>(y * kN + x));
  return m;
}

// The inverse of model_of. It emits one-pixel spans, leaving from_spans to join neighbours and
// equal rows, so the rectangles are reached by a different route than through combine.
Region region_of(const Model& m) {
  std::vector<Region::Span> spans;
  for (int y = 0; y < kN; ++y)
    for (int x = 0; x < kN; ++x)
      if (m.test(static_cast<std::size_t>(y * kN + x))) spans.push_back({y, x, x + 1});
  return Region::from_spans(spans);
}

// The representation's invariants: y-sorted, non-overlapping bands of x-sorted,
// separated rectangles, and no two touching bands with the same rectangles.
void expect_canonical(const Region& r) {
  // The ASSERT macros return from this helper only; the calling test records the failure and
  // carries on.
  const auto& v = r.rects();
  std::size_t i = 0;
  // Starting at the lowest LONG lets the first band begin at any y. Even a band starting exactly
  // there passes the coalescing check, as prev_xs is still empty.
  LONG prev_bottom = std::numeric_limits<LONG>::min();
  std::vector<std::pair<LONG, LONG>> prev_xs;
  while (i < v.size()) {
    const LONG top = v[i].top, bottom = v[i].bottom;
    ASSERT_LT(top, bottom);
    ASSERT_GE(top, prev_bottom);
    std::vector<std::pair<LONG, LONG>> xs;
    // Consumes one band: the run of rectangles with the same top, which must also share the
    // bottom.
    for (; i < v.size() && v[i].top == top; ++i) {
      ASSERT_EQ(v[i].bottom, bottom);
      ASSERT_LT(v[i].left, v[i].right);
      // Strictly less, because rectangles that merely touch, such as [0, 3) and [3, 6), should
      // have been stored as [0, 6).
      if (!xs.empty()) { ASSERT_LT(xs.back().second, v[i].left) << "touching rectangles in a band"; }
      xs.emplace_back(v[i].left, v[i].right);
    }
    // Only bands that touch vertically must differ; equal bands with a gap between them are
    // legitimate.
    if (top == prev_bottom) { ASSERT_NE(xs, prev_xs) << "bands not coalesced"; }
    prev_bottom = bottom;
    prev_xs = xs;
  }
  // Bands are sorted by y, so the first and last rectangles give the vertical bounds. Left and
  // right are not compared here.
  if (!v.empty()) {
    const RECT b = r.bounds();
    EXPECT_EQ(b.top, v.front().top);
    EXPECT_EQ(b.bottom, v.back().bottom);
  }
}

// Unites zero to four rectangles with sorted random edges. Equal edges give an empty rectangle, so
// empty regions and unions with nothing also turn up among the inputs.
Region random_region(std::mt19937& rng) {
  std::uniform_int_distribution<int> c(0, kN), n(0, 4);
  Region r;
  for (int k = n(rng); k > 0; --k) {
    int a = c(rng), b = c(rng), d = c(rng), e = c(rng);
    r |= Region(std::min(a, b), std::min(d, e), std::max(a, b), std::max(d, e));
  }
  return r;
}

TEST(Region, CombineModesAgainstPixelModel) {
  // The fixed seed makes a failing iteration repeatable with the same standard library.
  std::mt19937 rng(12345);
  for (int iter = 0; iter < 300; ++iter) {
    const Region a = random_region(rng), b = random_region(rng);
    const Model ma = model_of(a), mb = model_of(b);
    // Each mode is paired with the matching bitset operation; difference is a and not b, and copy
    // ignores b.
    const struct {
      int mode;
      Model want;
    } cases[] = {{kRgnAnd, ma & mb}, {kRgnOr, ma | mb}, {kRgnXor, ma ^ mb},
                 {kRgnDiff, ma & ~mb}, {kRgnCopy, ma}};
    for (const auto& c : cases) {
      // Attaches the mode and iteration to a failure inside the loop, including one raised within
      // expect_canonical.
      SCOPED_TRACE("mode " + std::to_string(c.mode) + " iteration " + std::to_string(iter));
      const Region r = Region::combine(a, b, c.mode);
      ASSERT_EQ(model_of(r), c.want);
      expect_canonical(r);
      // Equal pixel sets have equal representations.
      ASSERT_TRUE(r == region_of(c.want));
      // The expected kind comes from the model when nothing is set, and otherwise from the
      // rectangle count.
      const int want_kind = c.want.none() ? kRegionNull
                            : r.rects().size() == 1 ? kRegionSimple : kRegionComplex;
      ASSERT_EQ(r.complexity(), want_kind);
    }
  }
}

TEST(Region, QueriesOffsetAndClipping) {
  Region r(0, 0, 10, 10);
  // The frame is stored as four rectangles in three bands: rows 0 to 2 full width, rows 3 to 5
  // split into [0, 3) and [6, 10), and rows 6 to 9 full width.
  r -= Region(3, 3, 6, 6);  // a frame with a hole
  expect_canonical(r);
  EXPECT_EQ(r.complexity(), kRegionComplex);
  EXPECT_TRUE(r.contains(0, 0));
  EXPECT_FALSE(r.contains(4, 4));
  EXPECT_FALSE(r.contains(10, 5)) << "right edge excluded";
  // This box starts in the hole at (5, 5) but its column 6 lies in the frame. The next one is
  // exactly the hole, so lying within the bounding box is not enough.
  EXPECT_TRUE(r.intersects(RECT{5, 5, 7, 7}));
  EXPECT_FALSE(r.intersects(RECT{3, 3, 6, 6}));
  EXPECT_FALSE(r.intersects(RECT{5, 5, 5, 9})) << "empty rectangle";
  std::vector<std::pair<LONG, LONG>> parts;
  r.clip_span(4, -5, 20, [&](LONG x0, LONG x1) { parts.emplace_back(x0, x1); });
  // Row 4 falls in the split band, so the callback runs once on each side of the hole, with the
  // ends trimmed to the region.
  EXPECT_EQ(parts, (std::vector<std::pair<LONG, LONG>>{{0, 3}, {6, 10}}));
  int area = 0;
  r.clip_rect(RECT{2, 2, 8, 8}, [&](const RECT& q) { area += (q.right - q.left) * (q.bottom - q.top); });
  // The 6 x 6 box loses the 3 x 3 hole. By band the pieces add up to 6 + 9 + 12 = 27.
  EXPECT_EQ(area, 36 - 9);

  Region moved = r;
  moved.offset(5, -2);
  EXPECT_TRUE(moved.contains(5, -2));
  // The hole moves with the frame, to x 8 to 10 and y 1 to 3, so (9, 2) is now inside it.
  EXPECT_FALSE(moved.contains(9, 2));
  EXPECT_EQ(moved.bounds().right, 15);

  // Saturation at the LONG range keeps a valid region.
  Region far(0, 0, 10, 10);
  // Left and right both end at the LONG maximum, so the width drops to zero and the rectangle has
  // to disappear.
  far.offset(std::numeric_limits<LONG>::max(), 0);
  expect_canonical(far);
  EXPECT_TRUE(far.empty());
  Region edge(-10, 0, 10, 10);
  // Only the right edge saturates here: left becomes max - 15, while right would be max + 5 and
  // stops at max. The region is narrower but not empty.
  edge.offset(std::numeric_limits<LONG>::max() - 5, 0);
  expect_canonical(edge);
  EXPECT_EQ(edge.bounds().left, std::numeric_limits<LONG>::max() - 15);
  EXPECT_EQ(edge.bounds().right, std::numeric_limits<LONG>::max());

  EXPECT_TRUE(Region(5, 5, 5, 10).empty());
  EXPECT_EQ(Region().complexity(), kRegionNull);
}

// Pixels arrive as (x, y) whereas Span puts y first, hence the swap. Duplicates do no harm because
// from_spans accepts overlapping spans.
Region raster_set(const std::vector<std::pair<int, int>>& pixels) {
  std::vector<Region::Span> s;
  for (auto [x, y] : pixels) s.push_back({y, x, x + 1});
  return Region::from_spans(s);
}

TEST(Region, ShapesMatchTheRasterizer) {
  std::vector<std::pair<int, int>> px;
  auto add = [&](int y, int x0, int x1) {
    for (int x = x0; x < x1; ++x) px.emplace_back(x, y);
  };
  const RECT box{2, 3, 15, 11};
  // The same callback is passed twice, so all spans the rasterizer reports end up in one pixel
  // list whichever callback receives them.
  raster::ellipse(box, raster::FigurePen{1, false}, RECT{-99, -99, 99, 99}, add, add);
  const Region e = Region::ellipse(box);
  expect_canonical(e);
  EXPECT_TRUE(e == raster_set(px));
  EXPECT_EQ(e.bounds().left, 2);
  EXPECT_EQ(e.bounds().bottom, 11);

  // A five-pointed star drawn in one stroke crosses itself, and its outline runs twice around the
  // centre. Alternate filling therefore leaves (10, 11) as a hole while winding filling covers it.
  const POINT star[] = {{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  const Region alt = Region::polygon(star, 5, kFillAlternate);
  const Region win = Region::polygon(star, 5, kFillWinding);
  EXPECT_FALSE(alt.contains(10, 11));
  EXPECT_TRUE(win.contains(10, 11));
  // Any pixel with an odd number of crossings has a non-zero winding count, so the alternate fill
  // must lie entirely within the winding fill.
  EXPECT_TRUE((Region::combine(alt, win, kRgnDiff)).empty());

  // A 4 x 4 corner ellipse gives a radius of 2, which cuts off the corner pixel but keeps both of
  // its neighbours.
  const Region rr = Region::round_rect(RECT{0, 0, 12, 8}, 4, 4);
  EXPECT_FALSE(rr.contains(0, 0));
  EXPECT_TRUE(rr.contains(1, 0));
  EXPECT_TRUE(rr.contains(0, 1));

  // Huge shapes are limited, not walked over their whole size.
  const LONG big = 1 << 30;
  // The box is 2^31 wide, far beyond the 65536 allowed for shapes, so only the part around the
  // origin remains.
  const Region huge = Region::ellipse(RECT{-big, -big, big, big});
  EXPECT_TRUE(huge.contains(0, 0));
  EXPECT_LE(huge.bounds().right, kShapeRegionLimit);
  // Small shapes far away stay exact.
  const Region far = Region::ellipse(RECT{big - 8, -big, big, -big + 8});
  Region near = Region::ellipse(RECT{0, 0, 8, 8});
  near.offset(big - 8, -big);
  EXPECT_FALSE(far.empty());
  EXPECT_TRUE(far == near);
  // Edge differences reach 2^31, one more than a signed 32-bit value can hold. The point (-5, 5)
  // is inside because the triangle lies where y is greater than x.
  const POINT tri[] = {{-big, -big}, {big, big}, {-big, big}};
  EXPECT_TRUE(Region::polygon(tri, 3, kFillWinding).contains(-5, 5));
  // Two points enclose no area, so the result is empty.
  EXPECT_TRUE(Region::polygon(tri, 2, kFillWinding).empty());
}

// ---- The public functions -------------------------------------------------------------

TEST(RegionApi, CreateCombineAndQuery) {
  HRGN a = CreateRectRgn(10, 10, 0, 0);  // inverted: normalised
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN d = CreateRectRgn(0, 0, 0, 0);
  ASSERT_TRUE(a && b && d);
  RECT box{};
  EXPECT_EQ(GetRgnBox(a, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(GetRgnBox(d, &box), NULLREGION);

  // The squares 0 to 10 and 5 to 15 overlap in 5 to 10, a single rectangle. Their union steps
  // sideways from band to band and needs several.
  EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), SIMPLEREGION);
  GetRgnBox(d, &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), COMPLEXREGION);
  EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_COPY), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(d, a));
  // From here on a is the two squares without their overlap, while d still holds the earlier copy
  // of the original square.
  EXPECT_EQ(CombineRgn(a, a, b, RGN_XOR), COMPLEXREGION) << "destination may be a source";
  EXPECT_FALSE(PtInRegion(a, 7, 7));
  EXPECT_TRUE(PtInRegion(a, 2, 2));
  // This probe lies wholly in the removed overlap. The next one has the same edges swapped and
  // must give the same answer.
  RECT probe{6, 6, 9, 9};
  EXPECT_FALSE(RectInRegion(a, &probe));
  probe = RECT{9, 9, 6, 6};
  EXPECT_FALSE(RectInRegion(a, &probe));
  probe = RECT{12, 12, 13, 13};
  EXPECT_TRUE(RectInRegion(a, &probe));

  EXPECT_EQ(OffsetRgn(d, 100, 0), SIMPLEREGION);
  EXPECT_TRUE(PtInRegion(d, 100, 0));
  // The corners are sorted as in creation, so the stored rectangle is 1 to 3 in both directions.
  EXPECT_TRUE(SetRectRgn(d, 3, 3, 1, 1));
  GetRgnBox(d, &box);
  EXPECT_EQ(box.left, 1);
  EXPECT_EQ(box.right, 3);

  // Region data: header plus the rectangles.
  const DWORD need = GetRegionData(a, 0, nullptr);
  // The bands are [0, 10), then [0, 5) with [10, 15), then [5, 15), which makes four rectangles.
  EXPECT_EQ(need, sizeof(RGNDATAHEADER) + 4 * sizeof(RECT));  // XOR of two squares: 4 rects
  std::vector<char> buf(need);
  auto* data = reinterpret_cast<RGNDATA*>(buf.data());
  EXPECT_EQ(GetRegionData(a, need, data), need);
  EXPECT_EQ(data->rdh.nCount, 4u);
  EXPECT_EQ(data->rdh.iType, RDH_RECTANGLES);
  EXPECT_EQ(data->rdh.rcBound.right, 15);

  for (HRGN h : {a, b, d}) EXPECT_TRUE(DeleteObject(h));
}

TEST(RegionApi, ShapesBadInputAndStaleHandles) {
  HRGN e = CreateEllipticRgn(0, 0, 8, 8);
  ASSERT_TRUE(e);
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_TRUE(PtInRegion(e, 3, 0));
  // Zero width is not an error: the handle is valid and its region is empty.
  HRGN z = CreateEllipticRgn(4, 4, 4, 20);
  RECT box{};
  EXPECT_EQ(GetRgnBox(z, &box), NULLREGION) << "a zero-size ellipse is an empty region";

  const POINT pts[] = {{0, 0}, {10, 0}, {0, 10}};
  HRGN tri = CreatePolygonRgn(pts, 3, ALTERNATE);
  ASSERT_TRUE(tri);
  EXPECT_TRUE(PtInRegion(tri, 1, 1));
  EXPECT_FALSE(PtInRegion(tri, 9, 9));
  // One point is below the minimum of two and is refused, whereas the two-point polygon further
  // down gets a handle to an empty region.
  EXPECT_EQ(CreatePolygonRgn(pts, 1, ALTERNATE), nullptr);
  EXPECT_EQ(CreatePolygonRgn(pts, 3, 7), nullptr) << "unknown fill mode";
  EXPECT_EQ(CreatePolygonRgn(nullptr, 3, WINDING), nullptr);
  HRGN line = CreatePolygonRgn(pts, 2, WINDING);
  ASSERT_TRUE(line);
  EXPECT_EQ(GetRgnBox(line, &box), NULLREGION);
  // Both handles are valid, so it is the mode that is refused, and tri keeps its contents.
  EXPECT_EQ(CombineRgn(tri, tri, e, 99), ERROR);
  EXPECT_TRUE(CreateRoundRectRgn(0, 0, 20, 20, 6, 6));

  // The handle value stays in e on purpose, so the calls below can show that a deleted handle is
  // turned down in each position.
  ASSERT_TRUE(DeleteObject(e));
  EXPECT_EQ(CombineRgn(tri, e, tri, RGN_OR), ERROR) << "deleted handle";
  EXPECT_EQ(OffsetRgn(e, 1, 1), ERROR);
  EXPECT_EQ(GetRgnBox(nullptr, &box), ERROR);
  EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
  EXPECT_FALSE(EqualRgn(tri, e));
  // Zero can only mean failure, since even an empty region needs room for the header.
  EXPECT_EQ(GetRegionData(e, 0, nullptr), 0u);
  EXPECT_EQ(CreateRectRgnIndirect(nullptr), nullptr);
  // A pen is not a region.
  EXPECT_EQ(GetRgnBox(reinterpret_cast<HRGN>(GetStockObject(BLACK_PEN)), &box), ERROR);
}

// ---- RECT helpers ---------------------------------------------------------------------

bool same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

TEST(RectHelpers, IntersectUnionSubtract) {
  // Each row holds two inputs followed by the expected return value and rectangle for
  // intersection, the expected union, and the same pair for subtraction.
  const struct {
    RECT a, b;
    BOOL inter_ok;
    RECT inter;
    RECT uni;
    BOOL sub_ok;
    RECT sub;
  } cases[] = {
      // overlapping corner: subtraction leaves a, which is not a rectangle otherwise
      {{0, 0, 10, 10}, {5, 5, 15, 15}, TRUE, {5, 5, 10, 10}, {0, 0, 15, 15}, TRUE, {0, 0, 10, 10}},
      // a full-height cut from the right
      {{0, 0, 10, 10}, {6, -1, 20, 11}, TRUE, {6, 0, 10, 10}, {0, -1, 20, 11}, TRUE, {0, 0, 6, 10}},
      // a full-width cut from the top
      {{0, 0, 10, 10}, {-5, -5, 15, 3}, TRUE, {0, 0, 10, 3}, {-5, -5, 15, 10}, TRUE, {0, 3, 10, 10}},
      // touching edges do not intersect (right/bottom excluded)
      {{0, 0, 10, 10}, {10, 0, 20, 10}, FALSE, {0, 0, 0, 0}, {0, 0, 20, 10}, TRUE, {0, 0, 10, 10}},
      // b covers a
      {{2, 2, 4, 4}, {0, 0, 10, 10}, TRUE, {2, 2, 4, 4}, {0, 0, 10, 10}, FALSE, {0, 0, 0, 0}},
      // an empty b
      {{0, 0, 5, 5}, {3, 3, 3, 9}, FALSE, {0, 0, 0, 0}, {0, 0, 5, 5}, TRUE, {0, 0, 5, 5}},
  };
  for (const auto& c : cases) {
    // Junk in the output makes sure a failed intersection really writes an empty rectangle and
    // does not leave the old contents.
    RECT out{1, 2, 3, 4};
    EXPECT_EQ(IntersectRect(&out, &c.a, &c.b), c.inter_ok);
    EXPECT_TRUE(same(out, c.inter));
    EXPECT_TRUE(UnionRect(&out, &c.a, &c.b));
    EXPECT_TRUE(same(out, c.uni));
    EXPECT_EQ(SubtractRect(&out, &c.a, &c.b), c.sub_ok);
    EXPECT_TRUE(same(out, c.sub));
  }
  // One rectangle has zero size and the other is inverted; both count as empty, so the union fails
  // and its output is empty too.
  RECT e1{5, 5, 5, 5}, e2{1, 1, 0, 9}, out{};
  EXPECT_FALSE(UnionRect(&out, &e1, &e2));
  EXPECT_TRUE(IsRectEmpty(&out));
}

TEST(RectHelpers, SmallOnes) {
  RECT r;
  ASSERT_TRUE(SetRect(&r, 1, 2, 5, 6));
  EXPECT_TRUE(PtInRect(&r, POINT{1, 2}));
  EXPECT_FALSE(PtInRect(&r, POINT{5, 3})) << "right edge excluded";
  EXPECT_FALSE(PtInRect(&r, POINT{2, 6})) << "bottom edge excluded";
  // A negative amount shrinks: x grows from 1..5 to 0..6 while y narrows from 2..6 to 3..5.
  ASSERT_TRUE(InflateRect(&r, 1, -1));
  EXPECT_TRUE(same(r, RECT{0, 3, 6, 5}));
  ASSERT_TRUE(OffsetRect(&r, -10, 10));
  EXPECT_TRUE(same(r, RECT{-10, 13, -4, 15}));
  RECT c;
  ASSERT_TRUE(CopyRect(&c, &r));
  EXPECT_TRUE(EqualRect(&c, &r));
  EXPECT_FALSE(IsRectEmpty(&c));
  ASSERT_TRUE(SetRectEmpty(&c));
  EXPECT_TRUE(IsRectEmpty(&c));
  RECT inverted{5, 5, 1, 1};
  EXPECT_TRUE(IsRectEmpty(&inverted));
  // A null pointer counts as an empty rectangle here, while the functions that write through a
  // pointer report failure for null.
  EXPECT_TRUE(IsRectEmpty(nullptr));
  EXPECT_FALSE(SetRect(nullptr, 0, 0, 1, 1));
  EXPECT_FALSE(IntersectRect(nullptr, &r, &r));
  RECT big{0, 0, std::numeric_limits<LONG>::max() - 1, 1};
  // The right edge would pass the LONG maximum by 4, so it has to stop there instead of wrapping
  // to a negative value.
  ASSERT_TRUE(InflateRect(&big, 5, 0));
  EXPECT_EQ(big.right, std::numeric_limits<LONG>::max()) << "saturates, no overflow";
}

}  // namespace
}  // namespace plat::gdi
