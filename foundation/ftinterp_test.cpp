/*
 * Checks both interpolators against values that can be worked out by hand, then with tables too
 * short to hold a segment. The linear one must stay flat outside its table, the spline must carry
 * on its end pieces.
 */
#include "ftinterp.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// The lower bound changes the index base of the array, while the values are written through data
// from 0.
Array<float> arr(std::initializer_list<float> v, std::int32_t lower = 0) {
  Array<float> a(static_cast<std::uint32_t>(v.size()), lower);
  std::uint32_t k = 0;
  for (float x : v) a.data[k++] = x;
  return a;
}

TEST(LinearInterp, PiecewiseAndFlatOutside) {
  LinearInterp f(arr({0, 1, 2}), arr({0, 10, 0}));
  // The point lies halfway between knots 0 and 1, so t = 0.5 and the result is 0.5 * 0 + 0.5 * 10
  // = 5.
  EXPECT_DOUBLE_EQ(f.eval(0.5f), 5);
  EXPECT_DOUBLE_EQ(f.eval(1.5f), 5);
  EXPECT_DOUBLE_EQ(f.eval(-3), 0);
  EXPECT_DOUBLE_EQ(f.eval(7), 0);
  EXPECT_DOUBLE_EQ(f.eval(1), 10);
}

TEST(LinearInterp, CachedSegmentGivesTheSameResults) {
  LinearInterp warm(arr({0, 1, 3, 4}, 5), arr({1, 2, -2, 0}, 9));
  // The order exercises the cache: 2.0 and 2.5 reuse the segment found for 1.5, 0.25 forces a new
  // search, 9.0 clears it and -1.0 stores segment 0, which has no left knot.
  for (float x : {1.5f, 2.0f, 2.5f, 0.25f, 3.5f, 3.5f, 9.0f, -1.0f, 2.75f}) {
    LinearInterp fresh(arr({0, 1, 3, 4}), arr({1, 2, -2, 0}));
    EXPECT_EQ(warm.eval(x), fresh.eval(x)) << x;
  }
}

TEST(CubicSpline, TwoKnotsAreAStraightLine) {
  CubicSpline s(arr({1, 3}), arr({2, 6}));
  // The points -2 and 10 lie outside the knots and must stay on the line y = 2x.
  for (float x : {-2.0f, 1.0f, 2.0f, 3.0f, 10.0f}) EXPECT_NEAR(s.eval(x), 2 * x, 1e-5) << x;
}

TEST(CubicSpline, StraightLineDataIsReproduced) {
  CubicSpline s(arr({0, 0.5f, 2, 3, 7}), arr({1, 2, 5, 7, 15}));
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_NEAR(s.second_derivatives().data[i], 0, 1e-5);
  for (float x : {-1.0f, 0.25f, 1.0f, 2.5f, 6.0f, 9.0f}) EXPECT_NEAR(s.eval(x), 2 * x + 1, 1e-4) << x;
}

TEST(CubicSpline, PassesThroughEveryKnotAndIsNatural) {
  const float xs[] = {0, 0.2f, 0.5f, 0.6f, 1};
  const float ys[] = {0.3f, 0.9f, 0.1f, 0.4f, 0.3f};
  CubicSpline s(arr({0, 0.2f, 0.5f, 0.6f, 1}), arr({0.3f, 0.9f, 0.1f, 0.4f, 0.3f}));
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(s.eval(xs[i]), ys[i], 1e-5) << i;
  // A natural spline has zero second derivative at both ends.
  EXPECT_EQ(s.second_derivatives().data[0], 0);
  EXPECT_EQ(s.second_derivatives().data[4], 0);
  // Continuous first derivative at an inner knot.
  const float h = 1e-3f;
  // One-sided differences from either side of the knot; the tolerance allows for float rounding
  // divided by 1e-3.
  double left = (s.eval(0.5f) - s.eval(0.5f - h)) / h;
  double right = (s.eval(0.5f + h) - s.eval(0.5f)) / h;
  EXPECT_NEAR(left, right, 0.1);
}

TEST(Interp, ShortTablesDoNotFail) {
  LinearInterp empty(Array<float>(0u, 0), Array<float>(0u, 0));
  EXPECT_EQ(empty.eval(1), 0);
  LinearInterp one(arr({2}), arr({5}));
  EXPECT_EQ(one.eval(0), 5);
  EXPECT_EQ(one.eval(9), 5);
  CubicSpline single(arr({2}), arr({5}));
  EXPECT_EQ(single.eval(7), 5);
  CubicSpline none(Array<float>(0u, 0), Array<float>(0u, 0));
  EXPECT_EQ(none.eval(7), 0);
}

}  // namespace
