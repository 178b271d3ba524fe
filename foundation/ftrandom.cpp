/*
 * Produces repeatable pseudo-random integers and a smooth surface made from them. A seed fills a
 * 55-entry table, and each draw subtracts two table entries and stores the result back, so the
 * sequence depends only on the seed and the number of draws. The surface fills a grid from its own
 * generator, fits a spline along each row, and then joins the row values at one v with a second
 * spline.
 */
#include "ftrandom.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "ftinterp.h"
#include "winapi.h"

namespace {

constexpr int kBig = 1000000000;
constexpr int kSeed = 161803398;

int current_seconds() { return static_cast<int>(plat_time(nullptr)); }

}  // namespace

ft_Random::ft_Random() { reseed(current_seconds()); }

ft_Random::ft_Random(int seed) { reseed(seed); }

void ft_Random::reseed_from_time() { reseed(current_seconds()); }

void ft_Random::reseed(int seed) {
  seed_ = seed;
  int* t = table.data;
  // The magnitude of INT_MIN does not fit an int: take it in 64 bits.
  std::int64_t mag = std::llabs(static_cast<std::int64_t>(seed));
  // A seed magnitude above kSeed makes the remainder negative, so the modulus is added back: seed
  // 161803399 gives -1 and then 999999999.
  int mj = static_cast<int>((kSeed - mag) % kBig);
  if (mj < 0) mj += kBig;
  t[55] = mj;
  int mk = 1;
  for (int i = 1; i <= 54; ++i) {
    // 21 and 55 share no factor, so i from 1 to 54 reaches each of the slots 1 to 54 exactly once.
    // Slot 55 was set above and slot 0 is not used.
    int ii = (21 * i) % 55;
    t[ii] = mk;
    mk = mj - mk;
    if (mk < 0) mk += kBig;
    mj = t[ii];
  }
  for (int round = 0; round < 4; ++round)
    for (int i = 1; i <= 55; ++i) {
      // The partner index stays within 1 to 55: i = 1 uses 32 and i = 55 uses 31.
      t[i] -= t[1 + (i + 30) % 55];
      if (t[i] < 0) t[i] += kBig;
    }
  // next() advances both positions before reading, so the first draw uses slots 1 and 32. Their
  // distance must be kept for the sequence to repeat.
  inext = 0;
  inextp = 31;
}

int ft_Random::next() {
  if (++inext > 55) inext = 1;
  if (++inextp > 55) inextp = 1;
  int* t = table.data;
  int v = t[inext] - t[inextp];
  if (v < 0) v += kBig;
  t[inext] = v;
  return v;
}

int ft_Random::range(int n, int k) {
  // One draw scales to 0..n-1: with n = 10, a raw 500000000 gives 5. Each further draw picks from
  // 0 to the previous result, which pulls it towards 0.
  double c = k == 0 ? n - 1 : std::trunc(next() * 1e-9 * n);
  std::int64_t draws = std::llabs(static_cast<std::int64_t>(k));
  for (std::int64_t i = 1; i < draws; ++i) c = std::trunc(next() * 1e-9 * (c + 1));
  int r = static_cast<int>(c);
  // A negative k mirrors the result: with n = 10, 2 becomes 7.
  return k < 0 ? n - 1 - r : r;
}

RandomSurface::RandomSurface(int seed, int rows, int columns)
    : grid_(static_cast<std::uint32_t>(rows < 1 ? 1 : rows), static_cast<std::uint32_t>(columns < 1 ? 1 : columns)),
      row_knots(static_cast<std::uint32_t>(rows < 1 ? 1 : rows), 0),
      col_knots(static_cast<std::uint32_t>(columns < 1 ? 1 : columns), 0) {
  const int R = rows < 1 ? 1 : rows;
  const int C = columns < 1 ? 1 : columns;
  ft_Random rnd(seed);
  for (int i = 0; i < R; ++i)
    for (int j = 0; j < C; ++j) grid_.at(i, j) = static_cast<float>(rnd.next() * 1e-9);
  for (int i = 0; i < R; ++i) grid_.at(i, C - 1) = grid_.at(i, 0);
  for (int j = 0; j <= C - 2; ++j) grid_.at(R - 1, j) = grid_.at(0, j);
  for (int i = 0; i < R; ++i) row_knots.data[i] = static_cast<float>(i) / R;
  for (int j = 0; j < C; ++j) col_knots.data[j] = static_cast<float>(j) / C;
  for (int i = 0; i < R; ++i) row_splines.push_back(std::make_unique<CubicSpline>(col_knots, grid_[i]));
}

// Defined here because the header only declares CubicSpline, and destroying the unique_ptr members
// needs the full type.
RandomSurface::~RandomSurface() = default;

float RandomSurface::value(float u, float v) {
  // The sign is dropped as well, so -0.25 and 1.25 both give 0.25.
  float fu = std::fabs(u - std::trunc(u));
  float fv = std::fabs(v - std::trunc(v));
  // The column spline is rebuilt only when v changes, so calls that keep v are cheaper. The null
  // check is needed because cached_v starts at 0 and would match a first call with v = 0.
  if (fv != cached_v || !col_spline) {
    cached_v = fv;
    Array<float> at_v(static_cast<std::uint32_t>(row_splines.size()), 0);
    for (std::size_t i = 0; i < row_splines.size(); ++i)
      at_v.data[i] = static_cast<float>(row_splines[i]->eval(fv));
    col_spline = std::make_unique<CubicSpline>(row_knots, at_v);
  }
  return static_cast<float>(col_spline->eval(fu));
}
