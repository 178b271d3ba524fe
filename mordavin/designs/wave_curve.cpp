/*
 * Plots one point per frame along a curve whose coordinates come from cosine series (source 0) or
 * from the engine's waves (source 1). Mode 0 sweeps y across the area and mode 1 sweeps x, with
 * the other coordinate as the function value; in mode 2 both are functions of t. The constructor
 * chooses these and measures the peaks that frame_step later divides by. draw calls frame_step
 * until the steps run out or a sweep has crossed the area.
 */
#include "designs/wave_curve.h"

#include <algorithm>
#include <cmath>

#include "designs/budget.h"
#include "engine/paint_util.h"
#include "ftglobals.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
}

double cosine_sum(const Array<float>& coeffs, int terms, double a) {
  const int n = std::min(terms, static_cast<int>(coeffs.count));
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += coeffs.data[i] * std::cos(i * a);
  return sum;
}

float normalised(double sum, float& peak) {
  const double m = std::fabs(sum);
  if (m > peak) peak = static_cast<float>(m);
  return peak > 0 ? static_cast<float>(sum / peak) : 0.0f;
}

WaveCurveSaver::WaveCurveSaver() {
  source = design::pick_voted(2, 20);
  design::remember_in(20, source);
  mode = host().pick_kind(3, 3021);
  if (mode == 2) {
    point_x = point_y = 0;
    set_angle(0);
  } else {
    // A sweep starts at the low edge and adds one pixel per frame.
    point_x = point_y = -1;
  }
  t = 0;
  if (layout_phase == 0 && design::regime_mode() == 0) at = 0;
  if (source == 0) {
    x_terms = 2 + trunc_i32(100 * u());
    y_terms = x_terms;
    const bool same = u() < design::regime(35);
    x_coeffs.resize(static_cast<std::uint32_t>(x_terms), false, true);
    y_coeffs.resize(static_cast<std::uint32_t>(y_terms), false, true);
    for (int i = 0; i < x_terms; ++i) {
      // Damps the higher terms: the coefficient of term 3 is divided by 2 and stays within -0.5 to
      // 0.5.
      const double root = std::sqrt(i + 1.0);
      x_coeffs[i] = static_cast<float>((2 * u() - 1) / root);
      y_coeffs[i] = same ? x_coeffs[i] : static_cast<float>((2 * u() - 1) / root);
    }
    measure_peaks();
    // A series that is 0 at every sample cannot be normalised, so the waves take over.
    if (x_peak == 0 || y_peak == 0) source = 1;
  }
  if (source == 1) {
    const float f = wave1.freq.at(0, 0);
    direct = f == std::trunc(f) || random_values[0] < 0.67f;
  } else {
    direct = true;
  }
  copies = 1 + range(32, 4);
  y_scale = static_cast<float>(u());
  x_lo = static_cast<float>(u());
  x_hi = static_cast<float>(x_lo + u() * (1 - x_lo));
  design::remember_a(dt);
}

void WaveCurveSaver::measure_peaks() {
  x_peak = y_peak = 0;
  for (int k = 0;; ++k) {
    const double a = -kPi + 0.01 * k;
    // Leaving early may give peaks that are too small; normalised raises them again while drawing.
    if (a > kPi || paint::msg_waits()) break;
    x_peak = std::max(x_peak, static_cast<float>(std::fabs(cosine_sum(x_coeffs, x_terms, a))));
    y_peak = std::max(y_peak, static_cast<float>(std::fabs(cosine_sum(y_coeffs, y_terms, a))));
  }
}

void WaveCurveSaver::print(std::ostream& os) const {
  os << source << ' ' << mode << ' ';
  Saver::print(os);
}

bool WaveCurveSaver::frame_step(int px, int py) {
  float x = point_x, y = point_y;
  if (source == 0) {
    // Over px frames the argument runs from 0 to pi: with px = 320, frame 160 evaluates the series
    // at pi / 2.
    x = mode == 1 ? units_per_pixel_x + x : normalised(cosine_sum(x_coeffs, x_terms, t * kPi / px), x_peak);
    y = mode == 0 ? units_per_pixel_y + y : normalised(cosine_sum(y_coeffs, y_terms, t * kPi / py), y_peak);
  } else if (direct) {
    x = mode == 1 ? units_per_pixel_x + x : wave1.eval(static_cast<float>(t / px));
    y = mode == 0 ? units_per_pixel_y + y : wave2.eval(static_cast<float>(t / py));
  } else {
    // The point is fed back into the waves, and y already uses the new x.
    x = wave1.eval(x) * wave2.eval(y);
    y = wave2.eval(x) * wave1.eval(y);
    if (x == prev_x && y == prev_x) direct = true;
  }
  point_x = x;
  point_y = y;
  point_dir = direction();
  if (copies == 1) {
    rotate(x, y);
    plot(x, y, point_dir);
  } else {
    y *= y_scale;
    // Maps -1..1 onto x_lo..x_hi, so x = 0 lands in the middle. point_x and point_y keep the
    // unscaled values, from which the next frame's sweep goes on.
    x = x_lo + (x + 1) / 2 * (x_hi - x_lo);
    plot_n(copies, x, y, point_dir);
  }
  ++plotted;
  t += 1;
  // Mode 2 has no end of its own and runs until the steps are used up.
  if ((mode == 0 && point_y >= 1) || (mode == 1 && point_x >= 1)) {
    end_section();
    return false;
  }
  return true;
}

void WaveCurveSaver::draw() {
  design::paint_background(*this);
  // Pixels across the area, which is 2 units wide; at least 1, since frame_step divides by it.
  const int px = std::max(1, trunc_i32(2 / units_per_pixel_x));
  const int py = std::max(1, trunc_i32(2 / units_per_pixel_y));
  while (step())
    if (!frame_step(px, py)) break;
}
