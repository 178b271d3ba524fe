/*
 * Checks the pixel output of the rasterizer: lines, styled and wide lines, ellipses, rectangles,
 * rounded rectangles, arcs, polygons and flattened curves. The drawing functions report half-open
 * row spans to callbacks, and a Grid turns these into single pixels; its set() gives the pixels to
 * compare and fails the test when one was reported twice. Expected values come from pictures, from
 * symmetry, or from a second way of computing them, such as filtering an unclipped drawing by the
 * clip. Random cases use fixed seeds, so with the same standard library a failing case comes back
 * on the next run.
 */
#include "gdi/raster.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plat::gdi::raster {
namespace {

using Pixels = std::set<std::pair<int, int>>;  // (x, y)

// Counts how often each pixel is reported, so double hits show up.
struct Grid {
  // A list and not a set, because repeated pixels have to survive until set() compares the two
  // sizes.
  std::vector<std::pair<int, int>> hits;
  // The row comes first in the call, but pixels are stored as (x, y): the span (5, 2, 4) adds (2,
  // 5) and (3, 5). An empty span counts as a failure, so a rasterizer must drop spans that
  // clipping has emptied.
  void operator()(int y, int x0, int x1) {
    EXPECT_LT(x0, x1) << "empty span at row " << y;
    for (int x = x0; x < x1; ++x) hits.emplace_back(x, y);
  }
  // Duplicates are noticed only here. A test that looks at hits alone, for example to see that
  // nothing was drawn, does not make this check.
  Pixels set() const {
    Pixels s(hits.begin(), hits.end());
    EXPECT_EQ(s.size(), hits.size()) << "a pixel was reported twice";
    return s;
  }
};

// Wide enough for the small shapes to fit in whole, so drawing with it stands for the unclipped
// figure.
const RECT kBig{-1000, -1000, 1000, 1000};

Pixels line_pixels(POINT a, POINT b, const RECT& clip = kBig) {
  Grid g;
  line(a, b, clip, g);
  return g.set();
}

// Renders a pixel set as rows of '#' and '.' over w x h.
std::string picture(const Pixels& p, int w, int h) {
  // Pixels outside the w x h window are dropped without a sign, so a picture that should show
  // overshoot needs an empty margin around the shape.
  std::string s;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) s += p.count({x, y}) ? '#' : '.';
    s += '\n';
  }
  return s;
}

// ---- Lines -------------------------------------------------------------------------

TEST(RasterLine, EndPointsAndConnectivityInAllOctants) {
  // One direction for each of the eight octants, then two diagonals, a horizontal and a vertical
  // line.
  const POINT dirs[] = {{7, 3}, {3, 7}, {-3, 7}, {-7, 3}, {-7, -3}, {-3, -7}, {3, -7},
                        {7, -3}, {5, 5}, {-5, 5}, {6, 0}, {0, -6}};
  for (POINT d : dirs) {
    const POINT a{10, 10}, b{10 + d.x, 10 + d.y};
    SCOPED_TRACE(std::to_string(d.x) + "," + std::to_string(d.y));
    Grid g;
    line(a, b, kBig, g);
    ASSERT_FALSE(g.hits.empty());
    const Pixels p = g.set();
    EXPECT_TRUE(p.count({a.x, a.y}));
    EXPECT_FALSE(p.count({b.x, b.y})) << "the last pixel is left out";
    // A line takes one pixel for each step along its longer axis, with the end left out: for (7,
    // 3) that is 7 pixels, in columns 10 to 16.
    EXPECT_EQ(static_cast<int>(p.size()), std::max(std::abs(d.x), std::abs(d.y)));
    // 8-connected walk from a: every pixel has a neighbour one step closer.
    for (auto [x, y] : p) {
      if (x == a.x && y == a.y) continue;
      bool near = false;
      for (auto [u, v] : p)
        if ((u != x || v != y) && std::abs(u - x) <= 1 && std::abs(v - y) <= 1) near = true;
      EXPECT_TRUE(near);
    }
  }
}

TEST(RasterLine, GoldenPixelsAndTies) {
  // Exact halves round to the smaller coordinate, from either end.
  EXPECT_EQ(line_pixels({0, 0}, {4, 2}), (Pixels{{0, 0}, {1, 0}, {2, 1}, {3, 1}}));
  // At x = 3 the exact y is 1.5 and at x = 1 it is 0.5, so the ties give 1 and 0 just as in the
  // forward line. Only the end pixels differ, since each direction leaves out its own last one.
  EXPECT_EQ(line_pixels({4, 2}, {0, 0}), (Pixels{{4, 2}, {3, 1}, {2, 1}, {1, 0}}));
  // The same ties with the axes swapped: at y = 1 the exact x is 0.5 and becomes 0, at y = 3 it is
  // 1.5 and becomes 1.
  EXPECT_EQ(line_pixels({0, 0}, {2, 4}), (Pixels{{0, 0}, {0, 1}, {1, 2}, {1, 3}}));
  EXPECT_TRUE(line_pixels({3, 3}, {3, 3}).empty()) << "zero length draws nothing";
}

