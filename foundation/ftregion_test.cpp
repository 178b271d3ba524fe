/*
 * Tests regions on real handles, by asking GDI about points and boxes and by counting live GDI
 * objects, and tests the corner choice of RectPolygon. The trace test switches global flags on and
 * off around a single call. The orientation test reads the shared counter instead of assuming its
 * value, so it does not depend on how many objects were made earlier.
 */
#include "ftregion.h"

#include <gtest/gtest.h>

#include "ft_gui_test_util.h"
#include "ftglobals.h"
#include "fttrace.h"
#include "gdi/gdi_internal.h"

namespace {

class RegionTest : public ft_test::ScreenFixture {};

TEST_F(RegionTest, TriangleAndEllipseShapes) {
  ft_Region r;
  r.set_triangle(10, 10, 50, 40, ALTERNATE);
  ASSERT_NE(r.handle, nullptr);
  ASSERT_NE(r.points, nullptr);
  EXPECT_EQ(r.points[0].x, 10);
  EXPECT_EQ(r.points[0].y, 10);
  EXPECT_EQ(r.points[1].x, 50);
  EXPECT_EQ(r.points[1].y, 10);
  EXPECT_EQ(r.points[2].x, 10);
  EXPECT_EQ(r.points[2].y, 40);
  EXPECT_TRUE(PtInRegion(r.handle, 12, 12));
  // The slanted side runs from (50, 10) to (10, 40); (48, 38) lies beyond it, near the corner that
  // the triangle leaves out.
  EXPECT_FALSE(PtInRegion(r.handle, 48, 38));

  // A flat triangle or ellipse box gives a rectangle region (empty here).
  r.set_triangle(10, 10, 10, 40, ALTERNATE);
  ASSERT_NE(r.handle, nullptr);
  RECT box{};
  EXPECT_EQ(GetRgnBox(r.handle, &box), NULLREGION);
  r.set_ellipse(10, 10, 10, 50);
  ASSERT_NE(r.handle, nullptr);
  EXPECT_EQ(GetRgnBox(r.handle, &box), NULLREGION);
  r.set_ellipse(0, 0, 40, 40);
  EXPECT_TRUE(PtInRegion(r.handle, 20, 20));
  // (1, 1) is about 27 away from the centre (20, 20), outside the radius of 20.
  EXPECT_FALSE(PtInRegion(r.handle, 1, 1));
}

TEST_F(RegionTest, ReplacingKeepsExactlyOneRegion) {
  const auto before = plat::gdi::live_object_count();
  {
    ft_Region r;
    const POINT pts[4] = {{0, 0}, {30, 0}, {30, 30}, {0, 30}};
    r.set_polygon(pts, 4, WINDING);
    r.set_ellipse(0, 0, 20, 20);
    r.set_triangle(0, 0, 20, 20, WINDING);
    r.set_polygon(pts, 4, ALTERNATE);
    // Four regions were made, yet only the last may still be alive.
    EXPECT_EQ(plat::gdi::live_object_count(), before + 1);
  }
  EXPECT_EQ(plat::gdi::live_object_count(), before);
}

TEST_F(RegionTest, FailedPolygonIsTracedOnlyInDeveloperTraceMode) {
  const POINT pts[2] = {{3, 4}, {5, 6}};
  ft_Region r;
  r.set_polygon(pts, 1, WINDING);  // too few points
  ASSERT_EQ(r.handle, nullptr);
  EXPECT_FALSE(read_win(trace_file_path()).has_value());

  dev_mode = true;
  trace_on = true;
  // Failures are traced only while run_total is below 75, so the count is set to a value under
  // that limit.
  run_total = 0;
  r.set_polygon(pts, 1, WINDING);
  // The flags go back before the assertions, since a failing ASSERT leaves the test at once.
  dev_mode = false;
  trace_on = false;
  const auto text = read_win(trace_file_path());
  ASSERT_TRUE(text.has_value());
  EXPECT_NE(text->find("ftregion line 38"), std::string::npos) << *text;
  // The label is a fixed text with x() and y(); only the "3 4" after it comes from the point.
  EXPECT_NE(text->find("ftregion line 42 : pts[i].x() << \" \" << pts[i].y() = 3 4"), std::string::npos) << *text;
}

TEST_F(RegionTest, RectPolygonOrientations) {
  const ft_Rect r{1, 2, 30, 40};
  struct Case {
    int kind;
    POINT a, b, c;
  };
  const Case cases[] = {
      {3, {1, 2}, {30, 40}, {1, 40}},
      {4, {30, 2}, {30, 40}, {1, 40}},
      {5, {1, 2}, {30, 2}, {1, 40}},
      {6, {30, 2}, {30, 40}, {1, 2}},
      {9, {1, 2}, {30, 2}, {1, 40}},
  };
  for (const Case& k : cases) {
    RectPolygon p(r, k.kind);
    EXPECT_EQ(p.code, k.kind);
    EXPECT_EQ(p.points[0].x, k.a.x);
    EXPECT_EQ(p.points[0].y, k.a.y);
    EXPECT_EQ(p.points[1].x, k.b.x);
    EXPECT_EQ(p.points[1].y, k.b.y);
    EXPECT_EQ(p.points[2].x, k.c.x);
    EXPECT_EQ(p.points[2].y, k.c.y);
  }
  RectPolygon a(r, 1), b(r, 1);
  // Two counts in a row are one odd and one even, so the sum is 5 + 3 whichever comes first.
  EXPECT_EQ(a.code + b.code, 8);  // 5 and 3, in the order of the counter
  // The counter now shows the number of b; a had one less, so an even counter means a was odd.
  EXPECT_EQ(a.code, rect_polygon_count % 2 == 0 ? 5 : 3);
  RectPolygon c(r, 2);
  EXPECT_EQ(c.code, rect_polygon_count % 2 == 0 ? 5 : 6);
  for (int k = 0; k < 30; ++k) {
    RectPolygon d(r, 0);
    EXPECT_GE(d.code, 3);
    EXPECT_LE(d.code, 6);
  }
}

}  // namespace
