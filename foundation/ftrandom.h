// Subtractive random generator (55 entries, modulus 1000000000) and a smooth random
// surface over the unit square.
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

#include "ftarray.h"
#include "ftmatrix.h"
#include "ftprintable.h"

class CubicSpline;

class ft_Random : public Printable {
 public:
  // Seeds from the current time in seconds.
  ft_Random();
  explicit ft_Random(int seed);
  ~ft_Random() override = default;

  void reseed(int seed);
  // Restarts from the current time in seconds.
  void reseed_from_time();

  // Next raw value, 0..999999999.
  int next();
  // An int below n: k = 0 gives n - 1 without drawing; |k| draws favour small values
  // (large ones when k is negative).
  int range(int n, int k);

  int seed() const { return seed_; }
  void print(std::ostream& os) const override { os << "seed " << seed_; }

  int inext = 0;
  int inextp = 31;

 private:
  Array<int> table{56u, 0};
  int seed_ = 0;
};

class RandomSurface : public Printable {
 public:
  RandomSurface(int seed, int rows, int columns);
  ~RandomSurface() override;
  RandomSurface(const RandomSurface&) = delete;
  RandomSurface& operator=(const RandomSurface&) = delete;

  // The surface at (u, v); only the fractional parts count.
  float value(float u, float v);

  const Matrix<float>& grid() const { return grid_; }

 private:
  Matrix<float> grid_;
  Array<float> row_knots;
  Array<float> col_knots;
  std::vector<std::unique_ptr<CubicSpline>> row_splines;
  std::unique_ptr<CubicSpline> col_spline;
  float cached_v = 0;
};