TEST(RasterLine, SamePixelsEitherDirectionAndClipping) {
  std::mt19937 rng(7);
  // The range reaches past the 32 x 32 clip on all sides, so the lines can lie inside it, cross it
  // or miss it.
  std::uniform_int_distribution<int> c(-20, 50);
  const RECT clip{0, 0, 32, 32};
  for (int i = 0; i < 400; ++i) {
    // Braced initialisers are evaluated left to right, which keeps the order of the random draws
    // fixed. Arguments of an ordinary function call would not promise that.
    const POINT a{c(rng), c(rng)}, b{c(rng), c(rng)};
    Pixels fwd = line_pixels(a, b), back = line_pixels(b, a);
    if (a.x != b.x || a.y != b.y) {
      // The forward line lacks b and the backward line lacks a. With both put back, each set is
      // the closed segment and the two can be compared directly.
      fwd.insert({b.x, b.y});
      back.insert({a.x, a.y});
    }
    ASSERT_EQ(fwd, back) << a.x << "," << a.y << " -> " << b.x << "," << b.y;
    // Clipping keeps exactly the pixels inside.
    Pixels want;
    for (auto p : line_pixels(a, b))
      if (p.first >= 0 && p.first < 32 && p.second >= 0 && p.second < 32) want.insert(p);
    // Clipping must not restart the rounding at the clip edge: the pixels left have to be those
    // the whole line would have had there.
    ASSERT_EQ(line_pixels(a, b, clip), want);
  }
}

TEST(RasterLine, FarCoordinatesAreClippedNotWalked) {
  const RECT clip{0, 0, 32, 32};
  // Each coordinate fits 32 bits, but the distance from -big to big is 2^31, one more than a
  // signed 32-bit integer holds. So this covers the width of the arithmetic as well as the jump to
  // the clip, without which the walk would take 2^31 steps.
  const LONG big = 1 << 30;
  Pixels diag;
  for (int i = 0; i < 32; ++i) diag.insert({i, i});
  EXPECT_EQ(line_pixels({-big, -big}, {big, big}, clip), diag);
  Pixels row;
  for (int i = 0; i < 32; ++i) row.insert({i, 5});
  EXPECT_EQ(line_pixels({big, 5}, {-big, 5}, clip), row);
  // The line stays within three columns of -big, so it crosses the clip's rows but never its
  // columns.
  EXPECT_TRUE(line_pixels({-big, -big}, {-big + 3, big}, clip).empty());
  EXPECT_TRUE(line_pixels({0, 0}, {10, 10}, RECT{5, 5, 5, 9}).empty()) << "empty clip";
}

TEST(RasterLine, LineDdaWalksFromStartAndLeavesOutEnd) {
  std::vector<POINT> pts;
  line_dda({5, 1}, {0, 3}, [&](int x, int y) { pts.push_back({x, y}); });
  // From x = 5 down to 1 makes five points, with (0, 3) left out. The assertion stops the test on
  // a wrong size, because front() needs a non-empty vector.
  ASSERT_EQ(pts.size(), 5u);
  EXPECT_EQ(pts.front().x, 5);
  EXPECT_EQ(pts.front().y, 1);
  Pixels walked;
  for (POINT p : pts) walked.insert({p.x, p.y});
  EXPECT_EQ(walked, line_pixels({5, 1}, {0, 3}));
  // The set comparison above has lost the order of the calls, so this loop checks it: x falls by
  // one at each step.
  for (std::size_t i = 1; i < pts.size(); ++i) EXPECT_EQ(pts[i].x, pts[i - 1].x - 1);
}

// ---- Styled lines ---------------------------------------------------------------------

std::string styled_row(int style, std::vector<int> cuts, int len) {
  // Draws 0..len along row 0 as consecutive segments cut at `cuts`, one cursor.
  std::string s(static_cast<std::size_t>(len), ' ');
  // One cursor serves all segments, because it carries the position in the pattern over each
  // vertex. A new one for each segment would start the pattern again at every cut.
  StyleCursor cur;
  int from = 0;
  // The end of the row becomes the last cut, so an empty list draws a single segment. Cuts must be
  // given in ascending order and lie inside the row.
  cuts.push_back(len);
  for (int to : cuts) {
    // The first callback receives the drawn runs, the second the gaps. A pixel that neither
    // reports stays a blank and spoils the comparison. Each segment leaves out its end, which the
    // next one draws as its start.
    styled_line({from, 0}, {to, 0}, style, cur, kBig,
                [&](int, int x0, int x1) { for (int x = x0; x < x1; ++x) s[x] = '#'; },
                [&](int, int x0, int x1) { for (int x = x0; x < x1; ++x) s[x] = '-'; });
    from = to;
  }
  return s;
}

