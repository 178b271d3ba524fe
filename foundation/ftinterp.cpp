/*
 * Evaluates functions given by tables of knots. Both classes work on private copies of the
 * caller's tables; LinearInterp searches them and remembers the last segment, while CubicSpline
 * solves for its second derivatives once in the constructor and uses them in each eval.
 */
#include "ftinterp.h"

#include <algorithm>
#include <vector>

namespace {

// A copy of the caller's table with lower bound 0.
Array<float> table_copy(const Array<float>& a) {
  Array<float> t(a);
  t.lower = 0;
  return t;
}

}  // namespace

LinearInterp::LinearInterp(const Array<float>& xs, const Array<float>& ys)
    : x(table_copy(xs)), y(table_copy(ys)) {}

// With tables of unequal length the surplus entries of the longer one are ignored.
std::int32_t LinearInterp::knots() const {
  return static_cast<std::int32_t>(std::min(x.count, y.count));
}

double LinearInterp::eval(float v) {
  const std::int32_t n = knots();
  if (n == 0) return 0;
  const float* xs = x.data;
  const float* ys = y.data;
  std::int32_t c = segment;
  // Segment c lies between knots c - 1 and c, so 0 cannot be used here: it has no left knot.
  if (c > 0 && c < n && xs[c - 1] <= v && v <= xs[c]) {
    float t = (xs[c] - v) / (xs[c] - xs[c - 1]);
    return ys[c] * (1 - t) + t * ys[c - 1];
  }
  for (std::int32_t i = 0; i < n; ++i) {
    if (v <= xs[i]) {
      segment = i;
      if (i == 0) return ys[0];
      float t = (xs[i] - v) / (xs[i] - xs[i - 1]);
      return t * ys[i - 1] + (1 - t) * ys[i];
    }
  }
  // Past the last knot there is no segment to remember, and the value stays flat.
  segment = -1;
  return ys[n - 1];
}

CubicSpline::CubicSpline(const Array<float>& xs, const Array<float>& ys)
    : LinearInterp(xs, ys), m2(static_cast<std::uint32_t>(std::max(knots(), 0)), 0) {
  const std::int32_t n = knots();
  m2.fill(0);
  if (n < 3) return;  // two knots: a straight line; fewer: a constant
  const float* X = x.data;
  const float* Y = y.data;
  std::vector<float> h(n), s(n), d(n);
  h[0] = X[1] - X[0];
  s[1] = (Y[1] - Y[0]) / h[0];
  for (std::int32_t j = 1; j <= n - 2; ++j) {
    h[j] = X[j + 1] - X[j];
    d[j] = 2 * (X[j + 1] - X[j - 1]);
    float slope = (Y[j + 1] - Y[j]) / h[j];
    s[j + 1] = slope;
    // s[j] still holds the slope of the interval before; it now becomes the right-hand side.
    s[j] = 6 * (slope - s[j]);
  }
  // Forward elimination of the tridiagonal system; the loop at the end substitutes backwards,
  // starting from M[n - 1] = 0.
  for (std::int32_t j = 1; j <= n - 3; ++j) {
    s[j + 1] = s[j + 1] - s[j] * h[j] / d[j];
    d[j + 1] = d[j + 1] - h[j] * h[j] / d[j];
  }
  float* M = m2.data;
  for (std::int32_t i = n - 2; i >= 1; --i) M[i] = (s[i] - h[i] * M[i + 1]) / d[i];
}

double CubicSpline::eval(float v) {
  const std::int32_t n = knots();
  if (n == 0) return 0;
  if (n == 1) return y.data[0];
  const float* X = x.data;
  const float* Y = y.data;
  const float* M = m2.data;
  std::int32_t lo = 0;
  std::int32_t hi = n - 1;
  // The search ends with lo between 0 and n - 2, so outside values use an end piece, with t below
  // 0 or above 1.
  while (hi > lo + 1) {
    std::int32_t mid = (lo + hi) / 2;
    if (v > X[mid])
      lo = mid;
    else
      hi = mid;
  }
  float h = X[lo + 1] - X[lo];
  float t = (v - X[lo]) / h;
  return Y[lo] + t * (Y[lo + 1] - Y[lo]) +
         h * h * t * (t - 1) / 6 * ((t + 1) * M[lo + 1] - (t - 2) * M[lo]);
}
