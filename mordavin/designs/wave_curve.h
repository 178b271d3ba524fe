// Design 20: plots the current element kind along a curve, one point per frame: the
// graph of a random function swept across the area, or a closed parametric curve whose
// coordinates follow random functions of a running time. The functions are normalised
// cosine series or the engine's wave series.
#pragma once
#include <cstdint>
#include <ostream>

#include "engine/saver.h"
#include "ftarray.h"

// The cosine series sum over i < terms of coeffs[i] cos(i a).
double cosine_sum(const Array<float>& coeffs, int terms, double a);
// The series divided by its normaliser `peak`, which first grows to |S| when |S|
// exceeds it; 0 while the peak is 0.
float normalised(double sum, float& peak);

class WaveCurveSaver : public Saver {
 public:
  WaveCurveSaver();

  std::int32_t number() const override { return 20; }
  void print(std::ostream& os) const override;
  void draw() override;
  std::int32_t spare_value() const override { return 2; }
  std::int32_t run_minutes() const override { return 2; }

  // The largest |sum| of each series on a -pi..pi scan in steps of 0.01 (stopped early
  // by a waiting message).
  void measure_peaks();
  // One frame; false when the sweep has crossed the area and ended the design.
  bool frame_step(int px, int py);

  double t = 0;
  std::int32_t mode = 0;
  std::int32_t source = 0;
  bool direct = true;
  std::int32_t x_terms = 0, y_terms = 0;
  Array<float> x_coeffs{1u, 0}, y_coeffs{1u, 0};
  float x_peak = 0, y_peak = 0;
  std::int32_t copies = 1;
  float y_scale = 0;
  float x_hi = 1;
  float x_lo = 0;
  // Points plotted (tests).
  std::int64_t plotted = 0;
};