TEST(RasterStyledLine, PatternsAndPhaseAcrossVertices) {
  // One period is 24 pixels, 18 on and 6 off, so 30 pixels show a full period and the first 6 of
  // the next.
  const std::string dash = std::string(18, '#') + std::string(6, '-') + std::string(6, '#');
  EXPECT_EQ(styled_row(kStyleDash, {}, 30), dash);
  // The cut at 7 falls in the drawn run, those at 19 and 20 in the gap, and the piece between the
  // last two is a single pixel.
  EXPECT_EQ(styled_row(kStyleDash, {7, 19, 20}, 30), dash) << "phase continues at vertices";
  EXPECT_EQ(styled_row(kStyleDot, {}, 14), "###---###---##");
  // Runs of 9, 6, 3 and 6 fill the 24-pixel period; the last two pixels show it starting again.
  EXPECT_EQ(styled_row(kStyleDashDot, {}, 26), "#########------###------##");
  EXPECT_EQ(styled_row(kStyleDashDotDot, {}, 26), "#########---###---###---##");
  EXPECT_EQ(styled_row(kStyleSolid, {}, 5), "#####");
}

TEST(RasterStyledLine, ClippedPixelsStillAdvanceThePattern) {
  // The callbacks index this string by x, so the clip from 0 to 10 is also what keeps their writes
  // inside it.
  std::string s(10, ' ');
  StyleCursor cur;
  styled_line({-20, 0}, {10, 0}, kStyleDash, cur, RECT{0, 0, 10, 1},
              [&](int, int x0, int x1) { for (int x = x0; x < x1; ++x) s[x] = '#'; },
              [&](int, int x0, int x1) { for (int x = x0; x < x1; ++x) s[x] = '-'; });
  // Pixel 0 is step 20 of the pattern: 18 on, 6 off.
  EXPECT_EQ(s, "----######");
  // All 30 steps count, including the 20 that were clipped away, and 30 wraps around the 24-step
  // period to 6.
  EXPECT_EQ(cur.phase, 30 % 24);
}

// ---- Wide lines -----------------------------------------------------------------------

Pixels wide(std::vector<POINT> pts, int width, bool closed = false, const RECT& clip = kBig) {
  Grid g;
  // The bodies, caps and joins of a stroke overlap as shapes. Collecting the whole call in one
  // Grid lets set() show that they were merged before being reported.
  wide_polyline(pts.data(), static_cast<int>(pts.size()), width, closed, clip, g);
  return g.set();
}

TEST(RasterWideLine, DotsOfZeroLengthLines) {
  EXPECT_TRUE(wide({{5, 5}, {5, 5}}, 1).empty()) << "a 1-pixel zero-length line draws nothing";
  // An even width has no middle pixel, so the dot reaches one pixel further to the left and up:
  // columns and rows 4 and 5 around the point 5.
  EXPECT_EQ(wide({{5, 5}, {5, 5}}, 2), (Pixels{{4, 4}, {5, 4}, {4, 5}, {5, 5}}));
  // A single point is accepted as a polyline and gives a dot. At width 3 this is still a full
  // square; the corners first go missing in the width 5 picture below.
  EXPECT_EQ(wide({{5, 5}}, 3).size(), 9u);
  EXPECT_EQ(picture(wide({{3, 3}}, 5), 7, 7),
            ".......\n"
            "..###..\n"
            ".#####.\n"
            ".#####.\n"
            ".#####.\n"
            "..###..\n"
            ".......\n");
}

TEST(RasterWideLine, RoundCapsAndJoinsCoverEachPixelOnce) {
  // The caps add one pixel beyond each end, so the stroke runs from column 1 to 7, on the three
  // rows 1 to 3.
  EXPECT_EQ(picture(wide({{2, 2}, {6, 2}}, 3), 9, 5),
            ".........\n"
            ".#######.\n"
            ".#######.\n"
            ".#######.\n"
            ".........\n");
  // A V with a sharp join: Grid::set() fails on any double report.
  const Pixels v = wide({{0, 0}, {10, 20}, {20, 0}}, 7);
  EXPECT_TRUE(v.count({10, 20}));
  // Half of width 7, rounded down, is 3, so the join reaches row 20 + 3.
  EXPECT_TRUE(v.count({10, 23})) << "the round join reaches below the vertex";
  // Symmetric about the vertex column.
  for (auto [x, y] : v) EXPECT_TRUE(v.count({20 - x, y}));
}

TEST(RasterWideLine, FarCoordinatesFinish) {
  const LONG big = 1 << 30;
  // The line climbs 2 rows over 2^31 columns, so inside the clip it is flat at about y = 11. The
  // stroke fills 9 rows of all 32 columns, which gives 288 pixels.
  const Pixels p = wide({{-big, 10}, {big, 12}}, 9, false, RECT{0, 0, 32, 32});
  EXPECT_EQ(p.size(), 32u * 9u);
}

// ---- Figures --------------------------------------------------------------------------

struct Figure {
  Pixels outline, interior;
};

Figure draw_ellipse(RECT box, FigurePen pen = {}) {
  // Two separate grids, so each part is checked for duplicates by itself; overlap between the
  // parts is left to both().
  Grid o, i;
  ellipse(box, pen, kBig, o, i);
  return {o.set(), i.set()};
}

Pixels both(const Figure& f) {
  Pixels all = f.outline;
  // insert() returns false in second when the pixel is already there, which here means that the
  // outline holds it too.
  for (auto p : f.interior) EXPECT_TRUE(all.insert(p).second) << "outline and interior overlap";
  return all;
}

