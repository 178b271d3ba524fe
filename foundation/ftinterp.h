// Interpolating functions of one variable over a table of knots (abscissae rising):
// piecewise linear, flat outside the table, and a natural cubic spline that extends
// its end pieces. All arithmetic is in float.
#pragma once
#include <cstdint>

#include "ftarray.h"

class LinearInterp {
 public:
  LinearInterp(const Array<float>& xs, const Array<float>& ys);
  virtual ~LinearInterp() = default;
  virtual double eval(float x);

  std::int32_t knots() const;

 protected:
  Array<float> x;  // abscissae, lower bound 0
  Array<float> y;  // ordinates, lower bound 0
  std::int32_t segment = -1;  // cached segment; -1 for none
};

class CubicSpline : public LinearInterp {
 public:
  CubicSpline(const Array<float>& xs, const Array<float>& ys);
  double eval(float x) override;

  const Array<float>& second_derivatives() const { return m2; }

 private:
  Array<float> m2;
};
