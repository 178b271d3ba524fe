/*
 * Draws random amplitudes, frequencies and phases and evaluates the function they define.
 * randomize fills the matrices and sets how many rows and columns count; eval reads just that
 * part. Within a row each sine feeds the angle of the next, and the row results are then added or
 * multiplied and divided by their largest possible size.
 */
#include "engine/wave.h"

#include <cmath>

#include "engine/host.h"
#include "ftapp.h"

namespace {
constexpr double kPi = 3.14159265358979323846;

// Nearest whole number, halves up.
float nearest_whole(float v) { return std::floor(v + 0.5f); }
}  // namespace

WaveSeries::WaveSeries() : WaveSeries(true, true) {}

WaveSeries::WaveSeries(bool integral_allowed, bool use_phase_)
    : amp(10u, 10u), freq(10u, 10u), phi(10u, 10u) {
  randomize(integral_allowed, use_phase_);
}

void WaveSeries::randomize(bool integral_allowed, bool use_phase_) {
  amp.fill(0);
  freq.fill(0);
  phi.fill(0);
  use_phase = use_phase_;
  // Rounds until some frequency is above 1; bounded, the last round then stays.
  for (int round = 0; round < 1000; ++round) {
    do_add = app_draw() < 0.5;
    use_freqs = static_cast<int>(app_draw() * 2) != 0;
    // Both counts must stay within 10, the size of the matrices.
    max_ops = app.rand.range(10, 7) + 1;
    max_mults = app.rand.range(10, 3) + 1;
    bool integral = integral_allowed && app_draw() < 0.7;
    float largest = 0;
    for (int i = 0; i < max_mults; ++i) {
      for (int j = 0; j < max_ops; ++j) {
        auto a = static_cast<float>((2 * app_draw() - 1) * 6);
        int r = app.rand.range(6, 4) + 1;
        auto f = static_cast<float>(app_draw() * r);
        auto p = static_cast<float>((2 * app_draw() - 1) * kPi);
        // Whole frequencies make the angle at x = 1 differ from that at x = -1 by full turns, so
        // with use_phase and use_freqs both ends give the same value. An amplitude of 0 is
        // replaced because it would flatten the sine.
        if (integral) {
          a = nearest_whole(a);
          if (a == 0) a = static_cast<int>(app_draw() * 2) != 0 ? 1.0f : -1.0f;
          f = nearest_whole(f);
          if (f < 1) f = 1;
        }
        amp.at(i, j) = a;
        freq.at(i, j) = f;
        phi.at(i, j) = p;
        if (f > largest) largest = f;
      }
    }
    // A waiting message also ends the search; the round just drawn is complete and can be
    // evaluated.
    if (largest > 1 || !host().no_msg()) break;
  }
}

float WaveSeries::eval(float x) const {
  float total = do_add ? 0.0f : 1.0f;
  float norm = do_add ? 0.0f : 1.0f;
  const double pi = kPi;
  for (int i = 0; i < max_mults; ++i) {
    double h = use_phase ? x * freq.at(i, 0) * pi + phi.at(i, 0) : static_cast<double>(x);
    float s = 0;
    for (int j = 1; j <= max_ops; ++j) {
      s = static_cast<float>(amp.at(i, j - 1) * std::sin(h));
      // The last sine has no successor, so no angle is prepared and column max_ops is never read.
      if (j < max_ops)
        h = use_freqs ? s * freq.at(i, j) * pi + phi.at(i, j) : x * s * pi + phi.at(i, j);
    }
    // A sine stays within 1, so the last amplitude bounds the row: summed rows with 3 and 2 give
    // norm 5.
    float a = std::fabs(amp.at(i, max_ops - 1));
    if (do_add) {
      norm += a;
      total += s;
    } else {
      norm *= a;
      total *= s;
    }
    if (std::fabs(total) < 1e-10f)
      total = 0;
    else if (std::fabs(total) > 1000)
      total = 1000;
  }
  // A norm of 0 would divide by zero, so total is returned as it is.
  return norm != 0 ? total / norm : total;
}

void WaveSeries::print(std::ostream& os) const {
  os << "max_mults " << max_mults << "\r\n";
  os << "max_ops " << max_ops << "\r\n";
  os << "do_add " << do_add << "\r\n";
  os << "use_freqs " << use_freqs << "\r\n";
  os << "freq " << freq << "\r\n";
  os << "amp " << amp << "\r\n";
  os << "phi " << phi << "\r\n";
}