TEST(RasterEllipse, SymmetricAndInscribedForAllSmallSizes) {
  // Sizes from 1 to 13 take in odd and even widths and heights, with and without a middle column
  // or row. The offsets 3 and 4 differ, so mixing up the axes would show.
  for (int w = 1; w <= 13; ++w) {
    for (int h = 1; h <= 13; ++h) {
      SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
      const Figure f = draw_ellipse(RECT{3, 4, 3 + w, 4 + h});
      const Pixels all = both(f);
      // The minima start very high and the maxima very low, so the first pixel replaces all four.
      int minx = 1 << 20, maxx = -minx, miny = minx, maxy = -minx;
      for (auto [x, y] : all) {
        minx = std::min(minx, x);
        maxx = std::max(maxx, x);
        miny = std::min(miny, y);
        maxy = std::max(maxy, y);
        // The mirror of x in a box starting at 3 is 2 * 3 + w - 1 - x. With w = 4 the columns are
        // 3 to 6, and 3 maps to 6.
        ASSERT_TRUE(all.count({3 + 3 + w - 1 - x, y})) << "mirror in x";
        ASSERT_TRUE(all.count({x, 4 + 4 + h - 1 - y})) << "mirror in y";
      }
      EXPECT_EQ(minx, 3);
      EXPECT_EQ(maxx, 3 + w - 1);
      EXPECT_EQ(miny, 4);
      EXPECT_EQ(maxy, 4 + h - 1);
      // The filled ellipse with a null pen is the same set.
      EXPECT_EQ(draw_ellipse(RECT{3, 4, 3 + w, 4 + h}, FigurePen{0, false}).interior, all);
    }
  }
}

// Rows are computed one after another from the first row inside the clip: a walk
// that starts anywhere (or jumps far between rows of flat ellipses) gives the rows of
// the whole ellipse.
TEST(RasterEllipse, ClippedRowsMatchTheWholeEllipse) {
  // The shapes are chosen for their slopes: in the 1500 x 5 box the edge moves hundreds of columns
  // between rows, in the 4 x 900 box it stays in one column for many rows.
  const RECT boxes[] = {{0, 0, 200, 200}, {0, 0, 1500, 5}, {0, 0, 4, 900}, {0, 0, 301, 77},
                        {-40, -40, 40, 40}};
  const int pens[] = {0, 1, 6};
  for (const RECT& box : boxes) {
    for (int pw : pens) {
      SCOPED_TRACE(std::to_string(box.right - box.left) + "x" + std::to_string(box.bottom - box.top) +
                   " pen " + std::to_string(pw));
      Grid wo, wi;
      ellipse(box, FigurePen{pw, false}, RECT{-2000, -2000, 2000, 2000}, wo, wi);
      const Pixels whole_o = wo.set(), whole_i = wi.set();
      // Some clips miss some boxes completely, for instance rows 60 to 70 against the box 5 rows
      // high. The expected sets are then empty and nothing may be reported.
      const RECT clips[] = {{-2000, 3, 2000, 9}, {-2000, 60, 2000, 70}, {-2000, -45, 2000, -30},
                            {10, 0, 14, 900}, {-2000, 2, 2000, 3}};
      for (const RECT& c : clips) {
        Grid co, ci;
        ellipse(box, FigurePen{pw, false}, c, co, ci);
        Pixels want_o, want_i;
        for (auto p : whole_o)
          if (p.first >= c.left && p.first < c.right && p.second >= c.top && p.second < c.bottom) want_o.insert(p);
        for (auto p : whole_i)
          if (p.first >= c.left && p.first < c.right && p.second >= c.top && p.second < c.bottom) want_i.insert(p);
        // set() runs on the clipped drawing as well, so clipping may neither lose pixels nor
        // report them twice.
        EXPECT_EQ(co.set(), want_o);
        EXPECT_EQ(ci.set(), want_i);
      }
    }
  }
}

TEST(RasterEllipse, GoldenShapes) {
  const Figure f = draw_ellipse(RECT{0, 0, 8, 8});
  EXPECT_EQ(picture(both(f), 8, 8),
            "..####..\n"
            ".######.\n"
            "########\n"
            "########\n"
            "########\n"
            "########\n"
            ".######.\n"
            "..####..\n");
  EXPECT_EQ(picture(f.outline, 8, 8),
            "..####..\n"
            ".#....#.\n"
            "#......#\n"
            "#......#\n"
            "#......#\n"
            "#......#\n"
            ".#....#.\n"
            "..####..\n");
  // A flat ellipse keeps its full width (the column rule).
  EXPECT_EQ(picture(both(draw_ellipse(RECT{0, 0, 8, 2})), 8, 2), "########\n########\n");
  // Inverted boxes are normalised; empty boxes draw nothing.
  EXPECT_EQ(both(draw_ellipse(RECT{8, 8, 0, 0})), both(f));
  // Left equals right, so the box has no columns although it has five rows.
  EXPECT_TRUE(both(draw_ellipse(RECT{4, 4, 4, 9})).empty());
}

