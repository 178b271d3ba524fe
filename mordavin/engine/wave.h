// A random smooth function of one variable made of summed or multiplied rows of nested
// sines, normalised into [-1, 1].
#pragma once
#include <cstdint>
#include <ostream>

#include "ftmatrix.h"
#include "ftprintable.h"

class WaveSeries : public Printable {
 public:
  WaveSeries();
  WaveSeries(bool integral_allowed, bool use_phase_);
  ~WaveSeries() override = default;

  // Draws a new function from app.rand.
  void randomize(bool integral_allowed, bool use_phase_);
  float eval(float x) const;
  void print(std::ostream& os) const override;

  bool do_add = true;
  std::int32_t max_ops = 1;
  std::int32_t max_mults = 1;
  bool use_freqs = false;
  bool use_phase = true;
  Matrix<float> amp;
  Matrix<float> freq;
  Matrix<float> phi;
};
