// Random formulas f(x, y), each a short program for a small stack machine, with the
// data they use (constants, a wave series, a random surface, curves, a cosine series).
#pragma once
#include <cstdint>
#include <memory>
#include <ostream>

#include "engine/wave.h"
#include "ftarray.h"
#include "ftinterp.h"
#include "ftmatrix.h"
#include "ftprintable.h"
#include "ftrandom.h"

inline constexpr float expr_limit = 256.0f;
extern const float expr_epsilon;  // 1 / expr_limit

class ExprStack {
 public:
  ExprStack() = default;
  virtual ~ExprStack() = default;
  ExprStack(const ExprStack&) = default;
  ExprStack& operator=(const ExprStack&) = default;

  Array<float> values{22u, 0};
  std::int32_t top = -1;
};

class ExprProgram : public Printable {
 public:
  ExprProgram(ft_Random& gen, std::int32_t programs, bool allow_random, bool wrap_);
  ~ExprProgram() override;
  ExprProgram(const ExprProgram&) = delete;
  ExprProgram& operator=(const ExprProgram&) = delete;

  float eval(ExprStack& stack, std::int32_t program, float x, float y, ft_Random& gen);
  void print(std::ostream& os) const override;

  Array<std::int32_t> lengths;
  Matrix<std::int32_t> ops;
  WaveSeries wave;
  Matrix<float> amplitudes;
  Matrix<float> phases;
  std::int32_t terms = 2;
  float c1 = 0, c2 = 0;
  std::unique_ptr<RandomSurface> surface;
  std::unique_ptr<LinearInterp> linear1, linear2;
  std::unique_ptr<CubicSpline> spline1, spline2;
  std::int32_t wrap = 0;

 private:
  // Runs a program; `depth` gets the number of values left.
  float run(ExprStack& stack, std::int32_t program, float x, float y, ft_Random& gen, int& depth);
  std::int32_t count_ = 1;
};