TEST(RasterEllipse, WidePenIsCentredAndInsideFrameStaysInside) {
  const RECT box{10, 10, 30, 24};
  const Figure centred = draw_ellipse(box, FigurePen{4, false});
  const Figure inside = draw_ellipse(box, FigurePen{4, true});
  // Gives a half-open box like RECT, hence the + 1 on the right and bottom. It expects at least
  // one pixel; an empty set would return the inverted start values.
  auto bounds = [](const Pixels& p) {
    RECT r{1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    for (auto [x, y] : p) {
      r.left = std::min<LONG>(r.left, x);
      r.top = std::min<LONG>(r.top, y);
      r.right = std::max<LONG>(r.right, x + 1);
      r.bottom = std::max<LONG>(r.bottom, y + 1);
    }
    return r;
  };
  const RECT c = bounds(both(centred)), i = bounds(both(inside));
  // A centred pen of width 4 puts 2 pixels on each side of the box edge: 10 - 2 = 8 on the left
  // and 30 + 2 = 32 on the right. The inside pen below must keep to the box itself.
  EXPECT_EQ(c.left, 8);
  EXPECT_EQ(c.right, 32);
  EXPECT_EQ(i.left, 10);
  EXPECT_EQ(i.right, 30);
  EXPECT_EQ(i.top, 10);
  EXPECT_EQ(i.bottom, 24);
  // Ring thickness 4 on the horizontal axis.
  int ring = 0;
  // Row 17 is one of the two middle rows, and stopping at column 20 counts only the left side of
  // the ring, which is columns 10 to 13.
  for (int x = 10; x < 20; ++x) ring += inside.outline.count({x, 17});
  EXPECT_EQ(ring, 4);
}

TEST(RasterRectangle, OutlineInteriorAndDegenerateBoxes) {
  Grid o, i;
  rectangle(RECT{1, 1, 5, 4}, FigurePen{}, kBig, o, i);
  EXPECT_EQ(picture(o.set(), 6, 5), "......\n.####.\n.#..#.\n.####.\n......\n");
  EXPECT_EQ(picture(i.set(), 6, 5), "......\n......\n..##..\n......\n......\n");
  const RECT cases[] = {{3, 3, 3, 8}, {3, 3, 8, 3}, {0, 0, 0, 0}};
  for (RECT r : cases) {
    Grid a, b;
    rectangle(r, FigurePen{}, kBig, a, b);
    EXPECT_TRUE(a.hits.empty() && b.hits.empty());
  }
  Grid one;
  // A null sink is passed for a part the caller does not want. A 1 x 1 box is all outline.
  rectangle(RECT{2, 2, 3, 3}, FigurePen{}, kBig, one, nullptr);
  EXPECT_EQ(one.set(), (Pixels{{2, 2}}));
  Grid far;
  const LONG big = 1 << 30;
  // Both parts go to the same grid, so a pixel reported as outline and as interior would count as
  // a duplicate. The clip lies deep inside the box, giving 16 * 16 interior pixels.
  rectangle(RECT{-big, -big, big, big}, FigurePen{}, RECT{0, 0, 16, 16}, far, far);
  EXPECT_EQ(far.set().size(), 256u);
}

// The rectangles of rectangle_parts() cover exactly the pixels rectangle() reports,
// outline and interior alike, and never overlap.
TEST(RasterRectangle, PartsCoverTheSamePixelsAsTheRows) {
  struct Case {
    RECT box;
    FigurePen pen;
    RECT clip;
  };
  const LONG big = 1 << 30;
  // Besides plain boxes the cases hold inverted corners, boxes too small for an interior, no pen,
  // centred and inside pens, pens thicker than the box, clips that cut, leave one row or are
  // empty, and a box 2^31 wide.
  const Case cases[] = {
      {{1, 1, 5, 4}, {1, false}, kBig},        {{5, 4, 1, 1}, {1, false}, kBig},
      {{2, 2, 3, 3}, {1, false}, kBig},        {{2, 2, 4, 9}, {1, false}, kBig},
      {{0, 0, 20, 12}, {0, false}, kBig},      {{0, 0, 20, 12}, {4, false}, kBig},
      {{0, 0, 20, 12}, {5, true}, kBig},       {{0, 0, 6, 6}, {7, false}, kBig},
      {{0, 0, 6, 6}, {7, true}, kBig},         {{0, 0, 20, 12}, {1, false}, {3, -2, 9, 5}},
      {{0, 0, 20, 12}, {3, false}, {-4, 6, 30, 7}}, {{0, 0, 20, 12}, {1, false}, {0, 0, 0, 0}},
      {{-big, -big, big, big}, {2, false}, {0, 0, 16, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.box.left) + "," + std::to_string(c.box.top) + " pen " +
                 std::to_string(c.pen.width));
    Grid ro, ri;
    rectangle(c.box, c.pen, c.clip, ro, ri);
    Grid po, pi;
    const RectangleParts parts = rectangle_parts(c.box, c.pen, c.clip);
    // The rectangles are turned back into row spans, so both results pass through the same Grid
    // check. Parts without columns are skipped because Grid rejects empty spans.
    for (LONG y = parts.interior.top; y < parts.interior.bottom; ++y)
      if (parts.interior.left < parts.interior.right) pi(y, parts.interior.left, parts.interior.right);
    for (const RECT& b : {parts.top, parts.bottom, parts.left, parts.right})
      for (LONG y = b.top; y < b.bottom; ++y)
        if (b.left < b.right) po(y, b.left, b.right);
    // All four sides went into one grid, so set() also fails if two of them share a corner pixel.
    EXPECT_EQ(po.set(), ro.set());
    EXPECT_EQ(pi.set(), ri.set());
  }
}

TEST(RasterRoundRect, CornersAreEllipseQuarters) {
  Grid o, i;
  // The corner sizes are full ellipse diameters: 4 x 4 leaves a 2 x 2 quarter at each corner, of
  // which only the outermost pixel is missing.
  round_rect(RECT{0, 0, 12, 8}, 4, 4, FigurePen{0, false}, kBig, o, i);
  EXPECT_EQ(picture(i.set(), 12, 8),
            ".##########.\n"
            "############\n"
            "############\n"
            "############\n"
            "############\n"
            "############\n"
            "############\n"
            ".##########.\n");
  // Corner sizes beyond the box give the ellipse.
  Grid e;
  round_rect(RECT{0, 0, 9, 7}, 100, 100, FigurePen{0, false}, kBig, nullptr, e);
  EXPECT_EQ(e.set(), both(draw_ellipse(RECT{0, 0, 9, 7})));
}

TEST(RasterArc, PieChordAndArcQuarters) {
  // Quarter from the right radial counter-clockwise to the top radial.
  const RECT box{0, 0, 11, 11};
  Grid po, pi;
  // The centre is (5, 5) and y grows downwards, so these radials point right and up. The arc runs
  // counter-clockwise from the first to the second, which is the upper right quarter.
  arc(ArcKind::kPie, box, POINT{20, 5}, POINT{5, -20}, FigurePen{}, kBig, po, pi);
  const Pixels pie = po.set(), pie_in = pi.set();
  for (auto [x, y] : pie) {
    EXPECT_GE(x, 5);
    EXPECT_LE(y, 5);
  }
  EXPECT_TRUE(pie.count({10, 5}));
  EXPECT_TRUE(pie.count({5, 0}));
  EXPECT_TRUE(pie.count({5, 5})) << "the radii meet at the centre";
  EXPECT_TRUE(pie_in.count({7, 3}));
  for (auto p : pie_in) EXPECT_FALSE(pie.count(p));

  Grid ao;
  arc(ArcKind::kArc, box, POINT{20, 5}, POINT{5, -20}, FigurePen{}, kBig, ao, nullptr);
  const Pixels a = ao.set();
  // A plain arc has no radii, so unlike the pie it leaves the centre blank.
  EXPECT_FALSE(a.count({5, 5}));
  EXPECT_TRUE(a.count({10, 5}) && a.count({5, 0}));
  // Swapping the radials gives the other three quarters.
  Grid rest;
  arc(ArcKind::kArc, box, POINT{5, -20}, POINT{20, 5}, FigurePen{}, kBig, rest, nullptr);
  EXPECT_TRUE(rest.set().count({0, 5}));
  EXPECT_TRUE(rest.set().count({5, 10}));

  Grid co, ci;
  arc(ArcKind::kChord, box, POINT{20, 5}, POINT{5, -20}, FigurePen{}, kBig, co, ci);
  const Pixels chord = co.set();
  // The chord joins (10, 5) and (5, 0), so its pixels have x - y = 5. The interior lies strictly
  // beyond it, with x - y above 5.
  EXPECT_TRUE(chord.count({7, 2}) && chord.count({8, 3})) << "the chord line";
  EXPECT_FALSE(chord.count({5, 5}));
  for (auto p : ci.set()) EXPECT_GT(p.first - p.second, 5) << "beyond the chord";

  // On a flat ellipse the radii follow the radial lines, not the ellipse's angle.
  Grid flat;
  // The centre is (10, 5), so the first radial goes 10 right and 10 up. Its radius passes (12, 3),
  // (13, 2) and (14, 1), although the ellipse is about twice as wide as high.
  arc(ArcKind::kPie, RECT{0, 0, 21, 11}, POINT{20, -5}, POINT{0, 5}, FigurePen{}, kBig, flat,
      nullptr);
  const Pixels f = flat.set();
  EXPECT_TRUE(f.count({12, 3}) && f.count({13, 2})) << "the 45 degree radius";
  EXPECT_TRUE(f.count({14, 1}));
  EXPECT_TRUE(f.count({10, 0})) << "the top of the arc";
  EXPECT_FALSE(f.count({10, 10}));

  // Equal radials: the whole ellipse.
  Grid full;
  arc(ArcKind::kArc, box, POINT{20, 5}, POINT{20, 5}, FigurePen{}, kBig, full, nullptr);
  EXPECT_EQ(full.set(), draw_ellipse(box).outline);
}

TEST(RasterArc, PiesAndChordsFromBothSidesCoverTheEllipse) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> c(-30, 60), sz(1, 30);
  for (int i = 0; i < 300; ++i) {
    const int l = c(rng), t = c(rng);
    const RECT box{l, t, l + sz(rng), t + sz(rng)};
    const POINT s{c(rng), c(rng)}, e{c(rng), c(rng)};
    const Pixels whole = both(draw_ellipse(box, FigurePen{0, false}));
    // Radials in doubled units from the centre; equal directions give whole ellipses.
    const long sx = 2L * s.x - (box.left + box.right - 1), sy = 2L * s.y - (box.top + box.bottom - 1);
    const long ex = 2L * e.x - (box.left + box.right - 1), ey = 2L * e.y - (box.top + box.bottom - 1);
    // A radial that sits on the centre has no direction. Otherwise a zero cross product with a
    // positive dot product means the same direction. Both calls then give the whole ellipse, and
    // the limit on shared pixels below would not apply.
    const bool same_dir = (sx == 0 && sy == 0) || (ex == 0 && ey == 0) ||
                          (sx * ey - sy * ex == 0 && sx * ex + sy * ey > 0);
    for (ArcKind kind : {ArcKind::kPie, ArcKind::kChord}) {
      Grid a, b, ai, bi;
      arc(kind, box, s, e, FigurePen{}, kBig, a, ai);
      arc(kind, box, e, s, FigurePen{}, kBig, b, bi);
      Pixels all = a.set();
      for (const Pixels& more : {b.set(), ai.set(), bi.set()}) all.insert(more.begin(), more.end());
      // The lines may stray a pixel outside; everything inside must be covered.
      for (auto p : whole) ASSERT_TRUE(all.count(p)) << i << " " << p.first << "," << p.second;
      // The two interiors meet only along the cut.
      int shared = 0;
      const Pixels bset = bi.set();
      for (auto p : ai.set()) shared += static_cast<int>(bset.count(p));
      if (!same_dir) {
        // The allowance grows with the box, as the length of the cut does: a 10 x 6 box may share
        // up to 32 pixels.
        ASSERT_LE(shared, 2 * static_cast<int>(box.right - box.left + box.bottom - box.top))
            << i << " kind " << int(kind) << " box " << box.left << "," << box.top << "," << box.right
            << "," << box.bottom << " s " << s.x << "," << s.y << " e " << e.x << "," << e.y;
      }
    }
  }
}

TEST(RasterFigures, FarBoxesAreClippedNotWalked) {
  const LONG big = 1 << 30;
  const RECT box{-big, -big, big, big};
  // The centre is half a pixel left of and above the origin, so this clip touches it from the
  // upper right, far from the outline.
  const RECT clip{0, -32, 32, 0};
  Grid e;
  ellipse(box, FigurePen{}, clip, e, e);
  EXPECT_EQ(e.set().size(), 1024u);
  Grid p;
  arc(ArcKind::kPie, box, POINT{big, 0}, POINT{0, -big}, FigurePen{}, clip, p, p);
  EXPECT_EQ(p.set().size(), 1024u) << "the clip lies inside the quarter";
  Grid q;
  arc(ArcKind::kPie, box, POINT{big, 0}, POINT{0, -big}, FigurePen{}, RECT{0, 0, 32, 32}, q, q);
  EXPECT_TRUE(q.hits.empty()) << "below the centre is outside the quarter";
  Grid r;
  // Corners of half the box size leave no straight edges, yet the clip near the centre must still
  // be filled completely.
  round_rect(box, big, big, FigurePen{5, false}, clip, r, r);
  EXPECT_EQ(r.set().size(), 1024u);
}

// ---- Polygons -------------------------------------------------------------------------

Pixels poly(std::vector<POINT> pts, int mode, const RECT& clip = kBig) {
  Grid g;
  // The fill function takes an array of point counts; a single polygon passes the address of this
  // one value.
  const int n = static_cast<int>(pts.size());
  polygon_fill(pts.data(), &n, 1, mode, clip, g);
  return g.set();
}

TEST(RasterPolygon, EdgeRuleLeavesOutRightAndBottom) {
  EXPECT_EQ(picture(poly({{1, 1}, {5, 1}, {5, 4}, {1, 4}}, 1), 7, 6),
            ".......\n.####..\n.####..\n.####..\n.......\n.......\n");
  // Two polygons sharing an edge cover each pixel once and leave no gap.
  const std::vector<POINT> pts{{0, 0}, {6, 0}, {0, 6}, {6, 0}, {6, 6}, {0, 6}};
  // Both triangles have the diagonal from (6, 0) to (0, 6) as an edge. Together they are the 6 x 6
  // square, so a gap along it would give fewer than 36 pixels.
  const int counts[] = {3, 3};
  Grid g;
  polygon_fill(pts.data(), counts, 2, 1, kBig, g);
  EXPECT_EQ(g.set().size(), 36u);
}

// Winding number of a point just right of and (much less) below the pixel centre: on
// a left or top edge it falls inside, on a right or bottom edge outside, as GDI's
// rule says.
int winding_at(const std::vector<POINT>& pts, int px, int py) {
  // The vertices are whole numbers, so the shifted y never equals one of them and no edge test
  // ends in a tie. The y shift is 10000 times smaller than the x shift, so on slanted edges the x
  // shift decides.
  const double x = px + 1e-7, y = py + 1e-11;
  int wn = 0;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const POINT a = pts[i], b = pts[(i + 1) % pts.size()];
    // The sign tells on which side of the edge the point lies. The two tests below count edges
    // that cross its row to the right of it, +1 when running down and -1 when running up. For a
    // square from 0 to 4, pixel (0, 0) gets 1 and pixel (4, 0) gets 0.
    const double side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
    if (a.y <= y && b.y > y && side > 0) ++wn;
    if (a.y > y && b.y <= y && side < 0) --wn;
  }
  return wn;
}

TEST(RasterPolygon, RandomPolygonsAgainstPointTests) {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> c(-3, 26), n(3, 8);
  for (int iter = 0; iter < 300; ++iter) {
    std::vector<POINT> pts(static_cast<std::size_t>(n(rng)));
    for (POINT& p : pts) p = POINT{c(rng), c(rng)};
    for (int mode : {1, 2}) {
      Pixels want;
      // The window is one pixel larger than the range of the vertices, and poly() is not clipped
      // to it, so a stray pixel outside makes the sets differ.
      for (int y = -4; y < 28; ++y)
        for (int x = -4; x < 28; ++x) {
          const int wn = winding_at(pts, x, y);
          // Mode 1 fills odd winding numbers, mode 2 all but zero: a region wound twice is a hole
          // in mode 1. Comparing the remainder with 0 and not with 1 matters because -1 % 2 is -1.
          if (mode == 1 ? (wn % 2 != 0) : (wn != 0)) want.insert({x, y});
        }
      std::string desc;
      for (POINT p : pts) desc += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
      ASSERT_EQ(poly(pts, mode), want) << "mode " << mode << desc;
    }
  }
}

TEST(RasterPolygon, StarAlternateVersusWinding) {
  // The points are listed so that the edges cross, and the path winds twice around the middle.
  const std::vector<POINT> star{{10, 0}, {16, 19}, {0, 7}, {20, 7}, {4, 19}};
  const Pixels alt = poly(star, 1), win = poly(star, 2);
  EXPECT_FALSE(alt.count({10, 11})) << "the centre is a hole with ALTERNATE";
  EXPECT_TRUE(win.count({10, 11}));
  EXPECT_TRUE(alt.count({10, 3}) && win.count({10, 3}));
  // An odd winding number is never zero, so whatever mode 1 fills, mode 2 must fill too.
  for (auto p : alt) EXPECT_TRUE(win.count(p));
  EXPECT_GT(win.size(), alt.size());
}

TEST(RasterPolygon, DegenerateAndFarPolygons) {
  EXPECT_TRUE(poly({{0, 0}, {5, 5}}, 1).empty());
  EXPECT_TRUE(poly({{0, 0}, {5, 5}, {10, 10}}, 2).empty()) << "collinear";
  EXPECT_TRUE(poly({}, 1).empty());
  const LONG big = 1 << 30;
  const Pixels p = poly({{-big, -big}, {big, -big}, {big, big}, {-big, big}}, 1, RECT{0, 0, 32, 32});
  EXPECT_EQ(p.size(), 32u * 32u);
  // The long edge is the diagonal x = y, which crosses the clip from corner to corner. Pixel (0,
  // 31) lies below it and inside, (31, 0) above it and outside.
  const Pixels tri = poly({{-big, -big}, {big, big}, {-big, big}}, 2, RECT{0, 0, 32, 32});
  EXPECT_TRUE(tri.count({0, 31}));
  EXPECT_FALSE(tri.count({31, 0}));
}

// ---- Bezier ---------------------------------------------------------------------------

TEST(RasterBezier, FlattensThroughEndPoints) {
  // Two curves of four points share the joint (40, 0), so 1 + 2 * 3 = 7 points describe them.
  const POINT pts[] = {{0, 0}, {0, 40}, {40, 40}, {40, 0}, {60, -20}, {80, 0}, {80, 20}};
  const std::vector<POINT> f = flatten_bezier(pts, 7);
  ASSERT_GE(f.size(), 8u);
  EXPECT_EQ(f.front().x, 0);
  EXPECT_EQ(f.back().x, 80);
  EXPECT_EQ(f.back().y, 20);
  bool hits_joint = false;
  for (POINT p : f) hits_joint |= (p.x == 40 && p.y == 0);
  EXPECT_TRUE(hits_joint);
  // The curve's middle (t = 1/2) is at (20, 30).
  bool near_mid = false;
  // Only the vertices of the flattened line are looked at, not its segments, so one of them must
  // fall within a pixel of the middle.
  for (POINT p : f) near_mid |= (std::abs(p.x - 20) <= 1 && std::abs(p.y - 30) <= 1);
  EXPECT_TRUE(near_mid);
  // Three points do not complete a curve, so only the start point comes back.
  EXPECT_EQ(flatten_bezier(pts, 3).size(), 1u) << "no whole curve";
  const POINT straight[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}};
  EXPECT_EQ(flatten_bezier(straight, 4).back().x, 3);
}

}  // namespace
}  // namespace plat::gdi::raster
